/*
 * Gives each process one temporary folder, made on first use and shared by every path. A write
 * that fails, or a folder that cannot be made, aborts the run.
 */
#include "support/temp_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace quelvo::fuzz {
namespace {

const QString& Carpeta()
{
    // The lambda runs only once. The static QTemporaryDir keeps the folder until the process exits
    // and removes it then.
    static const QString ruta = [] {
        const QFileInfo memoria(QStringLiteral("/dev/shm"));
        const QString base = memoria.isDir() && memoria.isWritable() ? memoria.filePath() : QDir::tempPath();
        static QTemporaryDir carpeta(base + QStringLiteral("/quelvo-fuzz-XXXXXX"));
        if (!carpeta.isValid())
            std::abort();
        return carpeta.path();
    }();
    return ruta;
}

}  // namespace

QString RutaTemporal(const QString& nombre)
{
    return Carpeta() + u'/' + nombre;
}

QString EscribirTemporal(const QString& nombre, const QByteArray& bytes)
{
    const QString ruta = RutaTemporal(nombre);
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
    return ruta;
}

QByteArray LeerTemporal(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TemporalesEnMemoria()
{
    // Carpeta() is worked out first, from the old temporary path, and then that folder becomes
    // TMPDIR for what comes later.
    qputenv("TMPDIR", QFile::encodeName(Carpeta()));
}

}  // namespace quelvo::fuzz
