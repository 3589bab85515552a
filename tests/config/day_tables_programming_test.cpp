// Programming the day tables and holidays: the plan from the shared tables, and
// the whole sequence against the simulated meter on a pseudo-terminal.
#include "config/day_tables_programming.h"

#include "comms/modbus_codec.h"
#include "comms/sender.h"
#include "comms/sender_fixture.h"
#include "config/config_test_support.h"
#include "support/scripted_dialogs.h"

#include <quelvo_deploy.h>

#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::config;
using platform::BoxAnswer;
using platform::BoxIcon;

namespace {

// The fixture is itself the view the executor reports to, so status texts arrive through mensa
// into estados, while SenderFixture provides the simulated meter.
class DayTablesProgramming : public test::SenderFixture, public comms::VistaEnvio {
protected:
    void SetUp() override
    {
        test::SenderFixture::SetUp();
        // Every row gets its answer: a time-out far above any answer's time keeps a
        // slow turn of a loaded machine from sending a row twice.
        tiempos.espera = 60000;
        test::TextosQueSeNombran();
        // Tables and holidays are emptied before the entries below are set, so each plan holds
        // only these; TearDown empties them again.
        core::BorrarTablasTarifas(true, tablas, festivos);
        tablas[0][0] = "00:00 - T3";
        tablas[0][1] = "08:00 - T1";
        tablas[0][2] = "22:00 - T2";
        tablas[7][0] = "24:00 - T4";
        festivos[1][0] = "**0106";
        festivos[1][1] = "300101";
        // Slot 24 of December is the 25th and last, which the month's frame places in its final
        // two bytes.
        festivos[12][24] = "**1225";
    }
    void TearDown() override
    {
        core::BorrarTablasTarifas(true, tablas, festivos);
        test::SenderFixture::TearDown();
    }

    void Progreso(int, int, bool) override {}
    void mensa(const QString& t) override { estados << t; }
    bool presenta_Datos(int, const QByteArray&) override { return true; }

    // Sends every request through the fixture's Enviar to the simulated meter, over a fixed
    // connection on kCom at 9600,N,8,1.
    comms::ServiciosEnvio Servicios()
    {
        comms::ServiciosEnvio s = comms::ServiciosEnvio::Programa();
        s.enviar = [this](const comms::PeticionMedidor& p) {
            const comms::ConexionMedidor& c = p.conexion;
            return Enviar(c.direccion, p.funcion, p.datos, core::ConexionDe(c.conexion), c.puerto, c.host, c.config);
        };
        s.conexion = [] { return comms::ConexionMedidor{2, 1, kCom, 1, QString(), QStringLiteral("9600,N,8,1")}; };
        s.titulo = QStringLiteral("Quelvo ");
        return s;
    }

    // Builds an executor that reads ocupado as its busy flag, and an order whose button callback
    // records each value in botones; confirmar is the window's own question, and it is empty by
    // default.
    FinProgramacion Run(std::function<bool()> confirmar = {})
    {
        comms::ParametrosEnvio p;
        p.IndicadorOcupado = &ocupado;
        comms::EjecutorPeticiones e(p, *this, Servicios());
        OrdenProgramacion orden = OrdenTablasTarifas(tablas, festivos, [this](bool h) { botones.push_back(h); });
        orden.confirmar = std::move(confirmar);
        return Programar(e, orden, QStringLiteral("Quelvo "), nullptr);
    }

    core::TablasDia tablas;
    core::Festivos festivos;
    QStringList estados;
    std::vector<bool> botones;
    bool ocupado = false;
    test::ScriptedDialogs dialogos;
};

TEST_F(DayTablesProgramming, PlanRowsInOrder)
{
    const PlanProgramacion plan = PlanTablasTarifas(tablas, festivos);
    ASSERT_TRUE(plan.error.isEmpty());
    // Twenty writes: 8 tables plus 12 months.
    ASSERT_EQ(plan.escrituras.size(), 20u);
    // Table addresses: 592, then 608, then a jump to 656 and steps of 16 from there.
    const int registros[] = {592, 608, 656, 672, 688, 704, 720, 736};
    for (int t = 0; t < 8; ++t) {
        SCOPED_TRACE(t);
        const auto& f = plan.escrituras[static_cast<size_t>(t)];
        EXPECT_EQ(f.funcion, comms::kFuncionEscritura);
        EXPECT_EQ(f.IdRespuesta, comms::kIdRespuestaSinDatos);
        // Each table's status text is L499 plus its index, so table 5 reads L504.
        EXPECT_EQ(f.estado, QStringLiteral("L%1").arg(499 + t));
        // The first two bytes of the data are the start register.
        EXPECT_EQ(comms::BytesAPalabra(f.datos), registros[t]);
        // In Modbus write-multiple form: 0x000C means 12 registers and 0x18 means 24 bytes, which
        // is 8 periods of 3 bytes.
        EXPECT_EQ(f.datos.mid(2, 3), QByteArray::fromHex("000c18"));
    }
    for (int m = 1; m <= 12; ++m) {
        SCOPED_TRACE(m);
        const auto& f = plan.escrituras[static_cast<size_t>(7 + m)];
        // Month m is named L(150+m) followed by L483, so March reads "L153 L483", and it starts at
        // 2048+32(m-1), so December starts at 2400; 0x0019 means 25 registers and 0x32 means 50
        // bytes.
        EXPECT_EQ(f.estado, QStringLiteral("L%1 L483").arg(150 + m, 3, 10, QChar('0')));
        EXPECT_EQ(comms::BytesAPalabra(f.datos), 2048 + 32 * (m - 1));
        EXPECT_EQ(f.datos.mid(2, 3), QByteArray::fromHex("001932"));
    }
    const comms::TablaPeticiones tabla = TablaProgramacion(plan, "L108");
    // The enable row, which writes deploy::kWriteKey to register 513, comes first, making 21 rows.
    ASSERT_EQ(tabla.size(), 21u);
    EXPECT_EQ(tabla[0].datos, comms::DatosEscritura(513, comms::EnteroABytes(deploy::kWriteKey)));
    EXPECT_EQ(tabla[0].estado, "L108");
}

TEST_F(DayTablesProgramming, WritesEveryTableAndMonthAfterTheEnableRow)
{
    ASSERT_EQ(Run(), FinProgramacion::Completo);
    ASSERT_EQ(dialogos.messages.size(), 2u);
    // The confirm question defaults to No; the empty script answers Yes, so programming goes
    // ahead.
    EXPECT_EQ(dialogos.messages[0].text, "L258\r\nL198");
    EXPECT_EQ(dialogos.messages[0].defaultAnswer, BoxAnswer::No);
    EXPECT_EQ(dialogos.messages[1].text, "L227");
    EXPECT_EQ(dialogos.messages[1].icon, BoxIcon::Information);
    // The callback is called twice: false before the sending and true after it.
    EXPECT_EQ(botones, (std::vector<bool>{false, true}));

    const auto w = meter.writes();
    ASSERT_EQ(w.size(), 21);
    EXPECT_EQ(w[0].start, 513);
    EXPECT_EQ(w[0].values, QVector<quint16>{deploy::kWriteKey});
    const int registros[] = {592, 608, 656, 672, 688, 704, 720, 736};
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(w[1 + t].start, registros[t]) << t;
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(w[8 + m].start, 2048 + 32 * (m - 1)) << m;
    // Each period takes three bytes (hour, minute, tariff), and zeros fill the rest of the 24:
    // {0,0,3} for 00:00 T3, then {8,0,1} and {22,0,2}.
    EXPECT_EQ(meter.bytes(592, 12), test::Bytes({0, 0, 3, 8, 0, 1, 22, 0, 2}, 24));
    EXPECT_EQ(meter.bytes(736, 12), test::Bytes({24, 0, 4}, 24));
    EXPECT_EQ(meter.bytes(608, 12), QByteArray(24, '\0'));
    // Each holiday takes two bytes, day then year, with 255 for a wildcard year: "**0106" gives
    // {6,255} and "300101" gives {1,30}.
    EXPECT_EQ(meter.bytes(2048, 25), test::Bytes({6, 255, 1, 30}, 50));
    EXPECT_EQ(meter.bytes(2400, 25), test::Bytes({}, 48) + test::Bytes({25, 255}, 2));
    EXPECT_TRUE(estados.contains("L502"));
    EXPECT_TRUE(estados.contains("L162 L483"));
}

TEST_F(DayTablesProgramming, NoHolidaysSendsTwelveEmptyMonths)
{
    for (auto& mes : festivos)
        for (auto& f : mes)
            f.clear();
    // Filling the month registers with 0xFFFF first means the zeros read back prove each month was
    // written.
    for (int m = 1; m <= 12; ++m)
        meter.setRegisters(2048 + 32 * (m - 1), QVector<quint16>(25, 0xFFFF));
    ASSERT_EQ(Run(), FinProgramacion::Completo);
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(meter.bytes(2048 + 32 * (m - 1), 25), QByteArray(50, '\0')) << m;
}

TEST_F(DayTablesProgramming, DecliningOrAnEntryThatDoesNotFitSendsNothing)
{
    dialogos.answers = {BoxAnswer::No};
    EXPECT_EQ(Run(), FinProgramacion::NoConfirmado);
    int preguntasDeLaVentana = 0;
    // The window's question is asked once and returns false on that call, so the run stops before
    // the scripted dialogs are reached.
    EXPECT_EQ(Run([&] { return ++preguntasDeLaVentana > 1; }), FinProgramacion::NoConfirmado);
    EXPECT_EQ(preguntasDeLaVentana, 1);
    EXPECT_EQ(meter.requestCount(), 0);

    // An impossible period is refused before anything is sent: L242, then table 3's name L502 and
    // the entry.
    tablas[3][1] = "-1:00 - T2";
    EXPECT_EQ(Run(), FinProgramacion::NoValido);
    EXPECT_EQ(dialogos.messages.back().text, "L242\r\nL502: -1:00 - T2");
    EXPECT_EQ(dialogos.messages.back().icon, BoxIcon::Critical);
    tablas[3][1].clear();
    // A bad key is shown converted, as "-5/04/30", under April's name L154.
    festivos[4][3] = "3004-5";
    EXPECT_EQ(Run(), FinProgramacion::NoValido);
    EXPECT_EQ(dialogos.messages.back().text, "L490\r\nL154 L483: -5/04/30");
    EXPECT_EQ(meter.requestCount(), 0);
    // With nothing sent, the button callback was never called.
    EXPECT_TRUE(botones.empty());

    // Busy window: nothing asked, nothing sent.
    ocupado = true;
    const size_t preguntas = dialogos.messages.size();
    EXPECT_EQ(Run(), FinProgramacion::Ocupado);
    EXPECT_EQ(dialogos.messages.size(), preguntas);
}

TEST_F(DayTablesProgramming, AFailedRowStopsTheSequence)
{
    // The fourth row (table 2) gets an exception; the rows before it stay written.
    meter.pushFaults({test::Fault::none(), test::Fault::none(), test::Fault::none(), test::Fault::exceptionCode(2)});
    EXPECT_EQ(Run(), FinProgramacion::Fallo);
    const auto w = meter.writes();
    // Three writes landed: the enable row, table 0 at 592 and table 1 at 608.
    ASSERT_EQ(w.size(), 3);
    EXPECT_EQ(w[2].start, 608);
    EXPECT_EQ(meter.requests().size(), 4) << "nothing after the failed row";
    ASSERT_EQ(dialogos.messages.size(), 3u);
    // The failed row is reported in a message that begins with L065, and the run ends with L228 as
    // a critical message.
    EXPECT_TRUE(dialogos.messages[1].text.startsWith("L065\r\n"));
    EXPECT_EQ(dialogos.messages[2].text, "L228");
    EXPECT_EQ(dialogos.messages[2].icon, BoxIcon::Critical);
    // The callback still gets true after a failure.
    EXPECT_EQ(botones, (std::vector<bool>{false, true}));
}

}  // namespace
