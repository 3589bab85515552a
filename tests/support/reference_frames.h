#pragma once
// Reference values for the tests, computed apart from the code under test: a
// plain bitwise CRC-16/MODBUS and frames written out byte by byte.
#include <QByteArray>
#include <QString>

#include <initializer_list>

namespace quelvo::test {

inline quint16 CrcReferencia(const QByteArray& bytes)
{
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    return crc;
}

inline QByteArray Bytes(std::initializer_list<int> b)
{
    QByteArray r;
    for (int x : b)
        r.append(static_cast<char>(x));
    return r;
}

// The bytes followed by their CRC, low byte first.
inline QByteArray ConCrc(const QByteArray& bytes)
{
    const quint16 c = CrcReferencia(bytes);
    return bytes + Bytes({c & 0xFF, c >> 8});
}

inline QByteArray ConCrc(std::initializer_list<int> b) { return ConCrc(Bytes(b)); }

}  // namespace quelvo::test
