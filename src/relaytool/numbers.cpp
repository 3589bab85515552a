/*
 * Turns a double, or the numeric value of a text, into an int rounded by core::RedondeoPar; NaN,
 * infinities and results outside int's range give nothing.
 */
#include "relaytool/numbers.h"

#include "core/numbers.h"

#include <cmath>
#include <limits>

namespace quelvo::relaytool {

std::optional<int> EnteroPar(double valor)
{
    if (!std::isfinite(valor))
        return std::nullopt;
    const double r = core::RedondeoPar(valor);
    if (r < static_cast<double>(std::numeric_limits<int>::min()) ||
        r > static_cast<double>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(r);
}

std::optional<int> EnteroDeTexto(const QString& texto) { return EnteroPar(core::ValorNumerico(texto)); }

}  // namespace quelvo::relaytool
