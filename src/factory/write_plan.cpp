/*
 * Checks the factory window's programming choices and turns them into the write table that the
 * shared runner sends. VerificarProgramacion both validates and prepares the payloads: table
 * writes, daylight-change frames and display bytes are stored in the VerificacionProgramacion it
 * returns. Reprogramar then builds rows from those payloads and from the raw values. It starts
 * with the unlock row and follows the ticked groups in a fixed order, skipping any group whose
 * prepared payload is missing. Every write row expects an answer with no data.
 */
#include "factory/write_plan.h"

#include "comms/modbus_codec.h"
#include "config/day_tables.h"
#include "config/day_tables_programming.h"
#include "config/display_pages.h"
#include "config/programming.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "factory/read_plan.h"

#include <algorithm>
#include <array>

namespace quelvo::factory {
namespace {

inline constexpr int kTextoDesbloqueo = 108;
inline constexpr int kTextoReloj = 110;
inline constexpr int kTextoCambiosFilas = 245;
inline constexpr int kTextoCambiosAnio = 246;
inline constexpr int kTextoDisplay = 215;
inline constexpr int kTextoBorradoEnergia = 111;
inline constexpr int kTextoPrimerEventoMono = 112;  // 112..116
inline constexpr int kTextoPrimerBloqueEventos = 527;  // 527..530
inline constexpr int kTextoBorradoCurva = 117;
inline constexpr int kTextoCapacidadPassword = 118;
inline constexpr int kTextoFormatoTrama = 119;
inline constexpr int kTextoNumeroSerie = 589;

// Event clears: the five single-phase events; on the other models three lines of
// four blocks, then the maximum demands and the last voltage loss.
inline constexpr int kEventosMono = 5;
// Event registers sit 16 apart: on the single-phase model, kRegistroEventosMono + 16n for n 0..4;
// otherwise block 1040 gives 1040, 1056 and 1072 for lines L1..L3. Four blocks times three lines,
// plus three final registers, makes 15 rows.
inline constexpr int kSaltoEvento = 16;
inline constexpr std::array<int, 4> kBloquesEventos{1040, 1088, 1136, 1200};
inline constexpr int kLineas = 3;
inline constexpr std::array<int, 3> kEventosFinales{1184, 1248, 1264};
// The final events reuse texts 114..116, the same numbers as the last three single-phase texts.
inline constexpr int kTextoPrimerEventoFinal = 114;  // 114..116

// A whole number made of ASCII digits only, up to `maximo`; nullopt for an empty
// text, a sign, a point, a letter or a larger value.
std::optional<qint64> cifras(const QString& texto, qint64 maximo)
{
    const QString t = texto.trimmed();
    // Eighteen digits always stay below the qint64 limit of about 9.22e18, so toLongLong cannot
    // overflow before the comparison with `maximo`.
    if (t.isEmpty() || t.size() > 18 || !std::all_of(t.begin(), t.end(), core::CifraAscii))
        return std::nullopt;
    const qint64 n = t.toLongLong();
    return n <= maximo ? std::optional<qint64>(n) : std::nullopt;
}

comms::FilaPeticion escritura(int registro, const QByteArray& valores, const QString& estado)
{
    // Write rows carry kIdRespuestaSinDatos, so no decoder branch receives their answers.
    return comms::FilaEscritura(registro, valores, comms::kIdRespuestaSinDatos, estado);
}

comms::FilaPeticion palabra(int registro, qint64 valor, const QString& estado)
{
    // The value is turned into register bytes by comms::EnteroABytes.
    return escritura(registro, comms::EnteroABytes(valor), estado);
}

QByteArray bytesReloj(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    QByteArray b;
    // Six bytes in order: year % 100, month, day, hour, minute and second; each is below 100, so
    // it fits in a char.
    for (int v : {d.year() % 100, d.month(), d.day(), h.hour(), h.minute(), h.second()})
        b.append(static_cast<char>(v));
    return b;
}

// Appends a fault to the joined texts: each fault starts on a line of its own.
void anadir(QString& fallos, const QString& texto)
{
    // Empty texts add nothing, so fault-free checks leave no blank lines.
    if (texto.isEmpty())
        return;
    // A break is added only when the text so far does not already end with one, so each fault
    // starts its own line without doubled breaks.
    if (!fallos.isEmpty() && !fallos.endsWith(core::kSaltoLinea))
        fallos += core::kSaltoLinea;
    fallos += texto;
}

}  // namespace

QString VerificarTablasAntesEnviar(const core::TablasDia& tablas, const config::Textos& textos)
{
    QString texto;
    for (int t = 0; t < core::kNumTablasDia; ++t)
        if (tablas[static_cast<std::size_t>(t)][0].trimmed().size() != 10)
            texto += textos(config::kTextoPrimeraTabla + t) + core::kSaltoLinea;
    return texto;
}

QString CrearTramaFechasCambio(const QStringList& filas, std::optional<config::TramasFechasCambio>& tramas,
                               const config::Textos& textos)
{
    const QString guion = QStringLiteral(" - ");
    // Exactly kFilasCambio rows are required, and the message shows the count found.
    if (filas.size() != config::kFilasCambio)
        return guion + textos(config::kTextoNoSon25Filas) + QStringLiteral(" (%1)").arg(filas.size()) +
               core::kSaltoLinea;
    std::vector<config::FechaCambio> fechas;
    for (const QString& fila : filas) {
        const auto f = config::LeerFilaFabrica(fila);
        // A row is refused when it does not parse, and also when formatting the parsed row with
        // FilaFabrica does not give back the same text.
        if (!f || config::FilaFabrica(*f) != fila)
            return guion + textos(config::kTextoFilaNoValida) + QChar(' ') + fila + core::kSaltoLinea;
        fechas.push_back(*f);
    }
    const config::ResultadoTramasCambio r = config::CrearTramasFechasCambio(fechas);
    // With no frames, the fault is kTextoAniosNoConsecutivos itself, not a text number looked up
    // through `textos`.
    if (!r.tramas)
        return kTextoAniosNoConsecutivos + core::kSaltoLinea;
    // `tramas` is set only on success, so Reprogramar skips the change rows when it is empty.
    tramas = r.tramas;
    return {};
}

QString CrearTramaDisplay(const QStringList& paginas, int indiceModelo, QByteArray& bytes,
                          const config::Textos& textos)
{
    // The page limit depends on the model; an empty list and a list over the limit are each
    // refused.
    const int limite = config::FormatoDisplayModelo(indiceModelo).MaxRegistrosDisplay;
    if (paginas.isEmpty())
        return textos(kTextoSinPaginas) + QStringLiteral(" Display");
    if (paginas.size() > limite)
        return textos(config::kTextoLimitePaginas) + QChar(' ') + QString::number(limite);
    QString sinCodigo;
    const std::optional<QByteArray> b = config::BytesDePaginas(paginas, indiceModelo, &sinCodigo);
    if (!b)
        return textos(config::kTextoPaginaSinCodigo) + QChar(' ') + sinCodigo;
    // The bytes are appended to what `bytes` already holds; VerificarProgramacion passes an empty
    // array.
    bytes += *b;
    return {};
}

VerificacionProgramacion VerificarProgramacion(const ValoresProgramacion& v, const ListasFabrica& listas,
                                               const core::TablasDia& tablas, const core::Festivos& festivos,
                                               const config::Textos& textos)
{
    VerificacionProgramacion r;
    // With nothing ticked, the only fault is kTextoSinOpciones, and no other check runs.
    if (std::none_of(v.marcas.begin(), v.marcas.end(), [](bool b) { return b; })) {
        r.fallos = kTextoSinOpciones;
        return r;
    }
    if (Marcado(v.marcas, GrupoEscritura::Tablas)) {
        const QString vacias = VerificarTablasAntesEnviar(tablas, textos);
        anadir(r.fallos, vacias);
        // The tariff plan is built only when every table passed the length check; its writes are
        // kept even when it reports an error.
        if (vacias.isEmpty()) {
            const config::PlanProgramacion plan = config::PlanTablasTarifas(tablas, festivos);
            anadir(r.fallos, plan.error);
            r.escriturasTablas = plan.escrituras;
        }
    }
    if (Marcado(v.marcas, GrupoEscritura::Cambios))
        anadir(r.fallos, CrearTramaFechasCambio(listas.LstCambiosFecha, r.tramasCambio, textos));
    if (Marcado(v.marcas, GrupoEscritura::Display))
        anadir(r.fallos, CrearTramaDisplay(listas.LstDisplayProgramados, v.indiceModelo, r.bytesDisplay, textos));
    // The password and serial number must be plain digits no greater than their maximums.
    if (Marcado(v.marcas, GrupoEscritura::Password) && !cifras(v.TxtNuevoPassword, kPasswordMaximo))
        anadir(r.fallos, kTextoErrorPassword);
    if (Marcado(v.marcas, GrupoEscritura::NumeroSerie) && !cifras(v.TxtSerialNumber, kNumeroSerieMaximo))
        anadir(r.fallos, kTextoErrorNumeroSerie);
    return r;
}

comms::TablaPeticiones Reprogramar(const ValoresProgramacion& v, const VerificacionProgramacion& c,
                                   const config::Textos& textos)
{
    // Every write plan starts with the unlock row, whatever groups are ticked.
    comms::TablaPeticiones plan{config::FilaDesbloqueo(textos(kTextoDesbloqueo))};
    auto marcado = [&v](GrupoEscritura g) { return Marcado(v.marcas, g); };

    if (marcado(GrupoEscritura::Reloj))
        plan.push_back(escritura(config::kRegistroReloj, bytesReloj(v.ahora), textos(kTextoReloj)));
    if (marcado(GrupoEscritura::Tablas)) {
        // The same writes as the configuration window's, with this window's texts.
        for (std::size_t i = 0; i < c.escriturasTablas.size(); ++i) {
            comms::FilaPeticion f = c.escriturasTablas[i];
            const int n = static_cast<int>(i);
            f.estado = n < core::kNumTablasDia ? textos(config::kTextoPrimeraTabla + n)
                                               : config::TextoFestivosMes(n - core::kNumTablasDia + 1, textos);
            plan.push_back(f);
        }
    }
    if (marcado(GrupoEscritura::Cambios) && c.tramasCambio) {
        const config::TramasFechasCambio& t = *c.tramasCambio;
        // Frames 1..kNumTramasCambio-1 go first, with texts numbered from 1; frame 0 goes last, to
        // the year register.
        for (int b = 1; b < config::kNumTramasCambio; ++b)
            plan.push_back(escritura(config::kRegistrosTramasCambio[static_cast<std::size_t>(b)],
                                     t[static_cast<std::size_t>(b)],
                                     textos(kTextoCambiosFilas) + QStringLiteral(" %1").arg(b)));
        plan.push_back(escritura(config::kRegistroAnioCambio, t[0], textos(kTextoCambiosAnio)));
    }
    // An empty byte array from a failed or skipped check sends no display row.
    if (marcado(GrupoEscritura::Display) && !c.bytesDisplay.isEmpty())
        plan.push_back(escritura(config::kRegistroDisplay, c.bytesDisplay, textos(kTextoDisplay)));
    if (marcado(GrupoEscritura::BorradoEnergia))
        plan.push_back(palabra(kRegistroBorradoEnergiaEscritura, kBorradoEnergia, textos(kTextoBorradoEnergia)));
    if (marcado(GrupoEscritura::BorradoEventos)) {
        // The single-phase model clears five events; every other model clears the 15 registers of
        // the block and final tables.
        if (core::EsModelo(v.indiceModelo, core::Modelo::Monofasico7315)) {
            for (int n = 0; n < kEventosMono; ++n)
                plan.push_back(palabra(config::kRegistroEventosMono + kSaltoEvento * n, 0,
                                       textos(kTextoPrimerEventoMono + n)));
        } else {
            for (std::size_t b = 0; b < kBloquesEventos.size(); ++b)
                for (int l = 0; l < kLineas; ++l)
                    plan.push_back(palabra(kBloquesEventos[b] + kSaltoEvento * l, 0,
                                           textos(kTextoPrimerBloqueEventos + static_cast<int>(b)) +
                                               QStringLiteral(" L%1").arg(l + 1)));
            for (std::size_t e = 0; e < kEventosFinales.size(); ++e)
                plan.push_back(palabra(kEventosFinales[e], 0, textos(kTextoPrimerEventoFinal + static_cast<int>(e))));
        }
    }
    if (marcado(GrupoEscritura::BorradoCurva)) {
        // The two TresPorUno models get no period write; every model gets its sample register set
        // to 0.
        if (!core::EsModelo(v.indiceModelo, core::Modelo::TresPorUno8422) &&
            !core::EsModelo(v.indiceModelo, core::Modelo::TresPorUno8421)) {
            // The clamp keeps the period table's index in range, so -1 reads entry 0.
            const int i = std::clamp(v.LstTipoCurva, 0, static_cast<int>(kPeriodosCurvaFabrica.size()) - 1);
            plan.push_back(palabra(kRegistroCurvaPeriodo, kPeriodosCurvaFabrica[static_cast<std::size_t>(i)],
                                   textos(kTextoBorradoCurva)));
        }
        plan.push_back(palabra(config::kRegistroMuestrasCurva, 0, textos(kTextoBorradoCurva)));
    }
    if (marcado(GrupoEscritura::CapacidadCurva))
        plan.push_back(palabra(kRegistroCurvaCapacidad, kCapacidadCurva, textos(kTextoCapacidadPassword)));
    if (marcado(GrupoEscritura::Password)) {
        // A password that fails the digit check falls back to 0 here, since cifras is parsed
        // again.
        comms::FilaPeticion fila = palabra(kRegistroPassword, cifras(v.TxtNuevoPassword, kPasswordMaximo).value_or(0),
                                           textos(kTextoCapacidadPassword));
        fila.secreto = true;  // the trace shows the new password masked
        plan.push_back(fila);
    }
    if (marcado(GrupoEscritura::FormatoTrama))
        plan.push_back(palabra(kRegistroFormatoTrama, std::clamp(v.CboSetting2, 0, kIndiceAjusteMaximo),
                               textos(kTextoFormatoTrama)));
    if (marcado(GrupoEscritura::NumeroSerie))
        plan.push_back(escritura(config::kRegistroNumeroSerie,
                                 comms::NumeroABytes4(static_cast<double>(
                                     cifras(v.TxtSerialNumber, kNumeroSerieMaximo).value_or(0))),
                                 textos(kTextoNumeroSerie)));
    // Rows run in the order the groups are tested above, after the unlock row.
    return plan;
}

}  // namespace quelvo::factory
