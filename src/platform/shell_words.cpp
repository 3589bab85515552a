/*
 * Quotes names for a POSIX shell, finds a group's name by number, and builds the usermod command
 * that adds a user to a group.
 */
#include "platform/shell_words.h"

#include <algorithm>
#include <grp.h>
#include <vector>

namespace quelvo::platform {

QString shellQuoted(const QString& word)
{
    const auto llano = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringLiteral("_-.,:/@%+=").contains(c);
    };
    // An empty word fails this test and comes back as '', so the shell still sees one argument.
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), llano))
        return word;
    QString citado = word;
    // Each quote closes the quoted run, adds an escaped quote and reopens: it's becomes 'it'\''s'.
    citado.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + citado + QLatin1Char('\'');
}

QString groupName(gid_t gid)
{
    // A group entry larger than this buffer makes the lookup fail, and the name comes back empty.
    std::vector<char> buffer(16384);
    group g{};
    group* encontrado = nullptr;
    if (::getgrgid_r(gid, &g, buffer.data(), buffer.size(), &encontrado) == 0 && encontrado && g.gr_name)
        return QString::fromLocal8Bit(g.gr_name);
    return {};
}

QString groupJoinCommand(const QString& group, const QString& user)
{
    return QStringLiteral("sudo usermod -aG ") + shellQuoted(group) + QLatin1Char(' ') + shellQuoted(user);
}

}  // namespace quelvo::platform
