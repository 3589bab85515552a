#include "platform/files.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace quelvo::platform {

bool writeFileReplacing(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

QString programFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QChar('/')) && !dir.endsWith(QChar('\\')))
        dir += QChar('/');
    return dir;
}

}  // namespace quelvo::platform
