// Decoders of the configuration answers: each field from raw bytes, the values
// out of range, scaling, dates, tables and the bounds of short answers; and the
// value each answer tag decodes to.
#include "config/answer_decoding.h"
#include "config/read_plans.h"
#include "support/decoded_text.h"

#include <QByteArray>
#include <QDateTime>
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <variant>
#include <vector>

using namespace quelvo::config;
using quelvo::test::Cifra;
using quelvo::test::kSinDescripcion;
using quelvo::test::Unidos;

namespace {

// Each int becomes one byte through its low 8 bits, so 255 gives 0xFF and 0 gives a real zero
// byte.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray r;
    for (int v : b)
        r.append(static_cast<char>(v));
    return r;
}

// Each int becomes a 16-bit word, high byte first: 0x2601 gives 0x26, 0x01, and 8423 gives 0x20,
// 0xE7.
QByteArray palabras(std::initializer_list<int> w)
{
    QByteArray r;
    for (int v : w) {
        r.append(static_cast<char>((v >> 8) & 0xFF));
        r.append(static_cast<char>(v & 0xFF));
    }
    return r;
}

// 24/03/31 02:30:15 as a meter date.
const QByteArray kFecha = bytes({24, 3, 31, 2, 30, 15});
// The bytes come as year, month, day, hour, minute, second. The text puts day, month and the
// two-digit year first.
const QString kTextoFecha = QStringLiteral("31/03/24 02:30:15");

}  // namespace

// RelojDesfasado reports a clock more than 20 seconds away from the given time in either
// direction: 20 s is on time, 21 s is off.
TEST(AnswerDecoding, ClockTextAndItsDistanceFromThePc)
{
    EXPECT_EQ(DecodificarReloj(kFecha), kTextoFecha);
    // The meter's naive time falls in a daylight-saving gap of many hosts: it is
    // still compared as a plain clock time.
    const QDateTime pc(QDate(2024, 3, 31), QTime(2, 30, 15));
    // Each case holds the seconds to add to the meter's time and whether that distance should
    // count as off.
    struct Caso {
        int segundos;
        bool desfasado;
    };
    for (const Caso c : {Caso{0, false}, Caso{20, false}, Caso{-20, false}, Caso{21, true}, Caso{-21, true},
                         Caso{3600, true}}) {
        SCOPED_TRACE(c.segundos);
        const QDateTime ahora(pc.date(), pc.time().addSecs(c.segundos));
        EXPECT_EQ(RelojDesfasado(kTextoFecha, ahora), c.desfasado);
    }
    // Across midnight.
    EXPECT_FALSE(RelojDesfasado(QStringLiteral("31/12/24 23:59:50"), QDateTime(QDate(2025, 1, 1), QTime(0, 0, 5))));
    // Bytes that are no date: a clock of zeros, 29 February of a common year, 25 hours.
    for (const QString& t : {QStringLiteral("00/00/00 00:00:00"), QStringLiteral("29/02/23 10:00:00"),
                             QStringLiteral("01/01/24 25:00:00"), QString()}) {
        SCOPED_TRACE(t.toStdString());
        // Texts that name no real date or time, and the empty text, count as off rather than being
        // refused.
        EXPECT_TRUE(RelojDesfasado(t, pc));
    }
    // DecodificarReloj does not validate: six zero bytes still format as a zero date.
    EXPECT_EQ(DecodificarReloj(bytes({0, 0, 0, 0, 0, 0})), QStringLiteral("00/00/00 00:00:00"));
}

// The ten words are read in order as address, speed, frame, wiring, voltage, current, a spare word
// that is not decoded, status, firmware and model. The status 0x1080 is kept as the number 4224.
TEST(AnswerDecoding, ConfigurationBlock)
{
    // Address 17, 9600, E,8,1, V3P3, 400 V., 10 A., spare, status 0x1080,
    // firmware 0x2601, model 8423.
    const auto c = DecodificarConfiguracion(palabras({17, 3, 2, 1, 2, 2, 0x7777, 0x1080, 0x2601, 8423}));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->direccion, 17);
    EXPECT_EQ(c->velocidad, 3);
    EXPECT_EQ(c->trama, 2);
    EXPECT_EQ(c->conexionado, 1);
    EXPECT_EQ(c->tension, 2);
    EXPECT_EQ(c->intensidad, 2);
    EXPECT_EQ(c->estado, 0x1080);
    // The firmware word 0x2601 reads as "2.601", the same text TextoFirmware gives for its two
    // bytes.
    EXPECT_EQ(c->firmware, QStringLiteral("2.601"));
    EXPECT_EQ(c->modelo, 8423);
    // Speed index 3 and frame index 2 give "9600,E,8,1".
    EXPECT_EQ(TextoAjustesSerie(c->velocidad, c->trama), QStringLiteral("9600,E,8,1"));

    // Every index one past its list: entry 0.
    const auto fuera = DecodificarConfiguracion(palabras({1, 7, 3, 2, 4, 3, 0, 0, 0x0105, 917}));
    // Indices beyond their lists fall back to 0, the first entry, and TextoAjustesSerie(0, 0)
    // gives "1200,N,8,1".
    ASSERT_TRUE(fuera);
    EXPECT_EQ(fuera->velocidad, 0);
    EXPECT_EQ(fuera->trama, 0);
    EXPECT_EQ(fuera->conexionado, 0);
    EXPECT_EQ(fuera->tension, 0);
    EXPECT_EQ(fuera->intensidad, 0);
    EXPECT_EQ(TextoAjustesSerie(fuera->velocidad, fuera->trama), QStringLiteral("1200,N,8,1"));
    EXPECT_EQ(fuera->firmware, QStringLiteral("0.105"));
    // The last entry of each list is kept.
    const auto ultimos = DecodificarConfiguracion(palabras({1, 3, 2, 1, 3, 2, 0, 0, 0, 0}));
    ASSERT_TRUE(ultimos);
    // value() on each list reads the label at the decoded index.
    EXPECT_EQ(ListaVelocidades().value(ultimos->velocidad), QStringLiteral("9600"));
    EXPECT_EQ(ListaTensiones().value(ultimos->tension), QStringLiteral("127 V."));
    EXPECT_EQ(ListaIntensidades().value(ultimos->intensidad), QStringLiteral("10 A."));
}

// Each hex nibble becomes one digit, with a point after the first. So 0x26, 0xA1 gives "2.6A1",
// and nibbles above 9 stay as upper-case letters, as 0xFF, 0xFF gives "F.FFF".
TEST(AnswerDecoding, FirmwareDigits)
{
    struct Caso {
        int alto, bajo;
        const char* texto;
    };
    for (const Caso c : {Caso{0x26, 0x01, "2.601"}, Caso{0x01, 0x05, "0.105"}, Caso{0x00, 0x00, "0.000"},
                         Caso{0x99, 0x99, "9.999"}, Caso{0x26, 0xA1, "2.6A1"}, Caso{0xFF, 0xFF, "F.FFF"}}) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TextoFirmware(static_cast<quint8>(c.alto), static_cast<quint8>(c.bajo)), QLatin1String(c.texto));
    }
}

TEST(AnswerDecoding, IdentityCurveRatiosUnitSerial)
{
    // The model code is the second word; the first word (0x2601 here) is not part of it.
    EXPECT_EQ(DecodificarModelo(palabras({0x2601, 917})), 917);

    struct Periodo {
        int palabra, indice;
    };
    // Period words 5, 15, 30 and 60 map to indices 0 to 3. The other words tried here, 10 and 0,
    // map to 1, the 15-minute entry.
    for (const Periodo p : {Periodo{5, 0}, Periodo{15, 1}, Periodo{30, 2}, Periodo{60, 3}, Periodo{10, 1}, Periodo{0, 1}}) {
        SCOPED_TRACE(p.palabra);
        // The curve answer is the period, capacity and sample-count words followed by the six date
        // bytes.
        const auto c = DecodificarCurva(palabras({p.palabra, 4320, 1234}) + kFecha);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->periodo, p.indice);
        EXPECT_EQ(c->capacidad, 4320);
        EXPECT_EQ(c->muestras, 1234);
        EXPECT_EQ(c->fecha, kTextoFecha);
    }
    EXPECT_EQ(ListaPeriodosCurva().value(1), QStringLiteral("15 min."));

    const auto r = DecodificarRelaciones(palabras({110, 4000}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tension, 110);
    EXPECT_EQ(r->intensidad, 4000);

    EXPECT_EQ(DecodificarUnidadDisplay(palabras({0})), 0);
    EXPECT_EQ(DecodificarUnidadDisplay(palabras({1})), 1);
    // A unit word other than 0 or 1 reads as 0.
    EXPECT_EQ(DecodificarUnidadDisplay(palabras({3})), 0);
    EXPECT_EQ(ListaUnidadesDisplay().value(0), QStringLiteral("kWh/kvarh"));

    // Two words, high first, form one unsigned 32-bit number: 0x0012D687 is 1234567, and
    // 0xFFFFFFFE stays positive.
    EXPECT_EQ(DecodificarNumeroSerie(palabras({0xFFFF, 0xFFFE})), 4294967294u);
    EXPECT_EQ(DecodificarNumeroSerie(palabras({0x0012, 0xD687})), 1234567u);
}

TEST(AnswerDecoding, Relays)
{
    struct Caso {
        int estado, modo;
        int indiceEstado, indiceModo;
    };
    // State words 0xFF00 and 1 read as on, and 0 reads as off. Mode words map 1 to 0, 2 to 1, and
    // 0, 3 and 4 to 2. The time and current words pass through unchanged.
    for (const Caso c : {Caso{0xFF00, 1, kReleOn, 0}, Caso{0, 2, kReleOff, 1}, Caso{1, 0, kReleOn, 2},
                         Caso{0xFF00, 4, kReleOn, 2}, Caso{0, 3, kReleOff, 2}}) {
        SCOPED_TRACE(testing::Message() << c.estado << " " << c.modo);
        const auto r = DecodificarRele(palabras({c.estado, c.modo, 30, 63}));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->estado, c.indiceEstado);
        EXPECT_EQ(r->modo, c.indiceModo);
        EXPECT_EQ(r->tiempo, 30);
        EXPECT_EQ(r->intensidad, 63);
    }

    // Time 5, current 60; states on, off, 1 (on); modes 0 (-> timer and Modbus), 3, 4.
    const auto b = DecodificarReles3x1(palabras({5, 60, 0xFF00, 0, 1, 0, 3, 4, 0x5555}));
    // The block is time, current, three state words and three mode words; the ninth word (0x5555)
    // is ignored. Modes map differently here than for the single relay: 1, 2 and 3 give 0, 1 and
    // 2, while 0 and 4 give 0.
    ASSERT_TRUE(b);
    EXPECT_EQ(b->tiempo, 5);
    EXPECT_EQ(b->intensidad, 60);
    EXPECT_EQ(b->estado, (std::array<int, 3>{kReleOn, kReleOff, kReleOn}));
    EXPECT_EQ(b->modo, (std::array<int, 3>{0, 2, 0}));
    // Eight words, which is the 16 bytes this decoder needs at least.
    const auto modos = DecodificarReles3x1(palabras({0, 0, 0, 0, 0, 1, 2, 3}));
    ASSERT_TRUE(modos);
    EXPECT_EQ(modos->modo, (std::array<int, 3>{0, 1, 2}));
}

TEST(AnswerDecoding, EventsWithTheirScaling)
{
    struct Mono {
        int n, palabra;
        const char* valor;
    };
    // Scaling depends on the event number. Event 0 divides by 10 (2305 gives "230.5"), events 1 to
    // 3 divide by 100 (5 gives "0.05", 65535 gives "655.35"), and event 4 is shown unscaled.
    for (const Mono m : {Mono{0, 2305, "230.5"}, Mono{1, 5, "0.05"}, Mono{2, 12345, "123.45"}, Mono{3, 65535, "655.35"},
                         Mono{4, 7, "7"}}) {
        SCOPED_TRACE(m.n);
        const auto e = DecodificarEventoMono(m.n, palabras({m.palabra}) + kFecha);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->valor, QLatin1String(m.valor));
        EXPECT_EQ(e->fecha, kTextoFecha);
    }
    struct Demanda {
        int palabra;
        double divisor, relacion;
        const char* valor;
    };
    // Demand is word / divisor × ratio with two decimals: 1234 / 100 × 40 = 493.60, 1234 / 1000 ×
    // 1 = 1.234 gives "1.23", and a ratio of 0 gives "0.00".
    for (const Demanda d : {Demanda{1234, 100, 40, "493.60"}, Demanda{1234, 1000, 1, "1.23"},
                            Demanda{65535, 100, 5000, "3276750.00"}, Demanda{1, 1000, 5, "0.01"},
                            Demanda{500, 100, 0, "0.00"}}) {
        SCOPED_TRACE(d.valor);
        const auto e = DecodificarDemanda(palabras({d.palabra}) + kFecha, d.divisor, d.relacion);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->valor, QLatin1String(d.valor));
        EXPECT_EQ(e->fecha, kTextoFecha);
    }
    // The voltage-loss word is shown unscaled and unsigned.
    const auto f = DecodificarFalloTension(palabras({65535}) + kFecha);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->valor, QStringLiteral("65535"));
    // The energy-clear answer is the date alone.
    EXPECT_EQ(DecodificarBorradoEnergia(kFecha), kTextoFecha);
}

TEST(AnswerDecoding, DayTablesPackValidPeriods)
{
    // (8, 0, 1), (0, 0, 0), (22, 30, 2) and five free groups.
    QByteArray t = bytes({8, 0, 1, 0, 0, 0, 22, 30, 2});
    // Zero-padding to 24 bytes makes eight groups of hour, minute and tariff.
    t.append(QByteArray(15, '\0'));
    // Each group reads as "HH:MM - Tn", and the group with tariff 0 is dropped.
    EXPECT_EQ(DecodificarTablaDia(t), (QStringList{QStringLiteral("08:00 - T1"), QStringLiteral("22:30 - T2")}));
    // A tariff of 7 or 5 between two valid groups is skipped.
    EXPECT_EQ(DecodificarTablaDia(bytes({6, 0, 4, 7, 0, 7, 12, 15, 3, 13, 0, 5})),
              (QStringList{QStringLiteral("06:00 - T4"), QStringLiteral("12:15 - T3")}));
    // Never more than eight periods, whatever the answer's length; a partial last
    // group is ignored.
    QByteArray largo;
    for (int i = 0; i < 10; ++i)
        largo.append(bytes({i, 0, 1}));
    largo.append(bytes({23, 59}));
    // Ten whole groups plus two loose bytes still give only 8 periods.
    EXPECT_EQ(DecodificarTablaDia(largo).size(), 8);
    // Every all-zero group has tariff 0, so nothing remains.
    EXPECT_TRUE(DecodificarTablaDia(QByteArray(24, '\0')).isEmpty());
    // A group with a field of three digits would make an eleven-character text
    // that no step reads as a period: it is skipped like an invalid tariff.
    EXPECT_EQ(DecodificarTablaDia(bytes({22, 201, 2, 100, 0, 1, 99, 99, 3, 7, 0, 1})),
              (QStringList{QStringLiteral("99:99 - T3"), QStringLiteral("07:00 - T1")}));
}

TEST(AnswerDecoding, HolidaysWithTheEveryYearWildcard)
{
    // The answer is pairs of day and year, and a year of 255 becomes "**". Keys are year, month,
    // day: (25, 255) in month 12 gives "**1225", (8, 24) gives "241208", and (0, 255) is dropped.
    QByteArray diciembre = bytes({25, 255, 0, 255, 8, 24});
    // Zero-padding to 50 bytes makes 25 pairs.
    diciembre.append(QByteArray(44, '\0'));
    EXPECT_EQ(DecodificarFestivosMes(12, diciembre), (QStringList{QStringLiteral("**1225"), QStringLiteral("241208")}));
    // The month comes from the argument, not the data: month 1, day 6, year 24 gives "240106".
    EXPECT_EQ(DecodificarFestivosMes(1, bytes({6, 24})), QStringList{QStringLiteral("240106")});
    QByteArray lleno;
    for (int d = 1; d <= 30; ++d)
        lleno.append(bytes({d, 255}));
    // Thirty pairs are given but only 25 keys come back.
    EXPECT_EQ(DecodificarFestivosMes(5, lleno).size(), 25);
    // Pairs with day 0 yield no key, so an all-zero answer gives none.
    EXPECT_TRUE(DecodificarFestivosMes(3, QByteArray(50, '\0')).isEmpty());
    // Only keys of six characters: a day or a year (but the wildcard) above 99 is skipped.
    EXPECT_EQ(DecodificarFestivosMes(2, bytes({100, 24, 5, 100, 5, 254, 99, 99, 6, 255})),
              (QStringList{QStringLiteral("990299"), QStringLiteral("**0206")}));
}

TEST(AnswerDecoding, DaylightSavingRowsAre38Characters)
{
    // The base year is the second word; the first word (1 here) is not returned.
    EXPECT_EQ(DecodificarBaseCambios(palabras({1, 24})), 24);
    QStringList filas;
    // Five answers of five rows each are decoded. Passing the count of rows already decoded as the
    // third argument moves the year on, so row r is year 2000 + 24 + r.
    for (int bloque = 0; bloque < 5; ++bloque) {
        QByteArray datos;
        for (int r = 0; r < 5; ++r)
            datos.append(bytes({31 - r, 3, 2, 0, 27 - r, 10, 3, 0}));
        filas += DecodificarFilasCambios(datos, 24, filas.size());
    }
    ASSERT_EQ(filas.size(), 25);
    for (int r = 0; r < 25; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(filas[r].size(), 38);
        EXPECT_TRUE(filas[r].contains(QStringLiteral("/%1 ").arg(2024 + r)));
    }
    // Each row is a space, the start date and hour, two spaces, "-", two spaces, then the end date
    // and hour.
    EXPECT_EQ(filas[0], QStringLiteral(" 31/03/2024 02:00  -  27/10/2024 03:00"));
    EXPECT_EQ(filas[24], QStringLiteral(" 27/03/2048 02:00  -  23/10/2048 03:00"));
}

TEST(AnswerDecoding, PrepaymentBalancesAndHistory)
{
    // Each balance is a signed 32-bit value split into two words, high first: -1500 becomes
    // 0xFFFF, 0xFA24.
    QByteArray saldos;
    for (qint32 v : {123456, -1500, 0})
        saldos.append(palabras({static_cast<int>((static_cast<quint32>(v) >> 16) & 0xFFFF),
                                static_cast<int>(static_cast<quint32>(v) & 0xFFFF)}));
    const auto s = DecodificarSaldos(saldos);
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, (std::array<qint32, 3>{123456, -1500, 0}));

    auto entrada = [](qint32 valor, int ano) {
        // Each entry is ten bytes: the value as four bytes high first, then the year, then bytes
        // that the expected text shows as month 5, day 6 and time 07:08:09.
        const auto u = static_cast<quint32>(valor);
        return bytes({static_cast<int>(u >> 24), static_cast<int>((u >> 16) & 0xFF), static_cast<int>((u >> 8) & 0xFF),
                      static_cast<int>(u & 0xFF), ano, 5, 6, 7, 8, 9});
    };
    const QString salto = QStringLiteral("\r\n");
    // A long value and a negative one stay whole; an entry of year 255 adds nothing.
    const auto h = DecodificarHistorial(entrada(123456789, 24) + entrada(5000, 255) + entrada(-1500, 25) +
                                        entrada(-12345678, 25) + entrada(7, 255));
    ASSERT_TRUE(h);
    // The text opens with two CR LF pairs, and each entry whose year is not 255 adds its line
    // followed by two more.
    EXPECT_EQ(*h, salto + salto +                                                   //
                      QStringLiteral(" 06/05/24 07:08:09  123456789  W.") + salto + salto +  //
                      QStringLiteral(" 06/05/25 07:08:09     -1500  W.") + salto + salto +   //
                      QStringLiteral(" 06/05/25 07:08:09  -12345678  W.") + salto + salto);
    QByteArray vacio;
    for (int i = 0; i < 5; ++i)
        vacio.append(entrada(1, 255));
    // Five entries of year 255 leave only the opening pairs.
    EXPECT_EQ(DecodificarHistorial(vacio), salto + salto);
}

TEST(AnswerDecoding, TwoTableTariffSeasonsAndLists)
{
    // Season-start bytes are month then day, shown as "DD/MM".
    EXPECT_EQ(DecodificarInicioTemporada(bytes({3, 25})), QStringLiteral("25/03"));
    // The group with tariff 0 is dropped, and tariff 6 is kept in this two-table format.
    EXPECT_EQ(DecodificarTablaAntigua(bytes({8, 0, 1, 9, 0, 0, 20, 5, 6})),
              (QStringList{QStringLiteral("08:00 - T1"), QStringLiteral("20:05 - T6")}));
}

// Each decoder listed must refuse an empty answer and one a byte short of its minimum, and accept
// exactly the minimum, here filled with 0x01 bytes.
TEST(AnswerDecoding, ShortAnswersAreRefusedAndNothingIsReadPastTheEnd)
{
    struct Decodificador {
        const char* nombre;
        int bytes;
        std::function<bool(const QByteArray&)> decodifica;
    };
    const std::vector<Decodificador> todos = {
        {"clock", 6, [](const QByteArray& d) { return DecodificarReloj(d).has_value(); }},
        {"configuration", 20, [](const QByteArray& d) { return DecodificarConfiguracion(d).has_value(); }},
        {"model", 4, [](const QByteArray& d) { return DecodificarModelo(d).has_value(); }},
        {"curve", 12, [](const QByteArray& d) { return DecodificarCurva(d).has_value(); }},
        {"relay", 8, [](const QByteArray& d) { return DecodificarRele(d).has_value(); }},
        {"relay block", 16, [](const QByteArray& d) { return DecodificarReles3x1(d).has_value(); }},
        {"ratios", 4, [](const QByteArray& d) { return DecodificarRelaciones(d).has_value(); }},
        {"display unit", 2, [](const QByteArray& d) { return DecodificarUnidadDisplay(d).has_value(); }},
        {"serial number", 4, [](const QByteArray& d) { return DecodificarNumeroSerie(d).has_value(); }},
        {"energy clear", 6, [](const QByteArray& d) { return DecodificarBorradoEnergia(d).has_value(); }},
        {"event", 8, [](const QByteArray& d) { return DecodificarEventoMono(0, d).has_value(); }},
        {"demand", 8, [](const QByteArray& d) { return DecodificarDemanda(d, 100, 1).has_value(); }},
        {"voltage loss", 8, [](const QByteArray& d) { return DecodificarFalloTension(d).has_value(); }},
        {"season start", 2, [](const QByteArray& d) { return DecodificarInicioTemporada(d).has_value(); }},
        {"daylight-saving base", 4, [](const QByteArray& d) { return DecodificarBaseCambios(d).has_value(); }},
        {"balances", 12, [](const QByteArray& d) { return DecodificarSaldos(d).has_value(); }},
        {"history", 50, [](const QByteArray& d) { return DecodificarHistorial(d).has_value(); }},
    };
    for (const Decodificador& d : todos) {
        SCOPED_TRACE(d.nombre);
        EXPECT_FALSE(d.decodifica(QByteArray()));
        EXPECT_FALSE(d.decodifica(QByteArray(d.bytes - 1, '\x01')));
        EXPECT_TRUE(d.decodifica(QByteArray(d.bytes, '\x01')));
    }
    // Event numbers stop at 4: number 5 is refused even with enough bytes.
    EXPECT_FALSE(DecodificarEventoMono(5, QByteArray(8, '\x01')));
    // A daylight-saving row needs 8 bytes, so 7 bytes give no row.
    EXPECT_TRUE(DecodificarFilasCambios(QByteArray(7, '\x01'), 24, 0).isEmpty());
}

namespace {

QString evento(const Evento& e)
{
    // Formats one event as "value at date"; both event kinds below use it.
    return e.valor + QStringLiteral(" at ") + e.fecha;
}

// A decoded value as one line naming what it is, for literal expected values.
QString describir(const RespuestaDecodificada& r)
{
    // Each branch names one alternative of the variant. The final else holds a static_assert,
    // which is instantiated at compile time only for an alternative that no earlier branch names.
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            // In the cases below, monostate is what comes back for tags without a decoder and for
            // answers that are too short.
            if constexpr (std::is_same_v<T, std::monostate>)
                return QStringLiteral("nothing");
            else if constexpr (std::is_same_v<T, RelojLeido>)
                return QStringLiteral("clock %1 %2").arg(v.texto, v.desfasado ? "off" : "on time");
            else if constexpr (std::is_same_v<T, Configuracion>)
                return QStringLiteral("configuration address %1 speed %2 frame %3 wiring %4 voltage %5 current %6 "
                                      "status %7 firmware %8 model %9")
                    .arg(Cifra(v.direccion), Cifra(v.velocidad), Cifra(v.trama), Cifra(v.conexionado),
                         Cifra(v.tension), Cifra(v.intensidad),
                         Cifra(v.estado), v.firmware, Cifra(v.modelo));
            else if constexpr (std::is_same_v<T, CodigoModeloLeido>)
                return QStringLiteral("model ") + Cifra(v.codigo);
            else if constexpr (std::is_same_v<T, InfoCurva>)
                return QStringLiteral("curve period %1 capacity %2 samples %3 last %4")
                    .arg(Cifra(v.periodo), Cifra(v.capacidad), Cifra(v.muestras), v.fecha);
            else if constexpr (std::is_same_v<T, Rele>)
                return QStringLiteral("relay state %1 mode %2 time %3 current %4")
                    .arg(Cifra(v.estado), Cifra(v.modo), Cifra(v.tiempo), Cifra(v.intensidad));
            else if constexpr (std::is_same_v<T, Reles3x1>)
                return QStringLiteral("relays time %1 current %2 states %3 %4 %5 modes %6 %7 %8")
                    .arg(Cifra(v.tiempo), Cifra(v.intensidad), Cifra(v.estado[0]), Cifra(v.estado[1]),
                         Cifra(v.estado[2]), Cifra(v.modo[0]),
                         Cifra(v.modo[1]), Cifra(v.modo[2]));
            else if constexpr (std::is_same_v<T, Relaciones>)
                return QStringLiteral("ratios %1 %2").arg(Cifra(v.tension), Cifra(v.intensidad));
            else if constexpr (std::is_same_v<T, UnidadDisplayLeida>)
                return QStringLiteral("display unit ") + Cifra(v.indice);
            else if constexpr (std::is_same_v<T, NumeroSerieLeido>)
                return QStringLiteral("serial ") + Cifra(v.numero);
            else if constexpr (std::is_same_v<T, BorradoEnergiaMonoLeido>)
                return QStringLiteral("single-phase energy clear ") + v.fecha;
            else if constexpr (std::is_same_v<T, BorradoEnergiaLeido>)
                return QStringLiteral("energy clear ") + v.fecha;
            else if constexpr (std::is_same_v<T, EventoMonoLeido>)
                return QStringLiteral("single-phase event %1: %2").arg(Cifra(v.n), evento(v.evento));
            else if constexpr (std::is_same_v<T, EventoNLeido>)
                return QStringLiteral("event row %1: %2").arg(Cifra(static_cast<int>(v.fila)), evento(v.evento));
            else if constexpr (std::is_same_v<T, InicioTemporadaLeido>)
                return QStringLiteral("season %1 from %2").arg(Cifra(v.temporada), v.inicio);
            else if constexpr (std::is_same_v<T, TablaAntiguaLeida>)
                return QStringLiteral("two-table list %1: %2").arg(Cifra(v.tabla), Unidos(v.periodos));
            else if constexpr (std::is_same_v<T, BaseCambiosLeida>)
                return QStringLiteral("daylight-saving base ") + Cifra(v.base);
            else if constexpr (std::is_same_v<T, FilasCambiosLeidas>)
                return QStringLiteral("daylight-saving rows: ") + Unidos(v.filas);
            else if constexpr (std::is_same_v<T, SaldosLeidos>)
                return QStringLiteral("balances %1 %2 %3")
                    .arg(Cifra(v.saldos[0]), Cifra(v.saldos[1]), Cifra(v.saldos[2]));
            else if constexpr (std::is_same_v<T, HistorialLeido>)
                return QStringLiteral("history line %1: %2")
                    .arg(Cifra(v.linea), QString(v.texto).replace(QStringLiteral("\r\n"), QStringLiteral("\\n")));
            else if constexpr (std::is_same_v<T, TablaDiaLeida>)
                return QStringLiteral("day table %1: %2").arg(Cifra(v.tabla), Unidos(v.periodos));
            else if constexpr (std::is_same_v<T, FestivosLeidos>)
                return QStringLiteral("holidays of month %1: %2").arg(Cifra(v.mes), Unidos(v.claves));
            else
                static_assert(kSinDescripcion<T>, "every decoded kind is described");
        },
        r);
}

}  // namespace

TEST(AnswerDecoding, EachTagGivesItsNamedValue)
{
    // Divisor 100 and ratio 40 feed the demand rows (1234 gives 493.60, 1 gives 0.40). Base year
    // 24 with 2 earlier rows makes the daylight-saving row decode as 2026, and ahora fixes the
    // time the clock is checked against.
    ContextoRespuesta contexto;
    contexto.divisorEscala = 100;
    contexto.relacionIntensidad = 40;
    contexto.anoBaseCambios = 24;
    contexto.filasCambiosPrevias = 2;
    // Against 02:30:30, the clock 02:30:15 is 15 s away and on time, while 02:29:50 is 40 s away
    // and off.
    contexto.ahora = [] { return QDateTime(QDate(2024, 3, 31), QTime(2, 30, 30)); };

    // One entry of 5000 (0x1388) in year 24 and four entries of year 255, 50 bytes in all, so only
    // one history line appears.
    QByteArray historial = bytes({0, 0, 0x13, 0x88, 24, 5, 6, 7, 8, 9});
    for (int i = 0; i < 4; ++i)
        historial.append(bytes({0, 0, 0, 1, 255, 0, 0, 0, 0, 0}));
    // 0x0001E240 is 123456 and 0xFFFFFA24 is -1500.
    QByteArray saldos = palabras({0x0001, 0xE240, 0xFFFF, 0xFA24, 0, 0});
    QByteArray tablaDia = bytes({8, 0, 1, 0, 0, 0, 22, 30, 2});
    tablaDia.append(QByteArray(15, '\0'));
    QByteArray diciembre = bytes({25, 255, 0, 255, 8, 24});
    diciembre.append(QByteArray(44, '\0'));

    struct Caso {
        int etiqueta;
        QByteArray datos;
        const char* esperado;
    };
    const std::vector<Caso> casos = {
        {1, kFecha, "clock 31/03/24 02:30:15 on time"},
        {1, bytes({24, 3, 31, 2, 29, 50}), "clock 31/03/24 02:29:50 off"},
        {2, palabras({17, 3, 2, 1, 2, 2, 0x7777, 0x1080, 0x2601, 8423}),
         "configuration address 17 speed 3 frame 2 wiring 1 voltage 2 current 2 status 4224 firmware 2.601 model 8423"},
        {3, bytes({3, 25}), "season 0 from 25/03"},
        {4, bytes({10, 28}), "season 1 from 28/10"},
        {5, bytes({8, 0, 1, 9, 0, 0, 20, 5, 6}), "two-table list 0: 08:00 - T1 | 20:05 - T6"},
        {6, QByteArray(), "two-table list 1: "},
        {7, palabras({15, 4320, 1234}) + kFecha, "curve period 1 capacity 4320 samples 1234 last 31/03/24 02:30:15"},
        {8, kFecha, "single-phase energy clear 31/03/24 02:30:15"},
        {9, palabras({2305}) + kFecha, "single-phase event 0: 230.5 at 31/03/24 02:30:15"},
        {13, palabras({7}) + kFecha, "single-phase event 4: 7 at 31/03/24 02:30:15"},
        {14, palabras({0, 2, 30, 63}), "relay state 1 mode 1 time 30 current 63"},
        {15, palabras({1, 24}), "daylight-saving base 24"},
        {16, bytes({31, 3, 2, 0, 27, 10, 3, 0}), "daylight-saving rows:  31/03/2026 02:00  -  27/10/2026 03:00"},
        {20, bytes({31, 3, 2, 0, 27, 10, 3}), "daylight-saving rows: "},
        {21, palabras({110, 4000}), "ratios 110 4000"},
        {22, palabras({0x2601, 917}), "model 917"},
        {23, palabras({5, 60, 0xFF00, 0, 1, 0, 3, 4, 0x5555}), "relays time 5 current 60 states 0 1 0 modes 0 2 0"},
        {101, bytes({6, 24}), "holidays of month 1: 240106"},
        {112, diciembre, "holidays of month 12: **1225 | 241208"},
        {200, tablaDia, "day table 0: 08:00 - T1 | 22:30 - T2"},
        {207, QByteArray(), "day table 7: "},
        {300, kFecha, "energy clear 31/03/24 02:30:15"},
        {301, palabras({1234}) + kFecha, "event row 1: 493.60 at 31/03/24 02:30:15"},
        {302, palabras({1}) + kFecha, "event row 2: 0.40 at 31/03/24 02:30:15"},
        {303, palabras({65535}) + kFecha, "event row 3: 65535 at 31/03/24 02:30:15"},
        {400, saldos, "balances 123456 -1500 0"},
        {404, historial, "history line 2: \\n\\n 06/05/24 07:08:09      5000  W.\\n\\n"},
        {526, palabras({0x0012, 0xD687}), "serial 1234567"},
        {2810, palabras({1}), "display unit 1"},
        // Short answers of the kinds that show nothing then.
        {1, bytes({24, 3, 31, 2, 30}), "nothing"},
        {2, QByteArray(19, '\x01'), "nothing"},
        {9, palabras({2305}) + bytes({24, 3, 31, 2, 30}), "nothing"},
        {301, palabras({1234}), "nothing"},
        {400, saldos.left(11), "nothing"},
        {402, historial.left(49), "nothing"},
        // Tags without a decoder, next to those that have one.
        {0, kFecha, "nothing"},
        {24, kFecha, "nothing"},
        {100, kFecha, "nothing"},
        {113, kFecha, "nothing"},
        {199, kFecha, "nothing"},
        {208, tablaDia, "nothing"},
        {304, palabras({7}) + kFecha, "nothing"},
        {401, palabras({1, 2, 3}), "nothing"},
        {405, historial, "nothing"},
        {2811, palabras({1}), "nothing"},
        {Numero(IdRespuesta::Espera), kFecha, "nothing"},
        {Numero(IdRespuesta::Nada), kFecha, "nothing"},
    };
    // Each failure is labelled with the tag and the data in hex.
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "tag " << c.etiqueta << " data " << c.datos.toHex().constData());
        EXPECT_EQ(describir(DecodificarRespuesta(c.etiqueta, c.datos, contexto)), QString::fromUtf8(c.esperado));
    }
}
