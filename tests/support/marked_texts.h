#pragma once
// Language texts for tests: text n is "T" and its three digits ("T065"), so an
// expected message shows which keys it is made of.
#include <QString>
#include <QStringList>

namespace quelvo::test {

inline QStringList TextosMarcados()
{
    QStringList t;
    for (int n = 0; n <= 590; ++n)
        t << QStringLiteral("T%1").arg(n, 3, 10, QChar('0'));
    return t;
}

}  // namespace quelvo::test
