/*
 * Reads, writes and programs the two-table tariff. A file read goes through readPickedIni, then
 * DosTablasDeFichero checks each key again by the rules of a typed entry. Writing puts "-" in
 * every empty position. PlanDosTablas checks the tables and packs each one with the shared
 * day-table packer. PlanTemporadas encodes the two season dates. The two Orden functions call back
 * for the window's current values only when the plan is prepared.
 */
#include "config/two_tables.h"

#include "comms/modbus_codec.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/program_state.h"
#include "core/tariff_tables.h"
#include "platform/ini_file.h"

namespace quelvo::config {

namespace {

using core::TextoIdioma;

const QString kSinEntrada = QStringLiteral("-");
constexpr int kTextoTablaDosTablas = 109;
constexpr int kTextoTemporada = 226;
constexpr int kTextoTemporadasHecho = 227;
constexpr int kTextoTemporadasFallo = 228;

QString seccion(int t)
{
    return QStringLiteral("TABLA%1").arg(t);
}

QString clave(int j)
{
    return QStringLiteral("R%1").arg(j);
}

// An entry as typed again: the same text when it keeps the rules of a typed one.
bool entradaValida(const QString& e)
{
    // The shape check comes first. The entry is then rebuilt from its time (the first five
    // characters) and its tariff (character 9). It is valid only when the rebuilt text equals the
    // original exactly.
    const auto t = FormaPeriodo(e) ? PeriodoTecleado(e.left(5), e.mid(9, 1)) : std::nullopt;
    return t && *t == e;
}

}  // namespace

LecturaDosTablas LeerFicheroDosTablas(const QString& ruta)
{
    LecturaDosTablas l;
    // A failed read returns l with the leido and motivo that readPickedIni set. A good read
    // replaces l entirely with the result of DosTablasDeFichero.
    const auto fichero = platform::readPickedIni(ruta, l.leido, l.motivo);
    return fichero ? DosTablasDeFichero(*fichero) : l;
}

LecturaDosTablas DosTablasDeFichero(const platform::IniText& fichero)
{
    LecturaDosTablas l;
    l.leido = true;
    for (int t = 0; t < kNumDosTablas; ++t) {
        QStringList& tabla = l.tablas[static_cast<size_t>(t)];
        for (int j = 0; j < core::kPeriodosPorTabla; ++j) {
            const QString v = fichero.read(seccion(t), clave(j)).trimmed();
            // Empty keys and "-" are skipped without being listed.
            if (v.isEmpty() || v == kSinEntrada)
                continue;
            // Any result of AnadirPeriodo other than Anadido (a full table or a refused entry)
            // lists the key with text 242 and leaves the table unchanged.
            const bool tomado = entradaValida(v) && AnadirPeriodo(tabla, v.left(5), v.mid(9, 1)) == ResultadoPeriodo::Anadido;
            if (!tomado)
                l.rechazadas.push_back({seccion(t), clave(j), v, kTextoPeriodoNoValido});
        }
    }
    return l;
}

bool GrabarFicheroDosTablas(const QString& ruta, const DosTablas& tablas)
{
    std::vector<platform::IniSection> secciones;
    for (int t = 0; t < kNumDosTablas; ++t) {
        platform::IniSection s{seccion(t), {}};
        const QStringList& tabla = tablas[static_cast<size_t>(t)];
        for (int j = 0; j < core::kPeriodosPorTabla; ++j)
            s.entries.emplace_back(clave(j), j < tabla.size() ? tabla[j] : kSinEntrada);
        secciones.push_back(std::move(s));
    }
    return platform::iniWriteFile(ruta, secciones);
}

PlanProgramacion PlanDosTablas(const DosTablas& tablas)
{
    PlanProgramacion plan;
    // Both tables must have entries before anything is packed.
    if (tablas[0].isEmpty() || tablas[1].isEmpty()) {
        plan.error = TextoIdioma(kTextoTablaVacia);
        return plan;
    }
    // The packer takes its tables in the shape of the shared ones.
    core::TablasDia dia;
    for (int t = 0; t < kNumDosTablas; ++t) {
        const QStringList& tabla = tablas[static_cast<size_t>(t)];
        for (qsizetype j = 0; j < tabla.size(); ++j) {
            // More entries than fit, or one that fails the typed rules, refuses the whole plan.
            // The clear also drops table 0's write when the fault is in table 1.
            if (j >= core::kPeriodosPorTabla || !entradaValida(tabla[j])) {
                plan.error = TextoIdioma(kTextoPeriodoNoValido) + core::kSaltoLinea + tabla[j];
                plan.escrituras.clear();
                return plan;
            }
            dia[static_cast<size_t>(t)][static_cast<size_t>(j)] = tabla[j];
        }
        // The frame of table t is built once its own row of dia has been filled.
        const auto trama = core::TramaTablaDia(dia, t);
        plan.escrituras.push_back(comms::FilaEscritura(kRegistrosDosTablas[static_cast<size_t>(t)], trama.value_or(QByteArray()),
                                                       comms::kIdRespuestaSinDatos,
                                                       TextoConNumero(kTextoTablaDosTablas, t + 1)));
    }
    return plan;
}

PlanProgramacion PlanTemporadas(const QString& temporada1, const QString& temporada2)
{
    PlanProgramacion plan;
    const QString temporadas[] = {temporada1, temporada2};
    for (int n = 0; n < kNumDosTablas; ++n) {
        // The season number passed is n + 1. An empty result means the date was refused, and any
        // write already queued for the other season is dropped.
        const QByteArray datos = comms::DatosPeriodoTou(temporadas[n], n + 1);
        if (datos.isEmpty()) {
            plan.error = TextoIdioma(kTextoTemporadaNoValida);
            plan.escrituras.clear();
            return plan;
        }
        plan.escrituras.push_back(comms::FilaEscritura(kRegistrosTemporadas[static_cast<size_t>(n)], datos,
                                                       comms::kIdRespuestaSinDatos, TextoConNumero(kTextoTemporada, n + 1)));
    }
    return plan;
}

OrdenProgramacion OrdenDosTablas(std::function<DosTablas()> tablas, std::function<void(bool habilitar)> botones)
{
    OrdenProgramacion o;
    o.pregunta = TextoIdioma(kTextoPreguntaDosTablas);
    // The tables are read from the window when preparar runs, not when the command is built.
    o.preparar = [tablas = std::move(tablas)] { return PlanDosTablas(tablas()); };
    o.estadoDesbloqueo = TextoIdioma(kTextoFilaDesbloqueo);
    // The same text serves as the unlock status, the success result and the failure result.
    o.textoExito = TextoIdioma(kTextoFilaDesbloqueo);
    o.textoFallo = TextoIdioma(kTextoFilaDesbloqueo);
    o.botones = std::move(botones);
    return o;
}

OrdenProgramacion OrdenTemporadas(std::function<std::array<QString, 2>()> temporadas,
                                  std::function<void(bool habilitar)> botones)
{
    OrdenProgramacion o;
    o.pregunta = TextoIdioma(kTextoPreguntaTemporadas);
    o.preparar = [temporadas = std::move(temporadas)] {
        const std::array<QString, 2> t = temporadas();
        return PlanTemporadas(t[0], t[1]);
    };
    o.estadoDesbloqueo = TextoIdioma(kTextoFilaDesbloqueo);
    o.textoExito = TextoIdioma(kTextoTemporadasHecho);
    o.textoFallo = TextoIdioma(kTextoTemporadasFallo);
    o.botones = std::move(botones);
    return o;
}

}  // namespace quelvo::config
