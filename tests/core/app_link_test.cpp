// The real main program's link to the meters from start to end: a port it
// opened is let go when the serial line's settings change and when the program
// ends (no lock file left, no exclusive mode kept), so another opener of the
// same device (the relay tool, the next copy of the program) gets it.
#include "app/program_hooks.h"
#include "comms/meter_link.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/serial_port_cause.h"
#include "records/main_window.h"
#include "settings/settings_dialog.h"
#include "simulated_meter.h"
#include "support/fixtures/program_folder.h"
#include "support/foreign_serial_lock.h"
#include "support/fixtures/test_database.h"
#include "support/program_run.h"
#include "support/scripted_dialogs.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSerialPort>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

using namespace quelvo;

namespace {

// Another program's opening of the device: true when it got the port.
bool OtroAbre(const QString& dispositivo)
{
    QSerialPort otro(dispositivo);
    const bool abierto = otro.open(QIODevice::ReadWrite);
    otro.close();
    return abierto;
}

}  // namespace

TEST(ProgramLink, PortAndSocketAreLetGoWhenTheSerialSettingsChangeAndAtTheEnd)
{
    constexpr int kCom = 7;
    test::SimulatedMeter meter(1, 7315);
    const quint16 puertoTcp = meter.listenTcpRtu();
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    test::CarpetaPrograma carpeta(bd.fichero(), {QStringLiteral("IDIOMA01.TXT")});
    ASSERT_TRUE(carpeta.ok()) << carpeta.error().toStdString();
    const QString pty = meter.openPty();
    ASSERT_TRUE(carpeta.AjustesConMedidor(pty, kCom));

    test::ScriptedDialogs dialogs;
    ASSERT_TRUE(test::ArrancarPrograma(carpeta.raiz(), QStringLiteral("quelvo_core_link")))
        << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    platform::setTimeScale(50);
    comms::Enlace& enlace = comms::enlace();

    // The program holds the port: nobody else gets it.
    ASSERT_TRUE(enlace.ABRE_PUERTO_Serie(kCom, QStringLiteral("9600,N,8,1")));
    EXPECT_FALSE(OtroAbre(pty));

    // The serial line's settings change in the program's settings dialog: the
    // port is let go, and the next exchange opens it afresh.
    {
        settings::FrmConfigPro ajustes;
        ajustes.ChkDTR->setChecked(!ajustes.ChkDTR->isChecked());
        ajustes.CmdFichaEquipo[1]->click();
    }
    EXPECT_FALSE(enlace.SerieAbierta());
    EXPECT_FALSE(QFileInfo::exists(platform::serialPortLockFile(pty)));  // no lock file of its own left
    EXPECT_TRUE(OtroAbre(pty));
    ASSERT_TRUE(enlace.ABRE_PUERTO_Serie(kCom, QStringLiteral("9600,N,8,1")));
    EXPECT_FALSE(OtroAbre(pty));
    ASSERT_TRUE(enlace.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), puertoTcp, false));

    // The user closes the main window: the program ends, and with it the link.
    auto* principal = test::VentanaAbierta<records::FrmFichas>();
    ASSERT_NE(principal, nullptr);
    principal->close();
    EXPECT_EQ(core::programa().Saliendo, 1);
    EXPECT_FALSE(enlace.SerieAbierta());
    EXPECT_FALSE(enlace.SocketConectado());
    EXPECT_FALSE(QFileInfo::exists(platform::serialPortLockFile(pty)));  // no lock file left behind
    EXPECT_TRUE(OtroAbre(pty));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();

    test::TerminarPrograma();
}

// The program ended from outside: at logout (SIGTERM), by Ctrl+C (SIGINT) or by
// its terminal closing (SIGHUP), at rest or in the middle of an exchange's wait.
// It lets the port go as its own exit does, so the next program gets the line
// of a pseudo-terminal meter that stays up; at rest it shuts down in order (exit
// status 128 plus the signal), in a wait it ends by the signal itself.
TEST(ProgramLink, AProgramEndedByASignalLetsThePortGo)
{
    struct Caso {
        int senal;
        const char* modo;
    };
    for (const Caso& c : {Caso{SIGTERM, "rest"}, Caso{SIGINT, "rest"}, Caso{SIGHUP, "rest"}, Caso{SIGTERM, "wait"},
                          Caso{SIGINT, "wait"}}) {
        SCOPED_TRACE(std::string(strsignal(c.senal)) + " at " + c.modo);
        test::SimulatedMeter meter(1, 7315);
        test::BaseDatosPrueba bd;
        ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
        test::CarpetaPrograma carpeta(bd.fichero(), {QStringLiteral("IDIOMA01.TXT")});
        ASSERT_TRUE(carpeta.ok()) << carpeta.error().toStdString();
        const QString pty = meter.openPty();
        ASSERT_TRUE(carpeta.AjustesConMedidor(pty, 7));
        // A price the program's end writes back (as 0.125000).
        ASSERT_TRUE(platform::iniWrite(carpeta.ini(), QStringLiteral("TARIFASP"), QStringLiteral("T1"),
                                       QStringLiteral("0.125")));

        QProcess p;
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QStringLiteral(QUELVO_SIGNAL_CHILD), {carpeta.raiz(), QString::fromLatin1(c.modo)});
        ASSERT_TRUE(p.waitForStarted(10000));
        QByteArray salida;
        QEventLoop espera;
        QObject::connect(&p, &QProcess::readyReadStandardOutput, &espera, [&] {
            salida += p.readAllStandardOutput();
            if (salida.contains('\n'))
                espera.quit();
        });
        QObject::connect(&p, &QProcess::finished, &espera, &QEventLoop::quit);
        QTimer::singleShot(60000, &espera, &QEventLoop::quit);
        espera.exec();
        ASSERT_EQ(salida.trimmed(), "READY") << p.readAllStandardError().toStdString();
        EXPECT_TRUE(test::DispositivoExclusivo(pty));  // the program holds the line
        EXPECT_FALSE(OtroAbre(pty));

        ::kill(static_cast<pid_t>(p.processId()), c.senal);
        ASSERT_TRUE(p.waitForFinished(30000));
        if (std::string(c.modo) == "rest") {
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAllStandardError().toStdString();
            EXPECT_EQ(p.exitCode(), 128 + c.senal);
        } else {
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);  // ended by the signal
        }
        EXPECT_FALSE(test::DispositivoExclusivo(pty));  // exclusive mode and lock let go
        EXPECT_EQ(platform::liveSerialLock(pty).pid, 0);
        EXPECT_TRUE(OtroAbre(pty));
        // Its settings kept as its own exit keeps them.
        EXPECT_EQ(platform::iniRead(carpeta.ini(), QStringLiteral("TARIFASP"), QStringLiteral("T1")),
                  QStringLiteral("0.125000"));
    }
}
