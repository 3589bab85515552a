#pragma once
// The rules of the tariff day-table editor, apart from its window: the checks of
// a typed period and a typed holiday, the ordering of holidays with the
// every-year wildcard, the copy of the weekday tables, the hand-over to and from
// the shared tables and the tables file.
//
// Texts:
//   period   "hh:mm - Tt"   10 characters, start 00:00..24:00, tariff 1..4
//   holiday  "dd/mm/yy"     8 characters, year 14..99 (2014..2099) or "**" for every year
//   key      "yymmdd"       6 characters, the holiday's year, month and day ("**" first)
#include "core/tariff_tables.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace quelvo::config {

// Language texts of the editor's refusals.
inline constexpr int kTextoPeriodoNoValido = 242;
inline constexpr int kTextoTablaLlena = 243;
inline constexpr int kTextoFestivoNoValido = 490;
inline constexpr int kTextoPrimeraTabla = 499;  // 499..506: the eight day tables
inline constexpr int kTextoMasDe25Festivos = 508;
inline constexpr int kTextoPrimerMes = 150;     // 150 + month: January..December

// ---- Periods --------------------------------------------------------------

// The period text of an hour box and a tariff box as typed, or nullopt when it
// breaks a rule: the hour, trimmed, is 5 characters with ":" third; hour 0..24,
// minute 0..59 and no later than 24:00; the tariff, trimmed, is one of 1..4.
std::optional<QString> PeriodoTecleado(const QString& hora, const QString& tarifa);

// Shape of a stored period: 10 characters, ":" third, " - T" at characters 6..9.
bool FormaPeriodo(const QString& texto);

enum class ResultadoPeriodo { Anadido, NoValido, TablaLlena };

// Enters a typed period into a day table kept in ascending order: it replaces a
// period of the same start time; a table already holding 8 other periods
// refuses it. `periodo` receives the text entered.
ResultadoPeriodo AnadirPeriodo(QStringList& tabla, const QString& hora, const QString& tarifa,
                               QString* periodo = nullptr);

// ---- Holidays -------------------------------------------------------------

// The holiday as typed (trimmed), or nullopt when it breaks a rule: "dd/mm/yy"
// with digits, year 14..99 or "**"; the date must exist in 2000 + yy (a wildcard
// date in 2000, so 29/02/** is a holiday).
std::optional<QString> FestivoTecleado(const QString& fecha);

// Shape of a stored holiday: 8 characters, "/" third and sixth.
bool FormaFestivo(const QString& texto);

QString ClaveFestivo(const QString& festivo);  // "dd/mm/yy" -> "yymmdd"
QString FestivoDeClave(const QString& clave);  // "yymmdd" -> "dd/mm/yy"

// The wildcard rule over sorted keys: a dated key whose day and month also stand
// as a wildcard key is removed. Every wildcard key counts, however many there are.
void ReajustarComodinesEnFechas(QStringList& claves);

// The holiday list after entering a checked holiday: into an empty list it goes
// as it is; otherwise the list holds each holiday once, in key order (wildcard
// dates first), with the wildcard rule applied.
QStringList AnadirFestivo(const QStringList& festivos, const QString& festivo);

// ---- The editor's work ----------------------------------------------------

struct ContenidoTablas {
    std::array<QStringList, core::kNumTablasDia> tablas;  // periods in ascending order
    QStringList festivos;                                // holiday texts in list order
};

// Copies the weekday tables (0 summer, 1 winter) to tables 2..7 of the same season.
void IgualarTablasLV(ContenidoTablas& contenido);

// Filling from the shared tables: each table's 10-character periods in order; the
// 6-character holiday keys of every month in key order as holiday texts. The
// wildcard rule is not applied.
ContenidoTablas ContenidoDeTablas(const core::TablasDia& tablas, const core::Festivos& festivos);

// What refuses an accept, as the lines of its error box (empty when it may be
// accepted): the text of every empty day table, then text 508, two blanks and the
// months holding more than 25 holidays, then each holiday whose month is not
// 1..12 (text 490 and the holiday). Each line ends in a line break.
QString ErroresAceptar(const ContenidoTablas& contenido);

// The accepted work into the shared tables, both emptied first: periods in list
// order; each month's holidays, as keys, in list order.
void GuardarEnTablas(const ContenidoTablas& contenido, core::TablasDia& tablas, core::Festivos& festivos);

// ---- Tables file ----------------------------------------------------------
// Sections T0..T7, keys C0..C7: the periods, "-" where a table has fewer;
// section F: N, the number of holidays, and F000.. F(N-1), the holiday texts.

inline constexpr int kMaxFestivosFichero = 300;

// An entry of a file that the editor did not take.
struct EntradaRechazada {
    QString seccion;
    QString clave;
    QString valor;
    int texto = 0;  // language text of the rule it breaks (242 or 490)
};

// The refused entries as the lines of a load's report: each a line break, the
// text of its rule, ": [section] key=value".
QString TextoRechazadas(const std::vector<EntradaRechazada>& rechazadas);

struct LecturaTablas {
    bool leido = false;  // false: the file could not be read
    QString motivo;      // why it could not be read (platform::readPickedIni); empty when read or missing
    ContenidoTablas contenido;
    std::vector<EntradaRechazada> rechazadas;
};

// Reads a tables file. Periods and holidays are taken by the rules of typed ones
// (a repeated start time replaces the earlier period, holidays come in key order
// under the wildcard rule); "-" and missing keys are no entries; anything else
// that breaks a rule is listed in rechazadas and left out. N outside 0..300
// counts as 300. The file is the one the user picked: read once, through his
// links, never waited on (platform::readPickedIni); one that cannot be read
// gives no entries.
LecturaTablas LeerFicheroTablas(const QString& ruta);

// Writes the whole file at once (an old file's other keys do not survive);
// false when it could not be written, and then an old file is left as it was.
bool GrabarFicheroTablas(const QString& ruta, const ContenidoTablas& contenido);

}  // namespace quelvo::config
