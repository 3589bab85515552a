/*
 * Reads and writes the factory window's production settings as text keys through the reader and
 * writer functions it is given. It also builds the lists of serial settings and curve periods the
 * window offers, and checks the connection fields before a run. Reading moves each stored value
 * into its range, with a fixed fallback for each key, while writing stores the values back
 * unchanged. Two private helpers parse numbers: indiceGuardado takes whatever core::ValorNumerico
 * yields, and enteroEnRango takes plain digits only.
 */
#include "factory/factory_window_settings.h"

#include "core/meter_kinds.h"
#include "core/numbers.h"
#include "core/program_state.h"

#include <optional>

namespace quelvo::factory {

namespace {

// The check accepts ports 1..16, but a saved port must lie in 1..15, so a port of 16 passes
// FallosConexion yet reloads as "2".
constexpr int kDireccionMaxima = 247;
constexpr int kPuertoMaximo = 16;
constexpr int kPuertoMaximoGuardado = 15;

const QString kClaveVelocidad = QStringLiteral("VEL1");
const QString kClaveFormato = QStringLiteral("VEL2");
const QString kClaveModelo = QStringLiteral("MODELO");
const QString kClaveDireccion = QStringLiteral("DIRECCION");
const QString kClavePuerto = QStringLiteral("PUERTO");
// The fallback text for both the address and the port.
const QString kPorDefecto = QStringLiteral("2");

// A list index kept as text: its numeric value when it lies in 0..maximo,
// else `fuera`.
int indiceGuardado(const QString& texto, int maximo, int fuera)
{
    const double v = core::ValorNumerico(texto);
    // A fraction inside the range is truncated by the cast, so "1.5" with maximo 2 gives 1, while
    // 2.5 is above 2 and gives `fuera`.
    return v >= 0 && v <= maximo ? static_cast<int>(v) : fuera;
}

// A whole number written with digits only (blanks around it allowed) within
// minimo..maximo; nothing otherwise.
std::optional<int> enteroEnRango(const QString& texto, int minimo, int maximo)
{
    const QString t = texto.trimmed();
    // Nine digits at most is 999,999,999, which always fits in an int, so toInt below cannot
    // overflow.
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    // Only digits pass, so "+5", "-1" and "1.0" are all refused.
    for (QChar c : t)
        if (!core::CifraAscii(c))
            return std::nullopt;
    const int v = t.toInt();
    if (v < minimo || v > maximo)
        return std::nullopt;
    return v;
}

}  // namespace

QStringList ListaAjustesSerie()
{
    QStringList l;
    // One entry for each element of kAjustesSerieFabrica, in its order, so list indexes match the
    // table's.
    for (const char* a : kAjustesSerieFabrica)
        l << QLatin1String(a);
    return l;
}

QStringList ListaTiposCurva()
{
    return {QStringLiteral("No Definido"), QStringLiteral(" 5 min."), QStringLiteral("15 min."),
            QStringLiteral("30 min."), QStringLiteral("60 min.")};
}

int MinutosTipoCurva(int indice)
{
    // Out-of-range indexes, including -1 from an empty combo box, give 0, and FallosConexion reads
    // 0 as "no period".
    return indice >= 0 && indice < static_cast<int>(kPeriodosCurvaFabrica.size())
               ? kPeriodosCurvaFabrica[static_cast<size_t>(indice)]
               : 0;
}

AjustesProduccion LeerAjustesProduccion(const LectorIni& leer, int numModelos)
{
    AjustesProduccion a;
    // VEL1 falls back to kIndiceAjusteMaximo, while VEL2 below falls back to 0.
    a.VEL1 = indiceGuardado(leer(kSeccionProduccion, kClaveVelocidad), kIndiceAjusteMaximo, kIndiceAjusteMaximo);
    a.VEL2 = indiceGuardado(leer(kSeccionProduccion, kClaveFormato), kIndiceAjusteMaximo, 0);
    // The upper bound is numModelos itself, so MODELO may equal the number of models.
    a.MODELO = indiceGuardado(leer(kSeccionProduccion, kClaveModelo), numModelos, 0);
    const QString direccion = leer(kSeccionProduccion, kClaveDireccion);
    // The key's own text is kept, surrounding blanks included, not the parsed number; only a
    // failed parse replaces it.
    a.DIRECCION = enteroEnRango(direccion, 1, kDireccionMaxima) ? direccion : kPorDefecto;
    const QString puerto = leer(kSeccionProduccion, kClavePuerto);
    a.PUERTO = enteroEnRango(puerto, 1, kPuertoMaximoGuardado) ? puerto : kPorDefecto;
    return a;
}

bool GrabarAjustesProduccion(const EscritorIni& escribir, const AjustesProduccion& a, QString* motivo)
{
    // All five keys go through a single EscribirClaves call in this order, and its result and
    // `motivo` are passed back as they are.
    return core::EscribirClaves(escribir,
                                {{kSeccionProduccion, kClaveVelocidad, QString::number(a.VEL1)},
                                 {kSeccionProduccion, kClaveFormato, QString::number(a.VEL2)},
                                 {kSeccionProduccion, kClaveModelo, QString::number(a.MODELO)},
                                 {kSeccionProduccion, kClaveDireccion, a.DIRECCION},
                                 {kSeccionProduccion, kClavePuerto, a.PUERTO}},
                                motivo);
}

QString FallosConexion(const CamposConexion& c, const std::function<QString(int)>& textos)
{
    QString fallos;
    auto linea = [&](int n) { fallos += textos(n) + core::kSaltoLinea; };
    // Each failing field appends its text followed by a line break, so the result is empty only
    // when every check passes.
    if (!enteroEnRango(c.direccion, 1, kDireccionMaxima))
        linea(kTextoDireccion);
    if (!enteroEnRango(c.puerto, 1, kPuertoMaximo))
        linea(kTextoPuerto);
    if (c.modelo <= 0)
        linea(kTextoModelo);
    // The period is needed only when the program button clears the load curve on a model other
    // than TresPorUno8421; for example, period index 0 gives 0 minutes and adds the fault.
    if (c.programar && c.borrarCurva && !core::EsModelo(c.modelo, core::Modelo::TresPorUno8421) &&
        MinutosTipoCurva(c.tipoCurva) == 0)
        linea(kTextoTipoCurva);
    return fallos;
}

}  // namespace quelvo::factory
