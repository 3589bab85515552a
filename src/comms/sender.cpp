#include "comms/sender.h"

#include "comms/meter_link.h"
#include "comms/modbus_codec.h"
#include "comms/rtu_frame.h"
#include "comms/tcp_frame.h"
#include "core/language.h"
#include "core/program_state.h"
#include "platform/clock.h"

#include <exception>
#include <functional>
#include <optional>

namespace quelvo::comms {
namespace {

bool esTcp(int TipoConex) { return TipoConex == 2 || TipoConex == 5; }

// Meter and local faults grouped by origin, each with its one text.
QString TextoVeredicto(Veredicto v)
{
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
    bool final;
};

// Waits for the answer to `trama` and returns its check. The check made by the
// wait's last look at the buffer is kept; it is made again only if the buffer
// differs from what that look saw.
template <typename Comprobar>
ComprobacionRespuesta EsperarRespuesta(Enlace& enlace, const QByteArray& trama, Comprobar comprobar)
{
    ComprobacionRespuesta c;
    qsizetype visto = -1;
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
    default: return core::TextoIdioma(383) + separador + QString::number(codigo);
    }
}

TiemposEnlace TiemposPorConexion(int TipoConex)
{
    const auto& p = core::programa();
    const auto& c = p.Configuracion;
    TiemposEnlace t;
    if (TipoConex == 2 || TipoConex == 4 || TipoConex == 5)
        t = {c.TCP1, c.TCP2, c.TCP3};
    else if (p.ModemConectado)
        t = {c.MODEMASDU0, c.MODEMASDU1, c.MODEMASDU2};
    else
        t = {c.ASDU0, c.ASDU1, c.ASDU2};
    t.intentos = std::max(1, t.intentos);
    t.espera = std::max(1, t.espera);
    t.pausa = std::max(0, t.pausa);
    return t;
}

namespace {

// What one attempt gave: the check of its answer, or nothing when the link could
// not take the request.
using Intento = std::optional<ComprobacionRespuesta>;

// The parts in which the RTU and the gateway exchanges differ.
struct Entramado {
    TiemposEnlace tiempos;
    QString separadorExcepcion;
    std::function<bool()> abrir;      // opens or reuses the link
    std::function<Intento()> enviar;  // sends one attempt and checks its answer
    // Text of an answer the time-out cut short; nullopt keeps "Enviando Datos".
    std::function<std::optional<QString>(const ComprobacionRespuesta&)> textoIncompleta;
};

// The attempt loop both exchanges share: open, send, check, trace the answer and
// pause between attempts. `preparar` builds the exchange (its frame refuses what
// does not fit before anything is opened). Returns the result code; TxtRespuesta
// holds the last attempt's text.
int EnviarConIntentos(Enlace& enlace, const std::function<Entramado()>& preparar, QByteArray& DatosRecib,
                      QString& TxtRespuesta)
{
    DatosRecib.clear();
    TxtRespuesta.clear();
    int resultado = kResultadoFallo;
    QString estado;
    try {
        const Entramado e = preparar();
        const TiemposEnlace& t = e.tiempos;
        for (int intento = 1; intento <= t.intentos; ++intento) {
            estado = kTextoAperturaPuerto;
            if (!e.abrir()) {
                estado = core::TextoIdioma(386);
                resultado = kResultadoSinPuerto;
                break;
            }
            enlace.ComenzarIntento(t.espera);
            estado = kTextoEnviandoDatos;
            bool final = false;
            if (const Intento c = e.enviar()) {
                switch (c->veredicto) {
                case Veredicto::Valida:
                    DatosRecib = c->datos;
                    resultado = kResultadoExito;
                    final = true;
                    break;
                case Veredicto::Excepcion: {
                    const Desenlace d = DesenlaceExcepcion(c->excepcion, e.separadorExcepcion, resultado);
                    estado = d.texto;
                    resultado = d.resultado;
                    final = d.final;
                    break;
                }
                case Veredicto::Incompleta:
                    if (const std::optional<QString> texto = e.textoIncompleta(*c))
                        estado = *texto;
                    break;
                case Veredicto::OtraTransaccion:
                    break;  // another transaction or unit: retried without a text of its own
                default:
                    estado = TextoVeredicto(c->veredicto);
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

}  // namespace

int EnviadorTramaRTU(Enlace& enlace, int eq, int ord, const QByteArray& datos, int puerto,
                     const QString& ConfigPuerto, int TipoConex, const QString& ip, QByteArray& DatosRecib,
                     QString& TxtRespuesta)
{
    const bool tcp = esTcp(TipoConex);
    QByteArray trama;
    return EnviarConIntentos(
        enlace,
        [&] {
            trama = TramaRTU(eq, ord, datos);
            Entramado e;
            e.tiempos = TiemposPorConexion(TipoConex);
            e.separadorExcepcion = ord == kFuncionEscritura ? QStringLiteral("= ") : QStringLiteral(" ");
            e.abrir = [&] {
                return tcp ? enlace.ABRE_PUERTO_IP(ip, puerto, true) : enlace.ABRE_PUERTO_Serie(puerto, ConfigPuerto);
            };
            e.enviar = [&]() -> Intento {
                if (tcp ? enlace.SocketConectado() : enlace.SerieAbierta()) {
                    enlace.Traza(trama, 0, 0);
                    if (tcp)
                        enlace.EscribirSocket(trama);
                    else
                        enlace.EscribirSerie(trama);
                }
                return EsperarRespuesta(enlace, trama, ComprobarRespuestaRTU);
            };
            e.textoIncompleta = [&](const ComprobacionRespuesta& c) -> std::optional<QString> {
                // The time-out came first.
                if (enlace.BufferRecepcion().isEmpty())
                    return core::TextoIdioma(385);
                return core::TextoIdioma(c.comenzada ? 378 : 384);
            };
            return e;
        },
        DatosRecib, TxtRespuesta);
}

int EnviadorTramaPASARELA(Enlace& enlace, int eq, int ord, const QByteArray& datos, int puerto, const QString& ip,
                          QByteArray& DatosRecib, QString& TxtRespuesta)
{
    int idTrama = 0;
    QByteArray trama;
    return EnviarConIntentos(
        enlace,
        [&] {
            // Built ahead with the identifier the first attempt will take: this refuses
            // what does not fit before anything is opened, and a later attempt (or a
            // nested exchange that moved the identifier on) builds its own.
            idTrama = SiguienteIdTransaccion(enlace.IdTransaccion());
            trama = TramaTCP(idTrama, eq, ord, datos);
            Entramado e;
            e.tiempos = TiemposPorConexion(4);
            e.separadorExcepcion = QStringLiteral(" ");
            e.abrir = [&] { return enlace.ABRE_PUERTO_IP(ip, puerto, true); };
            e.enviar = [&]() -> Intento {
                const int id = enlace.AvanzarIdTransaccion();
                if (id != idTrama) {
                    idTrama = id;
                    trama = TramaTCP(id, eq, ord, datos);
                }
                if (!enlace.SocketConectado())
                    return std::nullopt;
                enlace.Traza(trama, 0, 0);
                enlace.EscribirSocket(trama);
                return EsperarRespuesta(enlace, trama, ComprobarRespuestaTCP);
            };
            e.textoIncompleta = [&](const ComprobacionRespuesta&) -> std::optional<QString> {
                // Time-out: before a whole header, a text; a truncated answer is
                // retried silently.
                if (enlace.BufferRecepcion().isEmpty())
                    return core::TextoIdioma(385);
                if (enlace.BufferRecepcion().size() < kCabeceraTCP)
                    return core::TextoIdioma(384);
                return std::nullopt;
            };
            return e;
        },
        DatosRecib, TxtRespuesta);
}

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
    if (TipoConex == 4)
        return EnviadorTramaPASARELA(eq, ord, datos, puerto, ConfigPuerto, TipoConex, MODELO, ip, DatosRecib,
                                     TxtRespuesta);
    return EnviadorTramaRTU(eq, ord, datos, puerto, ConfigPuerto, TipoConex, MODELO, ip, DatosRecib, TxtRespuesta);
}

ResultadoEnvio Enviar(int eq, int ord, const QByteArray& datos, int puerto, const QString& ConfigPuerto,
                      int TipoConex, const QString& ip)
{
    ResultadoEnvio r;
    r.codigo = Enviador(eq, ord, datos, puerto, ConfigPuerto, TipoConex, 0, ip, r.DatosRecib, r.TxtRespuesta);
    return r;
}

}  // namespace quelvo::comms
