/*
 * Takes the fuzzer's bytes apart from the front. Every number read goes through byte(), which
 * gives 0 once the input is used up, so u16, u32, entre and real fill with zeros at the end. The
 * string reads copy from pos_ and move it past what they took.
 */
#include "support/fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quelvo::fuzz {

void Fallo(const char* condicion, const char* fichero, int linea, const QString& detalle)
{
    std::fprintf(stderr, "\n==== FUZZ CHECK FAILED at %s:%d\n     %s\n     %s\n", fichero, linea, condicion,
                 detalle.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

FuzzInput::FuzzInput(const uint8_t* datos, size_t tamano)
    : bytes_(Bytes(datos, tamano))
{
}

quint8 FuzzInput::byte()
{
    return vacia() ? 0 : static_cast<quint8>(bytes_.at(pos_++));
}

quint16 FuzzInput::u16()
{
    const quint16 alto = byte();
    // The high byte is read on its own line so it is surely read first: bytes 0x12 0x34 give
    // 0x1234.
    return static_cast<quint16>(alto << 8 | byte());
}

quint32 FuzzInput::u32()
{
    const quint32 alto = u16();
    return alto << 16 | u16();
}

qint64 FuzzInput::entre(qint64 lo, qint64 hi)
{
    // The subtraction is unsigned, so the full range from INT64_MIN to INT64_MAX gives UINT64_MAX
    // without overflow.
    const quint64 rango = static_cast<quint64>(hi) - static_cast<quint64>(lo);
    quint64 v = 0;
    // As many bytes as the range needs.
    for (quint64 r = rango; r > 0; r >>= 8)
        v = v << 8 | byte();
    // For example, entre(1, 16) has a range of 15 and reads one byte; 200 % 16 is 8, so it gives
    // 9. For the full range, rango + 1 would wrap to 0, so the modulo is skipped.
    if (rango != UINT64_MAX)
        v %= rango + 1;
    return static_cast<qint64>(static_cast<quint64>(lo) + v);
}

double FuzzInput::real()
{
    const quint64 bits = static_cast<quint64>(u32()) << 32 | u32();
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

QByteArray FuzzInput::bytes(qsizetype n)
{
    if (n < 0)
        n = 0;
    const qsizetype tomados = qMin(n, restantes());
    const QByteArray r = bytes_.mid(pos_, tomados);
    pos_ += tomados;
    return r;
}

QByteArray FuzzInput::trozo(qsizetype maximo)
{
    // The length comes first and takes bytes of its own, so the string may come out shorter when
    // the input runs out.
    return bytes(entre(0, maximo));
}

QByteArray FuzzInput::hasta(char separador)
{
    if (vacia())
        return {};
    const qsizetype fin = bytes_.indexOf(separador, pos_);
    if (fin < 0)
        return resto();
    const QByteArray r = bytes_.mid(pos_, fin - pos_);
    // The separator is skipped, so the next read starts after it.
    pos_ = fin + 1;
    return r;
}

QByteArray FuzzInput::resto()
{
    const QByteArray r = bytes_.mid(pos_);
    pos_ = bytes_.size();
    return r;
}

QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

}  // namespace quelvo::fuzz
