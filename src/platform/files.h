#pragma once
#include <QByteArray>
#include <QString>

namespace quelvo::platform {

// Replaces the file with bytes through a temporary file: a failed write leaves
// the old file as it was. True on success.
bool writeFileReplacing(const QString& path, const QByteArray& bytes);

// Appends bytes at the end of the file, creating it when missing. True only when
// every byte was written and the file closed without error.
bool appendToFile(const QString& path, const QByteArray& bytes);

// The folder of the running program, ending in '/'.
QString programFolder();

}  // namespace quelvo::platform
