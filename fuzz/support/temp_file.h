#pragma once
// A file in a folder of its own for the targets that read and write files: the
// fuzzer's bytes are written to it before each run. The folder goes when the
// process ends.
#include <QByteArray>
#include <QString>

namespace quelvo::fuzz {

// The path of this process's file named `nombre` (the folder is made on first use).
QString RutaTemporal(const QString& nombre);
// Writes the bytes to the file and gives its path.
QString EscribirTemporal(const QString& nombre, const QByteArray& bytes);
// The file's bytes, empty when it is missing.
QByteArray LeerTemporal(const QString& ruta);

}  // namespace quelvo::fuzz
