#pragma once
// Numbers in texts: the one reading of "the numeric value of a text" and the one
// fixed-decimal formatting of both programs. Both ignore the host's locale.
//
// Reading: an optional sign, digits and a fraction after a point, blanks (and tabs)
// skipped wherever they stand ("1 5" is 15, " - 3 . 5" is -3.5). A text that
// begins with no number is 0. Every reader
// below starts from that same reading; they differ only in what they make of it:
//   ValorNumerico  the value itself ("12abc" 12, " -3.5" -3.5, "abc" and "" 0);
//   ValorEntero    its whole part with every digit kept (record ids);
//   EnteroDeTexto  the value rounded halves to even, when it fits an int (settings
//                  keys, command-line items, boxes of whole numbers).
#include <QString>

#include <optional>

namespace quelvo::core {

// A plain ASCII digit 0..9: the only digits the readers below read (QChar::isDigit
// also takes the digits of other scripts, which would then read as no digit).
constexpr bool CifraAscii(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The decimal number a text begins with; 0 when it begins with none.
double ValorNumerico(const QString& texto);

// The whole part of the number a text begins with ("12.9" is 12, "-3x" is -3),
// every digit kept, so ids beyond 2^53 read exactly; a value beyond 64 bits
// stops at the last digit that fits.
qint64 ValorEntero(const QString& texto);

// Rounds to the nearest whole number, halves to the even neighbour
// (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -2.5 -> -2). Infinity and NaN come back as they are.
double RedondeoPar(double valor);

// The value rounded halves to even as an int; nothing when it is not finite or
// the result does not fit a signed 32-bit integer.
std::optional<int> EnteroPar(double valor);
// EnteroPar of the numeric value of the text.
std::optional<int> EnteroDeTexto(const QString& texto);

// The value with exactly `decimales` digits after a point (none and no point for
// 0), halves rounded away from zero on the value as written with 15 significant
// digits, so 2.675 gives "2.68" and -0.125 gives "-0.13" with two decimals.
// A result that rounds to zero carries no minus sign. Every finite value is
// written whole, however large; infinity and NaN cannot be shown and give the
// empty text (the caller shows its own text for them).
QString FormatoDecimal(double valor, int decimales);

}  // namespace quelvo::core
