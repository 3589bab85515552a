// Display pages, event clears and prepayment increments through the one
// programming sequence against the simulated meter on a pseudo-terminal.
#include "comms/modbus_codec.h"
#include "comms/sender.h"
#include "comms/sender_fixture.h"
#include "config/config_test_support.h"
#include "config/answer_decoding.h"
#include "config/display_pages.h"
#include "config/extended_events.h"
#include "config/prepayment.h"
#include "core/meter_kinds.h"
#include "support/scripted_dialogs.h"

#include <quelvo_deploy.h>

#include <gtest/gtest.h>

#include <map>

using namespace quelvo;
using namespace quelvo::config;
using platform::BoxAnswer;

namespace {

// Model index of the single-phase meter, used as the connection's model and by the display plan.
const int kMono = core::IndiceModelo(core::Modelo::Monofasico7315);

// The fixture is also the sending view: it ignores progress and messages and keeps each answer
// under its answer id for the tests to decode.
class MeterPagesSequence : public test::SenderFixture, public comms::VistaEnvio {
protected:
    void SetUp() override
    {
        test::SenderFixture::SetUp();
        test::TextosQueSeNombran();
    }

    void Progreso(int, int, bool) override {}
    void mensa(const QString&) override {}
    bool presenta_Datos(int IdRespuesta, const QByteArray& datos) override
    {
        // A later answer with the same id replaces the earlier one; returning true accepts the
        // data.
        respuestas[IdRespuesta] = datos;
        return true;
    }

    comms::ServiciosEnvio Servicios()
    {
        comms::ServiciosEnvio s = comms::ServiciosEnvio::Programa();
        s.enviar = EnvioFixture();
        s.conexion = [] { return comms::ConexionMedidor{kMono, 1, kCom, 1, QString(), QStringLiteral("9600,N,8,1")}; };
        s.titulo = QStringLiteral("Quelvo ");
        return s;
    }

    // Runs one programming order through a fresh executor: the confirmation, the plan from
    // preparar, the unlock row and the success or failure text, returning how the run ended.
    FinProgramacion Run(std::function<PlanProgramacion()> preparar)
    {
        comms::ParametrosEnvio p;
        // The executor reports its busy state through this flag.
        p.IndicadorOcupado = &ocupado;
        comms::EjecutorPeticiones e(p, *this, Servicios());
        OrdenProgramacion orden;
        orden.pregunta = QStringLiteral("L421");
        orden.preparar = std::move(preparar);
        orden.estadoDesbloqueo = QStringLiteral("L108");
        orden.textoExito = QStringLiteral("L216");
        orden.textoFallo = QStringLiteral("L217");
        return Programar(e, orden, QStringLiteral("Quelvo "), nullptr);
    }

    std::map<int, QByteArray> respuestas;
    bool ocupado = false;
    test::ScriptedDialogs dialogos;
};

TEST_F(MeterPagesSequence, SinglePhaseDisplayProgramWritesItsFourteenBytes)
{
    // Every byte starts non-zero, so the bytes checked below show what the write left.
    meter.setDisplayProgram(QByteArray(14, '\x05'), 14);
    const QStringList catalogo{"005B - Voltage", "0210 - Date", "2100 - Import"};
    const QStringList programa{"2100 - Import", "005B - Voltage", "0210 - Date"};
    ASSERT_EQ(Run([&] { return PlanDisplay(programa, kMono, "L215"); }), FinProgramacion::Completo);
    const auto w = meter.writes();
    // The unlock with the write key, then one write of seven registers.
    ASSERT_EQ(w.size(), 2);
    EXPECT_EQ(w[0].start, kRegistroDesbloqueo);
    EXPECT_EQ(w[0].values, QVector<quint16>{deploy::kWriteKey});
    EXPECT_EQ(w[1].start, kRegistroDisplay);
    EXPECT_EQ(w[1].values.size(), 7);
    EXPECT_EQ(meter.bytes(kRegistroDisplay, 7), QByteArray::fromHex("022400ffffffffffffffffffffff"));
    // Decoding the written bytes against the catalogue gives back the program in its order.
    EXPECT_EQ(PaginasDeBytes(meter.bytes(kRegistroDisplay, 7), catalogo, kMono), programa);
}

TEST_F(MeterPagesSequence, UnknownPageSendsNothing)
{
    // A page missing from the catalogue stops the run before any request, and the message names
    // that page.
    EXPECT_EQ(Run([] { return PlanDisplay({"0210 - Date", "7777 - None"}, kMono, "w"); }),
              FinProgramacion::NoValido);
    EXPECT_EQ(meter.requestCount(), 0);
    EXPECT_EQ(dialogos.messages.back().text, "L419\n7777 - None");
}

TEST_F(MeterPagesSequence, ClearingALineZeroesItsFourRecordsAndReadsAllAgain)
{
    const TextosMagnitud mag{"V.", "A.", "A.", "A."};
    // Each record's value, 1000 + 10 * kind + line, is never zero, so a zero can only come from
    // the clear.
    for (int clase = 0; clase < 4; ++clase)
        for (int linea = 0; linea < 3; ++linea)
            meter.setEventRecord(clase, linea, 1000 + 10 * clase + linea, {24, 1, 2, 3, 4, 5});
    ASSERT_EQ(Run([&] { return PlanBorrarLinea(1, mag); }), FinProgramacion::Completo);
    EXPECT_EQ(meter.writes().size(), 5);
    for (int clase = 0; clase < 4; ++clase) {
        SCOPED_TRACE(clase);
        for (int linea = 0; linea < 3; ++linea) {
            // Each answer is stored under its tag, 10 * kind + line.
            const auto e = DecodificarEvento(10 * clase + linea, respuestas.at(10 * clase + linea), {});
            ASSERT_TRUE(e);
            // Date bytes 24, 1, 2, 3, 4, 5 show as 02/01/24 03:04:05.
            EXPECT_EQ(e->evento.fecha, QStringLiteral("02/01/24 03:04:05"));
            EXPECT_EQ(e->evento.valor == QStringLiteral("0.00"), linea == 1);
        }
    }
}

TEST_F(MeterPagesSequence, PrepaymentIncrementThenHistories)
{
    meter.setPrepayment(0, 100, {});
    meter.setPrepayment(2, 900, {{-5, {24, 6, 1, 12, 0, 0}}});
    // The typed text is parsed to a signed increment.
    const std::optional<qint32> incremento = IncrementoTecleado(QStringLiteral("-5"));
    ASSERT_TRUE(incremento);
    ASSERT_EQ(Run([&] { return PlanIncremento(2, *incremento, "L108", "L179"); }), FinProgramacion::Completo);
    ASSERT_EQ(meter.writes().size(), 2);
    EXPECT_EQ(meter.writes()[1].start, 260);
    // -5 as a 32-bit two's complement value, high word first: 0xFFFF, 0xFFFB.
    EXPECT_EQ(meter.writes()[1].values, (QVector<quint16>{0xFFFF, 0xFFFB}));
    const auto saldos = DecodificarSaldos(respuestas.at(Numero(IdRespuesta::Saldos)));
    ASSERT_TRUE(saldos);
    // Balance slot 2 reads -5 once the run's read-back is decoded.
    EXPECT_EQ((*saldos)[2], -5);
    // The history of slot 2 shows its one entry.
    EXPECT_EQ(DecodificarHistorial(respuestas.at(Numero(IdHistorial(2)))),
              QStringLiteral("\r\n\r\n 01/06/24 12:00:00        -5  W.\r\n\r\n"));
    // An empty history decodes to the blank lines alone.
    EXPECT_EQ(DecodificarHistorial(respuestas.at(Numero(IdHistorial(0)))), QStringLiteral("\r\n\r\n"));
}

}  // namespace
