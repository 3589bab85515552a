#include "platform/ini_file.h"

#include "platform/codepage.h"
#include "platform/files.h"

#include <QFile>

namespace quelvo::platform {
namespace {

QStringList readLines(const QString& path, bool* exists = nullptr)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (exists)
            *exists = false;
        return {};
    }
    if (exists)
        *exists = true;
    QString text = decodeText(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    QStringList lines = text.split(QChar('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Section name of a "[name]" line, or a null string.
QString sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QChar('[')))
        return {};
    const qsizetype close = t.indexOf(QChar(']'));
    if (close < 0)
        return {};
    return t.mid(1, close - 1).trimmed();
}

bool keyMatches(const QString& line, const QString& key, QString* value)
{
    const qsizetype eq = line.indexOf(QChar('='));
    if (eq < 0)
        return false;
    if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = line.mid(eq + 1);
    return true;
}

QString cleanValue(QString v)
{
    v = v.trimmed();
    // Matching quotes around the whole value are removed, as the classic reader does.
    if (v.size() >= 2 && (v.front() == QChar('"') || v.front() == QChar('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.left(kIniValueMax);
}

}  // namespace

QString iniRead(const QString& path, const QString& section, const QString& key)
{
    const QStringList lines = readLines(path);
    bool inSection = false;
    for (const QString& line : lines) {
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            inSection = s.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && keyMatches(line, key, &value))
            return cleanValue(value);
    }
    return {};
}

QStringList iniKeys(const QString& path, const QString& section)
{
    QStringList keys;
    bool inSection = false;
    for (const QString& line : readLines(path)) {
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            inSection = s.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QChar('='));
        if (inSection && eq > 0)
            keys << line.left(eq).trimmed();
    }
    return keys;
}

bool iniWrite(const QString& path, const QString& section, const QString& key, const QString& value)
{
    QStringList lines = readLines(path);
    const QString entry = key.trimmed() + QChar('=') + value;
    qsizetype sectionStart = -1;  // index of the header line
    qsizetype lastInSection = -1; // last non-blank line of the section
    bool done = false;
    for (qsizetype i = 0; i < lines.size() && !done; ++i) {
        const QString s = sectionOf(lines[i]);
        if (!s.isNull()) {
            if (sectionStart >= 0)
                break;  // left our section without finding the key
            if (s.compare(section.trimmed(), Qt::CaseInsensitive) == 0) {
                sectionStart = i;
                lastInSection = i;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        if (keyMatches(lines[i], key, nullptr)) {
            lines[i] = entry;
            done = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            lastInSection = i;
        }
    }
    if (!done) {
        if (sectionStart >= 0) {
            lines.insert(lastInSection + 1, entry);
        } else {
            lines << QChar('[') + section.trimmed() + QChar(']') << entry;
        }
    }
    QString text = lines.join(QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n");
    return writeFileReplacing(path, toCp1252(text));
}

}  // namespace quelvo::platform
