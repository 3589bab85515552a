// The configuration window reads a meter: the identity check, the full read of
// every model into the window's fields and the shared tables, a read that fails
// part-way, another model, a silent meter and a kind-5 meter.
#include "config_window_fixture.h"
#include "support/picked_entries.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <functional>
#include <vector>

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

// The window's text boxes Txt(n), by what each shows.
namespace caja {
constexpr int Reloj = 0;
constexpr int Direccion = 1;
constexpr int CapacidadCurva = 2;
constexpr int MuestrasCurva = 5;
constexpr int FechaCurva = 6;
constexpr int ReleTiempo = 7;
constexpr int ReleIntensidad = 8;
constexpr int Firmware = 9;
constexpr int CodigoModelo = 10;
constexpr int PuertoSerie = 11;
constexpr int RelacionTension = 12;
constexpr int RelacionIntensidad = 13;
constexpr int Reles3x1Intensidad = 14;
constexpr int Reles3x1Tiempo = 15;
constexpr int SaldoL1 = 16;
constexpr int SaldoL2 = 17;
constexpr int SaldoL3 = 18;
}  // namespace caja

// Events of single-phase meters: TxtEventoFecha/TxtEventoValor(8) the energy
// clear, (9..13) the five events. Of the other models: TxtEventoNFecha/
// TxtEventoNValor(0) the energy clear, (1, 2) the active and reactive demands,
// (3) the voltage failure.
constexpr int kBorradoMono = 8;
constexpr int kPrimerEventoMono = 9;
constexpr int kBorrado = 0;
constexpr int kDemandaActiva = 1;
constexpr int kDemandaReactiva = 2;
constexpr int kFalloTension = 3;
// Frames of the events: Frame2(4) single-phase, Frame2(9) the others.
constexpr int kMarcoEventosMono = 4;
constexpr int kMarcoEventos = 9;

// A control of the window, read as text, and what it shows after the read.
struct Campo {
    const char* nombre;
    std::function<QString(FrmConfig&)> leer;
    QString esperado;
};
using Campos = std::vector<Campo>;

Campo Caja(const char* nombre, int n, const QString& esperado)
{
    return {nombre, [n](FrmConfig& v) { return v.Txt[n]->text(); }, esperado};
}

// The energy clear and the five events of a single-phase meter.
Campos EventosMono()
{
    Campos c{{"energy clear date", [](FrmConfig& v) { return v.TxtEventoFecha[kBorradoMono]->text(); },
              QStringLiteral("01/12/23 10:20:30")}};
    const char* valores[5] = {"230.5", "12.34", "45.67", "8.90", "7"};
    for (int n = 0; n < 5; ++n) {
        const int i = kPrimerEventoMono + n;
        c.push_back({"event value", [i](FrmConfig& v) { return v.TxtEventoValor[i]->text(); },
                     QLatin1String(valores[n])});
        c.push_back({"event date", [i](FrmConfig& v) { return v.TxtEventoFecha[i]->text(); },
                     QStringLiteral("%1/02/24 11:12:13").arg(10 + n)});
    }
    return c;
}

// The energy clear, the demands (over the divisor times the ratio read in the
// same run) and the voltage failure of the other models.
Campos Eventos(const QString& activa, const QString& reactiva)
{
    return {
        {"energy clear date", [](FrmConfig& v) { return v.TxtEventoNFecha[kBorrado]->text(); },
         QStringLiteral("01/12/23 10:20:30")},
        {"active demand", [](FrmConfig& v) { return v.TxtEventoNValor[kDemandaActiva]->text(); }, activa},
        {"reactive demand", [](FrmConfig& v) { return v.TxtEventoNValor[kDemandaReactiva]->text(); }, reactiva},
        {"active demand date", [](FrmConfig& v) { return v.TxtEventoNFecha[kDemandaActiva]->text(); },
         QStringLiteral("20/02/24 08:15:00")},
        {"voltage failures", [](FrmConfig& v) { return v.TxtEventoNValor[kFalloTension]->text(); },
         QStringLiteral("3")},
        {"voltage failure date", [](FrmConfig& v) { return v.TxtEventoNFecha[kFalloTension]->text(); },
         QStringLiteral("22/02/24 23:59:59")},
    };
}

Campos operator+(Campos a, const Campos& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The single relay of model 8423.
Campos ReleUnico()
{
    return {
        {"relay state", [](FrmConfig& v) { return v.LstReleEstado->currentText(); }, QStringLiteral("Off")},
        {"relay reset mode", [](FrmConfig& v) { return QString::number(v.LstReleModoReposicion->currentIndex()); },
         QStringLiteral("1")},
        Caja("relay time", caja::ReleTiempo, QStringLiteral("30")),
        Caja("relay current", caja::ReleIntensidad, QStringLiteral("63")),
    };
}

// The relays of the three lines of the 3x1 models.
Campos Reles3x1()
{
    return {
        Caja("3x1 relay time", caja::Reles3x1Tiempo, QStringLiteral("7")),
        Caja("3x1 relay current", caja::Reles3x1Intensidad, QStringLiteral("45")),
        {"relay state L2", [](FrmConfig& v) { return v.LstReleEstado8421[1]->currentText(); }, QStringLiteral(" Off")},
        {"relay state L3", [](FrmConfig& v) { return v.LstReleEstado8421[2]->currentText(); }, QStringLiteral(" On")},
        {"relay reset mode L1",
         [](FrmConfig& v) { return QString::number(v.LstReleModoReposicion8421[0]->currentIndex()); },
         QStringLiteral("2")},
        {"relay reset mode L2",
         [](FrmConfig& v) { return QString::number(v.LstReleModoReposicion8421[1]->currentIndex()); },
         QStringLiteral("1")},
    };
}

// The prepaid balances of model 8422, also as the prepayment window reads them.
Campos Saldos()
{
    return {
        Caja("balance L1", caja::SaldoL1, QStringLiteral("123456")),
        Caja("balance L2", caja::SaldoL2, QStringLiteral("-1500")),
        Caja("balance L3", caja::SaldoL3, QStringLiteral("0")),
        {"balance L2 passed on", [](FrmConfig& v) { return v.PasarReg(1, 0); }, QStringLiteral("-1500")},
    };
}

// The ratios and display unit of the transformer-connected model 917.
Campos Relaciones()
{
    return {
        Caja("voltage ratio", caja::RelacionTension, QStringLiteral("110")),
        Caja("current ratio", caja::RelacionIntensidad, QStringLiteral("40")),
        {"current ratio kept", [](FrmConfig& v) { return QString::number(v.RelacionIntensidad); },
         QStringLiteral("40")},
        {"scale divisor", [](FrmConfig& v) { return QString::number(v.DivisorEscala); }, QStringLiteral("1000")},
        {"display unit", [](FrmConfig& v) { return v.CboMagni917Display->currentText(); },
         QStringLiteral("MWh/Mvarh")},
    };
}

// What a full read of each model shows beyond what every model shows.
struct LecturaModelo {
    core::Modelo modelo;
    int peticiones;       // the identity row and the model's read plan
    QString estado;       // status bits 7 and 12 from the English catalogue; models 6 and 7 examine none
    QString numeroSerie;  // read by the models that have one
    int marcoEventos;     // the events frame in front
    Campos campos;
};

// Requests: the identity row, clock, configuration and curve header, the
// model's relay, balance and ratio rows, the events (6 single-phase, 4 the
// others), 8 day tables and 12 months of holidays, display unit, serial number.
const QString kEstadoLeido = QStringLiteral(" Overload, No voltage L1,  ");
const QString kEstadoSinExaminar = QStringLiteral("  ");
const QString kSerie = QStringLiteral("1234567");

std::vector<LecturaModelo> LecturasModelos()
{
    const Campos eventos = Eventos(QStringLiteral("12.34"), QStringLiteral("5.67"));
    return {
        {core::Modelo::Monofasico7315, 1 + 3 + 6 + 20 + 1, kEstadoLeido, kSerie, kMarcoEventosMono, EventosMono()},
        {core::Modelo::Trifasico8423, 1 + 3 + 1 + 4 + 20, kEstadoLeido, QString(), kMarcoEventos,
         eventos + ReleUnico()},
        {core::Modelo::Trifasico20417, 1 + 3 + 4 + 20 + 1, kEstadoLeido, kSerie, kMarcoEventos, eventos},
        {core::Modelo::TresPorUno8422, 1 + 3 + 2 + 4 + 20, kEstadoLeido, QString(), kMarcoEventos,
         eventos + Reles3x1() + Saldos()},
        {core::Modelo::TresPorUno8421, 1 + 3 + 1 + 4 + 20, kEstadoLeido, QString(), kMarcoEventos,
         eventos + Reles3x1()},
        {core::Modelo::Transformador917, 1 + 3 + 1 + 4 + 20 + 2, kEstadoSinExaminar, kSerie, kMarcoEventos,
         Eventos(QStringLiteral("49.36"), QStringLiteral("22.68")) + Relaciones()},
        {core::Modelo::Monofasico4906, 1 + 3 + 6 + 20, kEstadoSinExaminar, QString(), kMarcoEventosMono,
         EventosMono()},
    };
}

}  // namespace

TEST_F(Ventana, ReadsEveryModelWithItsPlan)
{
    const QString clockText = QStringLiteral("06/05/24 10:00:21");
    for (const LecturaModelo& c : LecturasModelos()) {
        SCOPED_TRACE(core::IndiceModelo(c.modelo));
        modelo(c.modelo);
        test::SetMeterClock(meter, ahora.addSecs(21));
        meter.clearLog();
        test::ScriptedDialogs dialogos;
        FrmConfig& v = abrir();

        EXPECT_TRUE(dialogos.messages.empty()) << dialogos.texts().join(" | ").toStdString();
        EXPECT_TRUE(v.isVisible());
        EXPECT_EQ(meter.requestCount(), c.peticiones);
        EXPECT_EQ(v.windowTitle(), QStringLiteral("  T474 Meter 5"));
        EXPECT_EQ(v.ModeloLeido, codigo);
        EXPECT_EQ(v.Txt[caja::Reloj]->text(), clockText);
        EXPECT_EQ(fondo(v.Txt[caja::Reloj]), kRojo);
        EXPECT_EQ(v.Txt[caja::Direccion]->text(), QStringLiteral("1"));
        EXPECT_EQ(v.Txt[caja::Firmware]->text(), QStringLiteral("2.601"));
        EXPECT_EQ(v.Txt[caja::CodigoModelo]->text(), QString::number(codigo));
        EXPECT_EQ(v.Txt[caja::PuertoSerie]->text(), QStringLiteral("4800,O,8,1"));
        EXPECT_EQ(v.CbowMode->currentText(), QStringLiteral("V3P3"));
        EXPECT_EQ(v.CbovMode->currentText(), QStringLiteral("127 V."));
        EXPECT_EQ(v.CboiMode->currentText(), QStringLiteral("10 A."));
        EXPECT_EQ(v.TxtStatus->toPlainText(), c.estado);
        EXPECT_EQ(v.imgLedError[config::kLamparaInformacion]->toolTip(), c.estado);
        EXPECT_EQ(v.Txt[caja::FechaCurva]->text(), QStringLiteral("31/03/24 02:15:00"));
        EXPECT_EQ(v.Txt[caja::CapacidadCurva]->text(), QStringLiteral("4320"));
        EXPECT_EQ(v.Txt[caja::MuestrasCurva]->text(), QStringLiteral("1234"));
        EXPECT_EQ(v.LstTipoCurva->currentText(), QStringLiteral("15 min."));
        EXPECT_EQ(v.TxtSerialNumber->text(), c.numeroSerie);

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

        // The model's events and its own controls.
        EXPECT_EQ(v.Frente(FrmConfig::Lugar::EventosArriba), v.Frame2[c.marcoEventos]);
        for (const Campo& campo : c.campos)
            EXPECT_EQ(campo.leer(v), campo.esperado) << campo.nombre;

        // The read ended well: button 0 usable, the window open.
        EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonLeer]->isEnabled());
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
        EXPECT_EQ(fondo(v.Txt[caja::Reloj]) == kRojo, c.rojo);
        EXPECT_EQ(fondo(v.Txt[caja::Reloj]) == QColor(Qt::white), !c.rojo);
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
    EXPECT_EQ(v.Txt[caja::Direccion]->text(), QStringLiteral("1"));
    EXPECT_EQ(v.Txt[caja::CodigoModelo]->text(), QStringLiteral("8421"));
    EXPECT_EQ(v.Txt[caja::Reles3x1Intensidad]->text(), QStringLiteral("45"));
    EXPECT_EQ(v.TxtEventoNValor[kFalloTension]->text(), QStringLiteral("3"));
    for (int t = 0; t < 8; ++t)
        EXPECT_FALSE(tablas[static_cast<size_t>(t)][0].isEmpty()) << t;
    EXPECT_EQ(festivos[1][0], QStringLiteral("**0101"));
    EXPECT_EQ(festivos[2][1], QStringLiteral("240212"));
    for (int mes = 3; mes <= 12; ++mes)
        EXPECT_TRUE(festivos[static_cast<size_t>(mes)][0].isEmpty()) << mes;
    EXPECT_FALSE(v.Leidas().Completas());
    EXPECT_EQ(v.Leidas().Faltan(textos).size(), 10);
    // The identity read succeeded: button 0 and the table programming are usable.
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonLeer]->isEnabled());
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonProgramarTablas]->isEnabled());
    EXPECT_TRUE(v.CmdTonto[FrmConfig::kTontoTablas]->isEnabled());

    // Programming the tables now asks again after the command's own question,
    // No by default, naming what is missing.
    meter.clearLog();
    dialogos.messages.clear();
    dialogos.answers = {platform::BoxAnswer::Yes, platform::BoxAnswer::No};
    v.CmdFichaEquipo_Click(FrmConfig::kBotonProgramarTablas);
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
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonProgramarTablas]->isEnabled());

    // Yes to both: the enable row and the 20 writes, the months not read as zeros.
    dialogos.messages.clear();
    dialogos.answers = {platform::BoxAnswer::Yes, platform::BoxAnswer::Yes};
    v.CmdFichaEquipo_Click(FrmConfig::kBotonProgramarTablas);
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
    v.CmdFichaEquipo_Click(FrmConfig::kBotonLeer);
    EXPECT_TRUE(dialogos.messages.empty());
    EXPECT_TRUE(v.Leidas().Completas());
    v.CmdFichaEquipo_Click(FrmConfig::kBotonProgramarTablas);
    ASSERT_EQ(dialogos.messages.size(), 2u);
    EXPECT_EQ(dialogos.messages[1].text, T(227));
}

TEST_F(Ventana, ReadingAgainEmptiesFirst)
{
    FrmConfig& v = abrir();
    ASSERT_EQ(v.Txt[caja::Direccion]->text(), QStringLiteral("1"));
    ASSERT_FALSE(tablas[3][0].isEmpty());
    // The second read fails at its identity row: nothing of the first one stays.
    meter.setStandingFault(Fault::silence());
    test::ScriptedDialogs dialogos;
    v.CmdFichaEquipo_Click(FrmConfig::kBotonLeer);
    EXPECT_EQ(dialogos.texts().size(), 2);
    EXPECT_TRUE(v.Txt[caja::Direccion]->text().isEmpty());
    EXPECT_TRUE(v.TxtEventoNValor[kDemandaActiva]->text().isEmpty());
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

// The status bits' texts come from the display catalogue: one that cannot be
// read (a pipe, a folder, a file too large at its name, or one reached through
// the user's link) leaves them empty at every read. The window tells it once,
// as it first opens, naming the file and why, never waits on it, and reads the
// meter all the same.
TEST_F(Ventana, ACatalogueThatCannotBeReadIsToldOnceInTheWindow)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString catalogo = carpeta.filePath(QStringLiteral("DISPLAY01.TXT"));
    test::ConCadaEntradaNoLegible(catalogo, [&](const test::EntradaElegida& e) {
        config::EnlaceConfig en = enlace();
        en.ficheroCatalogo = [catalogo] { return catalogo; };
        ventana.reset();
        ventana = std::make_unique<FrmConfig>(std::move(en));
        for (int vez = 1; vez <= 2; ++vez) {
            SCOPED_TRACE(vez == 1 ? "first opening" : "second opening");
            meter.clearLog();
            test::ScriptedDialogs dialogos;
            FrmConfig& v = abrir();
            ASSERT_EQ(dialogos.messages.size(), vez == 1 ? 1u : 0u)
                << dialogos.texts().join(QStringLiteral(" | ")).toStdString();
            if (vez == 1) {
                EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::Critical);
                EXPECT_EQ(dialogos.messages[0].title, QStringLiteral("quelvo"));
                EXPECT_EQ(dialogos.messages[0].text.toStdString(),
                          (T(688) + QStringLiteral("\r\n") + catalogo + QStringLiteral(": ")).toStdString() + e.motivo);
            }
            EXPECT_EQ(meter.requestCount(), 1 + 3 + 1 + 4 + 20);
            EXPECT_EQ(v.ModeloLeido, codigo);
            EXPECT_EQ(v.Txt[caja::Direccion]->text(), QStringLiteral("1"));
            v.CerrarVentana();
        }
    });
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
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonLeer]->isEnabled());
    EXPECT_FALSE(v.CmdFichaEquipo[FrmConfig::kBotonProgramarTablas]->isEnabled());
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
    EXPECT_EQ(v.Txt[caja::CodigoModelo]->text(), QStringLiteral("8421"));
    EXPECT_GT(meter.requestCount(), 20);
    v.CmdFichaEquipo_Click(FrmConfig::kBotonLeer);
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
    v.CmdFichaEquipo_Click(FrmConfig::kBotonLeer);
    EXPECT_EQ(v.Txt[caja::Direccion]->text(), QStringLiteral("33"));
    const QList<int> d = test::Direcciones(meter);
    ASSERT_FALSE(d.isEmpty());
    EXPECT_EQ(d.count(33), d.size());
}
