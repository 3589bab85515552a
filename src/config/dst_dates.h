#pragma once
// The meter's 25-year table of daylight-saving change dates, apart from any
// window: the row texts of the configuration window's list, of its dialog and of
// the factory window, the checks of a typed row, the automatic fill with the last
// Sundays of March and October, the frames written to the meter and the table
// file (section CAMBIOS_F).
//
// Row texts (both halves carry the same year):
//   list of the configuration window, 38:  " dd/mm/yyyy hh:mm  -  dd/mm/yyyy hh:mm"
//   dialog, 41:                            "dd/mm/yyyy  hh:mm   -   dd/mm/yyyy  hh:mm"
//   factory window, 35:                    "dd/mm/yyyy hh:mm - dd/mm/yyyy hh:mm"
// In the dialog's and the factory window's rows the year stands at characters 7..10.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace quelvo::config {

// Language texts of the dialog's refusals.
inline constexpr int kTextoFilaNoValida = 87;
inline constexpr int kTextoFaltaAnio = 88;
inline constexpr int kTextoNoSon25Filas = 89;
inline constexpr int kTextoAnioInicioNoValido = 86;

inline constexpr int kFilasCambio = 25;
inline constexpr int kAnioMinimo = 2000;
inline constexpr int kAnioMaximo = 2099;
inline constexpr int kAnioInicioMaximo = 2049;  // automatic fill: 25 years up to 2073

struct CambioHora {
    int dia = 0;
    int mes = 0;
    int hora = 0;
    int minuto = 0;
    bool operator==(const CambioHora&) const = default;
};

// One year of the table: the change to summer time and the change back.
struct FechaCambio {
    int anio = 0;
    CambioHora verano;
    CambioHora invierno;
    bool operator==(const FechaCambio&) const = default;
};

QString FilaConfig(const FechaCambio& f);   // 38 characters
QString FilaDialogo(const FechaCambio& f);  // 41 characters
QString FilaFabrica(const FechaCambio& f);  // 35 characters

// A row of the given format read back: nullopt unless every separator stands in
// its place and every number is made of digits. Any month, day and time of the
// right shape is read; FechaCambioValida tells whether it may be typed.
std::optional<FechaCambio> LeerFilaConfig(const QString& fila);
std::optional<FechaCambio> LeerFilaDialogo(const QString& fila);
std::optional<FechaCambio> LeerFilaFabrica(const QString& fila);

// The ranges of a typed row: year 2000..2099; for both changes day 1..31, month
// 1..12, hour 1..23 (0 is refused), minute 0..59. Neither the month's length nor
// the order of the two changes is checked.
bool FechaCambioValida(const FechaCambio& f);

// The entry boxes of one row, as typed.
struct CamposFechaCambio {
    QString anio;
    QString diaVerano, mesVerano, horaVerano, minutoVerano;
    QString diaInvierno, mesInvierno, horaInvierno, minutoInvierno;
};
// The row of the boxes, or nullopt when a box is empty or a value is out of range.
std::optional<FechaCambio> FechaCambioTecleada(const CamposFechaCambio& campos);

// Day of the month of the last Sunday of March and of October of the year.
struct UltimosDomingos {
    int marzo = 0;
    int octubre = 0;
};
UltimosDomingos CalcularUltimosDomingos(int anio);

// The automatic table: 25 years from the start year, each changing to summer time
// on the last Sunday of March at 02:00 and back on the last Sunday of October at
// 03:00. Empty when the start year is outside 2000..2049.
std::vector<FechaCambio> FechasAutomaticas(int anioInicio);

// Puts a row text into a list in year order (the year at characters 7..10): the
// first row of the same year is replaced, the new row goes before the first later
// year, else at the end. Returns its index.
int InsertarFilaPorAnio(QStringList& filas, const QString& fila);

// The frames: entry 0 (2 bytes, register 767): 0 and the first year minus 2000;
// entries 1..5 (40 bytes, registers 768, 788, 808, 828, 848): five rows each, a
// row as 8 bytes: summer day, month, hour, minute, winter day, month, hour, minute.
inline constexpr int kNumTramasCambio = 6;
inline constexpr int kRegistroAnioCambio = 767;
inline constexpr std::array<int, kNumTramasCambio> kRegistrosTramasCambio{767, 768, 788, 808, 828, 848};
using TramasFechasCambio = std::array<QByteArray, kNumTramasCambio>;

struct ResultadoTramasCambio {
    std::optional<TramasFechasCambio> tramas;  // nullopt when refused
    int filas = 0;                             // the number of rows given
    int anioEsperado = 0;                      // when the years break: the year missing
};
// Builds the frames from 25 rows of consecutive years; refused for any other
// number of rows (filas tells how many) or at the first row that is not the
// previous row's year plus one (anioEsperado tells which year was expected).
ResultadoTramasCambio CrearTramasFechasCambio(const std::vector<FechaCambio>& filas);

// ---- Table file (section CAMBIOS_F, keys R00..R24: a row, or "-") ------------

inline const QString kSeccionCambios = QStringLiteral("CAMBIOS_F");

struct LecturaCambios {
    bool leido = false;         // false: the file could not be read
    QString motivo;             // why it could not be read (platform::readPickedIni); empty when read or missing
    QStringList filas;          // the rows taken, in key order
    QStringList rechazadas;     // "Rnn=value" of each row not taken
};
// Reads the dialog's rows: a row of the dialog's shape whose values pass the
// typed-row ranges is taken; "-" and missing keys are no rows; anything else is
// listed as refused. The file is the one the user picked: read once, through
// his links, never waited on (platform::readPickedIni); one that cannot be read
// gives no rows.
LecturaCambios LeerFicheroCambios(const QString& ruta);
// Writes rows 0..24 (later rows are not kept; "-" for a row not present) as the
// whole file; false when it could not be written (an old file is left as it was).
bool GrabarFicheroCambios(const QString& ruta, const QStringList& filas);

}  // namespace quelvo::config
