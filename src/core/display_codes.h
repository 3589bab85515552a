#pragma once
// The table of display register codes shared by the program and the meter.
// A meter stores each page of its display program as one byte; the byte is an
// index into this table, whose entry is the meter's input register shown by the
// page, as four upper-case hexadecimal digits. Indexes that name no page hold
// "****".
#include <QString>

#include <array>

namespace quelvo::core {

inline constexpr int kNumCodigosDisplay = 256;
// Codes stand only at indexes 0..214; a code is looked up there only.
inline constexpr int kUltimoIndiceDisplay = 214;
inline const QString kSinCodigoDisplay = QStringLiteral("****");

// The table, indexes 0..255: constant, the same for the program and every meter.
std::array<QString, kNumCodigosDisplay> CodigosDisplay();

// The byte that programs a page: the first index 0..214 whose entry equals the
// first four characters of the page text; -1 when no index holds that code.
int ByteCodigoDisplay(const QString& textoPagina);

// The code of a byte read from a meter; "****" when the byte names no page
// (a byte of 215 or more, or an index without a code).
QString CodigoByteDisplay(int byte);

}  // namespace quelvo::core
