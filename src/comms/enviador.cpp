/*
 * Sends one Modbus request over the program's shared link and retries it up to the configured
 * number of attempts, framed as RTU (over serial or a socket) or as Modbus TCP for the gateway.
 * Each attempt opens the port, arms the attempt's wait, traces and writes the frame, waits until
 * the answer check decides or time runs out, then turns the verdict into a result code and the
 * status text. The attempt timings come from the configuration by connection type. The overloads
 * without a link use enlace(); Enviador picks the path by connection type, and Enviar gathers the
 * outputs into one ResultadoEnvio.
 */
#include "comms/enviador.h"

#include "comms/enlace.h"
#include "comms/modbus_codec.h"
#include "comms/rtu_frame.h"
#include "comms/tcp_frame.h"
#include "core/language.h"
#include "core/program.h"
#include "platform/clock.h"

#include <exception>

namespace quelvo::comms {
namespace {

// In EnviadorTramaRTU, types 2 and 5 send the RTU frame over a socket; any other type reaching it
// uses the serial port.
bool esTcp(int TipoConex) { return TipoConex == 2 || TipoConex == 5; }

// Meter and local faults grouped by origin, each with its one text.
QString TextoVeredicto(Veredicto v)
{
    // Only CRC, echo and invalid verdicts have a text; any other verdict gives an empty string,
    // which then replaces the status.
    switch (v) {
    case Veredicto::CrcErroneo: return core::TextoIdioma(376);
    case Veredicto::EcoErroneo: return core::TextoIdioma(377);
    case Veredicto::Invalida: return core::TextoIdioma(384);
    default: return {};
    }
}

QString TextoErrorEjecucion(const std::exception& e)
{
    return core::TextoIdioma(387) + QLatin1Char(' ') + QString::fromLocal8Bit(e.what());
}

// What an exception answer makes of the request: its text, the result, and
// whether the attempts end.
struct Desenlace {
    QString texto;
    int resultado;
    // True stops the attempt loop; false lets the next attempt follow the pause.
    bool final;
};

// Waits for the answer to `trama` and returns its check. The check made by the
// wait's last look at the buffer is kept; it is made again only if the buffer
// differs from what that look saw.
template <typename Comprobar>
ComprobacionRespuesta EsperarRespuesta(Enlace& enlace, const QByteArray& trama, Comprobar comprobar)
{
    ComprobacionRespuesta c;
    // -1 means the callback never ran, so the size check below always repeats the check in that
    // case.
    qsizetype visto = -1;
    // The callback is the wait's stop condition: any verdict but Incompleta ends the wait early.
    enlace.Esperar([&](const QByteArray& b) {
        c = comprobar(trama, b);
        visto = b.size();
        return c.veredicto != Veredicto::Incompleta;
    });
    // The buffer only grows during an attempt: the same size is the same bytes.
    if (visto != enlace.BufferRecepcion().size())
        c = comprobar(trama, enlace.BufferRecepcion());
    return c;
}

Desenlace DesenlaceExcepcion(int codigo, const QString& separador, int resultado)
{
    // Busy keeps trying and reports code 2; any other code ends the attempts and keeps the result
    // passed in. For example, busy on the first try and exception 2 on the second returns 2.
    if (codigo == kExcepcionOcupado)
        return {TextoExcepcion(codigo, separador), kResultadoOcupado, false};
    return {TextoExcepcion(codigo, separador), resultado, true};
}

}  // namespace

QString TextoExcepcion(int codigo, const QString& separador)
{
    switch (codigo) {
    case 1: return core::TextoIdioma(379);
    case 2: return core::TextoIdioma(380);
    case 3: return core::TextoIdioma(381);
    case kExcepcionOcupado: return core::TextoIdioma(382);
    // Unknown codes get the generic text, the separator and the code in decimal: code 11 with " "
    // gives the text then " 11".
    default: return core::TextoIdioma(383) + separador + QString::number(codigo);
    }
}

TiemposEnlace TiemposPorConexion(int TipoConex)
{
    const auto& p = core::programa();
    const auto& c = p.Configuracion;
    TiemposEnlace t;
    // Types 2, 4 and 5 take the TCP timings; others take the modem timings when a modem is
    // connected, else the serial ones. Each set is in the order answer wait, pause, attempts.
    if (TipoConex == 2 || TipoConex == 4 || TipoConex == 5)
        t = {c.TCP1, c.TCP2, c.TCP3};
    else if (p.ModemConectado)
        t = {c.MODEMASDU0, c.MODEMASDU1, c.MODEMASDU2};
    else
        t = {c.ASDU0, c.ASDU1, c.ASDU2};
    // The limits keep at least one attempt and a 1 ms wait and no negative pause, whatever the
    // configuration holds: 0 attempts still sends once.
    t.intentos = std::max(1, t.intentos);
    t.espera = std::max(1, t.espera);
    t.pausa = std::max(0, t.pausa);
    return t;
}

int EnviadorTramaRTU(Enlace& enlace, int eq, int ord, const QByteArray& datos, int puerto,
                     const QString& ConfigPuerto, int TipoConex, const QString& ip, QByteArray& DatosRecib,
                     QString& TxtRespuesta)
{
    // Cleared first, so a call that gets no valid answer returns no data.
    DatosRecib.clear();
    TxtRespuesta.clear();
    // Stays a failure unless a valid answer, a busy answer or an unopened port changes it.
    int resultado = kResultadoFallo;
    // Status carried across attempts; the last one set becomes TxtRespuesta.
    QString estado;
    try {
        // An address or function that does not fit the frame is refused here,
        // before anything is opened or sent.
        const QByteArray trama = TramaRTU(eq, ord, datos);
        const TiemposEnlace t = TiemposPorConexion(TipoConex);
        // Only a write request puts "= " between the generic exception text and its code.
        const QString separadorExcepcion = ord == kFuncionEscritura ? QStringLiteral("= ") : QStringLiteral(" ");
        for (int intento = 1; intento <= t.intentos; ++intento) {
            estado = kTextoAperturaPuerto;
            const bool abierto = esTcp(TipoConex) ? enlace.ABRE_PUERTO_IP(ip, puerto, true)
                                                  : enlace.ABRE_PUERTO_Serie(puerto, ConfigPuerto);
            // A port that does not open ends the call at once with code 100, with no further
            // attempt.
            if (!abierto) {
                estado = core::TextoIdioma(386);
                resultado = kResultadoSinPuerto;
                break;
            }
            enlace.ComenzarIntento(t.espera);
            estado = kTextoEnviandoDatos;
            const bool usable = esTcp(TipoConex) ? enlace.SocketConectado() : enlace.SerieAbierta();
            // When the link is not usable nothing is written, yet the wait still runs to its
            // time-out and is judged like any other attempt.
            if (usable) {
                enlace.Traza(trama, 0, 0);
                if (esTcp(TipoConex))
                    enlace.EscribirSocket(trama);
                else
                    enlace.EscribirSerie(trama);
            }
            const ComprobacionRespuesta c = EsperarRespuesta(enlace, trama, ComprobarRespuestaRTU);
            bool final = false;
            switch (c.veredicto) {
            case Veredicto::Valida:
                DatosRecib = c.datos;
                resultado = kResultadoExito;
                final = true;
                break;
            case Veredicto::Excepcion: {
                const Desenlace d = DesenlaceExcepcion(c.excepcion, separadorExcepcion, resultado);
                estado = d.texto;
                resultado = d.resultado;
                final = d.final;
                break;
            }
            // Empty buffer: nothing arrived; an answer begun right: cut short; bytes that begin no
            // answer: the invalid text.
            case Veredicto::Incompleta:
                // The time-out came first.
                if (enlace.BufferRecepcion().isEmpty())
                    estado = core::TextoIdioma(385);
                else if (c.comenzada)
                    estado = core::TextoIdioma(378);
                else
                    estado = core::TextoIdioma(384);
                break;
            default:
                estado = TextoVeredicto(c.veredicto);
                break;
            }
            // Every attempt is ended and traced before the loop decides whether to stop.
            enlace.Traza(enlace.TerminarIntento(), 1, 0);
            if (final)
                break;
            // No pause after the last attempt.
            if (intento < t.intentos)
                platform::pause(t.pausa);
        }
    } catch (const std::exception& e) {
        // A standard exception ends the call with the run-time error text; resultado keeps
        // whatever value it had reached.
        estado = TextoErrorEjecucion(e);
    }
    TxtRespuesta = estado;
    // Reached on every way out of the loop, including after an exception.
    enlace.PararT_1();
    return resultado;
}

int EnviadorTramaPASARELA(Enlace& enlace, int eq, int ord, const QByteArray& datos, int puerto, const QString& ip,
                          QByteArray& DatosRecib, QString& TxtRespuesta)
{
    DatosRecib.clear();
    TxtRespuesta.clear();
    int resultado = kResultadoFallo;
    QString estado;
    try {
        // Built ahead with the identifier the first attempt will take: this refuses
        // what does not fit before anything is opened, and a later attempt (or a
        // nested exchange that moved the identifier on) builds its own.
        int idTrama = SiguienteIdTransaccion(enlace.IdTransaccion());
        QByteArray trama = TramaTCP(idTrama, eq, ord, datos);
        // Type 4 always gets the TCP timings, with or without a modem.
        const TiemposEnlace t = TiemposPorConexion(4);
        for (int intento = 1; intento <= t.intentos; ++intento) {
            estado = kTextoAperturaPuerto;
            if (!enlace.ABRE_PUERTO_IP(ip, puerto, true)) {
                estado = core::TextoIdioma(386);
                resultado = kResultadoSinPuerto;
                break;
            }
            // Each attempt takes the link's next transaction id; when it differs from the one the
            // frame was built with, the frame is rebuilt so the answer check matches it.
            const int id = enlace.AvanzarIdTransaccion();
            if (id != idTrama) {
                idTrama = id;
                trama = TramaTCP(id, eq, ord, datos);
            }
            enlace.ComenzarIntento(t.espera);
            estado = kTextoEnviandoDatos;
            bool final = false;
            // Unlike the RTU path, a disconnected socket sends nothing and skips the wait; the
            // attempt fails with the sending text as its status.
            if (enlace.SocketConectado()) {
                enlace.Traza(trama, 0, 0);
                enlace.EscribirSocket(trama);
                const ComprobacionRespuesta c = EsperarRespuesta(enlace, trama, ComprobarRespuestaTCP);
                switch (c.veredicto) {
                case Veredicto::Valida:
                    DatosRecib = c.datos;
                    resultado = kResultadoExito;
                    final = true;
                    break;
                case Veredicto::Excepcion: {
                    const Desenlace d = DesenlaceExcepcion(c.excepcion, QStringLiteral(" "), resultado);
                    estado = d.texto;
                    resultado = d.resultado;
                    final = d.final;
                    break;
                }
                case Veredicto::Incompleta:
                    // Time-out: before a whole header, a text; a truncated answer is
                    // retried silently.
                    if (enlace.BufferRecepcion().isEmpty())
                        estado = core::TextoIdioma(385);
                    else if (enlace.BufferRecepcion().size() < kCabeceraTCP)
                        estado = core::TextoIdioma(384);
                    break;
                case Veredicto::OtraTransaccion:
                    break;  // another transaction or unit: retried without a text of its own
                default:
                    estado = TextoVeredicto(c.veredicto);
                    break;
                }
            }
            enlace.Traza(enlace.TerminarIntento(), 1, 0);
            if (final)
                break;
            if (intento < t.intentos)
                platform::pause(t.pausa);
        }
    } catch (const std::exception& e) {
        estado = TextoErrorEjecucion(e);
    }
    TxtRespuesta = estado;
    enlace.PararT_1();
    return resultado;
}

// Same exchange over the program's shared link from enlace().
int EnviadorTramaRTU(int eq, int ord, const QByteArray& datos, int puerto, const QString& ConfigPuerto,
                     int TipoConex, int, const QString& ip, QByteArray& DatosRecib, QString& TxtRespuesta)
{
    return EnviadorTramaRTU(enlace(), eq, ord, datos, puerto, ConfigPuerto, TipoConex, ip, DatosRecib,
                            TxtRespuesta);
}

int EnviadorTramaPASARELA(int eq, int ord, const QByteArray& datos, int puerto, const QString&, int, int,
                          const QString& ip, QByteArray& DatosRecib, QString& TxtRespuesta)
{
    return EnviadorTramaPASARELA(enlace(), eq, ord, datos, puerto, ip, DatosRecib, TxtRespuesta);
}

int Enviador(int eq, int ord, const QByteArray& datos, int puerto, const QString& ConfigPuerto, int TipoConex,
             int MODELO, const QString& ip, QByteArray& DatosRecib, QString& TxtRespuesta)
{
    // Type 4 goes to the gateway with Modbus TCP framing; every other type goes to the RTU path,
    // which picks socket or serial itself.
    if (TipoConex == 4)
        return EnviadorTramaPASARELA(eq, ord, datos, puerto, ConfigPuerto, TipoConex, MODELO, ip, DatosRecib,
                                     TxtRespuesta);
    return EnviadorTramaRTU(eq, ord, datos, puerto, ConfigPuerto, TipoConex, MODELO, ip, DatosRecib, TxtRespuesta);
}

ResultadoEnvio Enviar(int eq, int ord, const QByteArray& datos, int puerto, const QString& ConfigPuerto,
                      int TipoConex, const QString& ip)
{
    ResultadoEnvio r;
    // MODELO goes in as 0; the code and both outputs end up in one struct.
    r.codigo = Enviador(eq, ord, datos, puerto, ConfigPuerto, TipoConex, 0, ip, r.DatosRecib, r.TxtRespuesta);
    return r;
}

}  // namespace quelvo::comms
