#pragma once
// GSM data modem: the AT exchange (EnviadorModem) and the connect and hang-up
// sequences (ModemConectar, ModemDesconectar) that set up and end a data call on
// the serial port. The modem dialog and the automatic reading run the same
// sequences; each tells its progress through its own status callback and shows
// the closing text its own way (message box or status line).
//
// The sequences get the modem settings (AjustesModem) and the call state
// (EstadoModem: a data call is up, the user's Cancel) as arguments; the program
// keeps both program-wide (AjustesModemPrograma, EstadoModemPrograma).
#include "comms/answer_channel.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace quelvo::comms {

// Result of one AT exchange.
enum ResultadoModem : int {
    kModemSinRespuesta = 0,  // every try timed out, or the port was not open
    kModemRechazo = 2,       // a refusal answer arrived (and no success answer)
    kModemCancelado = 98,    // Cancel was set and the exchange honours it
    kModemExito = 99,        // a success answer arrived
};

// One AT exchange.
struct OrdenModem {
    QByteArray tr;             // command bytes, sent unchanged (callers add CR LF)
    int TiempoEspera = 1500;   // time-out of one try, ms
    int intentos = 1;          // number of tries
    QByteArray respuesta1, respuesta2;  // answers meaning success
    QByteArray mError1, mError2;        // answers meaning refusal
    bool pausado = false;      // one character every 300 ms
    QString texto;             // heading of the dial countdown
    bool marcando = false;     // show the countdown while waiting
    bool nocancelar = false;   // Cancel does not end the exchange
};

// The serial link the exchanges use: the port, the shared receive buffer, the
// answer timer and the trace. The program's implementation sits on the link
// window's serial port (EnlaceModemSerie); tests may supply their own.
class EnlaceModem : public CanalRespuesta {
public:
    // Opens the port or leaves it open unchanged; false when it is not usable.
    virtual bool AbrirPuerto(int puerto, const QString& config) = 0;
    virtual bool PuertoAbierto() = 0;
    // One line of the trace: sentido 0 sent, 1 received; bytes with a readable copy.
    virtual void Traza(const QByteArray& bytes, int sentido) = 0;
};

class Enlace;

// The modem's view of a link of the link layer (its serial port, receive
// buffer, answer timer and trace).
std::unique_ptr<EnlaceModem> EnlaceModemDe(Enlace& enlace);
// The program's link (enlace()); what the modem dialog and the automatic
// reading use.
EnlaceModem& EnlaceModemSerie();

// What the sequences read of the modem settings.
struct AjustesModem {
    QString reset;       // MODEMRESET, e.g. "ATZ"
    QString colgar;      // MODEMCOLGAR, e.g. "ATH"
    QString config1;     // MODEMCONFIG1, sent after "AT" (empty: none)
    QString config2;     // MODEMCONFIG2, sent after the first (empty: none)
    int marcacion = 0;   // MODEMMARCACION: dialling mode (PrefijoMarcacion)
    int tiempo = 60;     // MODEMTIEMPO: dial wait, seconds
};

// The call state the sequences read and set.
struct EstadoModem {
    bool& conectado;  // a data call is up: the request sender uses the modem timings
    bool& cancelar;   // the user's Cancel, read once per turn of every wait
};

// The program's modem settings and call state (programa()).
AjustesModem AjustesModemPrograma();
EstadoModem EstadoModemPrograma();

// Status text shown while a sequence runs (the status label or status line).
using InformeModem = std::function<void(const QString& texto)>;

// --- Pure helpers -----------------------------------------------------------

// The usual answers: success "0" CR or "OK", refusal "ERROR" or "3" CR.
OrdenModem OrdenHabitual(const QByteArray& tr, int tiempoEspera);

// Dialling modes (setting MODEMMARCACION); any other value dials by tone.
inline constexpr int kMarcacionPulsos = 1;
inline constexpr int kMarcacionSinModo = 2;
// Dial prefix by dialling mode: pulse "ATDP", no mode "ATD", tone "ATDT".
QByteArray PrefijoMarcacion(int modo);
// Prefix, number and CR LF.
QByteArray ComandoMarcacion(int modo, const QString& telefono);

// True when the number holds only dialling characters: digits, blanks, and
// * # + , W P T (either case). An empty number is valid (the modem redials
// its default). Anything else would reach the modem's command line.
bool TelefonoValido(const QString& telefono);

// What arrived after the modem's echo of the command: when the received bytes
// begin with (a part of) the command, that part is dropped, so an echo can
// never be taken for an answer ("ATDT5551" CR echoed is not "1" CR).
QByteArray QuitarEco(const QByteArray& recibido, const QByteArray& comando);

// Judges what arrived for an exchange (echo already removed): kModemExito when
// a success answer is found anywhere, else kModemRechazo when a refusal is,
// else kModemSinRespuesta. Case-sensitive; empty expected texts never match.
int ClasificarRespuesta(const QByteArray& respuesta, const OrdenModem& orden);

// Countdown text: heading, CR LF, L389, CR LF, seconds, blank, L390.
QString TextoCuentaAtras(const QString& texto, qint64 segundos);

// --- Exchanges and sequences -----------------------------------------------

// Pause after each character of a slow command, after each try, and after a
// hang-up inside the connect sequence (ms).
inline constexpr int kPausaCaracter = 300;
inline constexpr int kPausaTrasIntento = 500;
inline constexpr int kPausaTrasColgar = 200;
inline constexpr int kEsperaOrden = 1500;
inline constexpr int kEsperaEscape = 2000;
// Quiet time before the escape of the hang-up sequence: a modem takes "+++"
// as the escape only after a silence of its guard time (1 s by default).
inline constexpr int kGuardaEscape = 1000;

// One AT exchange (see ResultadoModem); `cancelar` is the user's Cancel. The
// countdown, when asked for, goes to `informe`.
int EnviadorModem(EnlaceModem& enlace, const OrdenModem& orden, const bool& cancelar,
                  const InformeModem& informe = {});

// Closing of a sequence: the text and whether it is a success (information
// icon) or a failure (critical icon).
struct CierreModem {
    QString texto;
    bool exito = false;
};

// Text refused before dialling when the phone number holds other characters.
QString TextoTelefonoNoValido();

// Connect sequence: opens the port, resets the modem (escape and hang-up when
// the reset goes unanswered), sends the set-up strings and dials. Clears the
// Cancel and the call state first and sets the call state on success.
CierreModem ModemConectar(EnlaceModem& enlace, const AjustesModem& ajustes, EstadoModem estado, int puerto,
                          const QString& config, const QString& telefono, const InformeModem& informe);

// Hang-up sequence: escape to command mode and hang up, neither cancellable.
// The escape follows a quiet guard time, so that it also works right after a
// request. Clears the Cancel first and the call state at the end, whatever the
// outcome.
CierreModem ModemDesconectar(EnlaceModem& enlace, const AjustesModem& ajustes, EstadoModem estado, int puerto,
                             const QString& config, const InformeModem& informe);

}  // namespace quelvo::comms
