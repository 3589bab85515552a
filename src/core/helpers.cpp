/*
 * Implements the shared helpers as stateless free functions: a pause on the program's clock, a
 * non-blocking open test, file and folder tests, the dotted IPv4 check, hexadecimal dumps and a
 * SHA-256 keyword comparison. The file and folder tests pass paths through normalizar first, so a
 * path written with '\' reaches QDir and QFileInfo with '/' separators.
 */
#include "core/helpers.h"

#include "platform/clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvo::core {

void Pausa(int ms)
{
    if (ms < 0)
        return;
    // "More than ms": the wait ends once ms + 1 milliseconds have gone by.
    platform::pause(ms + 1);
}

bool PuedeAbrirseFichero(const QString& ruta)
{
    if (ruta.isEmpty())
        return false;
    // Never waiting: a pipe at the name opens at once, whether or not anything
    // writes to it.
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // fstat looks at the object that was actually opened, so a folder that opens read-only still
    // gives false.
    struct stat st {};
    const bool abierto = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return abierto;
}

namespace {

QString normalizar(QString ruta)
{
    ruta.replace(QChar('\\'), QChar('/'));
    return ruta;
}

bool esOrdinario(const QFileInfo& info) { return info.exists() && info.isFile() && !info.isHidden(); }

}  // namespace

bool ExisteFichero(const QString& ruta)
{
    if (ruta.isEmpty())
        return false;
    const QString r = normalizar(ruta);
    // After normalizing, "C:\datos\" becomes "C:/datos/" and asks whether that folder lists at
    // least one file. QDir::Hidden is not in the filter, so hidden files do not count.
    if (r.endsWith(QChar('/'))) {
        const QDir dir(r);
        if (!dir.exists())
            return false;
        return !dir.entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
    }
    return esOrdinario(QFileInfo(r));
}

bool ExisteCarpeta(const QString& ruta)
{
    if (ruta.isEmpty())
        return false;
    QString r = normalizar(ruta);
    // Trailing separators are chopped, but a lone "/" is kept so the root stays a folder. For
    // example, "datos//" becomes "datos".
    while (r.size() > 1 && r.endsWith(QChar('/')))
        r.chop(1);
    return QFileInfo(r).isDir();
}

namespace {

// One part of a dotted address, blanks around it removed: 1 to 3 digits, at most 255.
bool ParteIPValida(const QString& parte)
{
    const QString t = parte.trimmed();
    if (t.isEmpty() || t.size() > 3)
        return false;
    for (const QChar c : t)
        if (c < QChar('0') || c > QChar('9'))
            return false;
    // With at most three digits toInt cannot overflow. "256" fails, and "007" passes as 7.
    return t.toInt() <= 255;
}

}  // namespace

int DireccionIPNoValida(const QString& texto)
{
    // split keeps empty parts, so "1..2.3" gives four parts, one of them empty, and fails.
    // "1.2.3.4." gives five parts and fails.
    const QStringList partes = texto.split(QChar('.'));
    if (partes.size() != 4)
        return 1;
    for (const QString& parte : partes)
        if (!ParteIPValida(parte))
            return 1;
    return 0;
}

QString TextoAHex(const QByteArray& texto, const QString& separador)
{
    QString r;
    // Each byte is read as unsigned, so byte 0xFF gives "FF" and not a negative number.
    for (const char c : texto)
        r += QStringLiteral("%1").arg(static_cast<unsigned char>(c), 2, 16, QChar('0')).toUpper() + separador;
    return r;
}

QString TextoAHex(const QString& texto, const QString& separador)
{
    QString r;
    // Only the low 8 bits of each UTF-16 unit are kept, so a character above 255 shows the hex of
    // its low byte.
    for (const QChar c : texto)
        r += QStringLiteral("%1").arg(c.unicode() & 0xFF, 2, 16, QChar('0')).toUpper() + separador;
    return r;
}

bool CoincideClave(const QString& texto, const QString& sha256Hex, bool mayusculas)
{
    // The stored hash is lowered to match the lower-case hex that toHex produces, so a hash stored
    // in upper case still matches.
    const QString esperado = sha256Hex.trimmed().toLower();
    if (esperado.isEmpty())
        return false;
    QString t = texto.trimmed();
    if (t.isEmpty())
        return false;
    if (mayusculas)
        t = t.toUpper();
    // The text is hashed as UTF-8, after trimming and any upper-casing.
    const QByteArray hash = QCryptographicHash::hash(t.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(hash) == esperado;
}

}  // namespace quelvo::core
