#include "core/language.h"

#include "core/program_state.h"
#include "platform/files.h"
#include "platform/ini_file.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace quelvo::core {
namespace {

QString clave(int n) { return QStringLiteral("L%1").arg(n, 3, 10, QChar('0')); }

std::set<int>& pedidos()
{
    static std::set<int> s;
    return s;
}

std::set<int>& pedidosWeb()
{
    static std::set<int> s;
    return s;
}

// Entry n of a list, or the placeholder of key Lnnn; n is noted among the numbers
// asked when it lies within the list's section (0..ultimo).
QString textoAnotado(const QStringList& textos, int n, int ultimo, std::set<int>& pedidosSeccion)
{
    if (n >= 0 && n <= ultimo)
        pedidosSeccion.insert(n);
    if (n >= 0 && n < textos.size())
        return textos.at(n);
    return PlaceholderIdioma(clave(n));
}

std::unique_ptr<QTranslator>& traductorQt()
{
    static std::unique_ptr<QTranslator> t;
    return t;
}

}  // namespace

QString PlaceholderIdioma(const QString& key) { return QStringLiteral("[%-") + key + QStringLiteral("-?]"); }

QString LeerTextoIdioma(const QString& section, const QString& key)
{
    const QString valor = platform::iniRead(programa().FicheroIdioma, section, key);
    return valor.isEmpty() ? PlaceholderIdioma(key) : valor;
}

bool CargarIdioma(QString* motivo)
{
    auto& p = programa();
    // What stands at the file's name and cannot be read as a file (a pipe,
    // another user's link in a shared folder) is told, not loaded as placeholders.
    if (const QString fallo = platform::iniFileFault(p.FicheroIdioma); !fallo.isEmpty()) {
        if (motivo)
            *motivo = fallo;
        return false;
    }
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
    return textoAnotado(textos, n, kUltimoTextoIdioma, pedidos());
}

QString TextoWebDeLista(const QStringList& textosWeb, int n)
{
    return textoAnotado(textosWeb, n, kUltimoTextoWeb, pedidosWeb());
}

QString TextoIdioma(int n)
{
    return TextoDeLista(programa().TextosIdioma, n);
}

QString TextoWeb(int n)
{
    return TextoWebDeLista(programa().TextosWeb, n);
}

const std::set<int>& TextosIdiomaPedidos() { return pedidos(); }
const std::set<int>& TextosWebPedidos() { return pedidosWeb(); }

bool EscribirTextosPedidos(const QString& ruta)
{
    QByteArray lineas;
    for (int n : pedidos())
        lineas += "G " + QByteArray::number(n) + '\n';
    for (int n : pedidosWeb())
        lineas += "F " + QByteArray::number(n) + '\n';
    return platform::writeFileReplacing(ruta, lineas);
}

QString LocaleQtIdioma(const QString& codigo)
{
    // Qt ships Brazilian Portuguese only; its button and dialog texts read well in Portugal.
    static const char* const kLocales[] = {"es", "", "fr", "pt_BR", "de", "it"};
    bool ok = false;
    const int n = codigo.toInt(&ok);
    if (!ok || n < 0 || n >= static_cast<int>(std::size(kLocales)))
        return QString();
    return QString::fromLatin1(kLocales[n]);
}

QLocale LocaleDelPrograma(const QString& codigo)
{
    static const std::pair<QLocale::Language, QLocale::Territory> kLocales[] = {
        {QLocale::Spanish, QLocale::Spain},   {QLocale::English, QLocale::UnitedKingdom},
        {QLocale::French, QLocale::France},   {QLocale::Portuguese, QLocale::Portugal},
        {QLocale::German, QLocale::Germany},  {QLocale::Italian, QLocale::Italy}};
    bool ok = false;
    const int n = codigo.toInt(&ok);
    if (!ok || n < 0 || n >= static_cast<int>(std::size(kLocales)))
        return QLocale::c();
    return QLocale(kLocales[n].first, kLocales[n].second);
}

bool CargarTraduccionesQt(const QString& codigo)
{
    // What Qt writes itself (the date pickers' digits, the calendars' month
    // names) follows the program's language, never the system's locale, whose
    // digits or decimal point may be another script's.
    QLocale::setDefault(LocaleDelPrograma(codigo));
    auto& actual = traductorQt();
    if (actual) {
        QCoreApplication::removeTranslator(actual.get());
        actual.reset();
    }
    const QString locale = LocaleQtIdioma(codigo);
    if (locale.isEmpty())
        return false;
    auto nuevo = std::make_unique<QTranslator>();
    if (!nuevo->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(nuevo.get());
    actual = std::move(nuevo);
    return true;
}

}  // namespace quelvo::core
