// Byte codecs and display formatters of the Modbus link: answer bytes of any
// length into words, longs, floats and display texts with any divisor, ratio and
// number pattern, and the request-data builders.
// Asserts: a decoder given too few bytes raises ErrorCodec and never reads past
// them; integer and float codecs round-trip bit for bit; a display text is empty
// exactly when the value is not finite, else a plain number with the pattern's
// decimals within half a unit of its last place of the value; the
// power-factor mark follows the word; a season date is a real day and month.
#include "comms/modbus_codec.h"
#include "support/fuzz_input.h"

#include <cmath>

using namespace quelvo::comms;
using quelvo::fuzz::FuzzInput;
using quelvo::fuzz::Hex;

namespace {

// Runs a decoder that needs `n` bytes: it must raise ErrorCodec exactly when fewer are given.
template <typename F>
bool Decodifica(const QByteArray& b, int n, F&& f)
{
    try {
        f();
    } catch (const ErrorCodec&) {
        FUZZ_CHECK(b.size() < n, QStringLiteral("refused ") + Hex(b));
        return false;
    }
    FUZZ_CHECK(b.size() >= n, QStringLiteral("accepted ") + Hex(b));
    return true;
}

int DecimalesPatron(const QString& patron)
{
    const qsizetype punto = patron.indexOf(QLatin1Char('.'));
    return punto < 0 ? 0 : static_cast<int>(patron.mid(punto).count(QLatin1Char('0')));
}

// A display text of `valor` in `patron`.
void ComprobarTexto(double valor, const QString& patron, const QString& texto)
{
    const QString que = QStringLiteral("%1 in '%2' gave '%3'").arg(valor, 0, 'g', 17).arg(patron, texto);
    FUZZ_CHECK(texto.isEmpty() == !std::isfinite(valor), que);
    if (texto.isEmpty())
        return;
    const int decimales = DecimalesPatron(patron);
    const qsizetype punto = texto.indexOf(QLatin1Char('.'));
    FUZZ_CHECK(decimales == 0 ? punto < 0 : punto >= 0 && texto.size() - punto - 1 == decimales, que);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        FUZZ_CHECK(c.isDigit() || (c == QLatin1Char('-') && i == 0) || i == punto, que);
    }
    if (std::fabs(valor) < 1e12 && decimales <= 6) {
        bool ok = false;
        const double leido = texto.toDouble(&ok);
        FUZZ_CHECK(ok, que);
        const double tolerancia = 0.5 * std::pow(10.0, -decimales) + std::fabs(valor) * 1e-13 + 1e-12;
        FUZZ_CHECK(std::fabs(leido - valor) <= tolerancia, que);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const QByteArray b = in.trozo(6);
    const double divisor = in.flag() ? in.real() : static_cast<double>(in.entre(-2, 10000));
    const double relacion = in.flag() ? in.real() : static_cast<double>(in.entre(0, 5000));
    const QString patron = in.texto(12);

    int palabra = 0;
    if (Decodifica(b, 2, [&] { palabra = BytesAPalabra(b); }))
        FUZZ_CHECK(EnteroABytes(palabra) == b.left(2) && palabra >= 0 && palabra <= 65535, Hex(b));
    int entero = 0;
    if (Decodifica(b, 2, [&] { entero = BytesAEntero(b); }))
        FUZZ_CHECK(EnteroABytes(entero & 0xFFFF) == b.left(2) && entero >= -32768 && entero <= 32767, Hex(b));
    quint32 doble = 0;
    if (Decodifica(b, 4, [&] { doble = BytesAPalabraDoble(b); }))
        FUZZ_CHECK(NumeroABytes4(doble) == b.left(4), Hex(b));
    qint32 largo = 0;
    if (Decodifica(b, 4, [&] { largo = BytesALong(b); }))
        FUZZ_CHECK(LongABytes(largo) == b.left(4), Hex(b));
    float simple = 0;
    if (Decodifica(b, 4, [&] { simple = BytesASingle(b); }))
        FUZZ_CHECK(SingleABytes(simple) == b.left(4), Hex(b));

    QString texto;
    if (Decodifica(b, 2, [&] { texto = FormatoPalabra(b, divisor, patron); }))
        ComprobarTexto(palabra / divisor, patron, texto);
    if (Decodifica(b, 2, [&] { texto = FormatoEntero(b, divisor, patron); }))
        ComprobarTexto(entero / divisor, patron, texto);
    if (Decodifica(b, 2, [&] { texto = FormatoPalabraRelacion(b, divisor, relacion, patron); }))
        ComprobarTexto(palabra / divisor * relacion, patron, texto);
    if (Decodifica(b, 2, [&] { texto = FormatoEnteroRelacion(b, divisor, relacion, patron); }))
        ComprobarTexto(entero / divisor * relacion, patron, texto);
    QString etiqueta;
    if (Decodifica(b, 2, [&] { texto = FormatoFactorPotencia(b, divisor, patron, etiqueta); })) {
        FUZZ_CHECK(etiqueta == (palabra <= 1000 ? QStringLiteral("Ind.") : QStringLiteral("Cap.")), Hex(b));
        ComprobarTexto((palabra <= 1000 ? palabra : 65537 - palabra) / divisor, patron, texto);
    }

    const double valor = in.real();
    ComprobarTexto(valor, patron, FormatoNumero(valor, patron));
    ComprobarTexto(valor / 10.0, QStringLiteral("0.0"), FormatoDecimas(valor));

    // Whole parts in four bytes and in binary digits.
    try {
        const QByteArray cuatro = NumeroABytes4(valor);
        FUZZ_CHECK(valor >= 0 && valor < 4294967296.0 && BytesAPalabraDoble(cuatro) == static_cast<quint32>(valor),
                   QString::number(valor, 'g', 17));
    } catch (const ErrorCodec&) {
        FUZZ_CHECK(!(valor >= 0 && valor < 4294967296.0), QString::number(valor, 'g', 17));
    }
    const int ancho = static_cast<int>(in.entre(-1, 70));
    const QString binario = EnteroABinario(valor, ancho);
    if (std::isfinite(valor) && valor < 18446744073709551616.0) {
        const quint64 entera = valor >= 1.0 ? static_cast<quint64>(valor) : 0;
        if (ancho <= 0)
            FUZZ_CHECK(BinarioAEntero(binario) == entera, QString::number(valor, 'g', 17) + QStringLiteral(" ") + binario);
        else
            FUZZ_CHECK(binario.size() <= ancho, binario);
    } else {
        FUZZ_CHECK(binario.isEmpty(), binario);
    }
    BinarioAEntero(in.texto(80));

    const QString fecha = in.texto(10);
    const QByteArray tou = DatosPeriodoTou(fecha, static_cast<int>(in.u16()));
    if (!tou.isEmpty())
        FUZZ_CHECK(tou.size() == 4 && tou.at(0) >= 1 && tou.at(0) <= 12 && tou.at(1) >= 1 && tou.at(1) <= 31 &&
                       tou.at(3) == 0,
                   fecha);
    FUZZ_CHECK(!PuntoDecimal(patron).contains(QLatin1Char(',')), patron);
    const int bit = static_cast<int>(in.entre(-2, 70));
    const qint64 v64 = static_cast<qint64>(in.u32()) << 32 | in.u32();
    FUZZ_CHECK(BitActivo(v64, bit) == (bit >= 0 && bit <= 62 ? (v64 >> bit) & 1 : 0), QString::number(bit));
    try {
        const QByteArray escritura = DatosEscritura(in.u16(), in.trozo(300));
        FUZZ_CHECK(escritura.size() >= 5 && static_cast<quint8>(escritura.at(4)) == escritura.size() - 5, Hex(escritura));
    } catch (const ErrorCodec&) {
    }
    return 0;
}
