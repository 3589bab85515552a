#include "support/temp_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace quelvo::fuzz {

QString RutaTemporal(const QString& nombre)
{
    static QTemporaryDir carpeta;
    if (!carpeta.isValid())
        std::abort();
    return carpeta.filePath(nombre);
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

}  // namespace quelvo::fuzz
