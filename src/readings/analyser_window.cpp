/*
 * Builds the two analyser windows and the holder that opens them. VentanaAnalizador is the common
 * base: it is the VistaAnalizador of its own SondeoAnalizador, and it owns the status line, the
 * indicator, a hidden close button worked by Esc and an invisible area that takes double-clicks.
 * It finds its labels by field index through LblMag and LblMagCos. FrmAnaliz and FrmAnalizMonoFas
 * only lay out their panels: they create every label through NuevoValor or NuevaMarca so that the
 * base can reach it, and they call Componer last. Analizadores creates each window on first use
 * and runs one poll in it.
 */
#include "readings/analyser_window.h"

#include "comms/trace_window.h"
#include "core/language.h"
#include "platform/clock.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace quelvo::readings {
namespace {

constexpr const char* kEstiloVentana = "background-color: black;";
constexpr const char* kEstiloValor = "color: #f0f0f0; font-family: monospace; font-size: 13pt;";
constexpr const char* kEstiloUnidad = "color: #a0a0a0;";
constexpr const char* kEstiloMarca = "color: #c0c0c0; font-size: 8pt;";
constexpr const char* kEstiloEstado = "color: #4080ff;";
constexpr const char* kEstiloPanel = "QFrame#panel { border: 1px solid #404040; }";

// Each call makes a new label, which the layout that receives it reparents.
QLabel* Unidad(const QString& texto)
{
    auto* l = new QLabel(texto);
    l->setStyleSheet(QString::fromLatin1(kEstiloUnidad));
    return l;
}

// A panel of the three lines of one magnitude: L1 at the top, L2 at the bottom
// right, L3 at the bottom left, the unit under them.
QFrame* PanelLineas(QWidget* l1, QWidget* l2, QWidget* l3, const QString& unidad, QWidget* extra = nullptr)
{
    auto* panel = new QFrame;
    // Because of this object name, the selector QFrame#panel draws a border around this frame
    // only, not around the frames inside it.
    panel->setObjectName(QStringLiteral("panel"));
    panel->setStyleSheet(QString::fromLatin1(kEstiloPanel));
    auto* g = new QGridLayout(panel);
    // L1 spans both columns so that it centres above L2 and L3.
    g->addWidget(l1, 0, 0, 1, 2, Qt::AlignHCenter);
    g->addWidget(l3, 1, 0, Qt::AlignLeft);
    g->addWidget(l2, 1, 1, Qt::AlignRight);
    g->addWidget(Unidad(unidad), 2, 0, 1, 2, Qt::AlignHCenter);
    if (extra)
        g->addWidget(extra, 3, 0, 1, 2);
    return panel;
}

// A value with its unit at its right (and its mark under the unit).
QWidget* ValorConUnidad(QLabel* valor, const QString& unidad, QLabel* marca = nullptr)
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // A stretch factor of 1 gives the value all the width the unit does not take.
    h->addWidget(valor, 1);
    auto* u = new QVBoxLayout;
    u->addWidget(Unidad(unidad));
    if (marca)
        u->addWidget(marca);
    h->addLayout(u);
    return w;
}

}  // namespace

QColor ColorDe(ColorIndicador color)
{
    switch (color) {
    case ColorIndicador::Gris: return QColor(192, 192, 192);
    case ColorIndicador::Rojo: return QColor(255, 128, 128);
    case ColorIndicador::Amarillo: return QColor(255, 255, 128);
    case ColorIndicador::Verde: return QColor(128, 255, 128);
    }
    // Reached only by an out-of-range enum value.
    return QColor(192, 192, 192);
}

// ---- Common part -----------------------------------------------------------------

VentanaAnalizador::VentanaAnalizador(TipoAnalizador tipo, ServiciosAnalizador servicios, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      saliendo_(servicios.saliendo),
      modoFabricante_(servicios.programa.modoFabricante),
      sondeo_(tipo, *this, std::move(servicios))
{
    // Members are initialised in declaration order, so saliendo_ and modoFabricante_ can copy from
    // servicios only if they are declared ahead of sondeo_, which moves it.
    setWindowTitle(core::TextoIdioma(67));
    setAutoFillBackground(true);
    setStyleSheet(QString::fromLatin1(kEstiloVentana));

    LblEstado = new QLabel;
    LblEstado->setAlignment(Qt::AlignCenter);
    LblEstado->setStyleSheet(QString::fromLatin1(kEstiloEstado));

    // The Close button sits outside the visible window: it acts through Esc only.
    CmdCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    CmdCerrar->setVisible(false);
    connect(CmdCerrar, &QPushButton::clicked, this, [this] { CmdCerrar_Click(); });
    // Esc goes through the same stop path as the hidden button and ends the run instead of closing
    // the window.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, [this] { CmdCerrar_Click(); });
}

void VentanaAnalizador::Componer(QWidget* panel, QSize tamano)
{
    // Requires the subclass to have called NuevoIndicador first, because indicador_ goes into the
    // footer here.
    auto* v = new QVBoxLayout(this);
    v->addWidget(LblEstado);
    v->addWidget(panel, 1);
    auto* pie = new QHBoxLayout;
    pie->addStretch(1);
    pie->addWidget(indicador_);
    v->addLayout(pie);
    // The fixed size also keeps the window from being resized as the texts change.
    setFixedSize(tamano);

    // An invisible area over the top-left corner.
    Image1 = new QLabel(this);
    // Image1 is a child of the window but not part of the layout, and it is created after the
    // layout's widgets, so it floats above them in the corner.
    Image1->setGeometry(0, 0, 28, 14);
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image1->installEventFilter(this);
    // Shows "." in every field and clears the status line.
    ResetValores();
}

QLabel* VentanaAnalizador::NuevoValor(int indice)
{
    auto* l = new QLabel(kSinValor);
    l->setObjectName(QStringLiteral("LblMag%1").arg(indice));
    l->setStyleSheet(QString::fromLatin1(kEstiloValor));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(70);
    // Registering the label at its index is what lets Mostrar and ResetValores reach it.
    LblMag[static_cast<std::size_t>(indice)] = l;
    return l;
}

QLabel* VentanaAnalizador::NuevaMarca(int indice)
{
    auto* l = new QLabel(QStringLiteral("Ind."));
    l->setObjectName(QStringLiteral("LblMagCos%1").arg(indice));
    l->setStyleSheet(QString::fromLatin1(kEstiloMarca));
    LblMagCos[indice] = l;
    return l;
}

QFrame* VentanaAnalizador::NuevoIndicador()
{
    indicador_ = new QFrame;
    indicador_->setFixedSize(16, 16);
    indicador_->setAutoFillBackground(true);
    // Starts grey, the colour for "before the first request".
    Indicador(ColorIndicador::Gris);
    return indicador_;
}

QColor VentanaAnalizador::ColorIndicadorMostrado() const { return ColorDe(color_); }

void VentanaAnalizador::Indicador(ColorIndicador color)
{
    color_ = color;
    // Before NuevoIndicador runs, only the colour is recorded.
    if (indicador_)
        indicador_->setStyleSheet(QStringLiteral("background-color: %1;").arg(ColorDe(color).name()));
}

void VentanaAnalizador::mensa(const QString& texto)
{
    LblEstado->setText(texto);
    // Pending events are processed so the text is painted before a blocking exchange; this is also
    // when an Esc or a close gets handled during a run.
    platform::processEvents();
}

void VentanaAnalizador::Mostrar(const ValoresAnalizador& valores)
{
    // Indexes without a label are skipped, e.g. 8..33 in the single-phase window. The hidden
    // labels 1, 32 and 33 of the three-phase window still get their texts.
    for (int i = 1; i <= kCamposAnalizador; ++i)
        if (QLabel* l = LblMag[static_cast<std::size_t>(i)])
            l->setText(valores.LblMag[static_cast<std::size_t>(i)]);
    // Only marks that the window owns are updated, and only when the values hold an entry for that
    // key.
    for (const auto& [indice, marca] : LblMagCos) {
        const auto it = valores.LblMagCos.find(indice);
        if (it != valores.LblMagCos.end())
            marca->setText(it->second);
    }
}

void VentanaAnalizador::ResetValores()
{
    // LblMag has null entries for indexes this window does not show.
    for (QLabel* l : LblMag)
        if (l)
            l->setText(kSinValor);
    LblEstado->clear();
    platform::processEvents();
}

void VentanaAnalizador::Pidiendo()
{
    // Blocks until the run ends, with events handled through mensa and the pauses; the window then
    // hides itself and brings the main window back unless the program is ending.
    sondeo_.Pidiendo();
    hide();
    if (Principal && !saliendo())
        Principal->show();
}

void VentanaAnalizador::CmdCerrar_Click() { sondeo_.Detener(); }

void VentanaAnalizador::Image1_DblClick()
{
    // The trace opens only in manufacturer mode; an empty check counts as off.
    if (!modoFabricante_ || !modoFabricante_())
        return;
    // MostrarTraza, when it is set, takes the place of the default trace window.
    if (MostrarTraza)
        MostrarTraza();
    else
        comms::MostrarAnalizador();
}

void VentanaAnalizador::closeEvent(QCloseEvent* event)
{
    // Closing a window that is polling only asks the run to stop; Pidiendo then hides the window
    // when the loop returns.
    if (sondeo_.EnCurso()) {
        sondeo_.Detener();
        // The close waits for the loop, which hides the window once the exchange
        // in progress is done; only the program's shutdown closes it at once.
        if (!saliendo()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

bool VentanaAnalizador::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        Image1_DblClick();
        // The double-click is consumed, so Image1 does nothing else with it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Three-phase -------------------------------------------------------------------

FrmAnaliz::FrmAnaliz(ServiciosAnalizador servicios, QWidget* parent)
    : VentanaAnalizador(TipoAnalizador::Trifasico, std::move(servicios), parent)
{
    setObjectName(QStringLiteral("FrmAnaliz"));
    auto* panel = new QWidget;
    auto* g = new QGridLayout(panel);

    // Fields that this window keeps without showing.
    for (int oculto : {1, 32, 33}) {
        // Parenting the label to the panel keeps it owned although no layout holds it; the loop
        // may still write to these fields.
        NuevoValor(oculto)->setParent(panel);
        LblMag[static_cast<std::size_t>(oculto)]->setVisible(false);
    }

    // Top row: active power, voltage, current.
    g->addWidget(PanelLineas(NuevoValor(17), NuevoValor(18), NuevoValor(19), QStringLiteral("kW")), 0, 0);
    g->addWidget(PanelLineas(NuevoValor(11), NuevoValor(12), NuevoValor(13), QStringLiteral("V")), 0, 1);
    g->addWidget(PanelLineas(NuevoValor(14), NuevoValor(15), NuevoValor(16), QStringLiteral("A")), 0, 2);
    // Middle row: apparent power, reactive power, power factor with the angles.
    g->addWidget(PanelLineas(NuevoValor(20), NuevoValor(21), NuevoValor(22), QStringLiteral("kVA")), 1, 0);
    g->addWidget(PanelLineas(NuevoValor(23), NuevoValor(24), NuevoValor(25), QStringLiteral("kvar")), 1, 1);
    // The angle of L1 stands above its power factor (at the top of the panel),
    // the angles of L2 and L3 under theirs (at the bottom).
    auto factor = [this](int fp, int angulo, bool anguloArriba) {
        auto* w = new QWidget;
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        auto* h = new QHBoxLayout;
        h->addWidget(NuevoValor(fp));
        h->addWidget(NuevaMarca(fp));
        if (anguloArriba)
            v->addWidget(NuevoValor(angulo));
        v->addLayout(h);
        if (!anguloArriba)
            v->addWidget(NuevoValor(angulo));
        return w;
    };
    // PanelLineas puts its second argument at bottom right and its third at bottom left, so L2
    // sits right and L3 left.
    g->addWidget(PanelLineas(factor(26, 29, true), factor(27, 30, false), factor(28, 31, false), QStringLiteral("Cos")),
                 1, 2);
    // Bottom left: the totals; bottom right: the voltages between lines.
    auto* totales = new QFrame;
    totales->setObjectName(QStringLiteral("panel"));
    totales->setStyleSheet(QString::fromLatin1(kEstiloPanel));
    auto* t = new QGridLayout(totales);
    t->addWidget(ValorConUnidad(NuevoValor(2), QStringLiteral("A.")), 0, 0);
    t->addWidget(ValorConUnidad(NuevoValor(3), QStringLiteral("kW.")), 1, 0);
    t->addWidget(ValorConUnidad(NuevoValor(4), QStringLiteral("kVA.")), 2, 0);
    t->addWidget(ValorConUnidad(NuevoValor(5), QStringLiteral("kvar")), 3, 0);
    t->addWidget(ValorConUnidad(NuevoValor(6), QStringLiteral("Cos."), NuevaMarca(6)), 0, 1);
    t->addWidget(ValorConUnidad(NuevoValor(7), QStringLiteral("Hz.")), 1, 1);
    g->addWidget(totales, 2, 0, 1, 2);
    g->addWidget(PanelLineas(NuevoValor(8), NuevoValor(9), NuevoValor(10), QStringLiteral("V")), 2, 2);

    // Picture2 and indicador_ are the same frame.
    Picture2 = NuevoIndicador();
    Componer(panel, QSize(696, 596));
}

// ---- Single-phase ------------------------------------------------------------------

FrmAnalizMonoFas::FrmAnalizMonoFas(ServiciosAnalizador servicios, QWidget* parent)
    : VentanaAnalizador(TipoAnalizador::Monofasico, std::move(servicios), parent)
{
    setObjectName(QStringLiteral("FrmAnalizMonoFas"));
    auto* panel = new QWidget;
    auto* g = new QGridLayout(panel);
    // Indexes 1..7 are the fields that DecodificarMonofasico fills.
    g->addWidget(ValorConUnidad(NuevoValor(3), QStringLiteral("kW.")), 0, 0);
    g->addWidget(ValorConUnidad(NuevoValor(4), QStringLiteral("kVA.")), 1, 0);
    g->addWidget(ValorConUnidad(NuevoValor(5), QStringLiteral("kvar.")), 2, 0);
    g->addWidget(ValorConUnidad(NuevoValor(1), QStringLiteral("V.")), 0, 1);
    g->addWidget(ValorConUnidad(NuevoValor(2), QStringLiteral("A.")), 1, 1);
    // Key 26 matches the mark key in kMonofasicoPotencias.
    g->addWidget(ValorConUnidad(NuevoValor(6), QStringLiteral("Cos."), NuevaMarca(26)), 2, 1);
    g->addWidget(ValorConUnidad(NuevoValor(7), QStringLiteral("Hz.")), 3, 1);

    Picture3 = NuevoIndicador();
    Componer(panel, QSize(446, 238));
}

// ---- The pair ------------------------------------------------------------------------

Analizadores::Analizadores(std::function<ServiciosAnalizador()> servicios) : servicios_(std::move(servicios)) {}

Analizadores::~Analizadores() = default;

FrmAnaliz* Analizadores::Trifasico()
{
    // The window is built on first use; the services factory is called once for each window.
    if (!trifasico_)
        trifasico_ = std::make_unique<FrmAnaliz>(servicios_());
    return trifasico_.get();
}

FrmAnalizMonoFas* Analizadores::Monofasico()
{
    if (!monofasico_)
        monofasico_ = std::make_unique<FrmAnalizMonoFas>(servicios_());
    return monofasico_.get();
}

void Analizadores::VentanaAnalizador(QWidget* principal, int modelo)
{
    readings::VentanaAnalizador* v = nullptr;
    if (AnalizadorDeModelo(modelo) == TipoAnalizador::Monofasico)
        v = Monofasico();
    else
        v = Trifasico();
    // A request for a window that is already polling changes nothing.
    if (v->Sondeo().EnCurso())
        return;
    // The analyser is shown and the main window hidden before Pidiendo blocks for the whole run.
    v->Principal = principal;
    v->show();
    if (principal)
        principal->hide();
    v->Pidiendo();
}

}  // namespace quelvo::readings
