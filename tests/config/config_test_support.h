#pragma once
// What the configuration tests share: language texts that name themselves
// ("L242" for text 242), so a test can read which texts a box was made of, and
// readable texts in failure messages.
#include "core/program_state.h"

#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace quelvo::test {

inline void TextosQueSeNombran()
{
    QStringList t;
    for (int n = 0; n <= 590; ++n)
        t << QStringLiteral("L%1").arg(n, 3, 10, QChar('0'));
    core::programa().TextosIdioma = t;
    core::programa().TituloPrograma = QStringLiteral("Quelvo ");
}

// As a first member of a fixture, so the windows built after it take the texts.
struct TextosNombrados {
    TextosNombrados() { TextosQueSeNombran(); }
};

}  // namespace quelvo::test
