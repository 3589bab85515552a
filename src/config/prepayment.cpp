/*
 * Prepayment helpers: the read table (balances, status, then one history row per line), the parse
 * of a typed balance increment, the plan that writes an increment to a line and then reads the
 * whole table back, and the balance text.
 */
#include "config/prepayment.h"

#include "comms/modbus_codec.h"
#include "core/program_state.h"

namespace quelvo::config {

comms::TablaPeticiones TablaLecturaPrepago(const QString& estado)
{
    // Two registers per line for the balances; every row carries the same status text.
    comms::TablaPeticiones tabla{
        FilaLeer(kRegistroSaldos, 2 * kLineasPrepago, IdRespuesta::Saldos, estado),
        FilaLeer(kRegistroPrepagoEstado, kRegistrosPrepagoEstado, IdRespuesta::PrepagoEstado, estado),
    };
    for (int linea = 0; linea < kLineasPrepago; ++linea)
        tabla.push_back(FilaLeer(kRegistroHistorial[static_cast<size_t>(linea)], kRegistrosHistorial,
                                 IdHistorial(linea), estado));
    return tabla;
}

std::optional<qint32> IncrementoTecleado(const QString& texto)
{
    const QString t = texto.trimmed();
    // An empty entry counts as an increment of 0, not as a refusal.
    if (t.isEmpty())
        return 0;
    const int inicio = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? 1 : 0;
    // More digits than the range holds cannot be in it: refused before reading.
    if (inicio == t.size() || t.size() - inicio > 9)
        return std::nullopt;
    for (int i = inicio; i < t.size(); ++i)
        if (t.at(i) < QLatin1Char('0') || t.at(i) > QLatin1Char('9'))
            return std::nullopt;
    const qint64 valor = t.toLongLong();
    // The range is symmetric: ±kIncrementoMaximo.
    if (valor > kIncrementoMaximo || valor < -kIncrementoMaximo)
        return std::nullopt;
    return static_cast<qint32>(valor);
}

QString TextoIncrementoNoValido(const std::function<QString(int)>& textos, const QString& texto)
{
    return textos(kTextoIncrementoNoValido) + core::kSaltoLinea + texto;
}

PlanProgramacion PlanIncremento(int linea, qint32 incremento, const QString& estadoEscritura,
                                const QString& estadoLectura)
{
    PlanProgramacion plan;
    plan.escrituras = {comms::FilaEscritura(RegistroSaldo(linea), comms::LongABytes(incremento),
                                            comms::kIdRespuestaSinDatos, estadoEscritura)};
    plan.lectura = TablaLecturaPrepago(estadoLectura);
    return plan;
}

QString TextoSaldo(qint32 saldo)
{
    // Padded on the left to 8 characters, for example -1500 gives "   -1500  W."; a longer number
    // is not cut.
    return QString::number(saldo).rightJustified(8, QLatin1Char(' ')) + QStringLiteral("  W.");
}

}  // namespace quelvo::config
