// Every file the programs write, written on a full disk: the old file stays byte
// for byte and the writer says it failed. The disk is made full by a file-size
// limit in a child process (support/file_size_limit.h). Settings files that may
// not be written (read-only, on a read-only file system) are told with the
// system's reason, in a child process set up for it (support/child_process.h).
#include "config/day_tables.h"
#include "config/display_pages.h"
#include "config/dst_dates.h"
#include "config/two_tables.h"
#include "core/settings.h"
#include "factory/factory_file.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "readings/energy_list.h"
#include "relaytool/tool_settings.h"
#include "settings/settings_dialog.h"
#include "support/child_process.h"
#include "support/file_size_limit.h"
#include "support/reachable_temp_dir.h"
#include "web/web_exports.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelvo;
using test::ChildResult;
using test::runUnderFileSizeLimit;

namespace {

QByteArray readAll(const QString& p)
{
    QFile f(p);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

void writeAll(const QString& p, const QByteArray& b)
{
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(b), b.size());
}

// The folders files are written in: one user's own, and a group's, where a
// file is replaced without ever following what stands at its name.
struct Folder {
    const char* name;
    mode_t mode;
};
constexpr Folder kFolders[] = {{"one user's folder", 0700}, {"a group's folder", 02770}};

// A temporary folder with the permissions of `f`.
void makeFolder(const QTemporaryDir& dir, const Folder& f)
{
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), f.mode), 0);
}

struct Writer {
    const char* name;
    std::function<bool(const QString&)> write;
};

// Each writer with content of its own; all of them are small (the case Qt's
// commit() lets through) except the large one, which is written directly.
std::vector<Writer> writers()
{
    config::ContenidoTablas tablas;
    tablas.tablas[0] = QStringList{QStringLiteral("00:00 - T1"), QStringLiteral("08:00 - T2")};
    tablas.festivos = QStringList{QStringLiteral("**1225")};
    const config::DosTablas dos{QStringList{QStringLiteral("00:00 - T1")}, QStringList{QStringLiteral("12:00 - T3")}};
    factory::ListasFabrica listas;
    listas.LstTou[0] = QStringList{QStringLiteral("00:00 - T1")};
    listas.LstCambiosFecha = QStringList{QStringLiteral("31/03/2024 02:00 - 27/10/2024 03:00")};
    listas.LstDisplayProgramados = QStringList{QStringLiteral("0101 - Energy")};
    return {
        {"small replace", [](const QString& p) { return platform::writeFileReplacing(p, "new content of the file"); }},
        {"large replace", [](const QString& p) { return platform::writeFileReplacing(p, QByteArray(100000, 'n')); }},
        {"settings key", [](const QString& p) { return platform::iniWrite(p, "I", "N", "02"); }},
        {"settings key, program's own call",
         [](const QString& p) { return core::EscribirIniFichero("CONFIG", "ASDU0", "3000", p); }},
        {"program settings dialog",
         [](const QString& p) { return settings::EscribirConfigPro(settings::ValoresPorDefectoConfigPro(), p); }},
        {"relay tool settings",
         [](const QString& p) { return relaytool::GrabarAjustes(p, "10.0.0.1", "502", 1, "5"); }},
        {"day-table file", [tablas](const QString& p) { return config::GrabarFicheroTablas(p, tablas); }},
        {"two-table file", [dos](const QString& p) { return config::GrabarFicheroDosTablas(p, dos); }},
        {"daylight-saving file",
         [](const QString& p) {
             return config::GrabarFicheroCambios(p, {QStringLiteral("31/03/2024 02:00 - 27/10/2024 03:00")});
         }},
        {"display-program file",
         [](const QString& p) { return config::GrabarFicheroDisplay(p, {QStringLiteral("0101 - Energy")}); }},
        {"factory file",
         [listas](const QString& p) { return !factory::GrabarFicheroFabrica(p, listas, factory::kFicheroCompleto).fallo; }},
        {"energies CSV",
         [](const QString& p) { return readings::EscribirCsvEnergias(p, QStringLiteral("Month;Total\r\n2401;1234.5")); }},
        {"web CSV export", [](const QString& p) { return web::EscribirCsvWeb(p, QStringLiteral("date;value;tariff")); }},
        {"web tariff export", [](const QString& p) { return web::EscribirFicheroBinario(p, QByteArray(13, '\x01')); }},
    };
}

}  // namespace

TEST(FileWriters, AFullDiskKeepsTheOldFileAndReportsFailure)
{
    const QByteArray old = "[OLD]\r\nKEY=the user's value\r\nCOM1=/dev/ttyS4\r\n";
    // 0: nothing can be written; 10: the new content is cut part-way.
    for (const rlim_t limit : {rlim_t{0}, rlim_t{10}}) {
        for (const Writer& w : writers()) {
            for (const Folder& folder : kFolders) {
                SCOPED_TRACE(std::string(w.name) + ", limit " + std::to_string(limit) + ", " + folder.name);
                QTemporaryDir dir;
                makeFolder(dir, folder);
                const QString path = dir.filePath(QStringLiteral("target.INI"));
                writeAll(path, old);
                EXPECT_EQ(runUnderFileSizeLimit(limit, [&] { return w.write(path); }), ChildResult::False);
                EXPECT_EQ(readAll(path), old);
                // No temporary file is left beside it.
                EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                          QStringList{QStringLiteral("target.INI")});
            }
        }
    }
}

// A write the system cuts short, at its first byte or part-way, is told in the
// system's words, for a file replaced and for one appended to.
TEST(FileWriters, AWriteCutShortGivesTheSystemsReason)
{
    const QString esperado = QString::fromLocal8Bit(std::strerror(EFBIG));
    const std::function<bool(const QString&, QString*)> escritores[] = {
        [](const QString& p, QString* r) { return platform::writeFileReplacing(p, QByteArray(100, 'n'), r); },
        [](const QString& p, QString* r) { return platform::appendToFile(p, QByteArray(100, 'n'), r); },
    };
    for (const rlim_t limit : {rlim_t{0}, rlim_t{10}}) {
        for (const auto& escribir : escritores) {
            for (const Folder& folder : kFolders) {
                SCOPED_TRACE(testing::Message() << "limit " << limit << ", " << folder.name);
                QTemporaryDir dir;
                makeFolder(dir, folder);
                const QString path = dir.filePath(QStringLiteral("target.log"));
                EXPECT_EQ(runUnderFileSizeLimit(limit,
                                                [&] {
                                                    QString razon;
                                                    return !escribir(path, &razon) && razon == esperado;
                                                }),
                          ChildResult::True);
            }
        }
    }
}

TEST(FileWriters, WithRoomEveryWriterReplacesTheFile)
{
    const QByteArray old = "[OLD]\r\nKEY=the user's value\r\n";
    for (const Writer& w : writers()) {
        for (const Folder& folder : kFolders) {
            SCOPED_TRACE(std::string(w.name) + ", " + folder.name);
            QTemporaryDir dir;
            makeFolder(dir, folder);
            const QString path = dir.filePath(QStringLiteral("target.INI"));
            writeAll(path, old);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
            // The same child set-up with a limit far above what is written.
            EXPECT_EQ(runUnderFileSizeLimit(1 << 20, [&] { return w.write(path); }), ChildResult::True);
            EXPECT_NE(readAll(path), old);
            // The file replaced keeps its permissions, and nothing is left beside it.
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, 0640u);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("target.INI")});
        }
    }
}

// A settings file this process may not write is told with the system's reason,
// as a full disk is, by the one writer of settings files and every caller that
// hands its reason on (settings dialog, language and prices, factory window,
// attempts of the automatic reading): never with Qt's own "Existing file <path>
// is not writable", which gives none. The old file stays as it was.
TEST(FileWriters, AFileThatMayNotBeWrittenGivesTheSystemsReason)
{
    const QByteArray old = "[CONFIG]\r\nINTENTOS=3\r\n";
    using Escritor = std::function<bool(const QString&, QString*)>;
    const std::vector<std::pair<const char*, Escritor>> escritores = {
        {"replace", [](const QString& p, QString* r) { return platform::writeFileReplacing(p, "new", r); }},
        {"settings key", [](const QString& p, QString* r) { return platform::iniWrite(p, "I", "N", "02", r); }},
        {"program settings dialog",
         [](const QString& p, QString* r) {
             return settings::EscribirConfigPro(settings::ValoresPorDefectoConfigPro(), p, r);
         }},
        {"several keys, the first failure's reason",
         [](const QString& p, QString* r) {
             const core::EscritorIni escribir = [&p](const QString& s, const QString& k, const QString& v,
                                                     QString* m) { return core::EscribirIniFichero(s, k, v, p, m); };
             return core::EscribirClaves(escribir, {{"CONFIG", "INTENTOS", "5"}, {"I", "N", "01"}}, r);
         }},
    };
    // Each case makes the folder and its file in the child, then takes from the
    // child the right to write it.
    struct Caso {
        const char* nombre;
        int error;
        bool otroUsuario;  // the child enters the folder as another user
        std::function<bool(const QString& carpeta, const QString& fichero)> preparar;
    };
    const auto crear = [&old](const QString& fichero) {
        QFile f(fichero);
        return f.open(QIODevice::WriteOnly) && f.write(old) == old.size();
    };
    // A file of another user's, readable by all, in a folder of `modo`: the child
    // is another user (nobody) when the test runs as root, which may write
    // anything.
    const auto deOtroUsuario = [&crear](mode_t modo) {
        return [&crear, modo](const QString& carpeta, const QString& fichero) {
            if (!crear(fichero) || ::chmod(QFile::encodeName(fichero).constData(), 0444) != 0 ||
                ::chmod(QFile::encodeName(carpeta).constData(), modo) != 0)
                return false;
            return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0);
        };
    };
    const Caso casos[] = {
        {"read-only file", EACCES, true, deOtroUsuario(0755)},
        // The same in a folder this user may write: the file is still not taken
        // over by a replacement.
        {"read-only file in a folder everyone may write", EACCES, true, deOtroUsuario(0777)},
        // A memory file system mounted read-only over the folder, in a mount
        // namespace of the child's own (root's, or another user's inside a user
        // namespace of his; not everywhere allowed).
        {"read-only file system", EROFS, false,
         [&crear](const QString& carpeta, const QString& fichero) {
             const QByteArray c = QFile::encodeName(carpeta);
             return test::MontajesPropios() && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    ::mount("tmpfs", c.constData(), "tmpfs", 0, "size=64k") == 0 && crear(fichero) &&
                    ::mount(nullptr, c.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
         }},
    };
    for (const Caso& c : casos) {
        for (const auto& [nombre, escribir] : escritores) {
            SCOPED_TRACE(std::string(c.nombre) + ", " + nombre);
            const test::ReachableTempDir dir(0700);
            if (c.otroUsuario && ::geteuid() == 0 && !dir.reachable()) {
                std::cout << "[ SKIPPED ] " << c.nombre << ": " << dir.why() << "\n";
                break;
            }
            ASSERT_TRUE(dir.isValid());
            const QString fichero = dir.filePath(QStringLiteral("quelvo.INI"));
            const QString esperado = QString::fromLocal8Bit(std::strerror(c.error));
            std::string dicho;
            const test::ChildResult r = test::runInChild(
                [&] { return c.preparar(dir.path(), fichero); },
                [&](std::string& texto) {
                    QString motivo;
                    const bool escrito = escribir(fichero, &motivo);
                    const QByteArray queda = readAll(fichero);
                    texto = motivo.toStdString();
                    return !escrito && queda == old &&
                           QDir(dir.path()).entryList(QDir::Files | QDir::Hidden) == QStringList{QStringLiteral("quelvo.INI")};
                },
                &dicho);
            if (r == test::ChildResult::Unprepared) {
                std::cout << "[ SKIPPED ] " << c.nombre << ": the child could not be set up here\n";
                break;
            }
            EXPECT_EQ(r, test::ChildResult::True) << dicho;
            EXPECT_EQ(dicho, esperado.toStdString());
            EXPECT_EQ(dicho.find("Existing file"), std::string::npos) << dicho;
        }
    }
}
