#pragma once
// The one exchange core of both programs: one Modbus request, its tries, the
// check of each answer, the cause of each try's outcome and the status text made
// from that cause. Each program supplies its transport as a small struct of
// hooks (open, start, send, wait, end a try, pause) and its table of texts; the
// core knows no link, timer or language file, so it needs Qt Core only.
//
// A call goes: the frame is built (an address or function that does not fit is
// refused before anything is opened); for each try: open the link when the
// transport opens it, drop what waits at it, start the try (answer timer armed, buffer emptied), send,
// wait until the answer check decides or the time-out comes, end the try; the
// outcome is a cause (Causa) and, through the table, the try's text; a success,
// an exception other than busy, a port that does not open, a lost port, a stop
// and a run-time error end the call; otherwise the next try follows the pause.
#include "comms/rtu_frame.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace quelvo::comms {

// Result codes of a call.
inline constexpr int kResultadoExito = 0;       // answered and every check passed
inline constexpr int kResultadoFallo = 1;       // failed
inline constexpr int kResultadoOcupado = 2;     // a try was answered busy and no later try decided
inline constexpr int kResultadoSinPuerto = 100; // the port or the connection could not be opened

// Why a try ended as it did.
enum class Causa {
    Ninguna,           // answered and every check passed
    Silencio,          // nothing arrived before the time-out
    Basura,            // bytes arrived that begin no answer, and the time-out came
    Cortada,           // the answer began right but was not complete at the time-out
    CrcErroneo,        // the answer's CRC does not match
    EcoErroneo,        // a write answer that does not echo the request
    ConteoErroneo,     // the header matched but the byte count or length is wrong
    Invalida,          // the bytes form no valid answer (another function or address)
    OtraTransaccion,   // gateway: only answers of other transactions, or another unit
    Ocupado,           // exception 6: the meter is busy
    Excepcion,         // any other exception code (ResultadoEnvio::excepcion)
    EnlaceNoListo,     // gateway: the connection was down, nothing was sent
    PuertoNoAbierto,   // the port or the connection could not be opened (razon)
    PuertoPerdido,     // the serial device went away during the call (razon)
    Cancelada,         // the call was stopped from outside
    PeticionRechazada, // the request cannot be framed (address or function out of range; razon)
    ErrorEjecucion,    // any other run-time error (razon)
};

// Result and outputs of one call.
struct ResultadoEnvio {
    int codigo = kResultadoFallo;
    QByteArray DatosRecib;  // data bytes of a read answer on success; else empty
    QString TxtRespuesta;   // the status text, made from the causes by the table of texts
    Causa causa = Causa::Ninguna;  // cause of the last try
    int excepcion = 0;             // the meter's exception code (Causa::Excepcion, Causa::Ocupado)
    QString razon;                 // port not opened: "<device>: <reason>"; port lost, run-time error: the system's words
    int intentos = 0;              // tries made

    bool exito() const { return codigo == kResultadoExito; }
};

// One program's texts. A text left empty (nullopt) leaves the call's text as it
// was: the text of an earlier try, or the empty start text.
struct TextosEnvio {
    std::optional<QString> exito;
    std::optional<QString> silencio, basura, cortada, crc, eco, conteo, invalida, otraTransaccion, noListo;
    std::map<int, QString> excepciones;  // by exception code (6 = busy)
    QString excepcionOtra;               // followed by a separator and the code in decimal
    QString separador = QStringLiteral(" ");
    QString separadorEscritura = QStringLiteral(" ");  // for a function 16 request
    QString sinPuerto, puertoPerdido, cancelada;
    QString error;  // followed by the description of a refused request or run-time error
};

// The one cause-to-text function: the text a try with this cause gives, or
// nullopt when it leaves the call's text as it was.
std::optional<QString> TextoCausa(Causa causa, int excepcion, const QString& razon, int ord,
                                  const TextosEnvio& textos);

// Answer time-out, pause between tries and number of tries of one request.
struct TiemposEnlace {
    int espera = 2000;
    int pausa = 500;
    int intentos = 2;
};

// The link's opening before a try.
struct Apertura {
    bool abierta = false;
    QString razon;  // the system's words when it did not open
};

// What the link says about a try that ended early.
enum class Interrupcion { Ninguna, PuertoPerdido, Cancelada };

// The transport of one call: bytes, timing and, for the main program, the trace.
struct TransporteEnvio {
    // Opens or reuses the link before each try; empty when the caller opened it.
    std::function<Apertura()> abrir;
    // Drops what already waits at the link before a request goes out: a late
    // answer to an earlier request, or another meter's noise on a link kept open
    // for the next meter. Empty: nothing can wait.
    std::function<void()> descartar;
    // Starts a try: answer timer armed for `ms`, buffer emptied.
    std::function<void(int ms)> comenzar;
    // Sends the frame; false when the link could not take it.
    std::function<bool(const QByteArray& trama)> enviar;
    // Waits, letting events run, until `decidido(bytes received so far)` holds or
    // the time-out comes; returns what arrived in this try.
    std::function<QByteArray(const std::function<bool(const QByteArray&)>& decidido)> esperar;
    // Whether the port was lost or the call stopped (checked during every wait,
    // before every try and after every pause; a stop also before the opening, so
    // a stopped call opens nothing); empty: never.
    std::function<Interrupcion()> interrupcion;
    // The system's words for a lost port.
    std::function<QString()> razonPerdida;
    // Ends a try: answer timer off (the main program traces what arrived).
    std::function<void()> terminar;
    // Pauses between tries.
    std::function<void(int ms)> pausa;
    // Once at the end of the call, however it ended.
    std::function<void()> finalizar;
};

// How the request is framed.
enum class Entramado {
    Rtu,        // address, function, data, CRC; a try the link did not take still waits
    ModbusTcp,  // transaction header, no CRC; a try the link did not take ends at once
};

// A request frame as the trace may show it: the bytes it shows as they were sent,
// and whether a masked part follows them.
struct TramaTrazable {
    QByteArray bytes;
    bool oculta = false;
};

// A function-16 frame shows its header as sent (up to its byte count) and hides
// everything from its values on: the values and an RTU frame's CRC, from which
// the values follow. Other frames are shown whole.
TramaTrazable TramaConValoresOcultos(const QByteArray& trama, Entramado entramado);

struct PeticionEnvio {
    int eq = 0;
    int ord = kFuncionLectura;
    QByteArray datos;
    Entramado entramado = Entramado::Rtu;
    // Modbus TCP: the transaction id of the next try.
    std::function<int()> siguienteId;
};

// Cause of a try from the check of what arrived and the number of bytes in.
Causa CausaDeComprobacion(const ComprobacionRespuesta& c, qsizetype recibidos);

// One call: the tries, the result code and the status text.
ResultadoEnvio EnviarConIntentos(const PeticionEnvio& peticion, const TiemposEnlace& tiempos,
                                 const TransporteEnvio& transporte, const TextosEnvio& textos);

}  // namespace quelvo::comms
