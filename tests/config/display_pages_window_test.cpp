// The display-page window offscreen against the simulated meter: the read on
// opening, the page limit of copies and drops, programming through the one
// sequence, refusals before anything is sent, the program file, the Delete key
// and closing during a run: refused to the user, a stop at the program's end.
#include "config/display_pages_window.h"

#include "comms/modbus_codec.h"
#include "comms/sender_fixture.h"
#include "config/config_test_support.h"
#include "config/window_checks.h"
#include "config/dialog_helpers.h"
#include "config/display_pages.h"
#include "config/programming.h"
#include "core/meter_kinds.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/planted_entries.h"
#include "support/scripted_dialogs.h"

#include <quelvo_deploy.h>

#include <QDropEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

using namespace quelvo;
using namespace quelvo::config;
using platform::BoxAnswer;

namespace {

const int kMono = core::IndiceModelo(core::Modelo::Monofasico7315);
const int kTri = core::IndiceModelo(core::Modelo::Trifasico8423);

class DisplayPagesWindow : public test::SenderFixture {
protected:
    void SetUp() override
    {
        test::SenderFixture::SetUp();
        test::TextosQueSeNombran();
    }

    // The window of a meter of that model, with the delivered catalogue or `catalogo`.
    std::unique_ptr<FrmRegDisplay> Abrir(int modelo, QString catalogo = QString())
    {
        comms::ServiciosEnvio s = comms::ServiciosEnvio::Programa();
        s.enviar = EnvioFixture();
        s.conexion = [modelo] {
            return comms::ConexionMedidor{modelo, 1, kCom, 1, QString(), QStringLiteral("9600,N,8,1")};
        };
        s.titulo = QStringLiteral("Quelvo ");
        if (catalogo.isEmpty())
            catalogo = QString::fromLocal8Bit(qgetenv("QUELVO_SOURCE_DIR")) + QStringLiteral("/data/LANG/DISPLAY01.TXT");
        auto w = std::make_unique<FrmRegDisplay>(test::ProgramaNombrado(), s, catalogo, modelo, [this] { ++cierres; });
        w->Cargar();
        return w;
    }

    static QStringList Programadas(const FrmRegDisplay& w) { return TextosLista(w.LstDisplayProgramados); }

    static void Seleccionar(FrmRegDisplay& w, const QString& codigo)
    {
        const auto items = w.LstDisplayTodos->findItems(codigo, Qt::MatchStartsWith);
        ASSERT_FALSE(items.isEmpty()) << codigo.toStdString();
        w.LstDisplayTodos->setCurrentItem(items.first());
    }

    static void Soltar(QListWidget* lista, const QString& texto)
    {
        QMimeData datos;
        datos.setText(texto);
        const QPointF punto(5, 5);
        const Qt::DropActions acciones = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent entra(punto.toPoint(), acciones, &datos, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(lista->viewport(), &entra);
        QDropEvent suelta(punto, acciones, &datos, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(lista->viewport(), &suelta);
        // A copy: the drag's source keeps its item.
        EXPECT_TRUE(suelta.isAccepted());
        EXPECT_EQ(suelta.dropAction(), Qt::CopyAction);
    }

    int cierres = 0;
    test::ScriptedDialogs dialogos;
};

TEST_F(DisplayPagesWindow, OpeningReadsSevenRegistersOfASinglePhaseMeter)
{
    // 0210 (byte 0), 005B stored as byte 36, 0216 (byte 1), then empty positions.
    meter.setDisplayProgram(test::Bytes({0, 36, 1}), 14);
    auto w = Abrir(kMono);
    EXPECT_EQ(meter.requestCount(), 1);
    EXPECT_EQ(w->MaxRegistrosDisplay, 14);
    ASSERT_EQ(Programadas(*w).size(), 3);
    EXPECT_TRUE(Programadas(*w)[0].startsWith(QStringLiteral("0210 - ")));
    EXPECT_TRUE(Programadas(*w)[1].startsWith(QStringLiteral("005B - ")));
    EXPECT_TRUE(Programadas(*w)[2].startsWith(QStringLiteral("0216 - ")));
    // The read made on opening reports nothing when it succeeds; the button's does.
    EXPECT_TRUE(dialogos.messages.empty());
    w->CmdDisplay[FrmRegDisplay::kLeer]->click();
    ASSERT_EQ(dialogos.texts(), QStringList{QStringLiteral("L423")});
    EXPECT_EQ(Programadas(*w).size(), 3);
    EXPECT_FALSE(w->Ocupado());
}

TEST_F(DisplayPagesWindow, PictureButtonsShowPicturesAndEscapePressesExit)
{
    auto w = Abrir(kMono);
    for (int i : {FrmRegDisplay::kLeerFichero, FrmRegDisplay::kGrabarFichero, FrmRegDisplay::kVaciar})
        test::ComprobarBotonConDibujo(w->CmdDisplay[i]);
    // The exit button's caption came after the window was built: Escape still presses it.
    EXPECT_FALSE(w->CmdDisplay[FrmRegDisplay::kSalir]->text().isEmpty());
    test::PulsarEscape(w.get());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(cierres, 1);
}

TEST_F(DisplayPagesWindow, FailedReadLeavesTheListEmpty)
{
    meter.pushFault(test::Fault::exceptionCode(2));
    auto w = Abrir(kTri);
    EXPECT_TRUE(Programadas(*w).isEmpty());
    ASSERT_EQ(dialogos.messages.size(), 2u);
    EXPECT_TRUE(dialogos.messages[0].text.startsWith(QStringLiteral("L065")));
    EXPECT_EQ(dialogos.messages[1].text, QStringLiteral("L424"));
    EXPECT_TRUE(w->CmdDisplay[FrmRegDisplay::kProgramar]->isEnabled());
}

TEST_F(DisplayPagesWindow, CopiesAndDropsStopAtTheModelsLimit)
{
    meter.setDisplayProgram(QByteArray(), 14);
    auto w = Abrir(kMono);
    w->CmdDisplay[FrmRegDisplay::kCopiar]->click();
    ASSERT_EQ(dialogos.texts(), QStringList{QStringLiteral("L320")});
    Seleccionar(*w, QStringLiteral("2100"));
    for (int i = 0; i < 13; ++i)
        w->CopiarRegistro();
    Soltar(w->LstDisplayProgramados, QStringLiteral("0210 - Date"));
    EXPECT_EQ(Programadas(*w).size(), 14);
    EXPECT_EQ(Programadas(*w).last(), QStringLiteral("0210 - Date"));
    EXPECT_EQ(dialogos.messages.size(), 1u);

    w->CmdDisplay[FrmRegDisplay::kCopiar]->click();
    Soltar(w->LstDisplayProgramados, QStringLiteral("0211 - Time"));
    EXPECT_EQ(Programadas(*w).size(), 14);
    EXPECT_EQ(dialogos.texts().mid(1), (QStringList{QStringLiteral("L319 14"), QStringLiteral("L319 14")}));
    // The catalogue keeps its items.
    EXPECT_FALSE(w->LstDisplayTodos->findItems(QStringLiteral("2100"), Qt::MatchStartsWith).isEmpty());
}

TEST_F(DisplayPagesWindow, ProgrammingThreePagesWritesThirtyBytesAfterTheEnableRow)
{
    meter.setDisplayProgram(QByteArray(), 30);
    auto w = Abrir(kTri);
    meter.clearLog();
    for (const char* codigo : {"0210", "2100", "0216"}) {
        Seleccionar(*w, QString::fromLatin1(codigo));
        w->CopiarRegistro();
    }
    w->CmdDisplay[FrmRegDisplay::kProgramar]->click();
    ASSERT_EQ(dialogos.messages.size(), 2u);
    EXPECT_EQ(dialogos.messages[0].text, QStringLiteral("L421"));
    EXPECT_EQ(dialogos.messages[0].defaultAnswer, BoxAnswer::No);
    EXPECT_EQ(dialogos.messages[1].text, QStringLiteral("L216"));
    const auto escritas = meter.writes();
    ASSERT_EQ(escritas.size(), 2);
    EXPECT_EQ(escritas[0].start, kRegistroDesbloqueo);
    EXPECT_EQ(escritas[0].values, QVector<quint16>{deploy::kWriteKey});
    EXPECT_EQ(escritas[1].start, kRegistroDisplay);
    EXPECT_EQ(escritas[1].values.size(), 15);
    QByteArray esperado = test::Bytes({0, 2, 1});
    esperado.append(QByteArray(27, kByteDisplayVacio));
    EXPECT_EQ(meter.bytes(kRegistroDisplay, 15), esperado);
    EXPECT_EQ(meter.requestCount(), 2);
    EXPECT_TRUE(w->CmdDisplay[FrmRegDisplay::kProgramar]->isEnabled());
}

// A catalogue file that cannot be read (what another user of the group's folder
// put at its name, a file too large) would leave the page list empty without a
// word: the window tells it once as it loads, naming the file and why, and
// still reads the meter's program.
TEST_F(DisplayPagesWindow, ACatalogueThatCannotBeReadIsToldAsTheWindowLoads)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    if (const quelvo::test::GrupoCompartido grupo = quelvo::test::GrupoDeCarpetaCompartida(); !grupo.ok())
        GTEST_SKIP() << grupo.porQue;
    ASSERT_TRUE(test::HacerCarpetaDelGrupo(carpeta.path()));
    const QString catalogo = carpeta.filePath(QStringLiteral("DISPLAY01.TXT"));
    const auto caso = [&](const std::string& motivo) {
        dialogos.messages.clear();
        const int antes = meter.requestCount();
        auto w = Abrir(kTri, catalogo);
        ASSERT_EQ(dialogos.messages.size(), 1u) << dialogos.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::Critical);
        EXPECT_EQ(dialogos.messages[0].text.toStdString(), "L688\r\n" + catalogo.toStdString() + ": " + motivo);
        EXPECT_EQ(w->LstDisplayTodos->count(), 0);
        EXPECT_EQ(meter.requestCount(), antes + 1);
    };
    test::ConCadaEntradaPlantada(catalogo,
                                 [&](const test::EntradaPlantada& e, const QString&) { caso(e.motivoAlLeer); });
    {
        SCOPED_TRACE("a file too large");
        QFile f(catalogo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(platform::kSmallFileMax + 1));
        f.close();
        caso(std::strerror(EFBIG));
    }
}

TEST_F(DisplayPagesWindow, RefusalsComeBeforeTheQuestionAndSendNothing)
{
    meter.setDisplayProgram(QByteArray(), 30);
    auto w = Abrir(kTri);
    meter.clearLog();
    struct Caso {
        QStringList paginas;
        QString texto;
    };
    const Caso casos[] = {
        {{}, QStringLiteral("L321")},
        // A page whose code the table lacks is named, never sent as byte 0.
        {{QStringLiteral("0210 - Date"), QStringLiteral("9999 - Unknown")}, QStringLiteral("L419\n9999 - Unknown")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        dialogos.messages.clear();
        PonerTextosLista(w->LstDisplayProgramados, c.paginas);
        w->VerificarDisplay();
        EXPECT_EQ(dialogos.texts(), QStringList{c.texto});
    }
    EXPECT_EQ(meter.requestCount(), 0);

    // No to the question: nothing sent either.
    PonerTextosLista(w->LstDisplayProgramados, {QStringLiteral("0210 - Date")});
    dialogos.answers.push_back(BoxAnswer::No);
    w->VerificarDisplay();
    EXPECT_EQ(meter.requestCount(), 0);
}

TEST_F(DisplayPagesWindow, ProgramFileRoundTripThroughTheWindow)
{
    meter.setDisplayProgram(QByteArray(), 30);
    auto w = Abrir(kTri);
    for (const char* codigo : {"2200", "0210", "2200", "2100", "0211"}) {
        Seleccionar(*w, QString::fromLatin1(codigo));
        w->CopiarRegistro();
    }
    const QStringList programa = Programadas(*w);
    const QString ruta = dir.filePath(QStringLiteral("pages.ini"));
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[DISPLAY]\r\nD0=0210\r\nD9=0211\r\n");
    }
    dialogos.filePaths.push_back(ruta);
    w->CmdDisplay[FrmRegDisplay::kGrabarFichero]->click();
    ASSERT_EQ(dialogos.texts(), (QStringList{QStringLiteral("L080"), QStringLiteral("L082")}));
    EXPECT_EQ(platform::iniKeys(ruta, QStringLiteral("DISPLAY")), (QStringList{"D0", "D1", "D2", "D3", "D4"}));

    w->CmdDisplay[FrmRegDisplay::kVaciar]->click();
    EXPECT_TRUE(Programadas(*w).isEmpty());
    dialogos.filePaths.push_back(ruta);
    w->CmdDisplay[FrmRegDisplay::kLeerFichero]->click();
    EXPECT_EQ(Programadas(*w), programa);
    EXPECT_EQ(dialogos.texts().last(), QStringLiteral("L079"));

    // An empty list is not saved; a missing file is named.
    w->CmdDisplay[FrmRegDisplay::kVaciar]->click();
    dialogos.filePaths.push_back(dir.filePath(QStringLiteral("other.ini")));
    w->CmdDisplay[FrmRegDisplay::kGrabarFichero]->click();
    EXPECT_EQ(dialogos.texts().last(), QStringLiteral("L321"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other.ini"))));
    dialogos.filePaths.push_back(dir.filePath(QStringLiteral("missing.ini")));
    w->CmdDisplay[FrmRegDisplay::kLeerFichero]->click();
    EXPECT_EQ(dialogos.texts().last(), QStringLiteral("L078 ") + dir.filePath(QStringLiteral("missing.ini")));
}

TEST_F(DisplayPagesWindow, DeleteKeyRemovesTheSelectedPageAfterAsking)
{
    meter.setDisplayProgram(test::Bytes({0, 1, 2}), 30);
    auto w = Abrir(kTri);
    ASSERT_EQ(Programadas(*w).size(), 3);
    const QString segunda = Programadas(*w)[1];
    w->LstDisplayProgramados->setCurrentRow(1);
    dialogos.answers.push_back(BoxAnswer::No);
    QTest::keyClick(w->LstDisplayProgramados, Qt::Key_Delete);
    EXPECT_EQ(Programadas(*w).size(), 3);
    w->LstDisplayProgramados->setCurrentRow(1);
    QTest::keyClick(w->LstDisplayProgramados, Qt::Key_Delete);
    EXPECT_EQ(Programadas(*w).size(), 2);
    EXPECT_FALSE(Programadas(*w).contains(segunda));
    ASSERT_EQ(dialogos.messages.size(), 2u);
    EXPECT_EQ(dialogos.messages[1].text, segunda + QStringLiteral("\r\nL318"));
    EXPECT_EQ(dialogos.messages[1].defaultAnswer, BoxAnswer::Yes);
}

// The user's close while a table runs (close box, Escape, exit button) does
// nothing: a programming goes on to its end with its box, a read fills the list
// and says so; the window stays open and closes once the run has ended.
TEST_F(DisplayPagesWindow, ClosedByTheUserDuringARunItStaysOpenAndTheRunEnds)
{
    meter.setDisplayProgram(test::Bytes({0}), 30);
    const QString pagina = QStringLiteral("0210 - Date");
    const struct {
        const char* nombre;
        std::function<void(FrmRegDisplay&)> cerrar;
    } formas[] = {
        {"close box", [](FrmRegDisplay& w) { test::CerrarConLaBarra(&w); }},
        {"Escape", [](FrmRegDisplay& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"exit button", [](FrmRegDisplay& w) { w.CmdDisplay[FrmRegDisplay::kSalir]->click(); }},
    };
    for (const auto& c : formas) {
        for (const bool programar : {true, false}) {
            SCOPED_TRACE(std::string(c.nombre) + (programar ? " during the programming" : " during the read"));
            cierres = 0;
            auto w = Abrir(kTri);
            ASSERT_NO_FATAL_FAILURE(test::Activar(w.get()));
            PonerTextosLista(w->LstDisplayProgramados, {pagina});
            meter.clearLog();
            dialogos.messages.clear();
            // The first request's arrival is the moment the user closes the window.
            bool cerrada = false;
            QObject::connect(&meter, &test::SimulatedMeter::requestReceived, w.get(), [&] {
                if (cerrada)
                    return;
                cerrada = true;
                ASSERT_TRUE(w->Ocupado());
                c.cerrar(*w);
            });
            if (programar)
                w->VerificarDisplay();
            else
                w->LecturaParamDisplay(false);
            ASSERT_TRUE(cerrada);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(cierres, 0);
            if (programar) {
                const auto escritas = meter.writes();
                ASSERT_EQ(escritas.size(), 2);
                EXPECT_EQ(escritas[0].start, kRegistroDesbloqueo);
                EXPECT_EQ(escritas[1].start, kRegistroDisplay);
                EXPECT_EQ(meter.requestCount(), 2);
                EXPECT_EQ(dialogos.texts(), (QStringList{QStringLiteral("L421"), QStringLiteral("L216")}));
            } else {
                EXPECT_EQ(meter.requestCount(), 1);
                EXPECT_EQ(Programadas(*w).size(), 1);
                EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("L423")});
            }
            // Once the run has ended the close goes through.
            c.cerrar(*w);
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(cierres, 1);
        }
    }
}

// The program's own close at its end stops the run after the row in progress.
TEST_F(DisplayPagesWindow, TheProgramsCloseDuringARunStopsItFirst)
{
    meter.setDisplayProgram(test::Bytes({0}), 30);
    auto w = Abrir(kTri);
    PonerTextosLista(w->LstDisplayProgramados, {QStringLiteral("0210 - Date")});
    meter.clearLog();
    bool cerrada = false;
    // The enable row's arrival is the moment the program closes the window.
    QObject::connect(&meter, &test::SimulatedMeter::requestReceived, w.get(), [&] {
        if (!cerrada) {
            cerrada = true;
            EXPECT_TRUE(w->Ocupado());
            EXPECT_FALSE(w->CmdDisplay[FrmRegDisplay::kProgramar]->isEnabled());
            w->close();
        }
    });
    w->VerificarDisplay();
    EXPECT_EQ(meter.requestCount(), 1);
    EXPECT_EQ(cierres, 1);
    EXPECT_FALSE(w->Ocupado());
    // Neither the success nor the failure box: only the question was shown.
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("L421")});
    w->close();
    EXPECT_EQ(cierres, 1);
}

}  // namespace
