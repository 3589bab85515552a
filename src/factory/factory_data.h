#pragma once
// What the factory window works on, as plain data: its connection values kept in
// section PRODUCCION of the program's settings file, the groups its two check-box
// selections choose, the lists its panels edit (the two day-table lists, the
// daylight-saving rows, the programmed display pages) and the values it shows
// after a read. The read plan, the answer decoder, the write plan and the factory
// settings file take and fill these structs; the window only shows them.
//
// The eight day tables and the holiday calendar are not copied here: they are
// the program's shared core::TablasDia and core::Festivos, handed over by
// reference wherever they are read or filled.
#include "core/tariff_tables.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>

namespace quelvo::factory {

// ---- Language texts the factory words apart from the configuration window --

// The load-curve period: caption of its list and the check's line when a curve
// clear is asked for without a period.
inline constexpr int kTextoTipoCurva = 642;
inline constexpr int kTextoEtiquetaFirmware = 643;  // caption of the firmware
inline constexpr int kTextoUltimoBorrado = 644;  // caption of the date of the last energy clear
// An empty display program, followed by " Display" in the checks and notes.
inline constexpr int kTextoSinPaginas = 645;

// ---- Connection values (section PRODUCCION) --------------------------------

inline const QString kSeccionProduccion = QStringLiteral("PRODUCCION");

// The serial settings a factory line uses, by the index of CboSetting (also the
// frame format CboSetting2 programs: 0 no parity, 1 odd, 2 even).
inline constexpr std::array<const char*, 3> kAjustesSerieFabrica{"9600,n,8,1", "9600,o,8,1", "9600,e,8,1"};
inline constexpr int kIndiceAjusteMaximo = static_cast<int>(kAjustesSerieFabrica.size()) - 1;

struct AjustesProduccion {
    int VEL1 = 0;                            // index of CboSetting, 0..2
    int VEL2 = 0;                            // index of CboSetting2, 0..2
    int MODELO = 0;                          // index of CboFichaEquipoModelos, 0 the placeholder
    QString DIRECCION = QStringLiteral("2");  // text of Txt(1)
    QString PUERTO = QStringLiteral("2");     // text of TxtFichaEquipoPuerto
};

// ---- Selections ------------------------------------------------------------

// Reading groups, by the index of ChkkLectura.
enum class GrupoLectura : int {
    Configuracion = 0,  // load-curve period, clock, last energy clear, firmware, season, weekday
    Tablas = 1,         // the eight day tables and the twelve holiday months
    Cambios = 2,        // the daylight-saving table
    Display = 3,        // the display program
    NumeroSerie = 4,
};
inline constexpr int kGruposLectura = 5;
using SeleccionLectura = std::array<bool, kGruposLectura>;
// The ticks the window starts with: every group but the serial number.
inline constexpr SeleccionLectura kLecturaInicial{true, true, true, true, false};

// Programming groups, by the index of Check1.
enum class GrupoEscritura : int {
    Reloj = 0,
    Tablas = 1,           // day tables and holidays
    Cambios = 2,          // daylight-saving table
    Display = 3,          // display program
    BorradoEnergia = 4,
    BorradoEventos = 5,
    BorradoCurva = 6,     // load-curve clear, with the period on the models that take it
    CapacidadCurva = 7,
    Password = 8,
    FormatoTrama = 9,
    NumeroSerie = 10,
};
inline constexpr int kGruposEscritura = 11;
using SeleccionEscritura = std::array<bool, kGruposEscritura>;

template <typename Seleccion, typename Grupo>
constexpr bool Marcado(const Seleccion& s, Grupo g)
{
    return s[static_cast<std::size_t>(g)];
}
template <typename Seleccion, typename Grupo>
constexpr void Marcar(Seleccion& s, Grupo g, bool marcado = true)
{
    s[static_cast<std::size_t>(g)] = marcado;
}

// ---- Lists of the panels -----------------------------------------------------

// Load-curve periods of LstTipoCurva by index: 0 "No Definido", then 5, 15, 30
// and 60 minutes.
inline constexpr std::array<int, 5> kPeriodosCurvaFabrica{0, 5, 15, 30, 60};

// What the panels hold and the factory settings file keeps.
struct ListasFabrica {
    // LstTou(0), LstTou(1): periods "hh:mm - Tt" (10 characters), kept sorted.
    std::array<QStringList, 2> LstTou;
    // LstCambiosFecha: change rows "dd/mm/yyyy hh:mm - dd/mm/yyyy hh:mm" (35
    // characters), in list order.
    QStringList LstCambiosFecha;
    // LstDisplayProgramados: catalogue items "CCCC - description", display order.
    QStringList LstDisplayProgramados;
};

// ---- What a read shows ---------------------------------------------------------

// Background colours of TxtFechaEquipo.
inline constexpr unsigned kColorFechaNormal = 0xE0E0E0;    // grey: the clock agrees with the PC
inline constexpr unsigned kColorFechaDesfasada = 0xFF8080;  // red: more than 20 s apart, or no valid date

struct ResultadoLectura {
    int IndiceModeloLeido = 0;   // model index of the code in register 537, 0 outside the table
    int AnoBaseCambios = 0;      // first year of the meter's daylight-saving table minus 2000
    int LstTipoCurva = 0;        // index into kPeriodosCurvaFabrica
    QString TxtFechaEquipo;      // meter clock "dd/mm/yy hh:mm:ss"
    unsigned ColorFechaEquipo = kColorFechaNormal;
    QString TxtFechaclear;       // last energy clear, same form
    QString TxtFirmware;
    QString TxtSerialNumber;
    QString LblEstacion;         // season
    QString LblDiaSemana;        // weekday, a line break, day type
};

// ---- Factory settings file ----------------------------------------------------

// Which parts of the file one load or save touches.
struct PartesFichero {
    bool tablas = false;   // sections TABLA0, TABLA1
    bool cambios = false;  // section CAMBIOS_F
    bool display = false;  // section DISPLAY
};
inline constexpr PartesFichero kFicheroCompleto{true, true, true};

}  // namespace quelvo::factory
