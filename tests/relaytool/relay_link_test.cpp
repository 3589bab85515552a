// The relay tool's senders against the simulated meter: the shared fault table
// with the tool's results and texts, RTU frames over TCP and over a
// pseudo-terminal, Modbus TCP frames to a gateway, a serial device that goes
// away and late gateway answers.
#include "relaytool/relay_link.h"

#include "meter/simulated_meter.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "support/child_process.h"
#include "support/cpu_time.h"
#include "support/foreign_serial_lock.h"
#include "support/reachable_temp_dir.h"
#include "support/reference_frames.h"
#include "support/refusing_port.h"
#include "support/sender_faults.h"
#include "support/wait_count.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelvo::relaytool;
using quelvo::comms::Causa;
using quelvo::test::Bytes;
using quelvo::test::CasoFallo;
using quelvo::test::ConCrc;
using quelvo::test::Fault;
using quelvo::test::SimulatedMeter;

namespace {

const QByteArray kLeerModelo = Bytes({0x02, 0x19, 0x00, 0x01});            // register 537, one register
const QByteArray kEscribirRele = Bytes({0x02, 0x75, 0x00, 0x01, 0x02, 0xFF, 0x00});  // 629 = 0xFF00

struct Llamada {
    int resultado = -1;
    QByteArray datos;
    QString texto;
};

class EnlaceTest : public ::testing::Test {
protected:
    void SetUp() override { quelvo::platform::setTimeScale(25); }
    void TearDown() override { quelvo::platform::setTimeScale(1); }

    // The link `e` with its settings file in a folder of the test's own, where
    // COM 3 names a pseudo-terminal of the simulated meter: that device's path.
    QString Com3EnPty(EnlaceRele& e)
    {
        const QString pty = meter.openPty();
        EXPECT_TRUE(quelvo::platform::iniWrite(Ini(), QStringLiteral("PUERTOS"), QStringLiteral("COM3"), pty));
        e.setFicheroIni(Ini());
        return pty;
    }
    QString Ini() const { return carpeta.filePath(QStringLiteral("quelvorele.INI")); }
    // The settings file's folder, which user nobody may be let into.
    quelvo::test::ReachableTempDir carpeta{0700};

    Llamada Enviar(EnlaceRele& e, int eq, int ord, const QByteArray& datos)
    {
        Llamada l;
        l.resultado = e.Enviador(eq, ord, datos, l.datos, l.texto);
        return l;
    }

    // Every row of the shared table with the tool's result and text.
    void RecorrerTabla(EnlaceRele& e, const std::vector<CasoFallo>& casos, int unidad)
    {
        quelvo::test::RecorrerFallos(meter, casos, [&](const CasoFallo& c) {
            const quelvo::comms::ResultadoEnvio r = e.Enviar(unidad, c.ord, quelvo::test::DatosCaso(c.ord));
            EXPECT_EQ(r.codigo, c.resultadoRele);
            EXPECT_EQ(r.TxtRespuesta, QString::fromLatin1(c.textoRele));
            EXPECT_EQ(r.causa, c.causa);
            EXPECT_EQ(meter.requestCount(), c.peticiones);
            if (c.resultadoRele == kResultadoExito && c.ord == 4)
                EXPECT_EQ(r.DatosRecib, meter.bytes(537, 2, unidad));
            else
                EXPECT_TRUE(r.DatosRecib.isEmpty());
            // Late bytes of a faulty answer must not leak into the next case.
            quelvo::platform::pause(50);
        });
    }

    SimulatedMeter meter;
};

}  // namespace

TEST_F(EnlaceTest, FaultTableOfRtuFramesOverTcp)
{
    EnlaceRele e;
    e.setConexion([] { return ConexionRele::Tcp; });
    ASSERT_TRUE(e.ABRE_PUERTO_IP(QStringLiteral(" 127.0.0.1 "), meter.listenTcpRtu()));
    meter.setRegisters(537, {8421, 0x0102});
    RecorrerTabla(e, quelvo::test::FallosRtu(), 1);
    // The exact frame of a read.
    meter.clearLog();
    Enviar(e, 1, 4, kLeerModelo);
    ASSERT_EQ(meter.requestCount(), 1);
    EXPECT_EQ(meter.requests().first(), ConCrc({0x01, 0x04, 0x02, 0x19, 0x00, 0x01}));
}

TEST_F(EnlaceTest, PausesBetweenTriesAndTimesOutEachTry)
{
    EnlaceRele e;
    e.setConexion([] { return ConexionRele::Tcp; });
    ASSERT_TRUE(e.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), meter.listenTcpRtu()));
    meter.pushFaults({Fault::crc(), Fault::crc()});
    qint64 inicio = quelvo::platform::tickCount();
    EXPECT_EQ(Enviar(e, 1, 4, kLeerModelo).resultado, 1);
    EXPECT_GE(quelvo::platform::tickCount() - inicio, kPausaRTU);
    EXPECT_LT(quelvo::platform::tickCount() - inicio, 2 * kTiempoRespuesta);  // no answer wait ran out

    meter.pushFaults({Fault::silence(), Fault::silence()});
    inicio = quelvo::platform::tickCount();
    EXPECT_EQ(Enviar(e, 1, 4, kLeerModelo).texto, QStringLiteral("Unanswered"));
    // Two full answer waits and the pause (a few ms of timer granularity allowed).
    EXPECT_GE(quelvo::platform::tickCount() - inicio, 2 * kTiempoRespuesta + kPausaRTU - 60);
}

TEST_F(EnlaceTest, AddressesThatDoNotFitTheFrameAreRefusedBeforeSending)
{
    EnlaceRele e;
    e.setConexion([] { return ConexionRele::Tcp; });
    ASSERT_TRUE(e.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), meter.listenTcpRtu()));
    for (ConexionRele conexion : {ConexionRele::Tcp, ConexionRele::Pasarela}) {
        e.setConexion([conexion] { return conexion; });
        for (int eq : {0, 256, 1000, -1}) {
            SCOPED_TRACE(eq);
            const quelvo::test::EsperasContadas esperas;
            const Llamada l = Enviar(e, eq, 4, kLeerModelo);
            EXPECT_EQ(l.resultado, 1);
            EXPECT_TRUE(l.texto.startsWith(QStringLiteral("ERROR "))) << l.texto.toStdString();
            EXPECT_EQ(esperas.cuenta(), 0);  // no try was made: no answer wait, no pause between tries
        }
    }
    quelvo::platform::pause(50);
    EXPECT_EQ(meter.requestCount(), 0);
}

TEST_F(EnlaceTest, FaultTableOfGatewayFrames)
{
    EnlaceRele e;
    e.setConexion([] { return ConexionRele::Pasarela; });
    ASSERT_TRUE(e.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), meter.listenModbusTcp()));
    meter.addAddress(5);
    meter.setRegisters(537, {0x1234, 0x5678}, 5);
    RecorrerTabla(e, quelvo::test::FallosPasarela(), 5);
}

TEST_F(EnlaceTest, GatewayTransactionsBelongToOneCall)
{
    EnlaceRele e;
    e.setConexion([] { return ConexionRele::Pasarela; });
    ASSERT_TRUE(e.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), meter.listenModbusTcp()));
    // A read answer given to a write: the function code decides, and it is not 16.
    const QByteArray lectura2 = Bytes({0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0x01, 0x04, 0x02, 0x20, 0xE5});
    const QByteArray lectura1 = Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x01, 0x04, 0x02, 0x20, 0xE5});
    for (int llamada = 0; llamada < 3; ++llamada) {
        SCOPED_TRACE(llamada);
        meter.clearLog();
        meter.pushFaults({Fault::rawAnswer(lectura1), Fault::rawAnswer(lectura2)});
        const Llamada l = Enviar(e, 1, 16, kEscribirRele);
        EXPECT_EQ(l.resultado, 1);
        EXPECT_EQ(l.texto, QStringLiteral("Failed Response"));
        // The first try of every call carries transaction 1, the second 2.
        ASSERT_EQ(meter.requestCount(), 2);
        for (int i = 0; i < meter.requestCount(); ++i)
            EXPECT_EQ(meter.requests()[i].left(4), Bytes({0x00, i + 1, 0x00, 0x00}));
        quelvo::platform::pause(50);
    }
    meter.clearLog();
    Enviar(e, 1, 16, kEscribirRele);
    ASSERT_EQ(meter.requestCount(), 1);
    EXPECT_EQ(meter.requests().first(),
              Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x09, 0x01, 0x10, 0x02, 0x75, 0x00, 0x01, 0x02, 0xFF, 0x00}));

    // A lost link: both tries end at once without a text, after the 400 ms pause.
    e.Cerrar();
    meter.clearLog();
    const qint64 inicio = quelvo::platform::tickCount();
    const quelvo::comms::ResultadoEnvio r = e.Enviar(1, 4, kLeerModelo);
    EXPECT_EQ(r.codigo, kResultadoFallo);
    EXPECT_EQ(r.causa, Causa::EnlaceNoListo);
    EXPECT_EQ(r.TxtRespuesta, QString());
    EXPECT_GE(quelvo::platform::tickCount() - inicio, kPausaPasarela);
    EXPECT_LT(quelvo::platform::tickCount() - inicio, 2 * kTiempoRespuesta);
    EXPECT_EQ(meter.requestCount(), 0);
}

TEST_F(EnlaceTest, LateGatewayAnswerDoesNotEndTheRetry)
{
    // The first try's answer comes after its 2500 ms, during the second try; the
    // second try's own answer follows: the call succeeds with it.
    quelvo::platform::setTimeScale(4);  // the order of the two answers must hold on a loaded machine
    EnlaceRele e;
    e.setConexion([] { return ConexionRele::Pasarela; });
    ASSERT_TRUE(e.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), meter.listenModbusTcp()));
    meter.pushFaults({Fault::delayed(kTiempoRespuesta + kPausaPasarela + 600), Fault::delayed(1500)});
    const quelvo::comms::ResultadoEnvio r = e.Enviar(1, 4, kLeerModelo);
    EXPECT_EQ(r.codigo, kResultadoExito);
    EXPECT_EQ(r.DatosRecib, Bytes({0x20, 0xE5}));
    EXPECT_EQ(r.TxtRespuesta, QStringLiteral("Unanswered"));  // the first try's; a success keeps it
    EXPECT_EQ(r.intentos, 2);
    EXPECT_EQ(meter.requestCount(), 2);
}

TEST_F(EnlaceTest, SerialLineOverAPseudoTerminal)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("quelvorele.INI"));
    ASSERT_TRUE(quelvo::platform::iniWrite(ini, QStringLiteral("PUERTOS"), QStringLiteral("COM3"), meter.openPty()));
    EnlaceRele e;
    e.setFicheroIni(ini);
    e.setConexion([] { return ConexionRele::Serie; });
    EXPECT_FALSE(e.ABRE_PUERTO_Serie(4));  // /dev/ttyUSB3 does not exist here
    EXPECT_FALSE(e.PuertoAbierto());
    ASSERT_TRUE(e.ABRE_PUERTO_Serie(3));
    meter.setRegisters(629, {0xFF00, 0x0000, 0x0001});
    Llamada l = Enviar(e, 1, 4, Bytes({0x02, 0x75, 0x00, 0x03}));
    EXPECT_EQ(l.resultado, 0);
    EXPECT_EQ(l.datos, Bytes({0xFF, 0x00, 0x00, 0x00, 0x00, 0x01}));
    meter.pushFaults({Fault::split(3), Fault::busy(), Fault::busy()});
    EXPECT_EQ(Enviar(e, 1, 4, kLeerModelo).resultado, 0);  // an answer in pieces
    l = Enviar(e, 1, 16, kEscribirRele);
    EXPECT_EQ(l.resultado, 2);
    EXPECT_EQ(l.texto, QStringLiteral("ERROR Busy module"));
    // Reopening closes first; closing leaves nothing open.
    ASSERT_TRUE(e.ABRE_PUERTO_Serie(3));
    e.Cerrar();
    EXPECT_FALSE(e.PuertoAbierto());
    // With the port closed nothing is sent and each try runs to its time-out.
    meter.clearLog();
    l = Enviar(e, 1, 4, kLeerModelo);
    EXPECT_EQ(l.resultado, 1);
    EXPECT_EQ(l.texto, QStringLiteral("Unanswered"));
    EXPECT_EQ(meter.requestCount(), 0);
}

// A port another opener holds (here a second opener in this process, whose
// lock file names it) is told in use, never with this process as the holder,
// and never as a group the user lacks; a device that is not there is told
// missing.
TEST_F(EnlaceTest, SerialPortThatWillNotOpenSaysWhy)
{
    EnlaceRele e;
    const QString pty = Com3EnPty(e);
    ASSERT_TRUE(quelvo::platform::iniWrite(Ini(), QStringLiteral("PUERTOS"), QStringLiteral("COM4"),
                                           carpeta.filePath(QStringLiteral("ttyGone"))));
    QSerialPort otro(pty);
    ASSERT_TRUE(otro.open(QIODevice::ReadWrite));
    EXPECT_FALSE(e.ABRE_PUERTO_Serie(3));
    const QString enUso = pty + QStringLiteral(": in use by another program: ");
    EXPECT_TRUE(e.RazonApertura().startsWith(enUso)) << e.RazonApertura().toStdString();
    EXPECT_FALSE(e.RazonApertura().contains(QString::number(QCoreApplication::applicationPid())))
        << e.RazonApertura().toStdString();
    EXPECT_FALSE(e.RazonApertura().contains(QStringLiteral("dialout"))) << e.RazonApertura().toStdString();
    otro.close();
    ASSERT_TRUE(e.ABRE_PUERTO_Serie(3));
    EXPECT_TRUE(e.RazonApertura().isEmpty());
    e.Cerrar();

    EXPECT_FALSE(e.ABRE_PUERTO_Serie(4));
    EXPECT_EQ(e.RazonApertura(), carpeta.filePath(QStringLiteral("ttyGone")) + QStringLiteral(": no such device"));
    // Named without "/dev/": the device under /dev, missing there.
    const QString sinDev = QStringLiteral("ttyQuelvoGone%1").arg(::getpid());
    ASSERT_TRUE(quelvo::platform::iniWrite(Ini(), QStringLiteral("PUERTOS"), QStringLiteral("COM5"), sinDev));
    EXPECT_FALSE(e.ABRE_PUERTO_Serie(5));
    EXPECT_EQ(e.RazonApertura(), QStringLiteral("/dev/") + sinDev + QStringLiteral(": no such device"));

    // Refused to this user: the user's own name, and the group only where
    // joining it would let the user in.
    quelvo::platform::SerialDiagnosis d;
    d.cause = quelvo::platform::SerialRefusal::Denied;
    d.system = QStringLiteral("Permission denied");
    const QString usuario = quelvo::platform::currentUserName();
    EXPECT_EQ(TextoFalloPuerto(QStringLiteral("/dev/ttyUSB0"), d),
              QStringLiteral("/dev/ttyUSB0: permission denied to user ") + usuario + QStringLiteral(": Permission denied"));
    d.group = QStringLiteral("uucp");
    d.groupStep = quelvo::platform::GroupStep::Join;
    EXPECT_TRUE(TextoFalloPuerto(QStringLiteral("/dev/ttyS0"), d)
                    .endsWith(QStringLiteral(": add the user to group uucp and log in again (sudo usermod -aG uucp ") +
                              usuario + QStringLiteral(")")));
    d.groupStep = quelvo::platform::GroupStep::LogInAgain;
    EXPECT_EQ(TextoFalloPuerto(QStringLiteral("/dev/ttyS0"), d),
              QStringLiteral("/dev/ttyS0: permission denied to user ") + usuario +
                  QStringLiteral(": the user is in group uucp, but this login is not yet: log out and in again"));
    // A lock file in the way: named, with what to do.
    quelvo::platform::SerialDiagnosis l;
    l.cause = quelvo::platform::SerialRefusal::BadLock;
    l.system = QStringLiteral("/var/lock/LCK..ttyS0");
    EXPECT_EQ(TextoFalloPuerto(QStringLiteral("/dev/ttyS0"), l),
              QStringLiteral("/dev/ttyS0: the lock file /var/lock/LCK..ttyS0 names no process or is larger than a "
                             "lock file: when no program uses the line, remove it as its owner or root"));
    l.cause = quelvo::platform::SerialRefusal::StaleLock;
    EXPECT_TRUE(TextoFalloPuerto(QStringLiteral("/dev/ttyS0"), l)
                    .startsWith(QStringLiteral("/dev/ttyS0: the lock file /var/lock/LCK..ttyS0 names a program that "
                                               "has ended")));
    l.cause = quelvo::platform::SerialRefusal::NotALock;
    EXPECT_EQ(TextoFalloPuerto(QStringLiteral("/dev/ttyS0"), l),
              QStringLiteral("/dev/ttyS0: the entry /var/lock/LCK..ttyS0 is not a lock file: when no program uses the "
                             "line, remove it as its owner or root"));
    // A group's name with a shell's characters, quoted in the command to paste.
    d.group = QStringLiteral("x;echo hi");
    d.groupStep = quelvo::platform::GroupStep::Join;
    EXPECT_TRUE(TextoFalloPuerto(QStringLiteral("/dev/ttyS0"), d)
                    .endsWith(QStringLiteral(" (sudo usermod -aG 'x;echo hi' ") + usuario + QStringLiteral(")")))
        << TextoFalloPuerto(QStringLiteral("/dev/ttyS0"), d).toStdString();
}

// A USB adapter named by its stable link under /dev/serial/by-id: another
// program's live lock under the link's last part or its path with "/" made "_"
// keeps the line from the tool set to the plain device, and one under the plain
// name keeps it when the tool is set to the link, with or without "/dev/" (the
// port then named under /dev); each lock is left as it was. Links under /dev
// are made as root only.
TEST_F(EnlaceTest, SerialPortHeldUnderItsStableNameIsNotTaken)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "links under /dev are made by root only";
    EnlaceRele e;
    const QString pty = Com3EnPty(e);
    const QString porId = quelvo::test::NombreEstableUsb();
    quelvo::test::EnlacesEnDev enlaces(pty, {porId});
    ASSERT_TRUE(enlaces.ok());
    const QString programa = quelvo::test::NombreDeEsteProceso();
    for (const quelvo::test::CasoNombreEstable& c : quelvo::test::CasosNombreEstable(pty, porId)) {
        SCOPED_TRACE(c.que);
        ASSERT_TRUE(quelvo::platform::iniWrite(Ini(), QStringLiteral("PUERTOS"), QStringLiteral("COM4"), c.nombre));
        quelvo::test::CerrojoAjeno suyo(pty, c.cerrojo);
        ASSERT_TRUE(suyo.ok());
        EXPECT_FALSE(e.ABRE_PUERTO_Serie(4));
        EXPECT_FALSE(e.PuertoAbierto());
        EXPECT_EQ(e.RazonApertura(), c.dispositivo + QStringLiteral(": in use by another program (") + programa +
                                         QStringLiteral(", process ") + QString::number(suyo.pid()) +
                                         QStringLiteral("): ") + suyo.fichero());
        EXPECT_TRUE(suyo.Intacto());
    }
}

// The line held as a port of the main program holds it (exclusive mode and
// flock()), its lock file where the tool's user does not see it: the tool,
// refused with a busy device, names the holder as the system's lock list tells
// it, whether the line is named with "/dev/" (COM 3) or without (COM 5). Run by
// a user who is not root (root passes the exclusive mode): the test's own, or
// user nobody when the test runs as root.
TEST_F(EnlaceTest, ABusyLineNamesTheProgramHoldingIt)
{
    const bool root = ::getuid() == 0;
    if (root && !carpeta.reachable())
        GTEST_SKIP() << carpeta.why();
    EnlaceRele e;
    const QString pty = Com3EnPty(e);
    ASSERT_TRUE(quelvo::platform::iniWrite(Ini(), QStringLiteral("PUERTOS"), QStringLiteral("COM5"), pty.mid(5)));
    if (root) {
        ASSERT_EQ(::chmod(QFile::encodeName(pty).constData(), 0666), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(carpeta.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(Ini()).constData(), 0644), 0);
    }
    quelvo::test::FlockAjeno principal(pty, true);
    ASSERT_TRUE(principal.ok());
    const QString programa = quelvo::test::NombreDeEsteProceso();
    for (const int com : {3, 5}) {
        SCOPED_TRACE(com);
        std::string dicho;
        const quelvo::test::ChildResult r = quelvo::test::runInChild(
            [root] {
                ::alarm(10);
                return !root || (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
            },
            [&](std::string& texto) {
                EnlaceRele nadie;
                nadie.setFicheroIni(Ini());
                const bool abierto = nadie.ABRE_PUERTO_Serie(com);
                texto = abierto ? std::string("open") : nadie.RazonApertura().toStdString();
                return !abierto;
            },
            &dicho);
        EXPECT_EQ(r, quelvo::test::ChildResult::True) << dicho;
        EXPECT_EQ(QString::fromStdString(dicho), pty + QStringLiteral(": in use by another program (") + programa +
                                                     QStringLiteral(", process ") + QString::number(principal.pid()) +
                                                     QStringLiteral("): ") +
                                                     QString::fromLocal8Bit(std::strerror(EBUSY)));
    }
}

// A terminal program that claims the line only with flock(): the tool does not
// share it and names the holder; while the tool holds the port, another
// program's flock() on it fails.
TEST_F(EnlaceTest, SerialPortHeldWithFlockIsNotTaken)
{
    EnlaceRele e;
    const QString pty = Com3EnPty(e);
    {
        quelvo::test::FlockAjeno ajeno(pty);
        ASSERT_TRUE(ajeno.ok());
        EXPECT_FALSE(e.ABRE_PUERTO_Serie(3));
        EXPECT_FALSE(e.PuertoAbierto());
        EXPECT_EQ(e.RazonApertura(), pty + QStringLiteral(": in use by another program (") +
                                         quelvo::test::NombreDeEsteProceso() +
                                         QStringLiteral(", process ") + QString::number(ajeno.pid()) +
                                         QStringLiteral(")"));
    }
    quelvo::test::DescriptorAjeno otro(pty);
    ASSERT_TRUE(otro.ok());
    ASSERT_TRUE(e.ABRE_PUERTO_Serie(3)) << e.RazonApertura().toStdString();
    EXPECT_TRUE(otro.FlockFalla());
    EXPECT_TRUE(otro.Exclusivo());
    e.Cerrar();
    EXPECT_FALSE(otro.FlockFalla());
    EXPECT_FALSE(otro.Exclusivo());
}

// A terminal program on the line (no exclusive mode, the classic lock file):
// fresh or old, the lock of a live process keeps the port from the tool, which
// names the holder and leaves the file alone; a holder that has gone is no
// obstacle.
TEST_F(EnlaceTest, SerialPortNamedByAnotherProgramsLockFileIsNotTaken)
{
    EnlaceRele e;
    const QString pty = Com3EnPty(e);
    QFile terminal(pty);
    ASSERT_TRUE(terminal.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    quelvo::test::CerrojoAjeno cerrojo(pty);
    ASSERT_TRUE(cerrojo.ok()) << cerrojo.fichero().toStdString();
    const QString enUso = pty + QStringLiteral(": in use by another program (") +
                          quelvo::test::NombreDeEsteProceso() + QStringLiteral(", process ") +
                          QString::number(cerrojo.pid()) + QStringLiteral("): ") + cerrojo.fichero();
    for (const bool viejo : {false, true}) {
        SCOPED_TRACE(viejo ? "lock written an hour ago" : "fresh lock");
        if (viejo) {
            ASSERT_TRUE(cerrojo.Envejecer());
        }
        EXPECT_FALSE(e.ABRE_PUERTO_Serie(3));
        EXPECT_EQ(e.RazonApertura(), enUso);
        EXPECT_TRUE(cerrojo.Intacto());
    }
    cerrojo.Terminar();
    EXPECT_TRUE(e.ABRE_PUERTO_Serie(3)) << e.RazonApertura().toStdString();
    e.Cerrar();
}

TEST_F(EnlaceTest, ConnectingToAClosedPortFailsAtTheDeadline)
{
    const quelvo::test::PuertoQueRechaza libre;
    ASSERT_NE(libre.puerto(), 0);
    const quint16 puerto = libre.puerto();
    EnlaceRele e;
    const qint64 inicio = quelvo::platform::tickCount();
    EXPECT_FALSE(e.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), puerto));
    EXPECT_GE(quelvo::platform::tickCount() - inicio, kEsperaConexion);
    EXPECT_TRUE(e.SocketCerrado());
    // A second opening connects afresh rather than reusing a connection.
    const quint16 bueno = meter.listenTcpRtu();
    ASSERT_TRUE(e.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), bueno));
    ASSERT_TRUE(e.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), bueno));
    // The meter takes the connections when its turn comes.
    EXPECT_TRUE(quelvo::platform::waitFor([&] { return meter.connectionsAccepted() >= 2; }, 5000));
    quelvo::platform::pause(50);
    EXPECT_EQ(meter.connectionsAccepted(), 2);
}

TEST_F(EnlaceTest, SerialDeviceThatGoesAwayEndsTheCallAtOnce)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("quelvorele.INI"));
    auto mapear = [&](const QString& dispositivo) {
        ASSERT_TRUE(quelvo::platform::iniWrite(ini, QStringLiteral("PUERTOS"), QStringLiteral("COM3"), dispositivo));
    };
    mapear(meter.openPty());
    EnlaceRele e;
    e.setFicheroIni(ini);
    e.setConexion([] { return ConexionRele::Serie; });
    ASSERT_TRUE(e.ABRE_PUERTO_Serie(3));
    meter.setStandingFault(Fault::silence());
    // The adapter is unplugged while the meter is being asked, on the real clock:
    // the call ends at once, having idled (not spun) while it waited.
    quelvo::platform::setTimeScale(1);
    // A read that meets end-of-file leaves errno as it was, so the port's error is
    // whatever an earlier call left there; with nothing left it reads as a plain
    // read error (the simulated meter's own reads would otherwise leave EAGAIN).
    QTimer::singleShot(100, &meter, [this] {
        meter.close();
        errno = 0;
    });
    quelvo::comms::ResultadoEnvio r;
    const quelvo::test::Coste coste = quelvo::test::Medir([&] { r = e.Enviar(1, 4, kLeerModelo); });
    quelvo::platform::setTimeScale(5);
    EXPECT_LT(coste.realMs, kTiempoRespuesta / 2) << "no time-out ran out";
    EXPECT_LT(coste.cpuMs, 600) << "the wait idled; " << coste.realMs << " ms took " << coste.cpuMs << " ms of CPU";
    EXPECT_EQ(r.codigo, kResultadoFallo);
    EXPECT_EQ(r.causa, Causa::PuertoPerdido);
    EXPECT_EQ(r.TxtRespuesta, QStringLiteral("ERROR Port lost"));
    EXPECT_TRUE(e.PuertoPerdido());
    EXPECT_FALSE(e.PuertoAbierto());
    // A run over TCP meanwhile is not affected.
    meter.clearFaults();
    e.setConexion([] { return ConexionRele::Tcp; });
    ASSERT_TRUE(e.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), meter.listenTcpRtu()));
    EXPECT_EQ(e.Enviar(1, 4, kLeerModelo).codigo, kResultadoExito);
    e.Cerrar();
    e.setConexion([] { return ConexionRele::Serie; });
    // The next run opens it afresh once it is back.
    mapear(meter.openPty());
    ASSERT_TRUE(e.ABRE_PUERTO_Serie(3));
    EXPECT_FALSE(e.PuertoPerdido());
    const Llamada l = Enviar(e, 1, 4, kLeerModelo);
    EXPECT_EQ(l.resultado, kResultadoExito);
    EXPECT_EQ(l.datos, Bytes({0x20, 0xE5}));
}
