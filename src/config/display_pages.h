#pragma once
// The rules of the display-page window, apart from its window: the page
// catalogue of a model read from the language folder's DISPLAYnn.TXT, the page
// bytes the meter keeps at register 2000 (one byte a page, an index into the
// display code table, 255 for an empty position), the display-program file and
// the request tables that read and program the pages.
//
// A catalogue item is "CCCC - description", CCCC the page's register code as in
// the display code table.
#include "comms/request_runner.h"
#include "config/programming.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quelvo::config {

inline constexpr int kRegistroDisplay = 2000;
inline constexpr int kIdRespuestaDisplay = 1;
inline constexpr char kByteDisplayVacio = static_cast<char>(0xFF);

// Language texts of the window's refusals and results.
inline constexpr int kTextoPaginaSinCodigo = 419;  // followed by the page that has no code
inline constexpr int kTextoLimitePaginas = 319;    // followed by a blank and the page limit
inline constexpr int kTextoSinSeleccion = 320;
inline constexpr int kTextoListaVacia = 321;
inline constexpr int kTextoCatalogoIlegible = 688;  // the catalogue cannot be read: its lists stay empty

// Where a model's catalogue stands and how many pages its meter keeps.
struct FormatoDisplay {
    QString seccion;         // DISPLAY00, DISPLAY01, DISPLAY02 or DISPLAY03
    int digitosClave = 2;    // R00..R99 (two digits) or R001..R140 (three)
    int primeraClave = 0;
    int ultimaClave = 99;
    int MaxRegistrosDisplay = 30;  // page limit, two pages a register
};

FormatoDisplay FormatoDisplayModelo(int indiceModelo);

// Registers of the display program (7 or 15).
int RegistrosDisplay(int indiceModelo);

// Whether a text begins with an item's form: four characters each from 0-9, A-F
// or ",", then " - ".
bool FormaItemCatalogo(const QString& texto);
// Whether a text is a page code: exactly four characters each from 0-9, A-F or ",".
bool FormaCodigoPagina(const QString& texto);

// The catalogue of a model in a catalogue file: its keys in order, up to the
// first one that is missing or malformed.
QStringList CargarCatalogo(const QString& fichero, int indiceModelo);

// What a window that lists a catalogue tells when the catalogue file cannot be
// read (platform::iniFileFault: a pipe, another user's link in the group's
// folder, a file too large), which would show its lists empty without a word:
// text kTextoCatalogoIlegible, then on a line of its own the file and why
// ("<file>: <reason>"). Empty when the file can be read (or is not there).
QString AvisoCatalogoIlegible(const QString& fichero, const std::function<QString(int)>& textos);

// The page of a code: the first catalogue item of that code, or a null string
// when the catalogue lacks it. A code is one page wherever it is read (a meter's
// byte, a key of a program file), also where a hand-edited catalogue lists it
// twice, so a program read or loaded is written back page for page.
QString PaginaDeCodigo(const QStringList& catalogo, const QString& codigo);

// Appends `items` to a programmed list while it stays under the page limit;
// answers whether all of them fitted.
bool AnadirPaginas(QStringList& programadas, const QStringList& items, int limite);

// The programmed list of the page bytes read from a meter: the page of each
// byte's code in order; a byte without a code, or whose code the catalogue lacks,
// gives nothing; never more pages than the model's limit.
QStringList PaginasDeBytes(const QByteArray& bytes, const QStringList& catalogo, int indiceModelo);

// The page bytes of a programmed list, padded with 255 to the page limit; nullopt
// when the list is empty or longer than the limit, or when a page's code is not in
// the code table (`pagina` then receives that page).
std::optional<QByteArray> BytesDePaginas(const QStringList& programadas, int indiceModelo, QString* pagina = nullptr);

// Display-program file: section DISPLAY, keys D0, D1... each holding a page code.
// Loading reads at most the page limit's keys and keeps the page of each
// well-formed code; a code the catalogue lacks adds nothing. The file is the one
// the user picked: read once, through his links, never waited on
// (platform::readPickedIni); one that cannot be read gives no pages.
struct LecturaDisplay {
    bool leido = false;   // false: the file could not be read
    QString motivo;       // why it could not be read; empty when read or missing
    QStringList paginas;  // the pages loaded, in key order
};
LecturaDisplay LeerFicheroDisplay(const QString& fichero, const QStringList& catalogo, int indiceModelo);
// Writes the codes of the programmed list (the file is replaced); false on a
// failed write.
bool GrabarFicheroDisplay(const QString& fichero, const QStringList& programadas);

// The read of the display program: one function-4 row tagged kIdRespuestaDisplay.
comms::TablaPeticiones TablaLecturaDisplay(int indiceModelo, const QString& estado);

// What programming the pages sends after the enable row: the page bytes, nothing
// read back; an error text (never a send) when the list cannot be programmed.
PlanProgramacion PlanDisplay(const QStringList& programadas, int indiceModelo, const QString& estadoEscritura);

// The write of the display energy unit of the transformer-connected meter
// (register 641: 0 kWh and kvarh, 1 MWh and Mvarh; the index of the window's
// unit list), tagged so the runner waits after it; nothing read back.
PlanProgramacion PlanUnidadDisplay(int unidad, const QString& estado);

}  // namespace quelvo::config
