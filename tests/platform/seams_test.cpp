#include "platform/files.h"
#include "platform/single_instance.h"
#include "support/child_process.h"
#include "support/planted_entries.h"
#include "support/reachable_temp_dir.h"
#include "support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <iostream>
#include <iterator>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace quelvo;
using test::ChildResult;

namespace {

// Texts that show which parts a refusal is told with.
const platform::InstanceTexts kTextos{QStringLiteral("not a lock: %1"), QStringLiteral("unusable %1 (%2)"),
                                      QStringLiteral("give %2 %1"), QStringLiteral("set-group-ID %1"),
                                      QStringLiteral("mend"), QStringLiteral("join %1 %2: %3"),
                                      QStringLiteral("again %1 %2")};

// Another copy of the program on `folder`, in a process of its own made by
// `prepare` (another session, another user), that an alarm ends should it hang:
// True when it got the folder's lock. `dicho` receives why it did not: "another
// copy", or the refusal told with kTextos.
ChildResult OtraCopia(const QString& folder, const std::function<bool()>& prepare, std::string* dicho = nullptr)
{
    return test::runInChild([&prepare] { ::alarm(10); return prepare(); },
                            [&folder](std::string& texto) {
                                platform::SingleInstance copia(folder, QStringLiteral("quelvo"));
                                const bool obtenida = copia.acquire();
                                texto = copia.refusal().fault == platform::InstanceFault::AnotherCopy
                                            ? "another copy"
                                            : platform::instanceRefusalText(copia.refusal(), kTextos).toStdString();
                                return obtenida;
                            },
                            dicho);
}

bool MismaSesion() { return true; }

mode_t Permisos(const QString& ruta)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(ruta).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

// One copy per program folder, whoever runs it: a second copy on the folder is
// refused while the first runs, be it of this process, of another session (no
// runtime folder, another temporary folder) or of another user of the group the
// folder is shared with; a copy on another folder runs. The lock file a user with
// a private umask makes in the group's folder stays open to the group, so the
// other users' copies run once the first has ended.
TEST(SingleInstance, OneCopyPerProgramFolderWhoeverRunsIt)
{
    test::ReachableTempDir dir(0700);  // another user of the group enters it
    QTemporaryDir otra, tmp;
    ASSERT_TRUE(dir.isValid() && otra.isValid() && tmp.isValid());
    const QByteArray carpeta = QFile::encodeName(dir.path());
    const bool root = ::geteuid() == 0;
    if (root && !dir.reachable())
        GTEST_SKIP() << dir.why();
    // A program folder shared by a group (as root nobody's; for another user a
    // group of his that others may be in, where he has one): its set-group-ID
    // bit gives the files made there the folder's group. Where he has none, the
    // folder is of his own group alone, his own: the lock keeps his umask.
    const bool delGrupo = root || test::GrupoDeCarpetaCompartida().ok();
    if (root) {
        ASSERT_EQ(::chown(carpeta.constData(), static_cast<uid_t>(-1), test::kNoGroup), 0);
    } else if (delGrupo) {
        ASSERT_TRUE(test::HacerCarpetaDelGrupo(dir.path()));
    }
    ASSERT_EQ(::chmod(carpeta.constData(), 02770), 0);
    platform::shareNewFilesWithFolderGroup(dir.path());
    const mode_t umaskAntes = ::umask(077);
    auto primera = std::make_unique<platform::SingleInstance>(dir.path(), QStringLiteral("quelvo"));
    const bool obtenida = primera->acquire();
    ::umask(umaskAntes);
    platform::shareNewFilesWithFolderGroup(QString());
    ASSERT_TRUE(obtenida);
    EXPECT_EQ(primera->path(), dir.filePath(QStringLiteral("quelvo.lock")));
    EXPECT_EQ(Permisos(primera->path()), delGrupo ? 0660u : 0600u);

    auto segunda = std::make_unique<platform::SingleInstance>(dir.path(), QStringLiteral("quelvo"));
    EXPECT_FALSE(segunda->acquire());
    const QString temporal = tmp.path();
    const auto sinRuntime = [&temporal] {
        ::unsetenv("XDG_RUNTIME_DIR");
        return ::setenv("TMPDIR", QFile::encodeName(temporal).constData(), 1) == 0;
    };
    struct Caso {
        const char* nombre;
        QString carpeta;
        std::function<bool()> preparar;
        ChildResult esperado;
    };
    const Caso mientras[] = {
        {"another process of this session", dir.path(), MismaSesion, ChildResult::False},
        {"a session without a runtime folder", dir.path(), sinRuntime, ChildResult::False},
        {"another user of the group", dir.path(), test::becomeNobody, ChildResult::False},
        {"another folder", otra.path(), MismaSesion, ChildResult::True},
    };
    for (const Caso& c : mientras) {
        SCOPED_TRACE(c.nombre);
        std::string dicho;
        const ChildResult r = OtraCopia(c.carpeta, c.preparar, &dicho);
        if (r == ChildResult::Unprepared && !root)
            continue;  // only root can be another user
        EXPECT_EQ(r, c.esperado);
        EXPECT_EQ(dicho, c.esperado == ChildResult::False ? "another copy" : "");
    }

    primera.reset();
    EXPECT_TRUE(segunda->acquire());
    segunda.reset();
    if (root) {
        EXPECT_EQ(OtraCopia(dir.path(), test::becomeNobody), ChildResult::True);
    }
}
// What lies under the lock's name may be no lock at all (a pipe, a link, a
// folder, a socket, planted by a user of the group): the copy is refused at once,
// never left waiting on it, and a link is never followed. It is not told as
// another copy, which may not run at all, but as the entry that is no lock file.
TEST(SingleInstance, AnEntryThatIsNoLockFileIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cerrojo = dir.filePath(QStringLiteral("quelvo.lock"));
    test::ConCadaEntradaPlantada(cerrojo, [&](const test::EntradaPlantada&, const QString& destino) {
        const bool habia = QFileInfo::exists(destino);
        std::string dicho;
        EXPECT_EQ(OtraCopia(dir.path(), MismaSesion, &dicho), ChildResult::False);
        EXPECT_EQ(dicho, "not a lock: " + cerrojo.toStdString());
        EXPECT_EQ(QFileInfo::exists(destino), habia);  // a link is not followed to make its target
    });
}

// A lock file that another user of the group cannot open, or none that the
// system lets a copy make, keeps the copy from telling whether another runs: it
// is refused, told what is wrong (the file and the system's words) and what to
// do, never as another copy. A lock made by a user whose umask keeps his files
// to himself, in a folder without its set-group-ID bit, takes his own group
// (the folder's group is then to be given the file, and the folder its bit); a
// lock closed to the group in a folder with the bit needs only the first; a file
// system with no free entry needs room. A lock that is the folder's group's
// already, open to that group, keeps out only a user outside the group: he is
// told to join it (the command with the group and user as a shell reads them),
// or, listed in it since this login began, to log in again; never to give the
// file a group it has. The cases of another user run as root only (who alone
// can be user nobody); the full file system is mounted in a mount namespace of
// the copy's own, which any user has inside a user namespace of his own where
// the system allows those.
TEST(SingleInstance, ALockThatCannotServeIsToldWithWhatToDo)
{
    const bool root = ::geteuid() == 0;
    const group* g = ::getgrgid(test::kNoGroup);
    ASSERT_NE(g, nullptr);
    const std::string grupo = g->gr_name;
    // A group user nobody is not in.
    const group* otro = ::getgrnam("daemon");
    ASSERT_NE(otro, nullptr);
    const gid_t ajeno = otro->gr_gid;
    const std::string grupoAjeno = otro->gr_name;
    const passwd* pw = ::getpwuid(test::kNobody);
    ASSERT_NE(pw, nullptr);
    const std::string nadie = pw->pw_name;
    struct Caso {
        const char* nombre;
        gid_t grupo;  // the folder's group (as root; else the user's own)
        mode_t carpeta;
        mode_t cerrojo;  // a first copy, of a user whose umask is 077, leaves its lock so (0: none)
        std::function<bool(const QString&)> otra;  // prepares the other copy's process on the folder
        std::string esperado;                      // %L the lock, %F the folder, both quoted for a shell
        bool otroUsuario = true;                   // the other copy is user nobody's
    };
    const auto nadieMas = [](const QString&) { return test::becomeNobody(); };
    // User nobody in a login whose only group is `ajeno`.
    const auto nadieEnOtroGrupo = [ajeno](const QString&) {
        return ::setgroups(0, nullptr) == 0 && ::setgid(ajeno) == 0 && ::setuid(test::kNobody) == 0;
    };
    const auto sinEntradas = [](const QString& carpeta) {
        const QByteArray c = QFile::encodeName(carpeta);
        if (!test::MontajesPropios() || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", c.constData(), "tmpfs", 0, "size=64k,nr_inodes=8") != 0)
            return false;
        for (int n = 0;; ++n) {
            const int fd = ::open((c + "/f" + QByteArray::number(n)).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0)
                return errno == ENOSPC;
            ::close(fd);
        }
    };
    const std::string denegado = std::strerror(EACCES);
    const Caso casos[] = {
        {"another user's lock, in a folder without its set-group-ID bit", test::kNoGroup, 0770, 0600, nadieMas,
         "unusable %l (" + denegado + ")\r\ngive " + grupo + " %L\r\nset-group-ID %F"},
        {"another user's lock closed to the group, in a folder with its set-group-ID bit", test::kNoGroup, 02770, 0600,
         nadieMas, "unusable %l (" + denegado + ")\r\ngive " + grupo + " %L"},
        {"a file system with no free entry", test::kNoGroup, 02770, 0, sinEntradas,
         "unusable %l (" + std::string(std::strerror(ENOSPC)) + ")\r\nmend", false},
        // Others may look in the folder, not write it.
        {"the group's lock, for a user the group does not list", ajeno, 02775, 0660, nadieMas,
         "unusable %l (" + denegado + ")\r\njoin " + nadie + " " + grupoAjeno + ": sudo usermod -aG " + grupoAjeno +
             " " + nadie},
        {"the group's lock, for a user the group lists whose login lacks it", test::kNoGroup, 02775, 0660,
         nadieEnOtroGrupo, "unusable %l (" + denegado + ")\r\nagain " + nadie + " " + grupo},
    };
    std::vector<std::string> saltados;  // the cases that cannot run here, and why
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.otroUsuario && !root) {
            saltados.push_back(std::string(c.nombre) + ": only root can be another user");
            continue;
        }
        const test::ReachableTempDir raiz(0755);
        ASSERT_TRUE(raiz.isValid());
        if (c.otroUsuario && !raiz.reachable()) {
            saltados.push_back(std::string(c.nombre) + ": " + raiz.why());
            continue;
        }
        // A folder name a shell reads only quoted.
        const QString carpeta = raiz.filePath(QStringLiteral("quelvo de Ana's"));
        const QByteArray c8 = QFile::encodeName(carpeta);
        ASSERT_EQ(::mkdir(c8.constData(), 0700), 0);
        if (root) {
            ASSERT_EQ(::chown(c8.constData(), static_cast<uid_t>(-1), c.grupo), 0);
        }
        ASSERT_EQ(::chmod(c8.constData(), c.carpeta), 0);
        const QString cerrojo = QDir(carpeta).filePath(QStringLiteral("quelvo.lock"));
        if (c.cerrojo != 0) {
            // The first copy, of a user whose umask is 077, has ended.
            platform::shareNewFilesWithFolderGroup(carpeta);
            const mode_t antes = ::umask(077);
            {
                platform::SingleInstance primera(carpeta, QStringLiteral("quelvo"));
                EXPECT_TRUE(primera.acquire());
            }
            ::umask(antes);
            platform::shareNewFilesWithFolderGroup(QString());
            ASSERT_EQ(::chmod(QFile::encodeName(cerrojo).constData(), c.cerrojo), 0);
        }
        std::string esperado = c.esperado;
        const auto poner = [&esperado](const std::string& marca, const std::string& valor) {
            for (std::size_t i; (i = esperado.find(marca)) != std::string::npos;)
                esperado.replace(i, marca.size(), valor);
        };
        const auto citado = [](const QString& ruta) {
            return "'" + QString(ruta).replace(QStringLiteral("'"), QStringLiteral("'\\''")).toStdString() + "'";
        };
        poner("%l", cerrojo.toStdString());
        poner("%L", citado(cerrojo));
        poner("%F", citado(carpeta));
        std::string dicho;
        const ChildResult r = OtraCopia(
            carpeta, [&] { return c.otra(carpeta); }, &dicho);
        if (r == ChildResult::Unprepared && !root) {
            saltados.push_back(std::string(c.nombre) +
                               ": no mount namespace of this user's own can be had here (no user namespace allowed)");
            continue;
        }
        EXPECT_EQ(r, ChildResult::False);
        EXPECT_EQ(dicho, esperado);
    }
    if (saltados.size() == std::size(casos)) {
        std::string porQue;
        for (const std::string& s : saltados)
            porQue += (porQue.empty() ? "" : "; ") + s;
        GTEST_SKIP() << porQue;
    }
    for (const std::string& s : saltados)
        std::cout << "[ SKIPPED ] " << s << "\n";
}

// A program folder this user may read but not write, with no lock file in it: the
// copy can write none of the folder's files and runs; a lock file there that a
// running copy holds still refuses it. The copy runs as user nobody on root's
// folder when the test runs as root (whom no folder's permissions stop); any
// other user runs it on his own folder made read-only while the copy starts.
TEST(SingleInstance, AFolderThisUserCannotWriteLetsTheCopyRun)
{
    const bool root = ::geteuid() == 0;
    const test::ReachableTempDir dir(0755);
    if (root && !dir.reachable())
        GTEST_SKIP() << dir.why();
    ASSERT_TRUE(dir.isValid());
    const QByteArray carpeta = QFile::encodeName(dir.path());
    struct Escribible {
        QByteArray carpeta;
        ~Escribible() { ::chmod(carpeta.constData(), 0755); }  // for the folder to go
    } alFinal{carpeta};
    const auto soloLectura = [&](bool si) { return root || ::chmod(carpeta.constData(), si ? 0555 : 0755) == 0; };
    const std::function<bool()> copia = root ? std::function<bool()>(test::becomeNobody) : MismaSesion;
    ASSERT_TRUE(soloLectura(true));
    EXPECT_EQ(OtraCopia(dir.path(), copia), ChildResult::True);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("quelvo.lock"))));

    ASSERT_TRUE(soloLectura(false));
    platform::SingleInstance primera(dir.path(), QStringLiteral("quelvo"));
    ASSERT_TRUE(primera.acquire());
    ASSERT_TRUE(soloLectura(true));
    EXPECT_EQ(OtraCopia(dir.path(), copia), ChildResult::False);
}

TEST(DialogSeam, ScriptAnswersAndRecords)
{
    test::ScriptedDialogs dialogs;
    dialogs.answers.push_back(platform::BoxAnswer::No);
    EXPECT_FALSE(platform::askYesNo("Quelvo ", "Delete?"));
    platform::showMessage(platform::BoxIcon::Critical, "Quelvo ", "Failed");
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].icon, platform::BoxIcon::Critical);
    EXPECT_EQ(dialogs.texts(), (QStringList{"Delete?", "Failed"}));
    EXPECT_TRUE(dialogs.notices.isEmpty());
    platform::showNotice(platform::BoxIcon::Warning, "Quelvo ", "Wait");
    EXPECT_EQ(dialogs.texts(), (QStringList{"Delete?", "Failed", "Wait"}));
    EXPECT_EQ(dialogs.notices, QStringList{"Wait"});
    dialogs.filePaths.push_back(QString("/tmp/x.csv"));
    EXPECT_EQ(platform::fileDialog({}).value_or(""), "/tmp/x.csv");
    EXPECT_FALSE(platform::fileDialog({}).has_value());
}

// The real notice: it returns at once, leaving its box up over its window until
// the user's OK; the same text again brings that box forward instead of a second.
TEST(DialogSeam, ANoticeReturnsAtOnceAndIsShownOnce)
{
    QWidget ventana;
    ventana.show();
    const auto cajas = [&ventana] {
        QStringList t;
        for (auto* b : ventana.findChildren<QMessageBox*>())
            if (b->isVisible())
                t << b->text();
        return t;
    };
    const platform::DialogHandlers reales = platform::defaultDialogHandlers();
    const platform::DialogHandlers antes = platform::setDialogHandlers(reales);
    platform::showNotice(platform::BoxIcon::Warning, "Quelvo ", "Busy", &ventana);
    platform::showNotice(platform::BoxIcon::Warning, "Quelvo ", "Busy", &ventana);
    platform::showNotice(platform::BoxIcon::Information, "Quelvo ", "Ends later", &ventana);
    platform::setDialogHandlers(antes);
    EXPECT_EQ(cajas(), (QStringList{"Busy", "Ends later"}));
    QPointer<QMessageBox> primera = ventana.findChildren<QMessageBox*>().value(0);
    ASSERT_TRUE(primera);
    EXPECT_FALSE(primera->isModal());
    primera->button(QMessageBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(primera) << "gone once the user has closed it";
    EXPECT_EQ(cajas(), QStringList{"Ends later"});
}

// The real save dialog of the seam, driven as a user would: a name of an existing
// file is taken without a question of the dialog's own (the program asks its own).
TEST(DialogSeam, SaveDialogAsksNothingOverAnExistingFile)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("old.csv");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QStringList questions;
    bool named = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                questions << box->text();
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->accept();
            } else if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                // The dialog leaves a name box that has the focus as the user
                // typed it, and the window may have been given the focus by now:
                // take it off before naming the file. Named again on every tick
                // while the dialog stays open.
                named = true;
                if (QWidget* f = d->focusWidget())
                    f->clearFocus();
                d->selectFile(existing);
                QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
            }
        }
    });
    driver.start();
    platform::FileRequest request;
    request.mode = platform::FileDialogMode::Save;
    request.title = "Save";
    request.filter = "Csv/Excel (*.csv)";
    request.directory = dir.path();
    const auto choice = platform::defaultDialogHandlers().file(request, nullptr);
    driver.stop();
    ASSERT_TRUE(named);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(QFileInfo(choice->path).canonicalFilePath(), QFileInfo(existing).canonicalFilePath());
    EXPECT_EQ(choice->filterIndex, 0);
    EXPECT_TRUE(questions.isEmpty()) << questions.join(" | ").toStdString();
}
