#include "core/display_codes.h"

namespace quelvo::core {

namespace {

// The register of each index, -1 where it names no page.
using TablaRegistros = std::array<int, kNumCodigosDisplay>;

constexpr TablaRegistros construirTabla()
{
    TablaRegistros t{};
    for (int& r : t)
        r = -1;
    auto put = [&t](int index, int code) { t[static_cast<size_t>(index)] = code; };
    // A run of five energy registers (overall value and tariffs 1..4, two registers each).
    auto run5 = [&put](int index, int base) {
        for (int k = 0; k < 5; ++k)
            put(index + k, base + 2 * k);
    };

    put(0, 0x0210);
    put(1, 0x0216);
    run5(2, 0x2100);
    run5(7, 0x2200);
    run5(12, 0x2400);
    run5(17, 0x2500);
    for (int k = 0; k < 3; ++k)
        put(22 + k, 0x0046 + k);
    for (int k = 0; k < 6; ++k)
        put(25 + k, 0x004C + k);
    for (int k = 0; k < 3; ++k)
        put(31 + k, 0x0053 + k);
    put(34, 0x0052);
    put(35, 0x0057);
    put(36, 0x005E);
    put(37, 0x005F);
    for (int k = 0; k < 4; ++k)
        put(38 + k, 0x0410 + 0x10 * k);
    put(42, 0x0222);
    put(43, 0x0220);
    put(44, 0x0211);
    put(45, 0x0212);
    run5(50, 0x2000);
    run5(55, 0x2300);
    for (int k = 0; k < 3; ++k)
        put(80 + k, 0x0049 + k);
    for (int k = 0; k < 3; ++k)
        put(96 + k, 0x005B + k);
    put(99, 0x027F);
    // Eighteen runs for the meter's further energy magnitudes and the lines of
    // a 3x1 meter: 2600..2608 up to 3700..3708.
    for (int r = 0; r < 18; ++r)
        run5(100 + 5 * r, 0x2600 + 0x100 * r);
    put(212, 0x0100);
    put(213, 0x0102);
    put(214, 0x0104);
    return t;
}

constexpr TablaRegistros kRegistros = construirTabla();

// The entry of an index: four upper-case hexadecimal digits, or "****".
QString codigo(int indice)
{
    const int r = kRegistros[static_cast<size_t>(indice)];
    return r < 0 ? kSinCodigoDisplay : QStringLiteral("%1").arg(r, 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

std::array<QString, kNumCodigosDisplay> CodigosDisplay()
{
    std::array<QString, kNumCodigosDisplay> t;
    for (int i = 0; i < kNumCodigosDisplay; ++i)
        t[static_cast<size_t>(i)] = codigo(i);
    return t;
}

int ByteCodigoDisplay(const QString& textoPagina)
{
    const QString code = textoPagina.left(4);
    if (code == kSinCodigoDisplay)
        return -1;
    for (int i = 0; i <= kUltimoIndiceDisplay; ++i)
        if (kRegistros[static_cast<size_t>(i)] >= 0 && codigo(i) == code)
            return i;
    return -1;
}

QString CodigoByteDisplay(int byte)
{
    if (byte < 0 || byte > kUltimoIndiceDisplay)
        return kSinCodigoDisplay;
    return codigo(byte);
}

}  // namespace quelvo::core
