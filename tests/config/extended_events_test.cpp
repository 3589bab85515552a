// Extended events apart from their window: registers, read table, clear plans and
// the decoding of one record with its scaling.
#include "config/extended_events.h"

#include "comms/modbus_codec.h"

#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::config;

namespace {

// Magnitude texts for the four record kinds, voltage first, then three currents.
const TextosMagnitud kMag{QStringLiteral("V."), QStringLiteral("A."), QStringLiteral("A."), QStringLiteral("A.")};

// The value word followed by six date bytes in the order year, month, day, hour, minute, second;
// the decoder shows them day first, as "31/03/24 14:05:09".
QByteArray registro(int palabra)
{
    QByteArray d = comms::EnteroABytes(palabra);
    // 24/03/31 14:05:09
    for (int b : {24, 3, 31, 14, 5, 9})
        d.append(static_cast<char>(b));
    return d;
}

// The register a write row targets is the first word of its data.
int registroEscrito(const comms::FilaPeticion& f)
{
    return comms::BytesAPalabra(f.datos);
}

TEST(ExtendedEvents, ReadTableKindByKindThenLine)
{
    const comms::TablaPeticiones t = TablaLecturaEventos(kMag);
    ASSERT_EQ(t.size(), 12u);
    EXPECT_EQ(t[0].datos, comms::DatosLectura(1040, 4));
    EXPECT_EQ(t[0].IdRespuesta, 0);
    EXPECT_EQ(t[0].estado, QStringLiteral("V. L1"));
    EXPECT_EQ(t[5].datos, comms::DatosLectura(1120, 4));
    EXPECT_EQ(t[5].IdRespuesta, 12);
    EXPECT_EQ(t[5].estado, QStringLiteral("A. L3"));
    EXPECT_EQ(t[11].datos, comms::DatosLectura(1232, 4));
    EXPECT_EQ(t[11].IdRespuesta, 32);
}

TEST(ExtendedEvents, ClearPlansWriteZeroToEachRecord)
{
    for (int n = 4; n <= 7; ++n) {
        SCOPED_TRACE(n);
        const PlanProgramacion p = PlanBorrarEvento(n, kMag);
        ASSERT_EQ(p.escrituras.size(), 1u);
        // Kinds 4 to 7 each clear one record at its own register.
        EXPECT_EQ(registroEscrito(p.escrituras[0]), (std::array<int, 4>{1056, 1104, 1152, 1216})[n - 4]);
        EXPECT_EQ(p.escrituras[0].datos, comms::DatosEscritura(registroEscrito(p.escrituras[0]), QByteArray(2, '\0')));
        // Every clear plan reads all twelve records back.
        EXPECT_EQ(p.lectura.size(), 12u);
    }
    // A line clear writes the four kinds of that line, voltage first.
    const PlanProgramacion linea = PlanBorrarLinea(2, kMag);
    ASSERT_EQ(linea.escrituras.size(), 4u);
    EXPECT_EQ(registroEscrito(linea.escrituras[0]), 1072);
    EXPECT_EQ(registroEscrito(linea.escrituras[3]), 1232);
    EXPECT_EQ(linea.escrituras[1].estado, QStringLiteral("A."));

    const PlanProgramacion todos = PlanBorrarEventos(kMag);
    // With the enable row: 13 writes, then the twelve reads.
    const comms::TablaPeticiones tabla = TablaProgramacion(todos, QStringLiteral("enable"));
    ASSERT_EQ(tabla.size(), 25u);
    EXPECT_EQ(registroEscrito(tabla[0]), kRegistroDesbloqueo);
    for (size_t i = 1; i <= 12; ++i)
        EXPECT_EQ(tabla[i].funcion, comms::kFuncionEscritura);
    EXPECT_EQ(tabla[12].estado, QStringLiteral("A. L3"));
}

TEST(ExtendedEvents, ScalingWithDivisorAndRatio)
{
    struct Caso {
        int tag;
        int palabra;
        EscalaEventos escala;
        const char* valor;
        int indice;
    };
    // Value is word / divisor * ratio to two decimals: 1234 / 1000 * 5 = 6.17; a ratio of 0 gives
    // 0.00, and 65535 reads unsigned as 655.35.
    const Caso casos[] = {
        {0, 2301, {100, 1}, "230.10", 0},   {11, 1234, {100, 1}, "12.34", 5},
        {21, 1234, {1000, 5}, "6.17", 6},   {32, 65535, {100, 1}, "655.35", 11},
        {10, 1234, {1000, 0}, "0.00", 1},   {2, 0, {100, 1}, "0.00", 8},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tag);
        const std::optional<EventoAmpliado> e = DecodificarEvento(c.tag, registro(c.palabra), c.escala);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->evento.valor, QString::fromLatin1(c.valor));
        EXPECT_EQ(e->indice, c.indice);
        EXPECT_EQ(e->evento.fecha, QStringLiteral("31/03/24 14:05:09"));
    }
}

TEST(ExtendedEvents, ShortAnswersAndUnknownTagsAreRefused)
{
    // Seven bytes are one short of a full record.
    EXPECT_FALSE(DecodificarEvento(0, registro(1).left(7), {}));
    EXPECT_FALSE(DecodificarEvento(0, QByteArray(), {}));
    // Tag 40 names a fifth kind and tag 3 a fourth line, both out of range.
    EXPECT_FALSE(DecodificarEvento(40, registro(1), {}));
    EXPECT_FALSE(DecodificarEvento(3, registro(1), {}));
    EXPECT_FALSE(DecodificarEvento(-1, registro(1), {}));
}

}  // namespace
