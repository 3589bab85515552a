// Modem dialogue: command texts, echo handling, the AT exchange and the connect
// and hang-up sequences against a scripted modem on a pseudo-terminal.
#include "comms/modem_dialog.h"
#include "comms/modem.h"
#include "core/language.h"
#include "core/program_state.h"
#include "modem/fake_modem.h"
#include "platform/clock.h"
#include "scripted_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace quelvo::comms {
namespace {

using core::kSaltoLinea;
using core::programa;
using core::TextoIdioma;
using test::FakeModem;
using R = FakeModem::Respuesta;

// ---------------------------------------------------------------------------
// Pure helpers

TEST(ModemComandos, DialCommandByMode)
{
    // Mode 1 gives ATDP, mode 2 gives bare ATD, and 0 or any other value (here 7 and -1) gives
    // tone ATDT. The number goes in unchanged, commas and spaces included, followed by CR LF. An
    // empty number still yields a command.
    const struct {
        int modo;
        QString telefono;
        QByteArray esperado;
    } casos[] = {
        {0, "600123456", "ATDT600123456\r\n"},
        {1, "600123456", "ATDP600123456\r\n"},
        {2, "600123456", "ATD600123456\r\n"},
        {7, "600123456", "ATDT600123456\r\n"},
        {-1, "9,600 12", "ATDT9,600 12\r\n"},
        {0, "", "ATDT\r\n"},
    };
    for (const auto& c : casos) {
        // Tags a failure with the row's mode, since every row but the last shares one number.
        SCOPED_TRACE(c.modo);
        EXPECT_EQ(ComandoMarcacion(c.modo, c.telefono), c.esperado);
    }
}

TEST(ModemComandos, PhoneNumberHoldsOnlyDiallingCharacters)
{
    // Accepted rows use digits, spaces, plus, star, hash, comma and the letters P, T and W in
    // either case, and the empty string passes too. A semicolon, CR LF, hyphen, any other letter,
    // a tab or a non-ASCII letter makes the number invalid. Rows such as 600;ATH and 600 CR LF ATZ
    // show that a number carrying another command is refused.
    const struct {
        QString telefono;
        bool valido;
    } casos[] = {
        {"600123456", true},   {"+34 600 123 456", true}, {"0W600*1#", true}, {"9,,600P1T2", true},
        {"p600w1t", true},     {"", true},                {"600;ATH", false}, {"600\r\nATZ", false},
        {"600-123", false},    {"600 A", false},           {"6\t00", false},   {QString::fromUtf8("6ñ"), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.telefono.toStdString());
        EXPECT_EQ(TelefonoValido(c.telefono), c.valido);
    }
}

TEST(ModemComandos, EchoIsNeverTakenForAnAnswer)
{
    // Each row pairs raw received bytes with the command just written, and gives the bytes left
    // once the echo is taken off. A full echo, an echo still arriving or an echo whose CR came
    // without its LF all leave nothing. Whatever follows the echoed part is kept whole, such as
    // the modem's CR LF CONNECT CR LF after an echo ending in a bare CR. Input with no echo passes
    // unchanged.
    const struct {
        QByteArray recibido;
        QByteArray comando;
        QByteArray resto;
    } casos[] = {
        {"ATDT5551\r\n", "ATDT5551\r\n", ""},            // echo only: "1" CR is the number's
        {"ATDT5551\r", "ATDT5551\r\n", ""},              // echo of CR without LF so far
        {"ATDT55", "ATDT5551\r\n", ""},                  // echo still arriving
        {"ATDT5551\r\n1\r", "ATDT5551\r\n", "1\r"},      // echo, then the answer
        {"ATDT5551\r\r\nCONNECT\r\n", "ATDT5551\r\n", "\r\nCONNECT\r\n"},
        {"\r\nOK\r\n", "ATZ\r\n", "\r\nOK\r\n"},         // no echo
        {"AT&C0\r\n4\r", "AT&C0\r\n", "4\r"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.recibido.toStdString());
        EXPECT_EQ(QuitarEco(c.recibido, c.comando), c.resto);
    }
    // What the exchange then decides.
    OrdenModem marcar;
    // A dial order whose answers are 1 CR and CONNECT. The echo of a number ending in 1 also ends
    // in 1 CR, so the echo must be stripped before the answer is classified.
    marcar.tr = "ATDT5551\r\n";
    marcar.respuesta1 = "1\r";
    marcar.respuesta2 = "CONNECT";
    marcar.mError1 = "NO CARRIER";
    marcar.mError2 = "3\r";
    // The echo alone leaves nothing to classify, so it counts as no answer, not as the 1 CR it
    // contains. With 3 CR after the echo, the second error text matches and the order counts as
    // refused.
    EXPECT_EQ(ClasificarRespuesta(QuitarEco("ATDT5551\r\n", marcar.tr), marcar), kModemSinRespuesta);
    EXPECT_EQ(ClasificarRespuesta(QuitarEco("ATDT5551\r\n3\r", marcar.tr), marcar), kModemRechazo);
    // An OrdenHabitual order: 4 CR after its echo matches none of its texts, while ERROR counts as
    // a refusal.
    const OrdenModem config = OrdenHabitual("AT&C0\r\n", 1500);
    EXPECT_EQ(ClasificarRespuesta(QuitarEco("AT&C0\r\n4\r", config.tr), config), kModemSinRespuesta);
    EXPECT_EQ(ClasificarRespuesta(QuitarEco("AT&C0\r\n\r\nERROR\r\n", config.tr), config), kModemRechazo);
}

// ---------------------------------------------------------------------------
// A serial link over QSerialPort, standing in for the program's link window.

class EnlacePrueba : public EnlaceModem {
public:
    // All of the link's test state lives here. Received bytes are gathered from readyRead, and the
    // time-out is a flag set by a timer. Both handlers call platform::wakeWaits after updating
    // their state.
    explicit EnlacePrueba(QString dispositivo)
        : dispositivo_(std::move(dispositivo))
    {
        QObject::connect(&puerto_, &QSerialPort::readyRead, [this] {
            recibido_ += puerto_.readAll();
            platform::wakeWaits();
        });
        // Repeating timer: after its first timeout, agotado_ stays true until ArrancarTemporizador
        // clears it again.
        t1_.setSingleShot(false);
        t1_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&t1_, &QTimer::timeout, [this] {
            agotado_ = true;
            platform::wakeWaits();
        });
    }
    // Every call is logged, refused ones included, so tests can check the port number and line
    // settings asked for. fallaApertura refuses before the device is touched. An already open port
    // is reused as it is, and the settings are only recorded, never applied to the
    // pseudo-terminal.
    bool AbrirPuerto(int puerto, const QString& config) override
    {
        aperturas.append({puerto, config});
        if (fallaApertura)
            return false;
        if (!puerto_.isOpen()) {
            puerto_.setPortName(dispositivo_);
            if (!puerto_.open(QIODevice::ReadWrite))
                return false;
        }
        return true;
    }
    bool PuertoAbierto() override { return puerto_.isOpen(); }
    // Logged before writing, so escrito holds every byte sent, in order, across all exchanges of a
    // session. The flush pushes the bytes out at once.
    void Escribir(const QByteArray& bytes) override
    {
        escrito += bytes;
        puerto_.write(bytes);
        puerto_.flush();
    }
    void VaciarRecepcion() override { recibido_.clear(); }
    QByteArray Recepcion() override { return recibido_; }
    // Restarting clears any expiry left from the previous wait.
    void ArrancarTemporizador(int ms) override
    {
        t1_.start(platform::realMs(ms));
        agotado_ = false;
    }
    void PararTemporizador() override { t1_.stop(); }
    bool TiempoAgotado() override { return agotado_; }
    // sentido is 0 for bytes sent and 1 for bytes received, as the countdown test's two trace
    // entries show.
    void Traza(const QByteArray& bytes, int sentido) override { trazas.append({sentido, bytes}); }
    void Cerrar() { puerto_.close(); }

    bool fallaApertura = false;
    QList<QPair<int, QString>> aperturas;
    QList<QPair<int, QByteArray>> trazas;
    QByteArray escrito;

private:
    QString dispositivo_;
    QSerialPort puerto_;
    QTimer t1_;
    QByteArray recibido_;
    bool agotado_ = false;
};

// Each test gets a fresh fake modem, link and settings, and so does each row of a table test
// through Nuevo. The connected and cancel flags here are the ones the sequences read and write.
class ModemSesion : public ::testing::Test {
protected:
    void SetUp() override { Nuevo(); }
    // A fresh modem, link and settings (also for each row of a table).
    void Nuevo()
    {
        // The escape's guard times and the answer waits stay a few hundred
        // milliseconds of real time, longer than a loaded machine's turn.
        platform::setTimeScale(4);
        // The old link goes before its modem is replaced, since it holds a port opened on that
        // modem's device.
        enlace.reset();
        modem = std::make_unique<FakeModem>();
        estados.clear();
        // The fake modem's pseudo-terminal must be ready before any link opens it.
        ASSERT_TRUE(modem->isOpen());
        auto& c = programa().Configuracion;
        c = core::ConfiguracionComunicaciones{};
        // Trailing spaces in the stored reset and hang-up commands are expected to be trimmed: the
        // modem's command log shows plain ATZ and ATH.
        c.MODEMRESET = QStringLiteral("ATZ       ");
        c.MODEMCOLGAR = QStringLiteral("ATH       ");
        c.MODEMCONFIG1.clear();
        c.MODEMCONFIG2.clear();
        // Mode 0 dials by tone, and the dial wait is 40 seconds, as the connect rows and the
        // failed-dial durations show.
        c.MODEMMARCACION = 0;
        c.MODEMTIEMPO = 40;
        programa().ModemConectado = false;
        programa().CancelarModem = false;
        // The sequences get the same settings, and a call state of their own.
        ajustes = AjustesModemPrograma();
        conectado = false;
        cancelar = false;
        // The link opens the fake modem's own device path.
        enlace = std::make_unique<EnlacePrueba>(modem->devicePath());
    }
    // Resets the program-wide flags and the time scale, so later tests start from the defaults.
    void TearDown() override
    {
        programa().ModemConectado = false;
        programa().CancelarModem = false;
        platform::setTimeScale(1);
    }

    // Runs the whole connect sequence on port 1 with the test line settings, and every status text
    // goes into estados. conectado and cancelar are handed over so that the sequence sets the
    // first and reads the second.
    CierreModem Conectar(const QString& telefono = QStringLiteral("600123451"))
    {
        return ModemConectar(*enlace, ajustes, {conectado, cancelar}, 1, QStringLiteral("9600,N,8,1"), telefono,
                             [this](const QString& t) { estados << t; });
    }
    CierreModem Desconectar()
    {
        return ModemDesconectar(*enlace, ajustes, {conectado, cancelar}, 1, QStringLiteral("9600,N,8,1"),
                                [this](const QString& t) { estados << t; });
    }

    std::unique_ptr<FakeModem> modem;
    std::unique_ptr<EnlacePrueba> enlace;
    QStringList estados;
    AjustesModem ajustes;
    bool conectado = false;
    bool cancelar = false;
};

// Turns C strings into the QByteArray list that the fake modem's command log is compared against.
QList<QByteArray> L(std::initializer_list<const char*> l)
{
    QList<QByteArray> r;
    for (auto s : l)
        r << QByteArray(s);
    return r;
}

TEST_F(ModemSesion, ConnectSessions)
{
    // One connect scenario: how the modem and settings are prepared, the command lines the modem
    // must have seen, the closing text's index and whether the call ends up connected.
    struct Caso {
        const char* nombre;
        std::function<void(FakeModem&, AjustesModem&)> preparar;
        QList<QByteArray> ordenes;  // command lines the modem saw
        int textoCierre;
        bool conectado;
    };
    const Caso casos[] = {
        {"reset OK, no set-up, tone dial", [](FakeModem&, auto&) {}, L({"ATZ", "ATDT600123451"}), 404, true},
        {"set-up strings 1 and 2",
         [](FakeModem&, auto& c) {
             // Leading and trailing spaces of a set-up string are dropped and AT goes before it,
             // so the modem sees AT&C1 &D2 with the inner space kept.
             c.config1 = QStringLiteral(" &C1 &D2            ");
             c.config2 = QStringLiteral("S0=0");
         },
         L({"ATZ", "AT&C1 &D2", "ATS0=0", "ATDT600123451"}), 404, true},
        {"string 2 without string 1 is not sent",
         [](FakeModem&, auto& c) { c.config2 = QStringLiteral("S0=0"); }, L({"ATZ", "ATDT600123451"}), 404,
         true},
        {"pulse dialling",
         [](FakeModem&, auto& c) { c.marcacion = 1; }, L({"ATZ", "ATDP600123451"}), 404, true},
        {"no dialling mode", [](FakeModem&, auto& c) { c.marcacion = 2; }, L({"ATZ", "ATD600123451"}), 404,
         true},
        {"set-up string 1 refused",
         [](FakeModem& m, auto& c) {
             c.config1 = QStringLiteral("&C1");
             c.config2 = QStringLiteral("S0=0");
             m.script("AT&C1", R::Error);
         },
         L({"ATZ", "AT&C1"}), 402, false},
        {"set-up string 2 unanswered",
         [](FakeModem& m, auto& c) {
             c.config1 = QStringLiteral("&C1");
             c.config2 = QStringLiteral("S0=0");
             // Silencing ATS0 leaves the command ATS0=0 unanswered in this row, so the run stops
             // after three command lines.
             m.script("ATS0", R::Silencio);
         },
         L({"ATZ", "AT&C1", "ATS0=0"}), 403, false},
        {"modem left online: escape and hang-up, then dial",
         [](FakeModem& m, auto&) { m.setOnline(true); }, L({"+++", "ATH", "ATDT600123451"}), 404, true},
        {"reset unanswered and escape unanswered",
         [](FakeModem& m, auto&) { m.script("ATZ", R::Silencio); }, L({"ATZ"}), 407, false},
        {"reset refused, escape unanswered", [](FakeModem& m, auto&) { m.script("ATZ", R::Error); }, L({"ATZ"}), 407,
         false},
        {"number answers with echo", [](FakeModem& m, auto&) { m.setNumeric(true); },
         L({"ATZ", "ATDT600123451"}), 404, true},
        {"set-up string echo holding 0 CR is not an OK",
         [](FakeModem& m, auto& c) {
             // With numeric answers on, the echo of AT&C0 ends in 0 CR. The row expects the
             // scripted refusal to decide the outcome, not that echo.
             m.setNumeric(true);
             c.config1 = QStringLiteral("&C0");
             m.script("AT&C0", R::Error);
         },
         L({"ATZ", "AT&C0"}), 402, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Replaces everything SetUp built, so every row starts from the same state.
        Nuevo();
        caso.preparar(*modem, ajustes);
        const CierreModem cierre = Conectar();
        EXPECT_EQ(cierre.texto, TextoIdioma(caso.textoCierre));
        EXPECT_EQ(cierre.exito, caso.conectado);
        EXPECT_EQ(conectado, caso.conectado);
        // The full list is compared, so any extra or missing command fails the row.
        EXPECT_EQ(modem->commands(), caso.ordenes);
        EXPECT_EQ(modem->online(), caso.conectado);
        ASSERT_FALSE(enlace->aperturas.isEmpty());
        EXPECT_EQ(enlace->aperturas.first(), qMakePair(1, QStringLiteral("9600,N,8,1")));
        // Every status is shown in order; the first is the reset.
        ASSERT_FALSE(estados.isEmpty());
        // The assertion covers every row, including the one where the modem is found online, so
        // the reset text is shown first in each.
        EXPECT_EQ(estados.first(), kSaltoLinea + TextoIdioma(396));
        // Fresh modem and link for the next row.
    }
}

TEST_F(ModemSesion, EchoedNumberEndingInOneIsNotAConnection)
{
    // A modem that echoes the dial command and then stays silent: the echo
    // "ATDT...1" CR must not count as the number answer "1" CR.
    modem->setNumeric(true);
    // With echo on and a silent dial answer, the only bytes back are the echo of ATDT600123451 CR
    // LF.
    modem->setDialAnswer(R::Silencio);
    // tiempo is in seconds, as the failed-dial durations show; 3 keeps the wait short.
    ajustes.tiempo = 3;
    const CierreModem cierre = Conectar(QStringLiteral("600123451"));
    EXPECT_FALSE(cierre.exito);
    EXPECT_EQ(cierre.texto, TextoIdioma(406));
    EXPECT_FALSE(conectado);
}

TEST_F(ModemSesion, FailedDialCleansUpAndReports)
{
    // Each failed-dial row gives the modem's answer to the dial and the dial time in seconds.
    const struct {
        const char* nombre;
        R respuesta;
        int tiempo;
    } casos[] = {
        {"NO CARRIER", R::NoCarrier, 40},
        {"BUSY runs to the time-out", R::Busy, 3},
        {"NO DIALTONE runs to the time-out", R::NoDialtone, 3},
        {"silence", R::Silencio, 3},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Nuevo();
        ajustes.tiempo = c.tiempo;
        modem->setDialAnswer(c.respuesta, 200);
        const qint64 inicio = platform::tickCount();
        const CierreModem cierre = Conectar();
        const qint64 duracion = platform::tickCount() - inicio;
        EXPECT_EQ(cierre.texto, TextoIdioma(406));
        EXPECT_FALSE(conectado);
        EXPECT_TRUE(estados.contains(kSaltoLinea + TextoIdioma(405)));
        // After the dial: a bare CR LF, the escape and the hang-up command.
        const QByteArray tras = enlace->escrito.mid(enlace->escrito.indexOf("ATDT600123451\r\n") + 15);
        EXPECT_EQ(tras, QByteArray("\r\n+++ATH\r\n"));
        // NO CARRIER ends the wait early, under 20 s although the dial time is 40 s. BUSY, NO
        // DIALTONE and silence keep waiting for the full tiempo seconds.
        if (c.respuesta == R::NoCarrier)
            EXPECT_LT(duracion, 20000);  // the refusal ended the dial wait
        else
            EXPECT_GE(duracion, c.tiempo * 1000);
    }
}

TEST_F(ModemSesion, CancelDuringTheDial)
{
    modem->setDialAnswer(R::Silencio);
    ajustes.tiempo = 40;
    // The Cancel button is pressed five seconds into the dial wait.
    QTimer pulsacion;
    pulsacion.setSingleShot(true);
    // cancelar is the same flag handed to the sequence, so setting it here is seen by the running
    // dial.
    QObject::connect(&pulsacion, &QTimer::timeout, [this] { cancelar = true; });
        qint64 marcado = -1;
    const CierreModem cierre = ModemConectar(*enlace, ajustes, {conectado, cancelar}, 1,
                                             QStringLiteral("9600,N,8,1"), QStringLiteral("600123456"),
                                             [&](const QString& t) {
                                                 // The countdown shows this status again and again.
                                                 // The marcado < 0 check makes only the first one
                                                 // record the dial start and arm the 5 s press.
                                                 if (t.startsWith(QStringLiteral("REALIZANDO LLAMADA")) &&
                                                     marcado < 0) {
                                                     marcado = platform::tickCount();
                                                     pulsacion.start(platform::realMs(5000));
                                                 }
                                             });
    const qint64 fin = platform::tickCount();
    EXPECT_EQ(cierre.texto, TextoIdioma(408));
    EXPECT_FALSE(cierre.exito);
    EXPECT_FALSE(conectado);
    ASSERT_GE(marcado, 0);
    // The dial ended with the cancel, far before its 40 s; the clean-up
    // exchanges ignored every answer and ran to their time-outs.
    EXPECT_LT(fin - marcado, 30000);
    // 5000 + 1500 + 900 + 2000 + 1500 is 10900 ms: the wait until the press, plus the further
    // waits the clean-up is expected to run to their ends.
    EXPECT_GE(fin - marcado, 5000 + 1500 + 900 + 2000 + 1500);
    // Even after a cancel, the dial is followed by a bare CR LF, the escape and the hang-up
    // command.
    EXPECT_TRUE(enlace->escrito.endsWith("ATDT600123456\r\n\r\n+++ATH\r\n"));
}

TEST_F(ModemSesion, InvalidNumberIsRefusedBeforeAnythingIsSent)
{
    // The semicolon makes the number invalid, so the sequence ends before the port is opened or
    // any byte is written.
    const CierreModem cierre = Conectar(QStringLiteral("600;H0 DT999"));
    EXPECT_EQ(cierre.texto, TextoTelefonoNoValido());
    EXPECT_FALSE(cierre.exito);
    EXPECT_TRUE(enlace->escrito.isEmpty());
    EXPECT_TRUE(enlace->aperturas.isEmpty());
    EXPECT_FALSE(conectado);
}

TEST_F(ModemSesion, PortThatDoesNotOpen)
{
    enlace->fallaApertura = true;
    // Set to true first, to show that a failed open clears it for both the connect and the hang-up
    // sequences.
    conectado = true;
    CierreModem cierre = Conectar();
    EXPECT_EQ(cierre.texto, TextoIdioma(386));
    EXPECT_FALSE(conectado);
    conectado = true;
    cierre = Desconectar();
    EXPECT_EQ(cierre.texto, TextoIdioma(386));
    EXPECT_FALSE(conectado);
    EXPECT_TRUE(enlace->escrito.isEmpty());
}

TEST_F(ModemSesion, CountdownShowsWholeSecondsDown)
{
    // EnviadorModem is called here without the connect sequence, so the test opens the port
    // itself.
    ASSERT_TRUE(enlace->AbrirPuerto(1, QStringLiteral("9600,N,8,1")));
    OrdenModem orden;
    orden.tr = "ATDT1\r\n";
    orden.TiempoEspera = 5000;
    orden.respuesta1 = "1\r";
    orden.respuesta2 = "CONNECT";
    orden.texto = QStringLiteral("REALIZANDO LLAMADA\r\n1");
    orden.marcando = true;
    modem->setDialAnswer(R::Silencio);
    QStringList cuentas;
    const qint64 inicio = platform::tickCount();
    const int r = EnviadorModem(*enlace, orden, cancelar, [&](const QString& t) { cuentas << t; });
    EXPECT_EQ(r, kModemSinRespuesta);
    EXPECT_GE(platform::tickCount() - inicio, 5000 + kPausaTrasIntento);
    ASSERT_GE(cuentas.size(), 3);
    // A 5000 ms wait gives 5 as the first count.
    EXPECT_EQ(cuentas.first(), TextoCuentaAtras(orden.texto, 5));
    EXPECT_EQ(cuentas.first(), QStringLiteral("REALIZANDO LLAMADA\r\n1\r\n") + TextoIdioma(389) +
                                   QStringLiteral("\r\n5 ") + TextoIdioma(390));
    // Starting above 5, each count must be strictly lower than the one before, and the last must
    // be 1 or less.
    int anterior = 6;
    for (const QString& t : cuentas) {
        // texto holds one CR LF, so the sections are the call text, 1, text 389 and then the count
        // line at section 3, for example 5 followed by a space and text 390.
        const QString linea = t.section(QStringLiteral("\r\n"), 3, 3);
        const int s = linea.section(QChar(' '), 0, 0).toInt();
        EXPECT_LT(s, anterior) << t.toStdString();
        anterior = s;
    }
    EXPECT_LE(anterior, 1);
    // One sent and one received trace line for the one try.
    ASSERT_EQ(enlace->trazas.size(), 2);
    EXPECT_EQ(enlace->trazas[0], qMakePair(0, QByteArray("ATDT1\r\n")));
    // The silent modem's only received bytes are the echo of the command.
    EXPECT_EQ(enlace->trazas[1], qMakePair(1, QByteArray("ATDT1\r\n")));
}

TEST_F(ModemSesion, ExchangeOnAClosedPortSendsNothing)
{
    // Three tries on a port that was never opened. The exchange returns well within one 1500 ms
    // wait, with nothing written or traced.
    OrdenModem orden = OrdenHabitual("ATZ\r\n", 1500);
    orden.intentos = 3;
    const qint64 inicio = platform::tickCount();
    EXPECT_EQ(EnviadorModem(*enlace, orden, cancelar), kModemSinRespuesta);
    EXPECT_LT(platform::tickCount() - inicio, 1500);
    EXPECT_TRUE(enlace->trazas.isEmpty());
    EXPECT_TRUE(enlace->escrito.isEmpty());
}

TEST_F(ModemSesion, HangUpSessions)
{
    // Each hang-up row: whether the modem starts in a call, its answer to ATH, whether Cancel is
    // pressed, and the expected outcome.
    const struct {
        const char* nombre;
        bool online;
        R colgar;
        bool cancelar;
        bool exito;
    } casos[] = {
        {"call up: escape accepted, hang-up answered", true, R::Ok, false, true},
        {"already in command mode: hang-up answered", false, R::Ok, false, true},
        {"hang-up refused", true, R::Error, false, false},
        {"nothing answers", false, R::Silencio, false, false},
        {"cancel does not stop a hang-up", true, R::Ok, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Nuevo();
        modem->setOnline(c.online);
        modem->script("ATH", c.colgar);
        // Set before each run, so the test can see the hang-up clear it whatever the outcome.
        conectado = true;
        QTimer pulsacion;
        if (c.cancelar) {
            pulsacion.setSingleShot(true);
            QObject::connect(&pulsacion, &QTimer::timeout, [this] { cancelar = true; });
            // Cancel is pressed 200 ms into the hang-up.
            pulsacion.start(platform::realMs(200));
        }
        const qint64 inicio = platform::tickCount();
        const CierreModem cierre = Desconectar();
        const qint64 duracion = platform::tickCount() - inicio;
        EXPECT_EQ(cierre.exito, c.exito);
        EXPECT_EQ(cierre.texto, c.exito ? TextoIdioma(393) : TextoIdioma(394) + kSaltoLinea + TextoIdioma(395));
        EXPECT_FALSE(conectado);
        EXPECT_EQ(estados.first(), kSaltoLinea + TextoIdioma(391));
        EXPECT_EQ(estados.last(), kSaltoLinea + cierre.texto);
        // Text 392 appears only when the call was up and no cancel came.
        EXPECT_EQ(estados.contains(kSaltoLinea + TextoIdioma(392)), c.online && !c.cancelar);
        // The escape and ATH are written in every row, also when the modem is already in command
        // mode.
        EXPECT_EQ(enlace->escrito, QByteArray("+++ATH\r\n"));
        if (c.cancelar) {
            // Both exchanges ran to their time-outs looking for no answer.
            EXPECT_GE(duracion, 900 + 2000 + 1500);
            EXPECT_TRUE(modem->commands().contains("ATH"));
        }
        if (c.exito) {
            EXPECT_FALSE(modem->inCall());
        }
    }
}

// ---------------------------------------------------------------------------
// The dialog

class FrmGSMTest : public ModemSesion {
protected:
    // Each dialog gets the test link and a device record on port 3 whose number is padded with
    // spaces. It also records each value passed to the modem-label callback.
    std::unique_ptr<FrmGSM> Dialogo()
    {
        auto f = std::make_unique<FrmGSM>(
            *enlace, [] { return EquipoGSM{3, QStringLiteral("9600,N,8,1"), QStringLiteral(" 600123456 ")}; },
            [this](bool v) { lblModem.append(v); });
        return f;
    }
    QList<bool> lblModem;
};

TEST_F(FrmGSMTest, ConnectShowsTheCallAndClosesItself)
{
    test::ScriptedDialogs cuadros;
    auto f = Dialogo();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("  ") + TextoIdioma(371));
    EXPECT_EQ(f->CmdFichaEquipo[0]->text(), TextoIdioma(372));
    EXPECT_EQ(f->CmdFichaEquipo[1]->text(), TextoIdioma(373));
    EXPECT_EQ(f->CmdFichaEquipo[2]->text(), QStringLiteral("Cancelar"));
    EXPECT_FALSE(f->CmdFichaEquipo[2]->isEnabled());
    f->show();

    // While the sequence runs: buttons off, Cancel on, closing refused.
    bool visto = false;
    // Polls every 5 ms while the connect click runs its sequence, and checks the busy state once.
    QTimer sonda;
    QObject::connect(&sonda, &QTimer::timeout, [&] {
        if (!f->Ocupado() || visto)
            return;
        visto = true;
        EXPECT_FALSE(f->CmdFichaEquipo[0]->isEnabled());
        EXPECT_FALSE(f->CmdFichaEquipo[99]->isEnabled());
        EXPECT_TRUE(f->CmdFichaEquipo[2]->isEnabled());
        // Neither reject nor close may hide the dialog while the sequence runs.
        f->reject();
        EXPECT_TRUE(f->isVisible());
        f->close();
        EXPECT_TRUE(f->isVisible());
    });
    sonda.start(5);
    // The probe fires inside this click, and the results are checked after it, so the click
    // returns only once the sequence has ended.
    f->CmdFichaEquipo[0]->click();
    sonda.stop();
    EXPECT_TRUE(visto);

    ASSERT_EQ(cuadros.messages.size(), 1u);
    EXPECT_EQ(cuadros.messages[0].text, TextoIdioma(404));
    EXPECT_EQ(cuadros.messages[0].icon, platform::BoxIcon::Information);
    EXPECT_TRUE(programa().ModemConectado);
    EXPECT_EQ(lblModem, QList<bool>{true});
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(enlace->aperturas.first(), qMakePair(3, QStringLiteral("9600,N,8,1")));
    // The padded number from the record is dialled without its spaces.
    EXPECT_TRUE(enlace->escrito.contains("ATDT600123456\r\n"));

    // Opened again while the call is up: connect is disabled.
    auto g = Dialogo();
    // A second dialog, opened while the program flag says a call is up.
    EXPECT_FALSE(g->CmdFichaEquipo[0]->isEnabled());
    g->BotonesOnOff(true);
    EXPECT_FALSE(g->CmdFichaEquipo[0]->isEnabled());
    EXPECT_TRUE(g->CmdFichaEquipo[1]->isEnabled());
}

TEST_F(FrmGSMTest, FailedConnectStaysOpenWithItsBox)
{
    test::ScriptedDialogs cuadros;
    modem->setDialAnswer(R::NoCarrier, 100);
    auto f = Dialogo();
    f->show();
    f->CmdFichaEquipo[0]->click();
    ASSERT_EQ(cuadros.messages.size(), 1u);
    EXPECT_EQ(cuadros.messages[0].text, TextoIdioma(406));
    EXPECT_EQ(cuadros.messages[0].icon, platform::BoxIcon::Critical);
    EXPECT_TRUE(f->isVisible());
    // The status line is emptied after the failure.
    EXPECT_TRUE(f->lblMensa->text().isEmpty());
    EXPECT_TRUE(f->CmdFichaEquipo[0]->isEnabled());
    EXPECT_FALSE(f->CmdFichaEquipo[2]->isEnabled());
    EXPECT_TRUE(lblModem.isEmpty());
}

TEST_F(FrmGSMTest, HangUpClearsTheCallWhateverItsOutcome)
{
    // An OK answer to ATH closes the dialog with an information box. A silent ATH keeps it open
    // with a critical box. Both outcomes clear the connected flag.
    const struct {
        R colgar;
        bool cerrado;
    } casos[] = {{R::Ok, true}, {R::Silencio, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cerrado);
        Nuevo();
        // lblModem is a fixture member, so each row clears it itself.
        lblModem.clear();
        test::ScriptedDialogs cuadros;
        modem->setOnline(true);
        modem->script("ATH", c.colgar);
        programa().ModemConectado = true;
        auto f = Dialogo();
        f->show();
        f->CmdFichaEquipo[1]->click();
        EXPECT_FALSE(programa().ModemConectado);
        EXPECT_EQ(lblModem, QList<bool>{false});
        ASSERT_EQ(cuadros.messages.size(), 1u);
        EXPECT_EQ(cuadros.messages[0].icon,
                  c.cerrado ? platform::BoxIcon::Information : platform::BoxIcon::Critical);
        EXPECT_EQ(f->isVisible(), !c.cerrado);
        EXPECT_TRUE(f->CmdFichaEquipo[0]->isEnabled() || c.cerrado);
        // Destroys this row's dialog, which refers to the link, before the next Nuevo replaces
        // that link.
        f.reset();
    }
}

TEST_F(FrmGSMTest, CancelButtonEndsTheDial)
{
    test::ScriptedDialogs cuadros;
    modem->setDialAnswer(R::Silencio);
    auto f = Dialogo();
    f->show();
    QTimer pulsar;
    // Clicks Cancel once, when the dial status is showing and Cancel is enabled, then stops
    // polling.
    QObject::connect(&pulsar, &QTimer::timeout, [&] {
        if (f->lblMensa->text().startsWith(QStringLiteral("REALIZANDO LLAMADA")) &&
            f->CmdFichaEquipo[2]->isEnabled()) {
            f->CmdFichaEquipo[2]->click();
            pulsar.stop();
        }
    });
    pulsar.start(5);
    f->CmdFichaEquipo[0]->click();
    ASSERT_EQ(cuadros.messages.size(), 1u);
    EXPECT_EQ(cuadros.messages[0].text, TextoIdioma(408));
    EXPECT_FALSE(programa().ModemConectado);
    EXPECT_TRUE(f->isVisible());
}

}  // namespace
}  // namespace quelvo::comms
