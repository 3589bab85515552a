#include "autoread/run_log.h"

#include "core/program_state.h"
#include "platform/codepage.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>

namespace quelvo::autoread {

QString AnadirLogPantalla(const QString& log, const QString& texto)
{
    QString s = log + texto;
    if (s.size() > kLimiteLogPantalla)
        s = s.right(kRestoLogPantalla);
    return s;
}

bool FicheroLog::Escribir(const QString& texto)
{
    const bool ok = !ruta_.isEmpty() && platform::appendToFile(ruta_, platform::toCp1252(texto + core::kSaltoLinea));
    if (!ok)
        ++fallos_;
    return ok;
}

qint64 FicheroLog::Tamano() const
{
    const QFileInfo f(ruta_);
    return f.exists() ? f.size() : -1;
}

bool FicheroLog::Borrar()
{
    return QFile::remove(ruta_);
}

QString TextoFalloLog(const QString& ruta)
{
    return QStringLiteral("!! No se pudo escribir en ") + ruta + core::kSaltoLinea;
}

}  // namespace quelvo::autoread
