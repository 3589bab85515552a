// The configuration window's own rules: frames by model, enabling, key filters,
// language texts, the busy flag, closing during a run and the record written back
// after an address change.
#include "config_window_fixture.h"

#include "core/database.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressBar>
#include <QSpontaneKeyEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "config/day_tables_dialog.h"
#include "config/dialog_helpers.h"
#include "config/dst_dialog.h"
#include "support/model_description.h"

using namespace quelvo;
using config::FrmConfig;
using test::Fault;

namespace {

using Ventana = test::VentanaConfigFixture;

// The picture's lettering (the model's name and mark, the display's digits): near
// black. Edges, keys and the display's frame are lighter; a lamp is red.
bool Roja(QRgb p)
{
    // A pixel counts as red only when red exceeds both green and blue by more than 60: (200, 100,
    // 100) passes, while (200, 150, 100) fails because 200 is not above 210.
    return qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60;
}
bool Letra(QRgb p)
{
    // Dark means a gray level below 70 by Qt's weighted qGray. Red is excluded so a dark red lamp
    // pixel is not taken for lettering: (120, 20, 20) grays to about 54 but is red by Roja.
    return qGray(p) < 70 && !Roja(p);
}
// Pixels of `imagen` within `r` (clipped to the picture) for which `es` holds.
template <typename Prueba>
int Pixeles(const QImage& imagen, const QRect& r, Prueba es)
{
    int n = 0;
    // Clipping to the image keeps pixel() inside the picture when a rectangle has been grown past
    // its edge. A rectangle wholly outside the picture counts zero.
    const QRect dentro = r & imagen.rect();
    for (int y = dentro.top(); y <= dentro.bottom(); ++y)
        for (int x = dentro.left(); x <= dentro.right(); ++x)
            n += es(imagen.pixel(x, y)) ? 1 : 0;
    // The count covers both edges inclusively, since QRect's bottom() and right() are the last row
    // and column inside.
    return n;
}

// Every command plugged in, counting its runs.
struct Contador {
    // Keys keep each kind of run apart: command buttons 2 to 29 by their own index, event clears
    // as 100 plus their index, day tables as 200 and extended events as 300.
    std::map<int, int> veces;
    void conectar(FrmConfig& v)
    {
        // Every index from 2 to 29 is plugged in, 15, 16 and 26 included. So a later zero count
        // for one of them means the window never ran it, not that nothing was connected.
        for (int i = 2; i <= 29; ++i)
            v.PonerComando(i, [this, i] { ++veces[i]; });
        v.PonerBorradoEventos([this](int i) { ++veces[100 + i]; });
        v.PonerTablasDias([this] { ++veces[200]; });
        v.PonerEventosExtendidos([this] { ++veces[300]; });
    }
};

// The controls that OnOffBotonesEtiquetas enables, but button 0.
std::vector<QWidget*> programacion(FrmConfig& v)
{
    // Button 26 is left out because it stays disabled in every case checked below. Button 0 is
    // left out because it follows its own rule: it is enabled when the first or the third argument
    // is true.
    std::vector<QWidget*> c;
    for (int i = 2; i <= 29; ++i)
        if (i != 26)
            c.push_back(v.CmdFichaEquipo[i]);
    c.push_back(v.CmdTonto[3]);
    for (auto& [i, b] : v.CmdFichaEquipoReset)
        c.push_back(b);
    c.push_back(v.CmdFichaEventosExtendidos);
    c.push_back(v.CboMagni917Display);
    return c;
}

}  // namespace

// For each model index 1 to 7, which frame sits in front at each place, which frames are enabled,
// and the labels that depend on the model.
TEST_F(Ventana, FramesInFrontByModel)
{
    FrmConfig& v = crear();
    for (int indice = 1; indice <= 7; ++indice) {
        SCOPED_TRACE(indice);
        equipo.Modelo = indice;
        // PrepararApertura takes the model from the fixture's record, set just above, and lays the
        // window out again on the same window object.
        v.PrepararApertura(QString(), QString());
        // Models 1 and 7 put Frame2[4] in front of the events area and disable Frame2[9]; every
        // other model does the reverse.
        const bool antiguos = indice == 1 || indice == 7;
        EXPECT_EQ(v.Frente(FrmConfig::Lugar::EventosArriba), antiguos ? v.Frame2[4] : v.Frame2[9]);
        EXPECT_EQ(v.Frame2[4]->isEnabled(), antiguos);
        EXPECT_EQ(v.Frame2[9]->isEnabled(), !antiguos);
        EXPECT_EQ(v.Frente(FrmConfig::Lugar::TablasAbajo), v.Frame1[7]);
        EXPECT_EQ(v.Frente(FrmConfig::Lugar::CentroDerecha), indice == 4 ? v.Frame2[10] : v.Frame2[1]);
        // FrameTelon is on the right unless the model picks another: 2 picks Frame2[3], 4 and 5
        // pick Frame2[7], 6 picks FrameRelacion.
        QWidget* derecha = v.FrameTelon;
        if (indice == 2)
            derecha = v.Frame2[3];
        else if (indice == 4 || indice == 5)
            derecha = v.Frame2[7];
        else if (indice == 6)
            derecha = v.FrameRelacion;
        EXPECT_EQ(v.Frente(FrmConfig::Lugar::Derecha), derecha);
        // Only models 4 and 5 carry line names in the tooltips. Everything else shows a dash, and
        // the extended-events button switches between texts 536 and 522 on the same condition.
        const bool lineas = indice == 4 || indice == 5;
        EXPECT_EQ(v.LblC[43]->toolTip(), lineas ? QStringLiteral(" Pump ") : QStringLiteral("-"));
        EXPECT_EQ(v.LblC[45]->toolTip(), lineas ? QStringLiteral(" Light ") : QStringLiteral("-"));
        if (lineas) {
            EXPECT_EQ(v.LblC[51]->text(), QStringLiteral("Fan :"));
        }
        EXPECT_EQ(v.CmdFichaEventosExtendidos->text(), lineas ? T(536) : T(522));
        EXPECT_EQ(v.CboMagni917Display->isVisibleTo(&v) && v.CboMagni917Display->parentWidget()->isVisibleTo(&v),
                  indice == 6);
        // Each preparation leaves the address tag at "0", which is the value that stores nothing
        // on closing, as the address test further down shows.
        EXPECT_EQ(v.TagDireccion, QStringLiteral("0"));
    }
}

TEST_F(Ventana, EnablingRules)
{
    FrmConfig& v = crear();
    Contador c;
    c.conectar(v);
    // With ModoFabricante off, buttons 2 and 14 stay disabled whatever the argument. Every other
    // programming control, and those two in manufacturer mode, must match habilitado.
    auto todos = [&](bool habilitado) {
        for (QWidget* w : programacion(v)) {
            // The control is found by pointer. Any widget that is neither button 2 nor button 14
            // gets -1 and takes the general rule.
            const int i = v.CmdFichaEquipo[2] == w ? 2 : v.CmdFichaEquipo[14] == w ? 14 : -1;
            if (i >= 0 && !core::programa().ModoFabricante)
                EXPECT_FALSE(w->isEnabled()) << i;
            else
                EXPECT_EQ(w->isEnabled(), habilitado) << w->objectName().toStdString();
        }
    };
    // A true first argument enables button 0 and the programming controls.
    v.OnOffBotonesEtiquetas(true, false, false);
    EXPECT_TRUE(v.CmdFichaEquipo[0]->isEnabled());
    todos(true);
    EXPECT_FALSE(v.CmdFichaEquipo[26]->isEnabled());
    // A true third argument alone keeps button 0 enabled but disables the rest.
    v.OnOffBotonesEtiquetas(false, false, true);
    EXPECT_TRUE(v.CmdFichaEquipo[0]->isEnabled());
    todos(false);
    // With all three arguments false, button 0 is disabled as well.
    v.OnOffBotonesEtiquetas(false, false, false);
    EXPECT_FALSE(v.CmdFichaEquipo[0]->isEnabled());

    // The flag lives in the shared program state, so it affects the next OnOffBotonesEtiquetas
    // call on this window.
    core::programa().ModoFabricante = true;
    v.OnOffBotonesEtiquetas(true, false, false);
    todos(true);
    // In manufacturer mode button 14 is also visible within the window.
    EXPECT_TRUE(v.CmdFichaEquipo[14]->isVisibleTo(&v));
    EXPECT_FALSE(v.CmdFichaEquipo[26]->isEnabled());

    // A command not plugged in stays disabled; the built ones follow the rules.
    FrmConfig otra(enlace());
    // This window gets no Contador, yet buttons 4, 24 and 27, reset 8, extended events and
    // CmdTonto[3] come up enabled without any plugged command. Button 16 stays disabled.
    otra.OnOffBotonesEtiquetas(true, false, false);
    EXPECT_FALSE(otra.CmdFichaEquipo[16]->isEnabled());
    EXPECT_TRUE(otra.CmdFichaEquipo[4]->isEnabled());
    EXPECT_TRUE(otra.CmdFichaEquipo[24]->isEnabled());
    EXPECT_TRUE(otra.CmdFichaEquipoReset[8]->isEnabled());
    EXPECT_TRUE(otra.CmdFichaEventosExtendidos->isEnabled());
    EXPECT_TRUE(otra.CmdTonto[3]->isEnabled());
    EXPECT_TRUE(otra.CmdFichaEquipo[27]->isEnabled());
    EXPECT_FALSE(otra.CmdFichaEquipo[26]->isEnabled());
    // Plugging a command updates its button at once, with no further OnOffBotonesEtiquetas call.
    otra.PonerComando(16, [] {});
    EXPECT_TRUE(otra.CmdFichaEquipo[16]->isEnabled());
    EXPECT_TRUE(otra.CmdFichaEquipo[0]->isEnabled());
}

TEST_F(Ventana, EmptyingKeepsTheAddressTag)
{
    FrmConfig& v = abrir();
    v.TagDireccion = QStringLiteral("12");
    v.LstCambiosFecha->addItem(QStringLiteral("row"));
    v.CboMagni917Display->setCurrentIndex(1);
    // A true second argument empties the window. The combos go back to their first entry (the
    // speed to "9600"), lists and text fields are cleared and lamp 5 is hidden. The address tag
    // and the 917 display choice are kept.
    v.OnOffBotonesEtiquetas(false, true, false);
    EXPECT_EQ(v.CboVel->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(v.CboSet->currentIndex(), 0);
    EXPECT_EQ(v.LstTipoCurva->currentIndex(), 0);
    EXPECT_EQ(v.LstReleEstado8421[1]->currentIndex(), 0);
    EXPECT_EQ(v.LstCambiosFecha->count(), 0);
    EXPECT_TRUE(v.Txt[10]->text().isEmpty());
    EXPECT_TRUE(v.TxtEventoNFecha[0]->text().isEmpty());
    EXPECT_EQ(v.TagDireccion, QStringLiteral("12"));
    EXPECT_EQ(v.CboMagni917Display->currentIndex(), 1);
    EXPECT_FALSE(v.imgLedError[5]->isVisibleTo(&v));
}

TEST_F(Ventana, LineLabelsOverTheLampsShowTheirWholeText)
{
    // Emptying clears L2 and L3; reading a three-phase meter brings them back.
    modelo(core::Modelo::Trifasico8423);
    FrmConfig& v = abrir();
    v.OnOffBotonesEtiquetas(false, true, false);
    // Reading with kBotonLeer on a three-phase meter sets the L1 to L3 labels again after emptying
    // cleared L2 and L3.
    v.CmdFichaEquipo_Click(FrmConfig::kBotonLeer);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        QLabel* l = v.LblC[34 + k];
        EXPECT_EQ(l->text(), QStringLiteral("L%1").arg(k + 1));
        EXPECT_GT(l->width(), 0);
        // A label at least as large as its size hint shows its text without clipping.
        EXPECT_GE(l->width(), l->sizeHint().width());
        EXPECT_GE(l->height(), l->sizeHint().height());
    }
}

TEST_F(Ventana, LampLabelsLieOnPlainPartsOfTheModelPicture)
{
    // Each model's own picture, its lamps set by a read of its status word: no
    // label covers what the picture draws (the model's mark "3F" or "3x1", its
    // name, edges, keys), so both stay legible; a label stands only beside a lamp
    // shown; no lamp, the window's or the picture's own, touches the lettering.
    for (const core::ModeloMedidor& m : core::kModelos) {
        SCOPED_TRACE(m.codigo);
        modelo(static_cast<core::Modelo>(m.indice));
        // Resetting destroys the previous model's window, so crear builds a fresh one laid out for
        // the model just set.
        ventana.reset();
        crear();
        ventana->Abrir(test::ImagenEntregada(m.indice), QStringLiteral("Model description"));
        FrmConfig& v = *ventana;
        QLabel* imagen = v.PicFichaEquipoImagen;
        ASSERT_FALSE(imagen->pixmap().isNull());

        // The picture alone, as it is shown under the lamps and labels.
        std::vector<QWidget*> encima;
        // Only direct children are hidden. Grabbing the picture renders its children too, so
        // hiding the lamps and labels leaves the bare picture in fondo; they are shown again right
        // after.
        for (QWidget* w : imagen->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible()) {
                encima.push_back(w);
                w->hide();
            }
        const QImage fondo = imagen->grab().toImage();
        for (QWidget* w : encima)
            w->show();

        int etiquetas = 0;
        // LblC[31] to LblC[36] are the lamp labels E1 to E3 and L1 to L3. Hidden or empty ones are
        // skipped and do not count toward etiquetas.
        for (int k = 31; k <= 36; ++k) {
            QLabel* l = v.LblC[k];
            if (!l->isVisibleTo(imagen) || l->text().isEmpty())
                continue;
            SCOPED_TRACE(l->text().toStdString());
            ++etiquetas;
            ASSERT_TRUE(imagen->rect().contains(l->geometry()));
            // dark pixels of the picture: lines, letters, keys
            const int tinta = Pixeles(fondo, l->geometry(), [](QRgb p) { return qGray(p) < 128; });
            EXPECT_EQ(tinta, 0) << "at " << l->x() << ',' << l->y() << ' ' << l->width() << 'x' << l->height();
        }
        // Each model's read must leave at least one label shown on its picture.
        EXPECT_GT(etiquetas, 0);

        // E1..E3 beside circular lamps 0..2, L1..L3 beside line lamps 5..7.
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            // A label is visible exactly when its lamp is, so no label stands beside a hidden lamp
            // and no shown lamp lacks its label.
            EXPECT_EQ(v.LblC[31 + k]->isVisibleTo(imagen), v.imgLedError[static_cast<size_t>(k)]->isVisibleTo(imagen));
            EXPECT_EQ(v.LblC[34 + k]->isVisibleTo(imagen),
                      v.imgLedError[static_cast<size_t>(5 + k)]->isVisibleTo(imagen));
        }

        // Every lamp shown keeps two pixels clear of the lettering and off the
        // model's description.
        for (int i = 0; i < config::kNumLamparas; ++i) {
            QLabel* l = v.imgLedError[static_cast<size_t>(i)];
            if (!l->isVisibleTo(imagen))
                continue;
            SCOPED_TRACE(testing::Message() << "lamp " << i);
            EXPECT_TRUE(imagen->rect().contains(l->geometry()));
            // adjusted grows the lamp by two pixels on each side: a 10x10 lamp at (20, 30) is
            // checked as 14x14 from (18, 28). Pixeles clips that margin where it runs off the
            // picture.
            EXPECT_EQ(Pixeles(fondo, l->geometry().adjusted(-2, -2, 2, 2), Letra), 0);
            EXPECT_FALSE(test::EnVentana(*l, v).intersects(test::EnVentana(*v.LblFichaEquipoDescripcion, v)));
        }
        // The picture's own lamp, its red pixels, the same.
        QRect roja;
        // The union of single-pixel rectangles gives one bounding box of all red pixels. If the
        // picture had red in two places, the box would span both.
        for (int y = 0; y < fondo.height(); ++y)
            for (int x = 0; x < fondo.width(); ++x)
                if (Roja(fondo.pixel(x, y)))
                    roja |= QRect(x, y, 1, 1);
        // Every model's picture must contain its own red lamp, otherwise the margin check after it
        // would pass on an empty box.
        ASSERT_FALSE(roja.isEmpty());
        EXPECT_EQ(Pixeles(fondo, roja.adjusted(-2, -2, 2, 2), Letra), 0)
            << "lamp at " << roja.x() << ',' << roja.y() << ' ' << roja.width() << 'x' << roja.height();
        // Closing before the next model lets each model start from a closed window.
        v.CerrarVentana();
    }
}

TEST_F(Ventana, CommandsWithoutAnOperationDoNothing)
{
    FrmConfig& v = abrir();
    Contador c;
    c.conectar(v);
    test::ScriptedDialogs dialogos;
    // Clearing the log drops the requests sent while opening, so only requests from the clicks
    // below are counted.
    meter.clearLog();
    v.CmdFichaEquipo_Click(15);
    v.CmdTonto_Click(2);
    // Button 15 and CmdTonto[2] neither talk to the meter nor run a plugged command, even though
    // Contador plugged index 15.
    EXPECT_EQ(meter.requestCount(), 0);
    EXPECT_TRUE(c.veces.empty());
    v.CmdTonto_Click(3);
    v.CmdFichaEquipoReset_Click(9);
    v.CmdFichaEventosExtendidos_Click();
    v.CmdFichaEquipo_Click(28);
    // CmdTonto[3] runs the day tables (200), reset 9 the clear with index 9 (109), and the
    // extended-events button its own command (300). Button 28 runs the command plugged under 28.
    EXPECT_EQ(c.veces, (std::map<int, int>{{28, 1}, {109, 1}, {200, 1}, {300, 1}}));
    EXPECT_TRUE(dialogos.messages.empty());
}

TEST_F(Ventana, KeyFiltersAndTheClockColour)
{
    // With the meter's clock a minute behind the fixture's time, opening shows Txt[0] with the
    // (255, 128, 128) background.
    test::SetMeterClock(meter, ahora.addSecs(-60));
    FrmConfig& v = abrir();
    ASSERT_EQ(v.Txt[0]->palette().color(QPalette::Base), QColor(255, 128, 128));
    v.Txt[0]->setFocus();
    // Any key in the clock field, even Backspace, turns its background white.
    QTest::keyClick(v.Txt[0], Qt::Key_Backspace);
    EXPECT_EQ(v.Txt[0]->palette().color(QPalette::Base), QColor(Qt::white));
    v.Txt[1]->clear();
    // Txt[1] takes digits only, so "a1b2" becomes "12". Txt[14] takes any character, and Txt[13]
    // keeps only four characters of "12345".
    QTest::keyClicks(v.Txt[1], QStringLiteral("a1b2"));
    EXPECT_EQ(v.Txt[1]->text(), QStringLiteral("12"));
    v.Txt[14]->clear();
    QTest::keyClicks(v.Txt[14], QStringLiteral("ab-9"));
    EXPECT_EQ(v.Txt[14]->text(), QStringLiteral("ab-9"));
    v.Txt[13]->clear();
    QTest::keyClicks(v.Txt[13], QStringLiteral("12345"));
    EXPECT_EQ(v.Txt[13]->text(), QStringLiteral("1234"));
}

TEST_F(Ventana, LanguageTexts)
{
    // The text source is replaced before crear, because the window takes its texts when it is
    // built. Text 255 gets the placeholder form and every other number shows as "T" and the
    // number.
    textos = [](int n) {
        return n == 255 ? core::PlaceholderIdioma(QStringLiteral("L255")) : QStringLiteral("T%1").arg(n);
    };
    FrmConfig& v = crear();
    // A placeholder text from PlaceholderIdioma reaches the title as the window writes it, after
    // the leading space the window adds.
    EXPECT_EQ(v.Frame2[2]->title(), QStringLiteral(" [%-L255-?]"));
    EXPECT_EQ(v.Frame2[4]->title(), QStringLiteral(" T256"));
    EXPECT_EQ(v.Frame1[7]->title(), QStringLiteral("T258"));
    EXPECT_EQ(v.CmdFichaEquipo[0]->text(), QStringLiteral("T254"));
    // Some texts are padded with spaces, some get " :" appended, and LblC[48] repeats LblC[21]'s
    // text rather than having its own number.
    EXPECT_EQ(v.CmdFichaEquipo[9]->toolTip(), QStringLiteral(" T262 "));
    EXPECT_EQ(v.LblC[48]->text(), v.LblC[21]->text());
    EXPECT_EQ(v.LblC[57]->text(), QStringLiteral("T584 :"));
    EXPECT_EQ(v.CmdFichaEquipo[29]->toolTip(), QStringLiteral("T588"));
    EXPECT_EQ(v.CmdFichaEquipo[28]->text(), QStringLiteral("T547"));
    EXPECT_EQ(v.LblC1[7]->text(), QStringLiteral("T518"));
    // Each of the three reset-mode combos holds exactly three entries, taken from texts 300 to
    // 302.
    for (QComboBox* c : {v.LstReleModoReposicion, v.LstReleModoReposicion8421[0], v.LstReleModoReposicion8421[2]}) {
        ASSERT_EQ(c->count(), 3);
        EXPECT_EQ(c->itemText(0), QStringLiteral("T300"));
        EXPECT_EQ(c->itemText(2), QStringLiteral("T302"));
    }
    // Button 1's text is fixed and does not come from the text source.
    EXPECT_EQ(v.CmdFichaEquipo[1]->text(), QStringLiteral("Cerrar Ventana"));
}

// In the demand events of three-phase and 3x1 meters, each row's label names the
// demand whose value, unit and clear button stand in that row.
TEST_F(Ventana, DemandEventRowsAreLabelledByTheirDemand)
{
    FrmConfig& v = crear();
    auto* rejilla = qobject_cast<QGridLayout*>(v.Frame2[9]->layout());
    ASSERT_NE(rejilla, nullptr);
    // filaDe gives the grid row that holds a widget, so value, unit and clear button can be
    // checked against one row.
    auto filaDe = [rejilla](QWidget* w) {
        int fila = -1, columna = 0, filas = 0, columnas = 0;
        rejilla->getItemPosition(rejilla->indexOf(w), &fila, &columna, &filas, &columnas);
        return fila;
    };
    // etiquetaDeFila reads the label in column 0 of a row. It gives an empty string when that cell
    // is empty or holds no QLabel.
    auto etiquetaDeFila = [rejilla](int fila) {
        QLayoutItem* item = rejilla->itemAtPosition(fila, 0);
        auto* etiqueta = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        return etiqueta ? etiqueta->text() : QString();
    };
    struct Fila { QWidget* valor; QWidget* unidad; QWidget* borrado; int texto; };
    const Fila filas[] = {
        {v.TxtEventoNValor[1], v.TxtEventoValor2[7], v.CmdFichaEquipoReset[0], 286},  // 1184, kW.
        {v.TxtEventoNValor[2], v.TxtEventoValor2[6], v.CmdFichaEquipoReset[1], 287},  // 1248, kvar.
    };
    for (const Fila& f : filas) {
        SCOPED_TRACE(f.texto);
        const int fila = filaDe(f.valor);
        EXPECT_EQ(filaDe(f.unidad), fila);
        EXPECT_EQ(filaDe(f.borrado), fila);
        // The text number is written with three digits, zero-padded: 286 gives "T286".
        EXPECT_EQ(etiquetaDeFila(fila), QStringLiteral("T%1").arg(f.texto, 3, 10, QChar('0')));
    }
    EXPECT_EQ(v.TxtEventoValor2[7]->text(), QStringLiteral("kW."));
}

TEST_F(Ventana, TablesButtonEditsTheSharedTablesAndRedrawsTheSummaries)
{
    FrmConfig& v = abrir();
    ASSERT_EQ(v.LblTablas[2]->text(), QStringLiteral("02:00-T3, 08:10-T1, 22:30-T2"));
    // Cancelled: nothing changes.
    QTimer::singleShot(0, &v, [&v] { v.TablasDias().reject(); });
    v.CmdTonto_Click(3);
    // After the cancel, the shared table keeps its first row as it was.
    EXPECT_EQ(tablas[2][0], QStringLiteral("02:00 - T3"));
    // Accepted with one period in table 2: the shared table and its summary follow.
    QTimer::singleShot(0, &v, [&v] {
        config::ContenidoTablas c = v.TablasDias().Contenido();
        EXPECT_EQ(c.tablas[2].size(), 3);
        c.tablas[2] = QStringList{QStringLiteral("06:00 - T4")};
        v.TablasDias().MostrarContenido(c);
        // Cmd[3] accepts the dialog, after MostrarContenido has loaded it with table 2 cut to one
        // period.
        v.TablasDias().Cmd[3]->click();
    });
    v.CmdTonto_Click(3);
    EXPECT_EQ(tablas[2][0], QStringLiteral("06:00 - T4"));
    // The shared table keeps its later slots as empty strings rather than dropping them.
    EXPECT_TRUE(tablas[2][1].isEmpty());
    EXPECT_EQ(v.LblTablas[2]->text(), QStringLiteral("06:00-T4"));
    // Only table 2's summary is redrawn from new content; table 3's stays as it was read.
    EXPECT_EQ(v.LblTablas[3]->text(), QStringLiteral("03:00-T3, 08:15-T1, 22:30-T2"));
}

TEST_F(Ventana, PictureDoubleClickOpensTheTraceOnlyInManufacturerMode)
{
    FrmConfig& v = crear();
    // Outside manufacturer mode the double-click handler opens no trace; the same gesture with the
    // flag set opens one.
    v.PicFichaEquipoImagen_DblClick();
    EXPECT_EQ(trazas, 0);
    core::programa().ModoFabricante = true;
    QTest::mouseDClick(v.PicFichaEquipoImagen, Qt::LeftButton);
    EXPECT_EQ(trazas, 1);
}

TEST_F(Ventana, OneOperationAtATime)
{
    // The window is built first, so the hook below can reach it through ventana while abrir runs
    // the read.
    crear();
    Contador c;
    c.conectar(*ventana);
    int vistas = 0;
    QObject::connect(&meter, &test::SimulatedMeter::requestReceived, [&](const QByteArray&) {
        // While the read runs, a second read and any command are refused.
        if (++vistas == 4) {
            ventana->CmdFichaEquipo_Click(0);
            ventana->CmdFichaEquipo_Click(4);
            ventana->CmdTonto_Click(3);
            ventana->CmdFichaEquipoReset_Click(0);
        }
    });
    test::ScriptedDialogs dialogos;
    FrmConfig& v = abrir();
    EXPECT_TRUE(dialogos.messages.empty());
    EXPECT_TRUE(c.veces.empty());
    // The request count stays exactly one identity request plus one per row of the read plan, so
    // the refused read added nothing.
    EXPECT_EQ(meter.requestCount(), 1 + static_cast<int>(config::PlanLecturaConfig(codigo, textos).size()));
    EXPECT_TRUE(v.isVisible());
}

TEST_F(Ventana, ClosingDuringAReadLetsItsRunEndThenCloses)
{
    // Closed during a run the window hides at once and the run goes on to its end:
    // the identity row ends its run and no full read follows it; a full read goes
    // on to its last row; the prepayment read opens no dialog. Nothing is shown.
    const int completa = 1 + static_cast<int>(config::PlanLecturaConfig(codigo, textos).size());
    // enviadas is the total number of requests expected for each case. The prepayment case closes
    // at its second request yet sends five.
    const struct {
        const char* nombre;
        int cerrarEn;
        int enviadas;
        bool prepago;
    } casos[] = {
        {"identity read", 1, 1, false},
        {"full read", 5, completa, false},
        {"prepayment read", 2, 5, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.prepago)
            modelo(core::Modelo::TresPorUno8422);
        crear();
        FrmConfig& v = *ventana;
        if (c.prepago) {
            // For the prepayment case the window is first opened fully, and its requests are
            // dropped from the log so only the prepayment run is counted.
            abrir();
            meter.clearLog();
        }
        principalMostrado = 0;
        bool visible = true;
        // The connection is kept so it can be disconnected each round. Its lambda holds references
        // to this round's locals c, v and visible, which end with the round.
        const QMetaObject::Connection conexion =
            QObject::connect(&meter, &test::SimulatedMeter::requestReceived, [&](const QByteArray&) {
                if (meter.requestCount() == c.cerrarEn) {
                    v.CmdFichaEquipo_Click(1);
                    // Visibility is taken right after the close click, while the run is still
                    // going, to show the window hides at once.
                    visible = v.isVisible();
                }
            });
        test::ScriptedDialogs dialogos;
        if (c.prepago)
            v.CmdFichaEquipo_Click(FrmConfig::kBotonPrepago);
        else
            abrir();
        QObject::disconnect(conexion);
        EXPECT_FALSE(visible) << "hidden at once";
        EXPECT_EQ(meter.requestCount(), c.enviadas);
        EXPECT_TRUE(dialogos.messages.empty()) << dialogos.texts().join(" | ").toStdString();
        EXPECT_FALSE(v.isVisible());
        // The main window is shown exactly once, after the run has ended.
        EXPECT_EQ(principalMostrado, 1);
        EXPECT_FALSE(v.ProgressBar1->isVisible());
        EXPECT_EQ(v.VentanaPrepago(), nullptr);

        // Reopened, it reads whole again.
        meter.clearLog();
        abrir();
        EXPECT_TRUE(v.isVisible());
        // Reopening after a closed run reads whole again: identity plus every plan row.
        EXPECT_EQ(meter.requestCount(), 1 + static_cast<int>(config::PlanLecturaConfig(codigo, textos).size()));
        meter.clearLog();
    }
}

TEST_F(Ventana, TitleBarAndEscapeCloseLikeButtonOne)
{
    FrmConfig& v = abrir();
    ASSERT_TRUE(v.isVisible());
    // The title bar's close comes from the window system.
    QCloseEvent cierre;
    // Marked spontaneous so the window handles it as a close from the window system, not one sent
    // by the program.
    QSpontaneKeyEvent::setSpontaneous(&cierre);
    QApplication::instance()->notify(&v, &cierre);  // sendEvent would clear the flag
    // The window refuses the event and hides itself instead, then shows the main window as button
    // 1 does.
    EXPECT_FALSE(cierre.isAccepted());
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(principalMostrado, 1);

    abrir();
    v.activateWindow();
    // Escape closes the same way and shows the main window a second time.
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(principalMostrado, 2);
    // Both closes left the address tag at "0", so no record was stored.
    EXPECT_TRUE(guardadas.empty());
}

TEST_F(Ventana, AddressChangeRewritesTheRecordWithItsLineNames)
{
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    core::TipoEquipo ficha = test::BaseDatosPrueba::equipo(QStringLiteral("Meter 5"));
    ficha.Modelo = core::IndiceModelo(core::Modelo::Trifasico8423);
    ficha.L1 = QStringLiteral("Pump");
    ficha.L2 = QStringLiteral("Fan");
    ficha.L3 = QStringLiteral("Light");
    ficha.Cliente = QStringLiteral("ACME");
    // anadirEquipo stores the record under id 5 with a relation value of 40, which must survive
    // the rewrite.
    const qint64 id = bd.anadirEquipo(ficha, 5, 40);
    ASSERT_EQ(id, 5);
    core::BaseDatosEquipos base(QStringLiteral("config_window_test"));
    ASSERT_TRUE(bd.abrirYCargar(base));
    // The store hook writes through the loaded database and returns the record's id, or 0 when
    // GuardarEquipo fails. The window reads 0 as a refused store.
    guardar = [&base](const core::TipoEquipo& f) {
        const core::ResultadoEquipo r = base.GuardarEquipo(f);
        return r.ok() ? r.id : 0;
    };
    modelo(core::Modelo::Trifasico8423);
    // The fixture's client carries spaces; the stored record below reads "ACME" without them.
    equipo.Cliente = QStringLiteral(" ACME ");

    // Closing with the tag "0" stores nothing.
    FrmConfig& v = abrir();
    v.CerrarVentana();
    EXPECT_TRUE(guardadas.empty());

    abrir();
    // Any tag other than "0" makes closing write the record back and reload the meter under its
    // id, here "5".
    v.TagDireccion = QStringLiteral("33");
    v.CerrarVentana();
    ASSERT_EQ(guardadas.size(), 1u);
    EXPECT_EQ(recargados, QStringList{QStringLiteral("5")});
    ASSERT_TRUE(base.CargarEquipos().isEmpty());
    ASSERT_EQ(base.NumEquipos(), 1);
    // With a single record loaded, it sits at index 1 of Equipos().
    const core::TipoEquipo guardada = base.Equipos()[1];
    EXPECT_EQ(guardada.IdEquipo, 5);
    EXPECT_EQ(guardada.Direccion, QStringLiteral("33"));
    // Modelo 2 is the index that IndiceModelo gave for Trifasico8423 when the record was added.
    EXPECT_EQ(guardada.Modelo, 2);
    EXPECT_EQ(guardada.Cliente, QStringLiteral("ACME"));
    EXPECT_EQ(guardada.L1, QStringLiteral("Pump"));
    EXPECT_EQ(guardada.L2, QStringLiteral("Fan"));
    EXPECT_EQ(guardada.L3, QStringLiteral("Light"));
    EXPECT_EQ(base.LeerRelacion(5), 40);

    // A refused store: the box without icon, nothing reloaded, the main window shown.
    guardar = [](const core::TipoEquipo&) { return qint64{0}; };
    abrir();
    v.TagDireccion = QStringLiteral("34");
    recargados.clear();
    principalMostrado = 0;
    test::ScriptedDialogs dialogos;
    v.CerrarVentana();
    // A refused store shows exactly one box, with no icon. Nothing is reloaded, and the main
    // window is still shown once.
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].text, QStringLiteral("Error ACTUALIZACION FICHA B.D."));
    EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::None);
    EXPECT_TRUE(recargados.isEmpty());
    EXPECT_EQ(principalMostrado, 1);
}

TEST_F(Ventana, EventValuesAreShownWholeAndRightAligned)
{
    modelo(core::Modelo::Transformador917);
    // The event register holds 65535, the top of its 16-bit range.
    meter.setRegisters(539, {1, 5000});
    meter.setRegister(1184, 65535);
    FrmConfig& v = abrir();
    // The value comes out positive and whole, with two decimals. maxLength is QLineEdit's default
    // of 32767, so the field cuts nothing.
    EXPECT_EQ(v.TxtEventoNValor[1]->text(), QStringLiteral("327675.00"));
    EXPECT_TRUE(v.TxtEventoNValor[1]->alignment() & Qt::AlignRight);
    EXPECT_EQ(v.TxtEventoNValor[1]->maxLength(), 32767);
}

TEST_F(Ventana, DaylightSavingDialogTakesTheRowsReadAndHandsBackOnlyASend)
{
    FrmConfig& v = abrir();
    // The rows as the window shows them after reading the meter's table back.
    for (const config::FechaCambio& f : config::FechasAutomaticas(2024))
        v.LstCambiosFecha->addItem(config::FilaConfig(f));
    const QString primera = v.LstCambiosFecha->item(0)->text();
    std::vector<config::TramasFechasCambio> programadas;
    auto programar = [&programadas](const config::TramasFechasCambio& t) { programadas.push_back(t); };
    bool visibleEnElDialogo = true;
    QStringList filas;

    // Cancelled: nothing is handed back; the window is shown again.
    QTimer::singleShot(0, &v, [&] {
        // Visibility is taken inside the dialog's event loop; the window must be hidden while the
        // dialog is open.
        visibleEnElDialogo = v.isVisible();
        filas = config::TextosLista(v.CambioFechas().LstCambiosFecha);
        v.CambioFechas().reject();
    });
    v.VisualizarPantallaFechasCambio(programar);
    EXPECT_FALSE(visibleEnElDialogo);
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(programadas.empty());
    // The dialog receives all 25 rows the window held.
    ASSERT_EQ(filas.size(), 25);
    // The dialog's rows are the window's, in the dialog's own format.
    EXPECT_EQ(filas[0].size(), 41);
    // Each dialog row is 41 characters long. Its first ten characters are characters 1 to 10 of
    // the window's row, which carries one extra leading character.
    EXPECT_EQ(filas[0].mid(0, 10), primera.mid(1, 10));

    // Sent: the frames of the rows as they stand.
    QTimer::singleShot(0, &v, [&v] { v.CambioFechas().CmdFichaEquipoTablaFichero[config::FrmCambioFechas::kEnviar]->click(); });
    v.VisualizarPantallaFechasCambio(programar);
    ASSERT_EQ(programadas.size(), 1u);
    EXPECT_EQ(programadas[0][0], QByteArray::fromHex("0018"));
    EXPECT_TRUE(programadas[0][1].startsWith(QByteArray::fromHex("1f0302001b0a0300")));
    EXPECT_EQ(programadas[0][5].size(), 40);
}
