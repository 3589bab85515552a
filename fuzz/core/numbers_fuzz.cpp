// The one reading of "the numeric value of a text" (settings keys, command-line
// items, boxes) and the one fixed-decimal formatting, on any text and any value.
// Asserts: the readers agree with each other (the whole part of the value, the
// value rounded halves to even when it fits an int); a fixed-decimal text has
// exactly the decimals asked, reads back within half a unit of its last place,
// and is empty exactly for infinity and NaN.
#include "core/numbers.h"
#include "support/fuzz_input.h"

#include <cmath>
#include <limits>

using namespace quelvo::core;
using quelvo::fuzz::FuzzInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const int decimales = static_cast<int>(in.entre(-3, 40));
    const double valor = in.real();
    const QString texto = in.textoResto();

    const double leido = ValorNumerico(texto);
    const qint64 entero = ValorEntero(texto);
    const std::optional<int> par = EnteroDeTexto(texto);
    FUZZ_CHECK(!std::isnan(leido), texto);
    if (std::fabs(leido) < 1e15)
        // The value as a double may round up across a whole number ("99999999999999.999").
        FUZZ_CHECK(std::llabs(entero - static_cast<qint64>(std::trunc(leido))) <= 1,
                   texto + QStringLiteral(" -> %1").arg(entero));
    if (par) {
        FUZZ_CHECK(std::fabs(*par - leido) <= 0.5, texto);
    } else {
        FUZZ_CHECK(!std::isfinite(leido) || std::fabs(leido) > std::numeric_limits<int>::max() - 1.0, texto);
    }

    const QString fijo = FormatoDecimal(valor, decimales);
    const QString que = QStringLiteral("%1 with %2 decimals gave '%3'").arg(valor, 0, 'g', 17).arg(decimales).arg(fijo);
    FUZZ_CHECK(fijo.isEmpty() == !std::isfinite(valor), que);
    if (!fijo.isEmpty()) {
        const int d = qMax(decimales, 0);
        const qsizetype punto = fijo.indexOf(QLatin1Char('.'));
        FUZZ_CHECK(d == 0 ? punto < 0 : fijo.size() - punto - 1 == d, que);
        bool ok = false;
        const double atras = fijo.toDouble(&ok);
        FUZZ_CHECK(ok || std::fabs(valor) > 1e300, que);
        if (std::fabs(valor) < 1e12 && d <= 12)
            FUZZ_CHECK(std::fabs(atras - valor) <= 0.5 * std::pow(10.0, -d) + std::fabs(valor) * 1e-13 + 1e-15, que);
        // Read back through the program's own reader.
        if (std::fabs(valor) < 1e12 && d <= 12)
            FUZZ_CHECK(std::fabs(ValorNumerico(fijo) - atras) <= std::fabs(atras) * 1e-15, que);
    }
    return 0;
}
