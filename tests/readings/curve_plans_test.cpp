// Request plans of the load-curve windows: the exact request data, tags and
// status texts of the header, daylight-saving and sample plans, and the banks.
#include "readings/curve_plans.h"

#include "support/program_texts.h"
#include "core/settings.h"
#include "support/fixtures/test_database.h"

#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::readings;

namespace {

class CurvePlans : public ::testing::Test {
protected:

    // "function:data hex:tag:text" per row.
    static QStringList filas(const PlanCurva& p)
    {
        QStringList r;
        // Each row reads like "4:02190001:4:G279". The data's hex holds the register 0x0219 (537)
        // and then the count 0x0001, big-endian, the same layout the window test's lectura builds.
        for (const auto& f : p)
            r << QStringLiteral("%1:%2:%3:%4").arg(f.funcion).arg(QString::fromLatin1(f.datos.toHex())).arg(f.IdRespuesta).arg(f.estado);
        return r;
    }

    test::ProgramaDePrueba programa_;
};

TEST_F(CurvePlans, HeaderPlansByWindowAndModel)
{
    const QStringList comunes = {QStringLiteral("4:02190001:4:G279"), QStringLiteral("4:40000006:1:0x4000 G178")};
    // Windows 1 and 2 give only the common pair. Window 6 adds a third row, which reads register
    // 0x21C with tag 3.
    EXPECT_EQ(filas(PlanCabecera(TipoCurva::Ordinaria, 2)), comunes);
    EXPECT_EQ(filas(PlanCabecera(TipoCurva::Ordinaria, 1)), comunes);
    EXPECT_EQ(filas(PlanCabecera(TipoCurva::Ordinaria, 6)),
              comunes + QStringList{QStringLiteral("4:021c0001:3:0x21C G343")});
    // TresPorUno starts with two registers from 0x218 (536) instead of one from 0x219. This
    // matches the first request the 3x1 window test expects.
    EXPECT_EQ(filas(PlanCabecera(TipoCurva::TresPorUno, 5)),
              (QStringList{QStringLiteral("4:02180002:4:G279"), QStringLiteral("4:40000006:1:0x4000 G178")}));
}

TEST_F(CurvePlans, DaylightSavingPlan)
{
    // One register at 0x2FF (767) comes first. Then five blocks of 20 follow, from 0x300 (768),
    // 0x314 (788) and on to 0x350 (848), each starting where the last ended, with tags 10 to 14.
    EXPECT_EQ(filas(PlanCambios()),
              (QStringList{QStringLiteral("4:02ff0001:7:G191"), QStringLiteral("4:03000014:10:G192 1"),
                           QStringLiteral("4:03140014:11:G192 2"), QStringLiteral("4:03280014:12:G192 3"),
                           QStringLiteral("4:033c0014:13:G192 4"), QStringLiteral("4:03500014:14:G192 5")}));
    // The same six-register header read carries tag 5 before a read by dates and tag 1 for the
    // plain header.
    EXPECT_EQ(filas(PlanCabeceraMuestras(EtiquetaCurva::CabeceraFechas)), QStringList{QStringLiteral("4:40000006:5: G171")});
    EXPECT_EQ(filas(PlanCabeceraMuestras(EtiquetaCurva::Cabecera)), QStringList{QStringLiteral("4:40000006:1: G171")});
}

TEST_F(CurvePlans, BlocksOfTwentyFive)
{
    struct Caso {
        int primero, ultimo;
        QVector<int> cuentas;
    };
    // 16390..16415 is 26 registers, so the blocks are 25 and 1. Sixty registers give 25, 25 and
    // 10.
    const Caso casos[] = {
        {16390, 16414, {25}},
        {16390, 16415, {25, 1}},
        {20000, 20000, {1}},
        {16390, 16439, {25, 25}},
        {16390, 16390 + 59, {25, 25, 10}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ultimo - c.primero + 1);
        const auto b = PlanBloques(c.primero, c.ultimo);
        QVector<int> cuentas;
        int siguiente = c.primero;
        // Blocks must be contiguous: each one starts where the one before ended.
        for (const auto& x : b) {
            EXPECT_EQ(x.inicio, siguiente);
            siguiente += x.cuenta;
            cuentas << x.cuenta;
        }
        EXPECT_EQ(cuentas, c.cuentas);
    }
    // A whole bank of 9000 registers splits into 9000 / 25 = 360 full blocks.
    EXPECT_EQ(PlanBloques(PrimerRegistroBanco(0), UltimoRegistroBanco(0)).size(), 360);
}

// 34490..34515 is 26 registers: 0x86ba with count 25, then 0x86d3 with count 1, texted "0 / 1" and
// "1 / 1".
TEST_F(CurvePlans, SampleRowsAndTheirTexts)
{
    // Read by dates: "k / K" and tag 6; last samples: the count and tag 2.
    EXPECT_EQ(filas(PlanMuestras(34490, 34490 + 25, EtiquetaCurva::MuestrasLista)),
              (QStringList{QStringLiteral("4:86ba0019:6:0 / 1 G172"), QStringLiteral("4:86d30001:6:1 / 1 G172")}));
    // 16390..16439 gives two blocks of 25, at 0x4006 (16390) and 0x401f (16415).
    EXPECT_EQ(filas(PlanMuestras(16390, 16439, EtiquetaCurva::MuestrasCalculadas)),
              (QStringList{QStringLiteral("4:40060019:2:25G172"), QStringLiteral("4:401f0019:2:25G172")}));
}

TEST_F(CurvePlans, BanksAndRanges)
{
    // Banks are 9000 registers apart. Bank 0 covers 16390..25389, and bank 3 starts at 16390 +
    // 3·9000 = 43390.
    EXPECT_EQ(PrimerRegistroBanco(0), 16390);
    EXPECT_EQ(UltimoRegistroBanco(0), 25389);
    EXPECT_EQ(PrimerRegistroBanco(3), 43390);
    EXPECT_EQ(UltimoRegistroBanco(3), 52389);
    // Magnitude 2 from position 100.
    EXPECT_EQ(RegistrosRango(2, 100, 100).primero, 34490);
    // Line L3 of the 3x1 meter: its whole bank.
    const TramoRegistros l3 = RegistrosRango(2, 0, 8999);
    // Magnitude 2 starts at 16390 + 2·9000 = 34390. Position 100 is then 34490, and position 8999
    // is 43389.
    EXPECT_EQ(l3.primero, 34390);
    EXPECT_EQ(l3.ultimo, 43389);
    // Last 50 of 50 recorded in a bank of 9000: from the bank's first register.
    const TramoRegistros u = RegistrosUltimas(0, 50, 50, 9000);
    EXPECT_EQ(u.primero, 16390);
    EXPECT_EQ(u.ultimo, 16439);
    // More recorded than the capacity: the newest is limited to the capacity.
    const TramoRegistros c = RegistrosUltimas(1, 10, 5000, 4000);
    EXPECT_EQ(c.ultimo, 25390 + 3999);
    EXPECT_EQ(c.primero, 25390 + 3990);
}

}  // namespace

namespace {

TEST(CurveTexts, EveryTextOfTheCurveWindowsIsWordedInTheSixLanguages)
{
    // Each key n is looked up as "L" plus three digits (47 becomes "L047") in group "G" of every
    // language file.
    const int claves[] = {47,  65,  80,  81,  120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132,
                          133, 134, 135, 136, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178,
                          191, 192, 253, 279, 343, 466, 467, 468, 469, 470, 476, 477, 541, 542, 543, 544, 556,
                          582, 583};
    for (int idioma = 0; idioma < 6; ++idioma) {
        // The files are IDIOMA00.TXT to IDIOMA05.TXT, with the index padded with zeros to two
        // digits.
        const QString fichero = test::CarpetaFuentes() +
                                QStringLiteral("/data/LANG/IDIOMA%1.TXT").arg(idioma, 2, 10, QLatin1Char('0'));
        for (int n : claves) {
            SCOPED_TRACE(QStringLiteral("%1 L%2").arg(fichero).arg(n, 3, 10, QLatin1Char('0')).toStdString());
            EXPECT_FALSE(core::LeerIniFichero(QStringLiteral("G"), QStringLiteral("L%1").arg(n, 3, 10, QLatin1Char('0')),
                                              fichero)
                             .isEmpty());
        }
    }
}

}  // namespace
