#pragma once
// Numbers in texts: the one reading of "the numeric value of a text" and the one
// fixed-decimal formatting of the program. Both ignore the host's locale.
#include <QString>

namespace quelvo::core {

// The decimal number a text begins with: leading blanks are skipped, then an
// optional sign, digits and a fraction after a point. A text that begins with no
// number is 0 ("12abc" is 12, " -3.5" is -3.5, "abc" and "" are 0).
double ValorNumerico(const QString& texto);

// Rounds to the nearest whole number, halves to the even neighbour
// (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -2.5 -> -2).
double RedondeoPar(double valor);

// The value with exactly `decimales` digits after a point (none and no point for
// 0), halves rounded away from zero on the value as written with 15 significant
// digits, so 2.675 gives "2.68" and -0.125 gives "-0.13" with two decimals.
// A result that rounds to zero carries no minus sign.
QString FormatoDecimal(double valor, int decimales);

}  // namespace quelvo::core
