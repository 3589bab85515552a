// The link layer: receive buffer, answer timer, COM port names, opening and reuse
// of the serial port and the TCP connection.
#include "comms/meter_link.h"
#include "core/language.h"
#include "platform/serial_device.h"
#include "support/foreign_serial_lock.h"
#include "support/refusing_port.h"
#include "support/wait_count.h"
#include "scripted_dialogs.h"
#include "sender_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

using namespace quelvo;
using namespace quelvo::comms;

class Link : public test::SenderFixture {};

TEST_F(Link, BytesAreKeptOnlyWhileAnAttemptRunsAndTheBufferIsBounded)
{
    enlace.AcumularRecibido("stray");
    EXPECT_TRUE(enlace.BufferRecepcion().isEmpty());

    enlace.ComenzarIntento(1000);
    enlace.AcumularRecibido("ab");
    enlace.AcumularRecibido("cd");
    EXPECT_EQ(enlace.BufferRecepcion(), "abcd");
    enlace.AcumularRecibido(QByteArray(Enlace::kLimiteRecepcion, 'x'));
    EXPECT_EQ(enlace.BufferRecepcion().size(), Enlace::kLimiteRecepcion);
    EXPECT_EQ(enlace.Desbordados(), 4);
    EXPECT_EQ(enlace.TerminarIntento().left(4), "abcd");

    // After the attempt, late bytes are dropped; the next attempt starts empty.
    enlace.AcumularRecibido("late");
    EXPECT_EQ(enlace.BufferRecepcion().size(), Enlace::kLimiteRecepcion);
    enlace.ComenzarIntento(1000);
    EXPECT_TRUE(enlace.BufferRecepcion().isEmpty());
    EXPECT_EQ(enlace.Desbordados(), 0);
    enlace.TerminarIntento();

    // An exchange that empties the buffer before it writes and arms the timer
    // afterwards (the modem dialogue) keeps what arrives in between.
    enlace.VaciarRecepcion();
    enlace.AcumularRecibido("echo");
    enlace.ArrancarT_1(1000);
    enlace.AcumularRecibido("OK");
    EXPECT_EQ(enlace.BufferRecepcion(), "echoOK");
    enlace.PararT_1();
    enlace.AcumularRecibido("late");
    EXPECT_EQ(enlace.BufferRecepcion(), "echoOK");
}

TEST_F(Link, TimerTickSetsTheFlagUntilSwitchedOff)
{
    enlace.ComenzarIntento(1000);
    EXPECT_FALSE(enlace.TiempoAgotado());
    EXPECT_TRUE(enlace.T_1().isActive());
    const qint64 antes = platform::tickCount();
    EXPECT_FALSE(enlace.Esperar([](const QByteArray& b) { return b.size() > 4; }));
    EXPECT_TRUE(enlace.TiempoAgotado());
    EXPECT_GE(platform::tickCount() - antes, 900);
    platform::pause(1500);  // further ticks change nothing
    EXPECT_TRUE(enlace.TiempoAgotado());
    enlace.TerminarIntento();
    EXPECT_FALSE(enlace.T_1().isActive());
}

namespace {

bool nunca(const QByteArray&) { return false; }

}  // namespace

// A coarse timer may fire a few per cent early; the answer time-out must not.
TEST_F(Link, AnswerTimeOutNeverComesEarly)
{
    EXPECT_EQ(enlace.T_1().timerType(), Qt::PreciseTimer);
    platform::setTimeScale(1);
    for (int ms : {40, 130, 270}) {
        SCOPED_TRACE(ms);
        QElapsedTimer reloj;
        reloj.start();
        enlace.ComenzarIntento(ms);
        EXPECT_FALSE(enlace.Esperar(nunca));
        EXPECT_TRUE(enlace.TiempoAgotado());
        EXPECT_GE(reloj.elapsed(), ms);
        enlace.TerminarIntento();
    }
}

// Switched off or re-armed by an event handler in the middle of an answer wait,
// T_1 no longer ends it when expected: the wait still ends, by the first tick's
// time plus 100 ms at the latest.
TEST_F(Link, AnswerWaitEndsWhenTheTimerIsSwitchedOffOrReArmedMeanwhile)
{
    QElapsedTimer reloj;
    reloj.start();
    enlace.ComenzarIntento(20000);  // 1000 ms of real time at the fixture's scale
    QMetaObject::invokeMethod(&enlace, [this] { enlace.PararT_1(); }, Qt::QueuedConnection);
    EXPECT_FALSE(enlace.Esperar(nunca));
    EXPECT_LT(reloj.elapsed(), 1100 + 1000);
    EXPECT_FALSE(enlace.T_1().isActive());

    reloj.restart();
    enlace.ComenzarIntento(2000);  // 100 ms
    QTimer::singleShot(20, &enlace, [this] { enlace.ArrancarT_1(200000); });  // 10 s
    EXPECT_FALSE(enlace.Esperar(nunca));
    EXPECT_GE(reloj.elapsed(), 100);
    EXPECT_LT(reloj.elapsed(), 200 + 1500);
    EXPECT_FALSE(enlace.TiempoAgotado());
    EXPECT_TRUE(enlace.T_1().isActive());
    enlace.TerminarIntento();

    // The next wait is bounded by its own timer again.
    reloj.restart();
    enlace.ComenzarIntento(2000);
    EXPECT_FALSE(enlace.Esperar(nunca));
    EXPECT_TRUE(enlace.TiempoAgotado());
    EXPECT_GE(reloj.elapsed(), 100);
    enlace.TerminarIntento();
}

// On a link kept open from one request to the next, bytes that arrived after an
// exchange ended and before the next one began (a late answer) are never taken
// for the next answer, though nothing ran the event loop in between; within an
// exchange the buffer stays bounded. Serial line and TCP alike.
TEST_F(Link, LateBytesOnAReusedLinkAreNotTakenForTheNextAnswer)
{
    // Serial: a pseudo-terminal of the test's own; its master end plays the meter.
    int maestro = -1, esclavo = -1;
    ASSERT_EQ(::openpty(&maestro, &esclavo, nullptr, nullptr, nullptr), 0);
    ASSERT_TRUE(core::EscribirIni("PUERTOS", "COM9", QString::fromLocal8Bit(::ttyname(esclavo))));
    // TCP: a server of the test's own.
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* par = nullptr;

    struct Via {
        const char* nombre;
        std::function<bool()> abrir;
        std::function<void(const QByteArray&)> escribir;  // returns once the bytes can be read
    };
    const Via vias[] = {
        {"serial", [&] { return enlace.ABRE_PUERTO_Serie(9, "9600,N,8,1"); },
         [&](const QByteArray& b) {
             ASSERT_EQ(::write(maestro, b.constData(), b.size()), b.size());
             // Blocks (no event loop) until the line has the bytes for its reader.
             pollfd p{esclavo, POLLIN, 0};
             ASSERT_EQ(::poll(&p, 1, 5000), 1);
         }},
        {"tcp",
         [&] {
             const bool ok = enlace.ABRE_PUERTO_IP("127.0.0.1", servidor.serverPort(), false);
             if (!par && platform::waitFor([&] { return servidor.hasPendingConnections(); }, 5000))
                 par = servidor.nextPendingConnection();
             return ok && par;
         },
         [&](const QByteArray& b) {
             par->write(b);
             par->flush();
             // Blocks (no event loop) until the socket has the bytes for its reader.
             pollfd p{static_cast<int>(enlace.DescriptorSocket()), POLLIN, 0};
             ASSERT_EQ(::poll(&p, 1, 5000), 1);
         }},
    };
    auto hayCinco = [](const QByteArray& b) { return b.size() >= 5; };
    for (const Via& v : vias) {
        SCOPED_TRACE(v.nombre);
        ASSERT_TRUE(v.abrir());
        enlace.ComenzarIntento(4000);
        v.escribir("first");
        EXPECT_TRUE(enlace.Esperar(hayCinco));
        EXPECT_EQ(enlace.TerminarIntento(), "first");

        v.escribir("stale");
        ASSERT_TRUE(v.abrir());  // the same link, reused
        enlace.ComenzarIntento(4000);
        v.escribir("fresh");
        EXPECT_TRUE(enlace.Esperar(hayCinco));
        EXPECT_EQ(enlace.BufferRecepcion(), "fresh");

        // More than the buffer holds, in one write or in several reads.
        v.escribir(QByteArray(Enlace::kLimiteRecepcion, 'y'));
        EXPECT_FALSE(enlace.Esperar(nunca));
        EXPECT_EQ(enlace.BufferRecepcion().size(), Enlace::kLimiteRecepcion);
        EXPECT_TRUE(enlace.BufferRecepcion().startsWith("freshyyy"));
        EXPECT_EQ(enlace.Desbordados(), 5);
        enlace.TerminarIntento();
    }
    enlace.CerrarSerie();
    enlace.CerrarSocket();
    ::close(maestro);
    ::close(esclavo);
}

TEST_F(Link, ComPortNames)
{
    ASSERT_TRUE(core::EscribirIni("PUERTOS", "COM4", " /dev/ttyS9 "));
    const QString fichero = core::programa().FicheroIni;
    EXPECT_EQ(platform::serialPortDevice(fichero, 4), "/dev/ttyS9");
    EXPECT_EQ(platform::serialPortDevice(fichero, 3), "/dev/ttyUSB2");
    EXPECT_EQ(platform::serialPortDevice(fichero, 1), "/dev/ttyUSB0");
    EXPECT_EQ(platform::serialPortDevice(QString(), 4), "/dev/ttyUSB3");
    EXPECT_TRUE(platform::serialPortDevice(fichero, 0).isEmpty());
}

TEST_F(Link, SerialSettingsTexts)
{
    struct Caso {
        const char* texto;
        bool ok;
        int baudios;
        char paridad;
        int datos;
        int parada;
    };
    const Caso casos[] = {
        {"9600,N,8,1", true, 9600, 'N', 8, 1}, {"19200,e,7,2", true, 19200, 'E', 7, 2},
        {"4800,O,8,1.5", true, 4800, 'O', 8, 3}, {"9600,N,8", false, 0, 0, 0, 0},
        {"9600,X,8,1", false, 0, 0, 0, 0},       {"abc,N,8,1", false, 0, 0, 0, 0},
        {"9600,N,9,1", false, 0, 0, 0, 0},       {"9600,N,8,3", false, 0, 0, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        AjustesSerie a;
        ASSERT_EQ(LeerAjustesSerie(c.texto, a), c.ok);
        if (c.ok) {
            EXPECT_EQ(a.baudios, c.baudios);
            EXPECT_EQ(a.paridad, c.paridad);
            EXPECT_EQ(a.datos, c.datos);
            EXPECT_EQ(a.parada, c.parada);
        }
    }
}

TEST_F(Link, SerialPortOpensOnPseudoTerminalAndIsReused)
{
    ajustes.dtr = true;  // refused by the pseudo-terminal: still open
    ajustes.rts = true;
    platform::setTimeScale(1);  // the two 10 ms pauses tell a reopening apart
    ASSERT_TRUE(enlace.ABRE_PUERTO_Serie(kCom, "9600,N,8,1"));
    EXPECT_TRUE(enlace.SerieAbierta());
    {
        test::EsperasContadas esperas;
        ASSERT_TRUE(enlace.ABRE_PUERTO_Serie(kCom, "9600,N,8,1"));
        EXPECT_EQ(esperas.cuenta(), 0);  // no close-and-reopen pauses
    }
    const qint64 antes = platform::tickCount();
    ASSERT_TRUE(enlace.ABRE_PUERTO_Serie(kCom, "19200,N,8,1"));
    EXPECT_GE(platform::tickCount() - antes, 20);  // closed, 10 ms, reopened, 10 ms
    EXPECT_EQ(enlace.ConfigSerie(), "19200,N,8,1");

    // Through a link to the pseudo-terminal (as socat makes them), even parity.
    ASSERT_TRUE(QFile::link(meter.ptyPath(), dir.filePath("ttyMeter")));
    ASSERT_TRUE(core::EscribirIni("PUERTOS", "COM6", dir.filePath("ttyMeter")));
    EXPECT_TRUE(enlace.ABRE_PUERTO_Serie(6, "9600,E,8,1"));

    EXPECT_FALSE(enlace.ABRE_PUERTO_Serie(8, "9600,N,8,1"));  // /dev/ttyUSB7 is not there
    EXPECT_FALSE(enlace.SerieAbierta());
}

// A device named without "/dev/", as users write it: the device under /dev,
// opened (a pseudo-terminal, told so: even parity is no failure there) and told
// by that path.
TEST_F(Link, SerialPortNamedWithoutDevIsTheDeviceUnderDev)
{
    ASSERT_TRUE(meter.ptyPath().startsWith("/dev/"));
    ASSERT_TRUE(core::EscribirIni("PUERTOS", "COM6", meter.ptyPath().mid(5)));
    EXPECT_TRUE(enlace.ABRE_PUERTO_Serie(6, "9600,E,8,1")) << enlace.DetalleApertura().toStdString();
    enlace.CerrarSerie();
    const QString falta = QStringLiteral("ttyQuelvoGone%1").arg(::getpid());
    ASSERT_TRUE(core::EscribirIni("PUERTOS", "COM8", falta));
    EXPECT_FALSE(enlace.ABRE_PUERTO_Serie(8, "9600,N,8,1"));
    EXPECT_EQ(enlace.DetalleApertura(), "/dev/" + falta + ": " + core::TextoIdioma(620));
}

// Another opener holds the port (here a second opener in this process, whose
// lock file names this process): the user is told the port is in use, never
// with this program as its holder, and never sent to change his groups; once it
// lets go, the port opens.
TEST_F(Link, SerialPortHeldByAnotherOpenerIsToldInUse)
{
    QSerialPort otro(meter.ptyPath());
    ASSERT_TRUE(otro.open(QIODevice::ReadWrite)) << otro.errorString().toStdString();
    EXPECT_FALSE(enlace.ABRE_PUERTO_Serie(kCom, "9600,N,8,1"));
    EXPECT_FALSE(enlace.SerieAbierta());
    const QString detalle = enlace.DetalleApertura();
    EXPECT_TRUE(detalle.startsWith(meter.ptyPath() + ": " + core::TextoIdioma(654) + ": ")) << detalle.toStdString();
    EXPECT_FALSE(detalle.contains(QString::number(QCoreApplication::applicationPid()))) << detalle.toStdString();
    EXPECT_FALSE(detalle.contains(core::TextoIdioma(621))) << detalle.toStdString();
    EXPECT_FALSE(detalle.contains("dialout")) << detalle.toStdString();
    // The system's reason: the device busy, or (root passes the exclusive mode)
    // the lock file that names this process.
    EXPECT_FALSE(enlace.RazonApertura().isEmpty());
    EXPECT_TRUE(detalle.endsWith(": " + enlace.RazonApertura())) << detalle.toStdString();

    otro.close();
    EXPECT_TRUE(enlace.ABRE_PUERTO_Serie(kCom, "9600,N,8,1"));
    enlace.CerrarSerie();
}

// A terminal program on the same line: it opens the device without exclusive
// mode and writes the classic lock file. Fresh or written long ago, the lock of a
// live process keeps the port from this program, which names the holder and
// leaves the file as it was; once the holder has gone, its lock is no obstacle.
TEST_F(Link, SerialPortNamedByAnotherProgramsLockFileIsNotTaken)
{
    int ajeno = ::open(meter.ptyPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(ajeno, 0);
    test::CerrojoAjeno cerrojo(meter.ptyPath());
    ASSERT_TRUE(cerrojo.ok()) << cerrojo.fichero().toStdString();
    // The holder is a copy of this process.
    const QString titular = test::NombreDeEsteProceso() + ", " + core::TextoIdioma(655) + " " +
                            QString::number(cerrojo.pid());
    for (const bool viejo : {false, true}) {
        SCOPED_TRACE(viejo ? "lock written an hour ago" : "fresh lock");
        if (viejo) {
            ASSERT_TRUE(cerrojo.Envejecer());
        }
        EXPECT_FALSE(enlace.ABRE_PUERTO_Serie(kCom, "9600,N,8,1"));
        EXPECT_FALSE(enlace.SerieAbierta());
        EXPECT_EQ(enlace.DetalleApertura(),
                  meter.ptyPath() + ": " + core::TextoIdioma(654) + " (" + titular + "): " + cerrojo.fichero());
        EXPECT_TRUE(cerrojo.Intacto());
    }
    cerrojo.Terminar();
    EXPECT_TRUE(enlace.ABRE_PUERTO_Serie(kCom, "9600,N,8,1")) << enlace.DetalleApertura().toStdString();
    enlace.CerrarSerie();
    ::close(ajeno);
}

// A USB adapter named by its stable link under /dev/serial/by-id: another
// program's live lock under the link's last part or its path with "/" made "_"
// keeps the line from the program set to the plain device, and one under the
// plain name keeps it when the program is set to the link, with or without
// "/dev/" (the port then named under /dev); each lock is left as it was. Links
// under /dev are made as root only.
TEST_F(Link, SerialPortHeldUnderItsStableNameIsNotTaken)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "links under /dev are made by root only";
    const QString porId = test::NombreEstableUsb();
    test::EnlacesEnDev enlaces(meter.ptyPath(), {porId});
    ASSERT_TRUE(enlaces.ok());
    const QString programa = test::NombreDeEsteProceso();  // the holder is a copy of this process
    for (const test::CasoNombreEstable& c : test::CasosNombreEstable(meter.ptyPath(), porId)) {
        SCOPED_TRACE(c.que);
        ASSERT_TRUE(core::EscribirIni("PUERTOS", "COM6", c.nombre));
        test::CerrojoAjeno suyo(meter.ptyPath(), c.cerrojo);
        ASSERT_TRUE(suyo.ok());
        EXPECT_FALSE(enlace.ABRE_PUERTO_Serie(6, "9600,N,8,1"));
        EXPECT_FALSE(enlace.SerieAbierta());
        EXPECT_EQ(enlace.DetalleApertura(), c.dispositivo + ": " + core::TextoIdioma(654) + " (" + programa + ", " +
                                                core::TextoIdioma(655) + " " + QString::number(suyo.pid()) +
                                                "): " + suyo.fichero());
        EXPECT_TRUE(suyo.Intacto());
    }
}

// A terminal program that claims the line only with flock() on the device: the
// port is not shared, the holder is named; once the program holds the port,
// another program's flock() on it fails, and closing the port lets it go.
TEST_F(Link, SerialPortHeldWithFlockIsNotTakenAndOursIsHeldSo)
{
    {
        test::FlockAjeno ajeno(meter.ptyPath());
        ASSERT_TRUE(ajeno.ok());
        EXPECT_FALSE(enlace.ABRE_PUERTO_Serie(kCom, "9600,N,8,1"));
        EXPECT_FALSE(enlace.SerieAbierta());
        EXPECT_EQ(enlace.DetalleApertura(), meter.ptyPath() + ": " + core::TextoIdioma(654) + " (" +
                                                test::NombreDeEsteProceso() + ", " +
                                                core::TextoIdioma(655) + " " + QString::number(ajeno.pid()) + ")");
    }
    test::DescriptorAjeno otro(meter.ptyPath());
    ASSERT_TRUE(otro.ok());
    ASSERT_TRUE(enlace.ABRE_PUERTO_Serie(kCom, "9600,N,8,1")) << enlace.DetalleApertura().toStdString();
    EXPECT_TRUE(otro.FlockFalla());
    EXPECT_TRUE(otro.Exclusivo());
    enlace.CerrarSerie();
    EXPECT_FALSE(otro.FlockFalla());
    EXPECT_FALSE(otro.Exclusivo());
}

TEST(OpeningFailure, RefusedToThisUserNamesTheUserAndTheGroup)
{
    const QString usuario = platform::currentUserName();
    // With no group that would let the user in: the system's reason alone.
    EXPECT_EQ(TextoFalloApertura("/dev/ttyUSB0", FalloApertura::SinPermiso, "Permission denied"),
              "/dev/ttyUSB0: " + core::TextoIdioma(621) + " " + usuario + ": Permission denied");
    platform::SerialDiagnosis g;
    g.cause = platform::SerialRefusal::Denied;
    g.group = "uucp";
    g.groupStep = platform::GroupStep::Join;
    EXPECT_EQ(TextoFalloSerie("/dev/ttyUSB0", g), "/dev/ttyUSB0: " + core::TextoIdioma(621) + " " + usuario + ": " +
                                                      core::TextoIdioma(653).replace("%1", "uucp") +
                                                      " (sudo usermod -aG uucp " + usuario + ")");
    g.groupStep = platform::GroupStep::LogInAgain;
    EXPECT_EQ(TextoFalloSerie("/dev/ttyUSB0", g), "/dev/ttyUSB0: " + core::TextoIdioma(621) + " " + usuario + ": " +
                                                      core::TextoIdioma(624).replace("%1", "uucp"));
    // A lock file in the way is named with what to do.
    platform::SerialDiagnosis l;
    l.cause = platform::SerialRefusal::StaleLock;
    l.system = "/var/lock/LCK..ttyUSB0";
    EXPECT_EQ(TextoFalloSerie("/dev/ttyUSB0", l),
              "/dev/ttyUSB0: " + core::TextoIdioma(625).replace("%1", "/var/lock/LCK..ttyUSB0"));
    l.cause = platform::SerialRefusal::BadLock;
    EXPECT_EQ(TextoFalloSerie("/dev/ttyUSB0", l),
              "/dev/ttyUSB0: " + core::TextoIdioma(626).replace("%1", "/var/lock/LCK..ttyUSB0"));
    l.cause = platform::SerialRefusal::NotALock;
    EXPECT_EQ(TextoFalloSerie("/dev/ttyUSB0", l),
              "/dev/ttyUSB0: " + core::TextoIdioma(627).replace("%1", "/var/lock/LCK..ttyUSB0"));
    // A group's name that a shell would split, quoted in the command to paste.
    g.group = "serial users";
    g.groupStep = platform::GroupStep::Join;
    EXPECT_EQ(TextoFalloSerie("/dev/ttyUSB0", g), "/dev/ttyUSB0: " + core::TextoIdioma(621) + " " + usuario + ": " +
                                                      core::TextoIdioma(653).replace("%1", "serial users") +
                                                      " (sudo usermod -aG 'serial users' " + usuario + ")");
    platform::SerialDiagnosis d;
    d.cause = platform::SerialRefusal::InUse;
    d.system = "Device or resource busy";
    EXPECT_EQ(TextoFalloSerie("/dev/ttyUSB0", d), "/dev/ttyUSB0: " + core::TextoIdioma(654) + ": Device or resource busy");
    d.cause = platform::SerialRefusal::Missing;
    EXPECT_EQ(TextoFalloSerie("/dev/ttyUSB0", d), "/dev/ttyUSB0: " + core::TextoIdioma(620));
}

TEST_F(Link, TcpConnectionIsReusedForTheSameAddressAndPort)
{
    const quint16 puerto = meter.listenTcpRtu();
    const quint16 otro = meter.listenModbusTcp();
    ASSERT_TRUE(enlace.ABRE_PUERTO_IP("127.0.0.1", puerto, true));
    EXPECT_EQ(enlace.EstadoSocket(), Enlace::kSocketConectado);
    {
        test::EsperasContadas esperas;
        ASSERT_TRUE(enlace.ABRE_PUERTO_IP("127.0.0.1", puerto, true));
        EXPECT_EQ(esperas.cuenta(), 0);  // neither the reconnection pause nor a connection wait
    }
    platform::pause(100);
    EXPECT_EQ(meter.connectionsAccepted(), 1);

    const qint64 antes = platform::tickCount();
    ASSERT_TRUE(enlace.ABRE_PUERTO_IP("127.0.0.1", otro, true));
    EXPECT_GE(platform::tickCount() - antes, 2000);
    // The meter takes the connection when its turn comes.
    EXPECT_TRUE(platform::waitFor([&] { return meter.connectionsAccepted() >= 2; }, 5000));
    EXPECT_EQ(meter.connectionsAccepted(), 2);

    // A name never equals the peer's numeric address: reconnected every time.
    ASSERT_TRUE(enlace.ABRE_PUERTO_IP("localhost", otro, true));
    ASSERT_TRUE(enlace.ABRE_PUERTO_IP("localhost", otro, true));
    EXPECT_TRUE(platform::waitFor([&] { return meter.connectionsAccepted() >= 4; }, 5000));
    platform::pause(100);
    EXPECT_EQ(meter.connectionsAccepted(), 4);

    // The peer going away closes the socket.
    meter.dropConnections();
    EXPECT_TRUE(platform::waitFor([&] { return !enlace.SocketConectado(); }, 2000));
}

TEST_F(Link, TcpConnectionThatFailsWaitsAndShowsNoBox)
{
    test::ScriptedDialogs cuadros;
    const quelvo::test::PuertoQueRechaza cerrado;
    ASSERT_NE(cerrado.puerto(), 0);
    const quint16 puerto = cerrado.puerto();
    ajustes.esperaConexion = 5 * 864;
    const qint64 antes = platform::tickCount();
    EXPECT_FALSE(enlace.ABRE_PUERTO_IP("127.0.0.1", puerto, true));
    const qint64 duro = platform::tickCount() - antes;
    EXPECT_GE(duro, 2000 + 4320 - 1000);  // the deadline counts from the whole second
    EXPECT_LE(duro, 2000 + 4320 + 4000);
    EXPECT_FALSE(enlace.SocketConectado());
    EXPECT_TRUE(cuadros.messages.empty());

    EXPECT_FALSE(enlace.RazonApertura().isEmpty());

    // Arguments the socket refuses are a run-time error, told only when asked.
    QStringList avisos;
    Enlace avisado([this] { return ajustes; }, [&](const QString& d) { avisos << d; });
    EXPECT_FALSE(avisado.ABRE_PUERTO_IP("127.0.0.1", 70000, false));
    EXPECT_TRUE(avisos.isEmpty());
    EXPECT_FALSE(avisado.ABRE_PUERTO_IP("127.0.0.1", 0, true));
    EXPECT_EQ(avisos, QStringList{"Invalid argument"});
    EXPECT_EQ(avisado.RazonApertura(), "Invalid argument");
    // The program's link tells it in a box titled with the program's name.
    EXPECT_TRUE(cuadros.messages.empty());
    EXPECT_FALSE(comms::enlace().ABRE_PUERTO_IP("127.0.0.1", 0, true));
    ASSERT_EQ(cuadros.messages.size(), 1u);
    EXPECT_EQ(cuadros.messages[0].text, "Invalid argument");
    EXPECT_EQ(cuadros.messages[0].title, core::programa().TituloPrograma.trimmed());
}
