// What the load-curve list gives away: CSV bytes of both windows, the tariff
// file's bytes, the stored rows (both samples of a repeated hour, in the meter's
// order) and the order-6 answer of the local XML service.
#include "readings/curve_export.h"

#include "core/program_state.h"
#include "support/program_texts.h"
#include "core/stores.h"
#include "platform/codepage.h"
#include "support/fixtures/test_database.h"
#include "support/scripted_dialogs.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::readings;

namespace {

// Text and key are both taken from the parsed time, so they always agree. The time text must
// parse, because the optional is dereferenced without a check.
FilaMuestra fila(const char* fecha, const char* valor, int posicion, const char* bruto = "1", const char* marca = "")
{
    const auto h = HoraCurva::DeTexto(QString::fromLatin1(fecha));
    FilaMuestra f;
    f.fecha = h->Texto();
    f.clave = h->Clave();
    f.hora = *h;
    f.valor = QString::fromLatin1(valor);
    f.bruto = QString::fromLatin1(bruto);
    f.marca = QString::fromLatin1(marca);
    f.posicion = posicion;
    return f;
}

// Stored curve rows of meter 7, magnitude 1: "FECHA=VALOR" ascending by time.
QStringList guardadas(QSqlDatabase db)
{
    QSqlQuery q(db);
    QStringList leidas;
    // A failed query yields one marker entry, so the comparison fails in a readable way.
    if (!q.exec(QStringLiteral("SELECT FECHA, VALOR FROM CURVACARGAS WHERE IDEQUIPO=7 AND MAGNITUD=1 ORDER BY FECHA ASC")))
        return {QStringLiteral("query failed")};
    while (q.next())
        leidas << q.value(0).toString() + u'=' + q.value(1).toString();
    return leidas;
}

QByteArray leer(const QString& ruta)
{
    QFile f(ruta);
    // A missing file reads as a marker text instead of empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class CurveExport : public ::testing::Test {
protected:
    // These four texts replace the ids in the title and column headers of the exported files. The
    // euro sign checks the CP1252 conversion, where it becomes 0x80.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        auto& t = core::programa().TextosIdioma;
        t[177] = QStringLiteral("Curva de cargas:");
        t[166] = QStringLiteral("Fecha");
        t[167] = QStringLiteral("Activa €");
        t[582] = QStringLiteral("Marca");
    }
    QString ruta(const QString& n) const { return dir_.filePath(n); }

    test::ProgramaDePrueba programa_;
    QTemporaryDir dir_;
    // Queued file paths, filter choices and box answers are consumed by each export in turn, and
    // every box shown is recorded in messages.
    test::ScriptedDialogs dialogos_;
};

TEST_F(CurveExport, CsvOfTheOrdinaryWindowUsesTheSeparators)
{
    EstadoCurva e;
    e.PrepararLista(2, 0);
    e.lista = {fila("31/03/25 02:15", "12.50", 1), fila("31/03/25 02:00", "0.00", 0, "0", "Falta")};
    // CSV0 = 1 (;), CSV1 = 2 (,), CSV2 = 5 (-), CSV3 = 0 (.)
    const web::SeparadoresCsv s{u';', u',', u'-', u'.'};
    // The header is the title plus the name, a blank line, then each column title followed by the
    // field separator. Rows are written in list order with the date, time and decimal separators
    // applied.
    EXPECT_EQ(platform::toCp1252(CsvCurva(e, QStringLiteral("Nave 1"), s)),
              QByteArray("Curva de cargas: Nave 1\r\n\r\nFecha;Activa \x80;Marca;\r\n"
                         "31-03-25 02.15;12,50;\r\n31-03-25 02.00;0,00;Falta\r\n"));

    EstadoCurva vacia;
    vacia.PrepararLista(2, 0);
    EXPECT_EQ(CsvCurva(vacia, QStringLiteral("X"), s), QStringLiteral("Curva de cargas: X\r\n\r\nFecha;Activa €;Marca;\r\n"));
}

TEST_F(CurveExport, CsvOfThe3x1WindowKeepsTheTextsAndMarksMissingSamples)
{
    EstadoCurva e(TipoCurva::TresPorUno);
    e.PrepararLista(5, 0, QStringLiteral(" Bomba"));
    // A sample not recorded and a period without consumption both read 0.00:
    // only the first is marked.
    e.lista = {fila("31/03/25 02:30", "0.00", 2, "0", "Falta"), fila("31/03/25 02:15", "12.50", 1),
               fila("31/03/25 02:00", "0.00", 0, "0")};
    // The 3x1 CSV keeps the dates, times and decimals as listed and uses ";" between fields.
    const web::SeparadoresCsv s{u',', u',', u'-', u'.'};  // not used
    EXPECT_EQ(CsvCurva(e, QStringLiteral("T"), s),
              QStringLiteral("Curva de cargas: T\r\n\r\nFecha; Bomba Activa €;Marca;\r\n"
                             "31/03/25 02:30;0.00;Falta\r\n31/03/25 02:15;12.50;\r\n31/03/25 02:00;0.00;\r\n"));
}

TEST_F(CurveExport, TariffFileBytes)
{
    EstadoCurva e;
    e.lista = {fila("31/03/25 02:15", "12.50", 0)};
    const QByteArray tar = TarCurva(e);
    // 13 bytes of head plus one 13-byte record for the single row.
    ASSERT_EQ(tar.size(), 26);
    EXPECT_EQ(tar.left(13), QByteArray("ZELMOQUELVODB"));
    EXPECT_EQ(tar.mid(13).toHex(' '), QByteArray("16 00 03 d1 db 00 00 00 d7 41 48 00 00"));

    EstadoCurva vacia;
    EXPECT_EQ(TarCurva(vacia), QByteArray("ZELMOQUELVODB"));
}

TEST_F(CurveExport, ExportCommandWritesWhatThePickedTypeSays)
{
    EstadoCurva e;
    e.PrepararLista(2, 0);
    // Newest first, with both samples of a repeated 02:00 (positions 1 and 3).
    e.lista = {fila("27/10/24 02:15", "3.00", 2), fila("27/10/24 02:00", "4.00", 3), fila("27/10/24 02:00", "2.00", 1),
               fila("27/10/24 01:45", "0.00", 0, "0", "Falta")};
    const web::SeparadoresCsv s{u';', u'.', u'/', u':'};

    // Cancelled: nothing.
    EXPECT_FALSE(ExportarCurva(e, QStringLiteral("D"), s, nullptr));

    // Tariff file (filter 2): the list is sorted ascending first, ties in bank order.
    dialogos_.filePaths.push_back(ruta(QStringLiteral("c.csv")));  // the name's extension does not decide
    // Filter index 1 chooses the tariff file, whatever extension the path has.
    dialogos_.fileFilters.push_back(1);
    QList<std::pair<int, int>> progreso;
    ASSERT_TRUE(ExportarCurva(e, QStringLiteral("D"), s, nullptr, [&](int v, int m) { progreso << std::pair{v, m}; }));
    const QByteArray tar = leer(ruta(QStringLiteral("c.csv")));
    // The head plus one record for each of the four rows.
    ASSERT_EQ(tar.size(), 13 * 5);
    EXPECT_EQ(e.lista[0].posicion, 0);
    EXPECT_EQ(e.lista[1].posicion, 1);
    EXPECT_EQ(e.lista[2].posicion, 3);
    // Record k starts at byte 13 × k, counting the head as record 0. Its value takes 4 bytes from
    // offset 9.
    EXPECT_EQ(tar.mid(13 * 2 + 9, 4).toHex(), QByteArray("40000000"));  // 2.00, the first 02:00
    EXPECT_EQ(tar.mid(13 * 3 + 9, 4).toHex(), QByteArray("40800000"));  // 4.00, the second
    EXPECT_EQ(tar.mid(13 + 9, 4).toHex(), QByteArray("00000000"));      // a missing sample is 0
    EXPECT_EQ(progreso.last(), (std::pair{4, 4}));
    EXPECT_TRUE(dialogos_.messages.empty());

    // The existing file, answer No: untouched.
    dialogos_.filePaths.push_back(ruta(QStringLiteral("c.csv")));
    dialogos_.answers.push_back(platform::BoxAnswer::No);
    EXPECT_FALSE(ExportarCurva(e, QStringLiteral("D"), s, nullptr));
    EXPECT_EQ(leer(ruta(QStringLiteral("c.csv"))), tar);
    ASSERT_EQ(dialogos_.messages.size(), 1u);
    EXPECT_EQ(dialogos_.messages[0].title, QStringLiteral("G176"));
    EXPECT_EQ(dialogos_.messages[0].text, QStringLiteral("G80"));
    EXPECT_EQ(dialogos_.messages[0].icon, platform::BoxIcon::Question);
    EXPECT_EQ(dialogos_.messages[0].defaultAnswer, platform::BoxAnswer::Yes);

    // Yes: replaced whole by the (shorter) CSV, in the list's new order.
    dialogos_.filePaths.push_back(ruta(QStringLiteral("c.csv")));
    dialogos_.fileFilters.push_back(0);
    // The old tariff file was longer. The exact byte check shows no tail of it is left.
    ASSERT_TRUE(ExportarCurva(e, QStringLiteral("D"), s, nullptr));
    EXPECT_EQ(leer(ruta(QStringLiteral("c.csv"))),
              QByteArray("Curva de cargas: D\r\n\r\nFecha;Activa \x80;Marca;\r\n27/10/24 01:45;0.00;Falta\r\n"
                         "27/10/24 02:00;2.00;\r\n27/10/24 02:00;4.00;\r\n27/10/24 02:15;3.00;\r\n"));

    // A file that cannot be written: L081, no icon.
    dialogos_.messages.clear();
    // The folder does not exist, so the file cannot be opened for writing.
    dialogos_.filePaths.push_back(ruta(QStringLiteral("missing/folder/x.csv")));
    EXPECT_FALSE(ExportarCurva(e, QStringLiteral("D"), s, nullptr));
    ASSERT_EQ(dialogos_.messages.size(), 1u);
    EXPECT_EQ(dialogos_.messages[0].text, QStringLiteral("G81"));
    EXPECT_EQ(dialogos_.messages[0].icon, platform::BoxIcon::None);
}

TEST_F(CurveExport, StoredRowsKeepBothSamplesOfTheRepeatedHourInTheirOrder)
{
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    EstadoCurva e;
    e.lista = {fila("27/10/24 02:15", "3.00", 2, "300"), fila("27/10/24 02:00", "4.00", 3, "400"),
               fila("27/10/24 02:00", "2.00", 1, "200"), fila("27/10/24 01:45", "1.00", 0, "100")};
    // Rows come out ascending by time, with ties in arrival order. Each row's value is the raw
    // text (bruto), not the scaled one.
    const auto almacen = MuestrasAlmacen(e);
    EXPECT_EQ(almacen.anterioresA2000, 0);
    // A count of zero gives an empty note.
    EXPECT_EQ(TextoMuestrasOmitidas(almacen.anterioresA2000), QString());
    const auto& filas = almacen.muestras;
    ASSERT_EQ(filas.size(), 4);
    EXPECT_EQ(filas[1].fecha, QStringLiteral("2410270200"));
    EXPECT_EQ(filas[1].valor, QStringLiteral("200"));
    EXPECT_EQ(filas[2].valor, QStringLiteral("400"));

    ASSERT_TRUE(core::GuardarCurvaCargas(bd.db(), 7, 1, filas));
    // Stored again: replaced, not doubled.
    ASSERT_TRUE(core::GuardarCurvaCargas(bd.db(), 7, 1, filas));
    EXPECT_EQ(guardadas(bd.db()), (QStringList{QStringLiteral("2410270145=100"), QStringLiteral("2410270200=200"),
                                   QStringLiteral("2410270200=400"), QStringLiteral("2410270215=300")}));
}

TEST_F(CurveExport, OrderSixAnswerFromTheList)
{
    EstadoCurva e;
    e.lista = {fila("26/10/24 23:45", "1.20", 0), fila("27/10/24 00:00", "1.25", 1), fila("27/10/24 00:15", "1.10", 2),
               fila("27/10/24 02:00", "2.00", 3), fila("27/10/24 02:00", "4.00", 4)};
    e.OrdenarNuevasPrimero();
    // The rows come out in ascending time order even though the list was sorted newest first. A
    // row shows "dd/mm" only on the first row and when the day changes; otherwise it shows a space
    // and the time.
    EXPECT_EQ(web::Web_SolicitarCurvaCargasLeida(FilasCurvaLeida(e)),
              QStringLiteral("<respuesta>   <id>6</id>   <datos>"
                             "   <d c='26/10 23:45' v='1.20' />   <d c='27/10 00:00' v='1.25' />"
                             "   <d c=' 00:15' v='1.10' />   <d c=' 02:00' v='2.00' />   <d c=' 02:00' v='4.00' />"
                             "   </datos> </respuesta>"));
}

}  // namespace

// Minutes -30, -15, 0 and 15 from 01/01/00 00:00 give two samples in 1999 and two in 2000. Only
// the last two are kept, and the 2023 rows stored before stay in the table.
TEST_F(CurveExport, SamplesBefore2000AreLeftOutAndCountedAndStoredRowsOf2023Stay)
{
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    // Three 2023 rows of meter 7, magnitude 1, which read back with the value 9.
    for (qint64 k : {2301010000LL, 2306151200LL, 2312312345LL})
        ASSERT_TRUE(bd.anadirCurva(7, k, 1, 9));
    // A meter whose clock restarted at 01/01/00: 31/12/99 23:30 to 01/01/00 00:15.
    EstadoCurva e;
    for (int i = 0; i < 4; ++i) {
        FilaMuestra f;
        f.hora = HoraCurva::DeMinutos(-30 + 15 * i);
        f.clave = f.hora.Clave();
        f.fecha = f.hora.Texto();
        f.bruto = QString::number(100 + i);
        f.valor = f.bruto;
        f.posicion = i;
        e.lista.push_back(f);
    }
    ASSERT_EQ(e.lista[0].clave, QStringLiteral("9912312330"));
    const auto almacen = MuestrasAlmacen(e);
    EXPECT_EQ(almacen.anterioresA2000, 2);
    EXPECT_EQ(TextoMuestrasOmitidas(almacen.anterioresA2000), QStringLiteral("G600: 2"));
    ASSERT_EQ(almacen.muestras.size(), 2);
    EXPECT_EQ(almacen.muestras[0].fecha, QStringLiteral("0001010000"));

    ASSERT_TRUE(core::GuardarCurvaCargas(bd.db(), 7, 1, almacen.muestras));
    // Keys come back without their leading zeros, "0001010000" as 1010000. The stored values are
    // the raw texts 102 and 103.
    EXPECT_EQ(guardadas(bd.db()), (QStringList{QStringLiteral("1010000=102"), QStringLiteral("1010015=103"),
                                   QStringLiteral("2301010000=9"), QStringLiteral("2306151200=9"),
                                   QStringLiteral("2312312345=9")}));
}
