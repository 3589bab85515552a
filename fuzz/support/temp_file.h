#pragma once
// A folder of this process for the targets that read and write files: the
// fuzzer's bytes are written to a file there before each run. The folder is made
// once, in memory where the machine has a memory file system (/dev/shm), so the
// syncs of saved files and databases cost nothing and a run takes the time of
// the code under test; it goes when the process ends.
#include <QByteArray>
#include <QString>

namespace quelvo::fuzz {

// The path of this process's file named `nombre` (the folder is made on first use).
QString RutaTemporal(const QString& nombre);
// Writes the bytes to the file (replacing what it held) and gives its path.
QString EscribirTemporal(const QString& nombre, const QByteArray& bytes);
// The file's bytes, empty when it is missing.
QByteArray LeerTemporal(const QString& ruta);
// Makes this process's folder Qt's temporary folder (TMPDIR), so what the test
// fixtures put in temporary folders of their own (databases) is made in memory
// too and goes with the folder. Call it before making any.
void TemporalesEnMemoria();

}  // namespace quelvo::fuzz
