// Factory runs against the simulated meter on a pseudo-terminal, through the
// shared runner with the factory's run values: a whole read decoded into the
// window's values, a stop in the middle of a read, and a whole write.
#include "factory/answer_decoder.h"
#include "factory/read_plan.h"
#include "factory/write_plan.h"

#include "comms/sender_fixture.h"
#include "config/config_test_support.h"
#include "core/language.h"
#include "support/scripted_dialogs.h"

#include <quelvo_deploy.h>

#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::factory;

namespace {

// Model index and the code the simulated meter reports for it in register 537.
constexpr int kModeloTrifasico = 2;
constexpr quint16 kCodigoTrifasico = 8423;

// Runs requests through the shared runner against the simulated meter. The fixture also stands in
// as the runner's view, taking its status texts and decoding its answers into the members below.
class FactoryRun : public test::SenderFixture, public comms::VistaEnvio {
protected:
    void SetUp() override
    {
        test::SenderFixture::SetUp();
        tiempos.espera = 60000;  // a loaded machine's slow turn never sends a row twice
        test::TextosQueSeNombran();
        meter.setRegister(537, kCodigoTrifasico);
        contexto_.indiceModelo = kModeloTrifasico;
        contexto_.catalogo = &catalogo_;
        // Fixed present time for the decoder. The first read sets the meter's clock to this same
        // instant, so the date is expected in the normal colour.
        contexto_.ahora = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    }

    void Progreso(int, int, bool) override {}
    // Records each status text; when it equals the chosen stop text, it raises the cancel flag
    // that the runner checks.
    void mensa(const QString& t) override
    {
        estados << t;
        if (!pararEn_.isEmpty() && t == pararEn_)
            CancelarEnvio_ = true;
    }
    // Decodes each answer with the factory decoder into the fixture's result, lists, day tables
    // and holidays; it always reports success.
    bool presenta_Datos(int id, const QByteArray& datos) override
    {
        DestinoLectura d{resultado_, listas_, tablas_, festivos_};
        factory::presenta_Datos(id, datos, contexto_, core::TextoIdioma, d);
        return true;
    }

    // Program services with the fixture's sender and a connection to address "1" on the test port.
    // The cancel flag is passed so a stop raised in mensa ends the run.
    comms::FinEnvio Correr(const comms::TablaPeticiones& tabla)
    {
        comms::ServiciosEnvio s = comms::ServiciosEnvio::Programa();
        s.enviar = EnvioFixture();
        s.conexion = [] { return ConexionFabrica(QStringLiteral("1"), QString::number(kCom), 0); };
        s.titulo = QStringLiteral("Quelvo ");
        comms::EjecutorPeticiones e(ParametrosFabrica(&CancelarEnvio_, &ocupado_), *this, s);
        e.Enviando(tabla);
        return e.Fin();
    }

    // The display catalogue the decoder uses to turn page codes read from the meter into these
    // rows.
    const QStringList catalogo_{"2102 - Import T1", "005E - Current", "0210 - Date"};
    ContextoDecodificador contexto_;
    ResultadoLectura resultado_;
    ListasFabrica listas_;
    core::TablasDia tablas_{};
    core::Festivos festivos_{};
    QStringList estados;
    QString pararEn_;
    bool CancelarEnvio_ = false;
    bool ocupado_ = false;
    test::ScriptedDialogs dialogos_;
};

TEST_F(FactoryRun, AWholeReadFillsTheWindowsValuesAndTables)
{
    meter.setRegister(0x4000, 30);
    meter.setBytes(544, test::Bytes({24, 3, 5, 14, 7, 9}));
    meter.setBytes(1024, test::Bytes({23, 12, 31, 23, 59, 0}));
    meter.setRegister(766, 0xFF00);
    meter.setRegisters(547, {2, 1});
    meter.setRegister(767, 25);
    for (int b = 0; b < 5; ++b)
        meter.setBytes(768 + 20 * b, test::Bytes({30, 3, 2, 0, 26, 10, 3, 0}).repeated(5));
    meter.setBytes(592, test::Bytes({8, 0, 1, 0, 0, 0, 22, 0, 2}, 24));
    meter.setBytes(736, test::Bytes({0, 0, 4}, 24));
    meter.setBytes(2048 + 32 * 11, test::Bytes({25, 255}, 50));
    meter.setBytes(2000, test::Bytes({3, 36, 1}) + QByteArray(27, static_cast<char>(0xFF)));
    meter.setRegisters(526, {0x0012, 0xD687});

    // The model table runs first, so the read model index is known before the full plan.
    ASSERT_EQ(Correr(TablaModelo(core::TextoIdioma)), comms::FinEnvio::Completo) << dialogos_.texts().join("/").toStdString();
    EXPECT_EQ(resultado_.IndiceModeloLeido, kModeloTrifasico);

    const SeleccionLectura todo{true, true, true, true, true};
    const comms::TablaPeticiones plan = PlanLecturaFabrica(todo, kModeloTrifasico, core::TextoIdioma);
    ASSERT_EQ(Correr(plan), comms::FinEnvio::Completo);
    // The full read of all five groups, checked as 36 requests with no message.
    EXPECT_EQ(meter.requestCount(), 36);
    EXPECT_TRUE(dialogos_.messages.empty());

    EXPECT_EQ(resultado_.LstTipoCurva, 3);
    EXPECT_EQ(resultado_.TxtFechaEquipo, "05/03/24 14:07:09");
    EXPECT_EQ(resultado_.ColorFechaEquipo, kColorFechaNormal);
    EXPECT_EQ(resultado_.TxtFechaclear, "31/12/23 23:59:00");
    EXPECT_EQ(resultado_.TxtFirmware, "2.601");
    EXPECT_EQ(resultado_.LblEstacion, "L068");
    EXPECT_EQ(resultado_.LblDiaSemana, "L493\nL480");
    EXPECT_EQ(resultado_.TxtSerialNumber, "1234567");
    EXPECT_EQ(tablas_[0][0], "08:00 - T1");
    EXPECT_EQ(tablas_[0][1], "22:00 - T2");
    EXPECT_EQ(tablas_[7][0], "00:00 - T4");
    EXPECT_EQ(listas_.LstTou[0], (QStringList{"08:00 - T1", "22:00 - T2"}));
    EXPECT_EQ(festivos_[12][0], "**1225");
    ASSERT_EQ(listas_.LstCambiosFecha.size(), 25);
    EXPECT_EQ(listas_.LstCambiosFecha.last(), "30/03/2049 02:00 - 26/10/2049 03:00");
    EXPECT_EQ(listas_.LstDisplayProgramados, (QStringList{"2102 - Import T1", "005E - Current"}));
    // The holiday rows went out with their month's text.
    EXPECT_TRUE(estados.contains("L162 L483"));
}

TEST_F(FactoryRun, AStopEndsTheReadAfterTheRowInProgress)
{
    for (int m = 1; m <= 12; ++m)
        meter.setBytes(2048 + 32 * (m - 1), test::Bytes({m, 24}, 50));
    SeleccionLectura tablas{};
    Marcar(tablas, GrupoLectura::Tablas);
    // Stops once the March holiday row's status text appears.
    pararEn_ = QStringLiteral("L153 L483");  // March
    ASSERT_EQ(Correr(PlanLecturaFabrica(tablas, kModeloTrifasico, core::TextoIdioma)), comms::FinEnvio::Cancelado);
    EXPECT_TRUE(CancelarEnvio_);
    // The March row still completes, so festivos_[3] is filled, but April's row never goes out and
    // festivos_[4] stays empty.
    EXPECT_EQ(meter.requestCount(), 1 + 8 + 3);
    EXPECT_EQ(festivos_[3][0], "240303");
    EXPECT_TRUE(festivos_[4][0].isEmpty());
    EXPECT_TRUE(dialogos_.messages.empty());
}

TEST_F(FactoryRun, AWholeWriteReachesTheMeterInOrder)
{
    for (auto& t : tablas_)
        t[0] = QStringLiteral("00:00 - T1");
    for (int a = 2025; a < 2050; ++a)
        listas_.LstCambiosFecha << QStringLiteral("30/03/%1 02:00 - 26/10/%1 03:00").arg(a);
    listas_.LstDisplayProgramados = QStringList{"2102 - Import T1"};
    ValoresProgramacion v;
    v.indiceModelo = kModeloTrifasico;
    v.marcas.fill(true);
    v.LstTipoCurva = 2;
    v.TxtNuevoPassword = QStringLiteral("4321");
    v.CboSetting2 = 1;
    v.TxtSerialNumber = QStringLiteral("1234567");
    v.ahora = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    // The write plan needs a verification with no failures; an empty fallos is asserted before
    // writing.
    const VerificacionProgramacion c = VerificarProgramacion(v, listas_, tablas_, festivos_, core::TextoIdioma);
    ASSERT_EQ(c.fallos, QString());
    ASSERT_EQ(Correr(Reprogramar(v, c, core::TextoIdioma)), comms::FinEnvio::Completo);

    const auto w = meter.writes();
    ASSERT_EQ(w.size(), 51);
    // The first write puts the deploy write key into register 513, ahead of every other write.
    EXPECT_EQ(w[0].start, 513);
    EXPECT_EQ(w[0].values, QVector<quint16>{deploy::kWriteKey});
    EXPECT_EQ(meter.bytes(544, 3), test::Bytes({24, 3, 5, 14, 7, 9}));
    EXPECT_EQ(meter.registerValue(767), 25);
    // Register 767 is written only after the five change-date blocks.
    EXPECT_EQ(w[27].start, 767);  // after the five blocks
    EXPECT_EQ(meter.bytes(2000, 15), test::Bytes({3}) + QByteArray(29, static_cast<char>(0xFF)));
    EXPECT_EQ(meter.registerValue(624), 0xFF00);
    EXPECT_EQ(meter.registerValue(0x4000), 15);
    EXPECT_EQ(meter.registerValue(0x4001), 9000);
    EXPECT_EQ(meter.registerValue(514), 4321);
    EXPECT_EQ(meter.registerValue(530), 1);
    EXPECT_EQ(meter.registerValues(526, 2), (QVector<quint16>{0x0012, 0xD687}));
    // The serial number registers at 526 are written last.
    EXPECT_EQ(w.back().start, 526);
}

}  // namespace
