// The tariff tables file and the typed periods and holidays of the day-table
// editor, then the hand-over to the shared tables and the frames written to the
// meter. The input is a typed hour, tariff and holiday (each up to a NUL byte),
// then the bytes of a tables file.
// Asserts: a typed period or holiday that is taken reads back the same and is
// made of digits; what the file gives is what typing gives (at most 8 periods a
// table, in ascending order without a repeated start; holidays once each, in
// key order, without a dated one that a wildcard covers); writing it and reading
// it back gives the same tables with nothing refused; the frames of the shared
// tables carry exactly the hours, minutes, tariffs, days and years shown.
#include "config/day_tables.h"
#include "core/tariff_tables.h"
#include "support/reference_frames.h"
#include "support/fuzz_input.h"
#include "support/temp_file.h"

using namespace quelvo::config;
using quelvo::fuzz::FuzzInput;
namespace core = quelvo::core;
namespace test = quelvo::test;

namespace {

int Dos(const QString& t, qsizetype i)
{
    return (t.at(i).unicode() - u'0') * 10 + (t.at(i + 1).unicode() - u'0');
}

bool Cifras(const QString& t)
{
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void ComprobarPeriodo(const QString& p)
{
    FUZZ_CHECK(FormaPeriodo(p) && Cifras(p.left(2)) && Cifras(p.mid(3, 2)) && Cifras(p.mid(9, 1)), p);
    FUZZ_CHECK(PeriodoTecleado(p.left(5), p.mid(9, 1)) == p, p);
    FUZZ_CHECK(p.left(5) <= QStringLiteral("24:00") && Dos(p, 3) <= 59 && p.at(9) >= u'1' && p.at(9) <= u'4', p);
}

void ComprobarFestivo(const QString& f)
{
    FUZZ_CHECK(FormaFestivo(f) && Cifras(f.left(2)) && Cifras(f.mid(3, 2)), f);
    FUZZ_CHECK(f.mid(6, 2) == QStringLiteral("**") || (Cifras(f.mid(6, 2)) && Dos(f, 6) >= 14), f);
    FUZZ_CHECK(FestivoTecleado(f) == f, f);
}

void ComprobarContenido(const ContenidoTablas& c, const QString& que)
{
    for (const QStringList& tabla : c.tablas) {
        FUZZ_CHECK(tabla.size() <= core::kPeriodosPorTabla, que);
        for (qsizetype i = 0; i < tabla.size(); ++i) {
            ComprobarPeriodo(tabla[i]);
            if (i > 0)
                FUZZ_CHECK(tabla[i - 1].left(5) < tabla[i].left(5), que + tabla.join(u','));
        }
    }
    QStringList claves;
    for (const QString& f : c.festivos) {
        ComprobarFestivo(f);
        claves << ClaveFestivo(f);
    }
    for (qsizetype i = 1; i < claves.size(); ++i)
        FUZZ_CHECK(claves[i - 1] < claves[i], que + claves.join(u','));
    for (const QString& k : claves)
        if (!k.startsWith(QStringLiteral("**")))
            FUZZ_CHECK(!claves.contains(QStringLiteral("**") + k.right(4)), que + claves.join(u','));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const QString hora = in.textoHasta('\0');
    const QString tarifa = in.textoHasta('\0');
    const QString fecha = in.textoHasta('\0');
    if (const auto p = PeriodoTecleado(hora, tarifa))
        ComprobarPeriodo(*p);
    if (const auto f = FestivoTecleado(fecha))
        ComprobarFestivo(*f);

    const QByteArray bytes = in.resto();
    const QString ruta = quelvo::fuzz::EscribirTemporal(QStringLiteral("tables.TXT"), bytes);
    const LecturaTablas l = LeerFicheroTablas(ruta);
    const QString que = quelvo::fuzz::Hex(bytes) + QStringLiteral(" ");
    FUZZ_CHECK(l.leido, que);
    ComprobarContenido(l.contenido, que);

    const QString copia = quelvo::fuzz::RutaTemporal(QStringLiteral("copy.TXT"));
    FUZZ_CHECK(GrabarFicheroTablas(copia, l.contenido), copia);
    const LecturaTablas otra = LeerFicheroTablas(copia);
    FUZZ_CHECK(otra.rechazadas.empty() && otra.contenido.tablas == l.contenido.tablas &&
                   otra.contenido.festivos == l.contenido.festivos,
               que + quelvo::fuzz::Hex(quelvo::fuzz::LeerTemporal(copia)));

    // The hand-over and the frames of every table and month.
    core::TablasDia tablas;
    core::Festivos festivos;
    GuardarEnTablas(l.contenido, tablas, festivos);
    for (int t = 0; t < core::kNumTablasDia; ++t) {
        const std::optional<QByteArray> trama = core::TramaTablaDia(tablas, t);
        const QStringList& tabla = l.contenido.tablas[static_cast<size_t>(t)];
        FUZZ_CHECK(trama && trama->size() == core::kLongitudTramaTablaDia, que);
        for (int i = 0; i < core::kPeriodosPorTabla; ++i) {
            const QString p = i < tabla.size() ? tabla[i] : QString();
            const QByteArray esperado =
                p.isEmpty() ? QByteArray(3, '\0') : test::Bytes({Dos(p, 0), Dos(p, 3), p.at(9).unicode() - u'0'});
            FUZZ_CHECK(trama->mid(3 * i, 3) == esperado, que + p);
        }
    }
    std::array<int, 13> enMes{};
    for (const QString& f : l.contenido.festivos)
        ++enMes[static_cast<size_t>(Dos(f, 3))];
    bool caben = true;
    for (int m = 1; m <= 12; ++m) {
        const std::optional<QByteArray> trama = core::TramaFestivosMes(festivos, m);
        FUZZ_CHECK(trama && trama->size() == core::kLongitudTramaFestivos, que);
        caben = caben && enMes[static_cast<size_t>(m)] <= core::kFestivosPorMes;
        int j = 0;
        for (const QString& f : l.contenido.festivos) {
            if (Dos(f, 3) != m || j >= core::kFestivosPorMes)
                continue;
            const int anio = f.mid(6, 2) == QStringLiteral("**") ? 255 : Dos(f, 6);
            FUZZ_CHECK(trama->mid(2 * j, 2) == test::Bytes({Dos(f, 0), anio}), que + f);
            ++j;
        }
    }
    if (caben) {
        const ContenidoTablas vuelta = ContenidoDeTablas(tablas, festivos);
        FUZZ_CHECK(vuelta.tablas == l.contenido.tablas && vuelta.festivos == l.contenido.festivos, que);
    }
    return 0;
}
