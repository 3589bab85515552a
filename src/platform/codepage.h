#pragma once
// Text of files exchanged with Windows users: read UTF-8 when the bytes are valid
// UTF-8, else Windows-1252; write Windows-1252.
#include <QByteArray>
#include <QString>

namespace quelvo::platform {

// Decodes file bytes: valid UTF-8 (a leading BOM is dropped) or else Windows-1252.
QString decodeText(const QByteArray& bytes);
// Decodes bytes as Windows-1252 only.
QString fromCp1252(const QByteArray& bytes);
// Encodes as Windows-1252; a character it cannot hold becomes '?'.
QByteArray toCp1252(const QString& text);

}  // namespace quelvo::platform
