#include "factory/factory_dst_panel.h"

#include "config/dialog_helpers.h"
#include "config/dst_dialog.h"
#include "core/key_filter.h"
#include "core/program_state.h"
#include "platform/dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <vector>

namespace quelvo::factory {

namespace {

constexpr int kTextoTitulo = 253;
constexpr int kTextoVerano = 68;
constexpr int kTextoInvierno = 69;
constexpr int kTextoBorrarFila = 77;
constexpr int kConsejos[5] = {70, 71, 72, 315, 316};

// Where each box's text stands in a factory row (from 0) and how long it is.
struct PosicionCampo {
    int desde;
    int ancho;
};
constexpr PosicionCampo kPosiciones[10] = {{0, 2},  {3, 2},  {6, 4},  {11, 2}, {14, 2},
                                           {19, 2}, {22, 2}, {25, 4}, {30, 2}, {33, 2}};

// The fixed captions of the list's two columns.
constexpr char kCaptionVerano[] = "dd/mm/yyyy hh:mm -   ";
constexpr char kCaptionInvierno[] = "dd/mm/yyyy hh:mm";

// Labels over the columns of a list of fixed-pitch rows, in lines: each label's
// left edge stands where its column's text begins in the rows (past the list's
// frame and the item's text margin, then the row text before the column),
// whatever the labels' own widths.
class CabecerasColumnas : public QWidget {
public:
    explicit CabecerasColumnas(const QListWidget* lista) : lista_(lista)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The label on line `linea` (from 0), over the column that follows `antes`
    // in a row.
    void Anadir(QLabel* etiqueta, int linea, const QString& antes)
    {
        etiqueta->setParent(this);
        etiquetas_.push_back({etiqueta, linea, antes});
        updateGeometry();
    }

    QSize sizeHint() const override { return Disposicion(nullptr); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* e) override
    {
        // A label took a new text or font: the room asked and the places change.
        if (e->type() == QEvent::LayoutRequest) {
            updateGeometry();
            Disposicion(this);
        }
        return QWidget::event(e);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        Disposicion(this);
    }

private:
    struct Etiqueta {
        QLabel* etiqueta;
        int linea;
        QString antes;
    };

    // Where a row's text begins in the list, from the list's left edge: the
    // frame, then the margin the item view's style keeps before an item's text.
    int MargenTexto() const
    {
        const int margenItem = lista_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lista_) + 1;
        return lista_->frameWidth() + lista_->spacing() + margenItem;
    }

    // The size the labels take; with `colocar`, each label is put in its place.
    QSize Disposicion(CabecerasColumnas* colocar) const
    {
        const QFontMetrics fila(lista_->font());
        std::vector<int> altos;
        for (const Etiqueta& e : etiquetas_) {
            if (static_cast<int>(altos.size()) <= e.linea)
                altos.resize(static_cast<size_t>(e.linea) + 1, 0);
            altos[static_cast<size_t>(e.linea)] = qMax(altos[static_cast<size_t>(e.linea)],
                                                       e.etiqueta->sizeHint().height());
        }
        int ancho = 0;
        for (const Etiqueta& e : etiquetas_) {
            const QSize t = e.etiqueta->sizeHint();
            const int x = MargenTexto() + fila.horizontalAdvance(e.antes);
            int y = 0;
            for (int l = 0; l < e.linea; ++l)
                y += altos[static_cast<size_t>(l)];
            ancho = qMax(ancho, x + t.width());
            if (colocar)
                e.etiqueta->setGeometry(x, y, t.width(), altos[static_cast<size_t>(e.linea)]);
        }
        int alto = 0;
        for (const int a : altos)
            alto += a;
        return {ancho, alto};
    }

    const QListWidget* lista_;
    std::vector<Etiqueta> etiquetas_;
};

}  // namespace

PanelCambiosFabrica::PanelCambiosFabrica(std::function<QString(int)> textos, QString titulo, QWidget* padre)
    : QObject(padre), textos_(std::move(textos)), titulo_(std::move(titulo)), padre_(padre)
{
    Marco = new QGroupBox(padre);
    Marco->setObjectName(QStringLiteral("Frame1_3"));
    auto* col = new QVBoxLayout(Marco);

    LstCambiosFecha = new QListWidget;
    LstCambiosFecha->setObjectName(QStringLiteral("LstCambiosFecha"));
    LstCambiosFecha->setFont(config::FuenteFija());
    LstCambiosFecha->installEventFilter(this);
    connect(LstCambiosFecha, &QListWidget::itemClicked, this, [this] { LstCambiosFecha_Click(); });

    // Each heading above its column of the rows: the summer one over the first
    // characters, the winter one over the winter day.
    auto* cabeceras = new CabecerasColumnas(LstCambiosFecha);
    cabeceras_ = cabeceras;
    LblVerano = new QLabel;
    LblVerano->setObjectName(QStringLiteral("LblC_6"));
    LblInvierno = new QLabel;
    LblInvierno->setObjectName(QStringLiteral("LblC_3"));
    const QString verano = QString::fromLatin1(kCaptionVerano);
    const QString antesInvierno = verano.left(kPosiciones[kDiaInvierno].desde);
    auto* captionVerano = new QLabel(verano);
    auto* captionInvierno = new QLabel(QString::fromLatin1(kCaptionInvierno));
    for (QLabel* c : {captionVerano, captionInvierno})
        c->setFont(config::FuenteFija());
    cabeceras->Anadir(LblVerano, 0, QString());
    cabeceras->Anadir(LblInvierno, 0, antesInvierno);
    cabeceras->Anadir(captionVerano, 1, QString());
    cabeceras->Anadir(captionInvierno, 1, antesInvierno);
    col->addWidget(cabeceras);
    col->addWidget(LstCambiosFecha, 1);

    auto* cajas = new QGridLayout;
    for (int i = 0; i < 10; ++i) {
        auto* c = new QLineEdit;
        c->setObjectName(QStringLiteral("TxtHora2_%1").arg(i));
        const bool anio = i == kAnio || i == kAnioInvierno;
        core::FijarLimiteTecleo(c, anio ? 4 : 2);
        core::AplicarFiltroTeclas(c, core::kFiltroDigitos);
        TxtHora2[static_cast<size_t>(i)] = c;
        // Summer boxes in the first row, winter boxes in the second.
        cajas->addWidget(c, i / 5, i % 5);
    }
    TxtHora2[kAnioInvierno]->setReadOnly(true);
    TxtHora2[kAnioInvierno]->setStyleSheet(QStringLiteral("background-color: #e0e0e0;"));
    // The winter year always shows the year being typed.
    connect(TxtHora2[kAnio], &QLineEdit::textChanged, this,
            [this](const QString& t) { TxtHora2[kAnioInvierno]->setText(t); });
    col->addLayout(cajas);

    auto* botones = new QHBoxLayout;
    const char* const rotulos[5] = {"+", "x", "A", "<", ">"};
    for (int i = 0; i < 5; ++i) {
        auto* b = config::BotonSinDefecto(Marco, QStringLiteral("CmdFechasCambio_%1").arg(i));
        b->setText(QLatin1String(rotulos[i]));
        connect(b, &QPushButton::clicked, this, [this, i] { CmdFechasCambio_Click(i); });
        CmdFechasCambio[static_cast<size_t>(i)] = b;
        botones->addWidget(b);
    }
    CmdTonto1 = config::BotonSinDefecto(Marco, QStringLiteral("CmdTonto_1"));
    CmdTonto1->setEnabled(false);
    botones->addWidget(CmdTonto1, 1);
    col->addLayout(botones);
}

void PanelCambiosFabrica::Idiomas()
{
    Marco->setTitle(QChar(' ') + textos_(kTextoTitulo) + QChar(' '));
    LblVerano->setText(textos_(kTextoVerano));
    LblInvierno->setText(textos_(kTextoInvierno));
    cabeceras_->updateGeometry();
    for (int i = 0; i < 5; ++i)
        CmdFechasCambio[static_cast<size_t>(i)]->setToolTip(config::Consejo(textos_(kConsejos[i])));
}

QStringList PanelCambiosFabrica::Filas() const
{
    return config::TextosLista(LstCambiosFecha);
}

void PanelCambiosFabrica::PonerFilas(const QStringList& filas)
{
    config::PonerTextosLista(LstCambiosFecha, filas);
}

void PanelCambiosFabrica::CmdFechasCambio_Click(int indice)
{
    switch (indice) {
    case kAnadir: LstCambiosFechaAnadirReg(); break;
    case kVaciar: LstCambiosFecha->clear(); break;
    case kAutomatico: LstCambiosFechaAutomatico(); break;
    case kCargar:
    case kGrabar:
        if (fichero)
            fichero(indice);
        break;
    default: break;
    }
}

void PanelCambiosFabrica::LstCambiosFechaAnadirReg()
{
    auto caja = [this](int i) { return TxtHora2[static_cast<size_t>(i)]->text(); };
    // The winter half carries the year of the year box.
    const config::CamposFechaCambio campos{caja(kAnio),        caja(kDiaVerano),   caja(kMesVerano),
                                           caja(kHoraVerano),  caja(kMinutoVerano), caja(kDiaInvierno),
                                           caja(kMesInvierno), caja(kHoraInvierno), caja(kMinutoInvierno)};
    const auto fecha = config::FechaCambioTecleada(campos);
    if (!fecha) {
        error(textos_(config::kTextoFilaNoValida));
        return;
    }
    QStringList filas = Filas();
    const int donde = config::InsertarFilaPorAnio(filas, config::FilaFabrica(*fecha));
    PonerFilas(filas);
    LstCambiosFecha->setCurrentRow(donde);
}

void PanelCambiosFabrica::LstCambiosFechaAutomatico()
{
    const std::optional<int> anio = config::PedirAnioAutomatico(textos_, padre_);
    if (!anio)
        return;
    const std::vector<config::FechaCambio> fechas = config::FechasAutomaticas(*anio);
    if (fechas.empty()) {
        error(textos_(config::kTextoAnioInicioNoValido));
        return;
    }
    QStringList filas;
    for (const config::FechaCambio& f : fechas)
        filas << config::FilaFabrica(f);
    PonerFilas(filas);
}

void PanelCambiosFabrica::LstCambiosFecha_Click()
{
    const QListWidgetItem* item = LstCambiosFecha->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString fila = item->text();
    for (size_t i = 0; i < TxtHora2.size(); ++i)
        TxtHora2[i]->setText(fila.mid(kPosiciones[i].desde, kPosiciones[i].ancho));
}

void PanelCambiosFabrica::BorrarFila()
{
    auto pregunta = [this](const QString& fila) { return fila + core::kSaltoLinea + textos_(kTextoBorrarFila); };
    if (config::BorrarSeleccionada(titulo_, LstCambiosFecha, pregunta, padre_))
        LstCambiosFecha_Click();
}

bool PanelCambiosFabrica::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == LstCambiosFecha && evento->type() == QEvent::KeyPress &&
        config::EsTeclaBorrar(*static_cast<QKeyEvent*>(evento))) {
        BorrarFila();
        return true;
    }
    return QObject::eventFilter(objeto, evento);
}

void PanelCambiosFabrica::error(const QString& texto)
{
    platform::showMessage(platform::BoxIcon::Critical, titulo_, texto, padre_);
}

}  // namespace quelvo::factory
