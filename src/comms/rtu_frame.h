#pragma once
// Modbus framing and answer checks, apart from any transport: an RTU frame is
// address, function, request data and CRC; the checks judge the bytes received so
// far against the request, so a sender can call them after every arrival (answers
// split over several reads) and stop as soon as the answer is decided.
#include <QByteArray>
#include <QString>

namespace quelvo::comms {

// Function codes the program uses.
inline constexpr int kFuncionLectura = 4;    // read input registers
inline constexpr int kFuncionEscritura = 16; // write multiple registers

// Addresses a request may carry: 0 is broadcast, 248..255 are reserved, and a
// value above 255 must never be wrapped into the address byte.
inline constexpr int kDireccionMinima = 1;
inline constexpr int kDireccionMaxima = 247;
bool DireccionValida(int eq);
// Function codes that fit a request frame (1..127; 128 and up mark exceptions).
bool FuncionValida(int ord);

// Meter exception codes with a text of their own.
inline constexpr int kExcepcionFuncion = 1;    // function not supported
inline constexpr int kExcepcionDireccion = 2;  // register address refused
inline constexpr int kExcepcionDato = 3;       // data value refused
inline constexpr int kExcepcionOcupado = 6;    // busy: tried again

// What the bytes received so far make of the answer.
enum class Veredicto {
    Incompleta,       // not decided yet: wait for more bytes or the time-out
    Valida,           // the answer passed every check (data in ComprobacionRespuesta::datos)
    Excepcion,        // a well-formed exception answer (code in ::excepcion)
    CrcErroneo,       // the answer's CRC does not match
    EcoErroneo,       // a write answer that does not echo the request
    Invalida,         // bytes that form no valid answer (wrong header, function, byte count, length)
    OtraTransaccion,  // gateway: another unit, or bytes of another transaction that cannot be skipped
};

struct ComprobacionRespuesta {
    Veredicto veredicto = Veredicto::Incompleta;
    // The answer began as the right one (header matched): a time-out while
    // Incompleta then means a truncated answer rather than garbage.
    bool comenzada = false;
    // Gateway: the undecided bytes are (the start of) another transaction's
    // answer, or every byte received belonged to such answers, which were skipped.
    bool ajena = false;
    int excepcion = 0;
    QByteArray datos;  // data bytes of a valid read answer
};

// RTU frame: eq, ord, datos, CRC low byte first. eq or ord outside their range
// (DireccionValida, FuncionValida) or a frame above 256 bytes raise ErrorCodec.
QByteArray TramaRTU(int eq, int ord, const QByteArray& datos);

// Judges the bytes received for the RTU frame `enviada`.
// - Nothing is decided before 5 bytes are in.
// - Answer header (address, function) as sent:
//   * function 16: 8 bytes whose first 6 echo the request (else EcoErroneo) and
//     whose last 2 are their CRC (else CrcErroneo);
//   * other functions: byte count n, n data bytes, CRC over the first n + 3; for
//     function 4 n must be twice the registers asked (else Invalida at once).
//   Bytes after that length are ignored.
// - Exception answer: exactly 5 bytes, address and function + 128, code, CRC; a
//   wrong CRC gives CrcErroneo.
// - Anything else: Invalida.
ComprobacionRespuesta ComprobarRespuestaRTU(const QByteArray& enviada, const QByteArray& recibido);

}  // namespace quelvo::comms
