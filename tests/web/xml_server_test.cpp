// The XML service over real sockets, and the web window without its browser.
#include "web/web_window.h"
#include "web/web_fixture.h"
#include "platform/clock.h"
#include "support/scripted_dialogs.h"

#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>

using namespace quelvo;
using namespace quelvo::web;
using quelvo::test::WebMundo;

namespace {

// A client driven by the event loop: sends its pieces and keeps what comes back
// until the service closes the connection.
struct Cliente {
    // Connects at once. The test then waits for the connection with conectar() and for the close
    // with esperarCierre().
    explicit Cliente(quint16 puerto)
    {
        QObject::connect(&s, &QTcpSocket::readyRead, [this] { recibido += s.readAll(); });
        // Reads what is still buffered before marking the connection closed, so the last bytes of
        // the answer are not lost. Waits are woken only after cerrado is set.
        QObject::connect(&s, &QTcpSocket::disconnected, [this] {
            recibido += s.readAll();
            cerrado = true;
            platform::wakeWaits();
        });
        QObject::connect(&s, &QTcpSocket::connected, [] { platform::wakeWaits(); });
        s.connectToHost(QHostAddress::LocalHost, puerto);
    }
    // True once the socket is connected, false if that does not happen within 5000 ms.
    bool conectar() { return platform::waitFor([this] { return s.state() == QAbstractSocket::ConnectedState; }, 5000); }
    void enviar(const QByteArray& b)
    {
        s.write(b);
        // Flushed so the piece leaves at once, since the tests time the gaps between pieces.
        s.flush();
    }
    bool esperarCierre(int ms = 5000) { return platform::waitFor([this] { return cerrado; }, ms); }

    QTcpSocket s;
    QByteArray recibido;
    bool cerrado = false;
};

// Listens on a real loopback port chosen by the system (port 0) and talks to it through Cliente.
class XmlServer : public WebMundo {
protected:
    void SetUp() override
    {
        WebMundo::SetUp();
        servidor_.AbrirSocket(0);
        ASSERT_TRUE(servidor_.escuchando());
        puerto_ = servidor_.puerto();
    }
    // Puts the time scale back to 1, so a test that raised it does not leave it raised for later
    // tests.
    void TearDown() override
    {
        platform::setTimeScale(1);
        WebMundo::TearDown();
    }
    // One connection per request: send, wait for the service to close, return everything received.
    QByteArray pedir(const QByteArray& peticion)
    {
        Cliente c(puerto_);
        EXPECT_TRUE(c.conectar());
        c.enviar(peticion);
        EXPECT_TRUE(c.esperarCierre());
        return c.recibido;
    }

    ServicioXml servicio_{servicios()};
    // The server holds a reference to servicio_, so servicio_ is declared first and built before
    // it.
    ServidorXml servidor_{servicio_};
    quint16 puerto_ = 0;
};

TEST_F(XmlServer, AnswerIsTheBareTextThenTheConnectionCloses)
{
    // The answer is only the service's text, with no HTTP status line or headers. Order 5 answers
    // "-".
    EXPECT_EQ(pedir("GET /XML.PHP?a0=&a1=5&a2=&a3=&a4=&a5=&a6=&a7= HTTP/1.1\r\nHost: 127.0.0.1:" +
                    QByteArray::number(puerto_) + "\r\n\r\n"),
              QByteArray("-"));
    // The request text ends its request line, and the extra CR LF supplies the blank line that
    // ends the headers.
    EXPECT_EQ(pedir(test::WebMundo::peticion(QStringLiteral("2")).toLatin1() + "\r\n"), test::kEquiposEsperados.toUtf8());
    // A request line without the service's query is answered with the not-processable text.
    EXPECT_EQ(pedir("GET / HTTP/1.1\r\n\r\n"), QByteArray("ORDEN NO PROCESABLE"));
}

// Pieces that stop mid-word are held, and no piece closes the connection, until the blank line
// ending the headers arrives.
TEST_F(XmlServer, RequestSplitOverPacketsIsGatheredFirst)
{
    Cliente c(puerto_);
    ASSERT_TRUE(c.conectar());
    for (const QByteArray& trozo : {QByteArray("GET /XML.PH"), QByteArray("P?a0=&a1=5&a2=&a3="), QByteArray("&a4=&a5=&a6=&a7= HT"),
                                    QByteArray("TP/1.1\r\n")}) {
        c.enviar(trozo);
        platform::pause(60);
        EXPECT_FALSE(c.cerrado);
    }
    c.enviar("Host: 127.0.0.1:" + QByteArray::number(puerto_) + "\r\n\r\n");
    ASSERT_TRUE(c.esperarCierre());
    EXPECT_EQ(c.recibido, QByteArray("-"));
}

// Three thirds of a valid request with pauses between them: the connection stays open through each
// pause and the answer covers the whole request.
TEST_F(XmlServer, SlowRequestWithPiecesASecondApartIsAnsweredWhole)
{
    platform::setTimeScale(10);
    Cliente c(puerto_);
    ASSERT_TRUE(c.conectar());
    const QByteArray peticion = test::WebMundo::peticion(QStringLiteral("2")).toLatin1() +
                                "Host: 127.0.0.1:" + QByteArray::number(puerto_) + "\r\n\r\n";
    const qsizetype tercio = peticion.size() / 3;
    c.enviar(peticion.left(tercio));
    platform::pause(1000);
    EXPECT_FALSE(c.cerrado);
    c.enviar(peticion.mid(tercio, tercio));
    platform::pause(1000);
    EXPECT_FALSE(c.cerrado);
    c.enviar(peticion.mid(2 * tercio));
    ASSERT_TRUE(c.esperarCierre());
    EXPECT_EQ(c.recibido, test::kEquiposEsperados.toUtf8());
}

// A request line with no header end is answered only when the time limit runs out: not within half
// of it, but within all of it. The bytes received by then are parsed as they are, so order 5 still
// answers "-".
TEST_F(XmlServer, RequestWithoutHeaderEndIsAnsweredAtTheTimeLimit)
{
    platform::setTimeScale(10);
    Cliente c(puerto_);
    ASSERT_TRUE(c.conectar());
    c.enviar("GET /XML.PHP?a0=&a1=5&a2=&a3=&a4=&a5=&a6=&a7= HTTP");
    EXPECT_FALSE(c.esperarCierre(ServidorXml::kTiempoPeticionMs / 2));
    ASSERT_TRUE(c.esperarCierre(ServidorXml::kTiempoPeticionMs));
    EXPECT_EQ(c.recibido, QByteArray("-"));
}

// 200 connections one after another, then 20 open at once. Each unknown order n must come back as
// "ERROR ORDEN n" on its own connection, so answers are never swapped between clients.
TEST_F(XmlServer, ManyConnectionsInARowAndAtOnce)
{
    for (int i = 0; i < 200; ++i) {
        const QByteArray r = pedir("GET /XML.PHP?a0=&a1=11&a2=&a3=&a4=&a5=&a6=&a7=" + QByteArray::number(i) + " HTTP/1.1\r\n\r\n");
        ASSERT_EQ(r, QByteArray("ERROR ORDEN 11")) << "connection " << i;
    }
    std::vector<std::unique_ptr<Cliente>> clientes;
    for (int i = 0; i < 20; ++i)
        clientes.push_back(std::make_unique<Cliente>(puerto_));
    for (auto& c : clientes)
        ASSERT_TRUE(c->conectar());
    for (int i = 0; i < 20; ++i)
        clientes[i]->enviar("GET /XML.PHP?a0=&a1=" + QByteArray::number(20 + i) + "&a2=&a3=&a4=&a5=&a6=&a7= HTTP/1.1\r\n\r\n");
    // Every client must see its close within 10 s. The loop returns false while any is still open.
    ASSERT_TRUE(platform::waitFor([&] {
        for (auto& c : clientes)
            if (!c->cerrado)
                return false;
        return true;
    }, 10000));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(clientes[i]->recibido, "ERROR ORDEN " + QByteArray::number(20 + i));
}

// A connection that sends nothing is closed at the time limit, again not within half of it, and
// with no answer.
TEST_F(XmlServer, SilentConnectionIsClosedAtTheTimeLimitAndOversizedRequestsAreCut)
{
    platform::setTimeScale(10);
    Cliente c(puerto_);
    ASSERT_TRUE(c.conectar());
    EXPECT_FALSE(c.esperarCierre(ServidorXml::kTiempoPeticionMs / 2));
    EXPECT_TRUE(c.esperarCierre(ServidorXml::kTiempoPeticionMs));
    EXPECT_TRUE(c.recibido.isEmpty());

    // A client that keeps sending without end gets one answer for the first bytes.
    Cliente largo(puerto_);
    ASSERT_TRUE(largo.conectar());
    // Four times the size limit: the answer is for the first bytes only, and the connection closes
    // after one answer.
    largo.enviar(QByteArray(ServidorXml::kMaxPeticion * 4, 'A'));
    ASSERT_TRUE(largo.esperarCierre());
    EXPECT_EQ(largo.recibido, QByteArray("ORDEN NO PROCESABLE"));

    // A request line long enough to push its headers past the size limit is not
    // taken, though its first bytes would parse: its headers are not seen.
    const auto antes = servicio_.parametros();
    Cliente relleno(puerto_);
    ASSERT_TRUE(relleno.conectar());
    relleno.enviar("GET /XML.PHP?a0=&a1=9&a2=1&a3=202311&a4=202401&a5=0&a6=1%2D1%2D1%2D1&a7=HTTP" +
                   QByteArray(ServidorXml::kMaxPeticion, 'x') + " HTTP/1.1\r\nSec-Fetch-Site: cross-site\r\n\r\n");
    ASSERT_TRUE(relleno.esperarCierre());
    EXPECT_EQ(relleno.recibido, QByteArray("ORDEN NO PROCESABLE"));
    EXPECT_EQ(servicio_.parametros(), antes);
    EXPECT_FLOAT_EQ(precios_[1], 0.15f);
}

TEST_F(XmlServer, ListensOnTheLoopbackAddressOnly)
{
    QHostAddress otra;
    // Takes a non-loopback IPv4 address of this computer, if any.
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            otra = a;
    if (otra.isNull())
        GTEST_SKIP() << "no address other than the loopback one";
    QTcpSocket s;
    bool fallo = false;
    QObject::connect(&s, &QTcpSocket::errorOccurred, [&] {
        fallo = true;
        platform::wakeWaits();
    });
    s.connectToHost(otra, puerto_);
    // The wait ends on either outcome, so a wrongly accepted connection fails at once instead of
    // at the timeout.
    EXPECT_TRUE(platform::waitFor([&] { return fallo || s.state() == QAbstractSocket::ConnectedState; }, 5000));
    EXPECT_TRUE(fallo);
    EXPECT_EQ(s.error(), QAbstractSocket::ConnectionRefusedError);
}

// A local server holds the port first. AbrirSocket then fails, keeps retrying and logging, and
// tells noDisponible once, with the system's reason.
TEST_F(XmlServer, BusyPortIsRetriedUntilItFrees)
{
    platform::setTimeScale(10);
    auto ocupante = std::make_unique<QTcpServer>();
    ASSERT_TRUE(ocupante->listen(QHostAddress::LocalHost, 0));
    const quint16 ocupado = ocupante->serverPort();
    QStringList log;
    QObject::connect(&servidor_, &ServidorXml::registro, [&](const QString& t) { log << t; });
    QList<QPair<quint16, QString>> dichos;  // noDisponible: port and reason
    QObject::connect(&servidor_, &ServidorXml::noDisponible, [&](quint16 p, const QString& razon) {
        dichos.push_back({p, razon});
    });
    servidor_.AbrirSocket(ocupado);
    EXPECT_FALSE(servidor_.escuchando());
    EXPECT_TRUE(platform::waitFor([&] { return log.filter(QStringLiteral("Error Apertura:")).size() >= 3; }, 5000));
    // The log also shows the socket being closed between attempts.
    EXPECT_TRUE(log.contains(QStringLiteral("  Socket Cerrado")));
    // Told once, with the system's reason, however often it is retried.
    ASSERT_EQ(dichos.size(), 1);
    EXPECT_EQ(dichos[0].first, ocupado);
    EXPECT_FALSE(dichos[0].second.trimmed().isEmpty());
    // The reason given with the signal is the same text that ends the first failure line in the
    // log.
    EXPECT_TRUE(log.filter(QStringLiteral("Error Apertura:")).first().endsWith(dichos[0].second));
    // Freeing the port lets a retry succeed on the same port, with no further signal.
    ocupante.reset();
    EXPECT_TRUE(platform::waitFor([&] { return servidor_.escuchando(); }, 5000));
    EXPECT_EQ(servidor_.puerto(), ocupado);
    EXPECT_TRUE(log.contains(QStringLiteral("  Socket Escuchando")));
    EXPECT_EQ(dichos.size(), 1);

    // Once it has listened, a new failure is told again.
    servidor_.cerrar();
    ocupante = std::make_unique<QTcpServer>();
    ASSERT_TRUE(ocupante->listen(QHostAddress::LocalHost, ocupado));
    servidor_.AbrirSocket(ocupado);
    EXPECT_FALSE(servidor_.escuchando());
    EXPECT_EQ(dichos.size(), 2);
}

// ---- The web window without its browser -------------------------------------

// Another program (another user's copy of this one, say) already listens on the
// service's port, on the loopback address or on every address: the window says
// once that the service could not start and why, the program goes on, and the
// service starts as soon as the port is free.
TEST_F(WebMundo, WebWindowTellsOnceThatItsPortIsTakenAndGoesOn)
{
    // This test uses WebMundo directly, without XmlServer's TearDown. The guard's destructor
    // restores the scale even when an ASSERT ends the test early.
    platform::setTimeScale(10);
    struct Escala {
        ~Escala() { platform::setTimeScale(1); }
    } escala;
    // The occupant listens first on the loopback address and then on every IPv4 address. Both
    // block the service's loopback port.
    for (const QHostAddress& direccion : {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::AnyIPv4)}) {
        SCOPED_TRACE(direccion.toString().toStdString());
        auto ocupante = std::make_unique<QTcpServer>();
        ASSERT_TRUE(ocupante->listen(direccion, 0));
        const quint16 ocupado = ocupante->serverPort();
        test::ScriptedDialogs dialogos;
        MF::Opciones o;
        o.servicios = servicios();
        o.programa.textos = [this](int n) { return core::TextoDeLista(textosIdioma_, n); };
        o.programa.titulo = QStringLiteral("Quelvo ");
        o.puerto = ocupado;
        o.conNavegador = false;
        // Built with the busy port and no browser. The window must still be created and keep
        // retrying.
        MF mf(o);
        EXPECT_FALSE(mf.servidor().escuchando());
        // Retried meanwhile, told once.
        EXPECT_TRUE(platform::waitFor(
            [&] { return mf.textoLog().count(QStringLiteral("Error Apertura:")) >= 3 && !dialogos.messages.empty(); },
            5000));
        ASSERT_EQ(dialogos.messages.size(), 1u);
        const platform::MessageRequest& m = dialogos.messages[0];
        EXPECT_EQ(m.icon, platform::BoxIcon::Critical);
        EXPECT_EQ(m.title, QStringLiteral("Quelvo "));
        // The message has three CR LF lines: text 647, the address with two spaces and the
        // system's reason, then text 648. The fixture's language list gives texts as G followed by
        // their number.
        const QStringList lineas = m.text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lineas.size(), 3) << m.text.toStdString();
        EXPECT_EQ(lineas[0], QStringLiteral("G647"));
        const QString sitio = QStringLiteral("127.0.0.1:%1  ").arg(ocupado);
        EXPECT_TRUE(lineas[1].startsWith(sitio)) << lineas[1].toStdString();
        EXPECT_FALSE(lineas[1].mid(sitio.size()).trimmed().isEmpty());  // the system's reason
        EXPECT_EQ(lineas[2], QStringLiteral("G648"));

        // Once the port is free the same window listens and serves a full request, and no second
        // message is shown.
        ocupante.reset();
        ASSERT_TRUE(platform::waitFor([&] { return mf.servidor().escuchando(); }, 5000));
        Cliente c(ocupado);
        ASSERT_TRUE(c.conectar());
        c.enviar(test::WebMundo::peticion(QStringLiteral("2")).toLatin1() +
                 "Host: 127.0.0.1:" + QByteArray::number(ocupado) + "\r\n\r\n");
        ASSERT_TRUE(c.esperarCierre());
        EXPECT_EQ(c.recibido, test::kEquiposEsperados.toUtf8());
        EXPECT_EQ(dialogos.messages.size(), 1u);
    }
}

// Creates the window with a system-chosen port, no browser, and a counter in place of showing the
// main window.
class WebWindow : public WebMundo {
protected:
    void SetUp() override
    {
        WebMundo::SetUp();
        MF::Opciones o;
        o.servicios = servicios();
        o.programa.textos = [this](int n) { return core::TextoDeLista(textosIdioma_, n); };
        o.puerto = 0;
        o.conNavegador = false;
        o.programa.mostrarPrincipal = [this] { ++principal_; };
        mf_ = std::make_unique<MF>(o);
        ASSERT_TRUE(mf_->servidor().escuchando());
    }
    void TearDown() override
    {
        mf_.reset();
        WebMundo::TearDown();
    }
    std::unique_ptr<MF> mf_;
    int principal_ = 0;
};

// Order 5 answers "-", hides the window and asks once for the main window.
TEST_F(WebWindow, OrderFiveAndCloseBoxHideTheWindowAndTheServiceGoesOn)
{
    mf_->show();
    Cliente c(mf_->servidor().puerto());
    ASSERT_TRUE(c.conectar());
    c.enviar("GET /XML.PHP?a0=&a1=5&a2=&a3=&a4=&a5=&a6=&a7= HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(c.esperarCierre());
    EXPECT_EQ(c.recibido, QByteArray("-"));
    EXPECT_TRUE(platform::waitFor([&] { return principal_ == 1; }, 2000));
    EXPECT_FALSE(mf_->isVisible());

    mf_->show();
    // close() is refused while closing is not allowed: the window hides and asks for the main
    // window again, so the counter reaches 2.
    EXPECT_FALSE(mf_->close());  // close box: refused, hidden instead
    EXPECT_FALSE(mf_->isVisible());
    EXPECT_EQ(principal_, 2);

    Cliente d(mf_->servidor().puerto());
    ASSERT_TRUE(d.conectar());
    d.enviar("GET /XML.PHP?a0=&a1=12&a2=&a3=&a4=&a5=&a6=&a7= HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(d.esperarCierre());
    EXPECT_EQ(d.recibido, QByteArray("ERROR ORDEN 12"));
    // The service keeps answering while the window is hidden, and each reply is logged after
    // "TX:".
    EXPECT_TRUE(mf_->textoLog().contains(QStringLiteral("TX:ERROR ORDEN 12")));

    // Only after permitirCierre does close() succeed.
    mf_->permitirCierre();
    EXPECT_TRUE(mf_->close());
}

// The log is cut only once it grows past 30000 characters. Then it keeps its last 1000.
TEST_F(WebWindow, LogIsCutToItsLastThousandCharactersPastThirtyThousand)
{
    mf_->CmdReserLog->click();
    EXPECT_TRUE(mf_->textoLog().isEmpty());
    // 300 lines of 98 characters plus CR LF make exactly 30000, which is not yet past the limit.
    const QString linea = QString(98, u'x');  // 100 with CR LF
    for (int i = 0; i < 300; ++i)
        mf_->log(linea);
    EXPECT_EQ(mf_->textoLog().size(), 30000);
    mf_->log(QStringLiteral("ultima"));
    EXPECT_EQ(mf_->textoLog().size(), 1000);
    EXPECT_TRUE(mf_->textoLog().endsWith(QStringLiteral("ultima\r\n")));
    // The text box shows the log without CRs and without its final line break, and it stays in
    // step after the cut and after later lines.
    EXPECT_EQ(mf_->TxtLog->toPlainText(), mf_->textoLog().remove(u'\r').chopped(1));
    mf_->log(QStringLiteral("otra"));
    EXPECT_EQ(mf_->TxtLog->toPlainText(), mf_->textoLog().remove(u'\r').chopped(1));
}

// The client gets the full answer first. The save dialog opens afterwards, once, in Save mode.
TEST_F(WebWindow, ExportRequestOpensTheSaveDialogAfterTheAnswerWithItsOwnText)
{
    test::ScriptedDialogs dialogos;
    Cliente c(mf_->servidor().puerto());
    ASSERT_TRUE(c.conectar());
    c.enviar(test::WebMundo::peticion(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("202311"),
                                      QStringLiteral("202401"), QStringLiteral("0")).toLatin1() + "\r\n");
    ASSERT_TRUE(c.esperarCierre());
    EXPECT_TRUE(c.recibido.startsWith("<respuesta>\r   <id>7</id>"));
    EXPECT_TRUE(platform::waitFor([&] { return !dialogos.files.empty(); }, 2000));
    ASSERT_EQ(dialogos.files.size(), 1u);
    EXPECT_EQ(dialogos.files[0].mode, platform::FileDialogMode::Save);
}

// Requests that a browser marks as sent by a page of another site, or that name a
// host other than this computer's service, change nothing: no price, no saved
// file, no window swapped. Local programs and this computer's own pages go on.
TEST_F(WebWindow, RequestsOfOtherSitesChangeNothingAndGetTheEmptyAnswer)
{
    // Scripted dialogs record any file or message box that a request would open.
    test::ScriptedDialogs dialogos;
    mf_->show();
    const quint16 puerto = mf_->servidor().puerto();
    const QByteArray propio = "Host: 127.0.0.1:" + QByteArray::number(puerto) + "\r\n";
    auto pedirCon = [&](const QByteArray& linea, const QByteArray& cabeceras) {
        Cliente c(puerto);
        EXPECT_TRUE(c.conectar());
        // The line's own ending is replaced by CR LF, then the given headers and the blank line
        // that ends them follow.
        c.enviar(linea.chopped(2) + "\r\n" + cabeceras + "\r\n");
        EXPECT_TRUE(c.esperarCierre());
        return c.recibido;
    };
    const QByteArray precios = test::WebMundo::peticion(QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("202311"),
                                                        QStringLiteral("202401"), QStringLiteral("0"),
                                                        QStringLiteral("0%2E5%2D0%2E5%2D0%2E5%2D0%2E5")).toLatin1();
    const QByteArray exporta = test::WebMundo::peticion(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("202311"),
                                                        QStringLiteral("202401"), QStringLiteral("0")).toLatin1();
    const QByteArray volver = test::WebMundo::peticion(QStringLiteral("5")).toLatin1();
    const QByteArray otroPuerto = "Host: 127.0.0.1:" + QByteArray::number(puerto + 1) + "\r\n";
    // These are refused: Sec-Fetch-Site saying cross-site or same-site (the header name matched in
    // any case), a foreign host even with same-origin, a host with no port, the service's host
    // with the wrong port, and a name that only starts with 127.0.0.1.
    const QByteArray cabecerasAjenas[] = {
        propio + "Sec-Fetch-Site: cross-site\r\n",
        propio + "sec-fetch-site: same-site\r\n",
        "Host: evil.example:" + QByteArray::number(puerto) + "\r\nSec-Fetch-Site: same-origin\r\n",
        "HOST: evil.example\r\n",
        "Host: localhost\r\n",
        otroPuerto,
        "Host: 127.0.0.1.evil.example:" + QByteArray::number(puerto) + "\r\n",
    };
    // Each refused request must get an empty reply and leave the parameters, prices, dialogs and
    // window as they were.
    const auto antes = mf_->servicio().parametros();
    for (const QByteArray& cabeceras : cabecerasAjenas) {
        SCOPED_TRACE(cabeceras.toStdString());
        for (const QByteArray& linea : {precios, exporta, volver})
            EXPECT_EQ(pedirCon(linea, cabeceras), QByteArray());
    }
    // Gives any work queued by the refused requests time to run before the checks.
    platform::pause(200);
    EXPECT_EQ(mf_->servicio().parametros(), antes);
    EXPECT_FLOAT_EQ(precios_[1], 0.15f);
    EXPECT_TRUE(dialogos.files.empty());
    EXPECT_TRUE(dialogos.messages.empty());
    EXPECT_EQ(principal_, 0);
    EXPECT_TRUE(mf_->isVisible());

    // The same requests from a local program, or marked by the browser as the
    // page's own, are served.
    EXPECT_TRUE(pedirCon(precios, {}).startsWith("<respuesta>\r   <id>9</id>\r   <datos>\r     <r f='2'"));
    EXPECT_FLOAT_EQ(precios_[1], 0.5f);
    EXPECT_TRUE(pedirCon(exporta, propio + "Sec-Fetch-Site: same-origin\r\n").startsWith("<respuesta>"));
    EXPECT_TRUE(platform::waitFor([&] { return !dialogos.files.empty(); }, 2000));
    // The host is matched in any case when its port is right, and a Sec-Fetch-Site of none is
    // accepted.
    EXPECT_EQ(pedirCon(volver, "Host: LocalHost:" + QByteArray::number(puerto) + "\r\nSec-Fetch-Site: none\r\n"),
              QByteArray("-"));
    EXPECT_TRUE(platform::waitFor([&] { return principal_ == 1; }, 2000));
}

}  // namespace
