#include "core/window_fit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

namespace quelvo::core {

namespace {

constexpr const char* kNombreArea = "AreaDesplazable";
constexpr const char* kNombrePie = "PieFijo";
constexpr const char* kNombreAjuste = "AjusteVentana";

// Room kept for a frame the window system has not drawn yet (title bar and borders).
constexpr int kMarcoAncho = 16;
constexpr int kMarcoAlto = 40;

// The size a window laid out by DisposicionDesplazable asks for: its content's
// size hint with the strip under the area, margins and frame included; nullopt for
// another window.
std::optional<QSize> tamanoContenido(QWidget* ventana)
{
    QScrollArea* area = AreaDesplazable(ventana);
    if (!area || !area->widget())
        return std::nullopt;
    const QMargins m = ventana->layout() ? ventana->layout()->contentsMargins() : QMargins();
    QSize tamano = area->widget()->sizeHint().expandedTo(area->widget()->minimumSizeHint()) +
                   QSize(m.left() + m.right(), m.top() + m.bottom()) +
                   QSize(2 * area->frameWidth(), 2 * area->frameWidth());
    // The strip that does not scroll lies under the area.
    if (auto* pie = ventana->findChild<QWidget*>(QString::fromLatin1(kNombrePie), Qt::FindDirectChildrenOnly)) {
        const QSize p = pie->sizeHint().expandedTo(pie->minimumSizeHint());
        tamano.rheight() += p.height() + (ventana->layout() ? ventana->layout()->spacing() : 0);
        tamano.setWidth(qMax(tamano.width(), p.width() + m.left() + m.right()));
    }
    return tamano;
}

// Gives the window the size `tamano` cut to the free area of its screen (less room
// for the window frame), and no smaller than `minimo`, and moves it to lie within
// that area.
void ajustar(QWidget* ventana, QSize tamano, QSize minimo = QSize())
{
    QScreen* pantalla = ventana->screen();
    if (!pantalla)
        pantalla = QGuiApplication::primaryScreen();
    if (!pantalla)
        return;
    const QRect libre = pantalla->availableGeometry();
    QSize marco = ventana->frameGeometry().size() - ventana->geometry().size();
    if (marco.width() <= 0 && marco.height() <= 0)
        marco = QSize(kMarcoAncho, kMarcoAlto);
    const QSize cabe = (libre.size() - marco).expandedTo(QSize(100, 100));

    // A scroll bar that cutting one side brings takes room from the other side.
    if (QScrollArea* area = AreaDesplazable(ventana)) {
        const int barra = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
        if (tamano.width() > cabe.width())
            tamano.rheight() += barra;
        if (tamano.height() > cabe.height())
            tamano.rwidth() += barra;
    }
    tamano = tamano.boundedTo(cabe).expandedTo(ventana->minimumSize()).expandedTo(minimo);
    if (tamano != ventana->size())
        ventana->resize(tamano);

    QPoint origen = ventana->pos();
    const int derecha = libre.x() + libre.width() - marco.width() - tamano.width();
    const int abajo = libre.y() + libre.height() - marco.height() - tamano.height();
    origen.setX(qMax(libre.x(), qMin(origen.x(), derecha)));
    origen.setY(qMax(libre.y(), qMin(origen.y(), abajo)));
    if (origen != ventana->pos())
        ventana->move(origen);
}

class AjusteVentana : public QObject {
public:
    explicit AjusteVentana(QWidget* ventana) : QObject(ventana), ventana_(ventana)
    {
        setObjectName(QString::fromLatin1(kNombreAjuste));
    }

    // Follows the scrolled content of a window laid out by DisposicionDesplazable.
    void seguirContenido(QWidget* contenido)
    {
        contenido_ = contenido;
        contenido->installEventFilter(this);
    }

    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto == ventana_ && evento->type() == QEvent::Show) {
            QSize tamano = ventana_->size();
            if (!disenado_) {
                disenado_ = true;
                tamano = tamanoContenido(ventana_).value_or(tamano);
            }
            pedido_ = tamanoContenido(ventana_);
            ajustar(ventana_, tamano);
        } else if (objeto == contenido_ && evento->type() == QEvent::LayoutRequest && ventana_->isVisible()) {
            crecer();
        }
        return false;
    }

private:
    // The content asks for other room (new texts, a wider panel shown): the window
    // grows by what it asks for beyond what it asked before, where its screen
    // allows. A side whose demand did not grow keeps the size it has, so a window
    // the user made smaller stays so until its content needs more.
    void crecer()
    {
        const std::optional<QSize> pedido = tamanoContenido(ventana_);
        if (!pedido || pedido == pedido_)
            return;
        const QSize antes = pedido_.value_or(QSize(0, 0));
        pedido_ = pedido;
        QSize tamano = ventana_->size();
        if (pedido->width() > antes.width())
            tamano.setWidth(qMax(tamano.width(), pedido->width()));
        if (pedido->height() > antes.height())
            tamano.setHeight(qMax(tamano.height(), pedido->height()));
        if (tamano != ventana_->size())
            ajustar(ventana_, tamano, ventana_->size());
    }

    QWidget* ventana_;
    QWidget* contenido_ = nullptr;
    bool disenado_ = false;
    std::optional<QSize> pedido_;  // the content's demand when last followed
};

// The window's fit, installed the first time it is asked for. (Found by name:
// the filter has no meta-object of its own to be found by type.)
AjusteVentana* ajusteDe(QWidget* ventana)
{
    if (QObject* a = ventana->findChild<QObject*>(QString::fromLatin1(kNombreAjuste), Qt::FindDirectChildrenOnly))
        return static_cast<AjusteVentana*>(a);
    auto* ajuste = new AjusteVentana(ventana);
    ventana->installEventFilter(ajuste);
    return ajuste;
}

}  // namespace

QVBoxLayout* DisposicionDesplazable(QWidget* ventana, QHBoxLayout** pie)
{
    auto* exterior = new QVBoxLayout(ventana);
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->setSpacing(0);
    auto* area = new QScrollArea(ventana);
    area->setObjectName(QString::fromLatin1(kNombreArea));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* contenido = new QWidget;
    contenido->setObjectName(QStringLiteral("ContenidoDesplazable"));
    contenido->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    auto* interior = new QVBoxLayout(contenido);
    area->setWidget(contenido);
    exterior->addWidget(area, 1);
    if (pie) {
        auto* tira = new QWidget(ventana);
        tira->setObjectName(QString::fromLatin1(kNombrePie));
        tira->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        *pie = new QHBoxLayout(tira);
        // Aligned with the content's own margins, above and below.
        const QMargins m = interior->contentsMargins();
        (*pie)->setContentsMargins(m.left(), m.top() / 2, m.right(), m.bottom());
        exterior->addWidget(tira);
    }
    ajusteDe(ventana)->seguirContenido(contenido);
    return interior;
}

QScrollArea* AreaDesplazable(QWidget* ventana)
{
    return ventana ? ventana->findChild<QScrollArea*>(QString::fromLatin1(kNombreArea), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

void AmpliarAlContenido(QWidget* ventana)
{
    if (!ventana || !ventana->isVisible())
        return;
    // The layouts take the content's new size hints first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ajustar(ventana, tamanoContenido(ventana).value_or(ventana->sizeHint()), ventana->size());
}

void AjustarAPantalla(QWidget* ventana)
{
    if (ventana)
        ajusteDe(ventana);
}

void AnchoSegunContenido(QComboBox* lista)
{
    if (!lista)
        return;
    // Work the size out afresh from the items: a list keeps the size it found
    // first, even one found while it held nothing.
    lista->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lista->setMinimumWidth(lista->sizeHint().width());
}

}  // namespace quelvo::core
