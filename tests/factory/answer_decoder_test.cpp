// The factory decoder: the value each answer tag decodes to, and each tag's
// values, lists and shared tables.
#include "factory/answer_decoder.h"


#include "factory/factory_test_support.h"
#include "support/decoded_text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <type_traits>
#include <variant>

using namespace quelvo;
using namespace quelvo::factory;
using quelvo::test::TextoMarcado;
using quelvo::test::Cifra;
using quelvo::test::kSinDescripcion;
using quelvo::test::Unidos;

namespace {

// Unlike the helper of the tariff tests, longitud only pads: a list longer than longitud is kept
// whole, and bytes({}) is empty.
QByteArray bytes(std::initializer_list<int> b, int longitud = 0)
{
    QByteArray r;
    for (int x : b)
        r.append(static_cast<char>(x));
    if (longitud > r.size())
        r.append(QByteArray(longitud - r.size(), '\0'));
    return r;
}

// Catalogue items are "code - name". Display bytes resolve to these items by their four-character
// code, in a way that depends on the model index.
const QStringList kCatalogo{"0002 - Total import", "005B - Voltage", "005E - Current", "2102 - Date"};

// decodificar passes each answer to presenta_Datos, which writes into resultado_, listas_, tablas_
// and festivos_, so answers accumulate across calls within one test. The context fixes the
// catalogue, model index 2 and a PC clock of 05/03/2024 14:07:09 UTC, against which clock answers
// are judged. TextoMarcado yields the key-like texts such as "L387" that are compared below.
class DecodificadorFabrica : public ::testing::Test {
protected:
    void SetUp() override
    {
        contexto_.catalogo = &kCatalogo;
        contexto_.indiceModelo = 2;
        contexto_.ahora = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    }
    bool decodificar(int tag, const QByteArray& datos)
    {
        // DestinoLectura is built on each call from the fixture members, so every answer lands in
        // the same state.
        DestinoLectura d{resultado_, listas_, tablas_, festivos_};
        return presenta_Datos(tag, datos, contexto_, TextoMarcado, d);
    }
    ContextoDecodificador contexto_;
    ResultadoLectura resultado_;
    ListasFabrica listas_;
    core::TablasDia tablas_{};
    core::Festivos festivos_{};
};

// Tag 1 carries a big-endian 16-bit model code. Each known code gives an index from 1 to 7, and
// any other code (953, 0) gives 0. For example, 8423 = 0x20E7 is sent as 0x20, 0xE7 and gives
// index 2.
TEST_F(DecodificadorFabrica, ModelCodeGivesTheModelIndex)
{
    const struct {
        int codigo;
        int indice;
    } casos[] = {{7315, 1}, {8423, 2}, {20417, 3}, {8422, 4}, {8421, 5}, {917, 6}, {4906, 7}, {953, 0}, {0, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        // Reset to -1 before each case, so a decode that wrote nothing cannot pass as index 0.
        resultado_.IndiceModeloLeido = -1;
        EXPECT_TRUE(decodificar(1, bytes({c.codigo >> 8, c.codigo & 0xFF})));
        EXPECT_EQ(resultado_.IndiceModeloLeido, c.indice);
    }
}

TEST_F(DecodificadorFabrica, FirmwareCurvePeriodAndSerialNumber)
{
    // Tag 2 shows the first byte's high nibble, a dot, then its low nibble and the second byte as
    // hex digits: 0x26, 0x01 gives "2.601".
    decodificar(2, bytes({0x26, 0x01}));
    EXPECT_EQ(resultado_.TxtFirmware, "2.601");
    // A hexadecimal digit is shown as it stands, never read as a smaller number.
    decodificar(2, bytes({0x2A, 0x01}));
    EXPECT_EQ(resultado_.TxtFirmware, "2.A01");

    // Tag 3 is a big-endian minute count: 5, 15, 30 and 60 give indexes 1..4, and any other count,
    // 0xFFFF included, gives 0.
    const struct {
        int minutos;
        int indice;
    } curvas[] = {{5, 1}, {15, 2}, {30, 3}, {60, 4}, {10, 0}, {0, 0}, {0xFFFF, 0}};
    for (const auto& c : curvas) {
        SCOPED_TRACE(c.minutos);
        resultado_.LstTipoCurva = -1;
        decodificar(3, bytes({c.minutos >> 8, c.minutos & 0xFF}));
        EXPECT_EQ(resultado_.LstTipoCurva, c.indice);
    }

    // Tag 526 is a big-endian unsigned 32-bit number shown in decimal: 0x0098967F is 9999999, and
    // four 0xFF bytes give 4294967295, not -1.
    decodificar(526, bytes({0x00, 0x98, 0x96, 0x7F}));
    EXPECT_EQ(resultado_.TxtSerialNumber, "9999999");
    decodificar(526, bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(resultado_.TxtSerialNumber, "4294967295");
}

TEST_F(DecodificadorFabrica, ClockColourAgainstThePcClock)
{
    // Tag 4 sends YY MM DD hh mm ss and is shown as "DD/MM/YY hh:mm:ss", each field in decimal
    // with at least two digits, so 255 shows whole. The normal colour means within 20 seconds of
    // contexto_.ahora, either way. The out-of-step colour is used beyond that, and also for fields
    // that make no valid date: month 13, 30 February, all zeros.
    const struct {
        const char* caso;
        QByteArray datos;
        const char* texto;
        unsigned color;
    } casos[] = {
        {"same", bytes({24, 3, 5, 14, 7, 9}), "05/03/24 14:07:09", kColorFechaNormal},
        {"20 s behind", bytes({24, 3, 5, 14, 6, 49}), "05/03/24 14:06:49", kColorFechaNormal},
        {"20 s ahead", bytes({24, 3, 5, 14, 7, 29}), "05/03/24 14:07:29", kColorFechaNormal},
        {"21 s behind", bytes({24, 3, 5, 14, 6, 48}), "05/03/24 14:06:48", kColorFechaDesfasada},
        {"21 s ahead", bytes({24, 3, 5, 14, 7, 30}), "05/03/24 14:07:30", kColorFechaDesfasada},
        {"month 13", bytes({24, 13, 5, 14, 7, 9}), "05/13/24 14:07:09", kColorFechaDesfasada},
        {"30 February", bytes({24, 2, 30, 14, 7, 9}), "30/02/24 14:07:09", kColorFechaDesfasada},
        {"all zeros", bytes({0, 0, 0, 0, 0, 0}), "00/00/00 00:00:00", kColorFechaDesfasada},
        {"all 255", bytes({255, 255, 255, 255, 255, 255}), "255/255/255 255:255:255", kColorFechaDesfasada},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_TRUE(decodificar(4, c.datos));
        EXPECT_EQ(resultado_.TxtFechaEquipo, c.texto);
        EXPECT_EQ(resultado_.ColorFechaEquipo, c.color);
    }
    // The last clear shows the same text, with no colour test.
    resultado_.ColorFechaEquipo = kColorFechaNormal;
    decodificar(14, bytes({255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(resultado_.TxtFechaclear, "255/255/255 255:255:255");
    EXPECT_EQ(resultado_.ColorFechaEquipo, kColorFechaNormal);
}

TEST_F(DecodificadorFabrica, SeasonAndWeekday)
{
    // Tag 200 compares the whole 16-bit word: 0 gives "L069", 0xFF00 gives "L068", and any other
    // word, 0x00FF included, gives "L387".
    const struct {
        int palabra;
        QString texto;
    } estaciones[] = {{0, "L069"}, {0xFF00, "L068"}, {1, "L387"}, {0x00FF, "L387"}};
    for (const auto& e : estaciones) {
        SCOPED_TRACE(e.palabra);
        decodificar(200, bytes({e.palabra >> 8, e.palabra & 0xFF}));
        EXPECT_EQ(resultado_.LblEstacion, e.texto);
    }
    const struct {
        int dia;
        int tipo;
        QString texto;
    } dias[] = {{0, 0, "L491\nL498"}, {6, 1, "L497\nL480"}, {3, 2, "L494\nL481"},
                {2, 3, "L493\nL482"}, {7, 4, "L387\nL387"}, {0x100, 0x100, "L387\nL387"}};
    for (const auto& d : dias) {
        SCOPED_TRACE(d.dia);
        decodificar(201, bytes({d.dia >> 8, d.dia & 0xFF, d.tipo >> 8, d.tipo & 0xFF}));
        EXPECT_EQ(resultado_.LblDiaSemana, d.texto);
    }
}

TEST_F(DecodificadorFabrica, ChangeRowsNumberTheYearsFromTheFirstYear)
{
    // Tag 7 sets the base year and empties the old change list. Tags 8..12 then each carry five
    // 8-byte rows (day, month, hour, minute of start and of end), appended in order. Row r gets
    // year 2000 + 25 + r, so the rows run from 2025 to 2049, and each row text is 35 characters.
    listas_.LstCambiosFecha = QStringList{"old"};
    decodificar(7, bytes({0, 25}));
    EXPECT_EQ(resultado_.AnoBaseCambios, 25);
    EXPECT_TRUE(listas_.LstCambiosFecha.isEmpty());
    QByteArray bloque;
    for (int r = 0; r < 5; ++r)
        bloque += bytes({30, 3, 2, 0, 26, 10, 3, 0});
    for (int tag = 8; tag <= 12; ++tag)
        EXPECT_TRUE(decodificar(tag, bloque));
    ASSERT_EQ(listas_.LstCambiosFecha.size(), 25);
    for (int r = 0; r < 25; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(listas_.LstCambiosFecha[r], QStringLiteral("30/03/%1 02:00 - 26/10/%1 03:00").arg(2025 + r));
        EXPECT_EQ(listas_.LstCambiosFecha[r].size(), 35);
    }
}

TEST_F(DecodificadorFabrica, DisplayBytesBecomeCatalogueItems)
{
    // Tag 13 is fourteen display bytes. 0xFF adds no page, and a byte whose code has no catalogue
    // item is dropped.
    const QByteArray relleno(13, static_cast<char>(0xFF));
    const struct {
        int modelo;
        QByteArray datos;
        QStringList paginas;
    } casos[] = {
        {2, bytes({3}) + relleno, {"2102 - Date"}},
        {2, bytes({36, 1, 3}) + relleno, {"005E - Current", "2102 - Date"}},  // byte 1's code has no item
        {1, bytes({36, 3}) + relleno, {"005B - Voltage", "2102 - Date"}},
        {7, bytes({36}) + relleno, {"005B - Voltage"}},
        {2, QByteArray(14, static_cast<char>(0xFF)), {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        contexto_.indiceModelo = c.modelo;
        // A list from before the call is replaced, never appended to.
        listas_.LstDisplayProgramados = QStringList{"old"};
        EXPECT_TRUE(decodificar(13, c.datos));
        EXPECT_EQ(listas_.LstDisplayProgramados, c.paginas);
    }
}

TEST_F(DecodificadorFabrica, DayTablesKeepOnlyTariffsOneToFour)
{
    // 22:201 has a minute of three digits: no period text can hold it.
    const QByteArray tabla = bytes({8, 0, 1, 0, 0, 0, 22, 0, 2, 23, 0, 5, 22, 201, 2}, 24);
    tablas_[0][2] = "stays";
    tablas_[4][2] = "stays";
    EXPECT_TRUE(decodificar(5, tabla));
    EXPECT_EQ(tablas_[0][0], "08:00 - T1");
    EXPECT_EQ(tablas_[0][1], "22:00 - T2");
    EXPECT_EQ(tablas_[0][2], "stays");
    EXPECT_EQ(listas_.LstTou[0], (QStringList{"08:00 - T1", "22:00 - T2"}));

    // A second answer for the same list keeps it sorted.
    EXPECT_TRUE(decodificar(6, bytes({12, 30, 4, 6, 0, 3}, 24)));
    EXPECT_EQ(listas_.LstTou[1], (QStringList{"06:00 - T3", "12:30 - T4"}));
    EXPECT_EQ(tablas_[1][0], "12:30 - T4");

    // Tags 15..20 fill tables 2..7 and no list.
    for (int tag = 15; tag <= 20; ++tag)
        EXPECT_TRUE(decodificar(tag, bytes({tag, 0, 1}, 24)));
    // Tag 15 gives table 2 and hour 15, so table t holds hour t + 13.
    for (int t = 2; t < 8; ++t)
        EXPECT_EQ(tablas_[t][0], QStringLiteral("%1:00 - T1").arg(t + 13));
    EXPECT_EQ(tablas_[4][2], "stays");
    EXPECT_EQ(listas_.LstTou[0].size(), 2);
}

TEST_F(DecodificadorFabrica, HolidaysOfEachMonth)
{
    // Holiday pairs are day, year, and the month comes from the tag (101..112 give months 1..12).
    // Year 255 gives "**". Day 0, day 200 and year 100 are skipped, and valid entries are packed
    // with no gaps, so the third slot stays empty.
    EXPECT_TRUE(decodificar(101, bytes({6, 255, 0, 24, 1, 24, 200, 24, 2, 100}, 50)));
    EXPECT_EQ(festivos_[1][0], "**0106");
    EXPECT_EQ(festivos_[1][1], "240101");
    EXPECT_TRUE(festivos_[1][2].isEmpty());
    EXPECT_TRUE(decodificar(112, bytes({25, 24}, 50)));
    EXPECT_EQ(festivos_[12][0], "241225");
}

TEST_F(DecodificadorFabrica, WritesUnknownTagsAndShortAnswersChangeNothing)
{
    const struct {
        int tag;
        QByteArray datos;
    } casos[] = {
        {98, {}}, {99, {}}, {0, bytes({1, 2})}, {21, bytes({1, 2, 3, 4})}, {113, bytes({}, 50)},
        {207, bytes({}, 24)}, {1, bytes({0x1C})}, {4, bytes({24, 3, 5, 14, 7})}, {5, bytes({8, 0, 1})},
        {8, bytes({}, 39)}, {101, bytes({6, 24})}, {201, bytes({0, 1})}, {526, bytes({1, 2, 3})},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tag);
        EXPECT_FALSE(decodificar(c.tag, c.datos));
    }
    // 0 is the starting value: no failed decode wrote to any field.
    EXPECT_EQ(resultado_.IndiceModeloLeido, 0);
    EXPECT_TRUE(resultado_.TxtFechaEquipo.isEmpty());
    EXPECT_TRUE(resultado_.TxtSerialNumber.isEmpty());
    EXPECT_TRUE(resultado_.LblDiaSemana.isEmpty());
    EXPECT_TRUE(tablas_[0][0].isEmpty());
    EXPECT_TRUE(festivos_[1][0].isEmpty());
    EXPECT_TRUE(listas_.LstCambiosFecha.isEmpty());
}

// A decoded factory value as one line naming what it is.
QString describir(const RespuestaFabrica& r)
{
    // Each alternative of the decoded variant gets its own line of text. A type with no branch
    // above reaches the static_assert on kSinDescripcion.
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QStringLiteral("nothing");
            else if constexpr (std::is_same_v<T, ModeloFabrica>)
                return QStringLiteral("model index ") + Cifra(v.indice);
            else if constexpr (std::is_same_v<T, FirmwareFabrica>)
                return QStringLiteral("firmware ") + v.texto;
            else if constexpr (std::is_same_v<T, TipoCurvaFabrica>)
                return QStringLiteral("curve type ") + Cifra(v.indice);
            else if constexpr (std::is_same_v<T, RelojFabrica>)
                return QStringLiteral("clock %1 colour %2").arg(v.texto, QString::number(v.color, 16));
            else if constexpr (std::is_same_v<T, BorradoEnergiaFabrica>)
                return QStringLiteral("energy clear ") + v.fecha;
            else if constexpr (std::is_same_v<T, BaseCambiosFabrica>)
                return QStringLiteral("daylight-saving base ") + Cifra(v.base);
            else if constexpr (std::is_same_v<T, FilasCambiosFabrica>)
                return QStringLiteral("daylight-saving rows: ") + Unidos(v.filas);
            else if constexpr (std::is_same_v<T, TablaDiaFabrica>)
                return QStringLiteral("day table %1: %2").arg(Cifra(v.tabla), Unidos(v.periodos));
            else if constexpr (std::is_same_v<T, FestivosFabrica>)
                return QStringLiteral("holidays of month %1: %2").arg(Cifra(v.mes), Unidos(v.claves));
            else if constexpr (std::is_same_v<T, DisplayFabrica>)
                return QStringLiteral("display pages: ") + Unidos(v.paginas);
            else if constexpr (std::is_same_v<T, EstacionFabrica>)
                return QStringLiteral("season ") + v.texto;
            else if constexpr (std::is_same_v<T, DiaSemanaFabrica>)
                return QStringLiteral("weekday ") + QString(v.texto).replace(QChar('\n'), QChar('/'));
            else if constexpr (std::is_same_v<T, NumeroSerieFabrica>)
                return QStringLiteral("serial ") + v.texto;
            else
                static_assert(kSinDescripcion<T>, "every decoded kind is described");
        },
        r);
}

TEST_F(DecodificadorFabrica, EachTagGivesItsNamedValue)
{
    // The second block is padded to 32 bytes, so the rows are two real ones and three zero rows.
    QByteArray filas = bytes({30, 3, 2, 0, 26, 10, 3, 0});
    filas += bytes({29, 3, 2, 0, 25, 10, 3, 0}, 32);
    const struct {
        int tag;
        QByteArray datos;
        const char* esperado;
    } casos[] = {
        {1, bytes({0x20, 0xE7}), "model index 2"},
        {1, bytes({0x03, 0xB9}), "model index 0"},
        {2, bytes({0x26, 0x01}), "firmware 2.601"},
        {3, bytes({0, 30}), "curve type 3"},
        {4, bytes({24, 3, 5, 14, 7, 9}), "clock 05/03/24 14:07:09 colour e0e0e0"},
        {4, bytes({24, 3, 5, 14, 7, 30}), "clock 05/03/24 14:07:30 colour ff8080"},
        {5, bytes({22, 0, 2, 8, 0, 1}, 24), "day table 0: 22:00 - T2 | 08:00 - T1"},
        {6, bytes({}, 24), "day table 1: "},
        {7, bytes({0, 25}), "daylight-saving base 25"},
        {8, filas, "daylight-saving rows: 30/03/2031 02:00 - 26/10/2031 03:00 | 29/03/2032 02:00 - 25/10/2032 03:00 | "
                   "00/00/2033 00:00 - 00/00/2033 00:00 | 00/00/2034 00:00 - 00/00/2034 00:00 | "
                   "00/00/2035 00:00 - 00/00/2035 00:00"},
        {13, bytes({36, 3, 255}), "display pages: 005E - Current | 2102 - Date"},
        {14, bytes({24, 3, 5, 14, 7, 9}), "energy clear 05/03/24 14:07:09"},
        {20, bytes({23, 59, 4}, 24), "day table 7: 23:59 - T4"},
        {101, bytes({6, 255, 1, 24}, 50), "holidays of month 1: **0106 | 240101"},
        {112, bytes({25, 24}, 50), "holidays of month 12: 241225"},
        {200, bytes({0xFF, 0x00}), "season L068"},
        {201, bytes({0, 6, 0, 1}), "weekday L497/L480"},
        {526, bytes({0x00, 0x12, 0xD6, 0x87}), "serial 1234567"},
        // Short answers and tags that are no factory read.
        {2, bytes({0x26}), "nothing"},
        {8, filas.left(39), "nothing"},
        {21, bytes({1, 2, 3, 4}), "nothing"},
        {100, bytes({}, 50), "nothing"},
        {113, bytes({}, 50), "nothing"},
        {202, bytes({0, 1, 0, 1}), "nothing"},
    };
    for (const auto& c : casos) {
        // Prints the tag and the data in hex, so a failing row can be told apart from the others
        // with the same tag.
        SCOPED_TRACE(testing::Message() << "tag " << c.tag << " data " << c.datos.toHex().constData());
        EXPECT_EQ(describir(DecodificarRespuestaFabrica(c.tag, c.datos, contexto_, 2031, TextoMarcado)),
                  QString::fromUtf8(c.esperado));
    }
}

}  // namespace
