// Connection test and bus search of the record editor, against the simulated
// meter over TCP (RTU framing) and, for IMEI records, the fake lookup server.
#include "records/record_editor.h"

#include "comms/meter_link.h"
#include "comms/sender.h"
#include "core/language.h"
#include "core/program_state.h"
#include "lookup_server/fake_lookup_server.h"
#include "platform/clock.h"
#include "simulated_meter.h"
#include "support/marked_texts.h"
#include "support/reference_frames.h"
#include "support/scripted_dialogs.h"
#include "support/sha256_hex.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace quelvo;
using records::FrmEditarFicha;
using records::PalabrasClave;
using test::Fault;
using test::FakeLookupServer;
using test::ConCrc;
using test::SimulatedMeter;

namespace {

constexpr const char* kCrlf = "\r\n";

// Fixture for every test below: a simulated meter listening on a local TCP port, and a record
// editor whose fields point at it, built afresh before each test. The editor gets the shared turn,
// so tests can read whether the program's exchange is held while a test or search runs.
class Conexion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The time scale is set here and put back to 1 in TearDown. The marked language texts make
        // every box text comparable by its markers, such as T064 or T065.
        platform::setTimeScale(50);
        // The texts and configuration are saved so TearDown can restore them, since the IMEI tests
        // write the lookup server's address and port into Configuracion.
        textosAntes_ = core::programa().TextosIdioma;
        configAntes_ = core::programa().Configuracion;
        core::programa().TextosIdioma = test::TextosMarcados();
        // The trace callback is replaced by one that ignores every frame, and TearDown clears it.
        comms::enlace().setTraza([](const QByteArray&, int, int) {});
        // The link is program-wide, so any socket an earlier test left open is closed before this
        // editor uses it.
        comms::enlace().CerrarSocket();
        // listenTcpRtu gives 0 when it cannot listen. The assertion stops the test there, before
        // the port goes into the record.
        meterPort = meter.listenTcpRtu();
        ASSERT_NE(meterPort, 0);

        records::EnlaceEditor enlace;
        enlace.turno = turno;
        // The link description is moved into the editor. The fixture keeps its own pointer to the
        // same turn for the checks.
        editor = std::make_unique<FrmEditarFicha>(std::move(enlace));
        editor->CboFichaEquipoModelos->addItems({"-", "M1", "M2", "M3", "M4", "M5", "M6", "M7"});
        editor->CboFichaEquipoModelos->setCurrentIndex(5);  // code 8421
        // Connection index 2 is the kind these TCP tests use. The IMEI tests switch to 5, and the
        // serial edge case switches to 1.
        editor->CboFichaEquipoConexion->setCurrentIndex(2);
        editor->PonerDescripcion(QStringLiteral("Meter"));
        editor->TxtFichaEquipoCliente->setText(QStringLiteral("C"));
        editor->TxtFichaEquipoInstalacion->setText(QStringLiteral("I"));
        // Address 1 is the one the meter below is built to serve, so a plain test reaches it.
        editor->TxtFichaEquipoDireccion->setText(QStringLiteral("1"));
        editor->TxtFichaEquipoPuerto->setText(QString::number(meterPort));
        editor->TxtFichaEquipoIp->setText(QStringLiteral("127.0.0.1"));
        for (int i = 0; i < 3; ++i)
            editor->Txt3x1[i]->setText(QStringLiteral("Line"));
        // The editor is shown so that a later check of isVisible tells whether closing it during a
        // test hid it.
        editor->show();
    }
    void TearDown() override
    {
        // The editor goes first, while the link and texts it may still use are set. Only then is
        // the socket closed and the shared state put back.
        editor.reset();
        comms::enlace().CerrarSocket();
        comms::enlace().setTraza({});
        core::programa().TextosIdioma = textosAntes_;
        core::programa().Configuracion = configAntes_;
        platform::setTimeScale(1);
    }

    // Runs the connection test from its button; the one box it showed.
    platform::MessageRequest Testear()
    {
        // ScriptedDialogs records every box shown while it lives, instead of showing it.
        test::ScriptedDialogs dialogos;
        // Button 2 starts the connection test. It runs to its end before returning, so its one box
        // is already recorded on the next line.
        editor->CmdFichaEquipo_Click(2);
        EXPECT_EQ(dialogos.messages.size(), 1u);
        // Button 1 must be usable again once the test has ended.
        EXPECT_TRUE(editor->CmdFichaEquipo[1]->isEnabled());
        // An empty request when no box was shown keeps back() off an empty list. The EXPECT above
        // has already reported the missing box.
        return dialogos.messages.empty() ? platform::MessageRequest{} : dialogos.messages.back();
    }

    // The search button starts hidden until its keyword is typed, as the keyword test checks. This
    // shows and enables it directly instead.
    void MostrarBuscador()
    {
        editor->CmdFichaEquipo[3]->show();
        editor->CmdFichaEquipo[3]->setEnabled(true);
    }

    // Serves address 1 with model code 8421, the code of the model chosen at index 5 in SetUp.
    SimulatedMeter meter{1, 8421};
    quint16 meterPort = 0;
    // The program's one exchange at a time, as the main window hands it over.
    std::shared_ptr<comms::TurnoEnlace> turno = std::make_shared<comms::TurnoEnlace>();
    std::unique_ptr<FrmEditarFicha> editor;

private:
    QStringList textosAntes_;
    core::ConfiguracionComunicaciones configAntes_;
};

}  // namespace

// Each case writes a code into the meter and runs the test on the same editor. The box must tell
// how the code compares with the record's model, while the chosen model stays as it was.
TEST_F(Conexion, TestTellsTheModelCheck)
{
    struct Caso {
        const char* nombre;
        quint16 codigo;
        platform::BoxIcon icono;
        QString texto;
    };
    const Caso casos[] = {
        {"right model", 8421, platform::BoxIcon::Information, QStringLiteral("T064")},
        {"another model of the list", 917, platform::BoxIcon::Critical, QStringLiteral("T467 917T468")},
        {"unknown code", 1234, platform::BoxIcon::Critical, QStringLiteral("T469 1234T470")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The test reads the model code from this register of address 1. With 8421, the record's
        // own code, the result is the information box. With 917 (another model of the list) or
        // 1234 (in no list), it is a critical box naming the code between two markers.
        meter.setRegister(537, c.codigo);
        const auto box = Testear();
        EXPECT_EQ(box.icon, c.icono);
        EXPECT_EQ(box.text, c.texto);
        EXPECT_TRUE(box.title.isEmpty());
        EXPECT_EQ(editor->CboFichaEquipoModelos->currentIndex(), 5);  // the record's model is not changed
    }
    // The result is told only in the box; LblMensa stays empty.
    EXPECT_TRUE(editor->LblMensa->text().isEmpty());
}

TEST_F(Conexion, FailedOrShortAnswerIsACommunicationFailure)
{
    // A standing fault applies to every request until it is cleared. With silence, the box is the
    // failure marker, then CR LF and the T385 line.
    meter.setStandingFault(Fault::silence());
    auto box = Testear();
    EXPECT_EQ(box.icon, platform::BoxIcon::Critical);
    EXPECT_EQ(box.text, QStringLiteral("T065") + kCrlf + QStringLiteral("T385"));

    // A well-formed answer carrying one data byte instead of a model code.
    meter.clearFaults();
    meter.setStandingFault(Fault::rawAnswer(ConCrc(QByteArray("\x01\x04\x01\x20", 4))));
    box = Testear();
    EXPECT_EQ(box.icon, platform::BoxIcon::Critical);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("T065") + kCrlf)) << box.text.toStdString();
    // A short answer is not read as a code, so the unknown-code marker T469 must not appear.
    EXPECT_FALSE(box.text.contains(QStringLiteral("T469")));

    // Even a sender that passes such an answer does not make a model of it.
    const auto r = records::EjecutarTest(
        editor->DatosDeCampos(),
        [](int, int, const QByteArray&, int, const QString&, core::TipoConexion, const QString&) {
            comms::ResultadoEnvio r;
            // A success code with only one byte of data.
            r.codigo = comms::kResultadoExito;
            r.DatosRecib = QByteArray(1, '\x20');
            r.TxtRespuesta = comms::kTextoEnviandoDatos;
            return r;
        },
        {}, {});
    // The result still counts as a failure, and kRespuestaIncompleta goes on the line after the
    // failure marker.
    EXPECT_EQ(r.texto, QStringLiteral("T065") + kCrlf + records::kRespuestaIncompleta);
    EXPECT_EQ(r.icono, platform::BoxIcon::Critical);

    meter.clearFaults();
    // A busy meter gives a failure line followed by a reason, never the failure line alone.
    meter.setStandingFault(Fault::busy());
    box = Testear();
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("T065") + kCrlf)) << box.text.toStdString();
    EXPECT_NE(box.text, QStringLiteral("T065") + kCrlf);
}

TEST_F(Conexion, ImeiRecordLooksTheAddressUpFirst)
{
    // The fake lookup server listens locally, and the configuration points the program's lookups
    // at it.
    FakeLookupServer dns;
    ASSERT_TRUE(dns.start());
    core::programa().Configuracion.DNSDIR = QStringLiteral("127.0.0.1");
    core::programa().Configuracion.DNSPORT = dns.port();
    // Index 5 is the IMEI kind. The IP field then holds the IMEI, and the port field holds the
    // port sent with it in the lookup.
    editor->CboFichaEquipoConexion->setCurrentIndex(5);
    editor->TxtFichaEquipoIp->setText(QStringLiteral("356938035643809"));
    editor->TxtFichaEquipoPuerto->setText(QStringLiteral("502"));

    // A good reply names the simulated meter's local address and port, fields split by ';' and
    // ended by '#'.
    const QByteArray ok = "OK;127.0.0.1;" + QByteArray::number(meterPort) + "#";
    struct Caso {
        const char* nombre;
        std::vector<FakeLookupServer::Reply> replies;
        QString texto;
        int peticionesDns;
        bool alMedidor;
    };
    using R = FakeLookupServer::Reply;
    const std::vector<Caso> casos = {
        {"found", {R::answer(ok)}, QStringLiteral("T064"), 1, true},
        {"refused", {R::answer("ERROR#"), R::answer("ERROR#"), R::answer("ERROR#")},
         QStringLiteral("T065") + kCrlf + QStringLiteral("IMEI NO VALIDO"), 3, false},
        {"malformed", {R::answer("OK;127.0.0.1;#"), R::answer("OK;;1#"), R::answer("OK;127.0.0.1;0#")},
         QStringLiteral("T065") + kCrlf + QStringLiteral("IMEI Error respuesta inesperada"), 3, false},
        {"silence", {R::silence(), R::silence(), R::silence()},
         QStringLiteral("T065") + kCrlf + QStringLiteral("DNS Sin respuesta"), 3, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Requests are cleared for each case. Each script call queues one reply, one per lookup
        // request in order.
        dns.requests.clear();
        for (const auto& r : c.replies)
            dns.script({r});
        meter.clearLog();
        const auto box = Testear();
        EXPECT_EQ(box.text, c.texto);
        // A failing case asks the lookup three times before the test gives up with that case's
        // reason. A good first reply ends it after one request.
        ASSERT_EQ(dns.requests.size(), c.peticionesDns);
        // The request is the IMEI and the record's port, joined by ';' and ended by '#'.
        EXPECT_EQ(dns.requests[0], QByteArray("356938035643809;502#"));
        // The meter's log is cleared per case, so only a found address counts as having reached
        // it.
        EXPECT_EQ(meter.requestCount() > 0, c.alMedidor);
    }
    // The test keeps nothing: the record still holds its IMEI and port.
    EXPECT_EQ(editor->TxtFichaEquipoIp->text(), QStringLiteral("356938035643809"));
    EXPECT_EQ(editor->TxtFichaEquipoPuerto->text(), QStringLiteral("502"));
}

TEST_F(Conexion, SearchButtonCannotStartAnExchangeDuringATest)
{
    MostrarBuscador();
    int envios = 0;
    // The real sender is kept so the wrapper can forward to it, and the test still gets the
    // meter's answer.
    auto real = editor->Enviar;
    editor->Enviar = [&](int eq, int ord, const QByteArray& d, int p, const QString& c, core::TipoConexion t,
                         const QString& ip) {
        ++envios;
        // The user presses the search button while the test waits for its answer.
        EXPECT_FALSE(editor->CmdFichaEquipo[3]->isEnabled());
        // A click on the disabled search button while the test waits must start nothing. envios
        // stays at 1, counting only the test's own exchange.
        editor->CmdFichaEquipo_Click(3);
        return real(eq, ord, d, p, c, t, ip);
    };
    const auto box = Testear();
    EXPECT_EQ(box.text, QStringLiteral("T064"));
    EXPECT_EQ(envios, 1);
    // Once the test has ended, the shown search button is usable again.
    EXPECT_TRUE(editor->CmdFichaEquipo[3]->isEnabled());
}

// The test and the search hold the program's turn at the line until they have
// ended, also when the editor is closed during the test (it hides and the test
// goes on): meanwhile the main window starts nothing.
TEST_F(Conexion, TheTestAndTheSearchHoldTheProgramsTurnUntilTheyHaveEnded)
{
    // Address 247, the last one a search asks, is served so the search case finds it with a single
    // request.
    meter.addAddress(247, 8421);
    MostrarBuscador();
    struct Caso {
        const char* nombre;
        int boton;
        const char* direccion;
        bool cerrar;
    };
    // One editor serves all three cases. It is shown again at the start of each, since the closing
    // case hides it.
    for (const Caso& c : {Caso{"test", 2, "1", false}, Caso{"test whose editor is closed meanwhile", 2, "1", true},
                          Caso{"search of the last address", 3, "247", false}}) {
        SCOPED_TRACE(c.nombre);
        editor->show();
        editor->TxtFichaEquipoDireccion->setText(QString::fromLatin1(c.direccion));
        QList<bool> ocupado;
        // EnviadorPrograma gives the program's own sender. The wrapper records the turn's state at
        // each exchange before forwarding.
        auto real = records::EnviadorPrograma();
        editor->Enviar = [&](int eq, int ord, const QByteArray& d, int p, const QString& cf, core::TipoConexion t,
                             const QString& ip) {
            ocupado << turno->Ocupado();
            if (c.cerrar)
                editor->CerrarVentana();
            return real(eq, ord, d, p, cf, t, ip);
        };
        test::ScriptedDialogs dialogos;
        editor->CmdFichaEquipo_Click(c.boton);
        // Exactly one exchange ran, and the turn was held during it.
        EXPECT_EQ(ocupado, QList<bool>{true});
        ASSERT_EQ(dialogos.messages.size(), 1u) << "its box, shown whether or not the editor is";
        EXPECT_FALSE(turno->Ocupado()) << "free once it has returned";
        EXPECT_EQ(editor->isVisible(), !c.cerrar);
    }
}

TEST_F(Conexion, SearchKeywordTypedDuringATestLeavesTheButtonUsableAfterIt)
{
    const QString palabra = QStringLiteral("probeword");
    // Claves holds three SHA-256 hex digests. Typing the word behind the third, palabra, is what
    // reveals the search button in this test.
    editor->Claves() = PalabrasClave(test::Sha256Hex(QStringLiteral("traceword")),
                                     test::Sha256Hex(QStringLiteral("makerword")), test::Sha256Hex(palabra));
    QPushButton* buscar = editor->CmdFichaEquipo[3];
    ASSERT_TRUE(buscar->isHidden());
    auto real = editor->Enviar;
    editor->Enviar = [&](int eq, int ord, const QByteArray& d, int p, const QString& c, core::TipoConexion t,
                         const QString& ip) {
        // The user types the search keyword while the test waits for its answer.
        editor->TxtFichaEquipoDescripcion->selectAll();
        QTest::keyClicks(editor->TxtFichaEquipoDescripcion, palabra);
        EXPECT_FALSE(buscar->isHidden());
        EXPECT_FALSE(buscar->isEnabled()) << "no search while the test holds the link";
        return real(eq, ord, d, p, c, t, ip);
    };
    EXPECT_EQ(Testear().text, QStringLiteral("T064"));
    EXPECT_FALSE(buscar->isHidden());
    // The button that appeared during the test stays shown and becomes usable once the test
    // returns.
    EXPECT_TRUE(buscar->isEnabled()) << "a shown search button is usable once the test ends";
}

TEST_F(Conexion, BusSearchListsFoundSilentAndFaultyAddresses)
{
    // Address 1 is removed, and 240, 242 and 244 are served with model codes. The search runs from
    // 239 up to 247, nine addresses, and unserved ones stay silent.
    meter.removeAddress(1);
    meter.addAddress(240, 8421);
    meter.addAddress(242, 917);
    meter.addAddress(244, 7315);
    // Faults go to requests that reach a served address, one each: the meter at
    // 244 answers both attempts with a bad CRC.
    meter.pushFaults({Fault::none(), Fault::none(), Fault::crc(), Fault::crc()});
    editor->TxtFichaEquipoDireccion->setText(QStringLiteral("239"));
    MostrarBuscador();

    test::ScriptedDialogs dialogos;
    editor->CmdFichaEquipo_Click(3);
    ASSERT_EQ(dialogos.messages.size(), 1u);
    // The summary box carries no icon.
    EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::None);
    // Each list's addresses end in ", " and each list ends in CR LF. A list with no address is
    // left out, as the one-address search in BusSearchEdges shows.
    EXPECT_EQ(dialogos.messages[0].text.toStdString(),
              "Equipos ENCONTRADOS: 240(8421), 242(917), \r\n"
              "Equipos NO ENCONTRADOS: 239, 241, 243, 245, 246, 247, \r\n"
              "Equipos CON INCIDENCIAS: 244, \r\n");
    // After the search, Buscando is false again and button 0 is usable.
    EXPECT_FALSE(editor->Buscando);
    EXPECT_TRUE(editor->CmdFichaEquipo[0]->isEnabled());
}

TEST_F(Conexion, BusSearchStopsAfterTheAddressDuringWhichTheUserAsked)
{
    meter.removeAddress(1);
    meter.addAddress(240, 8421);
    editor->TxtFichaEquipoDireccion->setText(QStringLiteral("239"));
    MostrarBuscador();
    // The search button and closing the window both only ask the search to stop.
    const std::pair<const char*, std::function<void()>> paradas[] = {
        {"search button", [&] { editor->CmdFichaEquipo_Click(3); }},
        {"closing the window", [&] { editor->CerrarVentana(); }},
    };
    // The same editor is stopped in each way in turn. Each pass starts a fresh search from 239.
    for (const auto& [nombre, parar] : paradas) {
        SCOPED_TRACE(nombre);
        QList<int> preguntadas;
        auto real = records::EnviadorPrograma();
        // Enviar is set anew in each pass, so it records into that pass's list and calls that
        // pass's way of stopping.
        editor->Enviar = [&](int eq, int ord, const QByteArray& d, int p, const QString& c, core::TipoConexion t,
                             const QString& ip) {
            preguntadas << eq;
            EXPECT_FALSE(editor->CmdFichaEquipo[1]->isEnabled());
            // While the search runs, button 1 is disabled, and the search button stays usable as
            // the way to stop it.
            EXPECT_TRUE(editor->CmdFichaEquipo[3]->isEnabled());
            if (eq == 241)
                parar();  // this request still completes
            return real(eq, ord, d, p, c, t, ip);
        };
        test::ScriptedDialogs dialogos;
        editor->CmdFichaEquipo_Click(3);
        // Asking to stop at 241 lets that request finish but starts no further one. The asked
        // addresses are exactly 239, 240 and 241.
        EXPECT_EQ(preguntadas, (QList<int>{239, 240, 241}));
        ASSERT_EQ(dialogos.messages.size(), 1u);
        // A cancelled summary starts with its own line and lists only the asked addresses. 241 is
        // unserved, so it falls under not found.
        EXPECT_EQ(dialogos.messages[0].text.toStdString(),
                  "PROCESO CANCELADO\r\nEquipos ENCONTRADOS: 240(8421), \r\nEquipos NO ENCONTRADOS: 239, 241, \r\n");
        EXPECT_FALSE(editor->Buscando);
        // Closing the window during a search leaves it visible: it only asks the search to stop.
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(editor->CmdFichaEquipo[0]->isEnabled());
    }
}

TEST_F(Conexion, BusSearchOfAnImeiRecordLooksTheAddressUpOnce)
{
    FakeLookupServer dns;
    ASSERT_TRUE(dns.start());
    core::programa().Configuracion.DNSDIR = QStringLiteral("127.0.0.1");
    core::programa().Configuracion.DNSPORT = dns.port();
    meter.addAddress(247, 8421);
    editor->CboFichaEquipoConexion->setCurrentIndex(5);
    editor->TxtFichaEquipoIp->setText(QStringLiteral("356938035643809"));
    editor->TxtFichaEquipoPuerto->setText(QStringLiteral("502"));
    editor->TxtFichaEquipoDireccion->setText(QStringLiteral("246"));
    MostrarBuscador();
    using R = FakeLookupServer::Reply;
    {
        SCOPED_TRACE("found");
        // One good reply is scripted, and the search from 246 to 247 asks the lookup once for both
        // addresses.
        dns.script({R::answer("OK;127.0.0.1;" + QByteArray::number(meterPort) + "#")});
        test::ScriptedDialogs dialogos;
        editor->CmdFichaEquipo_Click(3);
        EXPECT_EQ(dns.requests.size(), 1);
        ASSERT_EQ(dialogos.messages.size(), 1u);
        EXPECT_EQ(dialogos.messages[0].text.toStdString(),
                  "Equipos ENCONTRADOS: 247(8421), \r\nEquipos NO ENCONTRADOS: 246, \r\n");
    }
    {
        SCOPED_TRACE("refused");
        dns.requests.clear();
        // With three refusals, the lookup failure gets its own box. The summary box then holds
        // only the failure marker, since no address was asked.
        dns.script({R::answer("ERROR#"), R::answer("ERROR#"), R::answer("ERROR#")});
        meter.clearLog();
        test::ScriptedDialogs dialogos;
        editor->CmdFichaEquipo_Click(3);
        ASSERT_EQ(dialogos.messages.size(), 2u);
        EXPECT_EQ(dialogos.messages[0].text, QStringLiteral("T065\r\nIMEI NO VALIDO"));
        EXPECT_EQ(dialogos.messages[1].text, QStringLiteral("T065"));
        EXPECT_EQ(meter.requestCount(), 0);
    }
}

TEST_F(Conexion, BusSearchEdges)
{
    MostrarBuscador();
    {
        SCOPED_TRACE("start at 247 asks one address");
        // The search starting at 247 asks that address alone.
        meter.addAddress(247, 4906);
        editor->TxtFichaEquipoDireccion->setText(QStringLiteral("247"));
        int envios = 0;
        auto real = records::EnviadorPrograma();
        editor->Enviar = [&](int eq, int ord, const QByteArray& d, int p, const QString& c, core::TipoConexion t,
                             const QString& ip) {
            ++envios;
            return real(eq, ord, d, p, c, t, ip);
        };
        test::ScriptedDialogs dialogos;
        editor->CmdFichaEquipo_Click(3);
        EXPECT_EQ(envios, 1);
        ASSERT_EQ(dialogos.messages.size(), 1u);
        EXPECT_EQ(dialogos.messages[0].text, QStringLiteral("Equipos ENCONTRADOS: 247(4906), \r\n"));
    }
    {
        SCOPED_TRACE("a port that does not open ends the search at once");
        editor->Enviar = records::EnviadorPrograma();
        // Connection index 1 with port 16 names a serial device, which cannot be opened here.
        editor->CboFichaEquipoConexion->setCurrentIndex(1);
        editor->TxtFichaEquipoPuerto->setText(QStringLiteral("16"));
        core::programa().FicheroIni.clear();  // COM16 is /dev/ttyUSB15, absent here
        editor->TxtFichaEquipoDireccion->setText(QStringLiteral("1"));
        test::ScriptedDialogs dialogos;
        editor->CmdFichaEquipo_Click(3);
        // The failure box names the device and reason. The summary that follows holds only the
        // failure marker, because the search ended before any address.
        ASSERT_EQ(dialogos.messages.size(), 2u);
        EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::Critical);
        // The box names the device and the reason under its text.
        EXPECT_EQ(dialogos.messages[0].text, QStringLiteral("T065\r\n/dev/ttyUSB15: T620"));
        EXPECT_EQ(dialogos.messages[1].text, QStringLiteral("T065"));
    }
}

TEST_F(Conexion, BusSearchDecidesByCauseAndShowsNothingItself)
{
    // The record starts the search at 243, so addresses 243 to 247 are asked through the fake
    // sender below.
    records::DatosConexion d = editor->DatosDeCampos();
    d.direccion = 243;
    // Each address gives a cause; the texts are chosen to mislead a search that
    // would read them.
    auto enviar = [](int eq, int, const QByteArray&, int, const QString&, core::TipoConexion, const QString&) {
        comms::ResultadoEnvio r;
        switch (eq) {
        case 243:
            r.causa = comms::Causa::Silencio;
            r.TxtRespuesta = QStringLiteral("anything");
            break;
        case 244:
            r.causa = comms::Causa::CrcErroneo;
            r.TxtRespuesta = core::TextoIdioma(385);
            break;
        case 245:
            r.codigo = comms::kResultadoOcupado;
            r.causa = comms::Causa::Ocupado;
            break;
        case 246:
            r.codigo = comms::kResultadoExito;
            r.DatosRecib = QByteArray("\x20\xE5", 2);
            break;
        default:
            r.codigo = comms::kResultadoSinPuerto;
            r.causa = comms::Causa::PuertoNoAbierto;
            break;
        }
        return r;
    };
    test::ScriptedDialogs dialogos;
    const bool cancelar = false;
    // cancelar is false and never changes, so only the sender's causes can end this search early.
    const records::ResultadoBusqueda r = records::EjecutarBusqueda(d, enviar, {}, {}, cancelar);
    // EjecutarBusqueda shows no box itself; the caller shows its resumen.
    EXPECT_TRUE(dialogos.messages.empty());
    // Five addresses are asked, 243 to 247. 247's port failure sets puertoNoAbierto and aviso but
    // puts it in no list.
    EXPECT_EQ(r.preguntadas, 5);
    EXPECT_EQ(r.encontrados, QStringLiteral("246(8421), "));
    // Addresses are sorted by cause alone. 243's silence is not found despite its text, and 244's
    // CRC error and 245's busy both become incidents, whatever text they carry.
    EXPECT_EQ(r.noEncontrados, QStringLiteral("243, "));
    EXPECT_EQ(r.incidencias, QStringLiteral("244, 245, "));
    EXPECT_TRUE(r.puertoNoAbierto);
    EXPECT_EQ(r.aviso, QStringLiteral("T065"));
    // resumen is aviso followed directly by the lists, with no CR LF between them.
    EXPECT_EQ(r.resumen.toStdString(),
              "T065Equipos ENCONTRADOS: 246(8421), \r\nEquipos NO ENCONTRADOS: 243, \r\n"
              "Equipos CON INCIDENCIAS: 244, 245, \r\n");
}
