// Display pages apart from their window: the delivered catalogues, the page bytes
// per model, the display-program file and the programming plan.
#include "config/display_pages.h"

#include "comms/modbus_codec.h"
#include "config/config_test_support.h"
#include "core/display_codes.h"
#include "core/meter_kinds.h"
#include "platform/ini_file.h"
#include "support/picked_entries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quelvo;
using namespace quelvo::config;

namespace {

// Model indices passed to the functions under test; each test picks the model whose page limit,
// catalogue section or byte mapping it checks.
const int kMono = core::IndiceModelo(core::Modelo::Monofasico7315);
const int kMono2 = core::IndiceModelo(core::Modelo::Monofasico4906);
const int kTri = core::IndiceModelo(core::Modelo::Trifasico8423);
const int k8421 = core::IndiceModelo(core::Modelo::TresPorUno8421);
const int k8422 = core::IndiceModelo(core::Modelo::TresPorUno8422);

// Builds the path of a delivered language catalogue under the QUELVO_SOURCE_DIR environment
// variable, with the code zero-padded to two digits: 3 gives "/data/LANG/DISPLAY03.TXT". With the
// variable unset the path starts at "/data", so the existence check in the catalogue test fails.
QString ficheroIdioma(int codigo)
{
    return QString::fromLocal8Bit(qgetenv("QUELVO_SOURCE_DIR")) +
           QStringLiteral("/data/LANG/DISPLAY%1.TXT").arg(codigo, 2, 10, QLatin1Char('0'));
}

// Each test gets its own temporary directory for the files it writes; SetUp aborts the test if
// that directory cannot be created.
class DisplayPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
    }
    // Writes the bytes and returns the path. The QFile closes when it goes out of scope, so the
    // contents are on disk before the caller reads them. A failed open is only a non-fatal
    // expectation, so the caller still gets the path and later sees a missing file.
    QString escribir(const QString& nombre, const QByteArray& texto)
    {
        const QString ruta = dir.filePath(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
        return ruta;
    }
    QTemporaryDir dir;
};

// Register counts are half the page limits, two page bytes per 16-bit register: 14 pages give 7
// registers and 30 give 15. Index 0 expects the same format as the three-phase model.
TEST_F(DisplayPages, FormatPerModel)
{
    struct Caso {
        int modelo;
        const char* seccion;
        int limite;
        int registros;
    };
    const Caso casos[] = {
        {kMono, "DISPLAY00", 14, 7},  {kMono2, "DISPLAY00", 14, 7}, {k8421, "DISPLAY02", 30, 15},
        {k8422, "DISPLAY03", 30, 15}, {kTri, "DISPLAY01", 30, 15},  {0, "DISPLAY01", 30, 15},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        EXPECT_EQ(FormatoDisplayModelo(c.modelo).seccion, QString::fromLatin1(c.seccion));
        EXPECT_EQ(FormatoDisplayModelo(c.modelo).MaxRegistrosDisplay, c.limite);
        EXPECT_EQ(RegistrosDisplay(c.modelo), c.registros);
    }
}

TEST_F(DisplayPages, DeliveredCataloguesParseWhole)
{
    // Every language file holds the same sections with the same codes.
    for (int idioma = 0; idioma <= 5; ++idioma) {
        SCOPED_TRACE(idioma);
        const QString f = ficheroIdioma(idioma);
        ASSERT_TRUE(QFile::exists(f));
        // One file yields a different catalogue per model, since each model reads its own section;
        // the expected sizes are fixed by the delivered data.
        const QStringList mono = CargarCatalogo(f, kMono);
        const QStringList tri = CargarCatalogo(f, kTri);
        const QStringList a = CargarCatalogo(f, k8421);
        const QStringList b = CargarCatalogo(f, k8422);
        EXPECT_EQ(mono.size(), 43);
        EXPECT_EQ(tri.size(), 60);
        EXPECT_EQ(a.size(), 123);
        EXPECT_EQ(b.size(), 126);
        for (const QStringList* l : {&mono, &tri, &a, &b}) {
            ASSERT_FALSE(l->isEmpty());
            // Every catalogue starts with page 0210.
            EXPECT_TRUE(l->first().startsWith(QStringLiteral("0210 - ")));
            // Each catalogue code is one the meter can show.
            for (const QString& item : *l)
                EXPECT_TRUE(core::ByteCodigoDisplay(item) >= 0 || item.startsWith(QStringLiteral("005B")))
                    << item.toStdString();
        }
    }
}

TEST_F(DisplayPages, CatalogueStopsAtFirstMissingOrMalformedKey)
{
    // Loading stops at the first missing or malformed key. DISPLAY01 stops at "21OO" (letters, not
    // digits), so R03 is never read. DISPLAY00 stops at the missing R01, so R02 is skipped. The
    // three-digit sections count from R001, which is why DISPLAY03's R000 is ignored. DISPLAY02
    // stops at "2100-Import" (no " - "), and DISPLAY03 stops at "210" (three digits).
    const QString f = escribir(QStringLiteral("c.TXT"),
                               "[DISPLAY01]\r\nR00=0210 - Date\r\nR01=2100 - Import\r\nR02=21OO - bad\r\n"
                               "R03=2200 - Export\r\n[DISPLAY00]\r\nR00=0210 - Date\r\nR02=0211 - Time\r\n"
                               "[DISPLAY02]\r\nR001=0210 - Date\r\nR002=2100-Import\r\n"
                               "[DISPLAY03]\r\nR000=0210 - never read\r\nR001=2100 - Import\r\nR002=210 - short\r\n");
    EXPECT_EQ(CargarCatalogo(f, kTri), (QStringList{"0210 - Date", "2100 - Import"}));
    EXPECT_EQ(CargarCatalogo(f, kMono), (QStringList{"0210 - Date"}));
    EXPECT_EQ(CargarCatalogo(f, k8421), (QStringList{"0210 - Date"}));
    EXPECT_EQ(CargarCatalogo(f, k8422), (QStringList{"2100 - Import"}));
    EXPECT_TRUE(CargarCatalogo(dir.filePath(QStringLiteral("missing.TXT")), kTri).isEmpty());
}

TEST_F(DisplayPages, ThreePhaseBytesArePaddedToThirty)
{
    // Codes 0210, 2100 and 0216 map to bytes 0, 2 and 1. The other 27 of the 30 three-phase
    // positions are filled with kByteDisplayVacio.
    const std::optional<QByteArray> b =
        BytesDePaginas({"0210 - Date", "2100 - Import", "0216 - Address"}, kTri);
    ASSERT_TRUE(b);
    QByteArray esperado = test::Bytes({0, 2, 1});
    esperado.append(QByteArray(27, kByteDisplayVacio));
    EXPECT_EQ(*b, esperado);
}

TEST_F(DisplayPages, SinglePhaseMapsItsVoltagePageBothWays)
{
    // 005B is the single-phase meter's voltage page, stored as byte 36 (005E's entry).
    const std::optional<QByteArray> mono = BytesDePaginas({"005B - Voltage", "005E - Reactive"}, kMono2);
    ASSERT_TRUE(mono);
    ASSERT_EQ(mono->size(), 14);
    // For the single-phase model both 005B and 005E become byte 36, and the list is padded to its
    // 14 positions.
    EXPECT_EQ(mono->left(2), test::Bytes({36, 36}));
    EXPECT_EQ(mono->mid(2), QByteArray(12, kByteDisplayVacio));
    const std::optional<QByteArray> tri = BytesDePaginas({"005B - Voltage"}, kTri);
    ASSERT_TRUE(tri);
    // The three-phase model has its own byte, 96, for 005B.
    EXPECT_EQ(static_cast<unsigned char>(tri->at(0)), 96);

    const QStringList catalogo{"005B - Voltage", "005E - Reactive", "0210 - Date"};
    // Reading back, byte 36 gives 005B on the single-phase model but 005E on the three-phase one.
    // The 255 bytes give no page.
    EXPECT_EQ(PaginasDeBytes(test::Bytes({36, 0, 255, 255}), catalogo, kMono), (QStringList{"005B - Voltage", "0210 - Date"}));
    EXPECT_EQ(PaginasDeBytes(test::Bytes({36, 0, 255}), catalogo, kTri), (QStringList{"005E - Reactive", "0210 - Date"}));
}

TEST_F(DisplayPages, PageWithoutCodeIsRefusedByNameNeverByteZero)
{
    QString pagina;
    // An unknown code makes the conversion fail and report the offending page through the
    // out-parameter. The plan then holds no writes and an error ending in a newline and that page.
    EXPECT_FALSE(BytesDePaginas({"0210 - Date", "9999 - Unknown"}, kTri, &pagina));
    EXPECT_EQ(pagina, QStringLiteral("9999 - Unknown"));
    const PlanProgramacion plan = PlanDisplay({"0210 - Date", "9999 - Unknown"}, kTri, "w");
    EXPECT_TRUE(plan.escrituras.empty());
    EXPECT_TRUE(plan.error.endsWith(QStringLiteral("\n9999 - Unknown")));
}

TEST_F(DisplayPages, PageLimitHoldsForCopiesReadsAndFiles)
{
    QStringList programadas;
    // Thirteen single additions plus one more reach the limit of 14 exactly. The next addition is
    // refused and the list stays at 14.
    for (int i = 0; i < 13; ++i)
        ASSERT_TRUE(AnadirPaginas(programadas, {"0210 - Date"}, 14));
    EXPECT_TRUE(AnadirPaginas(programadas, {"0210 - Date"}, 14));
    EXPECT_FALSE(AnadirPaginas(programadas, {"2100 - Import"}, 14));
    EXPECT_EQ(programadas.size(), 14);

    // A (hand-edited) catalogue holding a code twice: one byte is still one page,
    // the code's first item, so a full program read from a meter is written back
    // byte for byte.
    const QStringList doble{"0210 - Date", "0210 - Date again", "005E - Reactive"};
    EXPECT_EQ(PaginasDeBytes(test::Bytes({0, 255}), doble, kTri), QStringList{"0210 - Date"});
    // 29 zero bytes then 36: each zero maps to the first "0210" item, so all 30 pages read back
    // and convert to the identical bytes.
    QByteArray lleno(30, '\0');
    lleno[29] = 36;  // 005E
    const QStringList leidas = PaginasDeBytes(lleno, doble, kTri);
    ASSERT_EQ(leidas.size(), 30);
    EXPECT_EQ(BytesDePaginas(leidas, kTri), lleno);

    // Fifteen pages exceed the single-phase limit of 14. The conversion fails and the plan error
    // ends with the limit. An empty program is refused as well.
    const QStringList quince(15, QStringLiteral("0210 - Date"));
    EXPECT_FALSE(BytesDePaginas(quince, kMono));
    const PlanProgramacion plan = PlanDisplay(quince, kMono, "w");
    EXPECT_TRUE(plan.escrituras.empty());
    EXPECT_TRUE(plan.error.endsWith(QStringLiteral(" 14")));
    EXPECT_FALSE(PlanDisplay({}, kTri, "w").error.isEmpty());
}

TEST_F(DisplayPages, FileRoundTripWritesOnlyItsPages)
{
    // The file starts with stale keys D0 and D7 and an OTHER section. After saving, DISPLAY holds
    // only D0..D4 and OTHER has no keys, so saving replaces the whole file rather than merging
    // into it.
    const QString f = escribir(QStringLiteral("p.ini"), "[DISPLAY]\r\nD0=2200\r\nD7=0210\r\n[OTHER]\r\nX=1\r\n");
    const QStringList catalogo{"0210 - Date", "2100 - Import", "2100 - Import twice", "2200 - Export"};
    const QStringList programa{"2200 - Export", "0210 - Date", "2200 - Export", "2100 - Import", "0210 - Date"};
    ASSERT_TRUE(GrabarFicheroDisplay(f, programa));
    EXPECT_EQ(platform::iniKeys(f, QStringLiteral("DISPLAY")), (QStringList{"D0", "D1", "D2", "D3", "D4"}));
    EXPECT_TRUE(platform::iniKeys(f, QStringLiteral("OTHER")).isEmpty());
    // The code 2100 stands twice in the catalogue: its key still loads one page,
    // the first item, so the program loads back as it was saved.
    EXPECT_EQ(LeerFicheroDisplay(f, catalogo, kTri).paginas, programa);
    // Also a program that fills the page limit.
    const QStringList lleno(14, QStringLiteral("2100 - Import"));
    // Fourteen pages fill the single-phase limit and still load back complete.
    ASSERT_TRUE(GrabarFicheroDisplay(f, lleno));
    EXPECT_EQ(LeerFicheroDisplay(f, catalogo, kMono).paginas, lleno);
}

TEST_F(DisplayPages, FileLoadReadsUpToTheLimitAndSkipsBadCodes)
{
    QByteArray texto = "[DISPLAY]\r\n";
    for (int k = 0; k < 20; ++k)
        texto += "D" + QByteArray::number(k) + "= 0210 \r\n";
    texto.replace("D1= 0210", "D1=02100");
    texto.replace("D2= 0210", "D2=9999");
    const QString f = escribir(QStringLiteral("l.ini"), texto);
    const QStringList catalogo{"0210 - Date"};
    // D0..D13 only; D1 is malformed and D2 is not in the catalogue.
    EXPECT_EQ(LeerFicheroDisplay(f, catalogo, kMono).paginas.size(), 12);
    EXPECT_EQ(LeerFicheroDisplay(f, catalogo, kTri).paginas.size(), 18);
    const LecturaDisplay ninguno = LeerFicheroDisplay(dir.filePath(QStringLiteral("none.ini")), catalogo, kTri);
    EXPECT_FALSE(ninguno.leido);
    EXPECT_TRUE(ninguno.motivo.isEmpty());
    EXPECT_TRUE(ninguno.paginas.isEmpty());
}

// A program file the user picks loads through his link in a folder others may
// write; what stands at the picked name and cannot be read gives no pages and
// the reason, at once.
TEST_F(DisplayPages, APickedProgramFileIsReadThroughHisLinkAndWhatCannotBeReadGivesTheReason)
{
    const QString f = escribir(QStringLiteral("p.ini"), "[DISPLAY]\r\nD0=0210\r\nD1=2200\r\n");
    const QStringList catalogo{"0210 - Date", "2200 - Export"};
    QTemporaryDir compartida;
    ASSERT_TRUE(compartida.isValid());
    // Mode 01777 makes the folder writable by all with the sticky bit; a link placed there to the
    // user's file is still followed and read.
    ASSERT_EQ(::chmod(QFile::encodeName(compartida.path()).constData(), 01777), 0);
    const QString enlace = compartida.filePath(QStringLiteral("p.ini"));
    ASSERT_TRUE(QFile::link(f, enlace));
    const LecturaDisplay l = LeerFicheroDisplay(enlace, catalogo, kTri);
    EXPECT_TRUE(l.leido);
    EXPECT_EQ(l.paginas, catalogo);

    const QString otra = compartida.filePath(QStringLiteral("otra.ini"));
    // For each unreadable entry the helper puts at the name, the load fails at once with that
    // entry's reason and no pages.
    test::ConCadaEntradaNoLegible(otra, [&](const test::EntradaElegida& e) {
        const LecturaDisplay fallida = LeerFicheroDisplay(otra, catalogo, kTri);
        EXPECT_FALSE(fallida.leido);
        EXPECT_EQ(fallida.motivo.toStdString(), e.motivo);
        EXPECT_TRUE(fallida.paginas.isEmpty());
    });
}

TEST_F(DisplayPages, ReadAndProgramTables)
{
    // The single-phase read is one request of 7 registers starting at kRegistroDisplay, answered
    // under kIdRespuestaDisplay.
    const comms::TablaPeticiones lectura = TablaLecturaDisplay(kMono, "r");
    ASSERT_EQ(lectura.size(), 1u);
    EXPECT_EQ(lectura[0].funcion, comms::kFuncionLectura);
    EXPECT_EQ(lectura[0].datos, comms::DatosLectura(kRegistroDisplay, 7));
    EXPECT_EQ(lectura[0].IdRespuesta, kIdRespuestaDisplay);

    // One three-phase page becomes a single write of all 30 bytes, byte 0 then padding, with no
    // read step in the plan.
    const PlanProgramacion plan = PlanDisplay({"0210 - Date"}, kTri, "w");
    ASSERT_TRUE(plan.error.isEmpty());
    ASSERT_EQ(plan.escrituras.size(), 1u);
    EXPECT_EQ(plan.escrituras[0].funcion, comms::kFuncionEscritura);
    QByteArray paginas(30, kByteDisplayVacio);
    paginas[0] = 0;
    EXPECT_EQ(plan.escrituras[0].datos, comms::DatosEscritura(kRegistroDisplay, paginas));
    EXPECT_TRUE(plan.lectura.empty());
}

}  // namespace

namespace {

TEST(DisplayUnit, WriteWaitsAndReadsNothingBack)
{
    // The unit setting is one write of 1 to register 641 that waits under kIdRespuestaEspera and
    // reads nothing back.
    const PlanProgramacion p = PlanUnidadDisplay(1, QStringLiteral("unit"));
    ASSERT_EQ(p.escrituras.size(), 1u);
    EXPECT_EQ(p.escrituras[0].datos, comms::DatosEscritura(641, comms::EnteroABytes(1)));
    EXPECT_EQ(p.escrituras[0].IdRespuesta, comms::kIdRespuestaEspera);
    EXPECT_TRUE(p.lectura.empty());
}

}  // namespace
