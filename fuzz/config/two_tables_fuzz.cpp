// The two-table tariff file and the frames of its two tables. The input is the
// bytes of a two-table file.
// Asserts: every entry taken keeps the rules of a typed one (at most 8 a table,
// in ascending order without a repeated time); writing the tables and reading
// them back gives the same tables with nothing refused; when both tables hold
// entries, the writes carry exactly their hours, minutes and tariffs, zeros after.
#include "config/two_tables.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const QByteArray bytes = in.resto();
    const QString ruta = quelvo::fuzz::EscribirTemporal(QStringLiteral("two.ini"), bytes);
    const LecturaDosTablas l = LeerFicheroDosTablas(ruta);
    const QString que = quelvo::fuzz::Hex(bytes) + QStringLiteral(" ");
    FUZZ_CHECK(l.leido, que);
    for (const QStringList& tabla : l.tablas) {
        FUZZ_CHECK(tabla.size() <= core::kPeriodosPorTabla, que);
        for (qsizetype i = 0; i < tabla.size(); ++i) {
            FUZZ_CHECK(FormaPeriodo(tabla[i]) && PeriodoTecleado(tabla[i].left(5), tabla[i].mid(9, 1)) == tabla[i],
                       que + tabla[i]);
            if (i > 0)
                FUZZ_CHECK(tabla[i - 1].left(5) < tabla[i].left(5), que + tabla.join(u','));
        }
    }

    const QString copia = quelvo::fuzz::RutaTemporal(QStringLiteral("copy.ini"));
    FUZZ_CHECK(GrabarFicheroDosTablas(copia, l.tablas), copia);
    const LecturaDosTablas otra = LeerFicheroDosTablas(copia);
    FUZZ_CHECK(otra.rechazadas.empty() && otra.tablas == l.tablas,
               que + quelvo::fuzz::Hex(quelvo::fuzz::LeerTemporal(copia)));

    const PlanProgramacion plan = PlanDosTablas(l.tablas);
    const bool vacia = l.tablas[0].isEmpty() || l.tablas[1].isEmpty();
    FUZZ_CHECK(plan.error.isEmpty() != vacia, que + plan.error);
    if (vacia)
        return 0;
    FUZZ_CHECK(plan.escrituras.size() == 2 && plan.lectura.empty(), que);
    for (size_t t = 0; t < 2; ++t) {
        const QByteArray& datos = plan.escrituras[t].datos;
        const int registro = kRegistrosDosTablas[t];
        FUZZ_CHECK(datos.left(5) == test::Bytes({registro >> 8, registro & 0xFF, 0, 12, 24}), que);
        const QStringList& tabla = l.tablas[t];
        for (int i = 0; i < core::kPeriodosPorTabla; ++i) {
            const QString p = i < tabla.size() ? tabla[i] : QString();
            const QByteArray esperado =
                p.isEmpty() ? QByteArray(3, '\0') : test::Bytes({Dos(p, 0), Dos(p, 3), p.at(9).unicode() - u'0'});
            FUZZ_CHECK(datos.mid(5 + 3 * i, 3) == esperado, que + p);
        }
    }
    return 0;
}
