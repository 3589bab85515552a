#pragma once
// What the configuration tests share: language texts that name themselves
// ("L242" for text 242), so a test can read which texts a box was made of, and
// readable texts in failure messages.
#include "core/program_state.h"
#include "core/window_services.h"
#include "support/marked_texts.h"

#include <QByteArray>
#include <QFile>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace quelvo::test {

inline void TextosQueSeNombran()
{
    core::programa().TextosIdioma = TextosMarcados(u'L');
    core::programa().TituloPrograma = QStringLiteral("Quelvo ");
}

// What a window takes of the program in these tests: the same texts and title,
// given to the window rather than set in the program.
inline core::ServiciosVentana ProgramaNombrado()
{
    core::ServiciosVentana p;
    p.textos = [textos = TextosMarcados(u'L')](int n) { return core::TextoDeLista(textos, n); };
    p.titulo = QStringLiteral("Quelvo ");
    return p;
}

// The values as bytes, then zeros up to `length` (no padding when 0).
inline QByteArray Bytes(std::initializer_list<int> values, int length = 0)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    if (length > b.size())
        b.append(QByteArray(length - b.size(), '\0'));
    return b;
}

inline bool EscribirFichero(const QString& path, const QByteArray& b)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(b) == b.size();
}

inline QByteArray LeerFichero(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QStringList Textos(const QListWidget* l)
{
    QStringList t;
    for (int i = 0; i < l->count(); ++i)
        t << l->item(i)->text();
    return t;
}

// As a first member of a fixture, so the windows built after it take the texts.
struct TextosNombrados {
    TextosNombrados() { TextosQueSeNombran(); }
};

}  // namespace quelvo::test
