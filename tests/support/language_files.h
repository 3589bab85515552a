#pragma once
// The delivered language files IDIOMA00..05 seen from the tests: which of the
// keys a window showed have no text in one of them.
#include "platform/ini_file.h"
#include "support/fixtures/test_database.h"

#include <QString>
#include <QStringList>

#include <set>

namespace quelvo::test {

// "05 L307" for each language file (00..05) that leaves key L307 of section G
// without a text.
inline QStringList ClavesSinTexto(const std::set<int>& claves)
{
    QStringList faltan;
    for (int idioma = 0; idioma <= 5; ++idioma) {
        const QString codigo = QStringLiteral("%1").arg(idioma, 2, 10, QChar('0'));
        const QString fichero = CarpetaFuentes() + QStringLiteral("/data/LANG/IDIOMA") + codigo + QStringLiteral(".TXT");
        for (int n : claves) {
            const QString clave = QStringLiteral("L%1").arg(n, 3, 10, QChar('0'));
            if (platform::iniRead(fichero, QStringLiteral("G"), clave).trimmed().isEmpty())
                faltan << codigo + QChar(' ') + clave;
        }
    }
    return faltan;
}

}  // namespace quelvo::test
