/*
 * Runs the real-time analyser polling loop against a view interface and an injected bundle of
 * services. Programa wires that bundle to the program's sender, DNS lookup, ratio store,
 * clock-based pause and exit flag. Each call to SondeoAnalizador::Pidiendo is one run: it resolves
 * an IMEI destination when the connection asks for one, then cycles the requests through the
 * sender and hands each decoded answer to the view. Detener and the loop share the detener_ flag,
 * which the pause also watches.
 */
#include "readings/analyser_poll.h"

#include "core/meter_kinds.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace quelvo::readings {

TipoAnalizador AnalizadorDeModelo(int modelo)
{
    // A null model (unknown index) is three-phase, like any model not flagged single-phase.
    const core::ModeloMedidor* m = core::ModeloPorIndice(modelo);
    return m && m->monofasico ? TipoAnalizador::Monofasico : TipoAnalizador::Trifasico;
}

ServiciosAnalizador ServiciosAnalizador::Programa()
{
    ServiciosAnalizador s;
    s.programa = core::ServiciosVentana::Programa();
    s.enviar = comms::EnvioPrograma();
    s.consultar = comms::ConsultaDnsPrograma();
    s.guardarRelacion = [](qint32 relacion) { core::RelacionTransformacion(true, relacion); };
    // The predicate reads `detener` by reference, so a Detener that sets the flag and wakes the
    // waits ends this pause early.
    s.pausa = [](int ms, const bool& detener) { platform::waitFor([&detener] { return detener; }, ms); };
    s.saliendo = [] { return core::programa().Saliendo != 0; };
    return s;
}

SondeoAnalizador::SondeoAnalizador(TipoAnalizador tipo, VistaAnalizador& vista, ServiciosAnalizador servicios)
    : tipo_(tipo), vista_(vista), servicios_(std::move(servicios))
{
}

void SondeoAnalizador::Detener()
{
    // The flag is set before the waits are woken, so a woken pause already sees it set and
    // returns.
    detener_ = true;
    platform::wakeWaits();
}

void SondeoAnalizador::Caja(const QString& texto)
{
    platform::showMessage(platform::BoxIcon::Critical, servicios_.programa.titulo, texto, vista_.Padre());
}

bool SondeoAnalizador::Decodificar(PeticionAnalizador p, const QByteArray& datos, int modelo)
{
    // Single-phase answers never touch relacion_, which stays 1 for the whole run.
    if (tipo_ == TipoAnalizador::Monofasico)
        return DecodificarMonofasico(p, datos, valores_);
    if (!DecodificarTrifasico(p, datos, modelo, relacion_, valores_))
        return false;
    // The ratio is stored only after a successful decode; a test bundle may leave guardarRelacion
    // empty.
    if (p == PeticionAnalizador::Relacion && servicios_.guardarRelacion)
        servicios_.guardarRelacion(relacion_);
    return true;
}

void SondeoAnalizador::Pidiendo()
{
    // mensa processes events, so an event could call Pidiendo again in the middle of a run; that
    // second call returns here.
    if (enCurso_)
        return;
    // The guard's destructor clears enCurso_ on every exit, including the early return after a
    // failed lookup.
    struct EnCurso {
        bool& b;
        explicit EnCurso(bool& x) : b(x) { b = true; }
        ~EnCurso() { b = false; }
    } enCurso(enCurso_);

    const core::EquipoMostrado equipo = servicios_.programa.equipo();
    comms::ConexionMedidor c = comms::ConexionDeEquipo(equipo);
    valores_.Reiniciar();
    vista_.Mostrar(valores_);
    vista_.mensa(QString());
    // A stop requested before the run starts is discarded here.
    detener_ = false;
    // Reset so that a ratio from an earlier run does not scale this run's answers before its own
    // ratio read.
    relacion_ = 1;
    const core::ModeloMedidor* modelo = core::ModeloPorIndice(c.modelo);
    const bool leerRelacion = tipo_ == TipoAnalizador::Trifasico && modelo && modelo->transformador;
    PeticionAnalizador peticion = leerRelacion ? PeticionAnalizador::Relacion : PeticionAnalizador::Tensiones;

    if (c.conexion == core::NumeroConexion(core::TipoConexion::Imei)) {
        // Each poll looks the meter up afresh.
        vista_.mensa(kSolicitandoDns);
        comms::DestinoImei imei(servicios_.consultar);
        QString estado;
        // On failure the box shows the lookup's state and the run ends without sending any
        // request.
        if (!imei.Resolver(c.host, c.puerto, estado)) {
            Caja(comms::TextoFalloComunicacion(comms::kResultadoFallo, estado));
            return;
        }
        c.host = imei.Destino()->host;
        c.puerto = imei.Destino()->puerto;
    }

    const QString leyendo = servicios_.programa.textos(66) + QLatin1Char(' ') + equipo.Descripcion;
    for (;;) {
        vista_.Indicador(ColorIndicador::Rojo);
        vista_.mensa(leyendo);
        comms::ResultadoEnvio r = servicios_.enviar({c, comms::kFuncionLectura, DatosPeticion(peticion)});
        // An answer without every register asked for is a failed request: no
        // field is filled from bytes the meter did not send.
        if (r.codigo == comms::kResultadoExito && !Decodificar(peticion, r.DatosRecib, c.modelo))
            comms::TratarComoCortada(r);
        // A ratio answer has no field to show.
        if (r.codigo == comms::kResultadoExito) {
            if (peticion != PeticionAnalizador::Relacion)
                vista_.Mostrar(valores_);
        } else {
            Caja(comms::TextoFalloComunicacion(r.codigo, r.TxtRespuesta, r.razon));
            // A failed request ends the run once its box has been closed.
            detener_ = true;
        }
        // A Detener that arrives during an exchange is seen here, after that answer has been
        // shown.
        if (detener_)
            break;

        // The order is Relacion, 200 ms, Tensiones, 200 ms, Potencias, 1500 ms, then Tensiones
        // again. A full refresh takes two requests and 1700 ms of pauses.
        int pausa = kPausaEntreLecturas;
        switch (peticion) {
        case PeticionAnalizador::Relacion:
            peticion = PeticionAnalizador::Tensiones;
            break;
        case PeticionAnalizador::Tensiones:
            vista_.Indicador(ColorIndicador::Amarillo);
            peticion = PeticionAnalizador::Potencias;
            break;
        case PeticionAnalizador::Potencias:
            vista_.Indicador(ColorIndicador::Verde);
            peticion = PeticionAnalizador::Tensiones;
            pausa = kPausaEntreCiclos;
            break;
        }
        servicios_.pausa(pausa, detener_);
        // After the pause the loop goes straight to the next request, so a stop that ends a pause
        // still sends one more request before the check above breaks the loop.
        platform::processEvents();
    }
}

}  // namespace quelvo::readings
