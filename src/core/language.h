#pragma once
// Language texts: sections G (program texts L000..L699), F (web texts L000..L070)
// and A (start texts L0..L2) of the language file LANG/IDIOMAnn.TXT.
#include <QLocale>
#include <QString>
#include <QStringList>

#include <set>

namespace quelvo::core {

// Last program text (section G) and last web text (section F) the tables hold.
inline constexpr int kUltimoTextoIdioma = 699;
inline constexpr int kUltimoTextoWeb = 70;

// "[%-L065-?]": the placeholder of a missing or empty key.
QString PlaceholderIdioma(const QString& key);

// One key of the current language file, or its placeholder.
QString LeerTextoIdioma(const QString& section, const QString& key);

// Loads TextosIdioma and TextosWeb (a missing file: placeholders); false when
// the language file cannot be read (platform::iniFileFault: `motivo`, when
// given, receives why) or text L000 holds 1 or 2 characters.
bool CargarIdioma(QString* motivo = nullptr);

// Entry n of a list of program texts (TextosIdioma, section G) or of web texts
// (TextosWeb, section F), or the placeholder of key Lnnn when the list has none.
QString TextoDeLista(const QStringList& textos, int n);
QString TextoWebDeLista(const QStringList& textosWeb, int n);

// Program text n (section G); its placeholder when n is outside 0..kUltimoTextoIdioma.
QString TextoIdioma(int n);
// Web text n (section F); its placeholder when n is outside 0..70.
QString TextoWeb(int n);

// The numbers asked of these functions since the program started, within
// their tables' ranges: which texts the program has shown or was about to show.
const std::set<int>& TextosIdiomaPedidos();
const std::set<int>& TextosWebPedidos();
// Writes them to `ruta`, one "G n" or "F n" line each; false when the file cannot be written.
bool EscribirTextosPedidos(const QString& ruta);

// Qt's own texts (standard buttons, file dialogs) in the language of file number
// `codigo` ("00" Spanish .. "05" Italian): the locale of their translation file,
// empty for English and for languages Qt is not asked for.
QString LocaleQtIdioma(const QString& codigo);
// The locale of that language (Spain's Spanish, the United Kingdom's English,
// France's French, Portugal's Portuguese, Germany's German, Italy's Italian); C
// for any other number.
QLocale LocaleDelPrograma(const QString& codigo);
// Makes that locale Qt's default, whatever the system's locale, and installs
// Qt's translations for that language (replacing those of an earlier call);
// false when none is installed or its file is missing.
bool CargarTraduccionesQt(const QString& codigo);

}  // namespace quelvo::core
