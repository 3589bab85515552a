// Why a serial device would not open, asked of the system: a missing device, a
// device held in exclusive mode or with flock(), one refused to the user, and
// lock entries of live, dead and zombie processes and kernel threads, of this
// process, under any name of the device (its links under /dev too), and entries
// that cannot be lock files: no regular file, too large, unreadable. The
// refusals of the device itself are met as an ordinary user: when the tests run
// as root, a child process takes user nobody.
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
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

// A device folder of the test's own for a pseudo-terminal line: nodes with a
// device number and links made in it as root may, as udev makes them.
struct CarpetaDev {
    Pty pty;
    QTemporaryDir raiz;
    QDir dev{raiz.path()};
    struct stat linea {};  // the line's, its device number st_rdev
    CarpetaDev() { ::stat(QFile::encodeName(pty.path).constData(), &linea); }
    bool valida() const { return !pty.path.isEmpty() && raiz.isValid() && linea.st_rdev != 0; }
    // "major:minor" of the line, as /dev/char names it.
    QString numeros() const { return QStringLiteral("%1:%2").arg(::major(linea.st_rdev)).arg(::minor(linea.st_rdev)); }
    bool nodo(const QString& nombre, dev_t numero) const
    {
        return ::mknod(QFile::encodeName(dev.filePath(nombre)).constData(), S_IFCHR | 0660, numero) == 0;
    }
    bool enlace(const QString& destino, const QString& nombre) const
    {
        return ::symlink(QFile::encodeName(destino).constData(), QFile::encodeName(dev.filePath(nombre)).constData()) ==
               0;
    }
};

// `trabajo` run in a child process (as user nobody when `comoNadie`), that an
// alarm ends should it hang: what it wrote back, or nothing when it did not end
// by itself within `segundos` or ended with an exception (out of memory).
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
            try {
                const QByteArray salida = trabajo();
                texto.assign(salida.constData(), static_cast<std::size_t>(salida.size()));
                return true;
            } catch (...) {
                return false;  // never back into the test in the child
            }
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

// An entry this test made in a system folder (a file, a pipe, a socket, an
// empty folder), removed at the end of its scope however the test ends.
struct Borrar {
    QString ruta;
    ~Borrar()
    {
        if (!ruta.isEmpty())
            std::remove(QFile::encodeName(ruta).constData());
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

const SerialRefusalWords kPalabras{QStringLiteral("no such device"),
                                   QStringLiteral("permission denied to user"),
                                   QStringLiteral("add the user to group %1 and log in again"),
                                   QStringLiteral("in use"),
                                   QStringLiteral("process"),
                                   QStringLiteral("in group %1 but not in this login: log in again"),
                                   QStringLiteral("stale lock %1: remove it"),
                                   QStringLiteral("lock %1 names no process: remove it"),
                                   QStringLiteral("%1 is no lock: remove it"),
                                   QStringLiteral("lock %1 names a kernel thread: remove it"),
                                   QStringLiteral("a running program holds lock %1, maybe the line's: end it")};

// Whether process 2 is kthreadd, a kernel thread (as this system shows it).
bool KthreaddEsElDos()
{
    QFile kthreadd(QStringLiteral("/proc/2/comm"));
    return kthreadd.open(QIODevice::ReadOnly) && kthreadd.readAll().trimmed() == "kthreadd";
}

// A process that has gone (ended and reaped): its number.
pid_t ProcesoIdo()
{
    const pid_t ido = ::fork();
    if (ido == 0)
        ::_exit(0);
    ::waitpid(ido, nullptr, 0);
    return ido;
}

// `trabajo` in a child as user nobody (as this user when the test is not root),
// the device opened by everyone: what it wrote back.
std::optional<QByteArray> ComoNadie(const QString& dispositivo, const std::function<QByteArray()>& trabajo)
{
    if (::getuid() == 0 && ::chmod(QFile::encodeName(dispositivo).constData(), 0666) != 0)
        return std::nullopt;
    return EnHijo(trabajo, true);
}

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
    EXPECT_EQ(d.holderName, test::NombreDeEsteProceso());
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
    // A group's or user's name that a shell would split or act on is quoted for
    // it, so the command pasted runs usermod alone, with the names as they are.
    struct Citado {
        const char* grupo;
        const char* comoSeEscribe;
    };
    for (const Citado& c : {Citado{"serial users", "'serial users'"}, Citado{"x;echo hi", "'x;echo hi'"},
                            Citado{"$(id)", "'$(id)'"}, Citado{"it's", "'it'\\''s'"},
                            Citado{"grupo-ñ", "'grupo-ñ'"}, Citado{"a.b_c-d", "a.b_c-d"}}) {
        SCOPED_TRACE(c.grupo);
        d.group = QString::fromUtf8(c.grupo);
        d.groupStep = GroupStep::Join;
        EXPECT_TRUE(serialRefusalReason(d, kPalabras)
                        .endsWith(QStringLiteral(" (sudo usermod -aG ") + QString::fromUtf8(c.comoSeEscribe) +
                                  QLatin1Char(' ') + user + QStringLiteral(")")))
            << serialRefusalReason(d, kPalabras).toStdString();
    }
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
    constexpr unsigned kRoot = 0;
    struct Caso {
        const char* que;
        unsigned mode;
        unsigned owner;
        unsigned gid;
        QList<unsigned> listados;
        QList<unsigned> sesion;
        GroupStep paso;
        const char* grupo;
    };
    const Caso casos[] = {
        {"640 device: the group may only read", 0640, kRoot, kDialout, {kUsuario}, {kUsuario}, GroupStep::None, ""},
        {"660 device, user not in the group", 0660, kRoot, kDialout, {kUsuario}, {kUsuario}, GroupStep::Join,
         "dialout"},
        {"660 device, user listed but not in this login", 0660, kRoot, kDialout, {kUsuario, kDialout}, {kUsuario},
         GroupStep::LogInAgain, "dialout"},
        {"660 device, user in the group already", 0660, kRoot, kDialout, {kUsuario, kDialout}, {kUsuario, kDialout},
         GroupStep::None, ""},
        {"666 device still refused", 0666, kRoot, kDialout, {kUsuario}, {kUsuario}, GroupStep::None, ""},
        {"666 device of group root still refused", 0666, kRoot, 0, {kUsuario}, {kUsuario}, GroupStep::None, ""},
        {"660 device of group root", 0660, kRoot, 0, {kUsuario}, {kUsuario}, GroupStep::None, ""},
        {"600 device", 0600, kRoot, kDialout, {kUsuario}, {kUsuario}, GroupStep::None, ""},
        {"620 device (a terminal's)", 0620, kRoot, kDialout, {kUsuario}, {kUsuario}, GroupStep::None, ""},
        // The owner's bits apply to its owner, whatever his groups.
        {"060 device the user owns", 0060, kUsuario, kDialout, {kUsuario}, {kUsuario}, GroupStep::None, ""},
        {"060 device the user owns, listed in its group", 0060, kUsuario, kDialout, {kUsuario, kDialout},
         {kUsuario}, GroupStep::None, ""},
        {"660 device another user owns", 0660, kUsuario + 1, kDialout, {kUsuario}, {kUsuario}, GroupStep::Join,
         "dialout"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        DeviceAccessFacts f;
        f.mode = 020000 | c.mode;  // a character device
        f.owner = c.owner;
        f.uid = kUsuario;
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
    f.uid = kUsuario;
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
    // Another opener of the line, before any port: no flock(), so it keeps no
    // one off; through it the line's exclusive mode is read.
    test::DescriptorAjeno otro(pty.path);
    ASSERT_TRUE(otro.ok());
    {
        test::FlockAjeno ajeno(pty.path);
        ASSERT_TRUE(ajeno.ok());
        QSerialPort port;
        SerialDiagnosis d;
        EXPECT_FALSE(openSerialPort(port, pty.path, &d));
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(d.cause, SerialRefusal::InUse);
        EXPECT_EQ(d.holderPid, ajeno.pid());
        EXPECT_EQ(d.holderName, test::NombreDeEsteProceso());
        EXPECT_EQ(serialRefusalReason(d, kPalabras),
                  QStringLiteral("in use (") + test::NombreDeEsteProceso() + QStringLiteral(", process ") +
                      QString::number(ajeno.pid()) + QStringLiteral(")"));
        // The device is not left in exclusive mode, and no lock file stays behind.
        EXPECT_FALSE(otro.Exclusivo());
        EXPECT_FALSE(QFileInfo::exists(serialPortLockFile(pty.path)));
        // Asked after a refusal, the diagnosis tells the same holder.
        const SerialDiagnosis visto = diagnoseSerialDevice(pty.path, QStringLiteral("fallback"), {});
        EXPECT_EQ(visto.cause, SerialRefusal::InUse);
        EXPECT_EQ(visto.holderPid, ajeno.pid());
    }
    QSerialPort port;
    SerialDiagnosis d;
    ASSERT_TRUE(openSerialPort(port, pty.path, &d)) << serialRefusalReason(d, kPalabras).toStdString();
    EXPECT_TRUE(otro.FlockFalla());
    EXPECT_TRUE(otro.Exclusivo());
    {
        test::FlockAjeno tarde(pty.path);
        EXPECT_FALSE(tarde.ok());
    }  // ended: a child holds what it inherited
    port.close();
    EXPECT_FALSE(otro.FlockFalla());
    EXPECT_FALSE(otro.Exclusivo());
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

// A lock entry that is no regular file (a pipe, a link to a device, a folder, a
// socket) is no lock file, and would keep whoever reads it waiting: the port is
// refused at once, the entry named as no lock file with who may remove it, and
// left alone. Run in a child that an alarm ends.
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
    const auto enchufe = [&] {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un dir {};
        dir.sun_family = AF_UNIX;
        if (s < 0 || static_cast<size_t>(ruta.size()) >= sizeof dir.sun_path)
            return false;
        std::memcpy(dir.sun_path, ruta.constData(), static_cast<size_t>(ruta.size()));
        const bool hecho = ::bind(s, reinterpret_cast<const sockaddr*>(&dir), sizeof dir) == 0;
        ::close(s);
        return hecho;
    };
    const Caso casos[] = {
        {"a pipe", [&] { return ::mkfifo(ruta.constData(), 0666) == 0; }},
        {"a link to /dev/ptmx", [&] { return ::symlink("/dev/ptmx", ruta.constData()) == 0; }},
        {"a folder", [&] { return ::mkdir(ruta.constData(), 0755) == 0; }},
        {"a socket", enchufe},
    };
    const QByteArray noEsCerrojo = QByteArray::number(static_cast<int>(SerialRefusal::NotALock));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        std::remove(ruta.constData());
        ASSERT_TRUE(c.crear());
        const auto visto = EnHijo([&] {
            QSerialPort port;
            SerialDiagnosis d;
            if (openSerialPort(port, pty.path, &d))
                return QByteArray("open");
            return QByteArray::number(static_cast<int>(d.cause)) + '\n' + QByteArray::number(d.holderPid) + '\n' +
                   serialRefusalReason(d, kPalabras).toUtf8();
        });
        ASSERT_TRUE(visto.has_value()) << "the check hung or failed";
        EXPECT_EQ(*visto, noEsCerrojo + "\n0\n" + ruta + " is no lock: remove it");
        const auto liveLock = EnHijo([&] {
            const SerialLock l = liveSerialLock(pty.path);
            return QByteArray(l.kind == SerialLock::Kind::Irregular ? "irregular " : "other ") +
                   QFile::encodeName(l.file);
        });
        ASSERT_TRUE(liveLock.has_value()) << "the check hung or failed";
        EXPECT_EQ(*liveLock, "irregular " + ruta);
        const auto diagnosis = EnHijo([&] {
            const SerialDiagnosis d = diagnoseSerialDevice(pty.path, QStringLiteral("fallback"));
            return QByteArray::number(static_cast<int>(d.cause)) + ' ' + d.system.toUtf8();
        });
        ASSERT_TRUE(diagnosis.has_value()) << "the check hung or failed";
        EXPECT_EQ(*diagnosis, noEsCerrojo + ' ' + ruta);
        struct stat st {};
        EXPECT_EQ(::lstat(ruta.constData(), &st), 0);  // left alone
    }
    std::remove(ruta.constData());
}

// Holders that hold nothing: a zombie (ended, not yet reaped), a kernel thread
// (kthreadd, where this system shows it as process 2), and this very process in
// the serial port class's own lock; the port opens.
TEST(SerialPortCause, AZombieAKernelThreadOrThisProcessHoldsNothing)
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
    std::vector<Caso> casos = {{"zombie", zombi}, {"this process", QCoreApplication::applicationPid()}};
    const bool hayKthreadd = KthreaddEsElDos();
    if (hayKthreadd)
        casos.push_back({"kernel thread", 2});
    for (const Caso& c : casos) {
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
    // A kernel thread in another program's classic lock, under another name of
    // the line: no holder; the file, not the port's own, is left as it was.
    if (hayKthreadd) {
        const QString otro = QDir(carpeta).filePath(QStringLiteral("LCK..") + QFileInfo(pty.path).fileName());
        const Borrar sinOtro{otro};
        const QByteArray clasico = QByteArray("2").rightJustified(10, ' ') + '\n';
        EscribirCerrojo(otro, clasico);
        EXPECT_EQ(liveSerialLock(pty.path, {carpeta}).kind, SerialLock::Kind::None);
        QSerialPort port;
        SerialDiagnosis d;
        EXPECT_TRUE(openSerialPort(port, pty.path, &d)) << serialRefusalReason(d, kPalabras).toStdString();
        port.close();
        EXPECT_TRUE(Intacto(otro, clasico));
    }
}

// The port's own lock file in the way: one left by root whose process has gone,
// or that names a kernel thread (no program), that this user cannot remove, and
// a fresh one that names no process. The user is told the file and what to do
// with it.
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
    std::vector<Caso> casos = {
        {"left by root, its process gone", QByteArray::number(ido) + "\nsome-program\nhost\n", true,
         SerialRefusal::StaleLock, QStringLiteral("stale lock ") + fichero + QStringLiteral(": remove it")},
        {"fresh, naming no process", "not a process\n", false, SerialRefusal::BadLock,
         QStringLiteral("lock ") + fichero + QStringLiteral(" names no process: remove it")},
    };
    if (KthreaddEsElDos())
        casos.push_back({"left by root, naming a kernel thread", "2\nkthreadd\nhost\n", true, SerialRefusal::KernelLock,
                         QStringLiteral("lock ") + fichero + QStringLiteral(" names a kernel thread: remove it")});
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

// The names a lock file may give a line, found under a device folder of the
// test's own (a node with the line's device number and links to it as udev
// makes them, made as root may): each as its last part and as its path with
// "/" made "_", whichever name the line was given. A link that leads out of the
// folder, a folder link and another device's links add nothing.
TEST(SerialPortCause, EveryNameUnderTheDeviceFolderNamesTheLine)
{
    CarpetaDev carpeta;
    ASSERT_TRUE(carpeta.valida());
    const Pty& pty = carpeta.pty;
    const QTemporaryDir& raiz = carpeta.raiz;
    const QDir& dev = carpeta.dev;
    struct stat nulo {};
    ASSERT_EQ(::stat("/dev/null", &nulo), 0);
    if (!carpeta.nodo(QStringLiteral("ttyUSB0"), carpeta.linea.st_rdev))
        GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
    ASSERT_TRUE(carpeta.nodo(QStringLiteral("ttyS0"), nulo.st_rdev));  // another device
    ASSERT_TRUE(dev.mkpath(QStringLiteral("serial/by-id")) && dev.mkpath(QStringLiteral("serial/by-path")) &&
                dev.mkpath(QStringLiteral("char")));
    const QString usb = QStringLiteral("usb-FTDI_FT232R_USB_UART_A1-if00-port0");
    const QString pci = QStringLiteral("pci-0000:00:14.0-usb-0:2:1.0-port0");
    const QString numeros = carpeta.numeros();
    ASSERT_TRUE(carpeta.enlace(QStringLiteral("../../ttyUSB0"), QStringLiteral("serial/by-id/") + usb));
    ASSERT_TRUE(carpeta.enlace(QStringLiteral("../../ttyUSB0"), QStringLiteral("serial/by-path/") + pci));
    ASSERT_TRUE(carpeta.enlace(QStringLiteral("../ttyUSB0"), QStringLiteral("char/") + numeros));
    ASSERT_TRUE(carpeta.enlace(QStringLiteral("../../ttyS0"), QStringLiteral("serial/by-id/usb-Other_B2-if00-port0")));
    ASSERT_TRUE(carpeta.enlace(pty.path, QStringLiteral("ttyOut")));             // leads out of the folder
    ASSERT_TRUE(carpeta.enlace(QStringLiteral(".."), QStringLiteral("serial/by-id/up")));  // folder links: never walked
    ASSERT_TRUE(carpeta.enlace(QStringLiteral("serial"), QStringLiteral("serial-too")));

    const QStringList enLaCarpeta = {QStringLiteral("LCK..") + numeros,
                                     QStringLiteral("LCK..char_") + numeros,
                                     QStringLiteral("LCK..") + pci,
                                     QStringLiteral("LCK..serial_by-id_") + usb,
                                     QStringLiteral("LCK..serial_by-path_") + pci,
                                     QStringLiteral("LCK..ttyUSB0"),
                                     QStringLiteral("LCK..") + usb};
    QString linea5 = pty.path.mid(5);
    linea5.replace(QLatin1Char('/'), QLatin1Char('_'));
    QStringList comoLinea = enLaCarpeta;
    comoLinea << QStringLiteral("LCK..") + linea5 << QStringLiteral("LCK..") + QFileInfo(pty.path).fileName();
    comoLinea.sort();
    QStringList comoEnlace = enLaCarpeta;
    comoEnlace.sort();
    EXPECT_EQ(serialLockNames(pty.path, raiz.path()), comoLinea);
    EXPECT_EQ(serialLockNames(dev.filePath(QStringLiteral("serial/by-id/") + usb), raiz.path()), comoEnlace);

    // A live process's lock under a link's path form keeps the line given by
    // another link; another device's link name does not.
    QTemporaryDir cerrojos;
    ASSERT_TRUE(cerrojos.isValid());
    Vivo titular;
    ASSERT_GT(titular.pid, 0);
    const QString suyo = QDir(cerrojos.path()).filePath(QStringLiteral("LCK..serial_by-id_") + usb);
    EscribirCerrojo(suyo, QByteArray::number(titular.pid) + '\n');
    const SerialLock l = liveSerialLock(dev.filePath(QStringLiteral("serial/by-path/") + pci), {cerrojos.path()},
                                        raiz.path());
    EXPECT_EQ(l.kind, SerialLock::Kind::Live);
    EXPECT_EQ(l.pid, titular.pid);
    EXPECT_EQ(l.file, suyo);
    ASSERT_TRUE(QFile::rename(suyo, QDir(cerrojos.path()).filePath(QStringLiteral("LCK..usb-Other_B2-if00-port0"))));
    EXPECT_EQ(liveSerialLock(pty.path, {cerrojos.path()}, raiz.path()).kind, SerialLock::Kind::None);
}

// A device folder with far more entries than a host's usually has (disk links
// by the tens of thousands, read before any folder under it): every lock name is
// placed, so only a lock of the line keeps it; an empty lock entry of no device,
// or another adapter's live lock under its stable names, leaves it free. Where
// the walk stops at its bound (a small one given here), the stable names under
// its folder "serial" have been looked at first: a lock under one of the line's
// keeps it as ever, and another adapter's, met and found leading elsewhere,
// does not. A live process's lock under a name the walk never met may be this
// line's: it keeps the line, named with its holder, rather than be missed; an
// entry under such a name that names no live process holds nothing.
TEST(SerialPortCause, AFullDeviceFolderPlacesEveryLockNameAndRefusesOnlyALiveLockItCannotPlace)
{
    CarpetaDev carpeta;
    ASSERT_TRUE(carpeta.valida());
    const QDir& dev = carpeta.dev;
    const QString dispositivo = dev.filePath(QStringLiteral("ttyUSB0"));
    struct stat nulo {};
    ASSERT_EQ(::stat("/dev/null", &nulo), 0);
    if (!carpeta.nodo(QStringLiteral("ttyUSB0"), carpeta.linea.st_rdev))
        GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
    ASSERT_TRUE(carpeta.nodo(QStringLiteral("ttyS0"), nulo.st_rdev));  // another adapter's
    constexpr int kDeMas = 25000;
    static_assert(kDeMas < kSerialDeviceEntries);
    for (int i = 0; i < kDeMas; ++i) {
        const int fd = ::open(QFile::encodeName(dev.filePath(QStringLiteral("disk%1").arg(i))).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ::close(fd);
    }
    ASSERT_TRUE(dev.mkpath(QStringLiteral("serial/by-id")) && dev.mkpath(QStringLiteral("char")));
    const QString usb = QStringLiteral("usb-FTDI_FT232R_USB_UART_A1-if00-port0");
    const QString otroUsb = QStringLiteral("usb-Other_B2-if00-port0");
    const QString numeros = carpeta.numeros();
    ASSERT_TRUE(carpeta.enlace(QStringLiteral("../../ttyUSB0"), QStringLiteral("serial/by-id/") + usb));
    ASSERT_TRUE(carpeta.enlace(QStringLiteral("../../ttyS0"), QStringLiteral("serial/by-id/") + otroUsb));
    ASSERT_TRUE(carpeta.enlace(QStringLiteral("../ttyUSB0"), QStringLiteral("char/") + numeros));

    const QStringList nombres = serialLockNames(dispositivo, carpeta.raiz.path());
    for (const QString& n : {QStringLiteral("serial_by-id_") + usb, usb, QStringLiteral("char_") + numeros})
        EXPECT_TRUE(nombres.contains(QStringLiteral("LCK..") + n)) << n.toStdString() << ": "
                                                                   << nombres.join(' ').toStdString();

    QTemporaryDir cerrojos;
    ASSERT_TRUE(cerrojos.isValid());
    Vivo titular;
    ASSERT_GT(titular.pid, 0);
    const qint64 ido = ProcesoIdo();
    // Entries a walk this short leaves out: it stops within the folder itself,
    // after the stable names, and never reaches "char" under it.
    constexpr int kPocas = 64;
    static_assert(kPocas < kDeMas);
    enum class Entrada { Vivo, Ido, Vacia, Carpeta };
    struct Caso {
        const char* que;
        int entradas;    // of the device folder looked through
        QString nombre;  // after "LCK.."
        Entrada entrada;
        SerialLock::Kind kind;
    };
    const QString estable = QStringLiteral("serial_by-id_") + usb;
    const QString ajeno = QStringLiteral("serial_by-id_") + otroUsb;
    const QString deCaracter = QStringLiteral("char_") + numeros;
    const QString ninguno = QStringLiteral("ttyS9");  // no device's
    const Caso casos[] = {
        {"an empty entry of no device", kSerialDeviceEntries, ninguno, Entrada::Vacia, SerialLock::Kind::None},
        {"a stale lock of no device", kSerialDeviceEntries, ninguno, Entrada::Ido, SerialLock::Kind::None},
        {"a live lock of no device", kSerialDeviceEntries, ninguno, Entrada::Vivo, SerialLock::Kind::None},
        {"another adapter's live lock under its stable name's path", kSerialDeviceEntries, ajeno, Entrada::Vivo,
         SerialLock::Kind::None},
        {"another adapter's live lock under its stable name's last part", kSerialDeviceEntries, otroUsb,
         Entrada::Vivo, SerialLock::Kind::None},
        {"a live lock under the line's stable name", kSerialDeviceEntries, estable, Entrada::Vivo,
         SerialLock::Kind::Live},
        {"a live lock under a name of the line beyond the disks", kSerialDeviceEntries, deCaracter, Entrada::Vivo,
         SerialLock::Kind::Live},
        {"past the bound, a live lock under the line's stable name's path", kPocas, estable, Entrada::Vivo,
         SerialLock::Kind::Live},
        {"past the bound, a live lock under the line's stable name's last part", kPocas, usb, Entrada::Vivo,
         SerialLock::Kind::Live},
        {"past the bound, a folder under the line's stable name", kPocas, estable, Entrada::Carpeta,
         SerialLock::Kind::Irregular},
        {"past the bound, another adapter's live lock under its stable name", kPocas, ajeno, Entrada::Vivo,
         SerialLock::Kind::None},
        {"past the bound, a live lock under a name of the line never met", kPocas, deCaracter, Entrada::Vivo,
         SerialLock::Kind::Unsure},
        {"past the bound, a live lock under a name never met that may be another line's", kPocas, ninguno,
         Entrada::Vivo, SerialLock::Kind::Unsure},
        {"past the bound, a name never met, its process gone", kPocas, deCaracter, Entrada::Ido,
         SerialLock::Kind::None},
        {"past the bound, a name never met, empty", kPocas, deCaracter, Entrada::Vacia, SerialLock::Kind::None},
        {"past the bound, a name never met, a folder", kPocas, deCaracter, Entrada::Carpeta,
         SerialLock::Kind::None},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const QString fichero = QDir(cerrojos.path()).filePath(QStringLiteral("LCK..") + c.nombre);
        QByteArray contenido;
        switch (c.entrada) {
        case Entrada::Vivo: contenido = QByteArray::number(titular.pid).rightJustified(10, ' ') + '\n'; break;
        case Entrada::Ido: contenido = QByteArray::number(ido).rightJustified(10, ' ') + '\n'; break;
        case Entrada::Vacia:
        case Entrada::Carpeta: break;
        }
        if (c.entrada == Entrada::Carpeta) {
            ASSERT_TRUE(QDir().mkdir(fichero));
        } else {
            EscribirCerrojo(fichero, contenido);
        }
        const SerialLock l = liveSerialLock(dispositivo, {cerrojos.path()}, carpeta.raiz.path(), c.entradas);
        EXPECT_EQ(l.kind, c.kind);
        if (c.kind != SerialLock::Kind::None) {
            EXPECT_EQ(l.file, fichero);
        }
        if (c.kind == SerialLock::Kind::Live || c.kind == SerialLock::Kind::Unsure) {
            EXPECT_EQ(l.pid, titular.pid);
            EXPECT_EQ(l.name, test::NombreDeEsteProceso());
        }
        if (c.entrada == Entrada::Carpeta) {
            ASSERT_TRUE(QDir().rmdir(fichero));
        } else {
            EXPECT_TRUE(Intacto(fichero, contenido));
            ASSERT_TRUE(QFile::remove(fichero));
        }
    }

    // As the user is told it: the entry and the running program that holds it,
    // and what to do.
    SerialDiagnosis d;
    d.cause = SerialRefusal::UnsureLock;
    d.system = QStringLiteral("/var/lock/LCK..char_188:0");
    d.holderPid = 4242;
    d.holderName = QStringLiteral("cu");
    EXPECT_EQ(serialRefusalReason(d, kPalabras),
              QStringLiteral("a running program holds lock /var/lock/LCK..char_188:0 (cu, process 4242), maybe the "
                             "line's: end it"));
}

// A USB adapter named by its stable links under /dev/serial, as udev makes
// them: another program's live lock under a link's last part (as a dial-out
// program writes it) or its path with "/" made "_" (as a terminal program
// does) keeps the line from a port given the plain device, and the other way
// round; the lock is left byte for byte. Links under /dev are made as root only.
TEST(SerialPortCause, ALineHeldUnderItsStableNameIsInUseWhateverNameEachWasGiven)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "links under /dev are made by root only";
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    const QString porId = test::NombreEstableUsb(QStringLiteral("by-id"));
    const QString porRuta = test::NombreEstableUsb(QStringLiteral("by-path"));
    test::EnlacesEnDev enlaces(pty.path, {porId, porRuta});
    ASSERT_TRUE(enlaces.ok()) << std::strerror(errno);
    const auto comoRuta = [](QString n) { return n.replace(QLatin1Char('/'), QLatin1Char('_')); };
    const QString estable = QStringLiteral("/dev/") + porId;
    struct Caso {
        const char* que;
        QString nuestro;
        QString suyo;
    };
    const Caso casos[] = {
        {"ours the device, theirs the by-id link's last part", pty.path, QFileInfo(porId).fileName()},
        {"ours the device, theirs the by-id link's path", pty.path, comoRuta(porId)},
        {"ours the by-id link, theirs the device", estable, comoRuta(pty.path.mid(5))},
        {"ours the by-id link, theirs the by-path link's last part", estable, QFileInfo(porRuta).fileName()},
        {"ours the by-id link, theirs the by-path link's path", estable, comoRuta(porRuta)},
        // Named without "/dev/", as users write it: the device under /dev.
        {"ours the device without /dev/, theirs the by-id link's path", pty.path.mid(5), comoRuta(porId)},
        {"ours the by-id link without /dev/, theirs the device", porId, comoRuta(pty.path.mid(5))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        test::CerrojoAjeno suyo(pty.path, c.suyo);
        ASSERT_TRUE(suyo.ok()) << suyo.fichero().toStdString();
        QSerialPort port;
        SerialDiagnosis d;
        EXPECT_FALSE(openSerialPort(port, c.nuestro, &d));
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(d.cause, SerialRefusal::InUse);
        EXPECT_EQ(d.holderPid, suyo.pid());
        EXPECT_EQ(d.system, suyo.fichero());
        EXPECT_TRUE(suyo.Intacto());
        suyo.Terminar();  // its holder gone, the lock holds nothing
        EXPECT_TRUE(openSerialPort(port, c.nuestro, &d)) << serialRefusalReason(d, kPalabras).toStdString();
        port.close();
    }
}

// What is planted where the serial port class keeps the line's lock file and
// is larger than a lock file ever is: the class would read it whole (a sparse
// file of 1 GB: seconds and as much memory, or an abort). The port is refused
// before, the file named with what to do, and left as it was; checked in a child
// whose address space has no room for the file, that an alarm ends.
TEST(SerialPortCause, AnEntryLargerThanALockFileIsRefusedUnread)
{
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    const QString fichero = serialPortLockFile(pty.path);
    ASSERT_FALSE(fichero.isEmpty());
    const Borrar limpieza{fichero};
    Vivo titular;
    ASSERT_GT(titular.pid, 0);
    struct Caso {
        const char* que;
        qint64 pid;
        qint64 bytes;
    };
    const Caso casos[] = {
        {"1 GB after the number of a process that has gone", ProcesoIdo(), qint64(1) << 30},
        {"a byte more than a lock file holds, after a gone process's number", ProcesoIdo(), kSerialLockFileMax + 1},
        {"4 KB after a live process's number", titular.pid, 4096},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        std::remove(QFile::encodeName(fichero).constData());
        const QByteArray cabeza = QByteArray::number(c.pid) + "\nsome-program\nhost\n";
        {
            QFile f(fichero);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(cabeza), cabeza.size());
            ASSERT_TRUE(f.resize(c.bytes));  // a hole: no room on the disk
        }
        const auto visto = EnHijo(
            [&] {
                // Room for what the process holds and a little more, not for the file.
                QFile statm(QStringLiteral("/proc/self/statm"));
                if (!statm.open(QIODevice::ReadOnly))
                    return QByteArray("no statm");
                const rlim_t tope = static_cast<rlim_t>(statm.readAll().split(' ').value(0).toLongLong() *
                                                        ::sysconf(_SC_PAGESIZE)) +
                                    (rlim_t(256) << 20);
                const rlimit limite{tope, tope};
                if (::setrlimit(RLIMIT_AS, &limite) != 0)
                    return QByteArray("no limit");
                QSerialPort port;
                SerialDiagnosis d;
                if (openSerialPort(port, pty.path, &d))
                    return QByteArray("open");
                return QByteArray::number(static_cast<int>(d.cause)) + '\n' + serialRefusalReason(d, kPalabras).toUtf8();
            },
            false, 5);
        ASSERT_TRUE(visto.has_value()) << "the check ran out of memory or time";
        EXPECT_EQ(*visto, QByteArray::number(static_cast<int>(SerialRefusal::BadLock)) + "\nlock " +
                              QFile::encodeName(fichero) + " names no process: remove it");
        QFile f(fichero);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.size(), c.bytes);
        EXPECT_EQ(f.read(cabeza.size()), cabeza);
    }
}

// A lock file this user may not read (root's, mode 0600, as a holder with
// umask 077 leaves it) may be a live holder's: the line is in use, the file
// named; where the serial port class keeps its lock and under another name of
// the line. The holder is named where the system's lock list names one: with
// flock() on the lock file (as the serial port class holds its own), else on the
// device (as both programs hold a port). Seen as user nobody when the test runs
// as root; any other user sees his own lock file shut to him too (mode 0).
TEST(SerialPortCause, ALockFileThisUserMayNotReadIsInUse)
{
    const bool root = ::getuid() == 0;
    const mode_t sinLeer = root ? 0600 : 0;
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    enum class Toma { Nada, Dispositivo, Cerrojo };
    struct Caso {
        const char* que;
        Toma toma;
    };
    const Caso casos[] = {
        {"a holder with no lock the system lists", Toma::Nada},
        {"a holder with flock() on the device", Toma::Dispositivo},
        {"a holder with flock() on its lock file", Toma::Cerrojo},
    };
    for (const QString& fichero :
         {serialPortLockFile(pty.path),
          QStringLiteral("/tmp/LCK..") + QFileInfo(pty.path).fileName()}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(fichero.toStdString() + ", " + c.que);
            ASSERT_FALSE(fichero.isEmpty());
            const Borrar limpieza{fichero};
            EscribirCerrojo(fichero, QByteArray());
            std::optional<test::FlockAjeno> conFlock;
            std::optional<Vivo> sinFlock;
            qint64 pid = 0;
            if (c.toma == Toma::Nada) {
                pid = sinFlock.emplace().pid;
            } else {
                conFlock.emplace(c.toma == Toma::Dispositivo ? pty.path : fichero);
                ASSERT_TRUE(conFlock->ok());
                pid = conFlock->pid();
            }
            ASSERT_GT(pid, 0);
            const QByteArray contenido = QByteArray::number(pid).rightJustified(10, ' ') + '\n';
            EscribirCerrojo(fichero, contenido);
            ASSERT_EQ(::chmod(QFile::encodeName(fichero).constData(), sinLeer), 0);
            const auto visto = ComoNadie(pty.path, [&] { return AbrirYContar(pty.path); });
            ASSERT_EQ(::chmod(QFile::encodeName(fichero).constData(), 0600), 0);  // for the test to read it back
            ASSERT_TRUE(visto.has_value());
            EXPECT_EQ(*visto, QByteArray::number(static_cast<int>(SerialRefusal::InUse)) + '\n' +
                                  QByteArray::number(c.toma == Toma::Nada ? 0 : pid) + '\n' +
                                  QFile::encodeName(fichero));
            EXPECT_TRUE(Intacto(fichero, contenido));
        }
    }

    // A port of either program opened with umask 077: its lock file unreadable
    // to others, its holder named as the user is told it.
    test::HijoTitular puerto([&] {
        ::umask(077);
        auto* port = new QSerialPort;  // open until the child is ended
        return openSerialPort(*port, pty.path);
    });
    ASSERT_TRUE(puerto.ok());
    const QString fichero = serialPortLockFile(pty.path);
    const Borrar limpieza{fichero};
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fichero).constData(), &st), 0);
    ASSERT_EQ(st.st_mode & 077, 0u);
    if (!root) {
        ASSERT_EQ(::chmod(QFile::encodeName(fichero).constData(), sinLeer), 0);
    }
    const auto visto = ComoNadie(pty.path, [&] {
        QSerialPort port;
        SerialDiagnosis d;
        return openSerialPort(port, pty.path, &d) ? QByteArray("open") : serialRefusalReason(d, kPalabras).toUtf8();
    });
    ASSERT_TRUE(visto.has_value());
    EXPECT_EQ(*visto, "in use (" + test::NombreDeEsteProceso().toUtf8() + ", process " +
                          QByteArray::number(puerto.pid()) + "): " + QFile::encodeName(fichero));
}

// A line held as a port of either program holds it (exclusive mode and
// flock()), its lock file where this user does not see it: the device is busy,
// and the holder is named as the system's lock list tells it; so too where the
// port is named without "/dev/" (never told missing). Seen by a user who is not
// root (root passes the exclusive mode): the test's own, or user nobody when the
// test runs as root.
TEST(SerialPortCause, ABusyLineNamesTheProcessHoldingItsFlock)
{
    Pty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    test::FlockAjeno titular(pty.path, true);
    ASSERT_TRUE(titular.ok());
    for (const QString& nombre : {pty.path, pty.path.mid(5)}) {
        SCOPED_TRACE(nombre.toStdString());
        const auto visto = ComoNadie(pty.path, [&] {
            const SerialDiagnosis d = diagnoseSerialDevice(pty.path, QStringLiteral("fallback"), {});
            QSerialPort port;
            SerialDiagnosis a;
            const bool abierto = openSerialPort(port, nombre, &a);
            return QByteArray::number(static_cast<int>(d.cause)) + ' ' + QByteArray::number(d.holderPid) + '\n' +
                   (abierto ? QByteArray("open") : serialRefusalReason(a, kPalabras).toUtf8());
        });
        ASSERT_TRUE(visto.has_value());
        EXPECT_EQ(*visto, QByteArray::number(static_cast<int>(SerialRefusal::InUse)) + ' ' +
                              QByteArray::number(titular.pid()) + "\nin use (" +
                              test::NombreDeEsteProceso().toUtf8() + ", process " +
                              QByteArray::number(titular.pid()) + "): " + std::strerror(EBUSY));
    }
}
