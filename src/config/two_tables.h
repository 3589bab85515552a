#pragma once
// The two-table tariff of the older meters, apart from its window: the two day
// tables of at most eight entries "hh:mm - Tt" (the rules of a typed period, see
// day_tables.h), their file, their frames for registers 592 and 608, and the two
// season starts for registers 560 and 576.
//
// File (INI syntax): sections TABLA0 and TABLA1, keys R0..R7: the entry at that
// position of the table, or "-" where the table has fewer. The factory window's
// settings file uses the same sections and keys.
#include "config/day_tables.h"
#include "config/programming.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace quelvo::platform {
class IniText;
}

namespace quelvo::config {

inline constexpr int kNumDosTablas = 2;
using DosTablas = std::array<QStringList, kNumDosTablas>;

inline constexpr std::array<int, kNumDosTablas> kRegistrosDosTablas{592, 608};
inline constexpr std::array<int, kNumDosTablas> kRegistrosTemporadas{560, 576};

// Language texts of the editor and its commands.
inline constexpr int kTextoBorrarEntrada = 244;
inline constexpr int kTextoPreguntaDosTablas = 238;
inline constexpr int kTextoTablaVacia = 241;
inline constexpr int kTextoPreguntaTemporadas = 225;
inline constexpr int kTextoTemporadaNoValida = 229;

// ---- File ------------------------------------------------------------------

struct LecturaDosTablas {
    bool leido = false;  // false: the file could not be read
    QString motivo;      // why it could not be read (platform::readPickedIni); empty when read or missing
    DosTablas tablas;    // the entries taken, in time order
    std::vector<EntradaRechazada> rechazadas;
};

// Reads a two-table file: an entry is taken by the rules of a typed one (a
// repeated time replaces the earlier entry; a ninth time does not fit); "-" and
// missing keys are no entries; any other value is listed in rechazadas and never
// reaches a table. The file is the one the user picked: read once, through his
// links, never waited on (platform::readPickedIni); one that cannot be read
// gives no entries.
LecturaDosTablas LeerFicheroDosTablas(const QString& ruta);
// The same entries of a file already read (leido is true).
LecturaDosTablas DosTablasDeFichero(const platform::IniText& fichero);

// Writes the sixteen keys as the whole file (an old file's other keys do not
// survive); false when it could not be written, and then an old file is left as
// it was.
bool GrabarFicheroDosTablas(const QString& ruta, const DosTablas& tablas);

// ---- Programming -------------------------------------------------------------

// The writes of both tables, or the refusal: text 241 when a table is empty;
// text 242, a line break and the entry when an entry breaks the rules of a typed
// one (status texts 109 " 1" and " 2").
PlanProgramacion PlanDosTablas(const DosTablas& tablas);

// The writes of both season starts ("dd/mm" of seasons 1 and 2), or text 229.
PlanProgramacion PlanTemporadas(const QString& temporada1, const QString& temporada2);

// Button 6: question 238; the tables as they are when the user says Yes; text 108
// as the result, information or critical.
OrdenProgramacion OrdenDosTablas(std::function<DosTablas()> tablas, std::function<void(bool habilitar)> botones);

// Button 5: question 225; the season boxes as they are when the user says Yes;
// texts 227 and 228.
OrdenProgramacion OrdenTemporadas(std::function<std::array<QString, 2>()> temporadas,
                                  std::function<void(bool habilitar)> botones);

}  // namespace quelvo::config
