#pragma once
// The page codes of a list of display pages: the first four characters of each
// page, for the targets that compare page lists by the codes they hold.
#include <QSet>
#include <QString>
#include <QStringList>

namespace quelvo::fuzz {

inline QSet<QString> CodigosPaginas(const QStringList& paginas)
{
    QSet<QString> c;
    for (const QString& p : paginas)
        c.insert(p.left(4));
    return c;
}

}  // namespace quelvo::fuzz
