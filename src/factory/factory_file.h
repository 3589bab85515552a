#pragma once
// The factory settings file: the two day-table lists (sections TABLA0 and
// TABLA1, keys R0..R7), the daylight-saving rows (section CAMBIOS_F, keys
// R00..R24) and the programmed display pages (section DISPLAY, keys D0, D1...),
// any of the three parts saved or loaded alone or all together.
//
// Values written: a list row, or "-" where a day-table list or the change list
// has no row; for a display page its four-character code. Values taken when read
// (after trimming): a period of 10 characters with ":" third and " - T" at
// characters 6..9; a change row of exactly 35 characters in the factory form
// "dd/mm/yyyy hh:mm - dd/mm/yyyy hh:mm" (digits only, both halves the same year);
// a page code of four characters each 0-9, A-F or ",", turned into the first
// catalogue item that starts with it (one page a key, also where a hand-edited
// catalogue lists a code twice, so a saved program loads back page for page).
// Anything else is skipped.
#include "config/read_plans.h"
#include "factory/factory_data.h"

#include <QString>
#include <QStringList>

namespace quelvo::factory {

inline const QString kSeccionTabla0 = QStringLiteral("TABLA0");
inline const QString kSeccionTabla1 = QStringLiteral("TABLA1");
inline const QString kSeccionDisplay = QStringLiteral("DISPLAY");

// Language texts of the file's messages.
inline constexpr int kTextoLeido = 79;
inline constexpr int kTextoErrorLeer = 78;
inline constexpr int kTextoGrabado = 82;
inline constexpr int kTextoErrorGrabar = 81;
inline constexpr int kTextoSobrescribir = 80;

struct GrabacionFabrica {
    bool fallo = false;       // the file could not be written (an old file is left as it was)
    bool sinPaginas = false;  // display pages were chosen but none is programmed: no DISPLAY keys
};

// Writes the chosen parts as the whole file: a file saved with one part holds
// that part alone, whatever the old file held. A display part with no programmed
// page writes no key and says so; the other parts are written all the same.
GrabacionFabrica GrabarFicheroFabrica(const QString& ruta, const ListasFabrica& listas, PartesFichero partes);

struct LecturaFabrica {
    bool leido = false;  // false: the file could not be read
    QString motivo;      // why it could not be read (platform::readPickedIni); empty when read or missing
};

// Reads the chosen parts into `listas`: each chosen list is emptied first, also
// when the file lacks its section; lists not chosen are left as they are.
// Display codes are read from D0 up to the page limit's key (none for a limit of
// 0) and each adds the first catalogue item starting with it. The file is the
// one the user picked: read once, through his links, never waited on
// (platform::readPickedIni); when it cannot be read, every list is left as it was.
LecturaFabrica LeerFicheroFabrica(const QString& ruta, PartesFichero partes, const QStringList& catalogo,
                                  int limitePaginas, ListasFabrica& listas);

// The box that ends a save or a load: whether it is an error box, and its text.
struct MensajeFichero {
    bool error = false;
    QString texto;
};
// Save: text 81, a blank, the path, a line break and, with no programmed page,
// text 321 and " Display"; else text 82.
MensajeFichero MensajeGrabacion(const GrabacionFabrica& g, const QString& ruta, const config::Textos& textos);
// Load: a file not read is text 78, a blank and the path, and the reason on the
// next line when something stands at that name (config::TextoFicheroNoLeido);
// else text 79.
MensajeFichero MensajeLectura(const LecturaFabrica& l, const QString& ruta, const config::Textos& textos);

}  // namespace quelvo::factory
