#pragma once
// Language texts: sections G (program texts L000..L699), F (web texts L000..L070)
// and A (start texts L0..L2) of the language file LANG/IDIOMAnn.TXT.
#include <QString>
#include <QStringList>

namespace quelvo::core {

// Last program text (section G) and last web text (section F) the tables hold.
inline constexpr int kUltimoTextoIdioma = 699;
inline constexpr int kUltimoTextoWeb = 70;

// "[%-L065-?]": the placeholder of a missing or empty key.
QString PlaceholderIdioma(const QString& key);

// One key of the current language file, or its placeholder.
QString LeerTextoIdioma(const QString& section, const QString& key);

// Loads TextosIdioma and TextosWeb; false when text L000 holds 1 or 2 characters.
bool CargarIdioma();

// Entry n of a list of texts (TextosIdioma, TextosWeb), or the placeholder of key
// Lnnn when the list has none.
QString TextoDeLista(const QStringList& textos, int n);

// Program text n (section G); its placeholder when n is outside 0..kUltimoTextoIdioma.
QString TextoIdioma(int n);
// Web text n (section F); its placeholder when n is outside 0..70.
QString TextoWeb(int n);

}  // namespace quelvo::core
