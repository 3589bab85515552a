#pragma once
// CRC-16/MODBUS of RTU frames (initial 0xFFFF, reflected polynomial 0xA001, no
// final XOR), computed bit by bit: frames are a few hundred bytes at most.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace quelvo::comms {

// Logical shift right by one bit of a 16-bit value.
quint16 DesplazarDerecha(quint16 valor);
// Folds one byte into a running CRC.
void ActualizarCRC(quint16& crc, quint8 byte);
// The CRC of all bytes as a number.
quint16 Crc16(const QByteArray& bytes);
// The CRC as four upper-case hexadecimal digits, high byte first.
QString CRCHex(const QByteArray& bytes);
// Two bytes: CRC low byte, then high byte.
QByteArray CalcularCRC(const QByteArray& bytes);
// The bytes followed by their CRC, low byte first.
QByteArray AnadirCRC(const QByteArray& bytes);

}  // namespace quelvo::comms
