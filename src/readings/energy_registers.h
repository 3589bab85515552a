#pragma once
// The energy registers of a meter and how their answers read: where the thirteen
// monthly blocks of a magnitude (and, on a 3x1 meter, of a line) lie, the code a
// read is stored under, the answer tags of a read, the bounds-checked decoding of
// a block and of the model and ratio answers, and the shown value of an energy.
// Plain functions: the energy window and a reader without a window use them alike.
#include "core/meter_kinds.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace quelvo::readings {

// Magnitudes, as listed in the window's choice (index 0..5).
enum class MagnitudEnergia : int {
    ActivaTotal = 0,
    ActivaImportada = 1,
    ActivaExportada = 2,
    ReactivaTotal = 3,
    ReactivaImportada = 4,
    ReactivaExportada = 5,
};
inline constexpr int kMagnitudesEnergia = 6;

// The whole meter, as opposed to line 0..2 (L1..L3) of a 3x1 meter.
inline constexpr int kEquipoCompleto = -1;
inline constexpr int kLineas3x1 = 3;

// The current period and the twelve monthly closures before it.
inline constexpr int kMesesEnergia = 13;
// One block: the total and tariffs 1..4, five 32-bit numbers (Wh or varh).
inline constexpr int kValoresBloque = 5;
inline constexpr int kRegistrosBloqueEnergia = 2 * kValoresBloque;
// Blocks of one bank stand this many registers apart, the current period first.
inline constexpr int kPasoBloqueEnergia = 16;

inline constexpr int kBancoEquipo = 0x2000;     // whole meter, magnitude 0
inline constexpr int kBancoLinea3x1 = 0x2600;   // line L1, magnitude 0
inline constexpr int kPasoBancoMagnitud = 0x100;
inline constexpr int kPasoBancoLinea = 0x600;

// The model check reads the model code and the two registers after it; a meter
// whose model reads the ratio first has it in one register.
using core::kRegistroModelo;
inline constexpr int kRegistrosModelo = 3;
using core::kRegistroRelacion;

// Answer tags of an energy read: the model check, the ratio and the blocks. A
// block's tag is 100 x the first value column of its list row (2, the total)
// plus the row (1..13, month k in row k + 1), so 201 to 213.
inline constexpr int kIdRespuestaModelo = 22;
inline constexpr int kIdRespuestaRelacion = 21;
inline constexpr int kColumnaTotal = 2;
int IdRespuestaBloqueEnergia(int mes);
// Month 0..12 of a block's tag; nullopt for any other tag.
std::optional<int> MesDeIdRespuesta(int IdRespuesta);

// True for the reactive magnitudes (kvarh), false for the active ones (kWh).
bool EsReactiva(int magnitud);

// First register of the bank of a magnitude 0..5, for the whole meter or a line
// 0..2; block `mes` of it starts kPasoBloqueEnergia x mes registers later.
int BancoEnergia(int magnitud, int linea);
int RegistroBloqueEnergia(int magnitud, int linea, int mes);

// Code of ACUMULADOS.MAGNITUD: the magnitude for the whole meter, 10 x (line + 1)
// + magnitude for a line (10..15, 20..25, 30..35).
int CodigoMagnitudEnergia(int magnitud, int linea);

// The five numbers of a block: each one present only when its four bytes are all
// inside the answer.
struct BloqueEnergia {
    std::array<std::optional<quint32>, kValoresBloque> valores;
    bool completo() const;
};
BloqueEnergia DecodificarBloqueEnergia(const QByteArray& datos);

// First register of an answer as an unsigned number; nullopt when the answer
// holds fewer than two bytes.
std::optional<quint16> PrimerRegistro(const QByteArray& datos);

// The ratio that multiplies the energies: the value of register 540, with 0
// counted as 1 (a meter that reports no ratio must not turn every month into 0).
quint32 RelacionEnergias(quint16 registro);

// An energy as shown and exported: the number times the ratio, in kWh (or kvarh)
// with one decimal and a point, halves rounded away from zero. Exact for every
// 32-bit number and 16-bit ratio (123456 with ratio 100 is "12345.6").
QString TextoEnergia(quint32 valor, quint32 relacion);

}  // namespace quelvo::readings
