#pragma once
// The rules of prepayment apart from its windows: the 3x1 meter keeps for each
// line L1..L3 a prepaid balance (signed 32-bit, in W) and a history of its last
// five credit increments. Here: the read table, the typed increment, the
// programming plan and the decoding of balances and histories.
#include "comms/request_runner.h"
#include "config/programming.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace quelvo::config {

inline constexpr int kLineasPrepago = 3;
inline constexpr int kRegistroSaldos = 256;        // two registers a line
inline constexpr int kRegistroPrepagoSinUso = 262;  // read with the others, not shown
inline constexpr std::array<int, kLineasPrepago> kRegistroHistorial{272, 297, 322};
inline constexpr int kRegistrosHistorial = 25;     // five entries of ten bytes
inline constexpr int kEntradasHistorial = 5;
inline constexpr int kIncrementoMaximo = 10000001;  // either sign

// Answer tags of the read.
inline constexpr int kIdRespuestaSaldos = 400;
inline constexpr int kIdRespuestaPrepagoSinUso = 401;
inline constexpr int kIdRespuestaHistorial = 402;  // 402..404: L1..L3

// Language texts.
inline constexpr int kTextoLeyendoPrepago = 179;
inline constexpr int kTextoIncrementoNoValido = 550;

// The five reads, each with the status text `estado`.
comms::TablaPeticiones TablaLecturaPrepago(const QString& estado);

// The increment typed in a line's box: digits with an optional leading sign,
// within -10000001..10000001; an empty box is 0. nullopt for anything else.
std::optional<qint32> IncrementoTecleado(const QString& texto);

// Error text of a refused increment: the refusal, then the text as typed.
QString TextoIncrementoNoValido(const QString& texto);

// The write of an increment to a line's balance (two registers, signed 32-bit)
// with the read of every prepayment register after it.
PlanProgramacion PlanIncremento(int linea, qint32 incremento, const QString& estadoEscritura,
                                const QString& estadoLectura);

// The three balances of a tag-400 answer; nullopt when it is shorter than that.
std::optional<std::array<qint32, kLineasPrepago>> DecodificarSaldos(const QByteArray& datos);

// The history text of a line (tags 402..404): two line breaks, then for every
// entry whose year byte is not 255, " dd/mm/yy hh:mm:ss  " and the value right
// in 8 characters, "  W." and two line breaks. Bytes beyond the answer count as
// an empty entry.
QString TextoHistorial(const QByteArray& datos);

// A balance as shown: the value right in 8 characters (its last 8), "  W.".
QString TextoSaldo(qint32 saldo);

}  // namespace quelvo::config
