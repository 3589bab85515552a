/*
 * Runs a table of meter requests over the program's link and hands each answer to the window's
 * decoders. Enviando refuses a second run, then EjecutarTabla holds the run's flags. It resolves
 * an IMEI destination when needed, applies a forced address and sends an optional first row. It
 * then walks the table with a pause between rows. Fila sends one row, checks the answer and passes
 * it to the view. A failure, the shared cancel flag or a stop request ends the walk. The outcome,
 * the last failure text and its cause stay on the runner, and an AlTerminar action runs once after
 * the run.
 */
#include "comms/request_runner.h"

#include "comms/lookup.h"
#include "comms/meter_link.h"
#include "comms/modbus_codec.h"
#include "core/database.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/paint_pacing.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace quelvo::comms {
namespace {

// The numeric value of a text rounded halves to even; a value beyond the integer
// range becomes one that every sender refuses, never one wrapped into range.
int EnteroDeTexto(const QString& texto)
{
    return core::EnteroDeTexto(texto).value_or(INT_MIN);
}

// A read answer must carry every register it asked for; decoders never see less.
bool RespuestaCompleta(const FilaPeticion& fila, const QByteArray& datos)
{
    if (fila.funcion != kFuncionLectura)
        return true;
    const int pedidos = RegistrosPedidos(fila.datos);
    // A negative count means the request's size is unknown and the answer is accepted. Otherwise
    // each register needs two bytes: a 10-register read needs 20, and an 18-byte answer is treated
    // as cut.
    return pedidos < 0 || datos.size() >= 2 * pedidos;
}

}  // namespace

FilaPeticion FilaLectura(int registro, int cuenta, int IdRespuesta, const QString& estado)
{
    return {kFuncionLectura, DatosLectura(registro, cuenta), IdRespuesta, estado};
}

FilaPeticion FilaEscritura(int registro, const QByteArray& valores, int IdRespuesta, const QString& estado)
{
    return {kFuncionEscritura, DatosEscritura(registro, valores), IdRespuesta, estado};
}

ConexionMedidor ConexionDeEquipo(const core::EquipoMostrado& equipo)
{
    ConexionMedidor c;
    c.modelo = equipo.Modelo;
    c.direccion = EnteroDeTexto(equipo.Direccion);
    c.puerto = EnteroDeTexto(equipo.Puerto);
    c.conexion = equipo.Conexion;
    c.host = equipo.IP.trimmed();
    c.config = equipo.Velopar;
    return c;
}

FuncionEnvio EnvioPrograma()
{
    return [](const PeticionMedidor& p) {
        const ConexionMedidor& c = p.conexion;
        Enlace& e = enlace();
        // The secret flag only adds hiding for this one exchange. The earlier setting is restored
        // afterwards, so a secret row never clears hiding that was already on.
        const bool antes = e.ValoresOcultos();
        e.setValoresOcultos(antes || p.secreto);
        ResultadoEnvio r =
            Enviar(c.direccion, p.funcion, p.datos, c.puerto, c.config, core::ConexionDe(c.conexion), c.host);
        e.setValoresOcultos(antes);
        return r;
    };
}

FuncionConsultaDns ConsultaDnsPrograma()
{
    return [](QString& host, int& puerto, QString& respuesta) {
        return SolicitarDatosDnsZelmo(host, puerto, respuesta);
    };
}

void TratarComoCortada(ResultadoEnvio& r)
{
    // A short answer becomes a failure with its data dropped, so no decoder ever sees it.
    r.codigo = kResultadoFallo;
    r.causa = Causa::Cortada;
    r.DatosRecib.clear();
    r.TxtRespuesta = core::TextoIdioma(378);
}

QString TextoFalloComunicacion(int codigo, const QString& TxtRespuesta, const QString& razon)
{
    // With no port, the reason is appended only when one was given; every other failure shows the
    // answer text instead.
    if (codigo == kResultadoSinPuerto)
        return razon.isEmpty() ? core::TextoIdioma(65) : core::TextoIdioma(65) + core::kSaltoLinea + razon;
    return core::TextoIdioma(65) + core::kSaltoLinea + TxtRespuesta;
}

ServiciosEnvio ServiciosEnvio::Programa()
{
    ServiciosEnvio s;
    s.enviar = EnvioPrograma();
    // The selected equipment is read again at the start of each run, not when the services are
    // built.
    s.conexion = [] { return ConexionDeEquipo(core::EquipoSeleccionado()); };
    s.pausa = [](int ms) { platform::pause(ms); };
    s.titulo = core::programa().TituloPrograma;
    return s;
}

EjecutorPeticiones::EjecutorPeticiones(ParametrosEnvio parametros, VistaEnvio& vista, ServiciosEnvio servicios)
    : parametros_(std::move(parametros)), vista_(vista), servicios_(std::move(servicios))
{
}

void EjecutorPeticiones::PedirParada()
{
    // A stop asked between runs is dropped, so it cannot end the next run.
    if (enCurso_)
        parada_ = true;
}

void EjecutorPeticiones::AlTerminar(std::function<void()> accion)
{
    if (!enCurso_) {
        if (accion)
            accion();
        return;
    }
    // A second call during a run replaces the earlier action; only the last one runs.
    cerrar_ = std::move(accion);
}

bool EjecutorPeticiones::Cancelado() const
{
    return parada_ || (parametros_.IndicadorCancelacion && *parametros_.IndicadorCancelacion);
}

void EjecutorPeticiones::Caja(const QString& texto)
{
    // The text is kept even when boxes are off, so a silent run can still report its last failure.
    ultimoFallo_ = texto;
    if (parametros_.SinCajas)
        return;
    platform::showMessage(platform::BoxIcon::Critical, servicios_.titulo, texto, vista_.Padre());
}

EjecutorPeticiones::Desenlace EjecutorPeticiones::Fila(const ConexionMedidor& c, const FilaPeticion& fila)
{
    ResultadoEnvio r = servicios_.enviar({c, fila.funcion, fila.datos, fila.secreto});
    // The exchange was abandoned (the program is ending): the run stops, in silence.
    if (r.causa == Causa::Cancelada) {
        parada_ = true;
        return Desenlace::Parada;
    }
    if (r.codigo == kResultadoExito && !RespuestaCompleta(fila, r.DatosRecib))
        TratarComoCortada(r);
    if (r.codigo != kResultadoExito) {
        ultimaCausa_ = r.TxtRespuesta;
        Caja(TextoFalloComunicacion(r.codigo, r.TxtRespuesta, r.razon));
        return Desenlace::Fallo;
    }
    // A wait row only pauses, and a no-data row only sends; neither reaches a decoder.
    if (fila.IdRespuesta == kIdRespuestaEspera) {
        servicios_.pausa(kEsperaIdRespuesta);
    } else if (fila.IdRespuesta != kIdRespuestaSinDatos) {
        const bool aceptada = vista_.presenta_Datos(fila.IdRespuesta, r.DatosRecib);
        // A decoder's refusal fails the run only when VeredictoDecodificador asks for it;
        // otherwise the row counts as done.
        if (!aceptada && parametros_.VeredictoDecodificador) {
            ultimaCausa_ = QStringLiteral("Error ") + fila.estado;
            Caja(ultimaCausa_);
            return Desenlace::Fallo;
        }
    }
    return Desenlace::Bien;
}

std::optional<FinEnvio> EjecutorPeticiones::DestinoImeiDe(ConexionMedidor& c)
{
    DestinoImei& imei = *parametros_.Imei;
    if (!imei.Resuelto() && imei.PuedeConsultar()) {
        // The lookup takes seconds: a cancel or a close asked for during it ends
        // the run before its first row.
        if (parametros_.IndicadorCancelacion)
            *parametros_.IndicadorCancelacion = false;
        vista_.mensa(kSolicitandoDns);
        QString respuesta;
        const bool encontrado = imei.Resolver(c.host, c.puerto, respuesta);
        vista_.mensa(QString());
        if (!encontrado) {
            sinDestino_ = true;
            ultimaCausa_ = respuesta;
            Caja(TextoFalloComunicacion(kResultadoFallo, respuesta));
            // A failed lookup leaves the shared cancel flag set, as a failed table does.
            if (parametros_.IndicadorCancelacion)
                *parametros_.IndicadorCancelacion = true;
            return FinEnvio::Fallo;
        }
        if (Cancelado())
            return FinEnvio::Cancelado;
    }
    // An already resolved destination is reused, so the lookup runs at most until it succeeds.
    if (const std::optional<DestinoRed>& d = imei.Destino()) {
        c.host = d->host;
        c.puerto = d->puerto;
    }
    return std::nullopt;
}

bool EjecutorPeticiones::Enviando(const TablaPeticiones& tabla)
{
    // One run at a time: a second one would share the link's port and buffer.
    if (enCurso_ || (parametros_.IndicadorOcupado && *parametros_.IndicadorOcupado))
        return false;
    ultimoFallo_.clear();
    ultimaCausa_.clear();
    sinDestino_ = false;
    {
        // The window paints a few times a second, inside the waits, never between
        // the end of a pause and its request; its last state paints at the first
        // pass over the events after the run (a following run's first wait).
        platform::PintadoEspaciado pintado(vista_.Padre());
        fin_ = EjecutarTabla(tabla);
        platform::processEvents();
    }
    // exchange clears the stored action before calling it, so it runs once. An AlTerminar made
    // from inside it runs at once, as the run has ended.
    if (std::function<void()> cerrar = std::exchange(cerrar_, {}))
        cerrar();
    return fin_ == FinEnvio::Completo;
}

FinEnvio EjecutorPeticiones::EjecutarTabla(const TablaPeticiones& tabla)
{
    // The run's flags are given back however it ends (a decoder may throw).
    struct EnCurso {
        EjecutorPeticiones& e;
        explicit EnCurso(EjecutorPeticiones& ej) : e(ej)
        {
            e.enCurso_ = true;
            e.parada_ = false;
            if (e.parametros_.IndicadorOcupado)
                *e.parametros_.IndicadorOcupado = true;
        }
        ~EnCurso()
        {
            e.enCurso_ = false;
            e.parada_ = false;
            if (e.parametros_.IndicadorOcupado)
                *e.parametros_.IndicadorOcupado = false;
        }
        EnCurso(const EnCurso&) = delete;
        EnCurso& operator=(const EnCurso&) = delete;
    } enCurso(*this);

    ConexionMedidor c = servicios_.conexion();
    if (c.conexion == core::NumeroConexion(core::TipoConexion::Imei) && parametros_.Imei) {
        if (const std::optional<FinEnvio> fin = DestinoImeiDe(c))
            return *fin;
    }
    const int ultima = static_cast<int>(tabla.size()) - 1;
    // maximo is kept at 1 or more so the progress range is never empty. With 5 rows, ultima is 4
    // and maximo is 4. With 1 row, ultima is 0 and maximo is 1. With none, ultima is -1 and the
    // loop never runs.
    const int maximo = std::max(ultima, 1);
    vista_.Progreso(0, maximo, true);
    platform::processEvents();
    if (parametros_.DireccionForzada) {
        if (const std::optional<int> forzada = parametros_.DireccionForzada())
            c.direccion = *forzada;
    }
    // This clear comes after the lookup, so a cancel set before the run starts does not stop it.
    if (parametros_.IndicadorCancelacion)
        *parametros_.IndicadorCancelacion = false;

    bool fallo = false;
    if (parametros_.PasoPrevio) {
        if (const std::optional<FilaPeticion> previa = parametros_.PasoPrevio())
            fallo = Fila(c, *previa) == Desenlace::Fallo;
    }
    for (int i = 0; !fallo && !Cancelado() && i <= ultima;) {
        const FilaPeticion& fila = tabla[static_cast<std::size_t>(i)];
        vista_.Progreso(i, maximo, true);
        if (parametros_.TrazaFila)
            parametros_.TrazaFila(fila.estado);
        vista_.mensa(fila.estado);
        platform::processEvents();
        fallo = Fila(c, fila) == Desenlace::Fallo;
        // i advances only here. The pause below therefore runs between rows and never after the
        // last one.
        if (fallo || Cancelado() || ++i > ultima)
            break;
        // The pause before a row depends on that row's own function.
        const bool escritura = tabla[static_cast<std::size_t>(i)].funcion == kFuncionEscritura;
        // The pause runs the window's events until its end; the row goes at once.
        servicios_.pausa(escritura ? parametros_.PausaEscritura : parametros_.PausaLectura);
    }

    vista_.Progreso(0, maximo, false);
    platform::processEvents();
    vista_.mensa(QString());
    platform::processEvents();
    if (fallo) {
        if (parametros_.IndicadorCancelacion)
            *parametros_.IndicadorCancelacion = true;
        return FinEnvio::Fallo;
    }
    // A run stopped by an abandoned exchange also ends here as cancelled.
    return Cancelado() ? FinEnvio::Cancelado : FinEnvio::Completo;
}

}  // namespace quelvo::comms
