/*
 * Runs an automatic reading pass over a tree of meter nodes. For each checked node still
 * unprocessed, it finds the node's equipment record, opens or keeps the link, checks the meter's
 * model and energy ratio, then reads energy totals month by month and load curves for each
 * magnitude, storing each one. Replies come back through presenta_Datos, which routes them by the
 * curva_ pointer and the reply id into model and ratio fields, energy rows or the curve state, and
 * sets bloqueCompleto_ for LeerBloque to check. Progress goes to three outputs: the status text
 * (mensa), the on-screen log and the log file.
 */
#include "autoread/auto_run.h"

#include "comms/lookup.h"
#include "comms/meter_link.h"
#include "comms/sender.h"
#include "comms/trace_window.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "core/stores.h"
#include "platform/clock.h"
#include "readings/curve_export.h"
#include "readings/curve_plans.h"
#include "readings/energy_registers.h"

#include <climits>
#include <cstddef>

namespace quelvo::autoread {
namespace {

using core::kSaltoLinea;
using core::TextoIdioma;
using core::TipoConexion;

const QString kCuatroBlancos = QStringLiteral("    ");

// The cause after a FAIL of the log: " (no answer from the meter)"; nothing when
// there is none to tell.
QString ConCausa(const QString& causa)
{
    // simplified() trims and collapses whitespace, so a cause made only of spaces or line breaks
    // adds nothing to the line.
    const QString t = causa.simplified();
    return t.isEmpty() ? QString() : QStringLiteral(" (") + t + QLatin1Char(')');
}

QString TituloAcumulado(int m)
{
    // Each accumulated-energy magnitude has its own language text, counted up from 142: magnitude
    // 2 gives text 144.
    return TextoIdioma(142 + m);
}

QString TituloCurva(int m)
{
    return TextoIdioma(123 + m);
}

}  // namespace

quint32 RelacionAutomatica(quint16 registro)
{
    // A register of 0, or one above kRelacionMaxima, falls back to 1; any value from 1 to
    // kRelacionMaxima passes unchanged.
    return registro == 0 || registro > kRelacionMaxima ? 1 : registro;
}

int LineaRegistros(int lineaNodo)
{
    return lineaNodo >= 1 && lineaNodo <= readings::kLineas3x1 ? lineaNodo - 1 : readings::kEquipoCompleto;
}

ServiciosAutomatico ServiciosAutomatico::Programa()
{
    // configuracion and ahora are lambdas, so each call reads the current value rather than a copy
    // taken here. enviar is left unset, so EnvioDe builds the default sender.
    ServiciosAutomatico s;
    s.enlace = &comms::enlace();
    s.modem = &comms::EnlaceModemSerie();
    s.ajustesModem = comms::AjustesModemPrograma;
    s.estadoModem = comms::EstadoModemPrograma;
    s.configuracion = [] { return core::programa().Configuracion; };
    s.consultarDns = comms::ConsultaDnsPrograma();
    s.base = &core::baseDatos();
    s.ahora = [] { return QDateTime::currentDateTime(); };
    s.pausa = [](int ms) { platform::pause(ms); };
    s.ficheroLog = core::programa().RutaApp + kNombreLog;
    return s;
}

namespace {

comms::ServiciosEnvio EnvioDe(const ServiciosAutomatico& s, std::function<comms::ConexionMedidor()> conexion)
{
    // A sender already given in the services is used as it is; only when none is set is one built
    // over the link.
    comms::ServiciosEnvio e;
    e.enviar = s.enviar;
    if (!e.enviar) {
        // The lambda captures the link pointer and the two functions by value, not the services
        // object, so it stays usable wherever the executor keeps it.
        e.enviar = [enlace = s.enlace, configuracion = s.configuracion,
                    estado = s.estadoModem](const comms::PeticionMedidor& p) {
            const TipoConexion tipo = core::ConexionDe(p.conexion.conexion);
            // Timings are worked out again on every request, from its connection type, the
            // configuration at that moment and whether the modem is connected then.
            const comms::TiemposEnlace t = comms::TiemposPorConexion(tipo, configuracion(), estado().conectado);
            return comms::EnviarPor(*enlace, t, p.conexion.direccion, p.funcion, p.datos,
                                    {tipo, p.conexion.puerto, p.conexion.config, p.conexion.host});
        };
    }
    // conexion is called on each send, so the executor always speaks to the meter chosen by the
    // latest PETICION.
    e.conexion = std::move(conexion);
    e.pausa = s.pausa;
    e.titulo = core::programa().TituloPrograma;
    return e;
}

comms::ParametrosEnvio ParametrosAutomatico()
{
    comms::ParametrosEnvio p;
    // Each request is a table of its own, sent at once; failures become node
    // states and log lines, never boxes.
    p.PausaLectura = 0;
    p.SinCajas = true;
    return p;
}

}  // namespace

LecturaAutomatica::LecturaAutomatica(ServiciosAutomatico servicios, AvisosLectura avisos)
    : servicios_(std::move(servicios)),
      avisos_(std::move(avisos)),
      ejecutor_(ParametrosAutomatico(), vista_, EnvioDe(servicios_, [this] { return conexion_; })),
      fichero_(servicios_.ficheroLog),
      imei_(servicios_.consultarDns)
{
}

LecturaAutomatica::~LecturaAutomatica() = default;

QString LecturaAutomatica::Ahora(const QString& formato) const
{
    return servicios_.ahora().toString(formato);
}

// ---- Logs ----------------------------------------------------------------------

void LecturaAutomatica::mensa(const QString& texto)
{
    if (avisos_.mensa)
        avisos_.mensa(texto);
    // Queued events run on each status update, so the window keeps drawing while the run blocks
    // the event loop.
    platform::processEvents();
}

void LecturaAutomatica::presenta_log(const QString& texto)
{
    // The whole accumulated screen log is handed to the callback each time, not just the new text.
    logPantalla_ = AnadirLogPantalla(logPantalla_, texto);
    if (avisos_.logPantalla)
        avisos_.logPantalla(logPantalla_);
}

bool LecturaAutomatica::fichero_log(const QString& texto)
{
    // The failure count is taken before writing, so only the first failure of a series (count 0
    // before) shows on screen.
    const int antes = fichero_.Fallos();
    if (fichero_.Escribir(texto))
        return true;
    // The first of a series of failed writes is told at once; the run's end
    // tells how many there were.
    if (antes == 0)
        presenta_log(TextoFalloLog(fichero_.Ruta(), fichero_.Motivo()));
    return false;
}

void LecturaAutomatica::presenta_MenLog(const QString& texto)
{
    fichero_log(texto);
    presenta_log(texto);
}

void LecturaAutomatica::VaciarLog()
{
    logPantalla_.clear();
    // The pending notice of a failed deletion is forgotten with the screen log.
    avisoBorrado_.clear();
    if (avisos_.logPantalla)
        avisos_.logPantalla(logPantalla_);
}

bool LecturaAutomatica::BorrarFicheroLog()
{
    if (fichero_.Borrar()) {
        avisoBorrado_.clear();
        return true;
    }
    // The notice is kept so that the next run, which clears the screen log, can show it again at
    // its top.
    avisoBorrado_ = TextoFalloBorrado(fichero_.Ruta(), fichero_.Motivo());
    presenta_log(avisoBorrado_);
    return false;
}

// ---- The run ----------------------------------------------------------------------

int LecturaAutomatica::BUSQUEDA_EQUIPO(qint64 id) const
{
    const QVector<core::TipoEquipo>& equipos = servicios_.base->Equipos();
    // The scan starts at 1 because 0 is returned as "not found"; entry 0 of the equipment list can
    // never match.
    for (int i = 1; i < equipos.size(); ++i)
        if (equipos[i].IdEquipo == id)
            return i;
    return 0;
}

void LecturaAutomatica::IniciarAutomatizacion(ArbolMedidores& arbol, const DatosSolicitados& datos)
{
    // EnMarcha stays true until the end of this method; PararSolicitado is read after every
    // checked node.
    EnMarcha = true;
    PararSolicitado = false;
    // Copied before VaciarLog clears it, so a deletion failure survives into the new run's log.
    const QString avisoBorrado = avisoBorrado_;
    VaciarLog();
    if (!avisoBorrado.isEmpty())
        presenta_log(avisoBorrado);
    estados_ = EstadoComuReset(arbol, datos);
    abierto_ = {};
    // The failure count starts again, so the end of the run reports only this run's failed writes.
    fichero_.ReiniciarFallos();

    const QString inicio = QStringLiteral("** ") + TextoIdioma(461) + QLatin1Char(' ') + Ahora(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    fichero_log(inicio);
    presenta_log(inicio + kSaltoLinea);

    const int cuenta = arbol.Cuenta();
    // Node 0 is never read; the loop starts at 1.
    for (int i = 1; i < cuenta; ++i) {
        mensa(QString());
        if (avisos_.seleccionarNodo)
            avisos_.seleccionarNodo(i);
        TextoNodoActual = arbol.Nodo(i).texto.trimmed();
        if (avisos_.hora)
            avisos_.hora(Ahora(QStringLiteral("dd/MM/yyyy HH:mm")));
        // An unchecked node skips the stop check and the pause as well, not just the reading.
        if (!arbol.Nodo(i).marcado)
            continue;
        EstadoLectura& estado = estados_[i];
        // A skipped node (the meter node of a 3x1 meter) only takes its pause.
        if (estado.estado == EstadoNodo::NoProcesado) {
            presenta_MenLog(QStringLiteral(" -") + TextoNodoActual + kSaltoLinea);
            mensa(TextoNodoActual);
            const int indice = BUSQUEDA_EQUIPO(estado.datos.idEquipo);
            // A node whose equipment id is not in the store ends as SinFicha without touching the
            // link.
            if (indice == 0)
                estado.estado = EstadoNodo::SinFicha;
            else
                LeerNodo(i, estado, servicios_.base->Equipos()[indice], indice);
            // The cause is appended only for no answer and no connection; other states print their
            // word alone.
            const QString linea = kCuatroBlancos + LineaNodo(estado.estado) +
                                  (estado.estado == EstadoNodo::SinRespuesta || estado.estado == EstadoNodo::SinConexion
                                       ? ConCausa(causaFallo_)
                                       : QString()) +
                                  kSaltoLinea;
            fichero_log(linea);
            presenta_log(linea);
            mensa(TextoNodoActual + QLatin1Char(' ') +
                  (estado.estado == EstadoNodo::Completo ? QStringLiteral("OK") : QStringLiteral("FAIL")));
        }
        mensa(QString());
        if (PararSolicitado)
            break;
        // No pause follows the last node.
        if (i != cuenta - 1)
            servicios_.pausa(kPausaEntreNodos);
    }

    if (avisos_.seleccionarNodo)
        avisos_.seleccionarNodo(0);
    // Whatever link the last node left open is closed here, hanging up a connected modem first.
    CerrarUltimaConexionEstablecida();
    mensa(QString());
    if (avisos_.modoOff)
        avisos_.modoOff();

    // The closing line differs when the run was stopped, from the same text used as the stop
    // cause.
    const QString fin = QStringLiteral("** ") + TextoIdioma(PararSolicitado ? 465 : 463);
    fichero_log(fin);
    presenta_log(fin + kSaltoLinea);
    const QString resumen = Resumen(arbol, estados_);
    if (!resumen.isEmpty()) {
        fichero_log(resumen);
        presenta_log(resumen + kSaltoLinea);
    }
    if (fichero_.Fallos() > 0)
        presenta_log(QStringLiteral("!! %1 ").arg(fichero_.Fallos()) + TextoFalloLog(fichero_.Ruta(), fichero_.Motivo()).mid(3));
    if (avisos_.seleccionarNodo)
        avisos_.seleccionarNodo(0);
    EnMarcha = false;
}

void LecturaAutomatica::LeerNodo(int, EstadoLectura& estado, const core::TipoEquipo& e, int)
{
    mensa(TextoNodoActual + kSaltoLinea + QStringLiteral("Apertura conexión"));
    const ResultadoPeticion r = PETICION(e);
    // ResultadoPeticion is turned into EstadoNodo by its number, so the two enums must keep
    // matching values.
    estado.estado = static_cast<EstadoNodo>(static_cast<int>(r));
    if (r != ResultadoPeticion::Correcto)
        return;
    presenta_MenLog(kCuatroBlancos + QStringLiteral("Conexión dispositivo OK") + kSaltoLinea);
    // The node stays Incompleto until every pending energy and curve read has succeeded.
    estado.estado = EstadoNodo::Incompleto;
    const QString solicitando = TextoNodoActual + kSaltoLinea + QStringLiteral("SOLICITANDO DATOS");
    mensa(solicitando);

    const auto leer = [&](bool& pendiente, const QString& titulo, auto&& lectura) {
        // Reads already done or after a stop are skipped; a failed read leaves its flag set and
        // the remaining magnitudes still run.
        if (PararSolicitado || !pendiente)
            return;
        mensa(solicitando + kSaltoLinea + titulo);
        presenta_MenLog(kCuatroBlancos + titulo);
        // The database error, the note and the cause are cleared per read, so each log line tells
        // only that read's outcome.
        errorBD_.clear();
        notaLectura_.clear();
        causaFallo_.clear();
        const bool ok = lectura();
        if (ok)
            pendiente = false;
        const QString palabra = ok ? QStringLiteral("OK") : QStringLiteral("FAIL");
        mensa(TextoNodoActual + kSaltoLinea + titulo + kSaltoLinea + palabra);
        presenta_MenLog(QLatin1Char(' ') + palabra + (ok ? QString() : ConCausa(causaFallo_)) + kSaltoLinea);
        if (!errorBD_.isEmpty())
            presenta_MenLog(kCuatroBlancos + QStringLiteral("B.D. Error ") + errorBD_ + kSaltoLinea);
        if (!notaLectura_.isEmpty())
            presenta_MenLog(kCuatroBlancos + notaLectura_ + kSaltoLinea);
    };
    for (int m = 0; m < kMagnitudesAcumulados; ++m)
        leer(estado.energiaPendiente[m], TituloAcumulado(m),
             [&] { return LecturaTotalizadoresAutomatico(e, estado.datos.linea, m); });
    for (int m = 0; m < kMagnitudesCurva; ++m)
        leer(estado.curvaPendiente[m], TituloCurva(m),
             [&] { return LecturaCurvaCargasAutomatico(e, estado.datos.linea, m); });
    // Only when no flag is left does the node become Completo; one failure keeps it Incompleto.
    if (estado.NadaPendiente())
        estado.estado = EstadoNodo::Completo;
}

// ---- Link and model check ------------------------------------------------------------

DestinoMedidor LecturaAutomatica::DestinoDe(const core::TipoEquipo& e) const
{
    DestinoMedidor d;
    d.tipo = core::ConexionDe(e.Conexion);
    d.puerto = e.Puerto;
    d.config = servicios_.base->TextoVelocidad(e.SetPort);
    d.ip = e.IP.trimmed();
    d.telefono = e.Telefono.trimmed();
    return d;
}

comms::ConexionMedidor LecturaAutomatica::ConexionDe(const core::TipoEquipo& e) const
{
    comms::ConexionMedidor c;
    c.modelo = e.Modelo;
    // A Direccion that does not parse as an integer becomes INT_MIN rather than 0.
    c.direccion = core::EnteroDeTexto(e.Direccion).value_or(INT_MIN);
    c.puerto = e.Puerto;
    c.conexion = e.Conexion;
    c.host = e.IP.trimmed();
    c.config = servicios_.base->TextoVelocidad(e.SetPort);
    return c;
}

EnlaceActual LecturaAutomatica::Actual() const
{
    // A snapshot of the link taken just before DecidirEnlace compares it with the next meter's
    // destination.
    const comms::Enlace& l = *servicios_.enlace;
    EnlaceActual a;
    a.medidor = abierto_;
    a.serieAbierta = l.SerieAbierta();
    a.puertoSerie = l.PuertoSerie();
    a.configSerie = l.ConfigSerie();
    a.socketAbierto = l.EstadoSocket() != comms::Enlace::kSocketCerrado;
    a.socketConectado = l.SocketConectado();
    // The remote address and port are reported only while the socket is connected; otherwise they
    // stay empty and 0.
    a.ipRemota = a.socketConectado ? l.IpRemota() : QString();
    a.puertoRemoto = a.socketConectado ? l.PuertoRemoto() : 0;
    a.modemConectado = servicios_.estadoModem().conectado;
    return a;
}

void LecturaAutomatica::CerrarAbierto(const DecisionEnlace& d)
{
    comms::Enlace& l = *servicios_.enlace;
    // The hang-up comes first, while the serial port it talks through is still open.
    if (d.colgar)
        comms::ModemDesconectar(*servicios_.modem, servicios_.ajustesModem(), servicios_.estadoModem(),
                                abierto_.puerto, abierto_.config, [this](const QString& t) { mensa(t); });
    if (d.cerrarSerie)
        l.CerrarSerie();
    if (d.cerrarSocket)
        l.CerrarSocket();
    abierto_ = {};
    // Queued events get three turns after the closing, before the next opening starts.
    for (int i = 0; i < 3; ++i)
        platform::processEvents();
}

bool LecturaAutomatica::Abrir(const core::TipoEquipo& e, DestinoMedidor& d)
{
    // A link that will not open leaves its cause for the log line: the port's
    // or socket's refusal as the link tells it, the lookup's answer, or the
    // modem's closing text.
    comms::Enlace& l = *servicios_.enlace;
    // Returns false so it can end each `||` chain with the cause already stored.
    const auto fallo = [this, &l] {
        causaFallo_ = l.DetalleApertura();
        return false;
    };
    switch (d.tipo) {
    case TipoConexion::Serie:
        return l.ABRE_PUERTO_Serie(d.puerto, d.config) || fallo();
    case TipoConexion::Modem: {
        if (!l.ABRE_PUERTO_Serie(d.puerto, d.config))
            return fallo();
        const comms::CierreModem cierre =
            comms::ModemConectar(*servicios_.modem, servicios_.ajustesModem(), servicios_.estadoModem(), d.puerto,
                                 d.config, e.Telefono.trimmed(), [this](const QString& t) { mensa(t); });
        // Success is judged by the modem state after dialling, not by the closing text, which only
        // becomes the cause.
        if (!servicios_.estadoModem().conectado) {
            causaFallo_ = cierre.texto;
            return false;
        }
        return true;
    }
    case TipoConexion::Tcp:
    case TipoConexion::Pasarela:
        return l.ABRE_PUERTO_IP(d.ip, d.puerto, false) || fallo();
    case TipoConexion::Imei: {
        // Each opening of the link looks the meter up afresh.
        imei_.Reiniciar();
        QString respuesta;
        if (!imei_.Resolver(d.ip, d.puerto, respuesta)) {
            causaFallo_ = respuesta;
            return false;
        }
        // The resolved host and port are written back into the destination, so abierto_ and
        // conexion_ take the looked-up address.
        d.ip = imei_.Destino()->host;
        d.puerto = imei_.Destino()->puerto;
        return l.ABRE_PUERTO_IP(d.ip, d.puerto, false) || fallo();
    }
    // No connection type opens nothing and fails with no cause set.
    case TipoConexion::Ninguna: break;
    }
    return false;
}

ResultadoPeticion LecturaAutomatica::PETICION(const core::TipoEquipo& e)
{
    // A new meter: its daylight-saving table is still to be read.
    cambios_.clear();
    DestinoMedidor destino = DestinoDe(e);
    const DecisionEnlace d = DecidirEnlace(Actual(), destino);
    causaFallo_.clear();
    // A kept link skips opening; abierto_ is still rewritten with this meter's destination.
    if (!d.mantener) {
        CerrarAbierto(d);
        if (!Abrir(e, destino))
            return ResultadoPeticion::SinConexion;
    }
    abierto_ = destino;
    conexion_ = ConexionDe(e);
    // An IMEI meter is spoken to at the address its lookup gave.
    conexion_.host = destino.ip;
    conexion_.puerto = destino.puerto;

    // The ratio starts at 1 for every meter; models without relacionEnergias keep it.
    RelacionActual = 1;
    modeloLeido_ = false;
    causaFallo_.clear();
    // The model answer is taken by presenta_Datos, which sets modeloLeido_ only when a first
    // register could be decoded.
    if (!Enviar(comms::FilaLectura(core::kRegistroModelo, 1, readings::kIdRespuestaModelo)))
        return ResultadoPeticion::SinRespuesta;
    // The exchange went through but gave no model value, so the meter counts as not answering.
    if (!modeloLeido_) {
        causaFallo_ = TextoIdioma(384);
        return ResultadoPeticion::SinRespuesta;
    }
    if (core::VerificarModelo(ModeloLeido, e.Modelo) != core::VeredictoModelo::Coincide)
        return ResultadoPeticion::ModeloIncorrecto;
    const core::ModeloMedidor* modelo = core::ModeloPorIndice(e.Modelo);
    // An unknown model index skips the ratio read.
    if (modelo && modelo->relacionEnergias &&
        !Enviar(comms::FilaLectura(core::kRegistroRelacion, 1, readings::kIdRespuestaRelacion)))
        return ResultadoPeticion::SinRespuesta;
    return ResultadoPeticion::Correcto;
}

void LecturaAutomatica::CerrarUltimaConexionEstablecida()
{
    comms::Enlace& l = *servicios_.enlace;
    DecisionEnlace d;
    // The modem is hung up only if the last meter was a modem one, its serial port is open and the
    // modem reports connected.
    d.colgar = abierto_.tipo == TipoConexion::Modem && l.SerieAbierta() && servicios_.estadoModem().conectado;
    d.cerrarSerie = l.SerieAbierta();
    d.cerrarSocket = l.EstadoSocket() != comms::Enlace::kSocketCerrado;
    CerrarAbierto(d);
}

bool LecturaAutomatica::Enviar(const comms::FilaPeticion& fila)
{
    // Each request goes out as a one-row table; on failure the executor's last cause is kept.
    if (ejecutor_.Enviando({fila}))
        return true;
    causaFallo_ = ejecutor_.UltimaCausa();
    return false;
}

bool LecturaAutomatica::LeerBloque(const comms::FilaPeticion& fila)
{
    // presenta_Datos sets bloqueCompleto_ while Enviar runs; it is cleared first so a reply that
    // never arrives counts as incomplete.
    bloqueCompleto_ = false;
    if (!Enviar(fila))
        return false;
    if (!bloqueCompleto_)
        causaFallo_ = TextoIdioma(384);  // an answer the decoder could not take whole
    else if (PararSolicitado)
        causaFallo_ = TextoIdioma(465);
    // A block read whole still fails once a stop is requested, and the cause then says so.
    return bloqueCompleto_ && !PararSolicitado;
}

bool LecturaAutomatica::presenta_Datos(int IdRespuesta, const QByteArray& datos)
{
    // The raw answer is kept for CambiosDelMedidor, which stores each answer of the
    // daylight-saving table.
    respuesta_ = datos;
    // While curva_ is set, every answer goes to the curve state and nothing reaches the energy
    // rows or model fields.
    if (curva_) {
        if (IdRespuesta == readings::EtiquetaNumero(readings::EtiquetaCurva::Cabecera))
            curvaVacia_ = readings::CurvaSinMuestras(readings::DecodificarCabecera(datos));
        const readings::HoraCurva ahora = readings::HoraCurva::DeFechaHora(servicios_.ahora());
        // Only header and sample answers reach the curve: the model needs no check here.
        constexpr int kSinModelo = -1;
        bloqueCompleto_ = curva_->presenta_Datos(IdRespuesta, datos, kSinModelo, ahora).acepta;
        return bloqueCompleto_;
    }
    if (IdRespuesta == readings::kIdRespuestaModelo || IdRespuesta == readings::kIdRespuestaRelacion) {
        const std::optional<quint16> v = readings::PrimerRegistro(datos);
        if (!v)
            return false;
        if (IdRespuesta == readings::kIdRespuestaModelo) {
            ModeloLeido = *v;
            modeloLeido_ = true;
        } else {
            RelacionActual = RelacionAutomatica(*v);
        }
        return true;
    }
    const std::optional<int> mes = readings::MesDeIdRespuesta(IdRespuesta);
    // An id that maps to no month, or a month past the rows, is refused.
    if (!mes || *mes >= filas_.size())
        return false;
    const readings::BloqueEnergia bloque = readings::DecodificarBloqueEnergia(datos);
    // Each block is written into its month's row scaled by the ratio read for this meter.
    readings::AnotarBloque(filas_, *mes, bloque, RelacionActual);
    bloqueCompleto_ = bloque.completo();
    return bloqueCompleto_;
}

bool LecturaAutomatica::Guardado(const core::ResultadoBaseDatos& r)
{
    // The error text is kept for the log line the read helper writes afterwards.
    if (!r.ok())
        errorBD_ = core::TextoError(*r.error);
    return r.ok();
}

// ---- Energies ---------------------------------------------------------------------

bool LecturaAutomatica::LecturaTotalizadoresAutomatico(const core::TipoEquipo& e, int lineaNodo, int magnitud)
{
    // The rows are rebuilt, dated from today, for each magnitude, so one magnitude's values never
    // mix into another's.
    filas_ = readings::FilasEnergias(servicios_.ahora().date());
    if (avisos_.lecturas)
        avisos_.lecturas(filas_);
    const int linea = LineaRegistros(lineaNodo);
    const int codigo = readings::CodigoMagnitudEnergia(magnitud, linea);
    // Each month is one block; any failed month abandons the magnitude with nothing stored.
    for (int mes = 0; mes < kMesesAutomatico; ++mes) {
        mensa(TextoNodoActual + kSaltoLinea + TituloAcumulado(magnitud) + kSaltoLinea + TextoIdioma(150 + mes));
        if (avisos_.hora)
            avisos_.hora(Ahora(QStringLiteral("dd/MM/yyyy HH:mm")));
        if (!LeerBloque(comms::FilaLectura(readings::RegistroBloqueEnergia(magnitud, linea, mes),
                                           readings::kRegistrosBloqueEnergia, readings::IdRespuestaBloqueEnergia(mes))))
            return false;
        if (avisos_.lecturas)
            avisos_.lecturas(filas_);
    }
    // What was read is kept only when the store kept it whole.
    const core::ResultadoBaseDatos r = core::GuardarAcumulados(
        servicios_.base->db(), e.IdEquipo, codigo, readings::FilasAcumulados(filas_.mid(0, kMesesAutomatico)));
    // The read counts as done only if the store reports success.
    return Guardado(r);
}

// ---- Load curves ------------------------------------------------------------------

bool LecturaAutomatica::CambiosDelMedidor()
{
    const comms::TablaPeticiones plan = readings::PlanCambios();
    // A table whose size matches the plan is this meter's cache, filled by an earlier curve since
    // PETICION cleared it.
    if (cambios_.size() == static_cast<qsizetype>(plan.size())) {
        // The table belongs to the meter: its answers decode again against this
        // curve's header exactly as a fresh read would.
        for (std::size_t k = 0; k < plan.size(); ++k) {
            bloqueCompleto_ = false;
            // Replayed answers go through presenta_Datos with curva_ still set, so they reach the
            // current curve state.
            presenta_Datos(plan[k].IdRespuesta, cambios_[static_cast<qsizetype>(k)]);
            if (!bloqueCompleto_) {
                causaFallo_ = TextoIdioma(384);
                return false;
            }
        }
        return true;
    }
    // Answers gather in a local list and become the cache only when every row has been read, so a
    // failed read never leaves a partial table.
    QVector<QByteArray> respuestas;
    for (const comms::FilaPeticion& fila : plan) {
        if (!LeerBloque(fila))
            return false;
        respuestas << respuesta_;
    }
    cambios_ = std::move(respuestas);
    return true;
}

bool LecturaAutomatica::LecturaCurvaCargasAutomatico(const core::TipoEquipo& e, int, int magnitud)
{
    if (magnitud < 0 || magnitud >= readings::kMagnitudesCurva)
        return false;
    // estado lives only in this call; curva_ points at it until the read lambda returns and is
    // cleared on every path before estado goes away.
    readings::EstadoCurva estado;
    estado.RelacionCurva = RelacionActual;
    estado.PrepararLista(e.Modelo, magnitud);
    curva_ = &estado;
    curvaVacia_ = false;
    const bool leida = [&] {
        mensa(QLatin1Char(' ') + TextoIdioma(178));
        if (!LeerBloque(readings::PlanCabeceraMuestras(readings::EtiquetaCurva::Cabecera).front())) {
            // A failed header read counts as success only when the header showed no samples.
            if (!curvaVacia_)
                return false;
            // A meter with no sample recorded answered right: nothing to read,
            // unless the run was stopped meanwhile.
            if (PararSolicitado) {
                causaFallo_ = TextoIdioma(465);
                return false;
            }
            return true;
        }
        // The meter's daylight-saving rows for its newest sample's year and the
        // year before, as the load-curve window's header read takes them.
        if (!CambiosDelMedidor())
            return false;
        // The daylight-saving rows are rebuilt from the table just read or replayed; an empty list
        // stops the curve.
        estado.ResetearRegistroFechasDeCambio();
        if (estado.LstCambiosFecha.isEmpty()) {
            causaFallo_ = QStringLiteral("ERROR ") + TextoIdioma(253);
            return false;
        }
        // Every sample's local time, then the range of every recorded sample
        // turned into bank positions, as the window's read by dates does.
        estado.CurvaCargasCalculoDeRegistros();
        const std::optional<readings::HoraCurva> antigua = estado.LstFechasRegistros.MasAntigua();
        // Both the oldest and the newest sample time are needed to build the range; a missing one
        // counts as an unreadable answer.
        if (!antigua || !estado.ultima) {
            causaFallo_ = TextoIdioma(384);
            return false;
        }
        const readings::RangoMuestras r = readings::ReajustandoFechasDeBusqueda(
            *antigua, *estado.ultima, estado.PeriodoCurva, estado.LstFechasRegistros);
        const readings::TramoRegistros t = readings::RegistrosRango(magnitud, r.RegI, r.RegF);
        // IndiceMuestra starts at the first position of the range, before the sample blocks
        // arrive.
        estado.IndiceMuestra = r.RegI;
        const readings::PlanCurva plan =
            readings::PlanMuestras(t.primero, t.ultimo, readings::EtiquetaCurva::MuestrasLista);
        // The progress reads as "k de last", counted from 0, so a plan of 5 blocks shows 0 to 4 of
        // 4.
        const QString ultima = QString::number(plan.size() - 1);
        for (std::size_t k = 0; k < plan.size(); ++k) {
            mensa(TextoNodoActual + kSaltoLinea + TituloCurva(magnitud) + kSaltoLinea + QString::number(k) +
                  QStringLiteral(" de ") + ultima);
            if (!LeerBloque(plan[k]))
                return false;
        }
        return true;
    }();
    curva_ = nullptr;
    if (!leida)
        return false;
    // An empty curve stores nothing, clears any cause and logs a note with a count of 0.
    if (curvaVacia_) {
        causaFallo_.clear();
        notaLectura_ = TextoIdioma(131) + QStringLiteral(": 0");
        return true;
    }
    // A curve is stored whole or not at all (but for samples dated before 2000,
    // which no key can hold: the log says how many).
    const readings::MuestrasParaAlmacen almacen = readings::MuestrasAlmacen(estado);
    const core::ResultadoBaseDatos r =
        core::GuardarCurvaCargas(servicios_.base->db(), e.IdEquipo, magnitud, almacen.muestras);
    // The note counts the samples left out for being dated before 2000, whether or not the storing
    // succeeds.
    notaLectura_ = readings::TextoMuestrasOmitidas(almacen.anterioresA2000);
    return Guardado(r);
}

}  // namespace quelvo::autoread
