// The configuration window reads a meter: the identity check, the full read of
// every model into the window's fields and the shared tables, a read that fails
// part-way, another model, a silent meter and a kind-5 meter.
#include "config_window_fixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace quelvo;
using config::FrmConfig;
using test::Fault;

namespace {

using Ventana = test::VentanaConfigFixture;

QColor fondo(QLineEdit* caja)
{
    return caja->palette().color(QPalette::Base);
}

const QColor kRojo(255, 128, 128);

}  // namespace

TEST_F(Ventana, ReadsEveryModelWithItsPlan)
{
    const QString clockText = QStringLiteral("06/05/24 10:00:21");
    for (core::Modelo m : {core::Modelo::Monofasico7315, core::Modelo::Trifasico8423, core::Modelo::Trifasico20417,
                           core::Modelo::TresPorUno8422, core::Modelo::TresPorUno8421,
                           core::Modelo::Transformador917, core::Modelo::Monofasico4906}) {
        const int indice = core::IndiceModelo(m);
        SCOPED_TRACE(indice);
        modelo(m);
        test::SetMeterClock(meter, ahora.addSecs(21));
        meter.clearLog();
        test::ScriptedDialogs dialogos;
        FrmConfig& v = abrir();

        EXPECT_TRUE(dialogos.messages.empty()) << dialogos.texts().join(" | ").toStdString();
        EXPECT_TRUE(v.isVisible());
        EXPECT_EQ(meter.requestCount(),
                  1 + static_cast<int>(config::PlanLecturaConfig(codigo, textos).size()));
        EXPECT_EQ(v.windowTitle(), QStringLiteral("  T474 Meter 5"));
        EXPECT_EQ(v.ModeloLeido, codigo);
        EXPECT_EQ(v.Txt[0]->text(), clockText);
        EXPECT_EQ(fondo(v.Txt[0]), kRojo);
        EXPECT_EQ(v.Txt[1]->text(), QStringLiteral("1"));
        EXPECT_EQ(v.Txt[9]->text(), QStringLiteral("2.601"));
        EXPECT_EQ(v.Txt[10]->text(), QString::number(codigo));
        EXPECT_EQ(v.Txt[11]->text(), QStringLiteral("4800,O,8,1"));
        EXPECT_EQ(v.CbowMode->currentText(), QStringLiteral("V3P3"));
        EXPECT_EQ(v.CbovMode->currentText(), QStringLiteral("127 V."));
        EXPECT_EQ(v.CboiMode->currentText(), QStringLiteral("10 A."));
        // Status bits 7 and 12 from the English catalogue; models 6 and 7 examine none.
        const bool examina = indice <= 5;
        EXPECT_EQ(v.TxtStatus->toPlainText(),
                  examina ? QStringLiteral(" Overload, No voltage L1,  ") : QStringLiteral("  "));
        EXPECT_EQ(v.imgLedError[8]->toolTip(), v.TxtStatus->toPlainText());
        EXPECT_EQ(v.Txt[6]->text(), QStringLiteral("31/03/24 02:15:00"));
        EXPECT_EQ(v.Txt[2]->text(), QStringLiteral("4320"));
        EXPECT_EQ(v.Txt[5]->text(), QStringLiteral("1234"));
        EXPECT_EQ(v.LstTipoCurva->currentText(), QStringLiteral("15 min."));
        const bool serie = m == core::Modelo::Monofasico7315 || m == core::Modelo::Trifasico20417 ||
                           m == core::Modelo::Transformador917;
        EXPECT_EQ(v.TxtSerialNumber->text(), serie ? QStringLiteral("1234567") : QString());

        // Day tables and holidays in the shared tables, and their summaries.
        EXPECT_EQ(tablas[0][0], QStringLiteral("00:00 - T3"));
        EXPECT_EQ(tablas[7][1], QStringLiteral("08:35 - T1"));
        EXPECT_EQ(tablas[7][2], QStringLiteral("22:30 - T2"));
        EXPECT_TRUE(tablas[7][3].isEmpty());
        EXPECT_EQ(v.LblTablas[7]->text(), QStringLiteral("07:00-T3, 08:35-T1, 22:30-T2"));
        EXPECT_EQ(v.LblTablas[7]->toolTip(), QStringLiteral(" 07:00-T3, 08:35-T1, 22:30-T2 "));
        EXPECT_EQ(festivos[12][0], QStringLiteral("**1201"));
        EXPECT_EQ(festivos[12][1], QStringLiteral("241222"));
        EXPECT_TRUE(festivos[12][2].isEmpty());
        EXPECT_TRUE(v.Leidas().Completas());

        if (m == core::Modelo::Monofasico7315 || m == core::Modelo::Monofasico4906) {
            EXPECT_EQ(v.TxtEventoFecha[8]->text(), QStringLiteral("01/12/23 10:20:30"));
            const char* valores[5] = {"230.5", "12.34", "45.67", "8.90", "7"};
            for (int n = 0; n < 5; ++n) {
                EXPECT_EQ(v.TxtEventoValor[9 + n]->text(), QLatin1String(valores[n]));
                EXPECT_EQ(v.TxtEventoFecha[9 + n]->text(), QStringLiteral("%1/02/24 11:12:13").arg(10 + n));
            }
            EXPECT_EQ(v.Frente(FrmConfig::Lugar::EventosArriba), v.Frame2[4]);
        } else {
            EXPECT_EQ(v.TxtEventoNFecha[0]->text(), QStringLiteral("01/12/23 10:20:30"));
            // Demands over the divisor times the ratio read in the same run.
            const bool transformador = m == core::Modelo::Transformador917;
            EXPECT_EQ(v.TxtEventoNValor[1]->text(), transformador ? QStringLiteral("49.36") : QStringLiteral("12.34"));
            EXPECT_EQ(v.TxtEventoNValor[2]->text(), transformador ? QStringLiteral("22.68") : QStringLiteral("5.67"));
            EXPECT_EQ(v.TxtEventoNFecha[1]->text(), QStringLiteral("20/02/24 08:15:00"));
            EXPECT_EQ(v.TxtEventoNValor[3]->text(), QStringLiteral("3"));
            EXPECT_EQ(v.TxtEventoNFecha[3]->text(), QStringLiteral("22/02/24 23:59:59"));
            EXPECT_EQ(v.Frente(FrmConfig::Lugar::EventosArriba), v.Frame2[9]);
        }
        if (m == core::Modelo::Trifasico8423) {
            EXPECT_EQ(v.LstReleEstado->currentText(), QStringLiteral("Off"));
            EXPECT_EQ(v.LstReleModoReposicion->currentIndex(), 1);
            EXPECT_EQ(v.Txt[7]->text(), QStringLiteral("30"));
            EXPECT_EQ(v.Txt[8]->text(), QStringLiteral("63"));
        }
        if (m == core::Modelo::TresPorUno8421 || m == core::Modelo::TresPorUno8422) {
            EXPECT_EQ(v.Txt[15]->text(), QStringLiteral("7"));
            EXPECT_EQ(v.Txt[14]->text(), QStringLiteral("45"));
            EXPECT_EQ(v.LstReleEstado8421[1]->currentText(), QStringLiteral(" Off"));
            EXPECT_EQ(v.LstReleEstado8421[2]->currentText(), QStringLiteral(" On"));
            EXPECT_EQ(v.LstReleModoReposicion8421[0]->currentIndex(), 2);
            EXPECT_EQ(v.LstReleModoReposicion8421[1]->currentIndex(), 1);
        }
        if (m == core::Modelo::TresPorUno8422) {
            EXPECT_EQ(v.Txt[16]->text(), QStringLiteral("123456"));
            EXPECT_EQ(v.Txt[17]->text(), QStringLiteral("-1500"));
            EXPECT_EQ(v.Txt[18]->text(), QStringLiteral("0"));
            EXPECT_EQ(v.PasarReg(1, 0), QStringLiteral("-1500"));
        }
        if (m == core::Modelo::Transformador917) {
            EXPECT_EQ(v.Txt[12]->text(), QStringLiteral("110"));
            EXPECT_EQ(v.Txt[13]->text(), QStringLiteral("40"));
            EXPECT_EQ(v.RelacionIntensidad, 40);
            EXPECT_EQ(v.DivisorEscala, 1000);
            EXPECT_EQ(v.CboMagni917Display->currentText(), QStringLiteral("MWh/Mvarh"));
        }
        // The read ended well: button 0 usable, the window open.
        EXPECT_TRUE(v.CmdFichaEquipo[0]->isEnabled());
        EXPECT_FALSE(v.ProgressBar1->isVisible());
        EXPECT_TRUE(v.LblMensa->text().isEmpty());
        v.CerrarVentana();
    }
}

TEST_F(Ventana, ClockCheckAtTwentyAndTwentyOneSeconds)
{
    struct Caso {
        int segundos;
        bool rojo;
    };
    for (const Caso c : {Caso{20, false}, Caso{-20, false}, Caso{21, true}, Caso{-21, true}}) {
        SCOPED_TRACE(c.segundos);
        test::SetMeterClock(meter, ahora.addSecs(c.segundos));
        test::ScriptedDialogs dialogos;
        FrmConfig& v = abrir();
        EXPECT_EQ(fondo(v.Txt[0]) == kRojo, c.rojo);
        EXPECT_EQ(fondo(v.Txt[0]) == QColor(Qt::white), !c.rojo);
        v.CerrarVentana();
    }
}

TEST_F(Ventana, ReadThatFailsPartWayKeepsWhatItDecoded)
{
    // Model 8421: the identity row, 8 rows before the day tables, 8 day tables,
    // then month 3 is the 20th request; it stays silent on both attempts.
    std::vector<Fault> faltas(19, Fault::none());
    faltas.push_back(Fault::silence());
    faltas.push_back(Fault::silence());
    for (const Fault& f : faltas)
        meter.pushFault(f);
    test::ScriptedDialogs dialogos;
    FrmConfig& v = abrir();

    ASSERT_EQ(dialogos.messages.size(), 1u) << dialogos.texts().join(" | ").toStdString();
    EXPECT_TRUE(dialogos.messages[0].text.startsWith(T(65) + QStringLiteral("\r\n")));
    EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::Critical);
    EXPECT_EQ(meter.requestCount(), 21);
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.Txt[1]->text(), QStringLiteral("1"));
    EXPECT_EQ(v.Txt[10]->text(), QStringLiteral("8421"));
    EXPECT_EQ(v.Txt[14]->text(), QStringLiteral("45"));
    EXPECT_EQ(v.TxtEventoNValor[3]->text(), QStringLiteral("3"));
    for (int t = 0; t < 8; ++t)
        EXPECT_FALSE(tablas[static_cast<size_t>(t)][0].isEmpty()) << t;
    EXPECT_EQ(festivos[1][0], QStringLiteral("**0101"));
    EXPECT_EQ(festivos[2][1], QStringLiteral("240212"));
    for (int mes = 3; mes <= 12; ++mes)
        EXPECT_TRUE(festivos[static_cast<size_t>(mes)][0].isEmpty()) << mes;
    EXPECT_FALSE(v.Leidas().Completas());
    EXPECT_EQ(v.Leidas().Faltan(textos).size(), 10);
    // The identity read succeeded: button 0 and the table programming are usable.
    EXPECT_TRUE(v.CmdFichaEquipo[0]->isEnabled());
    EXPECT_TRUE(v.CmdFichaEquipo[27]->isEnabled());
    EXPECT_TRUE(v.CmdTonto[3]->isEnabled());

    // Programming the tables now asks again after the command's own question,
    // No by default, naming what is missing.
    meter.clearLog();
    dialogos.messages.clear();
    dialogos.answers = {platform::BoxAnswer::Yes, platform::BoxAnswer::No};
    v.CmdFichaEquipo_Click(27);
    ASSERT_EQ(dialogos.messages.size(), 2u);
    EXPECT_EQ(dialogos.messages[0].text, T(258) + QStringLiteral("\r\n") + T(198));
    const platform::MessageRequest& pregunta = dialogos.messages[1];
    EXPECT_EQ(pregunta.buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(pregunta.defaultAnswer, platform::BoxAnswer::No);
    EXPECT_TRUE(pregunta.text.startsWith(T(181)));
    EXPECT_TRUE(pregunta.text.contains(T(153) + QChar(' ') + T(483)));
    EXPECT_TRUE(pregunta.text.contains(T(162) + QChar(' ') + T(483)));
    EXPECT_FALSE(pregunta.text.contains(T(152) + QChar(' ') + T(483)));
    EXPECT_FALSE(pregunta.text.contains(T(499)));
    EXPECT_TRUE(pregunta.text.endsWith(T(182)));
    EXPECT_EQ(meter.requestCount(), 0);
    EXPECT_TRUE(v.CmdFichaEquipo[27]->isEnabled());

    // Yes to both: the enable row and the 20 writes, the months not read as zeros.
    dialogos.messages.clear();
    dialogos.answers = {platform::BoxAnswer::Yes, platform::BoxAnswer::Yes};
    v.CmdFichaEquipo_Click(27);
    ASSERT_EQ(meter.writes().size(), 21);
    EXPECT_EQ(meter.writes()[0].start, 513);
    EXPECT_EQ(meter.writes()[1].start, 592);
    EXPECT_EQ(meter.writes()[11].start, 2048 + 32 * 2);
    EXPECT_EQ(meter.writes()[11].values, QVector<quint16>(25, 0));
    ASSERT_EQ(dialogos.messages.size(), 3u);
    EXPECT_EQ(dialogos.messages[2].text, T(227));

    // After a whole read the command asks only its own question.
    dialogos.messages.clear();
    dialogos.answers.clear();
    v.CmdFichaEquipo_Click(0);
    EXPECT_TRUE(dialogos.messages.empty());
    EXPECT_TRUE(v.Leidas().Completas());
    v.CmdFichaEquipo_Click(27);
    ASSERT_EQ(dialogos.messages.size(), 2u);
    EXPECT_EQ(dialogos.messages[1].text, T(227));
}

TEST_F(Ventana, ReadingAgainEmptiesFirst)
{
    FrmConfig& v = abrir();
    ASSERT_EQ(v.Txt[1]->text(), QStringLiteral("1"));
    ASSERT_FALSE(tablas[3][0].isEmpty());
    // The second read fails at its identity row: nothing of the first one stays.
    meter.setStandingFault(Fault::silence());
    test::ScriptedDialogs dialogos;
    v.CmdFichaEquipo_Click(0);
    EXPECT_EQ(dialogos.texts().size(), 2);
    EXPECT_TRUE(v.Txt[1]->text().isEmpty());
    EXPECT_TRUE(v.TxtEventoNValor[1]->text().isEmpty());
    EXPECT_TRUE(tablas[3][0].isEmpty());
    EXPECT_TRUE(festivos[1][0].isEmpty());
    EXPECT_TRUE(v.LblTablas[3]->text().isEmpty());
}

TEST_F(Ventana, AnotherModelOrAnUnknownCodeCloses)
{
    struct Caso {
        core::Modelo registro;
        quint16 medidor;
        int texto1, texto2;
    };
    for (const Caso c : {Caso{core::Modelo::TresPorUno8421, 8422, 467, 468},
                         Caso{core::Modelo::Transformador917, 953, 469, 470}}) {
        SCOPED_TRACE(c.medidor);
        modelo(c.registro);
        meter.setRegister(537, c.medidor);
        meter.clearLog();
        principalMostrado = 0;
        test::ScriptedDialogs dialogos;
        FrmConfig& v = abrir();
        ASSERT_EQ(dialogos.messages.size(), 1u);
        EXPECT_EQ(dialogos.messages[0].text,
                  T(c.texto1) + QStringLiteral("  ") + QString::number(c.medidor) + T(c.texto2));
        EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::Critical);
        EXPECT_EQ(meter.requestCount(), 1);
        EXPECT_FALSE(v.isVisible());
        EXPECT_EQ(principalMostrado, 1);
    }
}

TEST_F(Ventana, SilentMeterShowsTwoBoxesAndCloses)
{
    meter.setStandingFault(Fault::silence());
    test::ScriptedDialogs dialogos;
    FrmConfig& v = abrir();
    ASSERT_EQ(dialogos.messages.size(), 2u);
    EXPECT_EQ(dialogos.messages[0].text, T(65) + QStringLiteral("\r\n") + T(385));
    EXPECT_EQ(dialogos.messages[1].text, T(471));
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(principalOculto, 1);
    EXPECT_EQ(principalMostrado, 1);
    EXPECT_TRUE(v.CmdFichaEquipo[0]->isEnabled());
    EXPECT_FALSE(v.CmdFichaEquipo[27]->isEnabled());
}

TEST_F(Ventana, KindFiveIsLookedUpOncePerOpeningAndReachedThere)
{
    const quint16 puerto = meter.listenTcpRtu();
    ASSERT_NE(puerto, 0);
    equipo.Conexion = core::NumeroConexion(core::TipoConexion::Imei);
    equipo.IP = QStringLiteral(" 356938035643809 ");
    equipo.Puerto = QStringLiteral("9999");
    QStringList pedidos;
    consulta = [&](QString& host, int& p, QString& respuesta) {
        pedidos << host + QChar(';') + QString::number(p);
        host = QStringLiteral("127.0.0.1");
        p = puerto;
        respuesta = QStringLiteral("IMEI respuesta OK ");
        return 0;
    };
    test::ScriptedDialogs dialogos;
    FrmConfig& v = abrir();
    EXPECT_TRUE(dialogos.messages.empty()) << dialogos.texts().join(" | ").toStdString();
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("356938035643809;9999")});
    EXPECT_EQ(v.Txt[10]->text(), QStringLiteral("8421"));
    EXPECT_GT(meter.requestCount(), 20);
    v.CmdFichaEquipo_Click(0);
    EXPECT_EQ(consultas, 1);
    v.CerrarVentana();
    abrir();
    EXPECT_EQ(consultas, 2);
    v.CerrarVentana();

    // A refused IMEI: the lookup's text, then the identity failure; nothing is sent.
    consulta = [](QString&, int&, QString& respuesta) {
        respuesta = QStringLiteral("IMEI NO VALIDO");
        return 1;
    };
    meter.clearLog();
    dialogos.messages.clear();
    abrir();
    ASSERT_EQ(dialogos.messages.size(), 2u);
    EXPECT_EQ(dialogos.messages[0].text, T(65) + QStringLiteral("\r\nIMEI NO VALIDO"));
    EXPECT_EQ(dialogos.messages[1].text, T(471));
    EXPECT_EQ(meter.requestCount(), 0);
    EXPECT_FALSE(v.isVisible());
}

TEST_F(Ventana, NewAddressTakesEveryRun)
{
    meter.addAddress(33, codigo);
    test::SetConfigurationRegisters(meter, codigo, 33);
    FrmConfig& v = abrir();
    ASSERT_TRUE(v.isVisible());
    meter.clearLog();
    v.TagDireccion = QStringLiteral("33");
    v.CmdFichaEquipo_Click(0);
    EXPECT_EQ(v.Txt[1]->text(), QStringLiteral("33"));
    const QList<int> d = test::Direcciones(meter);
    ASSERT_FALSE(d.isEmpty());
    EXPECT_EQ(d.count(33), d.size());
}
