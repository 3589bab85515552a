// A file the user picked in a dialog is his choice: it is read through his links,
// also in a folder others may write (where the programs' own files never are),
// never waited on, and only when it is a regular file of sensible size; anything
// else is told with the reason, never read as empty.
#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/child_process.h"
#include "support/picked_entries.h"
#include "support/planted_entries.h"
#include "support/reachable_temp_dir.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelvo::platform;

namespace {

const QByteArray kTablas = "[T0]\r\nC0=06:00 - T1\r\n";

bool Escribir(const QString& ruta, const QByteArray& bytes)
{
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

TEST(PickedFile, ReadThroughTheUsersLinksWhereverItLiesAndNothingElseIsRead)
{
    const auto c = [](const QString& r) { return QFile::encodeName(r); };
    const std::string irregular = "not a regular file";
    const std::string falta = std::strerror(ENOENT);
    struct Entrada {
        const char* nombre;
        // Puts the entry at `ruta`; a link leads to `destino`, in a folder of the
        // user's own.
        std::function<bool(const QString& ruta, const QString& destino)> plantar;
        std::string motivo;  // empty: read, its bytes kTablas
        bool falta = false;
    };
    const Entrada entradas[] = {
        {"a regular file", [](const QString& r, const QString&) { return Escribir(r, kTablas); }, ""},
        {"the user's link to a regular file",
         [c](const QString& r, const QString& d) {
             return Escribir(d, kTablas) && ::symlink(c(d).constData(), c(r).constData()) == 0;
         },
         ""},
        {"a link to nothing",
         [c](const QString& r, const QString& d) { return ::symlink(c(d).constData(), c(r).constData()) == 0; }, falta,
         true},
        {"a link to an endless device",
         [c](const QString& r, const QString&) { return ::symlink("/dev/zero", c(r).constData()) == 0; }, irregular},
        {"a socket", [](const QString& r, const QString&) { return quelvo::test::SocketAbandonado(r); },
         std::strerror(ENXIO)},
    };
    std::vector<std::pair<std::string, Entrada>> casos;
    for (const Entrada& e : entradas)
        casos.emplace_back(e.nombre, e);
    for (const quelvo::test::EntradaElegida& e : quelvo::test::EntradasNoLegibles())
        casos.emplace_back(e.nombre, Entrada{e.nombre, e.plantar, e.motivo});
    const std::pair<const char*, mode_t> carpetas[] = {
        {"a folder everyone may write", 01777}, {"a group's folder", 02770}, {"a folder of the user's own", 0700}};
    const quelvo::test::GrupoCompartido grupo = quelvo::test::GrupoDeCarpetaCompartida();
    for (const auto& [carpeta, modo] : carpetas) {
        if (modo == 02770 && !grupo.ok())
            continue;  // left out, said below
        for (const auto& [nombre, e] : casos) {
            SCOPED_TRACE(std::string(carpeta) + ", " + nombre);
            QTemporaryDir dir, fuera;
            ASSERT_TRUE(dir.isValid() && fuera.isValid());
            if (modo == 02770) {
                ASSERT_TRUE(quelvo::test::HacerCarpetaDelGrupo(dir.path(), modo));
            } else {
                ASSERT_EQ(::chmod(c(dir.path()).constData(), modo), 0);
            }
            ASSERT_EQ(othersMayWrite(dir.path()), modo != 0700);
            const QString ruta = dir.filePath(QStringLiteral("tablas.ini"));
            ASSERT_TRUE(e.plantar(ruta, fuera.filePath(QStringLiteral("destino.ini"))));
            quelvo::test::TuberiaVigilada vigilada(ruta);
            const PickedFile leido = readPickedFile(ruta);
            EXPECT_FALSE(vigilada.Soltada()) << "the read waited on a pipe";
            EXPECT_EQ(leido.fault.toStdString(), e.motivo);
            EXPECT_EQ(leido.read(), e.motivo.empty());
            EXPECT_EQ(leido.missing, e.falta);
            EXPECT_EQ(leido.bytes, e.motivo.empty() ? kTablas : QByteArray());
        }
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const PickedFile nada = readPickedFile(dir.filePath(QStringLiteral("missing.ini")));
    EXPECT_TRUE(nada.missing);
    EXPECT_FALSE(nada.read());
    EXPECT_EQ(nada.fault.toStdString(), std::strerror(ENOENT));
    if (!grupo.ok())
        GTEST_SKIP() << "the group's folder left out: " << grupo.porQue;
}

// The bound is the one given: a file that size is read whole, one byte more is not.
TEST(PickedFile, NoMoreThanTheBoundIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ruta = dir.filePath(QStringLiteral("tablas.ini"));
    ASSERT_TRUE(Escribir(ruta, kTablas));
    EXPECT_EQ(readPickedFile(ruta, kTablas.size()).bytes, kTablas);
    const PickedFile corto = readPickedFile(ruta, kTablas.size() - 1);
    EXPECT_EQ(corto.fault.toStdString(), std::strerror(EFBIG));
    EXPECT_TRUE(corto.bytes.isEmpty());
}

// A file this user may not read is told as such. Root may read any file: as
// root the read runs as user nobody, on a file of root's own.
TEST(PickedFile, AFileThisUserMayNotReadIsToldSo)
{
    quelvo::test::ReachableTempDir dir(0755);
    ASSERT_TRUE(dir.isValid());
    const QString ruta = dir.filePath(QStringLiteral("tablas.ini"));
    ASSERT_TRUE(Escribir(ruta, kTablas));
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), ::geteuid() == 0 ? 0600 : 0), 0);
    const auto leer = [&ruta](std::string& visto) {
        const PickedFile leido = readPickedFile(ruta);
        visto = leido.fault.toStdString();
        return !leido.read() && leido.bytes.isEmpty() && !leido.missing;
    };
    std::string visto;
    if (::geteuid() != 0) {
        EXPECT_TRUE(leer(visto));
    } else {
        if (!dir.reachable())
            GTEST_SKIP() << dir.why();
        EXPECT_EQ(quelvo::test::runInChild(quelvo::test::becomeNobody, leer, &visto), quelvo::test::ChildResult::True);
    }
    EXPECT_EQ(visto, std::strerror(EACCES));
}

// A text read once gives its keys by the rules a settings file is read with.
TEST(PickedFile, ATextReadOnceGivesItsKeysAsTheFileWould)
{
    const QByteArray bytes = "; note\r\n[Config]\r\n  Asdu0 =  1500  \r\nQ=\"quoted\"\rLONG=" + QByteArray(300, 'x') +
                             "\n[other]\r\nASDU0=9\r\n[CONFIG]\r\nLater=2\r\nAsdu0=7\r\nL0=Espa\xF1ol \x80\r\n";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ruta = dir.filePath(QStringLiteral("a.ini"));
    ASSERT_TRUE(Escribir(ruta, bytes));
    const IniText texto(bytes);
    struct Caso {
        const char* seccion;
        const char* clave;
        QString valor;
    };
    const Caso casos[] = {
        {"config", "asdu0", "1500"},  // the first of the key in any place of the section
        {"CONFIG", "Later", "2"},     // the section named again
        {"Config", "Q", "quoted"},    // a line ended by a lone CR
        {"Config", "LONG", QString(254, 'x')},
        {"OTHER", "ASDU0", "9"},
        {"CONFIG", "L0", QString::fromUtf8("Español €")},  // Windows-1252
        {"CONFIG", "MISSING", ""},
        {"NONE", "ASDU0", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.seccion) + "/" + c.clave);
        EXPECT_EQ(texto.read(c.seccion, c.clave), c.valor);
        EXPECT_EQ(iniRead(ruta, c.seccion, c.clave), c.valor);
    }
    EXPECT_EQ(texto.keys("config"), (QStringList{"Asdu0", "Q", "LONG", "Later", "Asdu0", "L0"}));
    EXPECT_EQ(texto.keys("config"), iniKeys(ruta, "config"));
    EXPECT_TRUE(IniText(QByteArray()).keys("Config").isEmpty());
    // What is read once does not change with the file.
    ASSERT_TRUE(QFile::remove(ruta));
    EXPECT_EQ(texto.read("OTHER", "ASDU0"), "9");
}
