/*
 * Builds Modbus request data for reading and writing registers, converts between numbers and
 * big-endian byte strings, and turns answer words into display texts. Each byte reader first
 * checks the length through exigir and throws ErrorCodec when it is too short. The Formato*
 * functions decode a word, scale it by divisor (and relacion) and hand the result to
 * FormatoNumero, which does all the rounding and padding.
 */
#include "comms/modbus_codec.h"

#include "core/answer_bytes.h"
#include "core/numbers.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace quelvo::comms {
namespace {

// Throws ErrorCodec naming the caller and both counts, e.g. "BytesAPalabra: 2 bytes needed, 1
// given". Longer input passes, and only its leading bytes are read.
void exigir(const QByteArray& b, int n, const char* quien)
{
    if (b.size() < n)
        throw ErrorCodec(std::string(quien) + ": " + std::to_string(n) + " bytes needed, " +
                         std::to_string(b.size()) + " given");
}

}  // namespace

QByteArray DatosLectura(int registroInicial, int numeroRegistros)
{
    // Example: start 300 with count 10 gives 01 2C 00 0A.
    return EnteroABytes(registroInicial) + EnteroABytes(numeroRegistros);
}

QByteArray DatosEscritura(int registroInicial, const QByteArray& valores)
{
    if (valores.size() > 255)
        throw ErrorCodec("DatosEscritura: more than 255 value bytes");
    // The register count is the byte count halved: 4 value bytes write 2 registers with a
    // byte-count field of 4. The 255 limit keeps that field within one byte.
    QByteArray r = EnteroABytes(registroInicial) + EnteroABytes(valores.size() / 2);
    r.append(static_cast<char>(valores.size()));
    r.append(valores);
    return r;
}

QByteArray DatosPeriodoTou(const QString& fecha, int numero)
{
    const QString t = fecha.trimmed();
    // Only two characters, a slash and two characters pass. Anything else gives the empty result
    // before any parsing.
    if (t.size() != 5 || t.at(2) != QLatin1Char('/'))
        return {};
    bool okDia = false;
    bool okMes = false;
    const int dia = t.left(2).toInt(&okDia);
    const int mes = t.right(2).toInt(&okMes);
    if (!okDia || !okMes || dia < 1 || dia > 31 || mes < 1 || mes > 12)
        return {};
    // Example: "15/03" with number 300 gives 03 0F 2C 00, since only the low byte of the number
    // (300 & 0xFF = 44) is kept.
    QByteArray r;
    r.append(static_cast<char>(mes));
    r.append(static_cast<char>(dia));
    r.append(static_cast<char>(numero & 0xFF));
    r.append('\0');
    return r;
}

int RegistrosPedidos(const QByteArray& datosLectura)
{
    if (datosLectura.size() != 4)
        return -1;
    return core::PalabraEn(datosLectura, 2);
}

QByteArray EnteroABytes(qint64 valor)
{
    QByteArray r;
    // Example: 300 gives 01 2C. Only the low 16 bits survive, so 65536 gives 00 00.
    r.append(static_cast<char>((valor / 256) & 0xFF));
    r.append(static_cast<char>(valor & 0xFF));
    return r;
}

int BytesAPalabra(const QByteArray& b)
{
    exigir(b, 2, "BytesAPalabra");
    return core::PalabraEn(b, 0);
}

int BytesAEntero(const QByteArray& b)
{
    exigir(b, 2, "BytesAEntero");
    // The cast reads the unsigned word as two's complement: FF FE is 65534 unsigned and comes out
    // as -2.
    return static_cast<qint16>(core::PalabraEn(b, 0));
}

quint32 BytesAPalabraDoble(const QByteArray& b)
{
    exigir(b, 4, "BytesAPalabraDoble");
    return core::PalabraDobleEn(b, 0);
}

qint32 BytesALong(const QByteArray& b)
{
    exigir(b, 4, "BytesALong");
    return static_cast<qint32>(core::PalabraDobleEn(b, 0));
}

QByteArray LongABytes(qint32 valor)
{
    QByteArray r(4, '\0');
    // Example: -2 gives FF FF FF FE.
    qToBigEndian<qint32>(valor, r.data());
    return r;
}

QByteArray NumeroABytes4(double valor)
{
    // The negated comparison also rejects NaN, which fails every comparison.
    if (!(valor >= 0.0) || valor >= 4294967296.0)
        throw ErrorCodec("NumeroABytes4: value outside 0..4294967295");
    // The binary digits right-aligned in 32 places, read back in four bytes.
    QString bits = EnteroABinario(valor, 0);
    // Example: 258 has the nine digits 100000010. These are padded to 32 and cut into eight-digit
    // slices, giving 00 00 01 02. Any fraction was already dropped by EnteroABinario.
    bits = QString(32 - bits.size(), QLatin1Char('0')) + bits;
    QByteArray r;
    for (int i = 0; i < 4; ++i)
        r.append(static_cast<char>(BinarioAEntero(bits.mid(i * 8, 8))));
    return r;
}

QByteArray SingleABytes(float valor)
{
    quint32 bits = 0;
    std::memcpy(&bits, &valor, sizeof bits);
    QByteArray r(4, '\0');
    qToBigEndian<quint32>(bits, r.data());
    return r;
}

float BytesASingle(const QByteArray& b)
{
    exigir(b, 4, "BytesASingle");
    const quint32 bits = core::PalabraDobleEn(b, 0);
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

QString EnteroABinario(double valor, int ancho)
{
    // Infinity, NaN, and 2^64 and beyond have no 64-bit whole part to write.
    if (!std::isfinite(valor) || valor >= 18446744073709551616.0)
        return {};
    // Values below 1, negatives included, give 0 and so the text "0".
    quint64 n = valor >= 1.0 ? static_cast<quint64>(std::floor(valor)) : 0;
    QString digitos;
    if (n == 0)
        digitos = QStringLiteral("0");
    while (n > 0) {
        digitos.prepend(QLatin1Char(n & 1 ? '1' : '0'));
        n >>= 1;
    }
    // Example: 5 with width 8 gives "00000101". 300 (100101100) with width 8 keeps only the last
    // eight characters, "00101100".
    if (ancho > 0) {
        // The last `ancho` characters of eight zeros followed by the digits.
        digitos = (QStringLiteral("00000000") + digitos).right(ancho);
    }
    return digitos;
}

quint64 BinarioAEntero(const QString& binario)
{
    quint64 r = 0;
    for (QChar c : binario)
        r = r * 2 + static_cast<quint64>(c.digitValue() > 0 ? c.digitValue() : 0);
    return r;
}

QString FormatoNumero(double valor, const QString& patron)
{
    int enteros = 0;
    int decimales = 0;
    bool tras = false;
    // Only the pattern's dots and zeros count. Zeros before the first dot set the integer places
    // and zeros after it set the decimals; other characters are ignored.
    for (QChar c : patron) {
        if (c == QLatin1Char('.'))
            tras = true;
        else if (c == QLatin1Char('0'))
            (tras ? decimales : enteros)++;
    }
    // One rounding for the whole program: the fixed-decimal text of the core, which
    // gives the empty text for what cannot be shown (infinity, NaN: a divisor of 0).
    QString texto = core::FormatoDecimal(valor, decimales);
    if (texto.isEmpty())
        return texto;
    const bool negativo = texto.startsWith(QLatin1Char('-'));
    if (negativo)
        texto.remove(0, 1);
    // Example: 3.14159 with "00.00" rounds to "3.14", which has one integer digit and is padded to
    // "03.14". 0.5 with ".00" becomes "0.50" and then ".50". The sign was set aside, so -3 with
    // "00" gives "-03".
    const qsizetype punto = texto.indexOf(QLatin1Char('.'));
    const qsizetype cifras = punto < 0 ? texto.size() : punto;
    if (cifras < enteros)
        texto.prepend(QString(enteros - cifras, QLatin1Char('0')));
    else if (enteros == 0 && decimales > 0 && texto.startsWith(QLatin1String("0.")))
        texto.remove(0, 1);  // a pattern without integer places shows none for a zero part
    if (negativo)
        texto.prepend(QLatin1Char('-'));
    return texto;
}

QString FormatoPalabra(const QByteArray& b, double divisor, const QString& patron)
{
    return FormatoNumero(BytesAPalabra(b) / divisor, patron);
}

QString FormatoEntero(const QByteArray& b, double divisor, const QString& patron)
{
    return FormatoNumero(BytesAEntero(b) / divisor, patron);
}

QString FormatoPalabraRelacion(const QByteArray& b, double divisor, double relacion, const QString& patron)
{
    return FormatoNumero(BytesAPalabra(b) / divisor * relacion, patron);
}

QString FormatoEnteroRelacion(const QByteArray& b, double divisor, double relacion, const QString& patron)
{
    return FormatoNumero(BytesAEntero(b) / divisor * relacion, patron);
}

QString FormatoFactorPotencia(const QByteArray& b, double divisor, const QString& patron, QString& etiqueta)
{
    const int w = BytesAPalabra(b);
    etiqueta = QStringLiteral("Ind.");
    int valor = w;
    // Example: 65436 is above 1000, so it is capacitive with value 101, and with divisor 100 and
    // "0.00" it shows "1.01".
    if (w > 1000) {
        etiqueta = QStringLiteral("Cap.");
        valor = 65537 - w;
    }
    return FormatoNumero(valor / divisor, patron);
}

QString FormatoDecimas(double numero) { return FormatoNumero(numero / 10.0, QStringLiteral("0.0")); }

QString PuntoDecimal(const QString& texto)
{
    QString r = texto;
    r.replace(QLatin1Char(','), QLatin1Char('.'));
    return r;
}

int BitActivo(qint64 valor, int n)
{
    // Only bits 0 to 62 are read; any other n gives 0. Example: BitActivo(5, 2) is 1.
    if (n < 0 || n > 62)
        return 0;
    const qint64 bit = qint64(1) << n;
    return (valor & bit) == bit ? 1 : 0;
}

}  // namespace quelvo::comms
