#include "platform/files.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace quelvo::platform {

bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* reason)
{
    QSaveFile f(path);
    auto fallo = [&f, reason] {
        if (reason)
            *reason = f.errorString();
        return false;
    };
    if (!f.open(QIODevice::WriteOnly))
        return fallo();
    // Content smaller than the device's buffer reaches the disk only when it is
    // flushed, and a flush that fails inside commit() is not reported: flush
    // first and replace the old file only when every byte is out.
    if (f.write(bytes) != bytes.size() || !f.flush() || f.error() != QFileDevice::NoError) {
        fallo();
        f.cancelWriting();
        return false;
    }
    return f.commit() || fallo();
}

bool appendToFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    QFile f(path);
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Append);
    if (ok) {
        const bool escrito = f.write(bytes) == bytes.size();
        const bool vaciado = f.flush();
        f.close();
        ok = escrito && vaciado && f.error() == QFileDevice::NoError;
    }
    if (!ok && reason)
        *reason = f.errorString();
    return ok;
}

QString programFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QChar('/')) && !dir.endsWith(QChar('\\')))
        dir += QChar('/');
    return dir;
}

}  // namespace quelvo::platform
