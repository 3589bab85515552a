/*
 * Keeps the screen log bounded, appends each text to the log file, and builds the lines shown when
 * the file cannot be written or deleted.
 */
#include "autoread/run_log.h"

#include "core/language.h"
#include "core/program_state.h"
#include "platform/codepage.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>

namespace quelvo::autoread {

QString AnadirLogPantalla(const QString& log, const QString& texto)
{
    QString s = log + texto;
    // For example, a 30,001-character log keeps its last 15,000 characters, while a log of exactly
    // 30,000 is not cut.
    if (s.size() > kLimiteLogPantalla)
        s = s.right(kRestoLogPantalla);
    return s;
}

bool FicheroLog::Escribir(const QString& texto)
{
    QString motivo;
    // An empty path counts as a failed write and leaves an empty reason.
    const bool ok =
        !ruta_.isEmpty() && platform::appendToFile(ruta_, platform::toCp1252(texto + core::kSaltoLinea), &motivo);
    if (!ok) {
        ++fallos_;
        motivo_ = motivo;
    }
    return ok;
}

qint64 FicheroLog::Tamano() const
{
    const QFileInfo f(ruta_);
    // Returning -1 tells a missing file apart from an empty file of size 0.
    return f.exists() ? f.size() : -1;
}

bool FicheroLog::Borrar()
{
    QFile f(ruta_);
    if (f.remove())
        return true;
    motivo_ = f.errorString();
    return false;
}

namespace {

QString ConMotivo(const QString& texto, const QString& motivo)
{
    return texto + (motivo.isEmpty() ? QString() : QStringLiteral(": ") + motivo) + core::kSaltoLinea;
}

}  // namespace

QString TextoFalloLog(const QString& ruta, const QString& motivo)
{
    return ConMotivo(QStringLiteral("!! No se pudo escribir en ") + ruta, motivo);
}

QString TextoFalloBorrado(const QString& ruta, const QString& motivo)
{
    return ConMotivo(QStringLiteral("!! ") + core::TextoIdioma(685).arg(ruta), motivo);
}

}  // namespace quelvo::autoread
