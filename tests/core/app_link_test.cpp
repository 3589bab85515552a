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
#include "display/fake_display_server.h"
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
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <vector>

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

// Sends `senal` to the program while it runs (never to a process group).
void Enviar(const QProcess& p, int senal)
{
    const auto pid = static_cast<pid_t>(p.processId());
    if (pid > 0)
        ::kill(pid, senal);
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
    ASSERT_TRUE(test::ArrancarPrograma(carpeta.raiz()))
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

// The main program as a process of its own on a program folder with a meter on
// COM 7 (a pseudo-terminal), started in one of the modes of the signal child,
// with its settings holding a price its end writes back (as 0.125000).
struct ProgramaAparte {
    test::SimulatedMeter meter{1, 7315};
    test::BaseDatosPrueba bd;
    std::unique_ptr<test::CarpetaPrograma> carpeta;
    QString pty;
    // The line opened by the test before the program takes it: whether the
    // program holds it in exclusive mode is read through it.
    std::unique_ptr<test::DescriptorAjeno> testigo;
    QProcess p;
    int ignorada = 0;  // a signal the program is started with ignored (0: none)

    // Started and READY; false (with the reason) otherwise.
    ::testing::AssertionResult Arrancar(const char* modo, const QProcessEnvironment& entorno =
                                                              QProcessEnvironment::systemEnvironment())
    {
        const ::testing::AssertionResult lanzado = Lanzar(modo, entorno);
        return lanzado ? EsperarListo() : lanzado;
    }

    // Started (READY still to come); false (with the reason) otherwise.
    ::testing::AssertionResult Lanzar(const char* modo, const QProcessEnvironment& entorno)
    {
        if (!bd.ok())
            return ::testing::AssertionFailure() << bd.error().toStdString();
        carpeta = std::make_unique<test::CarpetaPrograma>(bd.fichero(), QStringList{QStringLiteral("IDIOMA01.TXT")});
        if (!carpeta->ok())
            return ::testing::AssertionFailure() << carpeta->error().toStdString();
        pty = meter.openPty();
        testigo = std::make_unique<test::DescriptorAjeno>(pty);
        if (!testigo->ok())
            return ::testing::AssertionFailure() << "line not opened by the test: " << std::strerror(errno);
        if (!carpeta->AjustesConMedidor(pty, 7) ||
            !platform::iniWrite(carpeta->ini(), QStringLiteral("TARIFASP"), QStringLiteral("T1"),
                                QStringLiteral("0.125")))
            return ::testing::AssertionFailure() << "settings not written";
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.setProcessEnvironment(entorno);
        if (ignorada != 0)
            p.setChildProcessModifier([senal = ignorada] { ::signal(senal, SIG_IGN); });
        p.start(QStringLiteral(QUELVO_SIGNAL_CHILD), {carpeta->raiz(), QString::fromLatin1(modo)});
        if (!p.waitForStarted(10000))
            return ::testing::AssertionFailure() << "not started";
        return ::testing::AssertionSuccess();
    }

    // READY; false (with what it said) otherwise.
    ::testing::AssertionResult EsperarListo()
    {
        QByteArray salida = p.readAllStandardOutput();  // what came while another was awaited
        QEventLoop espera;
        QObject::connect(&p, &QProcess::readyReadStandardOutput, &espera, [&] {
            salida += p.readAllStandardOutput();
            if (salida.contains('\n'))
                espera.quit();
        });
        QObject::connect(&p, &QProcess::finished, &espera, &QEventLoop::quit);
        QTimer::singleShot(60000, &espera, &QEventLoop::quit);
        if (!salida.contains('\n'))
            espera.exec();
        if (salida.trimmed() != "READY")
            return ::testing::AssertionFailure() << salida.toStdString() << p.readAllStandardError().toStdString();
        return ::testing::AssertionSuccess();
    }

    // What the program's end must leave: the line free for the next program, and
    // the settings kept as its own exit keeps them.
    void ComprobarFinal()
    {
        EXPECT_FALSE(testigo->Exclusivo());  // exclusive mode and lock let go
        EXPECT_EQ(platform::liveSerialLock(pty).pid, 0);
        EXPECT_TRUE(OtroAbre(pty));
        EXPECT_EQ(platform::iniRead(carpeta->ini(), QStringLiteral("TARIFASP"), QStringLiteral("T1")),
                  QStringLiteral("0.125000"));
    }
};

// The program ended from outside: at logout (SIGTERM, and at once SIGHUP), by
// Ctrl+C (SIGINT) or by its terminal closing (SIGHUP), at rest, in the middle of
// an exchange's pause or while it waits for a silent meter's answer. It lets the
// port go as its own exit does, so the next program gets the line of a
// pseudo-terminal meter that stays up; at rest it shuts down in order (exit
// status 128 plus the signal delivered first), under way it ends by the signal itself, and
// nothing more goes to the meter.
TEST(ProgramLink, AProgramEndedByASignalLetsThePortGo)
{
    struct Caso {
        std::vector<int> senales;
        const char* modo;
    };
    for (const Caso& c : {Caso{{SIGTERM}, "rest"}, Caso{{SIGINT}, "rest"}, Caso{{SIGHUP}, "rest"},
                          Caso{{SIGTERM, SIGHUP}, "rest"}, Caso{{SIGTERM}, "wait"}, Caso{{SIGINT}, "wait"},
                          Caso{{SIGTERM, SIGHUP}, "wait"}, Caso{{SIGTERM}, "answer"}}) {
        SCOPED_TRACE(std::string(strsignal(c.senales[0])) + (c.senales.size() > 1 ? " and more" : "") + " at " +
                     c.modo);
        ProgramaAparte a;
        const bool respuesta = std::string(c.modo) == "answer";
        if (respuesta)
            a.meter.setStandingFault(test::Fault::silence());
        ASSERT_TRUE(a.Arrancar(c.modo));
        EXPECT_TRUE(a.testigo->Exclusivo());  // the program holds the line
        EXPECT_FALSE(OtroAbre(a.pty));
        if (respuesta) {
            // The request is out; its answer never comes.
            QElapsedTimer reloj;
            reloj.start();
            while (a.meter.requestCount() == 0 && reloj.elapsed() < 30000)
                platform::pause(20);
            ASSERT_EQ(a.meter.requestCount(), 1);
        }

        QElapsedTimer fin;
        fin.start();
        for (const int senal : c.senales)
            Enviar(a.p, senal);
        // Well before the answer's time-out (20 s) could end the wait.
        ASSERT_TRUE(a.p.waitForFinished(10000));
        EXPECT_LT(fin.elapsed(), 8000);
        if (std::string(c.modo) == "rest") {
            EXPECT_EQ(a.p.exitStatus(), QProcess::NormalExit) << a.p.readAllStandardError().toStdString();
            // One shutdown, by the signal the system delivered first (of two
            // pending at once, the lower-numbered comes first).
            EXPECT_TRUE(std::any_of(c.senales.begin(), c.senales.end(),
                                    [&a](int senal) { return a.p.exitCode() == 128 + senal; }))
                << a.p.exitCode();
        } else {
            EXPECT_EQ(a.p.exitStatus(), QProcess::CrashExit);  // ended by the signal
        }
        if (respuesta) {
            platform::pause(300);  // whatever was still on its way arrives
            EXPECT_EQ(a.meter.requestCount(), 1);  // no retry, no reopening
        }
        a.ComprobarFinal();
    }
}

// The desktop's two signals at logout (SIGTERM, and at once SIGHUP) may reach
// two of the program's threads at the same moment, the window platform's and
// the web engine's among them: the second is still taken as part of the first,
// and the program shuts down in order every time (status 128 plus the signal
// noted first, its settings kept, the line let go), never killed where it stands
// by the second. Many programs, several at once.
TEST(ProgramLink, TwoSignalsAtOnceOnAnyThreadsEndTheProgramInOrder)
{
    constexpr int kTandas = 15;
    constexpr int kALaVez = 8;
    for (int tanda = 0; tanda < kTandas; ++tanda) {
        std::vector<std::unique_ptr<ProgramaAparte>> programas;
        for (int n = 0; n < kALaVez; ++n) {
            programas.push_back(std::make_unique<ProgramaAparte>());
            ASSERT_TRUE(programas.back()->Lanzar("threads", QProcessEnvironment::systemEnvironment()));
        }
        for (auto& a : programas)
            ASSERT_TRUE(a->EsperarListo());
        for (auto& a : programas) {
            Enviar(a->p, SIGTERM);
            Enviar(a->p, SIGHUP);
        }
        for (std::size_t n = 0; n < programas.size(); ++n) {
            SCOPED_TRACE("program " + std::to_string(tanda * kALaVez + static_cast<int>(n)));
            ProgramaAparte& a = *programas[n];
            ASSERT_TRUE(a.p.waitForFinished(20000));
            EXPECT_EQ(a.p.exitStatus(), QProcess::NormalExit) << "killed by the second signal";
            EXPECT_TRUE(a.p.exitCode() == 128 + SIGTERM || a.p.exitCode() == 128 + SIGHUP) << a.p.exitCode();
            a.ComprobarFinal();
        }
    }
}

// A signal the program was started with ignored (a script's job in the
// background ignores SIGINT) stays ignored: SIGINT does not end it, and the
// SIGTERM that follows ends it in order, by SIGTERM.
TEST(ProgramLink, ASignalIgnoredAtStartStaysIgnored)
{
    ProgramaAparte a;
    a.ignorada = SIGINT;
    ASSERT_TRUE(a.Arrancar("rest"));
    Enviar(a.p, SIGINT);
    EXPECT_FALSE(a.p.waitForFinished(1000));  // a SIGINT taken would have ended it by now
    Enviar(a.p, SIGTERM);
    ASSERT_TRUE(a.p.waitForFinished(10000));
    EXPECT_EQ(a.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(a.p.exitCode(), 128 + SIGTERM);
    a.ComprobarFinal();
}

// The display goes away under the running program (a logout that takes the X
// server first, a closed remote session): the window platform ends the program
// with exit(), and it still lets the port go, keeps its settings and closes the
// database without a crash.
TEST(ProgramLink, AProgramWhoseDisplayGoesAwayLetsThePortGo)
{
    test::PantallaVirtual xvfb;
    if (!xvfb.instalada())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(xvfb.ok()) << xvfb.errores().toStdString();

    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    entorno.insert(QStringLiteral("DISPLAY"), xvfb.display());
    entorno.remove(QStringLiteral("WAYLAND_DISPLAY"));
    ProgramaAparte a;
    ASSERT_TRUE(a.Arrancar("rest", entorno));
    EXPECT_TRUE(a.testigo->Exclusivo());

    xvfb.parar();
    ASSERT_TRUE(a.p.waitForFinished(30000));
    const QString errores = QString::fromLocal8Bit(a.p.readAllStandardError());
    EXPECT_EQ(a.p.exitStatus(), QProcess::NormalExit) << errores.toStdString();  // no crash
    a.ComprobarFinal();
}
