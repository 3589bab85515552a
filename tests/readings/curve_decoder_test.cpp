// The load-curve decoder: the verdict of every answer tag and what an answer
// leaves in the window's state (information boxes, pickers, lists).
#include "readings/curve_decoder.h"
#include "readings/curve_state.h"

#include "core/language.h"
#include "support/program_texts.h"

#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::readings;

namespace {

// An unparsable text gives a default HoraCurva instead of failing, so a mistyped expected time
// quietly compares against that default.
HoraCurva h(const char* texto)
{
    return HoraCurva::DeTexto(QString::fromLatin1(texto)).value_or(HoraCurva());
}

// Encodes the low 16 bits of v as two bytes, high byte first. For example, 9000 becomes 0x23 0x28
// and 0xFFFF becomes 0xFF 0xFF.
QByteArray palabra(int v)
{
    QByteArray b;
    b.append(static_cast<char>((v >> 8) & 0xFF));
    b.append(static_cast<char>(v & 0xFF));
    return b;
}

// Header answer: period, capacity, recorded, then year..second.
QByteArray cabecera(int periodo, int capacidad, int registradas, std::array<int, 6> fecha)
{
    // Three two-byte words followed by six one-byte date fields make 12 bytes. That is why the "11
    // bytes" cases below cut exactly one byte.
    QByteArray b = palabra(periodo) + palabra(capacidad) + palabra(registradas);
    for (int x : fecha)
        b.append(static_cast<char>(x));
    return b;
}

// Each value is truncated to one char. This lets firmware bytes and day-change rows be written
// byte by byte.
QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(static_cast<char>(x));
    return b;
}

// gtest builds a fresh fixture, and so a fresh programa_, for every test and destroys it
// afterwards.
class CurveDecoder : public ::testing::Test {
protected:
    test::ProgramaDePrueba programa_;
};

// Each case is checked twice: once through the decoder alone and once through a tag-1 answer on a
// fresh state. The state must accept exactly the headers the decoder calls valid.
TEST_F(CurveDecoder, HeaderVerdicts)
{
    struct Caso {
        const char* nombre;
        QByteArray datos;
        FalloCabecera fallo;
    };
    // The boundaries shown are: periods 5, 15, 30 and 60 pass and 10 fails; capacity 1..9000;
    // recorded count 1..capacity; year up to 99; and a real calendar date, so 29/02 passes in year
    // 24 but 31/02 fails.
    const Caso casos[] = {
        {"valid", cabecera(15, 9000, 9000, {24, 10, 27, 3, 15, 0}), FalloCabecera::Valida},
        {"period 5", cabecera(5, 100, 1, {24, 10, 27, 3, 15, 59}), FalloCabecera::Valida},
        {"period 30", cabecera(30, 100, 1, {24, 10, 27, 3, 15, 0}), FalloCabecera::Valida},
        {"period 60", cabecera(60, 100, 1, {24, 10, 27, 3, 0, 0}), FalloCabecera::Valida},
        {"period 10", cabecera(10, 100, 1, {24, 10, 27, 3, 15, 0}), FalloCabecera::Periodo},
        {"capacity 0", cabecera(15, 0, 0, {24, 10, 27, 3, 15, 0}), FalloCabecera::Capacidad},
        {"capacity 9001", cabecera(15, 9001, 1, {24, 10, 27, 3, 15, 0}), FalloCabecera::Capacidad},
        {"recorded 0", cabecera(15, 100, 0, {24, 10, 27, 3, 15, 0}), FalloCabecera::Registradas},
        {"recorded above capacity", cabecera(15, 100, 101, {24, 10, 27, 3, 15, 0}), FalloCabecera::Registradas},
        {"year 99", cabecera(15, 100, 1, {99, 12, 31, 23, 59, 59}), FalloCabecera::Valida},
        {"year 100", cabecera(15, 100, 1, {100, 1, 1, 0, 0, 0}), FalloCabecera::Fecha},
        {"month 0", cabecera(15, 100, 1, {24, 0, 1, 0, 0, 0}), FalloCabecera::Fecha},
        {"month 13", cabecera(15, 100, 1, {24, 13, 1, 0, 0, 0}), FalloCabecera::Fecha},
        {"day 0", cabecera(15, 100, 1, {24, 1, 0, 0, 0, 0}), FalloCabecera::Fecha},
        {"day 32", cabecera(15, 100, 1, {24, 1, 32, 0, 0, 0}), FalloCabecera::Fecha},
        {"31/02 does not exist", cabecera(15, 100, 1, {24, 2, 31, 0, 0, 0}), FalloCabecera::Fecha},
        {"29/02 of a leap year", cabecera(15, 100, 1, {24, 2, 29, 0, 0, 0}), FalloCabecera::Valida},
        {"hour 24", cabecera(15, 100, 1, {24, 1, 1, 24, 0, 0}), FalloCabecera::Fecha},
        {"minute 60", cabecera(15, 100, 1, {24, 1, 1, 0, 60, 0}), FalloCabecera::Fecha},
        {"second 60", cabecera(15, 100, 1, {24, 1, 1, 0, 0, 60}), FalloCabecera::Fecha},
        {"11 bytes", cabecera(15, 100, 1, {24, 1, 1, 0, 0, 0}).left(11), FalloCabecera::Corta},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(DecodificarCabecera(c.datos).fallo, c.fallo);
        // A new state per case keeps fields written by one case from leaking into the next.
        EstadoCurva e;
        EXPECT_EQ(e.presenta_Datos(1, c.datos, 2, h("01/01/30 12:00")).acepta, c.fallo == FalloCabecera::Valida);
    }
}

// Expected true only when the recorded count is zero, the period and capacity pass, and the header
// is full length. The all-zero date of a cleared curve does not stop it.
TEST_F(CurveDecoder, AHeaderOfACurveWithoutSamples)
{
    struct Caso {
        const char* nombre;
        QByteArray datos;
        bool vacia;
    };
    const Caso casos[] = {
        {"cleared, no newest time", cabecera(15, 9000, 0, {0, 0, 0, 0, 0, 0}), true},
        {"no sample yet", cabecera(60, 100, 0, {24, 10, 27, 3, 0, 0}), true},
        {"one sample", cabecera(15, 100, 1, {24, 10, 27, 3, 15, 0}), false},
        {"period 10", cabecera(10, 100, 0, {24, 10, 27, 3, 15, 0}), false},
        {"capacity 0", cabecera(15, 0, 0, {24, 10, 27, 3, 15, 0}), false},
        {"11 bytes", cabecera(15, 100, 0, {24, 1, 1, 0, 0, 0}).left(11), false},
        {"recorded only", cabecera(15, 100, 0, {24, 1, 1, 0, 0, 0}).left(6), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(CurvaSinMuestras(DecodificarCabecera(c.datos)), c.vacia);
    }
}

// A refused header still stores period, capacity and recorded count. It writes "10? min." and
// "ERROR" into the boxes, leaves box 0 as it was, and returns no message.
TEST_F(CurveDecoder, RefusedHeaderKeepsFieldsAndShowsError)
{
    EstadoCurva e;
    e.Txt[0] = QStringLiteral("prev");
    // The last argument is the time the three pickers fall back to when the header is refused.
    const auto d = e.presenta_Datos(1, cabecera(10, 200, 50, {24, 10, 27, 3, 15, 0}), 2, h("01/06/25 08:30"));
    EXPECT_FALSE(d.acepta);
    EXPECT_TRUE(d.mensaje.isEmpty());
    EXPECT_EQ(e.PeriodoCurva, 10);
    EXPECT_EQ(e.CapacidadCurva, 200);
    EXPECT_EQ(e.MuestrasRegistradas, 50);
    EXPECT_EQ(e.Txt[2], QStringLiteral("10? min."));
    EXPECT_EQ(e.Txt[4], QStringLiteral("ERROR"));
    EXPECT_EQ(e.Txt[0], QStringLiteral("prev"));
    // -1 is the option of a fresh state. A refused header does not move it, as the last check of
    // the next test also shows.
    EXPECT_EQ(e.opcionPeriodo, -1);
    EXPECT_EQ(e.maximo, h("01/06/25 08:30"));
    EXPECT_EQ(e.inicio, h("01/06/25 08:30"));
    EXPECT_EQ(e.fin, h("01/06/25 08:30"));
}

TEST_F(CurveDecoder, AcceptedHeaderFillsTheBoxes)
{
    EstadoCurva e;
    // Tag 1: the end picker takes the newest sample's time.
    ASSERT_TRUE(e.presenta_Datos(1, cabecera(15, 9000, 96, {24, 10, 27, 3, 15, 42}), 2, h("01/06/25 08:30")).acepta);
    // The 42 seconds of the newest time are dropped, so box 0 shows 27/10/24 03:15.
    EXPECT_EQ(e.Txt[0], QStringLiteral("27/10/24 03:15"));
    EXPECT_EQ(e.Txt[1], QStringLiteral("96 G476 9000"));
    EXPECT_EQ(e.Txt[2], QStringLiteral("G127"));
    // Period 15 maps to option 0. The rest of this test shows 60 to 2, 5 to 3 and 30 to 1.
    EXPECT_EQ(e.opcionPeriodo, 0);
    // Box 4 joins boxes 2 and 1, a "?" for the start (no sample-time list after tag 1), and the
    // newest time, each ending in CRLF.
    EXPECT_EQ(e.Txt[4], QStringLiteral("G127\r\n96 G476 9000\r\n?\r\n27/10/24 03:15\r\n"));
    EXPECT_EQ(e.maximo, h("27/10/24 03:15"));
    EXPECT_EQ(e.fin, h("27/10/24 03:15"));
    EXPECT_TRUE(e.LstFechasRegistros.empty());

    // Tag 5: the end picker stays, the sample-time list is rebuilt.
    e.LstCambiosFecha = {QStringLiteral("31/03/24 02:00 - 27/10/24 03:00")};
    // The change list is set before the reset, the same order SampleRowsAndTheMissingMark uses
    // before building the sample times.
    e.ResetearRegistroFechasDeCambio();
    // fin is set by hand so the check below can show that tag 5 leaves it alone.
    e.fin = h("27/10/24 01:00");
    ASSERT_TRUE(e.presenta_Datos(5, cabecera(60, 9000, 4, {24, 10, 27, 4, 0, 0}), 2, h("01/06/25 08:30")).acepta);
    EXPECT_EQ(e.fin, h("27/10/24 01:00"));
    // Counting four hourly samples back from 04:00 across the 03:00 change gives 04:00, 03:00,
    // 02:00 and 02:00 again. That is 4 entries, the oldest 02:00, matching box 3 and the picker
    // tip.
    EXPECT_EQ(e.LstFechasRegistros.size(), 4);
    EXPECT_EQ(e.Txt[3], QStringLiteral("27/10/24 02:00"));
    EXPECT_EQ(e.Txt[2], QStringLiteral("G129"));
    EXPECT_EQ(e.opcionPeriodo, 2);
    EXPECT_EQ(e.consejoPickers, QStringLiteral(" 27/10/24 02:00 ~ 27/10/24 04:00 "));
    EXPECT_EQ(e.Txt[4], QStringLiteral("G129\r\n4 G476 9000\r\n27/10/24 02:00\r\n27/10/24 04:00\r\n"));

    for (auto [periodo, opcion] : {std::pair{5, 3}, {30, 1}}) {
        ASSERT_TRUE(e.presenta_Datos(1, cabecera(periodo, 10, 1, {24, 1, 1, 0, 0, 0}), 2, HoraCurva()).acepta);
        EXPECT_EQ(e.opcionPeriodo, opcion);
    }
    // A later invalid period leaves the option marked.
    e.presenta_Datos(1, cabecera(7, 10, 1, {24, 1, 1, 0, 0, 0}), 2, HoraCurva());
    // Period 7 is refused, so the option stays at 1, set by the period-30 header just before.
    EXPECT_EQ(e.opcionPeriodo, 1);
}

// A tag-4 answer is a model-code word. The 3x1 window expects two firmware bytes in front of it.
// Answers too short for that are refused with no message, and box 4 shows "?" instead of "ERROR".
TEST_F(CurveDecoder, ModelCheckVerdicts)
{
    struct Caso {
        const char* nombre;
        bool ventana3x1;
        int modelo;
        QByteArray datos;
        bool acepta;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"ordinary, its model", false, 2, palabra(8423), true, ""},
        {"ordinary, model 6", false, 6, palabra(917), true, ""},
        {"ordinary, a 3x1 model", false, 5, palabra(8421), false, "G477"},
        {"ordinary, another model", false, 2, palabra(7315), false, "G467 7315G468"},
        {"ordinary, unknown code", false, 2, palabra(1234), false, "G469 1234G470"},
        {"ordinary, short", false, 2, QByteArray(1, '\x20'), false, ""},
        {"3x1, firmware 2.600", true, 5, bytes({0x26, 0x00}) + palabra(8421), false, "G477"},
        {"3x1, firmware 2.601", true, 5, bytes({0x26, 0x01}) + palabra(8421), true, ""},
        {"3x1, firmware 3.000", true, 5, bytes({0x30, 0x00}) + palabra(8421), true, ""},
        {"3x1, firmware digits A-F", true, 5, bytes({0x26, 0xA1}) + palabra(8421), false, "G477"},
        {"3x1, the other 3x1 model", true, 5, bytes({0x30, 0x00}) + palabra(8422), false, "G467 8422G468"},
        {"3x1, short", true, 5, bytes({0x30, 0x00, 0x20}), false, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EstadoCurva e(c.ventana3x1 ? TipoCurva::TresPorUno : TipoCurva::Ordinaria);
        const auto d = e.presenta_Datos(4, c.datos, c.modelo, HoraCurva());
        EXPECT_EQ(d.acepta, c.acepta);
        EXPECT_EQ(d.mensaje, QLatin1String(c.mensaje));
        // The length threshold is 4 bytes for the 3x1 window (firmware plus word) and 2 bytes for
        // the ordinary one.
        EXPECT_EQ(e.Txt[4], QString::fromLatin1(c.acepta || c.datos.size() < (c.ventana3x1 ? 4 : 2) ? "?" : "ERROR"));
    }
    // The bytes are read as decimal digits, one per nibble: 0x26 0x01 gives 2, 6, 0, 1 and so
    // 2.601. This is also why the A-F case is refused.
    EXPECT_DOUBLE_EQ(FirmwareCurva(bytes({0x26, 0x01})), 2.601);
}

// A tag-3 word is the ratio. It goes into RelacionCurva and to the guardarRelacion callback, and a
// zero ratio is reported as 1.
TEST_F(CurveDecoder, RatioIsKeptAndZeroCountsAsOne)
{
    EstadoCurva e;
    QList<qint64> guardadas;
    e.guardarRelacion = [&](qint64 r) { guardadas << r; };
    e.PrepararLista(6, 0);
    ASSERT_TRUE(e.presenta_Datos(3, palabra(200), 6, HoraCurva()).acepta);
    EXPECT_EQ(e.RelacionCurva, 200);
    ASSERT_TRUE(e.presenta_Datos(3, palabra(0), 6, HoraCurva()).acepta);
    EXPECT_EQ(guardadas, (QList<qint64>{200, 1}));  // the record keeps the ratio the samples use

    // A tag-2 sample needs the newest time, the period and the sample index to be dated. They are
    // set by hand because no header came before.
    e.ultima = h("01/02/24 10:00");
    e.PeriodoCurva = 15;
    e.IndiceMuestra = 0;
    ASSERT_TRUE(e.presenta_Datos(2, palabra(1234), 6, HoraCurva()).acepta);
    EXPECT_EQ(e.lista.back().valor, QStringLiteral("1.23"));  // 1234 / 1000 x 1

    // The 3x1 window refuses tag 3, and its ratio keeps the starting value 1.
    EstadoCurva tres(TipoCurva::TresPorUno);
    EXPECT_FALSE(tres.presenta_Datos(3, palabra(200), 5, HoraCurva()).acepta);  // no handler
    EXPECT_EQ(tres.RelacionCurva, 1);
}

TEST_F(CurveDecoder, DaylightSavingRows)
{
    // Table from 2020, newest sample in 2024: rows of 2023 and 2024 are the 4th
    // and 5th of the first group.
    auto grupo = [](std::initializer_list<std::array<int, 8>> filas) {
        QByteArray b;
        for (const auto& f : filas)
            for (int x : f)
                b.append(static_cast<char>(x));
        return b;
    };
    // Row layout: start day, month, hour, minute, then end day, month, hour, minute. So this row
    // reads 31/03 02:00 - 27/10 03:00.
    const std::array<int, 8> normal{31, 3, 2, 0, 27, 10, 3, 0};
    EstadoCurva e;
    e.ultima = h("27/10/24 04:00");
    // A tag-7 word is the two-digit first year of the table. Tag 10 then carries years 20..24,
    // five rows of 8 bytes.
    ASSERT_TRUE(e.presenta_Datos(7, palabra(20), 2, HoraCurva()).acepta);
    EXPECT_EQ(e.AnoBaseCambios, 20);
    ASSERT_TRUE(e.presenta_Datos(10, grupo({normal, normal, normal, {26, 3, 2, 0, 29, 10, 3, 0}, normal}), 2,
                                 HoraCurva())
                    .acepta);
    for (int tag = 11; tag <= 14; ++tag)
        ASSERT_TRUE(e.presenta_Datos(tag, grupo({normal, normal, normal, normal, normal}), 2, HoraCurva()).acepta);
    // Only the newest sample's year and the year before it are listed. Here that is 23 and 24 from
    // tag 10, while the rows of tags 11..14 fall outside.
    EXPECT_EQ(e.LstCambiosFecha, QStringList({QStringLiteral("26/03/23 02:00 - 29/10/23 03:00"),
                                              QStringLiteral("31/03/24 02:00 - 27/10/24 03:00")}));

    // An invalid third row refuses the answer; the rows before it are listed when
    // their years match, the rows after it are not.
    for (auto [campo, valor] : {std::pair{0, 0}, {1, 13}, {2, 24}, {3, 60}, {4, 32}, {5, 0}, {6, 24}, {7, 60}}) {
        SCOPED_TRACE(campo);
        std::array<int, 8> mala = normal;
        mala[static_cast<std::size_t>(campo)] = valor;
        EstadoCurva f;
        f.ultima = h("01/05/23 00:00");
        // Base 22 with newest year 23 makes rows 1 and 2 the listed years. The bad third row is
        // year 24.
        f.AnoBaseCambios = 22;
        EXPECT_FALSE(f.presenta_Datos(10, grupo({normal, normal, mala, normal, normal}), 2, HoraCurva()).acepta);
        EXPECT_EQ(f.LstCambiosFecha, QStringList({QStringLiteral("31/03/22 02:00 - 27/10/22 03:00"),
                                                  QStringLiteral("31/03/23 02:00 - 27/10/23 03:00")}));
    }
    // A short group refuses too.
    EstadoCurva g;
    // Eight bytes instead of forty are refused.
    EXPECT_FALSE(g.presenta_Datos(12, grupo({normal}), 2, HoraCurva()).acepta);

    // First year of the table: below 50 accepted, stored either way.
    EstadoCurva a;
    EXPECT_TRUE(a.presenta_Datos(7, palabra(49), 2, HoraCurva()).acepta);
    EXPECT_FALSE(a.presenta_Datos(7, palabra(50), 2, HoraCurva()).acepta);
    EXPECT_EQ(a.AnoBaseCambios, 50);
}

TEST_F(CurveDecoder, SampleRowsAndTheMissingMark)
{
    // A word 0xFFFF is a sample not recorded, in both windows alike: value 0, never
    // 655.35, and marked L583, which tells it from a real 0.
    struct Caso {
        TipoCurva tipo;
        int tag;
        int modelo;
    };
    for (const Caso c : {Caso{TipoCurva::Ordinaria, 2, 2}, Caso{TipoCurva::Ordinaria, 6, 2},
                         Caso{TipoCurva::TresPorUno, 2, 5}, Caso{TipoCurva::TresPorUno, 6, 5}}) {
        const int tag = c.tag;
        SCOPED_TRACE(testing::Message() << "3x1 " << (c.tipo == TipoCurva::TresPorUno) << ", tag " << tag);
        EstadoCurva e(c.tipo);
        e.ultima = h("27/10/24 03:15");
        e.PeriodoCurva = 15;
        e.MuestrasRegistradas = 11;
        e.LstCambiosFecha = {QStringLiteral("31/03/24 02:00 - 27/10/24 03:00")};
        e.ResetearRegistroFechasDeCambio();
        // The sample-time list is built from the newest time, period, recorded count and change
        // list. Eleven 15-minute samples back from 03:15 give ascending wall times 01:45, 02:00,
        // 02:15, 02:30, 02:45, 02:00 and so on, with 02:00..02:45 repeated.
        e.CurvaCargasCalculoDeRegistros();
        // The third argument is a prefix on the value-column title, as the " L1 G167" check below
        // shows.
        e.PrepararLista(c.modelo, 1, QStringLiteral(" L2"));
        // Tag 6 indexes the ascending sample-time list upward. Tag 2 counts periods back from the
        // newest time, and its index goes down.
        e.IndiceMuestra = tag == 6 ? 3 : 7;
        ASSERT_TRUE(e.presenta_Datos(tag, palabra(0xFFFF), c.modelo, HoraCurva()).acepta);
        EXPECT_TRUE(e.MuestraAusente);
        ASSERT_TRUE(e.presenta_Datos(tag, palabra(250), c.modelo, HoraCurva()).acepta);
        ASSERT_TRUE(e.presenta_Datos(tag, palabra(7), c.modelo, HoraCurva()).acepta);
        ASSERT_EQ(e.lista.size(), 3u);
        EXPECT_EQ(e.lista[0].bruto, QStringLiteral("0"));
        EXPECT_EQ(e.lista[0].valor, QStringLiteral("0.00"));
        EXPECT_EQ(e.lista[0].marca, QStringLiteral("G583"));
        EXPECT_EQ(e.lista[1].bruto, QStringLiteral("250"));
        // 250 divided by 100 gives 2.50, the divisor models 2 and 5 get from PrepararLista.
        EXPECT_EQ(e.lista[1].valor, QStringLiteral("2.50"));
        EXPECT_TRUE(e.lista[1].marca.isEmpty());
        EXPECT_FALSE(e.MuestraAusente);
        if (tag == 6) {
            // Times from the sample-time list: positions 3, 4, 5 across the repeat.
            EXPECT_EQ(e.lista[0].fecha, QStringLiteral("27/10/24 02:30"));
            EXPECT_EQ(e.lista[1].fecha, QStringLiteral("27/10/24 02:45"));
            EXPECT_EQ(e.lista[2].fecha, QStringLiteral("27/10/24 02:00"));
            EXPECT_EQ(e.lista[2].clave, QStringLiteral("2410270200"));
            EXPECT_EQ(e.IndiceMuestra, 6);
        } else {
            // Counted back from the newest: exactly one period apart, changes ignored.
            EXPECT_EQ(e.lista[0].fecha, QStringLiteral("27/10/24 01:30"));
            EXPECT_EQ(e.lista[1].fecha, QStringLiteral("27/10/24 01:45"));
            EXPECT_EQ(e.lista[2].fecha, QStringLiteral("27/10/24 02:00"));
            EXPECT_EQ(e.IndiceMuestra, 4);
        }
        EXPECT_EQ(e.lista[2].posicion, 2);
    }

    EstadoCurva tres(TipoCurva::TresPorUno);
    tres.PrepararLista(5, 0, QStringLiteral(" L1"));
    EXPECT_EQ(tres.titulos[kColumnaValor], QStringLiteral(" L1 G167"));
    EXPECT_EQ(tres.titulos[kColumnaMarca], QStringLiteral("G582"));

    // A byte left over, or a position the list does not hold, refuses the answer.
    EstadoCurva corta;
    corta.ultima = h("01/01/24 00:00");
    corta.PeriodoCurva = 60;
    // Samples come as two-byte words, so 3 bytes leave one over.
    EXPECT_FALSE(corta.presenta_Datos(2, QByteArray(3, '\0'), 2, HoraCurva()).acepta);
    corta.IndiceMuestra = 0;
    // The list was never built for this state, so position 0 is not held.
    EXPECT_FALSE(corta.presenta_Datos(6, palabra(1), 2, HoraCurva()).acepta);
}

TEST_F(CurveDecoder, WaitTagAndUnknownTagsAreRefused)
{
    EstadoCurva e;
    QList<int> pausas;
    e.pausa = [&](int ms) { pausas << ms; };
    // Tag 98 asks for a one-second pause through the callback and is still refused.
    EXPECT_FALSE(e.presenta_Datos(98, {}, 2, HoraCurva()).acepta);
    EXPECT_EQ(pausas, QList<int>{1000});
    for (int tag : {0, 8, 9, 15, 99, 200}) {
        SCOPED_TRACE(tag);
        EXPECT_FALSE(e.presenta_Datos(tag, palabra(1), 2, HoraCurva()).acepta);
    }
    EXPECT_TRUE(e.lista.empty());
    EXPECT_TRUE(e.LstCambiosFecha.isEmpty());
}

TEST_F(CurveDecoder, ListPreparationFollowsTheCurveAndModel)
{
    EstadoCurva e;
    e.RelacionCurva = 40;
    e.PrepararLista(6, 2);
    EXPECT_EQ(e.DivisorCurva, 1000);
    // PrepararLista copies the current ratio into RelacionAplicada. Model 6 gets divisor 1000 and
    // model 2 gets 100.
    EXPECT_EQ(e.RelacionAplicada, 40);
    EXPECT_EQ(e.titulos[kColumnaValor], QStringLiteral("G169"));
    EXPECT_EQ(e.titulos[kColumnaFecha], QStringLiteral("G166"));
    EXPECT_EQ(e.titulos[kColumnaMarca], QStringLiteral("G582"));
    e.PrepararLista(2, 0);
    EXPECT_EQ(e.DivisorCurva, 100);
    EXPECT_EQ(e.titulos[kColumnaValor], QStringLiteral("G167"));
}

TEST_F(CurveDecoder, SortingKeepsRepeatedTimesInBankOrder)
{
    EstadoCurva e;
    auto fila = [](const char* clave, const char* valor, int posicion) {
        FilaMuestra f;
        f.clave = QString::fromLatin1(clave);
        f.fecha = f.clave;
        // The key is read as five two-digit fields: year, month, day, hour and minute.
        const auto campo = [&f](int i) { return f.clave.mid(2 * i, 2).toInt(); };
        f.hora = HoraCurva::DeCampos(campo(0), campo(1), campo(2), campo(3), campo(4)).value();
        f.valor = QString::fromLatin1(valor);
        f.posicion = posicion;
        return f;
    };
    // A repeated 02:00 (positions 1 and 3) among others, in arrival order.
    e.lista = {fila("2410270145", "1.00", 0), fila("2410270200", "2.00", 1), fila("2410270215", "3.00", 2),
               fila("2410270200", "4.00", 3), fila("2410270300", "12.00", 4)};
    auto orden = [&] {
        QString s;
        for (const auto& f : e.lista)
            s += QString::number(f.posicion);
        return s;
    };
    e.OrdenarNuevasPrimero();
    // Descending by time, with the later-arrived 02:00 (position 3) before the earlier one (1).
    EXPECT_EQ(orden(), QStringLiteral("42310"));
    e.OrdenarPorFecha();
    // Ascending by time, with the repeated 02:00 in arrival order, 1 before 3.
    EXPECT_EQ(orden(), QStringLiteral("01324"));
    // Header clicks: the time column flips; the value column sorts its texts,
    // descending first.
    e.OrdenarNuevasPrimero();
    // A time-column click turns the current descending order into ascending order.
    e.ClicColumna(kColumnaFecha);
    EXPECT_EQ(orden(), QStringLiteral("01324"));
    EXPECT_FALSE(e.descendente);
    e.ClicColumna(kColumnaFecha);
    EXPECT_EQ(orden(), QStringLiteral("42310"));
    e.ClicColumna(kColumnaValor);
    // Values are compared as text, so "12.00" sorts below "2.00".
    EXPECT_EQ(orden(), QStringLiteral("32140"));  // "4.00" > "3.00" > "2.00" > "12.00" > "1.00"
    EXPECT_TRUE(e.descendente);
    e.ClicColumna(kColumnaValor);
    EXPECT_EQ(orden(), QStringLiteral("04123"));
    std::vector<int> ascendentes;
    // The rows come back in ascending time order whatever order the list is in now, with ties in
    // arrival order.
    for (const FilaMuestra* f : e.FilasAscendentes())
        ascendentes.push_back(f->posicion);
    EXPECT_EQ(ascendentes, (std::vector<int>{0, 1, 3, 2, 4}));

    // A meter whose clock restarted at 01/01/00 stamps older samples in 1999: in
    // time order they come before 2000, though their key "99..." is the greater text.
    EstadoCurva r;
    FilaMuestra antes = fila("0001010000", "1.00", 1);
    // 01/01/00 00:00 minus 15 minutes is 31/12/99 23:45, which has the key "9912312345".
    antes.hora = antes.hora - 15;
    antes.clave = antes.hora.Clave();
    ASSERT_EQ(antes.clave, QStringLiteral("9912312345"));
    r.lista = {antes, fila("0001010000", "2.00", 2), fila("0001010015", "3.00", 3)};
    // Sorting follows hora, not the key text. Otherwise the 1999 row would end up last.
    r.OrdenarPorFecha();
    auto claves = [&r] {
        QStringList c;
        for (const auto& f : r.lista)
            c << f.clave;
        return c;
    };
    EXPECT_EQ(claves(),
              (QStringList{QStringLiteral("9912312345"), QStringLiteral("0001010000"), QStringLiteral("0001010015")}));
    r.OrdenarNuevasPrimero();
    EXPECT_EQ(claves(),
              (QStringList{QStringLiteral("0001010015"), QStringLiteral("0001010000"), QStringLiteral("9912312345")}));
    EXPECT_EQ(r.FilasAscendentes().front()->clave, QStringLiteral("9912312345"));
}

}  // namespace
