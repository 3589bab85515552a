/*
 * Drives a modem over the serial link with AT commands, to dial a meter and to hang up. Each
 * command is an OrdenModem sent by EnviadorModem through the EnlaceModem interface, which
 * EnlaceModemPrograma maps onto the program's Enlace: its receive buffer, T_1 timer and time-out
 * flag carry every answer. ModemConectar checks the number, opens the port, resets, sends the
 * set-up strings and dials, cleaning the modem up after a failed dial. ModemDesconectar escapes to
 * command mode and hangs up. Both pass the cancel flag by reference into every wait and report
 * progress through the optional informe callback.
 */
#include "comms/modem.h"

#include "comms/meter_link.h"
#include "comms/trace_window.h"
#include "core/language.h"
#include "core/program_state.h"  // kSaltoLinea
#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace quelvo::comms {
namespace {

using core::kSaltoLinea;
using core::TextoIdioma;

// Language text n preceded by an empty line, as the status label shows it.
QString LineaIdioma(int n) { return kSaltoLinea + TextoIdioma(n); }

// A missing callback is allowed; the text is then dropped.
void Informar(const InformeModem& informe, const QString& texto)
{
    if (informe)
        informe(texto);
}

QByteArray Comando(const QString& texto)
{
    // Trims the settings text and ends it with CR LF, so " ATZ " becomes "ATZ\r\n".
    return texto.trimmed().toLatin1() + "\r\n";
}

class EnlaceModemPrograma : public EnlaceModem {
public:
    explicit EnlaceModemPrograma(Enlace& enlace)
        : e_(enlace)
    {
    }
    // DTR is asked on and RTS off; the link's header says it takes both lines from its own
    // settings instead.
    bool AbrirPuerto(int puerto, const QString& config) override { return e_.ABRE_PUERTO_Serie(puerto, config, true, false); }
    bool PuertoAbierto() override { return e_.SerieAbierta(); }
    void Escribir(const QByteArray& bytes) override { e_.EscribirSerie(bytes); }
    void VaciarRecepcion() override { e_.VaciarRecepcion(); }
    QByteArray Recepcion() override { return e_.BufferRecepcion(); }
    void ArrancarTemporizador(int ms) override { e_.ArrancarT_1(ms); }
    void PararTemporizador() override { e_.PararT_1(); }
    bool TiempoAgotado() override { return e_.TiempoAgotado(); }
    void Traza(const QByteArray& bytes, int sentido) override { e_.Traza(bytes, sentido, kTrazaLegible); }

private:
    Enlace& e_;
};

}  // namespace

std::unique_ptr<EnlaceModem> EnlaceModemDe(Enlace& enlace) { return std::make_unique<EnlaceModemPrograma>(enlace); }

OrdenModem OrdenHabitual(const QByteArray& tr, int tiempoEspera)
{
    OrdenModem o;
    o.tr = tr;
    o.TiempoEspera = tiempoEspera;
    o.intentos = 1;
    // Both numeric and verbose forms count: "0\r" and "OK" as success, "3\r" and "ERROR" as
    // refusal. The order gets a single try.
    o.respuesta1 = "0\r";
    o.respuesta2 = "OK";
    o.mError1 = "ERROR";
    o.mError2 = "3\r";
    return o;
}

QByteArray PrefijoMarcacion(int modo)
{
    // Any mode other than pulse or no-mode dials with tone. ComandoMarcacion(kMarcacionPulsos,
    // "912") gives "ATDP912\r\n".
    switch (modo) {
    case kMarcacionPulsos: return "ATDP";
    case kMarcacionSinModo: return "ATD";
    default: return "ATDT";
    }
}

QByteArray ComandoMarcacion(int modo, const QString& telefono)
{
    return PrefijoMarcacion(modo) + telefono.toLatin1() + "\r\n";
}

bool TelefonoValido(const QString& telefono)
{
    // Each character must be a digit, one of * # + , or space, or W P T in either case. The empty
    // text passes, since all_of holds on no characters.
    static const QString kMarcacion = QStringLiteral("0123456789*#+, WPTwpt");
    return std::all_of(telefono.begin(), telefono.end(), [](QChar c) { return kMarcacion.contains(c); });
}

QByteArray QuitarEco(const QByteArray& recibido, const QByteArray& comando)
{
    // Strips the longest common prefix of answer and command, that is, the modem's echo.
    // "ATZ\r\r\nOK\r\n" against "ATZ\r\n" keeps "\r\nOK\r\n". Without it, the echo of a dial to a
    // number ending in 3 holds "3\r" and would read as a refusal.
    qsizetype n = 0;
    const qsizetype limite = std::min(recibido.size(), comando.size());
    while (n < limite && recibido.at(n) == comando.at(n))
        ++n;
    return recibido.mid(n);
}

int ClasificarRespuesta(const QByteArray& respuesta, const OrdenModem& orden)
{
    // Empty patterns never match. Success is tested first, so an answer holding both "OK" and
    // "ERROR" counts as success; nothing matched means no answer yet.
    auto tiene = [&respuesta](const QByteArray& t) { return !t.isEmpty() && respuesta.contains(t); };
    if (tiene(orden.respuesta2) || tiene(orden.respuesta1))
        return kModemExito;
    if (tiene(orden.mError2) || tiene(orden.mError1))
        return kModemRechazo;
    return kModemSinRespuesta;
}

QString TextoCuentaAtras(const QString& texto, qint64 segundos)
{
    return texto + kSaltoLinea + TextoIdioma(389) + kSaltoLinea + QString::number(segundos) + QChar(' ') +
           TextoIdioma(390);
}

namespace {

// Sends the command, one character every kPausaCaracter ms when it is slow.
void EscribirOrden(EnlaceModem& enlace, const OrdenModem& orden)
{
    // The whole command is traced once, before any byte goes out, even when it is paced.
    enlace.Traza(orden.tr, kTrazaEnviado);
    if (!orden.pausado) {
        enlace.Escribir(orden.tr);
        return;
    }
    for (qsizetype i = 0; i < orden.tr.size(); ++i) {
        enlace.Escribir(orden.tr.mid(i, 1));
        platform::pause(kPausaCaracter);
    }
}

// Waits for the answer of one try, showing the dial countdown when asked:
// until an answer decides, the Cancel ends it (unless the order ignores it) or
// the time-out comes.
int EsperarRespuestaModem(EnlaceModem& enlace, const OrdenModem& orden, const bool& cancelar,
                          const InformeModem& informe)
{
    int resultado = kModemSinRespuesta;
    const qint64 inicio = platform::tickCount();
    // The countdown ends on the time-out rounded to whole seconds, so 45500 ms counts down from 46
    // s.
    const qint64 finCuenta = inicio + std::llround(orden.TiempoEspera / 1000.0) * 1000;
    QString ultimaCuenta;
    // Backstop should the answer timer never tick: the wait cannot outlive
    // its time-out by much, whatever the link does.
    const qint64 limite = inicio + std::max(orden.TiempoEspera, 0) + 2000;
    auto turno = [&]() -> bool {
        // Cancel is checked before the answer. With nocancelar set and Cancel pressed, the answer
        // is not judged at all, so the wait runs on to the time-out or the backstop.
        if (cancelar) {
            if (!orden.nocancelar) {
                resultado = kModemCancelado;
                return true;
            }
        } else if (const int r = ClasificarRespuesta(QuitarEco(enlace.Recepcion(), orden.tr), orden);
                   r != kModemSinRespuesta) {
            resultado = r;
            return true;
        }
        if (orden.marcando) {
            const qint64 resto = std::max<qint64>(0, finCuenta - platform::tickCount());
            // Remaining milliseconds round up, so 1500 ms left shows 2 s. The text goes to informe
            // only when it changes, about once a second.
            const QString cuenta = TextoCuentaAtras(orden.texto, (resto + 999) / 1000);
            if (cuenta != ultimaCuenta) {
                ultimaCuenta = cuenta;
                Informar(informe, cuenta);
            }
        }
        // Ends on the link's time-out flag or the backstop; a decided answer or a Cancel has
        // already returned true above.
        return enlace.TiempoAgotado() || platform::tickCount() >= limite;
    };
    // Short rounds keep the countdown ticking by whole seconds even on a
    // compressed clock.
    while (!platform::waitFor(turno, 200)) {
    }
    return resultado;
}

}  // namespace

int EnviadorModem(EnlaceModem& enlace, const OrdenModem& orden, const bool& cancelar, const InformeModem& informe)
{
    int resultado = kModemSinRespuesta;
    for (int intento = 1; intento <= orden.intentos; ++intento) {
        // Each try starts with the timer off and the buffer empty, so an answer arriving late from
        // the previous try is not judged as this one's.
        enlace.PararTemporizador();
        enlace.VaciarRecepcion();
        resultado = kModemSinRespuesta;
        // A closed port spends the try without writing and leaves no answer as the result.
        if (!enlace.PuertoAbierto())
            continue;
        EscribirOrden(enlace, orden);
        enlace.ArrancarTemporizador(orden.TiempoEspera);
        resultado = EsperarRespuestaModem(enlace, orden, cancelar, informe);
        // Bytes that arrive during this pause can still appear in the traced reception, but the
        // result is already decided.
        platform::pause(kPausaTrasIntento);
        enlace.Traza(enlace.Recepcion(), kTrazaRecibido);
        // Only no answer leads to another try; success, refusal and Cancel end the loop.
        if (resultado == kModemExito || resultado == kModemCancelado || resultado == kModemRechazo)
            break;
    }
    // The timer is off on every way out, so the link drops bytes arriving after the exchange.
    enlace.PararTemporizador();
    return resultado;
}

QString TextoTelefonoNoValido()
{
    return QStringLiteral("NUMERO DE TELEFONO NO VALIDO") + kSaltoLinea +
           QStringLiteral("Solo se admiten cifras, blancos y los signos * # + , W P T");
}

namespace {

// One exchange with the usual answers.
int Orden(EnlaceModem& enlace, const QByteArray& tr, int espera, const bool& cancelar, const InformeModem& informe)
{
    return EnviadorModem(enlace, OrdenHabitual(tr, espera), cancelar, informe);
}

// The escape to command mode, one character at a time.
OrdenModem Escape()
{
    OrdenModem escape = OrdenHabitual("+++", kEsperaEscape);
    escape.pausado = true;
    return escape;
}

// Reset; when the modem does not answer it may still be in a call: escape to
// command mode and hang up.
int Reiniciar(EnlaceModem& enlace, const AjustesModem& a, const bool& cancelar, const InformeModem& informe)
{
    Informar(informe, LineaIdioma(396));
    // A cancelled reset still goes on to the escape below. The escape is written and then ends at
    // its first wait turn with the cancel result.
    int r = Orden(enlace, Comando(a.reset), kEsperaOrden, cancelar, informe);
    if (r == kModemExito)
        return r;
    Informar(informe, LineaIdioma(397));
    r = EnviadorModem(enlace, Escape(), cancelar, informe);
    if (r != kModemExito)
        return r;
    Informar(informe, TextoIdioma(398) + kSaltoLinea + TextoIdioma(399));
    r = Orden(enlace, Comando(a.colgar), kEsperaOrden, cancelar, informe);
    if (r == kModemExito)
        platform::pause(kPausaTrasColgar);
    return r;
}

// Set-up strings; the second is sent only after the first. On a refusal
// `cierre` gets its text.
int Configurar(EnlaceModem& enlace, const AjustesModem& a, const bool& cancelar, const InformeModem& informe,
               CierreModem& cierre)
{
    const QString config1 = a.config1.trimmed();
    const QString config2 = a.config2.trimmed();
    // An empty first string skips set-up altogether, even when the second one is filled.
    if (config1.isEmpty())
        return kModemExito;
    Informar(informe, LineaIdioma(400));
    int r = Orden(enlace, Comando(QStringLiteral("AT") + config1), kEsperaOrden, cancelar, informe);
    if (r != kModemExito) {
        cierre.texto = TextoIdioma(402);
        return r;
    }
    if (config2.isEmpty())
        return r;
    Informar(informe, LineaIdioma(401));
    r = Orden(enlace, Comando(QStringLiteral("AT") + config2), kEsperaOrden, cancelar, informe);
    if (r != kModemExito)
        cierre.texto = TextoIdioma(403);
    return r;
}

// Dials with the countdown shown.
int Marcar(EnlaceModem& enlace, const AjustesModem& a, const QString& numero, const bool& cancelar,
           const InformeModem& informe)
{
    const QString textoMarcacion = QStringLiteral("REALIZANDO LLAMADA") + kSaltoLinea + numero;
    Informar(informe, textoMarcacion);
    OrdenModem marcar;
    marcar.tr = ComandoMarcacion(a.marcacion, numero);
    // tiempo is in seconds. The dial waits that long for "CONNECT" or "1\r", and "NO CARRIER" or
    // "3\r" count as refusal.
    marcar.TiempoEspera = a.tiempo * 1000;
    marcar.respuesta1 = "1\r";
    marcar.respuesta2 = "CONNECT";
    marcar.mError1 = "NO CARRIER";
    marcar.mError2 = "3\r";
    marcar.texto = textoMarcacion;
    marcar.marcando = true;
    return EnviadorModem(enlace, marcar, cancelar, informe);
}

// After a failed dial the modem is left clean: back to command mode and hung up.
// These answers are not judged and Cancel does not end them.
void Limpiar(EnlaceModem& enlace, const AjustesModem& a, const bool& cancelar, const InformeModem& informe)
{
    // Each of the three orders sets nocancelar, so the clean-up runs in full even after a Cancel;
    // their results are ignored.
    Informar(informe, LineaIdioma(405));
    OrdenModem limpiar = OrdenHabitual("\r\n", kEsperaOrden);
    limpiar.nocancelar = true;
    EnviadorModem(enlace, limpiar, cancelar, informe);
    OrdenModem escape = Escape();
    escape.nocancelar = true;
    EnviadorModem(enlace, escape, cancelar, informe);
    OrdenModem cuelga = OrdenHabitual(Comando(a.colgar), kEsperaOrden);
    cuelga.nocancelar = true;
    EnviadorModem(enlace, cuelga, cancelar, informe);
}

}  // namespace

CierreModem ModemConectar(EnlaceModem& enlace, const AjustesModem& ajustes, EstadoModem estado, int puerto,
                          const QString& config, const QString& telefono, const InformeModem& informe)
{
    // Both flags start cleared; conectado is set only after a successful dial.
    estado.cancelar = false;
    estado.conectado = false;
    const QString numero = telefono.trimmed();

    CierreModem cierre;
    // A number with other characters could carry further modem commands: it is
    // refused before the port is touched.
    if (!TelefonoValido(numero)) {
        cierre.texto = TextoTelefonoNoValido();
        return cierre;
    }
    if (!enlace.AbrirPuerto(puerto, config)) {
        cierre.texto = TextoIdioma(386);
        return cierre;
    }

    // A failed reset records text 407 and skips set-up and dialling. A set-up refusal gets its
    // text inside Configurar.
    int r = Reiniciar(enlace, ajustes, estado.cancelar, informe);
    if (r != kModemExito)
        cierre.texto = TextoIdioma(407);
    else
        r = Configurar(enlace, ajustes, estado.cancelar, informe, cierre);

    if (r == kModemExito) {
        r = Marcar(enlace, ajustes, numero, estado.cancelar, informe);
        if (r == kModemExito) {
            cierre = {TextoIdioma(404), true};
            Informar(informe, LineaIdioma(404));
            estado.conectado = true;
        } else {
            Limpiar(enlace, ajustes, estado.cancelar, informe);
            cierre.texto = TextoIdioma(406);
        }
    }
    // A Cancel at any step replaces the text with 408 and marks the outcome failed. So a cancelled
    // reset ends with 408 rather than 407.
    if (r == kModemCancelado)
        cierre = {TextoIdioma(408), false};
    return cierre;
}

CierreModem ModemDesconectar(EnlaceModem& enlace, const AjustesModem& ajustes, EstadoModem estado, int puerto,
                             const QString& config, const InformeModem& informe)
{
    estado.cancelar = false;
    CierreModem cierre;
    if (!enlace.AbrirPuerto(puerto, config)) {
        cierre.texto = TextoIdioma(386);
    } else {
        Informar(informe, LineaIdioma(391));
        // A silent pause before the escape sequence, so the modem can tell "+++" apart from data.
        platform::pause(kGuardaEscape);
        OrdenModem escape = Escape();
        escape.nocancelar = true;
        if (EnviadorModem(enlace, escape, estado.cancelar, informe) == kModemExito)
            Informar(informe, LineaIdioma(392));
        // The hang-up is sent whether or not the escape succeeded, and only its answer decides the
        // outcome text.
        OrdenModem cuelga = OrdenHabitual(Comando(ajustes.colgar), kEsperaOrden);
        cuelga.nocancelar = true;
        if (EnviadorModem(enlace, cuelga, estado.cancelar, informe) == kModemExito)
            cierre = {TextoIdioma(393), true};
        else
            cierre.texto = TextoIdioma(394) + kSaltoLinea + TextoIdioma(395);
        Informar(informe, kSaltoLinea + cierre.texto);
    }
    // Marked not connected whatever happened, including when the port failed to open.
    estado.conectado = false;
    return cierre;
}

}  // namespace quelvo::comms
