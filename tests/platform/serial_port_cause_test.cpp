// Why a serial device would not open, asked of the system: a missing device, a
// device held in exclusive mode or with flock(), one refused to the user, and
// lock entries of live, dead and zombie processes, of this process, under any
// name of the device, and entries that are no regular file. The refusals of the
// device itself are met as an ordinary user: when the tests run as root, a
// child process takes user nobody.
#include "platform/serial_port_cause.h"

#include "support/child_process.h"
#include "support/foreign_serial_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSysInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quelvo::platform;
namespace test = quelvo::test;

namespace {

struct Pty {
    int master = -1;
    int slave = -1;
    QString path;
    Pty()
    {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
};

// `trabajo` run in a child process (as user nobody when `comoNadie`), that an
// alarm ends should it hang: what it wrote back, or nothing when it did not end
// by itself within `segundos`.
std::optional<QByteArray> EnHijo(const std::function<QByteArray()>& trabajo, bool comoNadie = false,
                                 unsigned segundos = 10)
{
    std::string dicho;
    const quelvo::test::ChildResult r = quelvo::test::runInChild(
        [&] {
            ::alarm(segundos);
            return !comoNadie || ::getuid() != 0 ||
                   (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
        },
        [&](std::string& texto) {
            const QByteArray salida = trabajo();
            texto.assign(salida.constData(), static_cast<std::size_t>(salida.size()));
            return true;
        },
        &dicho);
    if (r != quelvo::test::ChildResult::True)
        return std::nullopt;
    return QByteArray::fromStdString(dicho);
}

// What the diagnosis gives, seen by a user who is not root: the test's own user,
// or user nobody in a child when the test runs as root. Also the user's name as
// the program finds it, with a variable USER that claims another.
struct Visto {
    SerialRefusal cause = SerialRefusal::Other;
    QString system;
    QString user;
    QString group;
};

Visto ComoUsuarioCorriente(const QString& device)
{
    const auto diagnosticar = [&device] {
        ::setenv("USER", "someone-else", 1);
        const SerialDiagnosis d = diagnoseSerialDevice(device, QStringLiteral("fallback"), {});
        return Visto{d.cause, d.system, currentUserName(), d.group};
    };
    if (::getuid() != 0)
        return diagnosticar();
    const std::optional<QByteArray> leido = EnHijo(
        [&] {
            const Visto v = diagnosticar();
            return QByteArray::number(static_cast<int>(v.cause)) + '\n' + v.system.toUtf8() + '\n' +
                   v.user.toUtf8() + '\n' + v.group.toUtf8();
        },
        true);
    if (!leido)
        return {};
    const QList<QByteArray> partes = leido->split('\n');
    if (partes.size() != 4)
        return {};
    return {static_cast<SerialRefusal>(partes[0].toInt()), QString::fromUtf8(partes[1]), QString::fromUtf8(partes[2]),
            QString::fromUtf8(partes[3])};
}

void EscribirCerrojo(const QString& fichero, const QByteArray& contenido)
{
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenido);
}

// An entry this test made in a system folder, removed at the end of its scope
// however the test ends.
struct Borrar {
    QString ruta;
    ~Borrar()
    {
        if (!ruta.isEmpty())
            ::unlink(QFile::encodeName(ruta).constData());
    }
};

bool Intacto(const QString& fichero, const QByteArray& contenido)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) && f.readAll() == contenido;
}

// A process that only waits, as a lock's live holder; ended at the end.
struct Vivo {
    pid_t pid = ::fork();
    Vivo()
    {
        if (pid == 0) {
            for (;;)
                ::pause();
        }
    }
    ~Vivo()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// openSerialPort's answer, as a child process tells it: the cause's number, the
// holder's process and the system's words, one a line; "open" when it opened.
QByteArray AbrirYContar(const QString& dispositivo)
{
    QSerialPort port;
    SerialDiagnosis d;
    if (openSerialPort(port, dispositivo, &d))
        return "open";
    return QByteArray::number(static_cast<int>(d.cause)) + '\n' + QByteArray::number(d.holderPid) + '\n' +
           d.system.toUtf8();
}

QString ProcesoPropio()
{
    QFile comm(QStringLiteral("/proc/self/comm"));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
}

const SerialRefusalWords kPalabras{QStringLiteral("no such device"),
                                   QStringLiteral("permission denied to user"),
                                   QStringLiteral("add the user to group %1 and log in again"),
                                   QStringLiteral("in use"),
                                   QStringLiteral("process"),
                                   QStringLiteral("in group %1 but not in this login: log in again"),
                                   QStringLiteral("stale lock %1: remove it"),
                                   QStringLiteral("lock %1 names no process: remove it")};

}  // namespace

TEST(SerialPortCause, TheDeviceItselfTellsMissingBusyOrRefused)
{
    const Visto falta = ComoUsuarioCorriente(QStringLiteral("/dev/ttyQuelvoMissing9"));
    EXPECT_EQ(falta.cause, SerialRefusal::Missing);
    EXPECT_EQ(falta.system, QString::fromLocal8Bit(std::strerror(ENOENT)));

    // Another opener holds the device in exclusive mode (the serial port class
    // sets it at every opening).
    Pty ocupado;
    ASSERT_FALSE(ocupado.path.isEmpty());
    ASSERT_EQ(::chmod(ocupado.path.toLocal8Bit().constData(), 0666), 0);
    ASSERT_EQ(::ioctl(ocupado.slave, TIOCEXCL), 0);
    const Visto enUso = ComoUsuarioCorriente(ocupado.path);
    EXPECT_EQ(enUso.cause, SerialRefusal::InUse);
    EXPECT_EQ(enUso.system, QString::fromLocal8Bit(std::strerror(EBUSY)));

    // A device that only its owner may open refuses everyone else.
    Pty ajeno;
    ASSERT_FALSE(ajeno.path.isEmpty());
    if (::getuid() != 0)
        ASSERT_EQ(::chmod(ajeno.path.toLocal8Bit().constData(), 0), 0);
    else
        ASSERT_EQ(::chmod(ajeno.path.toLocal8Bit().constData(), 0660), 0);
    const Visto negado = ComoUsuarioCorriente(ajeno.path);
    EXPECT_EQ(negado.cause, SerialRefusal::Denied);
    EXPECT_EQ(negado.system, QString::fromLocal8Bit(std::strerror(EACCES)));
    // The group to join is the device's own (a pseudo-terminal's is not dialout),
    // where its members may open it; none where they may not either, and never
    // root.
    if (::getuid() == 0) {
        const group* gr = ::getgrnam("dialout");
        const gid_t gid = gr ? gr->gr_gid : 20;
        ASSERT_EQ(::chown(ajeno.path.toLocal8Bit().constData(), static_cast<uid_t>(-1), gid), 0);
        const Visto deGrupo = ComoUsuarioCorriente(ajeno.path);
        EXPECT_EQ(deGrupo.cause, SerialRefusal::Denied);
        EXPECT_FALSE(deGrupo.group.isEmpty());
        EXPECT_EQ(deGrupo.group, QFileInfo(ajeno.path).group());
        ASSERT_EQ(::chmod(ajeno.path.toLocal8Bit().constData(), 0600), 0);
        EXPECT_EQ(ComoUsuarioCorriente(ajeno.path).group, QString());
        ASSERT_EQ(::chmod(ajeno.path.toLocal8Bit().constData(), 0660), 0);
        ASSERT_EQ(::chown(ajeno.path.toLocal8Bit().constData(), static_cast<uid_t>(-1), 0), 0);
        EXPECT_EQ(ComoUsuarioCorriente(ajeno.path).group, QString());
    } else {
        EXPECT_EQ(negado.group, QString());
    }

    // The user's real name, not the one a variable claims.
    if (::getuid() == 0) {
        EXPECT_EQ(negado.user, QStringLiteral("nobody"));
    }
    EXPECT_NE(negado.user, QStringLiteral("someone-else"));
    EXPECT_FALSE(negado.user.isEmpty());
}

TEST(SerialPortCause, ALockFileOfALiveProcessNamesTheHolder)
{
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    QTemporaryDir vacio;
    QTemporaryDir cerrojos;
    ASSERT_TRUE(vacio.isValid() && cerrojos.isValid());
    QString nombre = pty.path.mid(5);  // "pts/3" locks as "LCK..pts_3"
    nombre.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString fichero = QDir(cerrojos.path()).filePath(QStringLiteral("LCK..") + nombre);

    // No lock and a device that opens: nothing the system can tell; the fallback.
    SerialDiagnosis d = diagnoseSerialDevice(pty.path, QStringLiteral("fallback"), {vacio.path(), cerrojos.path()});
    EXPECT_EQ(d.cause, SerialRefusal::Other);
    EXPECT_EQ(d.system, QStringLiteral("fallback"));
    EXPECT_EQ(d.holderPid, 0);

    // The serial port class's own lock: process id, program, host (the holder a
    // copy of this process).
    Vivo titular;
    ASSERT_GT(titular.pid, 0);
    EscribirCerrojo(fichero, QByteArray::number(titular.pid) + "\nsome-program\nhost\n");
    d = diagnoseSerialDevice(pty.path, QStringLiteral("fallback"), {vacio.path(), cerrojos.path()});
    EXPECT_EQ(d.cause, SerialRefusal::InUse);
    EXPECT_EQ(d.holderPid, titular.pid);
    EXPECT_EQ(d.holderName, ProcesoPropio());
    EXPECT_EQ(d.system, fichero);

    // Through a link to the device, and with an older lock's padded process id.
    const QString enlace = QDir(vacio.path()).filePath(QStringLiteral("ttyMeter"));
    ASSERT_TRUE(QFile::link(pty.path, enlace));
    EscribirCerrojo(fichero, QByteArray("      ") + QByteArray::number(titular.pid) + "\n");
    d = diagnoseSerialDevice(enlace, QStringLiteral("fallback"), {cerrojos.path()});
    EXPECT_EQ(d.cause, SerialRefusal::InUse);
    EXPECT_EQ(d.holderPid, titular.pid);

    // A lock left behind by a process that has gone holds nothing.
    const pid_t hijo = ::fork();
    if (hijo == 0)
        ::_exit(0);
    ::waitpid(hijo, nullptr, 0);
    EscribirCerrojo(fichero, QByteArray::number(hijo) + "\nsome-program\nhost\n");
    d = diagnoseSerialDevice(pty.path, QStringLiteral("fallback"), {cerrojos.path()});
    EXPECT_EQ(d.cause, SerialRefusal::Other);
    EXPECT_EQ(d.holderPid, 0);
    EXPECT_EQ(liveSerialLock(pty.path, {cerrojos.path()}).pid, 0);
}

TEST(SerialPortCause, TheGroupAdviceNamesTheDevicesGroup)
{
    const QString user = currentUserName();
    SerialDiagnosis d;
    d.cause = SerialRefusal::Denied;
    d.system = QStringLiteral("Permission denied");
    d.group = QStringLiteral("uucp");
    d.groupStep = GroupStep::Join;
    EXPECT_EQ(serialRefusalReason(d, kPalabras), QStringLiteral("permission denied to user ") + user +
                                                     QStringLiteral(": add the user to group uucp and log in again "
                                                                    "(sudo usermod -aG uucp ") +
                                                     user + QStringLiteral(")"));
    d.groupStep = GroupStep::LogInAgain;
    EXPECT_EQ(serialRefusalReason(d, kPalabras), QStringLiteral("permission denied to user ") + user +
                                                     QStringLiteral(": in group uucp but not in this login: log in again"));
    // No group that would help: the system's reason alone, no group named.
    d.group.clear();
    d.groupStep = GroupStep::None;
    EXPECT_EQ(serialRefusalReason(d, kPalabras),
              QStringLiteral("permission denied to user ") + user + QStringLiteral(": Permission denied"));
}

// Joining the device's group is advised only where it would let this user in.
TEST(SerialPortCause, GroupAdviceOnlyWhereJoiningWouldLetTheUserIn)
{
    constexpr unsigned kDialout = 20;
    constexpr unsigned kUsuario = 1000;
    struct Caso {
        const char* que;
        unsigned mode;
        unsigned gid;
        QList<unsigned> listados;
        QList<unsigned> sesion;
        GroupStep paso;
        const char* grupo;
    };
    const Caso casos[] = {
        {"640 device: the group may only read", 0640, kDialout, {kUsuario}, {kUsuario}, GroupStep::None, ""},
        {"660 device, user not in the group", 0660, kDialout, {kUsuario}, {kUsuario}, GroupStep::Join, "dialout"},
        {"660 device, user listed but not in this login", 0660, kDialout, {kUsuario, kDialout}, {kUsuario},
         GroupStep::LogInAgain, "dialout"},
        {"660 device, user in the group already", 0660, kDialout, {kUsuario, kDialout}, {kUsuario, kDialout},
         GroupStep::None, ""},
        {"666 device still refused", 0666, kDialout, {kUsuario}, {kUsuario}, GroupStep::None, ""},
        {"666 device of group root still refused", 0666, 0, {kUsuario}, {kUsuario}, GroupStep::None, ""},
        {"660 device of group root", 0660, 0, {kUsuario}, {kUsuario}, GroupStep::None, ""},
        {"600 device", 0600, kDialout, {kUsuario}, {kUsuario}, GroupStep::None, ""},
        {"620 device (a terminal's)", 0620, kDialout, {kUsuario}, {kUsuario}, GroupStep::None, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        DeviceAccessFacts f;
        f.mode = 020000 | c.mode;  // a character device
        f.gid = c.gid;
        f.groupName = c.gid == 0 ? QStringLiteral("root") : QStringLiteral("dialout");
        f.listedGroups = c.listados;
        f.processGroups = c.sesion;
        QString grupo;
        EXPECT_EQ(deviceGroupStep(f, &grupo), c.paso);
        EXPECT_EQ(grupo, QString::fromLatin1(c.grupo));

        // As the user is told it: never to join root, nor a group he is in.
        SerialDiagnosis d;
        d.cause = SerialRefusal::Denied;
        d.system = QStringLiteral("Permission denied");
        d.groupStep = deviceGroupStep(f, &d.group);
        const QString texto = serialRefusalReason(d, kPalabras);
        EXPECT_FALSE(texto.contains(QStringLiteral("group root"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("-aG root"))) << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("usermod")), c.paso == GroupStep::Join) << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("log in again")), c.paso != GroupStep::None) << texto.toStdString();
    }
    // A group without a name is told by its number.
    DeviceAccessFacts f;
    f.mode = 020660;
    f.gid = 4321;
    QString grupo;
    EXPECT_EQ(deviceGroupStep(f, &grupo), GroupStep::Join);
    EXPECT_EQ(grupo, QStringLiteral("4321"));
}

TEST(SerialPortCause, FlockHoldersAreReadFromTheSystemsLockList)
{
    const QByteArray locks = "1: FLOCK  ADVISORY  WRITE 4242 00:1a:5 0 EOF\n"
                             "1: -> FLOCK  ADVISORY  WRITE 4343 00:1a:5 0 EOF\n"
                             "2: POSIX  ADVISORY  WRITE 4444 00:1a:5 0 EOF\n"
                             "3: FLOCK  ADVISORY  WRITE 4545 00:1a:6 0 EOF\n"
                             "4: FLOCK  ADVISORY  WRITE 4646 08:1a:5 0 EOF\n"
                             "5: FLOCK  ADVISORY  WRITE 4747 fd:01:5 0 EOF\n"
                             "garbage\n";
    EXPECT_EQ(flockHolders(locks, 0, 0x1a, 5), QList<qint64>{4242});
    EXPECT_EQ(flockHolders(locks, 0xfd, 1, 5), QList<qint64>{4747});
    EXPECT_TRUE(flockHolders(locks, 0, 0x1a, 7).isEmpty());
}

// A terminal program that claims the line only with flock(): neither program
// shares it, the holder is named; and while the port is ours, another flock()
// on the line fails.
TEST(SerialPortCause, FlockOnTheDeviceKeepsThePortAndIsHeldWhileOpen)
{
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    {
        test::FlockAjeno ajeno(pty.path);
        ASSERT_TRUE(ajeno.ok());
        QSerialPort port;
        SerialDiagnosis d;
        EXPECT_FALSE(openSerialPort(port, pty.path, &d));
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(d.cause, SerialRefusal::InUse);
        EXPECT_EQ(d.holderPid, ajeno.pid());
        EXPECT_EQ(d.holderName, ProcesoPropio());
        EXPECT_EQ(serialRefusalReason(d, kPalabras),
                  QStringLiteral("in use (") + ProcesoPropio() + QStringLiteral(", process ") +
                      QString::number(ajeno.pid()) + QStringLiteral(")"));
        // The device is not left in exclusive mode, and no lock file stays behind.
        EXPECT_FALSE(test::DispositivoExclusivo(pty.path));
        EXPECT_FALSE(QFileInfo::exists(serialPortLockFile(pty.path)));
        // Asked after a refusal, the diagnosis tells the same holder.
        const SerialDiagnosis visto = diagnoseSerialDevice(pty.path, QStringLiteral("fallback"), {});
        EXPECT_EQ(visto.cause, SerialRefusal::InUse);
        EXPECT_EQ(visto.holderPid, ajeno.pid());
    }
    test::DescriptorAjeno otro(pty.path);
    ASSERT_TRUE(otro.ok());
    QSerialPort port;
    SerialDiagnosis d;
    ASSERT_TRUE(openSerialPort(port, pty.path, &d)) << serialRefusalReason(d, kPalabras).toStdString();
    EXPECT_TRUE(otro.FlockFalla());
    {
        test::FlockAjeno tarde(pty.path);
        EXPECT_FALSE(tarde.ok());
    }  // ended: a child holds what it inherited
    port.close();
    EXPECT_FALSE(otro.FlockFalla());
}

// A live process's lock under another name of the device: the last part of its
// path (as a dial-out program writes it), or a link in /dev to the same device
// (as a terminal program opened it): in use, and the file left as it was.
TEST(SerialPortCause, ALiveLockUnderAnyNameOfTheDeviceIsInUse)
{
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    Vivo titular;
    ASSERT_GT(titular.pid, 0);
    const QString enlaceDev = QStringLiteral("/dev/ttyQuelvoTest%1").arg(::getpid());
    const bool hayEnlace = QFile::link(pty.path, enlaceDev);
    const Borrar sinEnlace{hayEnlace ? enlaceDev : QString()};
    const QString temporal = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    struct Caso {
        const char* que;
        QString nombre;
    };
    std::vector<Caso> casos = {{"last part of the path", QStringLiteral("LCK..") + QFileInfo(pty.path).fileName()}};
    // A link in /dev can be made by root only (as the tests run in CI).
    if (hayEnlace)
        casos.push_back({"a link in /dev", QStringLiteral("LCK..") + QFileInfo(enlaceDev).fileName()});
    else if (::getuid() == 0)
        ADD_FAILURE() << "no link could be made in /dev";
    const QByteArray contenido = QByteArray::number(titular.pid).rightJustified(10, ' ') + '\n';
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const QString fichero = QDir(temporal).filePath(c.nombre);
        const Borrar limpieza{fichero};
        EscribirCerrojo(fichero, contenido);
        const SerialLock lock = liveSerialLock(pty.path, {temporal});
        EXPECT_EQ(lock.pid, titular.pid);
        EXPECT_EQ(lock.file, fichero);
        QSerialPort port;
        SerialDiagnosis d;
        EXPECT_FALSE(openSerialPort(port, pty.path, &d));
        EXPECT_EQ(d.cause, SerialRefusal::InUse);
        EXPECT_EQ(d.holderPid, titular.pid);
        EXPECT_EQ(d.system, fichero);
        EXPECT_TRUE(Intacto(fichero, contenido));
        QFile::remove(fichero);
    }
    // Another device's lock with the same last part is another device's.
    const QString otro = QDir(temporal).filePath(QStringLiteral("LCK..ttyS") + QFileInfo(pty.path).fileName());
    const Borrar sinOtro{otro};
    EscribirCerrojo(otro, contenido);
    EXPECT_EQ(liveSerialLock(pty.path, {temporal}).pid, 0);
    QFile::remove(otro);
    if (hayEnlace)
        QFile::remove(enlaceDev);
}

// A lock entry that is no regular file (a pipe, a link to a device) would keep
// whoever reads it waiting: the port is refused at once as in use, naming the
// entry, and the entry is left alone. Run in a child that an alarm ends.
TEST(SerialPortCause, ALockEntryThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    const QString fichero = serialPortLockFile(pty.path);
    ASSERT_FALSE(fichero.isEmpty());
    struct Caso {
        const char* que;
        std::function<bool()> crear;
    };
    const QByteArray ruta = QFile::encodeName(fichero);
    const Borrar limpieza{fichero};  // also when a check fails part-way
    const Caso casos[] = {
        {"a pipe", [&] { return ::mkfifo(ruta.constData(), 0666) == 0; }},
        {"a link to /dev/ptmx", [&] { return ::symlink("/dev/ptmx", ruta.constData()) == 0; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ::unlink(ruta.constData());
        ASSERT_TRUE(c.crear());
        const auto visto = EnHijo([&] { return AbrirYContar(pty.path); });
        ASSERT_TRUE(visto.has_value()) << "the check hung or failed";
        EXPECT_EQ(*visto, QByteArray::number(static_cast<int>(SerialRefusal::InUse)) + "\n0\n" + ruta);
        const auto liveLock = EnHijo([&] {
            const SerialLock l = liveSerialLock(pty.path);
            return QByteArray(l.irregular ? "irregular " : "regular ") + QFile::encodeName(l.file);
        });
        ASSERT_TRUE(liveLock.has_value()) << "the check hung or failed";
        EXPECT_EQ(*liveLock, "irregular " + ruta);
        const auto diagnosis = EnHijo([&] {
            const SerialDiagnosis d = diagnoseSerialDevice(pty.path, QStringLiteral("fallback"));
            return QByteArray::number(static_cast<int>(d.cause)) + ' ' + d.system.toUtf8();
        });
        ASSERT_TRUE(diagnosis.has_value()) << "the check hung or failed";
        EXPECT_EQ(*diagnosis, QByteArray::number(static_cast<int>(SerialRefusal::InUse)) + ' ' + ruta);
        struct stat st {};
        EXPECT_EQ(::lstat(ruta.constData(), &st), 0);  // left alone
    }
    ::unlink(ruta.constData());
}

// Holders that hold nothing: a zombie (ended, not yet reaped), and this very
// process in the serial port class's own lock; the port opens.
TEST(SerialPortCause, AZombieOrThisProcessHoldsNothing)
{
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    const QString fichero = serialPortLockFile(pty.path);
    ASSERT_FALSE(fichero.isEmpty());
    const Borrar limpieza{fichero};
    const QString carpeta = QFileInfo(fichero).path();
    const pid_t zombi = ::fork();
    if (zombi == 0)
        ::_exit(0);
    ASSERT_GT(zombi, 0);
    // Not reaped yet: wait until it is a zombie.
    for (int i = 0; i < 200; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(zombi));
        if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z "))
            break;
        ::usleep(10000);
    }
    struct Caso {
        const char* que;
        qint64 pid;
    };
    for (const Caso& c : {Caso{"zombie", zombi}, Caso{"this process", QCoreApplication::applicationPid()}}) {
        SCOPED_TRACE(c.que);
        EscribirCerrojo(fichero, QByteArray::number(c.pid) + '\n' + QCoreApplication::applicationName().toUtf8() +
                                     '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
        EXPECT_EQ(liveSerialLock(pty.path, {carpeta}).pid, 0);
        EXPECT_EQ(serialLockHolder(pty.path, {carpeta}).cause, SerialRefusal::Other);
        const SerialDiagnosis visto = diagnoseSerialDevice(pty.path, QStringLiteral("fallback"), {carpeta});
        EXPECT_NE(visto.cause, SerialRefusal::InUse);
        EXPECT_NE(visto.holderPid, c.pid);
        QSerialPort port;
        SerialDiagnosis d;
        EXPECT_TRUE(openSerialPort(port, pty.path, &d)) << serialRefusalReason(d, kPalabras).toStdString();
        port.close();
        QFile::remove(fichero);
    }
    ::waitpid(zombi, nullptr, 0);
}

// The port's own lock file in the way: one left by root whose process has gone,
// that this user cannot remove, and a fresh one that names no process. The
// user is told the file and what to do with it.
TEST(SerialPortCause, ALockFileThatCannotGoIsNamed)
{
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    if (::getuid() == 0) {
        ASSERT_EQ(::chmod(pty.path.toLocal8Bit().constData(), 0666), 0);
    }
    const QString fichero = serialPortLockFile(pty.path);
    ASSERT_FALSE(fichero.isEmpty());
    const Borrar limpieza{fichero};
    struct stat carpeta {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(fichero).path()).constData(), &carpeta), 0);

    const pid_t ido = ::fork();
    if (ido == 0)
        ::_exit(0);
    ::waitpid(ido, nullptr, 0);
    struct Caso {
        const char* que;
        QByteArray contenido;
        bool comoNadie;
        SerialRefusal causa;
        QString texto;
    };
    const Caso casos[] = {
        {"left by root, its process gone", QByteArray::number(ido) + "\nsome-program\nhost\n", true,
         SerialRefusal::StaleLock, QStringLiteral("stale lock ") + fichero + QStringLiteral(": remove it")},
        {"fresh, naming no process", "not a process\n", false, SerialRefusal::BadLock,
         QStringLiteral("lock ") + fichero + QStringLiteral(" names no process: remove it")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // A file this user cannot remove is left by root (as the tests run in
        // CI) in a sticky folder.
        if (c.comoNadie && ::getuid() != 0)
            continue;
        if (c.comoNadie) {
            ASSERT_TRUE(carpeta.st_mode & S_ISVTX) << "the lock folder is not sticky";
        }
        EscribirCerrojo(fichero, c.contenido);
        ASSERT_EQ(::chmod(QFile::encodeName(fichero).constData(), 0644), 0);
        const auto visto = EnHijo(
            [&] {
                QSerialPort port;
                SerialDiagnosis d;
                if (openSerialPort(port, pty.path, &d))
                    return QByteArray("open");
                return QByteArray::number(static_cast<int>(d.cause)) + '\n' + serialRefusalReason(d, kPalabras).toUtf8();
            },
            c.comoNadie);
        ASSERT_TRUE(visto.has_value());
        EXPECT_EQ(*visto, QByteArray::number(static_cast<int>(c.causa)) + '\n' + c.texto.toUtf8());
        EXPECT_TRUE(Intacto(fichero, c.contenido));
        QFile::remove(fichero);
    }
}
