#pragma once
// Whole numbers typed into the relay tool's boxes, read from its command line or
// its settings file.
#include <QString>

#include <optional>

namespace quelvo::relaytool {

// The numeric value of the text rounded to a whole number, halves to the even
// neighbour; nothing when the result does not fit a signed 32-bit integer.
std::optional<int> EnteroPar(double valor);
std::optional<int> EnteroDeTexto(const QString& texto);

}  // namespace quelvo::relaytool
