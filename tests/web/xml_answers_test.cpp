// Answers of the local XML service, compared in full against hand-written texts.
#include "web/web_fixture.h"

#include "core/settings.h"

#include <QSqlQuery>

using namespace quelvo;
using namespace quelvo::web;
using quelvo::test::WebMundo;

namespace {

// Runs requests straight through ServicioXml, with no socket, against the data, texts and prices
// that WebMundo provides.
class XmlAnswers : public WebMundo {
protected:
    RespuestaServicio pedir(const QString& texto)
    {
        return servicio_.procesa(texto);
    }
    // Built from the fixture's servicios(), so its answers read the fixture's database, price
    // array and text lists.
    ServicioXml servicio_{servicios()};
};

// The three monthly rows of meter 1 from 11/23 to 01/24. Orders 3 and 7 must both give them; f is
// the yyMM key and d the month shown as MM/yy.
const QString kMesesEsperados =
    QStringLiteral("     <r f='2311' d='11/23' at='1000.0' a1='400.0' a2='300.0' a3='200.0' a4='100.0' />\r"
                   "     <r f='2312' d='12/23' at='1012.5' a1='405.0' a2='303.5' a3='202.5' a4='101.5' />\r"
                   "     <r f='2401' d='01/24' at='900.0' a1='300.0' a2='300.0' a3='200.0' a4='100.0' />\r");

TEST_F(XmlAnswers, MeterListEscapesDescriptionsAndPadsThePicture)
{
    EXPECT_EQ(pedir(peticion(QStringLiteral("2"))).texto, test::kEquiposEsperados);
}

// Order 7 gives the same text as order 3 and also fills the CSV export. With the fixture's
// separators it uses a decimal comma and "-" in dates, so 1000.0 becomes "1000,0" and 11/23
// becomes "11-23".
TEST_F(XmlAnswers, MonthlyEnergiesInRangeWithAndWithoutExport)
{
    const auto r = pedir(peticion(QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("202311"),
                                  QStringLiteral("202401"), QStringLiteral("0")));
    EXPECT_EQ(r.texto, QStringLiteral("<respuesta>\r   <id>3</id>\r   <datos>\r") + kMesesEsperados +
                           QStringLiteral("   </datos>\r </respuesta>\r"));
    EXPECT_TRUE(r.exportacion.csv.isEmpty());

    const auto e = pedir(peticion(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("202311"),
                                  QStringLiteral("202401"), QStringLiteral("0")));
    EXPECT_EQ(e.texto, QStringLiteral("<respuesta>\r   <id>7</id>\r   <datos>\r") + kMesesEsperados +
                           QStringLiteral("   </datos>\r </respuesta>\r"));
    // The header cells come from the fixture's text list, whose entries read as W followed by
    // their number. "W62 n" repeats one text with the tariff number.
    EXPECT_EQ(e.exportacion.csv, QStringLiteral("W16;W23;W62 1;W62 2;W62 3;W62 4\r\n"
                                                "11-23;1000,0;400,0;300,0;200,0;100,0\r\n"
                                                "12-23;1012,5;405,0;303,5;202,5;101,5\r\n"
                                                "01-24;900,0;300,0;300,0;200,0;100,0\r\n"));
    // Monthly exports carry no tariff file flag. Only order 8 of the load-curve exports sets it.
    EXPECT_FALSE(e.exportacion.conTarificacion);
}

// With the range reduced to one month, order 3 gives that month's single row. The increment export
// (order 0) has no second month to subtract from, so it gives no rows and no CSV, even with four
// valid prices.
TEST_F(XmlAnswers, OneMonthGivesOneMonthlyRowAndNoIncrement)
{
    const auto r = pedir(peticion(QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("202312"),
                                  QStringLiteral("202312"), QStringLiteral("10")));
    EXPECT_EQ(r.texto, QStringLiteral("<respuesta>\r   <id>3</id>\r   <datos>\r"
                                      "     <r f='2312' d='12/23' at='0.7' a1='0.7' a2='0.7' a3='0.7' a4='0.7' />\r"
                                      "   </datos>\r </respuesta>\r"));
    const auto i = pedir(peticion(QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("202312"),
                                  QStringLiteral("202312"), QStringLiteral("10"), QStringLiteral("1%2D1%2D1%2D1")));
    EXPECT_EQ(i.texto, QStringLiteral("<respuesta>\r   <id>0</id>\r   <datos>\r   </datos>\r </respuesta>\r"));
    EXPECT_TRUE(i.exportacion.csv.isEmpty());
}

TEST_F(XmlAnswers, IncrementsWithCostsIncludingAClearedMeter)
{
    // The price parameter is percent-encoded: %2E is "." and %2D separates the four tariffs,
    // giving 0.1, 0.2, 0.3 and 0.25. The second price uses the lowercase "%2e", and precios[2] =
    // 0.2 below shows that it is decoded too.
    const auto r = pedir(peticion(QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("202311"),
                                  QStringLiteral("202401"), QStringLiteral("0"),
                                  QStringLiteral("0%2E1%2D0%2e2%2D0%2E3%2D0%2E25")));
    // Each r row is the difference between consecutive months. For example 1012.5 − 1000.0 = 12.5
    // and 405 − 400 = 5.0. Each m row multiplies these by the prices: 5.0·0.1 = 0.50, 3.5·0.2 =
    // 0.70, 2.5·0.3 = 0.75 and 1.5·0.25 = 0.375, shown as 0.38, with a total of 2.325 shown as
    // 2.33. From 12/23 to 01/24 tariff 1 falls from 405 to 300, so that row is negative: −105.0,
    // and −10.50 in cost.
    const QString filas =
        QStringLiteral("     <r f='2' d='11/23 - 12/23' c='11/23' at='12.5' a1='5.0' a2='3.5' a3='2.5' a4='1.5' />\r"
                       "     <m f='2' d='11/23 - 12/23' c='11/23' at='2.33' a1='0.50' a2='0.70' a3='0.75' a4='0.38' />\r"
                       "     <r f='3' d='12/23 - 01/24' c='12/23' at='-112.5' a1='-105.0' a2='-3.5' a3='-2.5' a4='-1.5' />\r"
                       "     <m f='3' d='12/23 - 01/24' c='12/23' at='-12.33' a1='-10.50' a2='-0.70' a3='-0.75' a4='-0.38' />\r");
    EXPECT_EQ(r.texto, QStringLiteral("<respuesta>\r   <id>9</id>\r   <datos>\r") + filas +
                           QStringLiteral("   </datos>\r </respuesta>\r"));
    // Order 9 also keeps the accepted prices in the fixture's array, in indices 1 to 4. Index 0 is
    // not a tariff.
    const auto& precios = precios_;
    EXPECT_FLOAT_EQ(precios[1], 0.1f);
    EXPECT_FLOAT_EQ(precios[2], 0.2f);
    EXPECT_FLOAT_EQ(precios[3], 0.3f);
    EXPECT_FLOAT_EQ(precios[4], 0.25f);

    const auto e = pedir(peticion(QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("202311"),
                                  QStringLiteral("202401"), QStringLiteral("0"),
                                  QStringLiteral("0%2E1%2D0%2E2%2D0%2E3%2D0%2E25")));
    // The increment export puts the cost columns first, then an empty cell, then the energy
    // columns, all in the fixture's decimal-comma format. Its date cells keep the "MM/yy - MM/yy"
    // label.
    EXPECT_EQ(e.exportacion.csv,
              QStringLiteral("W16;W23 €;W62 1;W62 2;W62 3;W62 4;;W23 kW;W62 1;W62 2;W62 3;W62 4\r\n"
                             "11/23 - 12/23;2,33;0,50;0,70;0,75;0,38;;12,5;5,0;3,5;2,5;1,5\r\n"
                             "12/23 - 01/24;-12,33;-10,50;-0,70;-0,75;-0,38;;-112,5;-105,0;-3,5;-2,5;-1,5\r\n"));
}

// Three prices instead of four: the answer carries the message in a mal element before an empty
// datos.
TEST_F(XmlAnswers, RefusedPricesGiveTheMessageAndNoRows)
{
    const auto r = pedir(peticion(QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("202311"),
                                  QStringLiteral("202401"), QStringLiteral("0"), QStringLiteral("1%2D2%2D3")));
    EXPECT_EQ(r.texto, QStringLiteral("<respuesta>\r   <id>9</id>\r"
                                      "   <mal>Error al procesar los precios de tarifas</mal>\r"
                                      "   <datos>\r   </datos>\r </respuesta>\r"));
}

TEST(XmlText, EscapedForAttributesAndTexts)
{
    // Each of the five XML special characters becomes its entity, so the result fits both inside
    // quoted attributes and inside element text.
    EXPECT_EQ(EscaparXml(QStringLiteral("a'b\"c<d>e&f")), QStringLiteral("a&apos;b&quot;c&lt;d&gt;e&amp;f"));
    // The control character \x01 becomes a space, while the tab and the non-ASCII é pass through
    // unchanged.
    EXPECT_EQ(EscaparXml(QStringLiteral("x\x01y\tz\u00e9")), QStringLiteral("x y\tz\u00e9"));
}

// Each row starts from prices 9, 9, 9, 9, so the untouched tariffs show which values the check
// stored. A wrong count of fields (three or five) stores none of them. Otherwise each valid field
// is stored even when another field is refused.
TEST(PriceCheck, TableOfParameterTexts)
{
    struct Caso {
        const char* parametro;
        const char* mensaje;
        std::array<float, 4> precios;  // after the check, from 9, 9, 9, 9
    };
    // Only the encoded %2D separates fields, so a literal "-" is a sign (−1 is accepted). "1." and
    // " .5 " with spaces parse. An empty field, 0, 6, 5.01 and "1E1" are refused. In "1-6-3-X"
    // both 6 and X are refused, and the message names tariff 4.
    const Caso casos[] = {
        {"1%2E5%2D2%2D0%2E5%2D5", "", {1.5f, 2.0f, 0.5f, 5.0f}},
        {"1%2D2%2D3", "Error al procesar los precios de tarifas", {9, 9, 9, 9}},
        {"1%2D2%2D3%2D4%2D5", "Error al procesar los precios de tarifas", {9, 9, 9, 9}},
        {"1%2D0%2D3%2D4", "Valor incorrecto precio tarifa 2", {1, 9, 3, 4}},
        {"1%2D6%2D3%2DX", "Valor incorrecto precio tarifa 4", {1, 9, 3, 9}},
        {"-1%2D1%2E%2D %2E5 %2D2", "", {-1.0f, 1.0f, 0.5f, 2.0f}},
        {"%2D1%2D1%2D1", "Valor incorrecto precio tarifa 1", {9, 1, 1, 1}},
        {"5%2E01%2D1%2D1%2D1E1", "Valor incorrecto precio tarifa 4", {9, 1, 1, 9}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.parametro);
        // Index 0 is set to 0 and never compared, since the check only fills tariffs 1 to 4.
        std::array<float, 5> precios{0, 9, 9, 9, 9};
        EXPECT_EQ(VerificarValoresPrecioTarifas(QString::fromLatin1(c.parametro), precios), QString::fromLatin1(c.mensaje));
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(precios[k + 1], c.precios[k]) << "tariff " << k + 1;
    }
}

// Load-curve text has no CR after its opening parts but one after each row. The c label shows the
// full date on the first row and when the day changes, and only the time otherwise.
TEST_F(XmlAnswers, LoadCurveLabelsTotalRatioAndDivisor)
{
    const auto r = pedir(peticion(QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("20240115"),
                                  QStringLiteral("20240116"), QStringLiteral("0")));
    // The total adds the shown values, 12.50 + 0.15 + 0.05 = 12.70, and prints one decimal.
    EXPECT_EQ(r.texto,
              QStringLiteral("<respuesta>   <id>4</id>   <datos>"
                             "     <r f='2401152345' d='15/01/24 23:45' c='15/01/24 23:45' v='12.50' />\r"
                             "     <r f='2401160000' d='16/01/24 00:00' c='16/01/24 00:00' v='0.15' />\r"
                             "     <r f='2401160015' d='16/01/24 00:15' c='00:15' v='0.05' />\r"
                             "   </datos>   <total> TOTAL: 12.7</total> </respuesta>"));
    // Transformer meter with ratio 0 stored: VALOR / 1000, halves rounded away from zero.
    const auto t = pedir(peticion(QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("20240116"),
                                  QStringLiteral("20240116"), QStringLiteral("0")));
    EXPECT_EQ(t.texto, QStringLiteral("<respuesta>   <id>4</id>   <datos>"
                                      "     <r f='2401160000' d='16/01/24 00:00' c='16/01/24 00:00' v='1.24' />\r"
                                      "   </datos>   <total> TOTAL: 1.2</total> </respuesta>"));
}

// The added sample is meter 2's only one in the range, at magnitude 3, with value 0. A curve whose
// values add up to zero ends with no total element.
TEST_F(XmlAnswers, LoadCurveValuesSummingToZeroHaveNoTotal)
{
    // The arguments are the meter, the yyMMddhhmm key, the magnitude and the stored value, as the
    // request below for meter 2 and magnitude 3 reads them back.
    ASSERT_TRUE(bd_.anadirCurva(2, 2401160000LL, 3, 0));
    const auto r = pedir(peticion(QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("20240116"),
                                  QStringLiteral("20240116"), QStringLiteral("3")));
    EXPECT_EQ(r.texto, QStringLiteral("<respuesta>   <id>4</id>   <datos>"
                                      "     <r f='2401160000' d='16/01/24 00:00' c='16/01/24 00:00' v='0.00' />\r"
                                      "   </datos> </respuesta>"));
}

// Orders 8 and 10 are export forms of the load curve. Their text holds one fixed placeholder row
// instead of the samples, and the samples go to the CSV and to the binary tariff file.
TEST_F(XmlAnswers, LoadCurveExportsKeepPlaceholderRowCsvAndTariffFile)
{
    for (const char* orden : {"8", "10"}) {
        SCOPED_TRACE(orden);
        const auto r = pedir(peticion(QString::fromLatin1(orden), QStringLiteral("1"), QStringLiteral("20240115"),
                                      QStringLiteral("20240116"), QStringLiteral("0")));
        EXPECT_EQ(r.texto, QStringLiteral("<respuesta>   <id>%1</id>   <datos><r f='1602150715' d=' ' c=' ' v=' ' />"
                                          "   </datos> </respuesta>").arg(QString::fromLatin1(orden)));
        // With the fixture's separators, dates use "-" and times "*". The values keep two decimals
        // with a decimal comma.
        EXPECT_EQ(r.exportacion.csv, QStringLiteral("W16;W17\r\n"
                                                    "15-01-24 23*45;12,50\r\n"
                                                    "16-01-24 00*00;0,15\r\n"
                                                    "16-01-24 00*15;0,05\r\n"));
        // Both orders build the tariff file, but only order 8 marks the export as carrying it.
        EXPECT_EQ(r.exportacion.conTarificacion, QByteArray(orden) == "8");
        // Magic, then one record per sample: 240115 23:45 12.5 / 240116 00:00 0.15 / 240116 00:15 0.05.
        const QByteArray esperado = QByteArray("ZELMOQUELVODB") +
                                    QByteArray::fromHex("61 0003A9F3 00000929 41480000"
                                                        "31 0003A9F4 00000000 3E19999A"
                                                        "D8 0003A9F4 0000000F 3D4CCCCD");
        // Compared as spaced hex so that a failure shows which byte differs.
        EXPECT_EQ(r.exportacion.tar.toHex(' '), esperado.toHex(' '));
    }
    // No samples: nothing to save, no placeholder row.
    const auto v = pedir(peticion(QStringLiteral("8"), QStringLiteral("1"), QStringLiteral("20230101"),
                                  QStringLiteral("20230102"), QStringLiteral("0")));
    // An empty range gives plain empty datos, without the placeholder row that orders 8 and 10
    // otherwise put in the text.
    EXPECT_EQ(v.texto, QStringLiteral("<respuesta>   <id>8</id>   <datos>   </datos> </respuesta>"));
    EXPECT_TRUE(v.exportacion.csv.isEmpty());
}

// Order 6 reads the last curve from the source registered for the current window kind. The source
// lists rows newest first, and the answer gives them oldest first.
TEST_F(XmlAnswers, LastReadCurveFromTheWindowChosenByTheCurveKind)
{
    curvasLeidas_.FijarFuente(kVentanaCurvaOrdinaria, [] {
        return QVector<FilaCurvaLeida>{{QStringLiteral("16/01/24 00:15"), QStringLiteral("0.05")},
                                       {QStringLiteral("16/01/24 00:00"), QStringLiteral("0.15")},
                                       {QStringLiteral("15/01/24 23:45"), QStringLiteral("1<2")}};
    });
    // These labels drop the year, and a row on the same day as the one before shows only its time,
    // after a space. Values are escaped, as "1<2" shows.
    EXPECT_EQ(pedir(peticion(QStringLiteral("6"))).texto,
              QStringLiteral("<respuesta>   <id>6</id>   <datos>"
                             "   <d c='15/01 23:45' v='1&lt;2' />   <d c='16/01 00:00' v='0.15' />"
                             "   <d c=' 00:15' v='0.05' />   </datos> </respuesta>"));
    curvasLeidas_.FijarTipoVentana(kVentanaCurva3x1);  // the 3x1 window registered nothing: its empty list
    EXPECT_EQ(pedir(peticion(QStringLiteral("6"))).texto,
              QStringLiteral("<respuesta>   <id>6</id>   <datos>   </datos> </respuesta>"));
}

// Order 1 sends the page texts by number, except 37 to 42, which become Acu elements. It adds
// comma-ended lists of texts 43–49 (d98) and 50–61 (d99), s and m elements for the same texts, and
// the four prices with six decimals.
TEST_F(XmlAnswers, PageTextsAndPrices)
{
    // A page text set in the fixture must come out escaped like any other.
    textosWeb_[5] = QStringLiteral("A&B<");
    const QString t = pedir(peticion(QStringLiteral("1"))).texto;
    EXPECT_TRUE(t.startsWith(QStringLiteral("<respuesta><id>1</id><datos><d0>W0</d0><d1>W1</d1>")));
    EXPECT_TRUE(t.contains(QStringLiteral("<d5>A&amp;B&lt;</d5>")));
    EXPECT_TRUE(t.contains(QStringLiteral("<d35>W35</d35><d36>W36</d36><d62>W62</d62>")));
    EXPECT_TRUE(t.contains(QStringLiteral("<d68>W68</d68><d98>W43,W44,W45,W46,W47,W48,W49,</d98>"
                                          "<d99>W50,W51,W52,W53,W54,W55,W56,W57,W58,W59,W60,W61,</d99>"
                                          "<Acu>W37</Acu><Acu>W38</Acu><Acu>W39</Acu><Acu>W40</Acu><Acu>W41</Acu><Acu>W42</Acu>"
                                          "<s>W43</s>")));
    EXPECT_TRUE(t.contains(QStringLiteral("<s>W49</s><m>W50</m>")));
    EXPECT_TRUE(t.endsWith(QStringLiteral("<m>W61</m><p1>0.150000</p1><p2>0.150000</p2><p3>0.150000</p3>"
                                          "<p4>0.150000</p4></datos></respuesta>")));
    EXPECT_FALSE(t.contains(QStringLiteral("<d37>")));
    // Unlike the data answers, this answer has no CR anywhere.
    EXPECT_FALSE(t.contains(u'\r'));
}

// Any id, date or magnitude that is not plain digits, and an empty id, must yield the empty answer
// of its order rather than any rows.
TEST_F(XmlAnswers, HostileParametersReachNoQuery)
{
    struct Caso {
        QString orden, id, desde, hasta, magnitud;
    };
    // The empty answer of order 3: id and empty datos, in the CR-separated form of the monthly
    // answers.
    const QString vacio3 = QStringLiteral("<respuesta>\r   <id>3</id>\r   <datos>\r   </datos>\r </respuesta>\r");
    const Caso casos[] = {
        {QStringLiteral("3"), QStringLiteral("1 OR 1=1"), QStringLiteral("202311"), QStringLiteral("202401"), QStringLiteral("0")},
        {QStringLiteral("3"), QStringLiteral("1;DELETE FROM ACUMULADOS"), QStringLiteral("202311"), QStringLiteral("202401"), QStringLiteral("0")},
        {QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("20'311"), QStringLiteral("202401"), QStringLiteral("0")},
        {QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("202311"), QStringLiteral("202401"), QStringLiteral("0 OR 1")},
        {QStringLiteral("3"), QStringLiteral(""), QStringLiteral("202311"), QStringLiteral("202401"), QStringLiteral("0")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id.toStdString() + " | " + c.desde.toStdString() + " | " + c.magnitud.toStdString());
        EXPECT_EQ(pedir(peticion(c.orden, c.id, c.desde, c.hasta, c.magnitud)).texto, vacio3);
    }
    // A quote in the load-curve date gives an empty text for order 4 and for the export order 8,
    // with no CSV.
    for (const QString& orden : {QStringLiteral("4"), QStringLiteral("8")}) {
        const auto r = pedir(peticion(orden, QStringLiteral("1"), QStringLiteral("2024011'"), QStringLiteral("20240116"),
                                      QStringLiteral("0")));
        EXPECT_EQ(r.texto, QStringLiteral("<respuesta>   <id>%1</id>   <datos>   </datos> </respuesta>").arg(orden));
        EXPECT_TRUE(r.exportacion.csv.isEmpty());
    }
    // The table still holds the fixture's five rows, so no statement carried in a parameter ran.
    EXPECT_EQ(bd_.valor(QStringLiteral("SELECT COUNT(*) FROM ACUMULADOS")).toInt(), 5);
    // The order text is placed escaped in the answer.
    EXPECT_EQ(pedir(peticion(QStringLiteral("2'<>"))).texto.section(u'\r', 1, 1), QStringLiteral("   <id>2&apos;&lt;&gt;</id>"));
}

// Keys stored as integers lose their leading zero (912, 912312345). The answers pad them back to
// four and to ten digits.
TEST_F(XmlAnswers, DatesBefore2010KeepTheirLeadingZero)
{
    ASSERT_TRUE(bd_.anadirAcumulado(2, 912, 0, 10, 0, 0, 0, 0));
    ASSERT_TRUE(bd_.anadirCurva(2, 912312345LL, 0, 100));
    EXPECT_EQ(pedir(peticion(QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("200912"),
                             QStringLiteral("200912"), QStringLiteral("0"))).texto,
              QStringLiteral("<respuesta>\r   <id>3</id>\r   <datos>\r"
                             "     <r f='0912' d='12/09' at='1.0' a1='0.0' a2='0.0' a3='0.0' a4='0.0' />\r"
                             "   </datos>\r </respuesta>\r"));
    EXPECT_EQ(pedir(peticion(QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("20091231"),
                             QStringLiteral("20091231"), QStringLiteral("0"))).texto,
              QStringLiteral("<respuesta>   <id>4</id>   <datos>"
                             "     <r f='0912312345' d='31/12/09 23:45' c='31/12/09 23:45' v='1.00' />\r"
                             "   </datos>   <total> TOTAL: 1.0</total> </respuesta>"));
}

// The delivered settings file gives CSV files that a spreadsheet opens as columns:
// ";" between fields, "." as decimal point, "/" in dates and ":" in times.
TEST_F(XmlAnswers, ExportWithTheDeliveredSettingsOpensAsSemicolonColumns)
{
    // The global program settings are saved, replaced by the delivered INI file for the read, and
    // restored at once. Only the derived separators stay, in the fixture's separadores_, so later
    // tests see the usual settings.
    const core::Programa guardado = core::programa();
    core::programa().FicheroIni = test::CarpetaFuentes() + QStringLiteral("/data/quelvo.INI");
    core::LeerConfiguracion();
    separadores_ = SeparadoresConfigurados(core::programa().Configuracion);
    core::programa() = guardado;

    const auto meses = pedir(peticion(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("202311"),
                                      QStringLiteral("202401"), QStringLiteral("0")));
    // Each CSV line must split into exactly six fields. A decimal comma or a date separator equal
    // to ";" would make more.
    const QStringList lineas = meses.exportacion.csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 4);
    for (const QString& linea : lineas) {
        SCOPED_TRACE(linea.toStdString());
        EXPECT_EQ(linea.split(u';').size(), 6);
    }
    EXPECT_EQ(lineas[1].split(u';'), (QStringList{QStringLiteral("11/23"), QStringLiteral("1000.0"), QStringLiteral("400.0"),
                                                  QStringLiteral("300.0"), QStringLiteral("200.0"), QStringLiteral("100.0")}));

    const auto curva = pedir(peticion(QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("20240115"),
                                      QStringLiteral("20240116"), QStringLiteral("0")));
    // The load-curve export uses the same separators: "/" in the date, ":" in the time and "." as
    // the decimal point.
    EXPECT_EQ(curva.exportacion.csv.split(QStringLiteral("\r\n")).value(1), QStringLiteral("15/01/24 23:45;12.50"));
}

}  // namespace
