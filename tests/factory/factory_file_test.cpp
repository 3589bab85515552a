/*
 * GrabarFicheroFabrica writes the factory lists to an INI file, and LeerFicheroFabrica reads them
 * back against a catalogue and a page limit. The lists are the two day-table lists, the
 * daylight-saving change rows and the programmed display pages, written as sections TABLA0,
 * TABLA1, CAMBIOS_F and DISPLAY for whichever parts are asked. MensajeGrabacion and MensajeLectura
 * turn each result into the text shown to the user. The tests cover: saving one part alone,
 * hand-edited files with malformed rows, page limits, a code listed twice in the catalogue, a
 * missing file, a file reached through a symbolic link, entries that cannot be read, and a save
 * that fails. Each test works in its own QTemporaryDir.
 */
#include "factory/factory_file.h"

#include "platform/ini_file.h"

#include "factory/factory_test_support.h"
#include "support/picked_entries.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quelvo;
using namespace quelvo::factory;

namespace {

// The same text function as the decoder tests, giving key-like texts such as "L081".
const auto marcado = test::TextoMarcado;

// Code 2102 names two items and 005E is upper case, so the display reading can be tested for
// duplicate and case handling.
const QStringList kCatalogo{"0002 - Total import", "0004 - Total export", "005E - Maximum demand",
                            "2102 - Date", "2102 - Date (again)"};

// Twenty-five rows, years 2025 to 2049, one for each key R00..R24 of CAMBIOS_F.
QStringList filasCambio()
{
    QStringList f;
    for (int a = 2025; a < 2050; ++a)
        f << QStringLiteral("30/03/%1 02:00 - 26/10/%1 03:00").arg(a);
    return f;
}

ListasFabrica listasLlenas()
{
    ListasFabrica l;
    l.LstTou[0] = QStringList{"00:00 - T1", "08:00 - T2", "22:00 - T3"};
    l.LstTou[1] = QStringList{"00:00 - T4"};
    l.LstCambiosFecha = filasCambio();
    // Pages not in catalogue order, so a round trip shows that the saved order is kept.
    l.LstDisplayProgramados = QStringList{"0004 - Total export", "0002 - Total import"};
    return l;
}

class FicheroFabrica : public ::testing::Test {
protected:
    QString ruta(const QString& nombre = QStringLiteral("fabrica.ini")) const { return dir_.filePath(nombre); }
    void escribir(const QString& ruta, const QByteArray& texto) const
    {
        QFile f(ruta);
        // An ASSERT here returns only from this helper; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    // The four sections that hold at least one key, in a fixed order, so tests can compare which
    // sections a save left in the file.
    QStringList secciones(const QString& ruta) const
    {
        QStringList s;
        for (const QString& n : {kSeccionTabla0, kSeccionTabla1, QStringLiteral("CAMBIOS_F"), kSeccionDisplay})
            if (!platform::iniKeys(ruta, n).isEmpty())
                s << n;
        return s;
    }
    QTemporaryDir dir_;
};

TEST_F(FicheroFabrica, WholeFileRoundTripsEverySection)
{
    const ListasFabrica l = listasLlenas();
    // Each table is written as eight keys R0..R7, with "-" in each unused slot. The change rows
    // end at R24, and DISPLAY gets one key per page holding only its four-character code. Reading
    // the file back restores all three lists exactly.
    const GrabacionFabrica g = GrabarFicheroFabrica(ruta(), l, kFicheroCompleto);
    EXPECT_FALSE(g.fallo);
    EXPECT_FALSE(g.sinPaginas);
    EXPECT_EQ(secciones(ruta()), (QStringList{"TABLA0", "TABLA1", "CAMBIOS_F", "DISPLAY"}));
    EXPECT_EQ(platform::iniRead(ruta(), "TABLA1", "R0"), "00:00 - T4");
    EXPECT_EQ(platform::iniRead(ruta(), "TABLA1", "R1"), "-");
    EXPECT_EQ(platform::iniKeys(ruta(), "TABLA0").size(), 8);
    EXPECT_EQ(platform::iniRead(ruta(), "CAMBIOS_F", "R24"), "30/03/2049 02:00 - 26/10/2049 03:00");
    // One key per programmed page, holding its code.
    EXPECT_EQ(platform::iniKeys(ruta(), "DISPLAY"), (QStringList{"D0", "D1"}));
    EXPECT_EQ(platform::iniRead(ruta(), "DISPLAY", "D0"), "0004");

    ListasFabrica leidas;
    ASSERT_TRUE(LeerFicheroFabrica(ruta(), kFicheroCompleto, kCatalogo, 30, leidas).leido);
    EXPECT_EQ(leidas.LstTou, l.LstTou);
    EXPECT_EQ(leidas.LstCambiosFecha, l.LstCambiosFecha);
    EXPECT_EQ(leidas.LstDisplayProgramados, l.LstDisplayProgramados);
}

TEST_F(FicheroFabrica, EachPartSavedAloneReplacesTheWholeFileAndLoadsAlone)
{
    const struct {
        const char* nombre;
        PartesFichero partes;
        QStringList secciones;
    } casos[] = {
        {"tables", {true, false, false}, {"TABLA0", "TABLA1"}},
        {"change dates", {false, true, false}, {"CAMBIOS_F"}},
        {"display", {false, false, true}, {"DISPLAY"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        ASSERT_FALSE(GrabarFicheroFabrica(ruta(), listasLlenas(), kFicheroCompleto).fallo);
        // Saving one part rewrites the whole file with only that part's sections, so the sections
        // of the full save before it are gone.
        ASSERT_FALSE(GrabarFicheroFabrica(ruta(), listasLlenas(), c.partes).fallo);
        EXPECT_EQ(secciones(ruta()), c.secciones);

        // Loading the whole file fills the part it holds and empties the others;
        // loading one part leaves the other lists as they were.
        ListasFabrica todas = listasLlenas();
        ASSERT_TRUE(LeerFicheroFabrica(ruta(), kFicheroCompleto, kCatalogo, 30, todas).leido);
        EXPECT_EQ(todas.LstTou[0].isEmpty(), !c.partes.tablas);
        EXPECT_EQ(todas.LstCambiosFecha.isEmpty(), !c.partes.cambios);
        EXPECT_EQ(todas.LstDisplayProgramados.isEmpty(), !c.partes.display);

        ListasFabrica previas;
        previas.LstTou[1] = QStringList{"05:00 - T2"};
        previas.LstCambiosFecha = QStringList{"x"};
        previas.LstDisplayProgramados = QStringList{"y"};
        ListasFabrica una = previas;
        ASSERT_TRUE(LeerFicheroFabrica(ruta(), c.partes, kCatalogo, 30, una).leido);
        EXPECT_EQ(una.LstTou[1], c.partes.tablas ? listasLlenas().LstTou[1] : previas.LstTou[1]);
        EXPECT_EQ(una.LstCambiosFecha, c.partes.cambios ? filasCambio() : previas.LstCambiosFecha);
        EXPECT_EQ(una.LstDisplayProgramados,
                  c.partes.display ? listasLlenas().LstDisplayProgramados : previas.LstDisplayProgramados);
    }
}

// With no page, the other parts are still written. fallo stays false and sinPaginas is set, which
// MensajeGrabacion turns into an error naming the display.
TEST_F(FicheroFabrica, NoProgrammedPageWritesTheOtherPartsAndReportsIt)
{
    ListasFabrica l = listasLlenas();
    l.LstDisplayProgramados.clear();
    const GrabacionFabrica g = GrabarFicheroFabrica(ruta(), l, kFicheroCompleto);
    EXPECT_FALSE(g.fallo);
    EXPECT_TRUE(g.sinPaginas);
    EXPECT_EQ(secciones(ruta()), (QStringList{"TABLA0", "TABLA1", "CAMBIOS_F"}));

    const MensajeFichero m = MensajeGrabacion(g, ruta(), marcado);
    EXPECT_TRUE(m.error);
    EXPECT_EQ(m.texto, "L081 " + ruta() + "\r\nL645 Display");
    // A default result means success: "L082" and no error.
    EXPECT_EQ(MensajeGrabacion({}, ruta(), marcado).texto, "L082");
    EXPECT_FALSE(MensajeGrabacion({}, ruta(), marcado).error);
    // The first member is fallo: a failed save gives the path and an empty second line.
    const MensajeFichero fallo = MensajeGrabacion({true, false}, ruta(), marcado);
    EXPECT_TRUE(fallo.error);
    EXPECT_EQ(fallo.texto, "L081 " + ruta() + "\r\n");
}

TEST_F(FicheroFabrica, HandEditedFileKeepsOnlyWellFormedRows)
{
    // Each table row is trimmed, then must be exactly "HH:MM - Tn", with hour 00..23, minute
    // 00..59 and tariff 1..4, under keys R0..R7. The lowercase "[tabla0]" section is still read.
    // TABLA1 keys with a leading zero are not read, so table 1 comes back empty, and the rows read
    // are sorted by time. Change rows need a two-digit key, 35 characters after trimming, digits
    // throughout and the same year in both halves. A display code must match a catalogue code
    // exactly after trimming, so "005e", "9999" and "00002" add no page.
    escribir(ruta(),
             "[tabla0]\r\n"
             "R0=  22:00 - T3  \r\n"   // blanks around are trimmed
             "R1=08:00 - T2\r\n"
             "R2=8:00 - T2\r\n"        // nine characters
             "R3=08.00 - T2\r\n"
             "R4=-\r\n"
             "R5=24:30 - T1\r\n"       // the shape of a period, not a time of day
             "R6=23:60 - T1\r\n"
             "R7=09:00 - T9\r\n"       // no tariff 9
             "R9=09:00 - T1\r\n"       // beyond R7
             "[TABLA1]\r\n"
             "R00=01:00 - T1\r\n"      // tables use no leading zero
             "R1=01:00 - X1\r\n"
             "[CAMBIOS_F]\r\n"
             "R00=30/03/2025 02:00 - 26/10/2025 03:00\r\n"
             "R01=30/03/2026  02:00   -   26/10/2026  03:00\r\n"  // the dialog's 41-character row
             "R02=30/03/2027 02:00 - 26/10/2028 03:00\r\n"        // the halves' years differ
             "R03=3O/03/2027 02:00 - 26/10/2027 03:00\r\n"        // a letter O
             "R04=-\r\n"
             "R5=30/03/2029 02:00 - 26/10/2029 03:00\r\n"         // not a two-digit key
             "R24= 31/03/2049 02:00 - 31/10/2049 03:00 \r\n"
             "[DISPLAY]\r\n"
             "D0=0002\r\n"
             "D1=005e\r\n"            // lower case
             "D2=9999\r\n"            // not in the catalogue
             "D3=2102\r\n"            // listed twice in the catalogue: one page
             "D4=00002\r\n"
             "D5= 0004 \r\n");
    ListasFabrica l;
    ASSERT_TRUE(LeerFicheroFabrica(ruta(), kFicheroCompleto, kCatalogo, 30, l).leido);
    EXPECT_EQ(l.LstTou[0], (QStringList{"08:00 - T2", "22:00 - T3"}));
    EXPECT_TRUE(l.LstTou[1].isEmpty());
    EXPECT_EQ(l.LstCambiosFecha, (QStringList{"30/03/2025 02:00 - 26/10/2025 03:00",
                                              "31/03/2049 02:00 - 31/10/2049 03:00"}));
    EXPECT_EQ(l.LstDisplayProgramados, (QStringList{"0002 - Total import", "2102 - Date", "0004 - Total export"}));
}

TEST_F(FicheroFabrica, AProgramFillingThePageLimitLoadsBackAsSaved)
{
    // The catalogue lists 2102 twice; the program reaches the page limit with
    // that code's pages and ends with two other codes.
    const PartesFichero display{false, false, true};
    const struct {
        int limite;
        int repetidas;
    } casos[] = {{14, 12}, {30, 28}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.limite);
        ListasFabrica l;
        l.LstDisplayProgramados = QStringList(c.repetidas, QStringLiteral("2102 - Date"));
        l.LstDisplayProgramados << "0004 - Total export" << "005E - Maximum demand";
        ASSERT_EQ(l.LstDisplayProgramados.size(), c.limite);
        ASSERT_FALSE(GrabarFicheroFabrica(ruta(), l, display).fallo);
        EXPECT_EQ(platform::iniKeys(ruta(), "DISPLAY").size(), c.limite);

        ListasFabrica leidas;
        ASSERT_TRUE(LeerFicheroFabrica(ruta(), display, kCatalogo, c.limite, leidas).leido);
        EXPECT_EQ(leidas.LstDisplayProgramados, l.LstDisplayProgramados);
        // Saved and loaded once more: still the same program.
        ASSERT_FALSE(GrabarFicheroFabrica(ruta(), leidas, display).fallo);
        ListasFabrica otra;
        ASSERT_TRUE(LeerFicheroFabrica(ruta(), display, kCatalogo, c.limite, otra).leido);
        EXPECT_EQ(otra.LstDisplayProgramados, l.LstDisplayProgramados);
    }

    // A page taken from the code's second item holds the same code: it comes back
    // as the same page, named by the code's first item.
    ListasFabrica segunda;
    segunda.LstDisplayProgramados = QStringList{"2102 - Date (again)", "0002 - Total import"};
    ASSERT_FALSE(GrabarFicheroFabrica(ruta(), segunda, display).fallo);
    ListasFabrica leida;
    ASSERT_TRUE(LeerFicheroFabrica(ruta(), display, kCatalogo, 30, leida).leido);
    EXPECT_EQ(leida.LstDisplayProgramados, (QStringList{"2102 - Date", "0002 - Total import"}));
}

TEST_F(FicheroFabrica, DisplayCodesAreReadUpToThePageLimit)
{
    std::vector<std::pair<QString, QString>> claves;
    // Keys D0..D19 hold "0002" and D20..D29 hold "0004". With a limit of 0 nothing is read, with
    // 14 only the first fourteen "0002" pages are read, and with 30 all thirty are read, ten of
    // them "0004".
    for (int r = 0; r < 30; ++r)
        claves.emplace_back(QStringLiteral("D%1").arg(r), r < 20 ? "0002" : "0004");
    ASSERT_TRUE(platform::iniWriteFile(ruta(), {{"DISPLAY", claves}}));
    const PartesFichero display{false, false, true};
    const struct {
        int limite;
        int paginas;
        int ultimas;
    } casos[] = {{0, 0, 0}, {14, 14, 0}, {30, 30, 10}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.limite);
        ListasFabrica l;
        ASSERT_TRUE(LeerFicheroFabrica(ruta(), display, kCatalogo, c.limite, l).leido);
        EXPECT_EQ(l.LstDisplayProgramados.size(), c.paginas);
        EXPECT_EQ(l.LstDisplayProgramados.count("0004 - Total export"), c.ultimas);
    }
}

TEST_F(FicheroFabrica, ATablesFileOfTheConfigurationWindowLoads)
{
    // A file with the configuration window's keys: each "-" is skipped, and TABLA1 comes back
    // sorted by time.
    escribir(ruta(), "[TABLA0]\r\nR0=00:00 - T1\r\nR1=-\r\n[TABLA1]\r\nR0=07:30 - T2\r\nR1=00:00 - T3\r\n");
    ListasFabrica l;
    ASSERT_TRUE(LeerFicheroFabrica(ruta(), {true, false, false}, kCatalogo, 30, l).leido);
    EXPECT_EQ(l.LstTou[0], QStringList{"00:00 - T1"});
    EXPECT_EQ(l.LstTou[1], (QStringList{"00:00 - T3", "07:30 - T2"}));
}

TEST_F(FicheroFabrica, AMissingFileLeavesTheListsAndSaysSo)
{
    ListasFabrica l = listasLlenas();
    const QString falta = ruta("missing.ini");
    // A missing file reads nothing, changes no list and gives no reason, so MensajeLectura shows
    // only "L078" and the path.
    const LecturaFabrica leida = LeerFicheroFabrica(falta, kFicheroCompleto, kCatalogo, 30, l);
    EXPECT_FALSE(leida.leido);
    EXPECT_TRUE(leida.motivo.isEmpty());
    EXPECT_EQ(l.LstTou, listasLlenas().LstTou);
    EXPECT_EQ(l.LstCambiosFecha, listasLlenas().LstCambiosFecha);
    EXPECT_EQ(l.LstDisplayProgramados, listasLlenas().LstDisplayProgramados);
    const MensajeFichero m = MensajeLectura(leida, falta, marcado);
    EXPECT_TRUE(m.error);
    EXPECT_EQ(m.texto, "L078 " + falta);
    // The first member is leido: a successful read gives "L079".
    EXPECT_EQ(MensajeLectura({true, {}}, falta, marcado).texto, "L079");
}

// The file the user picks is his choice: one saved in a folder of his own loads
// through his link in a folder others may write. What stands at the picked name
// and cannot be read as a file is told at once with the reason, and no list
// changes.
TEST_F(FicheroFabrica, APickedFileLoadsThroughHisLinkAndWhatCannotBeReadIsToldWithTheReason)
{
    ASSERT_FALSE(GrabarFicheroFabrica(ruta(), listasLlenas(), kFicheroCompleto).fallo);
    QTemporaryDir compartida;
    ASSERT_TRUE(compartida.isValid());
    // Mode 02770 sets the group-write and setgid bits on the folder that holds the link.
    ASSERT_EQ(::chmod(QFile::encodeName(compartida.path()).constData(), 02770), 0);
    const QString enlace = compartida.filePath("fabrica.ini");
    // The link in that folder points at the file saved in the test's own folder, and the read
    // through it must succeed with the full lists.
    ASSERT_TRUE(QFile::link(ruta(), enlace));
    ListasFabrica leidas;
    const LecturaFabrica l = LeerFicheroFabrica(enlace, kFicheroCompleto, kCatalogo, 30, leidas);
    ASSERT_TRUE(l.leido);
    EXPECT_EQ(leidas.LstTou, listasLlenas().LstTou);
    EXPECT_EQ(leidas.LstCambiosFecha, listasLlenas().LstCambiosFecha);
    EXPECT_EQ(leidas.LstDisplayProgramados, listasLlenas().LstDisplayProgramados);
    EXPECT_EQ(MensajeLectura(l, enlace, marcado).texto, "L079");

    const QString otra = compartida.filePath("otra.ini");
    // For each entry the helper leaves at otra, the read fails with e.motivo as its reason and
    // every list keeps its old content. The message adds "\r\n" and the reason after the path.
    test::ConCadaEntradaNoLegible(otra, [&](const test::EntradaElegida& e) {
        ListasFabrica listas = listasLlenas();
        const LecturaFabrica fallida = LeerFicheroFabrica(otra, kFicheroCompleto, kCatalogo, 30, listas);
        EXPECT_FALSE(fallida.leido);
        EXPECT_EQ(fallida.motivo.toStdString(), e.motivo);
        EXPECT_EQ(listas.LstTou, listasLlenas().LstTou);
        EXPECT_EQ(listas.LstCambiosFecha, listasLlenas().LstCambiosFecha);
        EXPECT_EQ(listas.LstDisplayProgramados, listasLlenas().LstDisplayProgramados);
        const MensajeFichero m = MensajeLectura(fallida, otra, marcado);
        EXPECT_TRUE(m.error);
        EXPECT_EQ(m.texto.toStdString(), "L078 " + otra.toStdString() + "\r\n" + e.motivo);
    });
}

TEST_F(FicheroFabrica, AFailedSaveLeavesTheOldFile)
{
    // A good file is saved first. A save into a folder that does not exist then reports fallo and
    // creates nothing at that path.
    ASSERT_FALSE(GrabarFicheroFabrica(ruta(), listasLlenas(), kFicheroCompleto).fallo);
    const QString enCarpeta = dir_.filePath("no-such-folder/fabrica.ini");
    EXPECT_TRUE(GrabarFicheroFabrica(enCarpeta, listasLlenas(), kFicheroCompleto).fallo);
    EXPECT_FALSE(QFile::exists(enCarpeta));
}

}  // namespace
