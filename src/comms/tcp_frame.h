#pragma once
// Modbus TCP framing for gateways: a 7-byte header (transaction id, protocol 0,
// length of what follows, unit id) before function and data, no CRC.
#include "comms/rtu_frame.h"

#include <QByteArray>

namespace quelvo::comms {

inline constexpr int kCabeceraTCP = 7;  // MBAP header bytes, unit id included
inline constexpr int kMaximoTCP = 260;  // largest Modbus TCP frame

// The transaction id that follows `actual`: 1, 2, ..., 255, 1, ... never 0, for
// any `actual` (taken within 16 bits, so no value overflows).
int SiguienteIdTransaccion(int actual);

// Frame: id (big-endian), 0, 0, length of (unit, function, data), unit eq,
// function ord, datos. Invalid eq/ord or too many data bytes raise ErrorCodec.
QByteArray TramaTCP(int idTransaccion, int eq, int ord, const QByteArray& datos);

// Judges the bytes received for the Modbus TCP frame `enviada`.
// - Nothing is decided before 7 bytes are in.
// - An answer of another transaction id or protocol (first 4 bytes) is skipped
//   once it is whole (6 + its length L bytes), and the bytes after it are judged
//   the same way: a late answer to an earlier try never ends the wait for this
//   one's. While such an answer is incomplete, or when only such answers came,
//   the verdict is Incompleta with `ajena` set. One whose length is outside
//   2..254 cannot be skipped: OtraTransaccion.
// - An answer from another unit: OtraTransaccion.
// - A length L outside 2..254: Invalida. Incompleta until 6 + L bytes are in;
//   later bytes are ignored.
// - Function as asked: function 4 needs byte count = L - 3 = twice the
//   registers asked (else Invalida); function 16 must echo start and count
//   (else EcoErroneo).
// - Function + 128: Excepcion with the following byte as code.
// - Any other function: Invalida.
ComprobacionRespuesta ComprobarRespuestaTCP(const QByteArray& enviada, const QByteArray& recibido);

}  // namespace quelvo::comms
