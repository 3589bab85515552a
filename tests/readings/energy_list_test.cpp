// The energies list without its window: month rows across a year boundary, the
// column titles, what a read stores (and that a second read of the same months
// replaces the first) and the CSV file with the configured separators.
#include "readings/energy_list.h"

#include "core/program_state.h"
#include "core/stores.h"
#include "support/fixtures/test_database.h"
#include "support/marked_texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::readings;

namespace {

// Language texts "T000".."T699", so every text shows which key it came from.
using EnergyMonths = test::ConTextosMarcados;
using EnergyCsv = test::ConTextosMarcados;

// Reads the whole file, or gives a marker text when it cannot be opened, so a failed comparison
// shows which case went wrong instead of an empty array.
QByteArray leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The first row is the current month, keyed YYMM with the period text T150. Each earlier month
// gets its month text plus the year: T151 is January and T162 is December. For 31 January 2025 the
// second row is therefore 2412, "T162 2024".
TEST_F(EnergyMonths, ThirteenMonthsBackAcrossTheYear)
{
    // The third case shows that the key keeps only the last two digits of the year: December 2100
    // is 0012 and the thirteenth row is 9912.
    const struct {
        QDate hoy;
        QStringList claves;
        QStringList periodos;
    } casos[] = {
        {QDate(2025, 1, 31),
         {"2501", "2412", "2411", "2410", "2409", "2408", "2407", "2406", "2405", "2404", "2403", "2402", "2401"},
         {"T150", "T162 2024", "T161 2024", "T160 2024", "T159 2024", "T158 2024", "T157 2024", "T156 2024",
          "T155 2024", "T154 2024", "T153 2024", "T152 2024", "T151 2024"}},
        {QDate(2024, 3, 1),
         {"2403", "2402", "2401", "2312", "2311", "2310", "2309", "2308", "2307", "2306", "2305", "2304", "2303"},
         {"T150", "T152 2024", "T151 2024", "T162 2023", "T161 2023", "T160 2023", "T159 2023", "T158 2023",
          "T157 2023", "T156 2023", "T155 2023", "T154 2023", "T153 2023"}},
        {QDate(2100, 12, 15),
         {"0012", "0011", "0010", "0009", "0008", "0007", "0006", "0005", "0004", "0003", "0002", "0001", "9912"},
         {"T150", "T161 2100", "T160 2100", "T159 2100", "T158 2100", "T157 2100", "T156 2100", "T155 2100",
          "T154 2100", "T153 2100", "T152 2100", "T151 2100", "T162 2099"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.hoy.toString(Qt::ISODate).toStdString());
        // Rows come back before any read, so every value must still be empty.
        const QVector<FilaEnergias> filas = FilasEnergias(c.hoy);
        ASSERT_EQ(filas.size(), kMesesEnergia);
        for (int k = 0; k < kMesesEnergia; ++k) {
            EXPECT_EQ(filas[k].clave, c.claves[k]) << k;
            EXPECT_EQ(filas[k].periodo, c.periodos[k]) << k;
            for (const QString& v : filas[k].valores)
                EXPECT_TRUE(v.isEmpty());
        }
    }
}

// TextoMagnitud(m) is a space followed by text T142+m: magnitude 0 gives T142 and 5 gives T147.
TEST_F(EnergyMonths, TitlesFollowLineMagnitudeAndUnit)
{
    EXPECT_EQ(TextoMagnitud(0), QStringLiteral(" T142"));
    EXPECT_EQ(TextoMagnitud(5), QStringLiteral(" T147"));
    // A whole meter: no line part; the active magnitudes in kWh.
    EXPECT_EQ(TitulosEnergias(QString(), TextoMagnitud(1), 1),
              (QStringList{" T148 ", " T143 T149 kWh", " T143 T1 kWh", " T143 T2 kWh", " T143 T3 kWh",
                           " T143 T4 kWh"}));
    // A line of a 3x1 meter, reactive: kvarh.
    EXPECT_EQ(TitulosEnergias(QStringLiteral(" Kitchen"), TextoMagnitud(3), 3),
              (QStringList{" T148 ", " Kitchen T145 T149 kvarh", " Kitchen T145 T1 kvarh",
                           " Kitchen T145 T2 kvarh", " Kitchen T145 T3 kvarh", " Kitchen T145 T4 kvarh"}));
    // Across all magnitudes the unit turns to kvarh exactly when m is above 2, and stays kWh for 0
    // to 2.
    for (int m = 0; m < kMagnitudesEnergia; ++m)
        EXPECT_EQ(TitulosEnergias(QString(), TextoMagnitud(m), m).last().endsWith(QStringLiteral(" kvarh")), m > 2)
            << m;
}

TEST_F(EnergyMonths, BlocksFillTheirMonthWithTheRatio)
{
    // FilasLeidas is false while values are still empty.
    QVector<FilaEnergias> filas = FilasEnergias(QDate(2024, 6, 10));
    EXPECT_FALSE(FilasLeidas(filas));
    BloqueEnergia b;
    // Each value is the raw reading times the ratio divided by 1000, with one decimal. For
    // example, 123456 × 100 = 12345600 gives 12345.6. 4294967295 × 100 gives 429496729.5, so the
    // product must not wrap in 32 bits.
    b.valores = {123456u, 1000u, 0u, 4294967295u, 50u};
    for (int mes = 0; mes < kMesesEnergia; ++mes)
        AnotarBloque(filas, mes, b, 100);
    EXPECT_TRUE(FilasLeidas(filas));
    EXPECT_EQ(filas[3].valores, (std::array<QString, 5>{"12345.6", "100.0", "0.0", "429496729.5", "5.0"}));

    // A short answer leaves its missing values empty: the rows are then not complete.
    BloqueEnergia corto;
    // Only the first value is set: 7000 × 1 / 1000 shows as 7.0.
    corto.valores[0] = 7000u;
    AnotarBloque(filas, 12, corto, 1);
    EXPECT_EQ(filas[12].valores[0], QStringLiteral("7.0"));
    // Month indices outside 0 to kMesesEnergia−1 are ignored, both 13 and -1.
    AnotarBloque(filas, 13, b, 1);  // no such month: nothing changes
    AnotarBloque(filas, -1, b, 1);
    // Clearing a single value of a single row is enough to make FilasLeidas false.
    filas[5].valores[2].clear();
    EXPECT_FALSE(FilasLeidas(filas));
}

TEST_F(EnergyMonths, StoredRowsReplaceTheSamePeriod)
{
    // The test database is checked first, so that later failures are about the stored rows and not
    // about the setup.
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    const qint64 id = bd.anadirEquipo(test::BaseDatosPrueba::equipo(QStringLiteral("Meter")));
    ASSERT_NE(id, 0);
    // A month outside the read and another code stay as they were.
    ASSERT_TRUE(bd.anadirAcumulado(id, 2312, 0, 11));
    // 2405 lies inside the read months 2401 to 2501, so its magnitude-0 row below is replaced. Its
    // magnitude-35 row is kept.
    ASSERT_TRUE(bd.anadirAcumulado(id, 2405, 35, 22));
    ASSERT_TRUE(bd.anadirAcumulado(id, 2405, 0, 33));

    // Value i of month mes is base + 1000·mes + 150·i. For example, with base 1000 the current
    // month's tariff-1 value is 1150.
    auto lectura = [](quint32 base, quint32 relacion) {
        QVector<FilaEnergias> filas = FilasEnergias(QDate(2025, 1, 15));
        for (int mes = 0; mes < kMesesEnergia; ++mes) {
            BloqueEnergia b;
            for (int i = 0; i < kValoresBloque; ++i)
                b.valores[static_cast<std::size_t>(i)] = base + 1000u * mes + 150u * i;
            AnotarBloque(filas, mes, b, relacion);
        }
        return FilasAcumulados(filas);
    };
    const QVector<core::FilaAcumulados> primera = lectura(1000, 1);
    // Row 0 is the current month and row 12 is twelve months back, in the same order as
    // FilasEnergias.
    ASSERT_EQ(primera.size(), kMesesEnergia);
    EXPECT_EQ(primera[0].mes, QStringLiteral("2501"));
    EXPECT_EQ(primera[12].mes, QStringLiteral("2401"));
    EXPECT_EQ(primera[0].valores[1], QStringLiteral("1.2"));  // 1150 Wh: 1.15 kWh shown as 1.2
    // Rows are stored under equipment id and magnitude 0.
    ASSERT_TRUE(core::GuardarAcumulados(bd.db(), id, 0, primera));
    // Values past 2^31 tenths are kept whole.
    ASSERT_TRUE(core::GuardarAcumulados(bd.db(), id, 0, lectura(4000000000u, 5000)));

    const QString cuenta = QStringLiteral("SELECT COUNT(*) FROM ACUMULADOS WHERE IDEQUIPO=? AND MAGNITUD=?");
    // The 13 read months plus the untouched 2312 row.
    EXPECT_EQ(bd.valor(cuenta, {id, 0}).toInt(), 14);  // 13 months, and December 2023
    EXPECT_EQ(bd.valor(cuenta, {id, 35}).toInt(), 1);
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT T FROM ACUMULADOS WHERE IDEQUIPO=? AND MAGNITUD=0 AND FECHA=2312"),
                       {id}).toLongLong(),
              11);
    // 4000000000 Wh x 5000 = 20000000000 kWh, in tenths.
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT T FROM ACUMULADOS WHERE IDEQUIPO=? AND MAGNITUD=0 AND FECHA=2501"),
                       {id}).toLongLong(),
              200000000000LL);
    // Month 12 back, tariff 4: (4000000000 + 12000 + 600) Wh x 5000, rounded to tenths of a kWh.
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT T4 FROM ACUMULADOS WHERE IDEQUIPO=? AND MAGNITUD=0 AND FECHA=2401"),
                       {id}).toLongLong(),
              200000630000LL);
}

TEST_F(EnergyCsv, BytesFollowTheSeparators)
{
    // With an empty line part, the first line is T164 and the meter name joined by one space.
    const QString primera = PrimeraLineaCsvEnergias(QStringLiteral("Peñón 3"), QString());
    EXPECT_EQ(primera, QStringLiteral("T164 Peñón 3"));
    // The line part is appended after another space, and it brings its own leading space, which
    // gives three spaces in total.
    EXPECT_EQ(PrimeraLineaCsvEnergias(QStringLiteral("Bus"), QStringLiteral(" Kitchen")),
              QStringLiteral("T164 Bus   Kitchen"));

    // Titles are written as given. Only the decimal point inside values is replaced by the decimal
    // character.
    const QStringList titulos{" Period ", " Total kWh", " T1 kWh"};
    const QVector<QStringList> filas{{"Current", "1234.5", ""}, {"May 2024", "0.0", "10.25"}};
    const struct {
        QChar campo;
        QChar decimal;
        QByteArray bytes;
    } casos[] = {
        {u';', u',',
         "T164 Pe\xF1\xF3n 3\r\n\r\n Period ; Total kWh; T1 kWh;\r\nCurrent;1234,5;;\r\nMay 2024;0,0;10,25;\r\n"},
        {u'\t', u'.',
         "T164 Pe\xF1\xF3n 3\r\n\r\n Period \t Total kWh\t T1 kWh\t\r\nCurrent\t1234.5\t\t\r\nMay 2024\t0.0\t10.25\t\r\n"},
        {u',', u'.',
         "T164 Pe\xF1\xF3n 3\r\n\r\n Period , Total kWh, T1 kWh,\r\nCurrent,1234.5,,\r\nMay 2024,0.0,10.25,\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QString(c.campo).toStdString());
        const QString texto = TextoCsvEnergias(primera, titulos, filas, c.campo, c.decimal);
        // A new temporary directory for each case, so every write starts with no existing file.
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("e.csv"));
        ASSERT_TRUE(EscribirCsvEnergias(ruta, texto));
        EXPECT_EQ(leer(ruta), c.bytes);
    }
}

TEST_F(EnergyCsv, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    // A name the file system takes, but whose temporary companion is too long: the
    // write fails before the old file is touched.
    const QString ruta = dir.filePath(QString(250, QChar('e')));
    {
        // The old file is created and closed before the write is attempted.
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    EXPECT_FALSE(EscribirCsvEnergias(ruta, QStringLiteral("new\r\n")));
    EXPECT_EQ(leer(ruta), QByteArray("old"));
    // A path into a directory that does not exist must also give false.
    EXPECT_FALSE(EscribirCsvEnergias(dir.filePath(QStringLiteral("missing/e.csv")), QStringLiteral("x")));
}

}  // namespace
