#include "core/language.h"

#include "core/program_state.h"
#include "platform/ini_file.h"

namespace quelvo::core {
namespace {

QString clave(int n) { return QStringLiteral("L%1").arg(n, 3, 10, QChar('0')); }

}  // namespace

QString PlaceholderIdioma(const QString& key) { return QStringLiteral("[%-") + key + QStringLiteral("-?]"); }

QString LeerTextoIdioma(const QString& section, const QString& key)
{
    const QString valor = platform::iniRead(programa().FicheroIdioma, section, key);
    return valor.isEmpty() ? PlaceholderIdioma(key) : valor;
}

bool CargarIdioma()
{
    auto& p = programa();
    QStringList textos;
    textos.reserve(kUltimoTextoIdioma + 1);
    for (int n = 0; n <= kUltimoTextoIdioma; ++n)
        textos << LeerTextoIdioma(QStringLiteral("G"), clave(n));
    const bool cargado = textos.at(0).size() > 2;
    QStringList web;
    web.reserve(kUltimoTextoWeb + 1);
    for (int n = 0; n <= kUltimoTextoWeb; ++n)
        web << LeerTextoIdioma(QStringLiteral("F"), clave(n));
    p.TextosIdioma = textos;
    p.TextosWeb = web;
    return cargado;
}

QString TextoDeLista(const QStringList& textos, int n)
{
    if (n >= 0 && n < textos.size())
        return textos.at(n);
    return PlaceholderIdioma(clave(n));
}

QString TextoIdioma(int n)
{
    return TextoDeLista(programa().TextosIdioma, n);
}

QString TextoWeb(int n)
{
    return TextoDeLista(programa().TextosWeb, n);
}

}  // namespace quelvo::core
