#include "core/file_dialog.h"
#include "core/language_chooser.h"
#include "core/language.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "core/startup.h"
#include "platform/single_instance.h"
#include "support/child_process.h"
#include "support/other_user.h"
#include "support/planted_entries.h"
#include "support/reachable_temp_dir.h"
#include "support/file_size_limit.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelvo::core;
using quelvo::platform::BoxIcon;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray languageFile(const QByteArray& name)
{
    return "[A]\r\nL0=Loading " + name + "\r\nL1=Pick " + name + "\r\nL2=Go " + name + "\r\n"
           "[G]\r\nL000=Records " + name + "\r\nL017=Opening\r\nL018=No database\r\nL048=Already running " + name
           + "\r\nL586=Cannot save\r\nL680=Not a lock " + name + ": %1\r\nL681=Unusable " + name +
           ": %1 (%2)\r\nL682=Give " + name + ": %2 %1\r\nL683=Set-group-ID " + name + ": %1\r\nL684=Mend " + name +
           "\r\nL686=Join " + name + ": %1 %2 %3\r\nL687=Again " + name + ": %1 %2\r\n[F]\r\nL000=Web\r\n";
}

frmLogin* findChooser()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmLogin*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

// A complete program folder in a temporary directory, and hooks that record what
// start-up did instead of opening real windows.
class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        programa() = Programa{};
        root_ = dir_.path() + QChar('/');
        ini_ = "[CONFIG]\r\nASDU0=3000\r\n[I]\r\nN=01\r\n";
        makeFolder(root_);

        hooks_.rutaApp = root_;
        hooks_.abrirBaseDatos = [this](const QString& f) {
            steps_ << QStringLiteral("open ") + QFileInfo(f).fileName();
            return ResultadoBaseDatos{};
        };
        hooks_.cargarVelocidades = [this] { steps_ << QStringLiteral("speeds"); return QString(); };
        hooks_.cargarModelos = [this] { steps_ << QStringLiteral("models"); return QString(); };
        hooks_.cargarEquipos = [this] { steps_ << QStringLiteral("records"); return QString(); };
        hooks_.cargarVentanaPrincipal = [this] { steps_ << QStringLiteral("main window"); };
        hooks_.cargarVentanaWeb = [this] { steps_ << QStringLiteral("web window"); };
        hooks_.mostrarVentanaPrincipal = [this] {
            steps_ << QStringLiteral("show main");
            chooserAtShow_ = findChooser() != nullptr;
        };
        hooks_.cerrarVentanas = [this] { steps_ << QStringLiteral("close windows"); };
        hooks_.terminar = [this](int code) { exits_ << code; };
    }
    void TearDown() override { programa() = Programa{}; }

    // The folders and files of a program folder at `root` (ending in '/').
    void makeFolder(const QString& root)
    {
        QDir(root).mkpath(QStringLiteral("LANG"));
        QDir(root).mkpath(QStringLiteral("server/images"));
        writeFile(root + QStringLiteral("quelvo.db"), "db");
        writeFile(root + QStringLiteral("quelvo.INI"), ini_);
        for (int i = 0; i < 6; ++i)
            writeFile(root + QStringLiteral("LANG/IDIOMA%1.TXT").arg(i, 2, 10, QChar('0')),
                      languageFile(QByteArray::number(i)));
    }

    // Presses Continuar on the chooser as soon as it shows, after picking a language.
    void answerChooser(int language)
    {
        auto* timer = new QTimer(&guard_);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [this, timer, language] {
            if (frmLogin* f = findChooser()) {
                timer->stop();
                chooserTexts_ << f->Label1->text() << f->Command1->text();
                chooserItems_ = f->CboIdioma->count();
                chooserSelected_ = f->CboIdioma->currentIndex();
                if (language >= 0)
                    f->CboIdioma->setCurrentIndex(language);
                f->Command1->click();
            }
        });
        timer->start();
    }
    QString iniValue(const QString& section, const QString& key)
    {
        return LeerIniFichero(section, key, root_ + QStringLiteral("quelvo.INI"));
    }

    // The program folder, which another user of its group may be let into.
    quelvo::test::ReachableTempDir dir_{0700};
    QString root_;
    QByteArray ini_;
    StartupHooks hooks_;
    QStringList steps_;
    QList<int> exits_;
    bool chooserAtShow_ = false;
    QStringList chooserTexts_;
    int chooserItems_ = -1;
    int chooserSelected_ = -1;
    QObject guard_;
    quelvo::test::ScriptedDialogs dialogs_;
};

}  // namespace

TEST_F(Startup, ChooserRunsWithEmptyCommandLineAndEverythingLoads)
{
    answerChooser(3);
    ASSERT_TRUE(Main(hooks_));
    EXPECT_TRUE(exits_.isEmpty());
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join(QStringLiteral(" | ")).toStdString();
    // The chooser opened on the settings file's language, with its texts.
    EXPECT_EQ(chooserSelected_, 1);
    EXPECT_EQ(chooserItems_, 6);
    EXPECT_EQ(chooserTexts_, (QStringList{QStringLiteral("Pick 1"), QStringLiteral("Go 1")}));
    EXPECT_EQ(steps_, (QStringList{QStringLiteral("open quelvo.db"), QStringLiteral("speeds"),
                                   QStringLiteral("models"), QStringLiteral("records"), QStringLiteral("main window"),
                                   QStringLiteral("web window"), QStringLiteral("show main")}));
    EXPECT_FALSE(chooserAtShow_);
    EXPECT_EQ(programa().CodigoIdioma, QStringLiteral("03"));
    EXPECT_EQ(TextoIdioma(0), QStringLiteral("Records 3"));
    EXPECT_EQ(TextoWeb(0), QStringLiteral("Web"));
    EXPECT_EQ(iniValue(QStringLiteral("I"), QStringLiteral("N")), QStringLiteral("03"));
    EXPECT_EQ(programa().Configuracion.ASDU0, 3000);
    EXPECT_FALSE(programa().ModoFabricante);
    EXPECT_EQ(programa().RutaApp, root_);
    EXPECT_EQ(programa().FicheroIdioma, root_ + QStringLiteral("LANG/IDIOMA03.TXT"));
    EXPECT_EQ(programa().TextoVersion, QStringLiteral("v. 3.9"));
    EXPECT_EQ(programa().FechaVersion, QStringLiteral("20/03/18"));
}

TEST_F(Startup, MissingItemsGiveOneBoxInCheckOrder)
{
    QDir(root_ + QStringLiteral("LANG")).removeRecursively();
    QDir(root_ + QStringLiteral("server")).removeRecursively();
    QFile::remove(root_ + QStringLiteral("quelvo.db"));
    QFile::remove(root_ + QStringLiteral("quelvo.INI"));
    answerChooser(-1);
    EXPECT_FALSE(Main(hooks_));
    EXPECT_EQ(exits_.size(), 1);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    const auto& box = dialogs_.messages[0];
    EXPECT_EQ(box.icon, BoxIcon::Critical);
    EXPECT_EQ(box.title, QStringLiteral("Quelvo "));
    EXPECT_EQ(box.text, QStringLiteral("Error al iniciar el programa") + kCrLf
                            + QStringLiteral("Falta carpeta") + root_ + QStringLiteral("LANG/") + kCrLf
                            + QStringLiteral("Falta carpeta") + root_ + QStringLiteral("server/images/") + kCrLf
                            + QStringLiteral("Falta Base de Datos ") + root_ + QStringLiteral("quelvo.db") + kCrLf
                            + QStringLiteral("Falta Fichero Inicio ") + root_ + QStringLiteral("quelvo.INI") + kCrLf
                            + QStringLiteral("Falta Fichero Idioma ") + root_ + QStringLiteral("LANG/IDIOMA00.TXT")
                            + kCrLf);
    EXPECT_TRUE(chooserItems_ < 0);  // the chooser never showed
    EXPECT_TRUE(steps_.isEmpty()) << "nothing was loaded";
    EXPECT_FALSE(QFile::exists(root_ + QStringLiteral("quelvo.INI")));
}

TEST_F(Startup, ImagesFolderAndDatabaseMissing)
{
    QDir(root_ + QStringLiteral("server")).removeRecursively();
    QFile::remove(root_ + QStringLiteral("quelvo.db"));
    EXPECT_FALSE(Main(hooks_));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    const QStringList lines = dialogs_.messages[0].text.split(kCrLf);
    ASSERT_EQ(lines.size(), 4);  // heading, two items, and the final line break
    EXPECT_EQ(lines[1], QStringLiteral("Falta carpeta") + root_ + QStringLiteral("server/images/"));
    EXPECT_EQ(lines[2], QStringLiteral("Falta Base de Datos ") + root_ + QStringLiteral("quelvo.db"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(exits_.size(), 1);
    EXPECT_EQ(ini_, readFile(root_ + QStringLiteral("quelvo.INI")));
}

TEST_F(Startup, CommandLines)
{
    struct Row {
        QString line;
        bool parsed;   // given to the command-line mode to read its language
        bool acted;    // carried out at the end
        QString language;
    };
    const QString thirty(30, QChar('x'));
    const Row rows[] = {
        {QStringLiteral("short"), false, false, QStringLiteral("01")},
        {QStringLiteral("  ") + thirty + QStringLiteral("  "), false, false, QStringLiteral("01")},
        {QChar('"') + QString(31, QChar('y')) + QChar('"'), true, true, QStringLiteral("02")},
        {QChar('"') + QString(29, QChar('z')) + QChar('"'), true, false, QStringLiteral("02")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line.toStdString());
        programa() = Programa{};
        steps_.clear();
        QStringList calls;
        hooks_.lineaComando = r.line;
        hooks_.procesarLineaComando = [&calls](const QString& text, bool act) {
            calls << (act ? QStringLiteral("act ") : QStringLiteral("parse ")) + text;
            return QStringLiteral("02");
        };
        EXPECT_TRUE(Main(hooks_));
        QStringList expected;
        QString unquoted = r.line.trimmed();
        unquoted.remove(QChar('"'));
        if (r.parsed)
            expected << QStringLiteral("parse ") + unquoted;
        if (r.acted)
            expected << QStringLiteral("act ") + unquoted;
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(programa().CodigoIdioma, r.language);
        EXPECT_EQ(iniValue(QStringLiteral("I"), QStringLiteral("N")), r.language);
        EXPECT_EQ(steps_.last(), QStringLiteral("show main"));
    }
    EXPECT_EQ(chooserItems_, -1);  // never shown for a non-empty line
}

TEST_F(Startup, LanguageWriteOnAFullDiskKeepsTheSettingsFile)
{
    // Start-up writes the language back at every start; on a full disk that write
    // fails, says so with the system's reason, and leaves the settings file as it
    // was. (The settings file, with the serial ports and prices a user keeps
    // there, is larger than the limit; the one-copy lock file is empty.)
    ini_ += "[PUERTOS]\r\nCOM1=/dev/ttyS0\r\nCOM2=/dev/ttyS1\r\n[TARIFASP]\r\nT1=0.125\r\nT2=0.25\r\nT3=0.5\r\n"
            "T4=0.75\r\n[DNS]\r\nDIR=192.168.100.200\r\nPORT=9115\r\n[FABRICANTE]\r\nCLAVE=the user's key\r\n";
    writeFile(root_ + QStringLiteral("quelvo.INI"), ini_);
    ASSERT_GT(ini_.size(), 200);
    hooks_.lineaComando = QStringLiteral("short");
    const auto result = quelvo::test::runUnderFileSizeLimit(150, [this] {
        return Main(hooks_) && dialogs_.messages.size() == 1 && dialogs_.messages[0].icon == BoxIcon::Warning &&
               dialogs_.messages[0].text == QStringLiteral("Cannot save") + kCrLf + root_ +
                                                QStringLiteral("quelvo.INI") + kCrLf +
                                                QString::fromLocal8Bit(std::strerror(EFBIG)) &&
               steps_.last() == QStringLiteral("show main");
    });
    EXPECT_EQ(result, quelvo::test::ChildResult::True);
    EXPECT_EQ(readFile(root_ + QStringLiteral("quelvo.INI")), ini_);
    EXPECT_EQ(QDir(root_).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase),
              (QStringList{QStringLiteral("quelvo.db"), QStringLiteral("quelvo.INI"), QStringLiteral("quelvo.lock")}));
}

TEST_F(Startup, LongCommandLineIgnoredWithoutCommandLineMode)
{
    hooks_.lineaComando = QString(40, QChar('a'));
    EXPECT_TRUE(Main(hooks_));
    EXPECT_EQ(programa().CodigoIdioma, QStringLiteral("01"));
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Startup, SecondCopyIsRefusedAfterTheChooser)
{
    quelvo::platform::SingleInstance other(root_, QStringLiteral("quelvo"));
    ASSERT_TRUE(other.acquire());
    answerChooser(4);
    EXPECT_FALSE(Main(hooks_));
    EXPECT_EQ(exits_.size(), 1);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].icon, BoxIcon::Critical);
    EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("Already running 4"));
    EXPECT_EQ(findChooser(), nullptr);
    EXPECT_FALSE(steps_.contains(QStringLiteral("speeds")));
    EXPECT_EQ(ini_, readFile(root_ + QStringLiteral("quelvo.INI")));
}

// One copy per program folder, whoever starts it: while a copy runs on the
// folder, one started in a session without the first one's runtime folder (`su`,
// a remote shell, a scheduler) or by another user of the group the folder is
// shared with is refused with L048 before it opens the database, and a pipe
// planted under the lock's name refuses a copy at once; a copy on another folder
// runs. The other copies run in processes of their own.
TEST_F(Startup, OneCopyPerProgramFolderWhoeverStartsIt)
{
    const bool root = ::geteuid() == 0;
    if (root && !dir_.reachable())
        GTEST_SKIP() << dir_.why();
    if (root) {
        // The group's folder (here nobody's), which its other users may enter and
        // write; its files are readable for all.
        ASSERT_EQ(::chown(QFile::encodeName(dir_.path()).constData(), static_cast<uid_t>(-1), quelvo::test::kNoGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 02770), 0);
    }
    QTemporaryDir runtime, tmp, otra, conTuberia;
    ASSERT_TRUE(runtime.isValid() && tmp.isValid() && otra.isValid() && conTuberia.isValid());
    makeFolder(otra.path() + QChar('/'));
    makeFolder(conTuberia.path() + QChar('/'));
    ASSERT_EQ(::mkfifo(QFile::encodeName(conTuberia.filePath(QStringLiteral("quelvo.lock"))).constData(), 0666), 0);

    // The first copy, in this process, with a runtime folder of its own.
    hooks_.lineaComando = QStringLiteral("x");
    const QByteArray runtimeAntes = qgetenv("XDG_RUNTIME_DIR");
    const bool habiaRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const bool primera = Main(hooks_);
    if (habiaRuntime)
        qputenv("XDG_RUNTIME_DIR", runtimeAntes);
    else
        qunsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(primera) << dialogs_.texts().join(QStringLiteral(" | ")).toStdString();

    const QString temporal = tmp.path();
    const auto sinRuntime = [&temporal] {
        ::unsetenv("XDG_RUNTIME_DIR");
        return ::setenv("TMPDIR", QFile::encodeName(temporal).constData(), 1) == 0;
    };
    const auto mismaSesion = [] { return true; };
    struct Caso {
        const char* nombre;
        QString carpeta;
        std::function<bool()> preparar;
        QString caja;  // the box that refuses the copy; empty: it runs
    };
    const QString otraCopia = QStringLiteral("Already running 1");
    const Caso casos[] = {
        {"a session without a runtime folder", root_, sinRuntime, otraCopia},
        {"another user of the group", root_, quelvo::test::becomeNobody, otraCopia},
        // No copy may run there at all: the pipe is told, not another copy.
        {"a pipe under the lock's name", conTuberia.path(), mismaSesion,
         QStringLiteral("Not a lock 1: ") + conTuberia.filePath(QStringLiteral("quelvo.lock"))},
        {"another folder", otra.path(), mismaSesion, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::string dicho;
        const auto r = quelvo::test::runInChild(
            [&c] {
                ::alarm(20);  // a copy left waiting ends here
                return c.preparar();
            },
            [this, &c](std::string& texto) {
                programa() = Programa{};
                dialogs_.messages.clear();
                steps_.clear();
                StartupHooks h = hooks_;
                h.rutaApp = c.carpeta;
                const bool corre = Main(h);
                texto = dialogs_.texts().join(QStringLiteral(" | ")).toStdString();
                if (c.caja.isEmpty())
                    return corre && dialogs_.messages.empty();
                return !corre && dialogs_.messages.size() == 1 &&
                       dialogs_.messages[0].icon == BoxIcon::Critical && dialogs_.messages[0].text == c.caja &&
                       !steps_.contains(QStringLiteral("open quelvo.db"));
            },
            &dicho);
        if (r == quelvo::test::ChildResult::Unprepared && !root)
            continue;  // only root can be another user
        EXPECT_EQ(r, quelvo::test::ChildResult::True) << dicho;
    }
}

// Whatever another user put at the lock's name that is no lock file refuses the
// start before the database is opened, told as that entry (L680), never as
// another copy (L048): no copy may run there at all.
TEST_F(Startup, AnEntryAtTheLocksNameIsToldNotTakenForAnotherCopy)
{
    hooks_.lineaComando = QStringLiteral("x");
    const QString cerrojo = root_ + QStringLiteral("quelvo.lock");
    quelvo::test::ConCadaEntradaPlantada(cerrojo, [&](const quelvo::test::EntradaPlantada&, const QString&) {
        dialogs_.messages.clear();
        steps_.clear();
        EXPECT_FALSE(Main(hooks_));
        ASSERT_EQ(dialogs_.messages.size(), 1u);
        EXPECT_EQ(dialogs_.messages[0].icon, BoxIcon::Critical);
        EXPECT_EQ(dialogs_.messages[0].text.toStdString(), "Not a lock 1: " + cerrojo.toStdString());
        EXPECT_FALSE(steps_.contains(QStringLiteral("open quelvo.db")));
    });
    EXPECT_EQ(exits_.size(), static_cast<qsizetype>(quelvo::test::EntradasPlantadas().size()));
}

// A group's program folder without its set-group-ID bit: the lock a user whose
// umask is 077 made there takes his own group, and no other user of the group
// may open it after him. The other user's start is refused with the file, the
// system's reason and what to do (give the file to the group, set the folder's
// bit), not with "already running": no copy runs.
TEST_F(Startup, ALockAnotherUserLeftClosedIsToldWithWhatToDo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can be another user";
    if (!dir_.reachable())
        GTEST_SKIP() << dir_.why();
    const QByteArray carpeta = QFile::encodeName(dir_.path());
    ASSERT_EQ(::chown(carpeta.constData(), static_cast<uid_t>(-1), quelvo::test::kNoGroup), 0);
    ASSERT_EQ(::chmod(carpeta.constData(), 0770), 0);
    hooks_.lineaComando = QStringLiteral("x");
    // The first copy, which has ended.
    ASSERT_EQ(quelvo::test::runInChild([] { ::umask(077); return true; },
                                       [this](std::string&) { return Main(hooks_); }),
              quelvo::test::ChildResult::True);
    const QString cerrojo = root_ + QStringLiteral("quelvo.lock");
    const QString esperado = QStringLiteral("Unusable 1: ") + cerrojo + QStringLiteral(" (") +
                             QString::fromLocal8Bit(std::strerror(EACCES)) + QStringLiteral(")") + kCrLf +
                             QStringLiteral("Give 1: ") + QString::fromLocal8Bit(::getgrgid(quelvo::test::kNoGroup)->gr_name) +
                             QStringLiteral(" ") + cerrojo + kCrLf +  // a shell reads such a path as it is
                             QStringLiteral("Set-group-ID 1: ") + dir_.path();
    std::string dicho;
    const auto r = quelvo::test::runInChild(
        [] {
            ::alarm(20);
            return quelvo::test::becomeNobody();
        },
        [this](std::string& texto) {
            programa() = Programa{};
            dialogs_.messages.clear();
            steps_.clear();
            const bool corre = Main(hooks_);
            texto = dialogs_.texts().join(QStringLiteral(" | ")).toStdString();
            return !corre && dialogs_.messages.size() == 1 && dialogs_.messages[0].icon == BoxIcon::Critical &&
                   !steps_.contains(QStringLiteral("open quelvo.db"));
        },
        &dicho);
    EXPECT_EQ(r, quelvo::test::ChildResult::True) << dicho;
    EXPECT_EQ(dicho, esperado.toStdString());
}

// What another user of the group put at the settings file's or the language
// file's name in the group's folder (a link to a file of this user's own, a link
// to an endless device, a pipe no one writes, a folder, a socket) is never read
// through nor waited on: the start is refused at once with one box that names
// the file and the system's reason, nothing is written, and a link's file keeps
// its bytes and permissions. In a folder of this user's own, his own link to a
// settings file is followed as before.
TEST_F(Startup, WhatStandsAtASettingsOrLanguageFilesNameInTheGroupsFolderIsNeverReadThrough)
{
    if (const quelvo::test::GrupoCompartido grupo = quelvo::test::GrupoDeCarpetaCompartida(); !grupo.ok())
        GTEST_SKIP() << grupo.porQue;
    // As a group's folder is set up: every folder in it the group's to write.
    ASSERT_TRUE(quelvo::test::HacerCarpetaDelGrupo(dir_.path()));
    ASSERT_TRUE(quelvo::test::HacerCarpetaDelGrupo(root_ + QStringLiteral("LANG")));
    hooks_.lineaComando = QStringLiteral("x");
    for (const QString& nombre : {QStringLiteral("quelvo.INI"), QStringLiteral("LANG/IDIOMA01.TXT")}) {
        SCOPED_TRACE(nombre.toStdString());
        const QString ruta = root_ + nombre;
        const QString que = nombre.endsWith(QStringLiteral(".INI")) ? QStringLiteral("Fichero Inicio")
                                                                    : QStringLiteral("Fichero Idioma");
        QFile::remove(ruta);
        const auto caso = [&](const std::string& esperado) {
            programa() = Programa{};
            dialogs_.messages.clear();
            steps_.clear();
            exits_.clear();
            EXPECT_FALSE(Main(hooks_));
            EXPECT_EQ(exits_, QList<int>{1});
            ASSERT_EQ(dialogs_.messages.size(), 1u);
            EXPECT_EQ(dialogs_.messages[0].icon, BoxIcon::Critical);
            const std::string texto = dialogs_.messages[0].text.toStdString();
            EXPECT_NE(texto.find(que.toStdString() + " no utilizable " + ruta.toStdString() + ": " + esperado),
                      std::string::npos)
                << texto;
            EXPECT_FALSE(steps_.contains(QStringLiteral("open quelvo.db")));
        };
        {
            SCOPED_TRACE("a link to a file of the user's");
            const quelvo::test::FicheroDelUsuario perfil(true);
            ASSERT_TRUE(QFile::link(perfil.ruta(), ruta));
            caso(std::strerror(ELOOP));
            EXPECT_EQ(perfil.Cambio(), "");
            EXPECT_EQ(QFile::symLinkTarget(ruta), perfil.ruta());
            ASSERT_TRUE(QFile::remove(ruta));
        }
        {
            SCOPED_TRACE("a link to an endless device");
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), ruta));
            caso(std::strerror(ELOOP));
            ASSERT_TRUE(QFile::remove(ruta));
        }
        quelvo::test::ConCadaEntradaPlantada(
            ruta, [&](const quelvo::test::EntradaPlantada& e, const QString&) { caso(e.motivoAlLeer); });
        writeFile(ruta, nombre.endsWith(QStringLiteral(".INI")) ? ini_ : languageFile("1"));
    }

    // The user's own folder: his link to his settings file is followed.
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0700), 0);
    QTemporaryDir otra;
    ASSERT_TRUE(otra.isValid());
    const QString ini = root_ + QStringLiteral("quelvo.INI");
    const QString suyo = otra.filePath(QStringLiteral("quelvo.INI"));
    ASSERT_TRUE(QFile::rename(ini, suyo));
    ASSERT_TRUE(QFile::link(suyo, ini));
    programa() = Programa{};
    dialogs_.messages.clear();
    EXPECT_TRUE(Main(hooks_));
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(programa().CodigoIdioma, QStringLiteral("01"));
    SalirPrograma();
}

// A settings file the system refuses the user who starts the program holds the
// settings of the folder's other users. Where it is the folder's group's, open
// to that group, and he is kept out only for not being in it, the box tells him
// to join the group (the command with it) or, listed in it since this login
// began, to log in again, in the words of the language a start without its
// settings takes (file 00); where the group would not let him in either, only
// what is wrong. The start ends before anything is written.
TEST_F(Startup, ASettingsFileClosedToAUserOutsideTheGroupIsToldWhatLetsHimIn)
{
    const bool root = ::geteuid() == 0;
    if (root && !dir_.reachable())
        GTEST_SKIP() << dir_.why();
    const quelvo::test::UsuarioDePrueba quien;
    ASSERT_TRUE(quien.ok);
    // The box's last line, in the test language file's words (L686, L687).
    const auto consejo = [&quien](const quelvo::test::CasoFicheroCerrado& c) {
        switch (c.paso) {
        case quelvo::platform::GroupStep::Join:
            return QStringLiteral("Join 0: ") + quien.usuario + QChar(' ') + c.grupo +
                   QStringLiteral(" sudo usermod -aG ") + c.grupo + QChar(' ') + quien.usuario;
        case quelvo::platform::GroupStep::LogInAgain:
            return QStringLiteral("Again 0: ") + quien.usuario + QChar(' ') + c.grupo;
        case quelvo::platform::GroupStep::None:
            break;
        }
        return QString();
    };
    const QString ini = root_ + QStringLiteral("quelvo.INI");
    const QByteArray c8 = QFile::encodeName(dir_.path());
    const QByteArray i8 = QFile::encodeName(ini);
    // The language files, for any user.
    ASSERT_EQ(::chmod(QFile::encodeName(root_ + QStringLiteral("LANG")).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(root_ + QStringLiteral("LANG/IDIOMA00.TXT")).constData(), 0644), 0);
    hooks_.lineaComando = QStringLiteral("x");
    for (const quelvo::test::CasoFicheroCerrado& c : quelvo::test::CasosFicheroCerrado(quien)) {
        SCOPED_TRACE(c.nombre);
        if (c.otroUsuario != root)
            continue;  // only root can be another user; root is refused no file of his own
        if (c.otroUsuario) {
            ASSERT_EQ(::chown(c8.constData(), static_cast<uid_t>(-1), c.carpeta), 0);
            ASSERT_EQ(::chown(i8.constData(), static_cast<uid_t>(-1), c.fichero), 0);
        }
        ASSERT_EQ(::chmod(c8.constData(), 02775), 0);
        ASSERT_EQ(::chmod(i8.constData(), c.modo), 0);
        QString esperado = QStringLiteral("Error al iniciar el programa") + kCrLf +
                           QStringLiteral("Fichero Inicio no utilizable ") + ini + QStringLiteral(": ") +
                           QString::fromLocal8Bit(std::strerror(EACCES));
        if (c.paso != quelvo::platform::GroupStep::None)
            esperado += kCrLf + consejo(c);
        std::string dicho;
        const auto r = quelvo::test::runInChild(
            [&c] {
                ::alarm(20);
                return c.preparar();
            },
            [this](std::string& texto) {
                programa() = Programa{};
                dialogs_.messages.clear();
                steps_.clear();
                exits_.clear();
                const bool corre = Main(hooks_);
                texto = dialogs_.texts().join(QStringLiteral(" | ")).toStdString();
                return !corre && exits_ == QList<int>{1} && dialogs_.messages.size() == 1 &&
                       dialogs_.messages[0].icon == BoxIcon::Critical && steps_.isEmpty();
            },
            &dicho);
        EXPECT_EQ(r, quelvo::test::ChildResult::True) << dicho;
        EXPECT_EQ(dicho, esperado.toStdString());
        ASSERT_EQ(::chmod(i8.constData(), 0600), 0);
        EXPECT_EQ(readFile(ini), ini_);
        EXPECT_FALSE(QFile::exists(root_ + QStringLiteral("quelvo.lock")));
    }
}

TEST_F(Startup, LanguageFileThatFailsToLoad)
{
    writeFile(root_ + QStringLiteral("LANG/IDIOMA01.TXT"), "[G]\r\nL000=ab\r\n");
    hooks_.lineaComando = QStringLiteral("x");
    EXPECT_FALSE(Main(hooks_));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("Error al cargar Fichero Idioma 01"));
    EXPECT_EQ(exits_.size(), 1);
}

// The language picked in the chooser has a pipe at its file's name, left there
// by another user of the group's folder: the start ends at once, telling the
// file and why, never waiting on the pipe.
TEST_F(Startup, ALanguagePickedWhoseFileCannotBeReadIsToldWithWhy)
{
    if (const quelvo::test::GrupoCompartido grupo = quelvo::test::GrupoDeCarpetaCompartida(); !grupo.ok())
        GTEST_SKIP() << grupo.porQue;
    ASSERT_TRUE(quelvo::test::HacerCarpetaDelGrupo(dir_.path()));
    ASSERT_TRUE(quelvo::test::HacerCarpetaDelGrupo(root_ + QStringLiteral("LANG")));
    const QString fichero = root_ + QStringLiteral("LANG/IDIOMA03.TXT");
    ASSERT_TRUE(QFile::remove(fichero));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fichero).constData(), 0666), 0);
    answerChooser(3);
    EXPECT_FALSE(Main(hooks_));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("Error al cargar Fichero Idioma 03") + kCrLf +
                                             QStringLiteral("Fichero Idioma no utilizable ") + fichero +
                                             QStringLiteral(": not a regular file"));
    EXPECT_EQ(exits_.size(), 1);
}

// The language picked in the chooser has no file (none at its name, or a link
// leading nowhere): the start ends telling the file and why, as for a file that
// cannot be read, instead of running with placeholders for every text; nothing
// is kept, so the next start offers the chooser as before.
TEST_F(Startup, ALanguagePickedWithoutAFileIsToldAndNothingIsKept)
{
    const QString fichero = root_ + QStringLiteral("LANG/IDIOMA03.TXT");
    QTemporaryDir fuera;
    ASSERT_TRUE(fuera.isValid());
    const std::pair<const char*, std::function<bool()>> casos[] = {
        {"no file", [] { return true; }},
        {"a link leading nowhere",
         [&] { return QFile::link(fuera.filePath(QStringLiteral("gone.TXT")), fichero); }},
    };
    for (const auto& [nombre, plantar] : casos) {
        SCOPED_TRACE(nombre);
        programa() = Programa{};
        dialogs_.messages.clear();
        steps_.clear();
        exits_.clear();
        QFile::remove(fichero);
        ASSERT_FALSE(QFileInfo(fichero).exists() || QFileInfo(fichero).isSymLink());
        ASSERT_TRUE(plantar());
        answerChooser(3);
        EXPECT_FALSE(Main(hooks_));
        ASSERT_EQ(dialogs_.messages.size(), 1u);
        EXPECT_EQ(dialogs_.messages[0].icon, BoxIcon::Critical);
        EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("Error al cargar Fichero Idioma 03") + kCrLf +
                                                 QStringLiteral("Fichero Idioma no utilizable ") + fichero +
                                                 QStringLiteral(": ") +
                                                 QString::fromLocal8Bit(std::strerror(ENOENT)));
        EXPECT_EQ(exits_, QList<int>{1});
        EXPECT_EQ(findChooser(), nullptr);
        EXPECT_FALSE(steps_.contains(QStringLiteral("open quelvo.db")));
        EXPECT_EQ(readFile(root_ + QStringLiteral("quelvo.INI")), ini_);
        QFile::remove(fichero);
    }
}

TEST_F(Startup, DatabaseFailures)
{
    hooks_.lineaComando = QStringLiteral("x");
    hooks_.abrirBaseDatos = [](const QString&) {
        return ResultadoBaseDatos{ErrorBaseDatos{QStringLiteral("14"), QStringLiteral("unable to open database file")}};
    };
    EXPECT_FALSE(Main(hooks_));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("No database") + kCrLf
                                             + QStringLiteral("Error: 14, unable to open database file") + kCrLf
                                             + QStringLiteral("Error en: Opening ") + root_ + QStringLiteral("quelvo.db"));

    dialogs_.messages.clear();
    steps_.clear();
    hooks_.abrirBaseDatos = nullptr;
    hooks_.abrirBaseDatos = [](const QString&) { return ResultadoBaseDatos{}; };
    hooks_.cargarModelos = [this] { steps_ << QStringLiteral("models"); return QStringLiteral("Models table empty"); };
    EXPECT_FALSE(Main(hooks_));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("No database") + kCrLf + QStringLiteral("Models table empty"));
    EXPECT_EQ(steps_, (QStringList{QStringLiteral("speeds"), QStringLiteral("models")}));
    EXPECT_EQ(exits_.size(), 2);
    EXPECT_EQ(ini_, readFile(root_ + QStringLiteral("quelvo.INI")));
}

TEST_F(Startup, LanguageNumberOfTheSettingsFile)
{
    struct Row { QByteArray n; const char* code; };
    const Row rows[] = {{"", "00"},  {"abc", "00"}, {"2", "02"}, {"2.5", "02"}, {"3.5", "04"}, {"12", "12"}, {" 5 ", "05"},
                        {"99999999999999999999999", "00"}};
    InicializarConstantes(root_);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.n.toStdString());
        writeFile(root_ + QStringLiteral("quelvo.INI"), "[I]\r\nN=" + r.n + "\r\n");
        EXPECT_EQ(CodigoIdiomaIni(), QString::fromLatin1(r.code));
    }
}

TEST_F(Startup, ChooserListsNamedLanguagesAndFallsBackToSpanish)
{
    writeFile(root_ + QStringLiteral("quelvo.INI"), "[I]\r\nN=7\r\nL0=Catala\r\nL3=Eus\r\nL5=Nederlands\r\n");
    writeFile(root_ + QStringLiteral("LANG/IDIOMA07.TXT"), languageFile("7"));
    answerChooser(6);
    EXPECT_FALSE(Main(hooks_));
    EXPECT_EQ(chooserItems_, 8);      // six, then Catala and Nederlands
    EXPECT_EQ(chooserSelected_, 7);   // N=7 names Nederlands
    EXPECT_EQ(programa().CodigoIdioma, QStringLiteral("06"));
    // Catala has no language file: told, never run with placeholders for every
    // text, and the language number kept as it was.
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].text.startsWith(QStringLiteral("Error al cargar Fichero Idioma 06") + kCrLf))
        << dialogs_.messages[0].text.toStdString();
    EXPECT_EQ(iniValue(QStringLiteral("I"), QStringLiteral("N")), QStringLiteral("7"));
    // Nederlands has one: start-up goes on in it, and keeps it.
    programa() = Programa{};
    dialogs_.messages.clear();
    answerChooser(7);
    ASSERT_TRUE(Main(hooks_));
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(programa().CodigoIdioma, QStringLiteral("07"));
    EXPECT_EQ(TextoIdioma(0), QStringLiteral("Records 7"));
    EXPECT_EQ(iniValue(QStringLiteral("I"), QStringLiteral("N")), QStringLiteral("07"));

    // Without named languages a stored 6 selects Spanish.
    programa() = Programa{};
    writeFile(root_ + QStringLiteral("quelvo.INI"), "[I]\r\nN=6\r\n");
    writeFile(root_ + QStringLiteral("LANG/IDIOMA06.TXT"), languageFile("6"));
    InicializarConstantes(root_);
    programa().CodigoIdioma = QStringLiteral("06");
    programa().FicheroIdioma = root_ + QStringLiteral("LANG/IDIOMA06.TXT");
    frmLogin chooser;
    EXPECT_EQ(chooser.CboIdioma->currentIndex(), 0);
    EXPECT_EQ(programa().CodigoIdioma, QStringLiteral("00"));
    EXPECT_EQ(chooser.Label1->text(), QStringLiteral("Pick 0"));
    QFile::remove(root_ + QStringLiteral("LANG/IDIOMA02.TXT"));
    chooser.CboIdioma->setCurrentIndex(2);
    EXPECT_EQ(chooser.LblCargando->text(), QStringLiteral("[%-L0-?]"));
    EXPECT_EQ(chooser.Label1->text(), QStringLiteral("[%-L1-?]"));
    EXPECT_EQ(chooser.Command1->text(), QStringLiteral("[%-L2-?]"));
    EXPECT_EQ(programa().FicheroIdioma, root_ + QStringLiteral("LANG/IDIOMA02.TXT"));
    EXPECT_EQ(chooser.LblVersion->text(), QStringLiteral("v. 3.9    "));

    // Esc anywhere in the chooser presses Continuar; the user cannot close it.
    chooser.show();
    EXPECT_TRUE(chooser.LblCargando->isHidden());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(chooser.CboIdioma, &esc);
    EXPECT_EQ(chooser.Tag, QStringLiteral("1"));
    EXPECT_FALSE(chooser.LblCargando->isHidden());
    chooser.close();
    EXPECT_TRUE(chooser.isVisible());
    chooser.PermitirCierre();
    chooser.close();
    EXPECT_FALSE(chooser.isVisible());
}

TEST_F(Startup, ShutdownWritesPricesAndEnds)
{
    hooks_.lineaComando = QStringLiteral("x");
    writeFile(root_ + QStringLiteral("quelvo.INI"), "[I]\r\nN=01\r\n[TARIFASP]\r\nT2=0,125\r\n[DNS]\r\nPORT=9115\r\n");
    ASSERT_TRUE(Main(hooks_));
    EXPECT_FLOAT_EQ(programa().PreciosTarifa[2], 0.25f);  // "0,125" reads as 0
    programa().PreciosTarifa[3] = 1.125f;
    programa().PreciosTarifa[4] = 0.1f;
    steps_.clear();
    SalirPrograma();
    EXPECT_EQ(programa().Saliendo, 1);
    EXPECT_EQ(steps_, QStringList{QStringLiteral("close windows")});
    EXPECT_EQ(exits_, QList<int>{0});
    EXPECT_EQ(iniValue(QStringLiteral("TARIFASP"), QStringLiteral("T1")), QStringLiteral("0.250000"));
    EXPECT_EQ(iniValue(QStringLiteral("TARIFASP"), QStringLiteral("T2")), QStringLiteral("0.250000"));
    EXPECT_EQ(iniValue(QStringLiteral("TARIFASP"), QStringLiteral("T3")), QStringLiteral("1.125000"));
    EXPECT_EQ(iniValue(QStringLiteral("TARIFASP"), QStringLiteral("T4")), QStringLiteral("0.100000"));
    EXPECT_EQ(iniValue(QStringLiteral("DNS"), QStringLiteral("PORT")), QStringLiteral("9115"));
    EXPECT_TRUE(dialogs_.messages.empty());
    // A window whose closing calls it again changes nothing.
    SalirPrograma();
    EXPECT_EQ(exits_, QList<int>{0});
}

TEST_F(Startup, ShutdownClosesWindowsInOrderAndReportsAFailedWrite)
{
    hooks_.lineaComando = QStringLiteral("x");
    hooks_.cerrarVentanas = nullptr;  // the program's own closing
    ASSERT_TRUE(Main(hooks_));

    QStringList closed;
    struct Window : QWidget {
        QStringList* log = nullptr;
        void closeEvent(QCloseEvent* e) override
        {
            *log << objectName();
            QWidget::closeEvent(e);
        }
    };
    std::vector<std::unique_ptr<Window>> windows;
    for (const char* name : {"MF", "Other", "FrmFichas", "FrmAnaliz", "FrmCurva3x1"}) {
        auto w = std::make_unique<Window>();
        w->setObjectName(QLatin1String(name));
        w->log = &closed;
        w->show();
        windows.push_back(std::move(w));
    }
    // A settings file that cannot be replaced: its folder is gone.
    programa().FicheroIni = root_ + QStringLiteral("gone/quelvo.INI");
    SalirPrograma();
    EXPECT_EQ(closed, (QStringList{QStringLiteral("FrmAnaliz"), QStringLiteral("FrmFichas"),
                                   QStringLiteral("FrmCurva3x1"), QStringLiteral("MF"), QStringLiteral("Other")}));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].icon, BoxIcon::Warning);
    EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("Cannot save") + kCrLf + root_ +
                                             QStringLiteral("gone/quelvo.INI") + kCrLf +
                                             QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(exits_, QList<int>{0});
}

TEST_F(Startup, PriceTexts)
{
    struct Row { float price; const char* text; };
    const Row rows[] = {{0.25f, "0.250000"}, {10.0f, "10.000000"}, {-1.0f, "-1.000000"}, {0.1f, "0.100000"},
                        {0.1234565f, "0.123457"}, {3.3333333f, "3.333333"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(TextoPrecio(r.price), QString::fromLatin1(r.text));
    }
}

TEST_F(Startup, FileDialogs)
{
    InicializarConstantes(root_);
    programa().FicheroIdioma = root_ + QStringLiteral("LANG/IDIOMA01.TXT");
    writeFile(programa().FicheroIdioma, "[G]\r\nL000=Records\r\nL026=Save CSV\r\nL027=Open tables\r\n"
                                        "L560=Import\r\nL561=Database\r\n");
    ASSERT_TRUE(CargarIdioma());

    int filter = 7;
    EXPECT_EQ(DialogoFichero(kDialogoGuardarCurva, filter), QString());  // cancelled
    EXPECT_EQ(filter, 1);
    ASSERT_EQ(dialogs_.files.size(), 1u);
    EXPECT_EQ(dialogs_.files[0].mode, quelvo::platform::FileDialogMode::Save);
    EXPECT_EQ(dialogs_.files[0].title, QStringLiteral("Save CSV"));
    EXPECT_EQ(dialogs_.files[0].filter, QString::fromUtf8("Csv/Excel (*.csv);;Tarificación (*.tar)"));

    dialogs_.filePaths = {QStringLiteral("/tmp/curve.tar"), QStringLiteral("/tmp/curve.CSV"),
                          QStringLiteral("/tmp/tables.ini"), QStringLiteral("/tmp/other.db")};
    EXPECT_EQ(DialogoFichero(kDialogoGuardarCurva, filter), QStringLiteral("/tmp/curve.tar"));
    EXPECT_EQ(filter, 2);
    EXPECT_EQ(DialogoFichero(kDialogoGuardarCurva, filter), QStringLiteral("/tmp/curve.CSV"));
    EXPECT_EQ(filter, 1);
    EXPECT_EQ(DialogoFichero(kDialogoAbrirTablas, filter), QStringLiteral("/tmp/tables.ini"));
    EXPECT_EQ(dialogs_.files.back().mode, quelvo::platform::FileDialogMode::Open);
    EXPECT_EQ(dialogs_.files.back().title, QStringLiteral("Open tables"));
    EXPECT_EQ(dialogs_.files.back().filter, QStringLiteral("Ini (*.ini)"));
    EXPECT_EQ(DialogoFichero(kDialogoAbrirBaseDatos, filter), QStringLiteral("/tmp/other.db"));
    EXPECT_EQ(dialogs_.files.back().title, QStringLiteral("Import"));
    EXPECT_EQ(dialogs_.files.back().filter, QStringLiteral("Database( *.db )"));
    EXPECT_EQ(DialogoFichero(9, filter), QString());
    EXPECT_EQ(dialogs_.files.size(), 5u);

    // The type the user picked decides, whatever the name's extension says.
    dialogs_.filePaths = {QStringLiteral("/tmp/export.csv"), QStringLiteral("/tmp/export.tar")};
    dialogs_.fileFilters = {1, 0};
    EXPECT_EQ(DialogoFichero(kDialogoGuardarCurva, filter), QStringLiteral("/tmp/export.csv"));
    EXPECT_EQ(filter, 2);
    EXPECT_EQ(DialogoFichero(kDialogoGuardarCurva, filter), QStringLiteral("/tmp/export.tar"));
    EXPECT_EQ(filter, 1);
}
