#include "config/day_tables.h"

#include "config/config_test_support.h"
#include "core/tariff_tables.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::config;

namespace {

class DayTables : public ::testing::Test {
protected:
    void SetUp() override { test::TextosQueSeNombran(); }
};

TEST_F(DayTables, TypedPeriodChecks)
{
    struct Case {
        const char* hora;
        const char* tarifa;
        const char* expected;  // nullptr: refused
    };
    const Case cases[] = {
        {"24:00", "1", "24:00 - T1"},  // the last start of a day
        {"00:00", "4", "00:00 - T4"},
        {" 08:30 ", " 2 ", "08:30 - T2"},
        {"07: 5", "3", "07:05 - T3"},  // a blank in the minute reads as its digit
        {"24:30", "1", nullptr},
        {"24:01", "1", nullptr},
        {"23:60", "1", nullptr},
        {"25:00", "1", nullptr},
        {"7:00", "1", nullptr},        // four characters
        {"07.00", "1", nullptr},
        {"-1:00", "1", nullptr},
        {"08:30", "0", nullptr},
        {"08:30", "5", nullptr},
        {"08:30", "", nullptr},
        {"08:30", "12", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hora) + " / " + c.tarifa);
        const auto p = PeriodoTecleado(QString::fromLatin1(c.hora), QString::fromLatin1(c.tarifa));
        if (c.expected)
            EXPECT_EQ(p.value_or(QStringLiteral("refused")), QString::fromLatin1(c.expected));
        else
            EXPECT_FALSE(p.has_value()) << p->toStdString();
    }
}

TEST_F(DayTables, PeriodsReplaceTheSameStartAndStopAtEight)
{
    QStringList tabla;
    ASSERT_EQ(AnadirPeriodo(tabla, "22:00", "2"), ResultadoPeriodo::Anadido);
    ASSERT_EQ(AnadirPeriodo(tabla, "00:00", "3"), ResultadoPeriodo::Anadido);
    ASSERT_EQ(AnadirPeriodo(tabla, "08:00", "1"), ResultadoPeriodo::Anadido);
    EXPECT_EQ(tabla, (QStringList{"00:00 - T3", "08:00 - T1", "22:00 - T2"}));
    QString entrado;
    ASSERT_EQ(AnadirPeriodo(tabla, "08:00", "4", &entrado), ResultadoPeriodo::Anadido);
    EXPECT_EQ(entrado, "08:00 - T4");
    EXPECT_EQ(tabla, (QStringList{"00:00 - T3", "08:00 - T4", "22:00 - T2"}));

    for (const char* h : {"01:00", "02:00", "03:00", "04:00", "05:00"})
        ASSERT_EQ(AnadirPeriodo(tabla, h, "1"), ResultadoPeriodo::Anadido);
    ASSERT_EQ(tabla.size(), 8);
    const QStringList lleno = tabla;
    EXPECT_EQ(AnadirPeriodo(tabla, "23:00", "1"), ResultadoPeriodo::TablaLlena);
    EXPECT_EQ(AnadirPeriodo(tabla, "23:60", "1"), ResultadoPeriodo::NoValido);
    EXPECT_EQ(tabla, lleno);
    // A full table still takes a period whose start time it holds.
    EXPECT_EQ(AnadirPeriodo(tabla, "05:00", "2"), ResultadoPeriodo::Anadido);
    EXPECT_EQ(tabla.size(), 8);
    EXPECT_TRUE(tabla.contains("05:00 - T2"));
    EXPECT_FALSE(tabla.contains("05:00 - T1"));
}

TEST_F(DayTables, TypedHolidayChecks)
{
    struct Case {
        const char* fecha;
        bool valid;
    };
    const Case cases[] = {
        {"31/12/25", true},  {"29/02/**", true},  {"29/02/28", true},   // 2028 is a leap year
        {" 01/05/99 ", true}, {"14/01/14", true},
        {"29/02/25", false}, {"31/04/25", false}, {"00/01/25", false}, {"01/13/25", false},
        {"01/00/25", false}, {"01/01/13", false}, {"01.01/25", false}, {"01/01.25", false},
        {"1/01/25", false},  {"1*/01/25", false}, {"01/01/*", false},  {"01/01/2*", false},
        {"", false},
        // Digits of other scripts are no digits: "1٠" would be shown and day 1 programmed.
        {"1٠/01/**", false}, {"01/٠١/25", false}, {"01/01/٣٠", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fecha);
        EXPECT_EQ(FestivoTecleado(QString::fromUtf8(c.fecha)).has_value(), c.valid);
    }
    EXPECT_EQ(FestivoTecleado(" 01/05/99 ").value_or(""), "01/05/99");
}

TEST_F(DayTables, HolidayListKeepsKeyOrderAndTheWildcardRule)
{
    // The first entry goes in as it is.
    QStringList l = AnadirFestivo({}, "06/01/30");
    EXPECT_EQ(l, QStringList{"06/01/30"});
    // From the second on: key order (year, month, day), wildcard dates first.
    l = AnadirFestivo(l, "01/05/29");
    l = AnadirFestivo(l, "25/12/**");
    l = AnadirFestivo(l, "02/01/30");
    EXPECT_EQ(l, (QStringList{"25/12/**", "01/05/29", "02/01/30", "06/01/30"}));
    // A date already in the list stays once.
    EXPECT_EQ(AnadirFestivo(l, "01/05/29"), l);

    // A dated entry under a wildcard date of the same day and month is dropped.
    EXPECT_EQ(AnadirFestivo({"05/01/**"}, "05/01/30"), QStringList{"05/01/**"});
    // A wildcard date replaces the dated entries of its day and month.
    EXPECT_EQ(AnadirFestivo({"05/01/30", "05/01/31", "06/01/30"}, "05/01/**"),
              (QStringList{"05/01/**", "06/01/30"}));
}

TEST_F(DayTables, WildcardRuleHasNoCap)
{
    QStringList l;
    for (int mes = 1; mes <= 6; ++mes)
        for (int dia = 1; dia <= 28; ++dia)
            l = AnadirFestivo(l, QStringLiteral("%1/%2/**").arg(dia, 2, 10, QChar('0')).arg(mes, 2, 10, QChar('0')));
    ASSERT_EQ(l.size(), 168);
    // The wildcard date of 28 June is the 168th; its dated entry is still dropped.
    const QStringList despues = AnadirFestivo(l, "28/06/30");
    EXPECT_EQ(despues, l);
    QStringList claves{"300628", "**0628", "300627"};
    for (int k = 0; k < 150; ++k)
        claves << QStringLiteral("**%1").arg(k + 100, 4, 10, QChar('0'));
    ReajustarComodinesEnFechas(claves);
    EXPECT_FALSE(claves.contains("300628"));
    EXPECT_TRUE(claves.contains("300627"));
}

TEST_F(DayTables, CopyOfTheWeekdayTables)
{
    ContenidoTablas c;
    c.tablas[0] = {"00:00 - T1", "08:00 - T2"};
    c.tablas[1] = {"00:00 - T3"};
    c.tablas[6] = {"12:00 - T4"};
    IgualarTablasLV(c);
    for (size_t t = 2; t < 8; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(c.tablas[t], c.tablas[t % 2]);
    }
    // An empty weekday summer table empties the summer tables.
    c.tablas[0].clear();
    IgualarTablasLV(c);
    EXPECT_TRUE(c.tablas[2].isEmpty() && c.tablas[4].isEmpty() && c.tablas[6].isEmpty());
    EXPECT_EQ(c.tablas[7], QStringList{"00:00 - T3"});
}

TEST_F(DayTables, FillingFromTheSharedTables)
{
    core::TablasDia tablas;
    core::Festivos festivos;
    tablas[3][0] = "22:00 - T2";
    tablas[3][1] = "9:00 - T1";  // not a period
    tablas[3][5] = "00:00 - T3";
    festivos[1][0] = "300106";
    festivos[1][1] = "**0106";
    festivos[5][0] = "290501";
    festivos[12][24] = "**1225";
    festivos[2][0] = "2902";  // not a key
    const ContenidoTablas c = ContenidoDeTablas(tablas, festivos);
    EXPECT_EQ(c.tablas[3], (QStringList{"00:00 - T3", "22:00 - T2"}));
    EXPECT_TRUE(c.tablas[0].isEmpty());
    // Key order, the wildcard date first, no wildcard rule.
    EXPECT_EQ(c.festivos, (QStringList{"06/01/**", "25/12/**", "01/05/29", "06/01/30"}));
}

TEST_F(DayTables, AcceptRefusals)
{
    ContenidoTablas c;
    for (auto& t : c.tablas)
        t = QStringList{"00:00 - T1"};
    EXPECT_EQ(ErroresAceptar(c), "");

    c.tablas[5].clear();
    c.tablas[0].clear();
    EXPECT_EQ(ErroresAceptar(c), "L499\r\nL504\r\n");

    for (auto& t : c.tablas)
        t = QStringList{"00:00 - T1"};
    // 27 in May listed first, then 26 in March: months are named as they reach 26.
    for (int d = 1; d <= 27; ++d)
        c.festivos << QStringLiteral("%1/05/**").arg(d, 2, 10, QChar('0'));
    for (int d = 1; d <= 26; ++d)
        c.festivos << QStringLiteral("%1/03/30").arg(d, 2, 10, QChar('0'));
    EXPECT_EQ(ErroresAceptar(c), "L508  L155, L153, \r\n");

    // 25 in a month is allowed; a month that is not 1..12 is named.
    ContenidoTablas d;
    for (auto& t : d.tablas)
        t = QStringList{"00:00 - T1"};
    for (int k = 1; k <= 25; ++k)
        d.festivos << QStringLiteral("%1/03/30").arg(k, 2, 10, QChar('0'));
    EXPECT_EQ(ErroresAceptar(d), "");
    d.festivos << "01/13/30";
    EXPECT_EQ(ErroresAceptar(d), "L490 01/13/30\r\n");
}

TEST_F(DayTables, HandOverAndTheFramesItGives)
{
    ContenidoTablas c;
    c.tablas[0] = {"00:00 - T3", "08:00 - T1", "22:00 - T2"};
    c.tablas[7] = {"24:00 - T4"};
    c.festivos = {"25/12/**", "06/01/30", "01/01/30", "31/01/99"};
    core::TablasDia tablas;
    core::Festivos festivos;
    tablas[0][5] = "12:00 - T1";  // replaced by the hand-over
    festivos[7][0] = "**0707";
    GuardarEnTablas(c, tablas, festivos);

    EXPECT_EQ(tablas[0][0], "00:00 - T3");
    EXPECT_EQ(tablas[0][2], "22:00 - T2");
    EXPECT_TRUE(tablas[0][5].isEmpty());
    EXPECT_EQ(festivos[1][0], "300106");
    EXPECT_EQ(festivos[1][1], "300101");
    EXPECT_EQ(festivos[1][2], "990131");
    EXPECT_EQ(festivos[12][0], "**1225");
    EXPECT_TRUE(festivos[7][0].isEmpty());

    EXPECT_EQ(core::TramaTablaDia(tablas, 0).value_or(""), test::Bytes({0, 0, 3, 8, 0, 1, 22, 0, 2}, 24));
    EXPECT_EQ(core::TramaTablaDia(tablas, 7).value_or(""), test::Bytes({24, 0, 4}, 24));
    EXPECT_EQ(core::TramaTablaDia(tablas, 3).value_or(""), QByteArray(24, '\0'));
    EXPECT_EQ(core::TramaFestivosMes(festivos, 1).value_or(""), test::Bytes({6, 30, 1, 30, 31, 99}, 50));
    EXPECT_EQ(core::TramaFestivosMes(festivos, 12).value_or(""), test::Bytes({25, 255}, 50));
    EXPECT_EQ(core::TramaFestivosMes(festivos, 2).value_or(""), QByteArray(50, '\0'));

    // Filled back, the editor shows the same work.
    EXPECT_EQ(ContenidoDeTablas(tablas, festivos).tablas, c.tablas);
}

TEST_F(DayTables, TablesFileRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tablas.ini");
    ContenidoTablas c;
    c.tablas[0] = {"00:00 - T3", "08:00 - T1"};
    c.tablas[5] = {"24:00 - T4"};
    c.festivos = {"25/12/**", "01/05/29", "06/01/30"};
    ASSERT_TRUE(GrabarFicheroTablas(path, c));
    const QByteArray written = test::LeerFichero(path);
    EXPECT_TRUE(written.startsWith("[T0]\r\nC0=00:00 - T3\r\nC1=08:00 - T1\r\nC2=-\r\n"));
    EXPECT_TRUE(written.contains("[T5]\r\nC0=24:00 - T4\r\nC1=-\r\n"));
    EXPECT_TRUE(written.endsWith("[F]\r\nN=3\r\nF000=25/12/**\r\nF001=01/05/29\r\nF002=06/01/30\r\n"));
    EXPECT_EQ(written.count("=-\r\n"), 64 - 3);

    const LecturaTablas l = LeerFicheroTablas(path);
    EXPECT_TRUE(l.leido);
    EXPECT_TRUE(l.rechazadas.empty());
    EXPECT_EQ(l.contenido.tablas, c.tablas);
    EXPECT_EQ(l.contenido.festivos, c.festivos);

    // Saving a shorter list over a longer file leaves no key of the old one.
    ContenidoTablas corto = c;
    corto.festivos = {"01/01/**"};
    ASSERT_TRUE(test::EscribirFichero(path, written + "[F]\r\nF099=01/02/30\r\n[OTRA]\r\nX=1\r\n"));
    ASSERT_TRUE(GrabarFicheroTablas(path, corto));
    EXPECT_FALSE(test::LeerFichero(path).contains("F001"));
    EXPECT_FALSE(test::LeerFichero(path).contains("OTRA"));
    EXPECT_FALSE(LeerFicheroTablas(dir.filePath("missing.ini")).leido);
    EXPECT_FALSE(GrabarFicheroTablas(dir.filePath("no/such/folder.ini"), c));
}

TEST_F(DayTables, HandEditedTablesFileIsCheckedLikeTyping)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a mano.ini");
    // Windows-1252 with comments in Spanish, as a spreadsheet or Notepad leaves it.
    ASSERT_TRUE(test::EscribirFichero(path, platform::toCp1252(QString::fromUtf8(
                       "; Tablas de días laborables, año 2030\r\n"
                       "[t0]\r\nc0=22:00 - T2\r\nC1= 08:00 - T1 \r\nC2=25:00 - T1\r\nC3=08:00 - T3\r\n"
                       "C4=8:00 - T1\r\nC5=-\r\nC6=24:30 - T2\r\nC7=10:00 - T5\r\n"
                       "[T1]\r\nC0=hh:mm - Tx\r\n"
                       "[F]\r\nN=9\r\n; festivos\r\nF000=06/01/30\r\nF001=31/04/30\r\nF002=06/01/**\r\n"
                       "F003=01/13/30\r\nF004=01/01/13\r\nF005=Año nuevo\r\nF006=29/02/**\r\nF008=29/02/30\r\n"))));
    const LecturaTablas l = LeerFicheroTablas(path);
    ASSERT_TRUE(l.leido);
    // The later period of a start time replaces the earlier one.
    EXPECT_EQ(l.contenido.tablas[0], (QStringList{"08:00 - T3", "22:00 - T2"}));
    EXPECT_TRUE(l.contenido.tablas[1].isEmpty());
    // The wildcard date takes the dated one of its day.
    EXPECT_EQ(l.contenido.festivos, (QStringList{"06/01/**", "29/02/**"}));
    std::vector<std::string> rechazadas;
    for (const auto& r : l.rechazadas)
        rechazadas.push_back(QStringLiteral("%1 %2=%3 L%4").arg(r.seccion, r.clave, r.valor).arg(r.texto).toStdString());
    EXPECT_EQ(rechazadas, (std::vector<std::string>{
                              "T0 C2=25:00 - T1 L242", "T0 C4=8:00 - T1 L242", "T0 C6=24:30 - T2 L242",
                              "T0 C7=10:00 - T5 L242", "T1 C0=hh:mm - Tx L242", "F F001=31/04/30 L490",
                              "F F003=01/13/30 L490", "F F004=01/01/13 L490",
                              QString::fromUtf8("F F005=Año nuevo L490").toStdString(),
                              "F F008=29/02/30 L490"}));
}

TEST_F(DayTables, HolidayCountOfTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("n.ini");
    QByteArray text = "[F]\r\nN=500\r\n";
    for (int k = 0; k < 310; ++k)
        text += QStringLiteral("F%1=%2/%3/**\r\n")
                    .arg(k, 3, 10, QChar('0'))
                    .arg(k % 28 + 1, 2, 10, QChar('0'))
                    .arg(k / 28 + 1, 2, 10, QChar('0'))
                    .toLatin1();
    ASSERT_TRUE(test::EscribirFichero(path, text));
    // N above 300 reads F000..F299: the dates of months 1..11 (28 a month, 308 in
    // the file) stop at F299, the 20th of November.
    const LecturaTablas l = LeerFicheroTablas(path);
    EXPECT_EQ(l.contenido.festivos.size(), 300);
    EXPECT_EQ(l.contenido.festivos.last(), "20/11/**");
    ASSERT_TRUE(test::EscribirFichero(path, "[F]\r\nN=2\r\nF000=01/01/**\r\nF001=02/01/**\r\nF002=03/01/**\r\n"));
    EXPECT_EQ(LeerFicheroTablas(path).contenido.festivos, (QStringList{"01/01/**", "02/01/**"}));
}

}  // namespace

namespace {

// Every text the editor, its programming and the daylight-saving dialog show is
// worded in the six delivered languages.
TEST(DeliveredLanguageFiles, WordEveryTextOfTheDialogs)
{
    const QString carpeta = qEnvironmentVariable("QUELVO_SOURCE_DIR") + QStringLiteral("/data/LANG/");
    std::vector<int> textos{29,  30,  65,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,
                            81,  82,  83,  84,  85,  86,  87,  88,  89,  108, 198, 227, 228, 242, 243, 244,
                            253, 258, 303, 304, 306, 508, 537, 538, 539, 540};
    for (int n = 151; n <= 162; ++n)
        textos.push_back(n);
    for (int n = 478; n <= 490; ++n)
        textos.push_back(n);
    for (int n = 499; n <= 506; ++n)
        textos.push_back(n);
    for (int idioma = 0; idioma < 6; ++idioma) {
        const QString fichero = carpeta + QStringLiteral("IDIOMA%1.TXT").arg(idioma, 2, 10, QChar('0'));
        for (int n : textos) {
            SCOPED_TRACE(QStringLiteral("%1 L%2").arg(fichero).arg(n).toStdString());
            EXPECT_FALSE(platform::iniRead(fichero, "G", QStringLiteral("L%1").arg(n, 3, 10, QChar('0'))).isEmpty());
        }
    }
}

}  // namespace
