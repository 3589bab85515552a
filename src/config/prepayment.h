#pragma once
// The rules of prepayment apart from its windows: the 3x1 meter keeps for each
// line L1..L3 a prepaid balance (signed 32-bit, in W) and a history of its last
// five credit increments. Here: the read table, the typed increment, the
// programming plan and the balance as shown. The answers are decoded by the
// configuration window's decoders (DecodificarSaldos, DecodificarHistorial).
#include "comms/request_runner.h"
#include "config/programming.h"
#include "config/read_plans.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace quelvo::config {

inline constexpr int kLineasPrepago = 3;
inline constexpr int kRegistroPrepagoEstado = 262;  // read with the others, not shown
inline constexpr int kRegistrosPrepagoEstado = 3;
inline constexpr std::array<int, kLineasPrepago> kRegistroHistorial{272, 297, 322};
inline constexpr int kRegistrosHistorial = 25;     // five entries of ten bytes
inline constexpr int kIncrementoMaximo = 10000001;  // either sign
inline constexpr int kCaracteresIncremento = 8;    // the increment box

// Language texts.
inline constexpr int kTextoLeyendoPrepago = 640;
inline constexpr int kTextoIncrementoNoValido = 550;

// Register of a line's balance (two registers, signed 32-bit).
constexpr int RegistroSaldo(int linea)
{
    return kRegistroSaldos + 2 * linea;
}

// The five reads, each with the status text `estado`: balances (tag Saldos), the
// unused block (PrepagoEstado) and the three histories (IdHistorial(line)).
comms::TablaPeticiones TablaLecturaPrepago(const QString& estado);

// The increment typed in a line's box: digits with an optional leading sign,
// within -10000001..10000001; an empty box is 0. nullopt for anything else
// (letters, a point, an exponent, a number out of range), never a value that
// overflowed.
std::optional<qint32> IncrementoTecleado(const QString& texto);

// Error text of a refused increment: the refusal (program text 550 of `textos`),
// a line break, the text as typed.
QString TextoIncrementoNoValido(const std::function<QString(int)>& textos, const QString& texto);

// The write of an increment to a line's balance with the read of every
// prepayment register after it.
PlanProgramacion PlanIncremento(int linea, qint32 incremento, const QString& estadoEscritura,
                                const QString& estadoLectura);

// A balance as shown: the value right-aligned in 8 characters, "  W."; a longer
// value is shown whole, never cut.
QString TextoSaldo(qint32 saldo);

}  // namespace quelvo::config
