#include "platform/shell_words.h"

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace quelvo::platform {

QString shellQuoted(const QString& word)
{
    const auto llano = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringLiteral("_-.,:/@%+=").contains(c);
    };
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), llano))
        return word;
    QString citado = word;
    citado.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + citado + QLatin1Char('\'');
}

QString groupName(gid_t gid)
{
    std::vector<char> buffer(16384);
    group g{};
    group* encontrado = nullptr;
    if (::getgrgid_r(gid, &g, buffer.data(), buffer.size(), &encontrado) == 0 && encontrado && g.gr_name)
        return QString::fromLocal8Bit(g.gr_name);
    return {};
}

QList<unsigned> listedGroups()
{
    QList<unsigned> grupos;
    const passwd* pw = ::getpwuid(::getuid());
    if (!pw || !pw->pw_name)
        return grupos;
    const QByteArray nombre(pw->pw_name);
    const gid_t base = pw->pw_gid;
    int n = 64;
    std::vector<gid_t> lista;
    for (int intento = 0; intento < 4; ++intento) {
        lista.assign(static_cast<size_t>(n), 0);
        int cuantos = n;
        if (::getgrouplist(nombre.constData(), base, lista.data(), &cuantos) >= 0) {
            for (int i = 0; i < cuantos; ++i)
                grupos << static_cast<unsigned>(lista[static_cast<size_t>(i)]);
            return grupos;
        }
        n = cuantos > n ? cuantos : n * 2;
    }
    return grupos;
}

QList<unsigned> processGroups()
{
    QList<unsigned> grupos = {static_cast<unsigned>(::getegid())};
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
        std::vector<gid_t> lista(static_cast<size_t>(n));
        const int cuantos = ::getgroups(n, lista.data());
        for (int i = 0; i < cuantos; ++i)
            grupos << static_cast<unsigned>(lista[static_cast<size_t>(i)]);
    }
    return grupos;
}

}  // namespace quelvo::platform
