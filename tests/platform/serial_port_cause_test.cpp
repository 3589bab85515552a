// Why a serial device would not open, asked of the system: a missing device, a
// device held in exclusive mode, one refused to the user, and lock files of live
// and of dead processes. The refusals of the device itself are met as an
// ordinary user: when the tests run as root, a child process takes user nobody.
#include "platform/serial_port_cause.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quelvo::platform;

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
    int tubo[2];
    if (::pipe(tubo) != 0)
        return {};
    const pid_t hijo = ::fork();
    if (hijo == 0) {
        ::close(tubo[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const Visto v = diagnosticar();
        const QByteArray salida = QByteArray::number(static_cast<int>(v.cause)) + '\n' + v.system.toUtf8() + '\n' +
                                  v.user.toUtf8() + '\n' + v.group.toUtf8();
        if (::write(tubo[1], salida.constData(), static_cast<size_t>(salida.size())) < 0)
            ::_exit(3);
        ::_exit(0);
    }
    ::close(tubo[1]);
    QByteArray leido;
    char trozo[512];
    ssize_t n = 0;
    while ((n = ::read(tubo[0], trozo, sizeof trozo)) > 0)
        leido.append(trozo, static_cast<int>(n));
    ::close(tubo[0]);
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    const QList<QByteArray> partes = leido.split('\n');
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
    // where its members may open it; none where they may not either.
    if (::getuid() == 0) {
        EXPECT_FALSE(negado.group.isEmpty());
        EXPECT_EQ(negado.group, QFileInfo(ajeno.path).group());
        ASSERT_EQ(::chmod(ajeno.path.toLocal8Bit().constData(), 0600), 0);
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

    // The serial port class's own lock: process id, program, host.
    EscribirCerrojo(fichero, QByteArray::number(::getpid()) + "\nsome-program\nhost\n");
    d = diagnoseSerialDevice(pty.path, QStringLiteral("fallback"), {vacio.path(), cerrojos.path()});
    EXPECT_EQ(d.cause, SerialRefusal::InUse);
    EXPECT_EQ(d.holderPid, ::getpid());
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    EXPECT_EQ(d.holderName, QString::fromLocal8Bit(comm.readAll()).trimmed());
    EXPECT_EQ(d.system, fichero);

    // Through a link to the device, and with an older lock's padded process id.
    const QString enlace = QDir(vacio.path()).filePath(QStringLiteral("ttyMeter"));
    ASSERT_TRUE(QFile::link(pty.path, enlace));
    EscribirCerrojo(fichero, QByteArray("      ") + QByteArray::number(::getpid()) + "\n");
    d = diagnoseSerialDevice(enlace, QStringLiteral("fallback"), {cerrojos.path()});
    EXPECT_EQ(d.cause, SerialRefusal::InUse);
    EXPECT_EQ(d.holderPid, ::getpid());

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
    const SerialRefusalWords words{QStringLiteral("no such device"), QStringLiteral("permission denied to user"),
                                   QStringLiteral("add the user to group %1 and log in again"),
                                   QStringLiteral("in use"), QStringLiteral("process")};
    const QString user = currentUserName();
    SerialDiagnosis d;
    d.cause = SerialRefusal::Denied;
    d.group = QStringLiteral("uucp");
    EXPECT_EQ(serialRefusalReason(d, words), QStringLiteral("permission denied to user ") + user +
                                                 QStringLiteral(": add the user to group uucp and log in again "
                                                                "(sudo usermod -aG uucp ") +
                                                 user + QStringLiteral(")"));
    // Unknown group: the usual one.
    d.group.clear();
    EXPECT_EQ(serialRefusalReason(d, words), QStringLiteral("permission denied to user ") + user +
                                                 QStringLiteral(": add the user to group dialout and log in again "
                                                                "(sudo usermod -aG dialout ") +
                                                 user + QStringLiteral(")"));
}
