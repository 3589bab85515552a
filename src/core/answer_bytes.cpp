/*
 * Bounded big-endian readers over a meter's answer, and the text of its dates; a read past the
 * data yields 0.
 */
#include "core/answer_bytes.h"

namespace quelvo::core {

namespace {

QString dos(int n)
{
    // At least two digits, zero-padded: 7 gives "07", and 123 stays "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

bool Contiene(const QByteArray& datos, qsizetype desde, qsizetype bytes)
{
    // Subtracting avoids overflow of desde + bytes: with size 10, desde 9 and bytes 2, the test is
    // 2 <= 1, which is false.
    return desde >= 0 && bytes >= 0 && desde <= datos.size() && bytes <= datos.size() - desde;
}

quint8 ByteEn(const QByteArray& datos, qsizetype desde)
{
    return desde >= 0 && desde < datos.size() ? static_cast<quint8>(datos.at(desde)) : 0;
}

quint16 PalabraEn(const QByteArray& datos, qsizetype desde)
{
    // Example: bytes 0x12 0x34 give 0x1234, which is 4660.
    return static_cast<quint16>(ByteEn(datos, desde) << 8 | ByteEn(datos, desde + 1));
}

quint32 PalabraDobleEn(const QByteArray& datos, qsizetype desde)
{
    return static_cast<quint32>(PalabraEn(datos, desde)) << 16 | PalabraEn(datos, desde + 2);
}

std::optional<quint16> PalabraSiHay(const QByteArray& datos, qsizetype desde)
{
    if (!Contiene(datos, desde, 2))
        return std::nullopt;
    return PalabraEn(datos, desde);
}

QString TextoFechaMedidor(int dia, int mes, int anio, int hora, int minuto, std::optional<int> segundo)
{
    QString t = dos(dia) + QLatin1Char('/') + dos(mes) + QLatin1Char('/') + dos(anio) + QLatin1Char(' ') + dos(hora) +
                QLatin1Char(':') + dos(minuto);
    if (segundo)
        t += QLatin1Char(':') + dos(*segundo);
    return t;
}

QString FechaMedidorEn(const QByteArray& datos, qsizetype desde)
{
    auto b = [&](int k) { return static_cast<int>(ByteEn(datos, desde + k)); };
    // The bytes run year, month, day, but the text shows the day first.
    return TextoFechaMedidor(b(2), b(1), b(0), b(3), b(4), b(5));
}

QString FechaHoraTrama(const QByteArray& trama, int& posicion)
{
    // The 1-based position minus one is the offset: position 5 reads offsets 4 to 9 and leaves the
    // position at 11.
    const QString t = FechaMedidorEn(trama, static_cast<qsizetype>(posicion) - 1);
    posicion += 6;
    return t;
}

}  // namespace quelvo::core
