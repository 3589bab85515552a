#include "config/prepayment.h"

#include "comms/modbus_codec.h"
#include "core/language.h"
#include "core/program_state.h"

namespace quelvo::config {

namespace {

constexpr int kBytesEntrada = 10;
constexpr int kAnoVacio = 255;
constexpr int kAnchoValor = 8;

QString derecha8(const QString& texto)
{
    return (QString(kAnchoValor, QLatin1Char(' ')) + texto).right(kAnchoValor);
}

QString dos(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

}  // namespace

comms::TablaPeticiones TablaLecturaPrepago(const QString& estado)
{
    comms::TablaPeticiones tabla{
        comms::FilaLectura(kRegistroSaldos, 2 * kLineasPrepago, kIdRespuestaSaldos, estado),
        comms::FilaLectura(kRegistroPrepagoSinUso, 3, kIdRespuestaPrepagoSinUso, estado),
    };
    for (int linea = 0; linea < kLineasPrepago; ++linea)
        tabla.push_back(comms::FilaLectura(kRegistroHistorial[static_cast<size_t>(linea)], kRegistrosHistorial,
                                           kIdRespuestaHistorial + linea, estado));
    return tabla;
}

std::optional<qint32> IncrementoTecleado(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    int inicio = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (inicio == t.size() || t.size() - inicio > 9)
        return std::nullopt;
    for (int i = inicio; i < t.size(); ++i)
        if (t.at(i) < QLatin1Char('0') || t.at(i) > QLatin1Char('9'))
            return std::nullopt;
    const qint64 valor = t.toLongLong();
    if (valor > kIncrementoMaximo || valor < -kIncrementoMaximo)
        return std::nullopt;
    return static_cast<qint32>(valor);
}

QString TextoIncrementoNoValido(const QString& texto)
{
    return core::TextoIdioma(kTextoIncrementoNoValido) + core::kSaltoLinea + texto;
}

PlanProgramacion PlanIncremento(int linea, qint32 incremento, const QString& estadoEscritura,
                                const QString& estadoLectura)
{
    PlanProgramacion plan;
    plan.escrituras = {comms::FilaEscritura(kRegistroSaldos + 2 * linea, comms::LongABytes(incremento),
                                            comms::kIdRespuestaSinDatos, estadoEscritura)};
    plan.lectura = TablaLecturaPrepago(estadoLectura);
    return plan;
}

std::optional<std::array<qint32, kLineasPrepago>> DecodificarSaldos(const QByteArray& datos)
{
    if (datos.size() < 4 * kLineasPrepago)
        return std::nullopt;
    std::array<qint32, kLineasPrepago> saldos{};
    for (int linea = 0; linea < kLineasPrepago; ++linea)
        saldos[static_cast<size_t>(linea)] = comms::BytesALong(datos.mid(4 * linea, 4));
    return saldos;
}

QString TextoHistorial(const QByteArray& datos)
{
    QString texto = core::kSaltoLinea + core::kSaltoLinea;
    for (int e = 0; e < kEntradasHistorial; ++e) {
        const QByteArray entrada = datos.mid(kBytesEntrada * e, kBytesEntrada);
        if (entrada.size() < kBytesEntrada)
            break;
        auto byte = [&](int i) { return static_cast<int>(static_cast<unsigned char>(entrada.at(i))); };
        if (byte(4) == kAnoVacio)
            continue;
        texto += QLatin1Char(' ') + dos(byte(6)) + QLatin1Char('/') + dos(byte(5)) + QLatin1Char('/') + dos(byte(4)) +
                 QLatin1Char(' ') + dos(byte(7)) + QLatin1Char(':') + dos(byte(8)) + QLatin1Char(':') + dos(byte(9)) +
                 QStringLiteral("  ") + derecha8(QString::number(comms::BytesALong(entrada))) + QStringLiteral("  W.") +
                 core::kSaltoLinea + core::kSaltoLinea;
    }
    return texto;
}

QString TextoSaldo(qint32 saldo)
{
    return derecha8(QString::number(saldo)) + QStringLiteral("  W.");
}

}  // namespace quelvo::config
