/*
 * Computes the Modbus RTU CRC from 0xFFFF, eight shift-and-XOR rounds per byte, and gives it as a
 * number, as four upper-case hex digits (for example 0x0A1 gives "00A1"), or as the two bytes that
 * close a frame.
 */
#include "comms/crc16.h"

namespace quelvo::comms {

quint16 DesplazarDerecha(quint16 valor) { return static_cast<quint16>(valor >> 1); }

void ActualizarCRC(quint16& crc, quint8 byte)
{
    crc ^= byte;
    for (int i = 0; i < 8; ++i) {
        if (crc & 1)
            crc = DesplazarDerecha(crc) ^ 0xA001;
        else
            crc = DesplazarDerecha(crc);
    }
}

quint16 Crc16(const QByteArray& bytes)
{
    quint16 crc = 0xFFFF;
    for (char c : bytes)
        ActualizarCRC(crc, static_cast<quint8>(c));
    return crc;
}

QString CRCHex(const QByteArray& bytes)
{
    return QStringLiteral("%1").arg(Crc16(bytes), 4, 16, QLatin1Char('0')).toUpper();
}

QByteArray CalcularCRC(const QByteArray& bytes)
{
    const quint16 crc = Crc16(bytes);
    QByteArray r;
    // Low byte first, as frames carry it: a CRC of 0x1234 becomes the bytes 0x34 then 0x12.
    r.append(static_cast<char>(crc & 0xFF));
    r.append(static_cast<char>(crc >> 8));
    return r;
}

QByteArray AnadirCRC(const QByteArray& bytes) { return bytes + CalcularCRC(bytes); }

}  // namespace quelvo::comms
