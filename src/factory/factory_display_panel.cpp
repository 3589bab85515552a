/*
 * Builds and runs the factory window's display panel: a sorted catalogue of the model's pages, the
 * programmed pages, and four buttons between them. A page reaches the programmed list through the
 * copy button, or by being dragged from the catalogue (or dropped as text). Every page goes
 * through SoltarPagina, which refuses it when AnadirPaginas rejects it under the model's page
 * limit. CargarTodosRegistrosDisplay fills the catalogue and sets that limit. The Delete key on
 * the programmed list asks before removing the selected page, and save and load go to the owner
 * through the fichero callback.
 */
#include "factory/factory_display_panel.h"

#include "config/dialog_helpers.h"
#include "config/display_pages.h"
#include "core/meter_kinds.h"

#include "platform/dialogs.h"

#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::factory {

namespace {

constexpr int kTextoTitulo = 307;
constexpr int kTextoTodos = 308;
constexpr int kTextoProgramados = 309;
constexpr int kConsejoTodos = 310;
constexpr int kConsejoProgramados = 311;
constexpr int kTextoBorrarPagina = 318;
// Tooltips of CmdDisplay(0), (1), (2), (3).
constexpr int kConsejos[4] = {312, 316, 315, 314};

}  // namespace

PanelDisplayFabrica::PanelDisplayFabrica(std::function<QString(int)> textos, QString titulo, QWidget* padre)
    : QObject(padre), textos_(std::move(textos)), titulo_(std::move(titulo)), padre_(padre)
{
    Marco = new QGroupBox(padre);
    Marco->setObjectName(QStringLiteral("Frame1_5"));
    auto* g = new QGridLayout(Marco);
    LblTodos = new QLabel;
    LblProgramados = new QLabel;
    LstDisplayTodos = new QListWidget;
    LstDisplayTodos->setObjectName(QStringLiteral("LstDisplayTodos"));
    LstDisplayTodos->setFont(config::FuenteFija());
    // The catalogue is sorted and drag-only; the programmed list is drop-only and unsorted, so its
    // order is the display order.
    LstDisplayTodos->setSortingEnabled(true);
    LstDisplayTodos->setDragEnabled(true);
    LstDisplayTodos->setDragDropMode(QAbstractItemView::DragOnly);
    LstDisplayProgramados = new QListWidget;
    LstDisplayProgramados->setObjectName(QStringLiteral("LstDisplayProgramados"));
    LstDisplayProgramados->setFont(config::FuenteFija());
    LstDisplayProgramados->setAcceptDrops(true);
    LstDisplayProgramados->setDragDropMode(QAbstractItemView::DropOnly);
    // The filter goes on the list for the Delete key and on its viewport for drag and drop, where
    // Qt delivers those events.
    LstDisplayProgramados->installEventFilter(this);
    LstDisplayProgramados->viewport()->installEventFilter(this);

    auto* medio = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* b = config::BotonSinDefecto(Marco, QStringLiteral("CmdDisplay_%1").arg(i));
        // Each button passes its own index, which CmdDisplay_Click dispatches on; the layout below
        // places them in a different order.
        connect(b, &QPushButton::clicked, this, [this, i] { CmdDisplay_Click(i); });
        CmdDisplay[static_cast<size_t>(i)] = b;
    }
    CmdDisplay[kCopiar]->setText(QStringLiteral(">>"));
    config::PonerDibujo(CmdDisplay[kGrabar], config::Dibujo::GrabarFichero);
    config::PonerDibujo(CmdDisplay[kCargar], config::Dibujo::AbrirFichero);
    config::PonerDibujo(CmdDisplay[kVaciar], config::Dibujo::Vaciar);
    // A disabled button with no handler, placed between copy and load.
    CmdTonto0 = config::BotonSinDefecto(Marco, QStringLiteral("CmdTonto_0"));
    CmdTonto0->setEnabled(false);
    medio->addStretch(1);
    medio->addWidget(CmdDisplay[kCopiar]);
    medio->addWidget(CmdTonto0);
    medio->addWidget(CmdDisplay[kCargar]);
    medio->addWidget(CmdDisplay[kGrabar]);
    medio->addWidget(CmdDisplay[kVaciar]);
    medio->addStretch(1);

    g->addWidget(LblTodos, 0, 0);
    g->addWidget(LblProgramados, 0, 2);
    g->addWidget(LstDisplayTodos, 1, 0);
    g->addLayout(medio, 1, 1);
    g->addWidget(LstDisplayProgramados, 1, 2);
}

void PanelDisplayFabrica::Idiomas()
{
    // The title is padded with a space on each side.
    Marco->setTitle(QChar(' ') + textos_(kTextoTitulo) + QChar(' '));
    LblTodos->setText(textos_(kTextoTodos));
    LblProgramados->setText(textos_(kTextoProgramados));
    auto consejo = [this](int n) { return config::Consejo(textos_(n)); };
    LstDisplayTodos->setToolTip(consejo(kConsejoTodos));
    LstDisplayProgramados->setToolTip(consejo(kConsejoProgramados));
    // Tooltips follow kConsejos by button index.
    for (int i = 0; i < 4; ++i)
        CmdDisplay[static_cast<size_t>(i)]->setToolTip(consejo(kConsejos[i]));
}

void PanelDisplayFabrica::CargarTodosRegistrosDisplay(int modelo, const QString& ficheroCatalogo)
{
    // Both lists are emptied even for an unknown model, which also drops modelo_ and limite_ to 0.
    LstDisplayTodos->clear();
    LstDisplayProgramados->clear();
    if (!core::ModeloPorIndice(modelo)) {
        modelo_ = 0;
        limite_ = 0;
        return;
    }
    modelo_ = modelo;
    limite_ = config::FormatoDisplayModelo(modelo).MaxRegistrosDisplay;
    LstDisplayTodos->addItems(config::CargarCatalogo(ficheroCatalogo, modelo));
}

QStringList PanelDisplayFabrica::Catalogo() const
{
    return config::TextosLista(LstDisplayTodos);
}

QStringList PanelDisplayFabrica::Programadas() const
{
    return config::TextosLista(LstDisplayProgramados);
}

void PanelDisplayFabrica::PonerProgramadas(const QStringList& paginas)
{
    config::PonerTextosLista(LstDisplayProgramados, paginas);
}

void PanelDisplayFabrica::CmdDisplay_Click(int indice)
{
    switch (indice) {
    case kCopiar: CopiarRegistro(); break;
    case kVaciar: LstDisplayProgramados->clear(); break;
    // Save and load do nothing without a fichero callback; it gets the button index to tell them
    // apart.
    case kGrabar:
    case kCargar:
        if (fichero)
            fichero(indice);
        break;
    default: break;
    }
}

void PanelDisplayFabrica::CopiarRegistro()
{
    const QListWidgetItem* item = LstDisplayTodos->currentItem();
    // A current item that is not selected counts as no selection.
    if (!item || !item->isSelected()) {
        error(textos_(config::kTextoSinSeleccion));
        return;
    }
    SoltarPagina(item->text());
}

void PanelDisplayFabrica::SoltarPagina(const QString& pagina)
{
    QStringList programadas = Programadas();
    // AnadirPaginas works on a copy, and the widget is rewritten only when it accepts the page, so
    // a refused page leaves the list as it was.
    if (!config::AnadirPaginas(programadas, {pagina}, limite_)) {
        error(textoLimite());
        return;
    }
    PonerProgramadas(programadas);
}

void PanelDisplayFabrica::BorrarPagina()
{
    auto pregunta = [this](const QString& pagina) {
        // The question shows the page, a line break, then the confirm text.
        return pagina + QStringLiteral("\r\n") + textos_(kTextoBorrarPagina);
    };
    config::BorrarSeleccionada(titulo_, LstDisplayProgramados, pregunta, padre_);
}

QString PanelDisplayFabrica::textoLimite() const
{
    return textos_(config::kTextoLimitePaginas) + QChar(' ') + QString::number(limite_);
}

bool PanelDisplayFabrica::eventFilter(QObject* objeto, QEvent* evento)
{
    // Returning true keeps the list from also handling the delete key.
    if (objeto == LstDisplayProgramados && evento->type() == QEvent::KeyPress &&
        config::EsTeclaBorrar(*static_cast<QKeyEvent*>(evento))) {
        BorrarPagina();
        return true;
    }
    if (objeto == LstDisplayProgramados->viewport()) {
        switch (evento->type()) {
        // Accepting drag-enter and drag-move as a copy lets the drop-only list take drops, while
        // the dragged catalogue item stays where it is.
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDropEvent*>(evento);
            e->setDropAction(Qt::CopyAction);
            e->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(evento);
            // A page dragged from the catalogue, or dropped text.
            QString pagina;
            // From the catalogue, its current item is taken as the page; another source gives its
            // text.
            if (e->source() == LstDisplayTodos && LstDisplayTodos->currentItem())
                pagina = LstDisplayTodos->currentItem()->text();
            else if (e->mimeData()->hasText())
                pagina = e->mimeData()->text();
            // The drop is accepted and consumed even when no page text was found, so the list's
            // own drop handling never runs.
            e->setDropAction(Qt::CopyAction);
            e->accept();
            if (!pagina.isEmpty())
                SoltarPagina(pagina);
            return true;
        }
        default: break;
        }
    }
    return QObject::eventFilter(objeto, evento);
}

void PanelDisplayFabrica::error(const QString& texto)
{
    // Every panel error shows as a critical box titled titulo_ over padre_.
    platform::showMessage(platform::BoxIcon::Critical, titulo_, texto, padre_);
}

}  // namespace quelvo::factory
