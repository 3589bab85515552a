// The relay tool as a whole: start-up by hand and from a command line, the window,
// its settings file and log, runs against the simulated meter.
#include "relaytool/relay_program.h"

#include "display/fake_display_server.h"
#include "meter/simulated_meter.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "quelvo_deploy.h"
#include "support/child_process.h"
#include "support/combo_fit.h"
#include "support/foreign_serial_lock.h"
#include "support/immutable_file.h"
#include "support/other_user.h"
#include "support/planted_entries.h"
#include "support/process_run.h"
#include "support/reachable_temp_dir.h"
#include "support/reference_frames.h"
#include "scripted_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocalServer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelvo::relaytool;
using quelvo::test::Bytes;
using quelvo::test::ConCrc;
using quelvo::test::Fault;
using quelvo::test::SimulatedMeter;

namespace {

const QRegularExpression kSello(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d  "));

// The box of a file the tool could not write: critical, under the tool's name,
// what it means, the file and the system's reason, each on a line.
void ComprobarCajaFalloFichero(const quelvo::platform::MessageRequest& m, const QString& aviso, const QString& fichero)
{
    EXPECT_EQ(m.icon, quelvo::platform::BoxIcon::Critical);
    EXPECT_EQ(m.title, QStringLiteral("quelvorele"));
    const QStringList lineas = m.text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lineas.size(), 3) << m.text.toStdString();
    EXPECT_EQ(lineas[0], aviso);
    EXPECT_EQ(lineas[1], fichero);
    EXPECT_FALSE(lineas[2].trimmed().isEmpty());  // the system's reason
}

class ProgramaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quelvo::platform::setTimeScale(25);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { quelvo::platform::setTimeScale(1); }

    QString Ini() const { return dir.filePath(QStringLiteral("quelvorele.INI")); }
    QString Log() const { return dir.filePath(QStringLiteral("quelvorele Log.txt")); }

    // Lines of the log file (an entry with line breaks gives several).
    QStringList LineasLog() const
    {
        QFile f(Log());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList l = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    QByteArray LeerIni() const
    {
        QFile f(Ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Checks the time stamp of a header line and returns what follows it.
    static QString SinSello(const QString& linea)
    {
        EXPECT_TRUE(kSello.match(linea).hasMatch()) << linea.toStdString();
        return linea.mid(19);
    }
    static QStringList Args(const QString& linea) { return linea.split(QChar(' ')); }

    QTemporaryDir dir;
    SimulatedMeter meter;
    quelvo::test::ScriptedDialogs dialogs;
};

QByteArray Clave()
{
    return Bytes({quelvo::deploy::kWriteKey >> 8, quelvo::deploy::kWriteKey & 0xFF});
}

}  // namespace

TEST_F(ProgramaTest, ManualStartShowsTheWindowWithDefaultsAndSavesOnClose)
{
    Programa p(dir.path());
    ASSERT_TRUE(p.Main({}));
    FrmPrincipal* w = p.Ventana();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(p.Valores().ModoAutomatico);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("  quelvorele  State Relay   v.%1.%2")
                                    .arg(quelvo::deploy::kVersionMajor)
                                    .arg(quelvo::deploy::kVersionMinor));
    EXPECT_EQ(w->TxtFichaEquipoDireccion->text(), QStringLiteral("1"));
    EXPECT_EQ(w->TxtFichaEquipoPuerto->text(), QStringLiteral("2"));
    EXPECT_EQ(w->CboFichaEquipoConexion->currentText(), QStringLiteral("  SERIAL"));
    EXPECT_EQ(w->TxtFichaEquipoIp->text(), QStringLiteral("192.168.0.1"));
    EXPECT_FALSE(w->TxtFichaEquipoIp->isVisible());
    EXPECT_FALSE(w->Label1[4]->isVisible());
    for (int n = 1; n <= 3; ++n) {
        EXPECT_FALSE(w->ChkRele[n]->isChecked());
        EXPECT_FALSE(w->CboReleOnOff[n]->isVisible());
        EXPECT_EQ(w->CboReleOnOff[n]->currentText(), QStringLiteral(" OFF"));
    }

    // Connection kind rule and relay box rule.
    w->CboFichaEquipoConexion->setCurrentIndex(2);
    EXPECT_TRUE(w->TxtFichaEquipoIp->isVisible());
    EXPECT_TRUE(w->Label1[4]->isVisible());
    w->CboFichaEquipoConexion->setCurrentIndex(1);
    EXPECT_TRUE(w->TxtFichaEquipoIp->isEnabled());
    w->ChkRele[2]->click();
    EXPECT_TRUE(w->CboReleOnOff[2]->isVisible());
    EXPECT_EQ(w->CboReleOnOff[2]->currentText(), QStringLiteral(" OFF"));
    w->CboReleOnOff[2]->setCurrentIndex(0);
    w->ChkRele[2]->click();
    EXPECT_FALSE(w->CboReleOnOff[2]->isVisible());
    w->ChkRele[2]->click();
    EXPECT_EQ(w->CboReleOnOff[2]->currentText(), QStringLiteral(" ON"));

    // Closing writes the four keys in order, unchecked; 500 comes back as 1.
    w->TxtFichaEquipoDireccion->setText(QStringLiteral("500"));
    w->TxtFichaEquipoIp->setText(QStringLiteral("10.0.0.5"));
    w->TxtFichaEquipoPuerto->setText(QStringLiteral("40000"));
    bool terminado = false;
    QObject::connect(&p, &Programa::terminado, [&] { terminado = true; });
    w->close();
    EXPECT_TRUE(terminado);
    EXPECT_EQ(LeerIni(), QByteArray("[CONFIG]\r\nIP=10.0.0.5\r\nPO=40000\r\nCO=1\r\nEQ=500\r\n"));

    // A second copy is asked about; No ends it without saving anything.
    Programa otra(dir.path());
    QFile::remove(Ini());
    dialogs.answers.push_back(quelvo::platform::BoxAnswer::No);
    EXPECT_FALSE(otra.Main({}));
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("Ya existe una instancia abierta\r\n \u00bf Continuar ? "));
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("quelvorele"));
    EXPECT_FALSE(QFile::exists(Ini()));
}

// The question about another copy is asked per program folder, whoever runs the
// copies: a copy started by hand on the folder of a running one from a session
// without its runtime folder (`su`, a remote shell) is asked, one on another
// folder is not. The second copies run in processes of their own.
TEST_F(ProgramaTest, AnotherCopyIsOneOnTheSameFolderWhoeverRunsIt)
{
    QTemporaryDir runtime, tmp, otra;
    ASSERT_TRUE(runtime.isValid() && tmp.isValid() && otra.isValid());
    const QByteArray runtimeAntes = qgetenv("XDG_RUNTIME_DIR");
    const bool habiaRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    Programa primera(dir.path());
    const bool arrancada = primera.Main({});
    if (habiaRuntime)
        qputenv("XDG_RUNTIME_DIR", runtimeAntes);
    else
        qunsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(arrancada);
    ASSERT_TRUE(dialogs.messages.empty());

    const QString temporal = tmp.path();
    struct Caso {
        const char* nombre;
        QString carpeta;
        bool preguntada;
    };
    for (const Caso& c : {Caso{"the same folder, from a session without a runtime folder", dir.path(), true},
                          Caso{"another folder", otra.path(), false}}) {
        SCOPED_TRACE(c.nombre);
        std::string dicho;
        const auto r = quelvo::test::runInChild(
            [&temporal] {
                ::alarm(20);
                ::unsetenv("XDG_RUNTIME_DIR");
                return ::setenv("TMPDIR", QFile::encodeName(temporal).constData(), 1) == 0;
            },
            [this, &c](std::string& texto) {
                dialogs.messages.clear();
                dialogs.answers.push_back(quelvo::platform::BoxAnswer::No);
                Programa segunda(c.carpeta);
                const bool corre = segunda.Main({});
                texto = dialogs.texts().join(QStringLiteral(" | ")).toStdString();
                const bool preguntada =
                    dialogs.messages.size() == 1 &&
                    dialogs.messages[0].text == QStringLiteral("Ya existe una instancia abierta\r\n \u00bf Continuar ? ");
                return c.preguntada ? preguntada && !corre : dialogs.messages.empty() && corre;
            },
            &dicho);
        EXPECT_EQ(r, quelvo::test::ChildResult::True) << dicho;
    }
}

// An entry at the lock's name that is no lock file (put there by another user
// of the folder): the tool started by hand cannot tell whether another copy
// runs, so it does not ask about one; it tells the entry and ends, saving
// nothing.
TEST_F(ProgramaTest, AnEntryAtTheLocksNameIsToldNotAskedAbout)
{
    const QString cerrojo = dir.filePath(QStringLiteral("quelvorele.lock"));
    quelvo::test::ConCadaEntradaPlantada(cerrojo, [&](const quelvo::test::EntradaPlantada&, const QString&) {
        dialogs.messages.clear();
        Programa p(dir.path());
        EXPECT_FALSE(p.Main({}));
        EXPECT_TRUE(p.Terminado());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, quelvo::platform::BoxIcon::Critical);
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("quelvorele"));
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(cerrojo + QStringLiteral(" is not a lock file")))
            << dialogs.messages[0].text.toStdString();
        EXPECT_FALSE(p.Ventana()->isVisible());
        EXPECT_FALSE(QFile::exists(Ini()));
    });
}

// What stands at the settings file's name and cannot be read as one (put there
// by another user of the group's folder): the tool started by hand tells the
// file and the reason, and ends without saving anything over it.
TEST_F(ProgramaTest, ASettingsFileThatCannotBeReadIsToldAndNothingIsSaved)
{
    if (const quelvo::test::GrupoCompartido grupo = quelvo::test::GrupoDeCarpetaCompartida(); !grupo.ok())
        GTEST_SKIP() << grupo.porQue;
    ASSERT_TRUE(quelvo::test::HacerCarpetaDelGrupo(dir.path()));
    quelvo::test::ConCadaEntradaPlantada(Ini(), [&](const quelvo::test::EntradaPlantada& e, const QString& destino) {
        dialogs.messages.clear();
        Programa p(dir.path());
        EXPECT_FALSE(p.Main({}));
        EXPECT_TRUE(p.Terminado());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, quelvo::platform::BoxIcon::Critical);
        EXPECT_TRUE(dialogs.messages[0].text.endsWith(QStringLiteral("Error reading settings ") + Ini() +
                                                      QStringLiteral(": ") + QString::fromStdString(e.motivoAlLeer)))
            << dialogs.messages[0].text.toStdString();
        EXPECT_FALSE(p.Ventana()->isVisible());
        EXPECT_EQ(QFileInfo(destino).size(), 0) << "written through the link";
        EXPECT_FALSE(QFileInfo(Ini()).isFile() && !QFileInfo(Ini()).isSymLink()) << "replaced";
    });
}

// A settings file the system refuses the user holds the settings of the
// folder's other users: the box never tells him to remove it. Where the file
// is the folder's group's, open to that group, and he is kept out only for not
// being in it, he is told to join the group (with the command) or, listed in
// it since this login began, to log in again; where the group would not let
// him in either, only what is wrong. An unattended run logs the same advice
// after the reason: in the log file, or, where he may not write it, on
// standard error among the entries the log missed. The file is left as it was.
TEST_F(ProgramaTest, ASettingsFileClosedToTheUserIsToldWithoutRemovingIt)
{
    const bool root = ::geteuid() == 0;
    const quelvo::test::UsuarioDePrueba quien;
    ASSERT_TRUE(quien.ok);
    const QString primera = QStringLiteral("The tool does not start: its settings file cannot be read.");
    const QString denegado = QString::fromLocal8Bit(std::strerror(EACCES));
    // The box's last line.
    const auto consejo = [&quien](const quelvo::test::CasoFicheroCerrado& c) {
        switch (c.paso) {
        case quelvo::platform::GroupStep::Join:
            return QStringLiteral("The user ") + quien.usuario + QStringLiteral(" is not in the folder's group ") +
                   c.grupo +
                   QStringLiteral(", whose users share this folder: add the user to it, then log in again: sudo "
                                  "usermod -aG ") +
                   c.grupo + QChar(' ') + quien.usuario;
        case quelvo::platform::GroupStep::LogInAgain:
            return QStringLiteral("The user ") + quien.usuario + QStringLiteral(" is in the folder's group ") + c.grupo +
                   QStringLiteral(", but this login is not yet: log out and in again.");
        case quelvo::platform::GroupStep::None:
            break;
        }
        return QString();
    };
    for (const quelvo::test::CasoFicheroCerrado& c : quelvo::test::CasosFicheroCerrado(quien)) {
        SCOPED_TRACE(c.nombre);
        if (c.otroUsuario != root)
            continue;  // only root can be another user; root is refused no file of his own
        const quelvo::test::ReachableTempDir raiz(0755);
        ASSERT_TRUE(raiz.isValid());
        if (c.otroUsuario && !raiz.reachable())
            GTEST_SKIP() << raiz.why();
        const QString carpeta = raiz.filePath(QStringLiteral("rele"));
        const QString ini = QDir(carpeta).filePath(QStringLiteral("quelvorele.INI"));
        const QByteArray c8 = QFile::encodeName(carpeta);
        const QByteArray i8 = QFile::encodeName(ini);
        const QByteArray ajustes = "[CONFIG]\r\nIP=10.1.2.3\r\n";
        ASSERT_EQ(::mkdir(c8.constData(), 0700), 0);
        {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(ajustes), ajustes.size());
        }
        if (c.otroUsuario) {
            ASSERT_EQ(::chown(c8.constData(), static_cast<uid_t>(-1), c.carpeta), 0);
            ASSERT_EQ(::chown(i8.constData(), static_cast<uid_t>(-1), c.fichero), 0);
        }
        ASSERT_EQ(::chmod(c8.constData(), 02775), 0);
        ASSERT_EQ(::chmod(i8.constData(), c.modo), 0);
        QString esperado = primera + QStringLiteral("\r\nError reading settings ") + ini + QStringLiteral(": ") +
                           denegado;
        if (c.paso != quelvo::platform::GroupStep::None)
            esperado += QStringLiteral("\r\n") + consejo(c);
        std::string dicho;
        const auto r = quelvo::test::runInChild(
            [&c] {
                ::alarm(20);
                return c.preparar();
            },
            [this, &carpeta](std::string& texto) {
                dialogs.messages.clear();
                Programa p(carpeta);
                const bool corre = p.Main({});
                texto = dialogs.texts().join(QStringLiteral(" | ")).toStdString();
                return !corre && p.Terminado() && dialogs.messages.size() == 1 &&
                       dialogs.messages[0].icon == quelvo::platform::BoxIcon::Critical;
            },
            &dicho);
        EXPECT_EQ(r, quelvo::test::ChildResult::True) << dicho;
        EXPECT_EQ(dicho, esperado.toStdString());

        // The unattended run's entry, its time stamp masked.
        QStringList entrada{QStringLiteral("<stamp>") + kTituloSinCaption,
                            QStringLiteral("   Error reading settings ") + ini + QStringLiteral(": ") + denegado};
        if (c.paso != quelvo::platform::GroupStep::None)
            entrada << QStringLiteral("   ") + consejo(c);
        const QString log = QDir(carpeta).filePath(QStringLiteral("quelvorele Log.txt"));
        const QString separador = QStringLiteral("\n-- standard error --\n");
        for (const bool logAbierto : {false, true}) {
            SCOPED_TRACE(logAbierto ? "a log file everyone may write" : "no log file yet");
            QFile::remove(log);
            if (logAbierto) {
                QFile f(log);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.close();
                ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), 0666), 0);
            }
            std::string salida;
            const auto desatendida = quelvo::test::runInChild(
                [&c] {
                    ::alarm(20);
                    return c.preparar();
                },
                [&carpeta, &log, &separador](std::string& texto) {
                    // Standard error into a pipe of the child's own, read once the run is over.
                    int canal[2];
                    if (::pipe2(canal, O_NONBLOCK | O_CLOEXEC) != 0 || ::dup2(canal[1], STDERR_FILENO) < 0)
                        return false;
                    Programa p(carpeta);
                    const bool corre = p.Main(
                        {QStringLiteral("EQUIPMENT=1,CONNECTION=TCPIP,IP=127.0.0.1,PORT=502,DATA=L2:OFF")});
                    std::fflush(stderr);
                    QByteArray errores;
                    char b[4096];
                    for (ssize_t n; (n = ::read(canal[0], b, sizeof(b))) > 0;)
                        errores.append(b, n);
                    QFile f(log);
                    const QByteArray registro = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                    texto = (QString::fromLatin1(registro) + separador + QString::fromLocal8Bit(errores)).toStdString();
                    return !corre && p.Terminado() && p.CodigoSalida() == 1;
                },
                &salida);
            EXPECT_EQ(desatendida, quelvo::test::ChildResult::True) << salida;
            const QString dichoDesatendida = QString::fromStdString(salida);
            const QString registro = dichoDesatendida.section(separador, 0, 0);
            QStringList errores = dichoDesatendida.section(separador, 1).split(QChar('\n'));
            for (QString& l : errores)
                l.replace(kSello, QStringLiteral("<stamp>"));
            const QString fallo = QStringLiteral("Error writing log ") + log + QStringLiteral(": ");
            if (logAbierto || !registro.isEmpty()) {
                QStringList lineas = registro.split(QStringLiteral("\r\n"));
                for (QString& l : lineas)
                    l.replace(kSello, QStringLiteral("<stamp>"));
                EXPECT_EQ(lineas.join(QChar('|')).toStdString(),
                          (entrada + QStringList{QString()}).join(QChar('|')).toStdString());
                EXPECT_TRUE(errores.filter(fallo).isEmpty()) << errores.join(QChar('|')).toStdString();
            } else {
                // The log could not be written: standard error says so, then holds the entry.
                const auto i = std::find_if(errores.cbegin(), errores.cend(),
                                            [&fallo](const QString& l) { return l.startsWith(fallo); }) -
                               errores.cbegin();
                ASSERT_LT(i, errores.size()) << errores.join(QChar('|')).toStdString();
                EXPECT_EQ(errores.mid(i + 1, entrada.size()).join(QChar('|')).toStdString(),
                          entrada.join(QChar('|')).toStdString())
                    << errores.join(QChar('|')).toStdString();
            }
        }

        ASSERT_EQ(::chmod(i8.constData(), 0600), 0);
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), ajustes);
    }
}

TEST_F(ProgramaTest, ListsShowTheirItemsWhole)
{
    Programa p(dir.path());
    ASSERT_TRUE(p.Main({}));
    FrmPrincipal* w = p.Ventana();
    w->CboFichaEquipoConexion->setCurrentIndex(2);
    for (int n = 1; n <= 3; ++n)
        w->ChkRele[n]->setChecked(true);
    QApplication::processEvents();
    EXPECT_EQ(quelvo::test::ComprobarListasEnteras(*w), 4);
}

TEST_F(ProgramaTest, SettingsThatCannotBeSavedAreToldNotPassedOver)
{
    // A settings file this user cannot replace: read-only in a folder he may not
    // write, or (root, whom permissions do not bind) one the file system keeps
    // as it is.
    ASSERT_TRUE(quelvo::platform::iniWrite(Ini(), QStringLiteral("CONFIG"), QStringLiteral("EQ"), QStringLiteral("1")));
    const quelvo::test::FicheroIrreemplazable fijo(Ini());
    if (!fijo.ok())
        GTEST_SKIP() << fijo.why();
    Programa p(dir.path());
    ASSERT_TRUE(p.Main({}));
    FrmPrincipal* w = p.Ventana();
    w->TxtFichaEquipoDireccion->setText(QStringLiteral("42"));
    bool terminado = false;
    QObject::connect(&p, &Programa::terminado, [&] { terminado = true; });
    w->close();

    // The window never refuses to close, but it says that nothing was kept, why,
    // and where.
    EXPECT_TRUE(terminado);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    ComprobarCajaFalloFichero(
        dialogs.messages[0],
        QStringLiteral("The connection settings could not be saved; the next start loads the previous ones."), Ini());
    EXPECT_EQ(quelvo::platform::iniRead(Ini(), QStringLiteral("CONFIG"), QStringLiteral("EQ")), QStringLiteral("1"));
    EXPECT_EQ(p.CodigoSalida(), 0);  // a start by hand has no caller to tell
}

TEST_F(ProgramaTest, TwentyCharactersStartByHandAndTwentyOneUnattended)
{
    {
        Programa p(dir.path());
        ASSERT_TRUE(p.Main(Args(QStringLiteral("  caption=abcdefghijkl  "))));  // 20 after trimming
        EXPECT_FALSE(p.Valores().ModoAutomatico);
        EXPECT_TRUE(p.Ventana()->isVisible());
    }
    EXPECT_TRUE(LineasLog().isEmpty());
    {
        Programa p(dir.path());
        EXPECT_FALSE(p.Main(Args(QStringLiteral("caption=abcdefghijklm"))));  // 21: unattended, refused
        EXPECT_TRUE(p.Valores().ModoAutomatico);
        EXPECT_TRUE(p.Terminado());
    }
    const QStringList l = LineasLog();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(SinSello(l[0]), QStringLiteral("ABCDEFGHIJKLM"));
    EXPECT_EQ(l[1], QStringLiteral("   ** ERROR COMMANDS   EQUIPMENT  CONNECTION  PORT "));
    EXPECT_EQ(l[2], QStringLiteral("   CAPTION=ABCDEFGHIJKLM"));
}

TEST_F(ProgramaTest, RefusedCommandLineLogsPausesSavesAndEnds)
{
    // A refused pause still waits 60 seconds; the refused IP is emptied and saved.
    Programa p(dir.path());
    const qint64 inicio = quelvo::platform::tickCount();
    EXPECT_FALSE(p.Main({QStringLiteral("EQUIPMENT=7,CONNECTION=TCPIP,IP=10.0.0.256,\tPORT=502,PAUSE=1001")}));
    EXPECT_GE(quelvo::platform::tickCount() - inicio, 60000);
    const QStringList l = LineasLog();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(SinSello(l[0]), QStringLiteral(" - NO CAPTION - "));
    EXPECT_EQ(l[1], QStringLiteral("   ** ERROR COMMANDS   IP  PAUSE "));
    // The tab reached the log as a blank.
    EXPECT_EQ(l[2], QStringLiteral("   EQUIPMENT=7,CONNECTION=TCPIP,IP=10.0.0.256, PORT=502,PAUSE=1001"));
    EXPECT_EQ(LeerIni(), QByteArray("[CONFIG]\r\nIP=\r\nPO=502\r\nCO=1\r\nEQ=7\r\n"));
    EXPECT_EQ(meter.connectionsAccepted(), 0);
    EXPECT_EQ(p.CodigoSalida(), 1);
}

TEST_F(ProgramaTest, UnattendedRunOverTcpSwitchesRelaysReadsBackLogsAndSaves)
{
    const quint16 puerto = meter.listenTcpRtu();
    meter.setRegister(631, 0);
    Programa p(dir.path());
    EXPECT_FALSE(p.Main(Args(QStringLiteral("caption=night run,equipment=1,connection=tcpip,ip=127.0.0.1,port=%1,"
                                            "data=L1:ON L2:OFF")
                                 .arg(puerto))));
    EXPECT_TRUE(p.Terminado());
    EXPECT_FALSE(p.Ventana()->isVisible());

    const QList<QByteArray> esperadas = {
        ConCrc(Bytes({0x01, 0x10, 0x02, 0x01, 0x00, 0x01, 0x02}) + Clave()),
        ConCrc({0x01, 0x04, 0x02, 0x19, 0x00, 0x01}),
        ConCrc({0x01, 0x10, 0x02, 0x75, 0x00, 0x01, 0x02, 0xFF, 0x00}),
        ConCrc({0x01, 0x10, 0x02, 0x76, 0x00, 0x01, 0x02, 0x00, 0x00}),
        ConCrc({0x01, 0x04, 0x02, 0x75, 0x00, 0x03}),
    };
    EXPECT_EQ(meter.requests(), esperadas);
    EXPECT_EQ(meter.registerValue(629), 0xFF00);
    EXPECT_EQ(meter.registerValue(630), 0);

    const QStringList l = LineasLog();
    ASSERT_EQ(l.size(), 8);
    EXPECT_EQ(SinSello(l[0]), QStringLiteral("NIGHT RUN"));
    const QStringList resto = {
        QStringLiteral(" OK Opening connection"),
        QStringLiteral("  OK Verifying access "),
        QStringLiteral("  OK Model checking "),
        QStringLiteral("  OK Relay L1: ON "),
        QStringLiteral("  OK Relay L2: OFF "),
        QStringLiteral("  OK Reading State Relay  L1:ON  L2:OFF  L3:OFF "),
        QString(),
    };
    EXPECT_EQ(l.mid(1), resto);
    // The log box holds the same entries.
    EXPECT_TRUE(p.Ventana()->TxtLog->toPlainText().contains(QStringLiteral("  OK Relay L2: OFF \n")));
    // The command line's connection is the next start's.
    EXPECT_EQ(LeerIni(), QByteArray("[CONFIG]\r\nIP=127.0.0.1\r\nPO=") + QByteArray::number(puerto) +
                             "\r\nCO=1\r\nEQ=1\r\n");
    EXPECT_EQ(p.CodigoSalida(), 0);
}

TEST_F(ProgramaTest, UnattendedRunsOverTheSerialLineAndTheGateway)
{
    // Serial line: no DATA, so the meter's relays are only read.
    {
        QFile f(Ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[PUERTOS]\r\nCOM3=") + meter.openPty().toUtf8() + "\r\n");
    }
    {
        Programa p(dir.path());
        EXPECT_FALSE(p.Main(Args(QStringLiteral("EQUIPMENT=1,CONNECTION=SERIAL,PORT=3,CAPTION="))));
    }
    QStringList l = LineasLog();
    ASSERT_EQ(l.size(), 6);
    EXPECT_EQ(SinSello(l[0]), QStringLiteral("AUTOMATIC REQUEST "));
    EXPECT_EQ(l[4], QStringLiteral("  OK Reading State Relay  L1:ON  L2:ON  L3:ON "));
    EXPECT_EQ(meter.requestCount(), 3);
    EXPECT_EQ(quelvo::platform::iniRead(Ini(), QStringLiteral("CONFIG"), QStringLiteral("PO")), QStringLiteral("3"));
    // The serial devices stay in the settings file.
    EXPECT_FALSE(quelvo::platform::iniRead(Ini(), QStringLiteral("PUERTOS"), QStringLiteral("COM3")).isEmpty());

    // Gateway: Modbus TCP frames, relay 3 switched off.
    QFile::remove(Log());
    meter.clearLog();
    const quint16 puerto = meter.listenModbusTcp();
    {
        Programa p(dir.path());
        EXPECT_FALSE(p.Main(Args(QStringLiteral("EQUIPMENT=1,CONNECTION=GATEWAY,IP=127.0.0.1,PORT=%1,DATA=L3:OFF")
                                     .arg(puerto))));
    }
    ASSERT_EQ(meter.requestCount(), 4);
    EXPECT_EQ(meter.requests()[2],
              Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x09, 0x01, 0x10, 0x02, 0x77, 0x00, 0x01, 0x02, 0x00, 0x00}));
    l = LineasLog();
    ASSERT_EQ(l.size(), 7);
    EXPECT_EQ(SinSello(l[0]), QStringLiteral(" - NO CAPTION - "));
    EXPECT_EQ(l[4], QStringLiteral("  OK Relay L3: OFF "));
    EXPECT_EQ(l[5], QStringLiteral("  OK Reading State Relay  L1:ON  L2:ON  L3:OFF "));
}

// The serial port is held by another opener: a second opener in this process
// (told in use, never with this process as the holder), or another program
// that holds it only with flock() (named with its process). The run logs why
// the port did not open, and asks nothing.
TEST_F(ProgramaTest, APortInUseIsLoggedAsInUse)
{
    const QString pty = meter.openPty();
    {
        QFile f(Ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[PUERTOS]\r\nCOM3=") + pty.toUtf8() + "\r\n");
    }
    const QString programa = quelvo::test::NombreDeEsteProceso();
    for (const bool conFlock : {false, true}) {
        SCOPED_TRACE(conFlock ? "another program with flock()" : "a second opener in this process");
        QFile::remove(Log());
        QSerialPort otro(pty);
        std::unique_ptr<quelvo::test::FlockAjeno> ajeno;
        if (conFlock) {
            ajeno = std::make_unique<quelvo::test::FlockAjeno>(pty);
            ASSERT_TRUE(ajeno->ok());
        } else {
            ASSERT_TRUE(otro.open(QIODevice::ReadWrite));
        }
        {
            Programa p(dir.path());
            EXPECT_FALSE(p.Main(Args(QStringLiteral("EQUIPMENT=1,CONNECTION=SERIAL,PORT=3"))));
            EXPECT_EQ(p.CodigoSalida(), 1);
        }
        const QStringList l = LineasLog();
        ASSERT_EQ(l.size(), 4) << l.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(l[1], QStringLiteral(" Error Opening connection"));
        if (conFlock) {
            EXPECT_EQ(l[2], QStringLiteral("   ") + pty + QStringLiteral(": in use by another program (") + programa +
                                QStringLiteral(", process ") + QString::number(ajeno->pid()) + QStringLiteral(")"));
        } else {
            EXPECT_TRUE(l[2].startsWith(QStringLiteral("   ") + pty + QStringLiteral(": in use by another program: ")))
                << l[2].toStdString();
        }
        EXPECT_FALSE(l[2].contains(QString::number(QCoreApplication::applicationPid()))) << l[2].toStdString();
        EXPECT_FALSE(l[2].contains(QStringLiteral("dialout")));
        EXPECT_TRUE(l[3].isEmpty());
        EXPECT_EQ(meter.requestCount(), 0);
    }
}

TEST_F(ProgramaTest, FailuresStopThePlanWithTheirLogLines)
{
    const quint16 puerto = meter.listenTcpRtu();
    const QString linea = QStringLiteral("EQUIPMENT=1,CONNECTION=TCPIP,IP=127.0.0.1,PORT=%1,DATA=L1:OFF").arg(puerto);
    struct Caso {
        const char* nombre;
        std::function<void()> preparar;
        QStringList pasos;  // log lines after the opening line
        int peticiones;
    };
    const std::vector<Caso> casos = {
        {"wrong model",
         [&] { meter.setRegister(537, 7315); },
         {QStringLiteral("  OK Verifying access "), QStringLiteral("  Fail Model checking  (  7315 ) ")},
         2},
        {"busy meter", [&] { meter.pushFaults({Fault::busy(), Fault::busy()}); },
         {QStringLiteral("  Error ERROR Busy module")}, 2},
        {"bad CRC on the relay write",
         [&] { meter.pushFaults({Fault::none(), Fault::none(), Fault::crc(), Fault::crc()}); },
         {QStringLiteral("  OK Verifying access "), QStringLiteral("  OK Model checking "),
          QStringLiteral("  Error Wrong Crc")},
         4},
        {"silent meter", [&] { meter.setStandingFault(Fault::silence()); },
         {QStringLiteral("  Error Unanswered")}, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        QFile::remove(Log());
        meter.clearFaults();
        meter.setStandingFault(Fault::none());
        meter.setRegister(537, 8421);
        meter.clearLog();
        c.preparar();
        Programa p(dir.path());
        EXPECT_FALSE(p.Main({linea}));
        const QStringList l = LineasLog();
        ASSERT_EQ(l.size(), c.pasos.size() + 3);
        EXPECT_EQ(l[1], QStringLiteral(" OK Opening connection"));
        EXPECT_EQ(l.mid(2, c.pasos.size()), c.pasos);
        EXPECT_EQ(l.last(), QString());
        EXPECT_EQ(meter.requestCount(), c.peticiones);
        EXPECT_EQ(p.CodigoSalida(), 1);
    }
    meter.setStandingFault(Fault::none());
}

TEST_F(ProgramaTest, SendChecksTheDataAndRefusesUnframeableAddresses)
{
    const quint16 puerto = meter.listenTcpRtu();
    Programa p(dir.path());
    ASSERT_TRUE(p.Main({}));
    FrmPrincipal* w = p.Ventana();

    // Serial port 16 fails the data check: no opening, no request.
    w->TxtFichaEquipoPuerto->setText(QStringLiteral("16"));
    w->CmdEnviar->click();
    QStringList l = LineasLog();
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(SinSello(l[0]), QStringLiteral("MANUAL REQUEST "));
    EXPECT_EQ(l[1], QStringLiteral("   ** ERROR data connection Port "));
    EXPECT_EQ(l[2], QString());
    EXPECT_EQ(l[3], QString());

    // Address 256 passes the data check but never becomes the broadcast address 0.
    QFile::remove(Log());
    w->CboFichaEquipoConexion->setCurrentIndex(1);
    w->TxtFichaEquipoIp->setText(QStringLiteral("127.0.0.1"));
    w->TxtFichaEquipoPuerto->setText(QString::number(puerto));
    w->TxtFichaEquipoDireccion->setText(QStringLiteral("256"));
    w->CmdEnviar->click();
    l = LineasLog();
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[1], QStringLiteral(" OK Opening connection"));
    EXPECT_TRUE(l[2].startsWith(QStringLiteral("  Error ERROR "))) << l[2].toStdString();
    EXPECT_EQ(meter.requestCount(), 0);
    EXPECT_TRUE(w->isVisible());  // Send never ends the program
    EXPECT_TRUE(w->CmdEnviar->isEnabled());
    EXPECT_EQ(w->LblMensa->text(), QString());
}

TEST_F(ProgramaTest, DuringARunTheControlsAreOffAndClosingStopsIt)
{
    // The run's end is timed against two answer waits: at the fixture's scale they
    // last 200 ms of real time, which a loaded machine may spend before the close
    // is even handled.
    quelvo::platform::setTimeScale(1);
    const quint16 puerto = meter.listenTcpRtu();
    Programa p(dir.path());
    ASSERT_TRUE(p.Main({}));
    FrmPrincipal* w = p.Ventana();
    w->CboFichaEquipoConexion->setCurrentIndex(1);
    w->TxtFichaEquipoIp->setText(QStringLiteral("127.0.0.1"));
    w->TxtFichaEquipoPuerto->setText(QString::number(puerto));
    bool terminado = false;
    QObject::connect(&p, &Programa::terminado, [&] { terminado = true; });

    // The first request finds the controls off; the meter then stays silent and the
    // window is closed in the middle of the wait.
    bool visto = false;
    meter.setStandingFault(Fault::silence());
    QObject::connect(&meter, &SimulatedMeter::requestReceived, w, [&] {
        if (visto)
            return;
        visto = true;
        EXPECT_FALSE(w->CmdEnviar->isEnabled());
        EXPECT_FALSE(w->Frame1->isEnabled());
        EXPECT_FALSE(w->Frame2->isEnabled());
        for (auto* b : w->PicLoadFile)
            EXPECT_FALSE(b->isVisible());
        EXPECT_EQ(w->LblMensa->text(), QStringLiteral("Verifying access"));
        QTimer::singleShot(5, w, [w] { w->close(); });
    });
    const qint64 inicio = quelvo::platform::tickCount();
    w->CmdEnviar->click();
    EXPECT_TRUE(visto);
    EXPECT_LT(quelvo::platform::tickCount() - inicio, 2 * 2500);
    EXPECT_TRUE(terminado);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(meter.requestCount(), 1);
    const QStringList l = LineasLog();
    ASSERT_GE(l.size(), 4);
    EXPECT_EQ(l[2], QStringLiteral("  Error ERROR Run stopped"));
    EXPECT_EQ(l.last(), QString());
    EXPECT_EQ(quelvo::platform::iniRead(Ini(), QStringLiteral("CONFIG"), QStringLiteral("CO")), QStringLiteral("1"));
    meter.setStandingFault(Fault::none());
}

TEST_F(ProgramaTest, EndNoKeepsTheProgramRunningAndLaterSendsPauseButStay)
{
    const quint16 puerto = meter.listenTcpRtu();
    Programa p(dir.path());
    const QString linea =
        QStringLiteral("EQUIPMENT=1,CONNECTION=TCPIP,IP=127.0.0.1,PORT=%1,END=NO,PAUSE=2").arg(puerto);
    qint64 inicio = quelvo::platform::tickCount();
    EXPECT_TRUE(p.Main({linea}));
    EXPECT_GE(quelvo::platform::tickCount() - inicio, 2000);
    EXPECT_FALSE(p.Terminado());
    EXPECT_FALSE(p.Ventana()->isVisible());  // no VISIBLE=SI: running without a window
    EXPECT_FALSE(QFile::exists(Ini()));      // not unloaded, nothing saved yet

    // Send in the window that stayed: the pause again, and the program stays.
    p.Ventana()->show();
    inicio = quelvo::platform::tickCount();
    p.Ventana()->CmdEnviar->click();
    EXPECT_GE(quelvo::platform::tickCount() - inicio, 2000);
    EXPECT_FALSE(p.Terminado());
    EXPECT_EQ(SinSello(LineasLog().at(6)), QStringLiteral("MANUAL REQUEST "));
}

TEST_F(ProgramaTest, LogButtonsViewDeleteAndClear)
{
    Programa p(dir.path());
    ASSERT_TRUE(p.Main({}));
    FrmPrincipal* w = p.Ventana();
    w->EscribirLog(QStringLiteral("typed entry"));

    // Delete answered No: nothing changes.
    dialogs.answers.push_back(quelvo::platform::BoxAnswer::No);
    emit w->PicLoadFile[0]->clicked();
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("Are you sure you want to delete the log file?"));
    EXPECT_EQ(dialogs.messages.back().icon, quelvo::platform::BoxIcon::Question);
    EXPECT_EQ(w->TxtLog->toPlainText(), QStringLiteral("typed entry\n"));
    EXPECT_TRUE(QFile::exists(Log()));

    // View: the end of a long file.
    {
        QFile f(Log());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(30000, 'a') + "\r\n" + QByteArray(10, 'b'));
    }
    emit w->PicLoadFile[1]->clicked();
    EXPECT_EQ(w->LblMensa->text(), QStringLiteral("Load Log file\r\nOK"));
    EXPECT_EQ(w->TxtLog->toPlainText().size(), 20000 - 2);  // CR LF pairs shown as one line break
    EXPECT_TRUE(w->TxtLog->toPlainText().endsWith(QStringLiteral("a\nbbbbbbbbbb\n")));

    // Clear window: the box only.
    emit w->PicLoadFile[2]->clicked();
    EXPECT_EQ(w->TxtLog->toPlainText(), QString());
    EXPECT_TRUE(QFile::exists(Log()));

    // Delete answered Yes, then again without a file.
    emit w->PicLoadFile[0]->clicked();
    EXPECT_EQ(w->LblMensa->text(), QStringLiteral("Clear Log file\r\nOK"));
    EXPECT_FALSE(QFile::exists(Log()));
    w->EscribirLog(QStringLiteral("x"));
    QFile::remove(Log());
    emit w->PicLoadFile[0]->clicked();
    EXPECT_EQ(w->TxtLog->toPlainText(), QString());
    EXPECT_EQ(w->LblMensa->text(), QStringLiteral("Clear Log file\r\nEmpty"));
    emit w->PicLoadFile[1]->clicked();
    EXPECT_EQ(w->LblMensa->text(), QStringLiteral("Load Log file\r\nEmpty"));
}

TEST_F(ProgramaTest, AnUnwritableLogFileDoesNotStopTheRunButIsTold)
{
    ASSERT_TRUE(QDir().mkpath(Log()));  // a folder where the log file should be
    const quint16 puerto = meter.listenTcpRtu();
    {
        // Unattended: the run goes on and ends, failed (the caller's script reads
        // why on standard error, see the process test below); no box.
        Programa p(dir.path());
        EXPECT_FALSE(p.Main({QStringLiteral("EQUIPMENT=1,CONNECTION=TCPIP,IP=127.0.0.1,PORT=%1").arg(puerto)}));
        EXPECT_EQ(meter.requestCount(), 3);
        const QString caja = p.Ventana()->TxtLog->toPlainText();
        EXPECT_TRUE(caja.contains(QStringLiteral("  OK Reading State Relay  L1:ON  L2:ON  L3:ON \n")))
            << caja.toStdString();
        EXPECT_EQ(p.CodigoSalida(), 1);
        EXPECT_TRUE(dialogs.messages.empty());
    }
    // By hand: each run goes on to its end, then one box says the log missed it.
    meter.clearLog();
    Programa p(dir.path());
    ASSERT_TRUE(p.Main({}));
    FrmPrincipal* w = p.Ventana();
    w->CboFichaEquipoConexion->setCurrentIndex(1);
    w->TxtFichaEquipoIp->setText(QStringLiteral("127.0.0.1"));
    w->TxtFichaEquipoPuerto->setText(QString::number(puerto));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        w->CmdEnviar->click();
        EXPECT_EQ(meter.requestCount(), 3 * run);
        EXPECT_TRUE(w->TxtLog->toPlainText().contains(QStringLiteral("  OK Reading State Relay ")));
        ASSERT_EQ(dialogs.messages.size(), static_cast<std::size_t>(run));
        ComprobarCajaFalloFichero(
            dialogs.messages.back(),
            QStringLiteral("The log file could not be written; this run is shown in the window only."), Log());
    }
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(p.CodigoSalida(), 0);
}

// An X display number that no server answers on this machine, the first from
// `desde` on: no socket file and no abstract socket of that number.
QString PantallaSinServidor(int desde = 4242)
{
    QFile f(QStringLiteral("/proc/net/unix"));
    const QString sockets = f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    for (int n = desde;; ++n) {
        const QString ruta = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        if (!QFileInfo::exists(ruta) && !sockets.contains(QChar('@') + ruta + QChar('\n')))
            return QStringLiteral(":%1").arg(n);
    }
}

// The lines of a log or of standard error with their time stamps masked, and the
// empty tail of the last line break left out.
// The environment of a start from a scheduler or a remote shell: no display named,
// no window platform chosen, then the variables `entorno` adds (NAME=value).
QProcessEnvironment EntornoDesatendido(const QStringList& entorno = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(v));
    for (const QString& v : entorno)
        env.insert(v.section(QChar('='), 0, 0), v.section(QChar('='), 1));
    return env;
}

QStringList SinSellos(QStringList lineas)
{
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    for (QString& l : lineas)
        l.replace(kSello, QStringLiteral("<stamp>"));
    return lineas;
}

// The real program, copied into a folder of its own (its program folder), started
// unattended as a scheduler or a remote shell would, with no display or one that
// has gone: its exit status tells the outcome, and what its log could not take
// reaches standard error.
TEST(RelayToolProcess, ExitStatusTellsWhetherTheUnattendedRunSucceeded)
{
    SimulatedMeter meter;
    const quint16 puerto = meter.listenTcpRtu();
    const QString pty = meter.openPty();
    // A port that refuses connections: one the system gave and then took back.
    quint16 cerrado = 0;
    {
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost));
        cerrado = s.serverPort();
    }
    ASSERT_GT(cerrado, 6000);
    QTemporaryDir runtime;  // a Wayland runtime folder whose compositor has gone
    ASSERT_TRUE(runtime.isValid());
    // Display servers that take connections and never answer (stopped or hung):
    // one on a local X socket (abstract, as the X library tries first), one on a
    // forwarded display's loopback port.
    // Another program (another copy of this test) may take the number found
    // free before this one listens on it: the next one is tried then.
    QString pantallaMuda;
    QLocalServer localMudo;
    localMudo.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    for (int desde = 4242; pantallaMuda.isEmpty() && desde < 4242 + 1000;) {
        const QString libre = PantallaSinServidor(desde);
        if (localMudo.listen(QStringLiteral("/tmp/.X11-unix/X") + libre.mid(1)))
            pantallaMuda = libre;
        else
            desde = libre.mid(1).toInt() + 1;
    }
    ASSERT_FALSE(pantallaMuda.isEmpty()) << localMudo.errorString().toStdString();
    QTcpServer reenvioMudo;
    ASSERT_TRUE(reenvioMudo.listen(QHostAddress::LocalHost));
    ASSERT_GT(reenvioMudo.serverPort(), 6000);
    // Listeners where a display's port is that answer the X connection set-up only
    // in part or not at all: one byte of a reply, another program's greeting (an
    // SSH server on port 6000 + N), and a silent server on another address than
    // localhost.
    using quelvo::test::PantallaFalsa;
    PantallaFalsa unByte(PantallaFalsa::Modo::UnByte, PantallaFalsa::Protocolo::X11);
    PantallaFalsa otroProtocolo(PantallaFalsa::Modo::Saluda, PantallaFalsa::Protocolo::X11);
    PantallaFalsa otraDireccionMuda(PantallaFalsa::Modo::Calla, PantallaFalsa::Protocolo::X11,
                                    QHostAddress(QStringLiteral("127.0.0.2")));
    for (const PantallaFalsa* l : {&unByte, &otroProtocolo, &otraDireccionMuda}) {
        ASSERT_TRUE(l->ok());
        ASSERT_GT(l->puerto(), 6000);
    }
    const QString base = QStringLiteral("EQUIPMENT=1,CONNECTION=TCPIP,IP=127.0.0.1,PORT=");
    QString carpetaPrograma;            // the program folder of the case being run
    std::unique_ptr<QSerialPort> otro;  // another program holding the serial line
    std::unique_ptr<quelvo::test::CerrojoAjeno> terminal;  // a terminal program on it, through its lock file
    std::unique_ptr<quelvo::test::FicheroIrreemplazable> irreemplazable;  // a settings file that cannot be replaced
    const auto puertoSerie = [&] {
        ASSERT_TRUE(quelvo::platform::iniWrite(QDir(carpetaPrograma).filePath(QStringLiteral("quelvorele.INI")),
                                               QStringLiteral("PUERTOS"), QStringLiteral("COM3"), pty));
    };
    const auto logImposible = [&] {
        // A folder in the log file's place stops even root.
        ASSERT_TRUE(QDir(carpetaPrograma).mkdir(QStringLiteral("quelvorele Log.txt")));
    };
    struct Caso {
        const char* nombre;
        QString linea;
        std::function<void()> preparar;
        int estado;
        QString paso;              // a line the log holds (standard error, when the log cannot be written)
        QStringList entorno = {};  // NAME=value added to the environment
        QStringList opciones = {};  // arguments before the command line
    };
    // A run that asks for its window where none can be shown: every step done,
    // hidden, and the log says so.
    const QString conVentana = base + QString::number(puerto) + QStringLiteral(",DATA=L2:OFF,VISIBLE=SI");
    const auto oculta = [&conVentana](const char* nombre, const QStringList& entorno,
                                      const QStringList& opciones = {}) {
        return Caso{nombre, conVentana, [] {}, 0, kOcultaSinPantalla, entorno, opciones};
    };
    std::vector<Caso> casos = {
        {"refused command line", QStringLiteral("EQUIPMENT=1000,CONNECTION=TCPIP,IP=127.0.0.1,PORT=502"), [] {}, 1,
         QStringLiteral("   ** ERROR COMMANDS   EQUIPMENT ")},
        {"port that does not open", base + QString::number(cerrado), [] {}, 1,
         QStringLiteral(" Error Opening connection")},
        {"refused answer", base + QString::number(puerto) + QStringLiteral(",DATA=L1:ON"),
         [&] { meter.setRegister(537, 7315); }, 1, QStringLiteral("  Fail Model checking  (  7315 ) ")},
        {"unanswered request", base + QString::number(puerto),
         [&] {
             meter.pushFaults({Fault::crc(), Fault::crc()});
         },
         1, QStringLiteral("  Error Wrong Crc")},
        {"every step done", base + QString::number(puerto) + QStringLiteral(",DATA=L2:OFF"), [] {}, 0,
         QStringLiteral("  OK Relay L2: OFF ")},
        // No display to show the window on: the run goes on hidden and says so.
        {"window asked for", base + QString::number(puerto) + QStringLiteral(",DATA=L2:OFF,VISIBLE=SI"), [] {}, 0,
         kOcultaSinPantalla},
        // A display named that nobody serves any more (a closed session, a scheduler
        // that inherited a desktop's variables): as without a display.
        {"X display gone",
         base + QString::number(puerto) + QStringLiteral(",DATA=L2:OFF"),
         [] {},
         0,
         QStringLiteral("  OK Relay L2: OFF "),
         {QStringLiteral("DISPLAY=") + PantallaSinServidor()}},
        {"X display gone, window asked for",
         base + QString::number(puerto) + QStringLiteral(",DATA=L2:OFF,VISIBLE=SI"),
         [] {},
         0,
         kOcultaSinPantalla,
         {QStringLiteral("DISPLAY=") + PantallaSinServidor()}},
        {"forwarded display of a closed remote session",
         base + QString::number(puerto) + QStringLiteral(",VISIBLE=SI"),
         [] {},
         0,
         kOcultaSinPantalla,
         {QStringLiteral("DISPLAY=localhost:%1.0").arg(cerrado - 6000)}},
        {"X display that never answers",
         base + QString::number(puerto) + QStringLiteral(",DATA=L2:OFF,VISIBLE=SI"),
         [] {},
         0,
         kOcultaSinPantalla,
         {QStringLiteral("DISPLAY=") + pantallaMuda}},
        {"forwarded display that never answers",
         base + QString::number(puerto) + QStringLiteral(",DATA=L2:OFF"),
         [] {},
         0,
         QStringLiteral("  OK Relay L2: OFF "),
         {QStringLiteral("DISPLAY=localhost:%1.0").arg(reenvioMudo.serverPort() - 6000)}},
        // What takes the connection on a display's port answers only a part of an X
        // set-up reply, or not as an X server: as gone, never waited on.
        {"X display that answers one byte",
         base + QString::number(puerto) + QStringLiteral(",DATA=L2:OFF,VISIBLE=SI"),
         [] {},
         0,
         kOcultaSinPantalla,
         {QStringLiteral("DISPLAY=localhost:%1").arg(unByte.puerto() - 6000)}},
        {"X display port held by another protocol",
         base + QString::number(puerto) + QStringLiteral(",DATA=L2:OFF,VISIBLE=SI"),
         [] {},
         0,
         kOcultaSinPantalla,
         {QStringLiteral("DISPLAY=localhost:%1.0").arg(otroProtocolo.puerto() - 6000)}},
        {"X display on another address that never answers",
         base + QString::number(puerto) + QStringLiteral(",DATA=L2:OFF,VISIBLE=SI"),
         [] {},
         0,
         kOcultaSinPantalla,
         {QStringLiteral("DISPLAY=127.0.0.2:%1").arg(otraDireccionMuda.puerto() - 6000)}},
        {"Wayland display gone",
         base + QString::number(puerto) + QStringLiteral(",VISIBLE=SI"),
         [] {},
         0,
         kOcultaSinPantalla,
         {QStringLiteral("WAYLAND_DISPLAY=wayland-0"), QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path()}},
        // A window platform named by a desktop's environment (and inherited by a
        // scheduled job) or on the command line that cannot start without its
        // display, or on a machine without its screen device: as without a display.
        {"X named, no display",
         base + QString::number(puerto) + QStringLiteral(",DATA=L2:OFF"),
         [] {},
         0,
         QStringLiteral("  OK Relay L2: OFF "),
         {QStringLiteral("QT_QPA_PLATFORM=xcb")}},
        oculta("X named, no display, window asked for", {QStringLiteral("QT_QPA_PLATFORM=xcb")}),
        oculta("X named, its display gone, window asked for",
               {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + PantallaSinServidor()}),
        oculta("X then hidden named, its display gone, window asked for",
               {QStringLiteral("QT_QPA_PLATFORM=xcb;offscreen"), QStringLiteral("DISPLAY=") + PantallaSinServidor()}),
        oculta("Wayland named, its display gone, window asked for",
               {QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("WAYLAND_DISPLAY=wayland-0"),
                QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path()}),
        oculta("eglfs named, window asked for", {QStringLiteral("QT_QPA_PLATFORM=eglfs")}),
        oculta("linuxfb named, window asked for", {QStringLiteral("QT_QPA_PLATFORM=linuxfb")}),
        oculta("X named on the command line, its display gone, window asked for",
               {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("DISPLAY=") + PantallaSinServidor()},
               {QStringLiteral("-platform"), QStringLiteral("xcb")}),
        // Every request answered, but the settings file cannot be replaced
        // (read-only in a folder the user may not write; for root, whom that does
        // not stop, one the file system keeps as it is): the run has not done all
        // it had to. Its log, there already, takes the run.
        {"settings file not written", base + QString::number(puerto) + QStringLiteral(",DATA=L2:OFF"),
         [&] {
             const QString ini = QDir(carpetaPrograma).filePath(QStringLiteral("quelvorele.INI"));
             ASSERT_TRUE(quelvo::platform::iniWrite(ini, QStringLiteral("CONFIG"), QStringLiteral("EQ"),
                                                    QStringLiteral("1")));
             QFile log(QDir(carpetaPrograma).filePath(QStringLiteral("quelvorele Log.txt")));
             ASSERT_TRUE(log.open(QIODevice::WriteOnly));
             log.close();
             irreemplazable = std::make_unique<quelvo::test::FicheroIrreemplazable>(ini);
             ASSERT_TRUE(irreemplazable->ok()) << irreemplazable->why();
         },
         1, QStringLiteral("  OK Relay L2: OFF ")},
        // Every request answered, but the log cannot be written: the run is not on
        // record, and standard error says so and holds its entries instead.
        {"log file not written", base + QString::number(puerto) + QStringLiteral(",DATA=L2:OFF"), logImposible, 1,
         QStringLiteral("  OK Relay L2: OFF ")},
        // The serial line is held by another program: why, on standard error.
        {"port in use, log file not written", QStringLiteral("EQUIPMENT=1,CONNECTION=SERIAL,PORT=3,DATA=L2:OFF"),
         [&] {
             logImposible();
             puertoSerie();
             otro = std::make_unique<QSerialPort>(pty);
             ASSERT_TRUE(otro->open(QIODevice::ReadWrite));
         },
         1, QStringLiteral("   ") + pty + QStringLiteral(": in use by another program (")},
        // A terminal program on the line, for an hour: its lock file keeps it, and
        // is left as it was.
        {"port named by another program's lock file",
         QStringLiteral("EQUIPMENT=1,CONNECTION=SERIAL,PORT=3,DATA=L2:OFF"),
         [&] {
             puertoSerie();
             terminal = std::make_unique<quelvo::test::CerrojoAjeno>(pty);
             ASSERT_TRUE(terminal->ok());
             ASSERT_TRUE(terminal->Envejecer());
         },
         1, QStringLiteral("   ") + pty + QStringLiteral(": in use by another program (")},
    };
    // A real X server, where one is installed: the window platform named keeps it.
    quelvo::test::PantallaVirtual xvfb;
    if (xvfb.instalada()) {
        ASSERT_TRUE(xvfb.ok()) << xvfb.errores().toStdString();
        casos.push_back({"X named, its display at work, window asked for",
                         base + QString::number(puerto) + QStringLiteral(",DATA=L2:OFF,VISIBLE=SI"),
                         [] {},
                         0,
                         QStringLiteral("  OK Relay L2: OFF "),
                         {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + xvfb.display()}});
    }
    std::map<std::string, QStringList> registros;  // each case's entries, from the log or from standard error
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        meter.clearFaults();
        meter.setRegister(537, 8421);
        QTemporaryDir carpeta;
        ASSERT_TRUE(carpeta.isValid());
        carpetaPrograma = carpeta.path();
        const QString programa = carpeta.filePath(QStringLiteral("quelvorele"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVORELE_EXE), programa));
        c.preparar();
        QProcess p;
        p.setProcessEnvironment(EntornoDesatendido(c.entorno));
        const bool terminado = quelvo::test::Ejecutar(p, programa, c.opciones + QStringList{c.linea}, 60000);
        otro.reset();
        const bool guardables = !irreemplazable;
        irreemplazable.reset();
        if (terminal) {
            EXPECT_TRUE(terminal->Intacto());
            terminal.reset();
        }
        ASSERT_TRUE(terminado) << "still running after 60 s";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.estado);
        // Standard error tells of the log, once, only when it was not written, and
        // then every entry that the log missed, as the log would hold it.
        const QString fichero = carpeta.filePath(QStringLiteral("quelvorele Log.txt"));
        const QStringList errores = QString::fromLocal8Bit(p.readAllStandardError()).split(QChar('\n'));
        const QStringList falloLog = errores.filter(QStringLiteral("Error writing log "));
        QStringList lineas;
        if (QFileInfo(fichero).isDir()) {
            ASSERT_EQ(falloLog.size(), 1) << errores.join(QChar('|')).toStdString();
            EXPECT_TRUE(falloLog[0].startsWith(QStringLiteral("Error writing log ") + fichero + QStringLiteral(": ")))
                << falloLog[0].toStdString();
            EXPECT_TRUE(falloLog[0].endsWith(QStringLiteral("; entries of this run are missing from it")))
                << falloLog[0].toStdString();
            lineas = errores.mid(errores.indexOf(falloLog[0]) + 1);
            ASSERT_FALSE(lineas.isEmpty());
            EXPECT_TRUE(kSello.match(lineas[0]).hasMatch() && lineas[0].endsWith(kTituloSinCaption))
                << lineas[0].toStdString();
        } else {
            EXPECT_TRUE(falloLog.isEmpty()) << falloLog.join(QChar('|')).toStdString();
            QFile log(fichero);
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            lineas = QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"));
        }
        registros[c.nombre] = SinSellos(lineas);
        EXPECT_TRUE(std::any_of(lineas.begin(), lineas.end(), [&c](const QString& l) { return l.contains(c.paso); }))
            << lineas.join(QChar('|')).toStdString();
        // Whether the settings were saved is the log's last word.
        const QString ini = carpeta.filePath(QStringLiteral("quelvorele.INI"));
        const bool guardados = guardables && QFileInfo(ini).isFile();
        EXPECT_EQ(lineas.filter(QStringLiteral("Error saving settings ") + ini + QStringLiteral(": ")).size(),
                  guardados ? 0 : 1)
            << lineas.join(QChar('|')).toStdString();
    }
    // A run whose log could not be written leaves on standard error what the log
    // of the same run would hold.
    EXPECT_EQ(registros["log file not written"], registros["every step done"]);
    EXPECT_EQ(registros["X display gone"], registros["every step done"]);
    EXPECT_EQ(registros["forwarded display that never answers"], registros["every step done"]);
    EXPECT_EQ(registros["X named, no display"], registros["every step done"]);
    for (const char* nombre :
         {"X named, no display, window asked for", "X named, its display gone, window asked for",
          "X then hidden named, its display gone, window asked for",
          "Wayland named, its display gone, window asked for", "eglfs named, window asked for",
          "linuxfb named, window asked for", "X named on the command line, its display gone, window asked for"})
        EXPECT_EQ(registros[nombre], registros["window asked for"]) << nombre;
    if (xvfb.ok()) {
        // The window shown on the X display named, which answers: nothing hidden.
        EXPECT_EQ(registros["X named, its display at work, window asked for"], registros["every step done"]);
    }
    // Each display that answers in part or not at all was asked, and the run went
    // on as with no display at all: hidden, every step done.
    for (const char* nombre : {"X display that answers one byte", "X display port held by another protocol",
                               "X display on another address that never answers"})
        EXPECT_EQ(registros[nombre], registros["window asked for"]) << nombre;
    for (const PantallaFalsa* l : {&unByte, &otroProtocolo, &otraDireccionMuda})
        EXPECT_EQ(l->conexiones(), 1);
}

// Another user of the group's folder replaced the log and the settings file by
// links to files of the user who runs the tool (his shell profile, or a file he
// does not have yet). The unattended run reads and writes through neither: it
// fails at once (exit status 1) with nothing sent, standard error tells the log
// it could not write with the system's reason and holds the run's entries, the
// settings that could not be read among them; the files the links lead to keep
// their bytes and permissions, or are not made.
TEST(RelayToolProcess, LinksInTheGroupsFolderAreNeverWrittenThrough)
{
    SimulatedMeter meter;
    meter.setRegister(537, 8421);
    const quint16 puerto = meter.listenTcpRtu();
    const QString enlaceRechazado = QString::fromLocal8Bit(std::strerror(ELOOP));
    for (const bool destinosExisten : {true, false}) {
        SCOPED_TRACE(destinosExisten ? "links to the user's files" : "links to files not there yet");
        QTemporaryDir carpeta;
        ASSERT_TRUE(carpeta.isValid());
        if (const quelvo::test::GrupoCompartido grupo = quelvo::test::GrupoDeCarpetaCompartida(); !grupo.ok())
            GTEST_SKIP() << grupo.porQue;
        ASSERT_TRUE(quelvo::test::HacerCarpetaDelGrupo(carpeta.path()));
        const QString log = carpeta.filePath(QStringLiteral("quelvorele Log.txt"));
        const QString ini = carpeta.filePath(QStringLiteral("quelvorele.INI"));
        const quelvo::test::FicheroDelUsuario perfil(destinosExisten), otro(destinosExisten, QStringLiteral(".profile"));
        ASSERT_TRUE(QFile::link(perfil.ruta(), log));
        ASSERT_TRUE(QFile::link(otro.ruta(), ini));
        const QString programa = carpeta.filePath(QStringLiteral("quelvorele"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVORELE_EXE), programa));
        QProcess p;
        p.setProcessEnvironment(EntornoDesatendido());
        ASSERT_TRUE(quelvo::test::Ejecutar(
            p, programa, {QStringLiteral("EQUIPMENT=1,CONNECTION=TCPIP,IP=127.0.0.1,PORT=%1,DATA=L2:OFF").arg(puerto)},
            60000))
            << "still running after 60 s";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        const QString errores = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(errores.contains(QStringLiteral("Error writing log ") + log + QStringLiteral(": ") + enlaceRechazado +
                                     QStringLiteral("; entries of this run are missing from it\n")))
            << errores.toStdString();
        EXPECT_FALSE(errores.contains(QStringLiteral("Relay L2"))) << errores.toStdString();
        EXPECT_TRUE(errores.contains(QStringLiteral("Error reading settings ") + ini + QStringLiteral(": ") +
                                     enlaceRechazado))
            << errores.toStdString();
        EXPECT_EQ(meter.requestCount(), 0);
        EXPECT_EQ(perfil.Cambio(), "");
        EXPECT_EQ(otro.Cambio(), "");
        EXPECT_EQ(QFile::symLinkTarget(log), perfil.ruta());
        EXPECT_EQ(QFile::symLinkTarget(ini), otro.ruta());
    }
}

// What another user of the group's folder put at the settings file's name (a
// pipe no one writes, a link to an endless device, a folder, a socket) stops no
// scheduled run for good and fills no memory: the run ends within seconds with
// exit status 1, nothing sent, and its log names the file and the reason. The
// settings file is not replaced either.
TEST(RelayToolProcess, WhatStandsAtTheSettingsFilesNameEndsTheRunAtOnce)
{
    SimulatedMeter meter;
    meter.setRegister(537, 8421);
    const quint16 puerto = meter.listenTcpRtu();
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    if (const quelvo::test::GrupoCompartido grupo = quelvo::test::GrupoDeCarpetaCompartida(); !grupo.ok())
        GTEST_SKIP() << grupo.porQue;
    ASSERT_TRUE(quelvo::test::HacerCarpetaDelGrupo(carpeta.path()));
    const QString programa = carpeta.filePath(QStringLiteral("quelvorele"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVORELE_EXE), programa));
    const QString ini = carpeta.filePath(QStringLiteral("quelvorele.INI"));
    const QString log = carpeta.filePath(QStringLiteral("quelvorele Log.txt"));
    const auto correr = [&](const std::string& motivo) {
        QFile::remove(log);
        QProcess p;
        p.setProcessEnvironment(EntornoDesatendido());
        ASSERT_TRUE(quelvo::test::Ejecutar(
            p, programa, {QStringLiteral("EQUIPMENT=1,CONNECTION=TCPIP,IP=127.0.0.1,PORT=%1,DATA=L2:OFF").arg(puerto)},
            20000))
            << "the run did not end within 20 s";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString texto = QString::fromLatin1(f.readAll());
        EXPECT_TRUE(texto.contains(QStringLiteral("Error reading settings ") + ini + QStringLiteral(": ") +
                                   QString::fromLocal8Bit(motivo)))
            << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Relay L2"))) << texto.toStdString();
        EXPECT_EQ(meter.requestCount(), 0);
    };
    {
        SCOPED_TRACE("a link to an endless device");
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), ini));
        correr(std::strerror(ELOOP));
        EXPECT_EQ(QFile::symLinkTarget(ini), QStringLiteral("/dev/zero"));
        ASSERT_TRUE(QFile::remove(ini));
    }
    quelvo::test::ConCadaEntradaPlantada(ini, [&](const quelvo::test::EntradaPlantada& e, const QString&) {
        correr(e.motivoAlLeer);
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(ini).constData(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << "the entry was replaced";
    });
}

// Ended from outside in the middle of a run over the serial line (a silent
// meter keeps it retrying), by one signal or by the two a desktop sends at
// logout: the line is let go, so the next program gets it. Started with SIGHUP
// ignored (`nohup quelvorele ...` from a remote shell that then closes), a
// SIGHUP in the middle of a run over a slow line leaves it alone: the whole plan
// is sent, read-back included, and the run ends as it would have.
TEST(RelayToolProcess, ARunEndedByASignalLetsThePortGo)
{
    struct Caso {
        const char* nombre;
        std::vector<int> senales;
        int ignorada;  // ignored from the start (0: none), and then the run goes on
    };
    for (const Caso& c : {Caso{"SIGTERM", {SIGTERM}, 0}, Caso{"SIGTERM and SIGHUP", {SIGTERM, SIGHUP}, 0},
                          Caso{"SIGHUP under nohup", {SIGHUP}, SIGHUP}}) {
        SCOPED_TRACE(c.nombre);
        SimulatedMeter meter;
        const QString pty = meter.openPty();
        // The line opened by the test before the tool takes it: whether the tool
        // holds it in exclusive mode is read through it.
        const quelvo::test::DescriptorAjeno testigo(pty);
        ASSERT_TRUE(testigo.ok()) << std::strerror(errno);
        if (c.ignorada == 0) {
            meter.setStandingFault(Fault::silence());
        } else {
            Fault lenta;
            lenta.delayMs = 300;  // the plan's six requests take about two seconds
            meter.setStandingFault(lenta);
        }
        QTemporaryDir carpeta;
        ASSERT_TRUE(carpeta.isValid());
        ASSERT_TRUE(quelvo::platform::iniWrite(carpeta.filePath(QStringLiteral("quelvorele.INI")),
                                               QStringLiteral("PUERTOS"), QStringLiteral("COM3"), pty));
        const QString programa = carpeta.filePath(QStringLiteral("quelvorele"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVORELE_EXE), programa));
        QProcess p;
        p.setProcessEnvironment(EntornoDesatendido());
        if (c.ignorada != 0)
            p.setChildProcessModifier([senal = c.ignorada] { ::signal(senal, SIG_IGN); });
        p.start(programa, {QStringLiteral("EQUIPMENT=1,CONNECTION=SERIAL,PORT=3,DATA=L1:ON L2:ON L3:ON")});
        ASSERT_TRUE(p.waitForStarted());
        // Wait for the tool to hold the line and send its first request.
        QElapsedTimer reloj;
        reloj.start();
        while (meter.requestCount() == 0 && reloj.elapsed() < 30000)
            quelvo::platform::pause(20);
        ASSERT_GT(meter.requestCount(), 0);
        EXPECT_TRUE(testigo.Exclusivo());
        for (const int senal : c.senales) {
            if (const auto pid = static_cast<pid_t>(p.processId()); pid > 0)
                ::kill(pid, senal);
        }
        if (c.ignorada == 0) {
            ASSERT_TRUE(p.waitForFinished(30000));
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);  // ended by the signal: no success to report
        } else {
            // The simulated meter answers meanwhile.
            QEventLoop espera;
            QObject::connect(&p, &QProcess::finished, &espera, &QEventLoop::quit);
            QTimer::singleShot(30000, &espera, &QEventLoop::quit);
            if (p.state() != QProcess::NotRunning)
                espera.exec();
            ASSERT_EQ(p.state(), QProcess::NotRunning);
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 0);
            EXPECT_EQ(meter.requestCount(), 6);  // enable, model, L1, L2, L3, read-back
            QFile log(carpeta.filePath(QStringLiteral("quelvorele Log.txt")));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            const QString lineas = QString::fromLatin1(log.readAll());
            EXPECT_TRUE(lineas.contains(QStringLiteral("  OK Relay L3: ON "))) << lineas.toStdString();
        }
        EXPECT_FALSE(testigo.Exclusivo());
        QSerialPort siguiente(pty);
        EXPECT_TRUE(siguiente.open(QIODevice::ReadWrite)) << siguiente.errorString().toStdString();
    }
}

// A calling script that stops reading the tool's output early (`... 2>&1 | head
// -1`), while the log cannot be written so every entry goes to standard error:
// the run still goes through its whole plan, lets the line go and ends with the
// status of a run whose log was not written; the next run gets the line.
TEST(RelayToolProcess, AReaderThatStopsEarlyDoesNotCutTheRunShort)
{
    SimulatedMeter meter;
    const QString pty = meter.openPty();
    const quelvo::test::DescriptorAjeno testigo(pty);  // the line as the test sees it, opened before the tool's
    ASSERT_TRUE(testigo.ok()) << std::strerror(errno);
    const QString linea = QStringLiteral("EQUIPMENT=1,CONNECTION=SERIAL,PORT=3,DATA=L1:ON L2:ON L3:ON");
    struct Corrida {
        int estado = -1;
        QProcess::ExitStatus fin = QProcess::CrashExit;
        int peticiones = 0;
    };
    const auto correr = [&](bool logImposible, bool lectorSeVa) {
        Corrida r;
        QTemporaryDir carpeta;
        if (!carpeta.isValid())
            return r;
        quelvo::platform::iniWrite(carpeta.filePath(QStringLiteral("quelvorele.INI")), QStringLiteral("PUERTOS"),
                                   QStringLiteral("COM3"), pty);
        if (logImposible)
            QDir(carpeta.path()).mkdir(QStringLiteral("quelvorele Log.txt"));  // stops even root
        const QString programa = carpeta.filePath(QStringLiteral("quelvorele"));
        if (!QFile::copy(QStringLiteral(QUELVORELE_EXE), programa))
            return r;
        const int antes = meter.requestCount();
        QProcess p;
        p.setProcessEnvironment(EntornoDesatendido());
        p.start(programa, {linea});
        if (!p.waitForStarted())
            return r;
        if (lectorSeVa) {
            // The reader has gone: its ends of both pipes are closed.
            p.closeReadChannel(QProcess::StandardError);
            p.closeReadChannel(QProcess::StandardOutput);
        }
        QEventLoop espera;
        QObject::connect(&p, &QProcess::finished, &espera, &QEventLoop::quit);
        QTimer::singleShot(60000, &espera, &QEventLoop::quit);
        if (p.state() != QProcess::NotRunning)
            espera.exec();  // the simulated meter answers meanwhile
        r.estado = p.exitCode();
        r.fin = p.exitStatus();
        r.peticiones = meter.requestCount() - antes;
        return r;
    };
    const Corrida entera = correr(false, false);
    ASSERT_EQ(entera.fin, QProcess::NormalExit);
    ASSERT_EQ(entera.estado, 0);
    ASSERT_GT(entera.peticiones, 3);

    const Corrida cortada = correr(true, true);
    EXPECT_EQ(cortada.fin, QProcess::NormalExit);
    EXPECT_EQ(cortada.estado, 1);  // its log was not written
    EXPECT_EQ(cortada.peticiones, entera.peticiones);  // the whole plan, read-back included
    EXPECT_FALSE(testigo.Exclusivo());

    const Corrida siguiente = correr(false, false);
    EXPECT_EQ(siguiente.fin, QProcess::NormalExit);
    EXPECT_EQ(siguiente.estado, 0);
    EXPECT_EQ(siguiente.peticiones, entera.peticiones);
}
