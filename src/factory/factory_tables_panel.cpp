/*
 * Builds and runs two group boxes of the factory window. Resumen shows one summary label for each
 * day table of tablas_, plus a "..." button. DosTablas holds two sorted period lists, each with
 * hour and tariff boxes and an add button, plus the load and save buttons. Presenta_Tablas and
 * MarcarTablasBorradas refresh the summaries. The editor and file actions go out through the
 * abrirEditor and fichero callbacks. Idiomas sets every caption and tooltip, so the panel shows no
 * text until it is called.
 */
#include "factory/factory_tables_panel.h"

#include "config/day_tables.h"
#include "config/dialog_helpers.h"
#include "config/table_summaries.h"
#include "core/key_filter.h"
#include "platform/dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace quelvo::factory {

namespace {

constexpr int kTextoTituloTablas = 258;
constexpr int kTextoPrimerNombreTabla = 511;  // 511..518: captions of the eight summaries
constexpr int kTextoEditorTablas = 509;
constexpr int kTextoCabeceraVerano = 298;
constexpr int kTextoCabeceraInvierno = 299;
constexpr int kTextoModificar = 303;
constexpr int kTextoCargarTablas = 304;
constexpr int kTextoGrabarTablas = 306;
constexpr int kTextoBorrarPeriodo = 244;
// Used both as the hour box's typing limit and as the number of leading row characters that
// LstTou_Click copies into that box.
constexpr int kLongitudHora = 5;

// A summary label as wide as the longest caption a summary can have (its first
// characters and ",.."), in its fixed-pitch font: every summary shows whole, and
// the label neither grows with a longer summary nor stretches with the panel.
void AnchoDeResumen(QLabel* etiqueta)
{
    const QString texto = etiqueta->text();
    // Measures the label with a placeholder of kLongitudResumen + 3 characters (the 3 covers
    // ",..") and fixes that width; the real text is then put back.
    etiqueta->setText(QString(config::kLongitudResumen + 3, QChar('0')));
    etiqueta->setFixedWidth(etiqueta->sizeHint().width());
    etiqueta->setText(texto);
}

}  // namespace

PanelTablasFabrica::PanelTablasFabrica(const core::TablasDia& tablas, std::function<QString(int)> textos,
                                       QString titulo, QWidget* padre)
    : QObject(padre), tablas_(tablas), textos_(std::move(textos)), titulo_(std::move(titulo)), padre_(padre)
{
    Resumen = new QGroupBox(padre);
    Resumen->setObjectName(QStringLiteral("Frame1_7"));
    auto* g = new QGridLayout(Resumen);
    // One grid row per day table: its caption in column 0 and its summary in column 1.
    for (int t = 0; t < core::kNumTablasDia; ++t) {
        const auto ti = static_cast<size_t>(t);
        LblC1[ti] = new QLabel;
        LblTablas[ti] = new QLabel;
        LblTablas[ti]->setObjectName(QStringLiteral("LblTablas_%1").arg(t));
        LblTablas[ti]->setFont(config::FuenteFija());
        LblTablas[ti]->setFrameShape(QFrame::StyledPanel);
        // Called after the fixed-pitch font is set, so the width is measured in the font the
        // summary will use.
        AnchoDeResumen(LblTablas[ti]);
        g->addWidget(LblC1[ti], t, 0);
        g->addWidget(LblTablas[ti], t, 1);
    }
    CmdTonto3 = config::BotonSinDefecto(Resumen, QStringLiteral("CmdTonto_3"));
    CmdTonto3->setText(QStringLiteral("..."));
    // Does nothing while abrirEditor is unset.
    connect(CmdTonto3, &QPushButton::clicked, this, [this] {
        if (abrirEditor)
            abrirEditor();
    });
    // Placed in the row below the last table, under the summaries.
    g->addWidget(CmdTonto3, core::kNumTablasDia, 1, Qt::AlignRight);
    g->setColumnStretch(1, 1);

    DosTablas = new QGroupBox(padre);
    DosTablas->setObjectName(QStringLiteral("Frame1_4"));
    auto* d = new QGridLayout(DosTablas);
    for (int k = 0; k < 2; ++k) {
        const auto ki = static_cast<size_t>(k);
        LblCabecera[ki] = new QLabel;
        LstTou[ki] = new QListWidget;
        LstTou[ki]->setObjectName(QStringLiteral("LstTou_%1").arg(k));
        LstTou[ki]->setFont(config::FuenteFija());
        // The list keeps its rows sorted by text; since a row starts with its hour, this puts the
        // rows in time order.
        LstTou[ki]->setSortingEnabled(true);
        // The filter turns the Delete key into BorrarPeriodo for this list.
        LstTou[ki]->installEventFilter(this);
        TxtHora[ki] = new QLineEdit;
        TxtHora[ki]->setObjectName(QStringLiteral("TxtHora_%1").arg(k));
        core::FijarLimiteTecleo(TxtHora[ki], kLongitudHora);
        core::AplicarFiltroTeclas(TxtHora[ki], core::kFiltroHora);
        TxtTarifa[ki] = new QLineEdit;
        TxtTarifa[ki]->setObjectName(QStringLiteral("TxtTarifa_%1").arg(k));
        core::FijarLimiteTecleo(TxtTarifa[ki], 1);
        core::AplicarFiltroTeclas(TxtTarifa[ki], core::kFiltroDigitos);
        CmdDiscriminaHorariaModifReg[ki] =
            config::BotonSinDefecto(DosTablas, QStringLiteral("CmdDiscriminaHorariaModifReg_%1").arg(k));
        CmdDiscriminaHorariaModifReg[ki]->setText(QStringLiteral("+"));
        CmdDiscriminaHorariaLeeGraba[ki] =
            config::BotonSinDefecto(DosTablas, QStringLiteral("CmdDiscriminaHorariaLeeGraba_%1").arg(k));
        // Button 0 carries the open picture and button 1 the save picture, and fichero receives
        // the same index k.
        config::PonerDibujo(CmdDiscriminaHorariaLeeGraba[ki],
                            k == 0 ? config::Dibujo::AbrirFichero : config::Dibujo::GrabarFichero);
        connect(CmdDiscriminaHorariaModifReg[ki], &QPushButton::clicked, this,
                [this, k] { CmdDiscriminaHorariaModifReg_Click(k); });
        connect(CmdDiscriminaHorariaLeeGraba[ki], &QPushButton::clicked, this, [this, k] {
            if (fichero)
                fichero(k);
        });
        connect(LstTou[ki], &QListWidget::itemClicked, this, [this, k] { LstTou_Click(k); });
        auto* entrada = new QHBoxLayout;
        entrada->addWidget(TxtHora[ki], 3);
        entrada->addWidget(TxtTarifa[ki], 1);
        entrada->addWidget(CmdDiscriminaHorariaModifReg[ki]);
        d->addWidget(LblCabecera[ki], 0, k);
        d->addWidget(LstTou[ki], 1, k);
        d->addLayout(entrada, 2, k);
    }
    // A picture button without an action, as the panel has always had.
    CmdTonto2 = config::BotonSinDefecto(DosTablas, QStringLiteral("CmdTonto_2"));
    auto* botones = new QHBoxLayout;
    botones->addWidget(CmdTonto2);
    botones->addStretch(1);
    // Both file buttons share the bottom row across the two columns, rather than sitting under
    // their own lists.
    botones->addWidget(CmdDiscriminaHorariaLeeGraba[0]);
    botones->addWidget(CmdDiscriminaHorariaLeeGraba[1]);
    d->addLayout(botones, 3, 0, 1, 2);
}

void PanelTablasFabrica::Idiomas()
{
    Resumen->setTitle(textos_(kTextoTituloTablas));
    for (int t = 0; t < core::kNumTablasDia; ++t)
        LblC1[static_cast<size_t>(t)]->setText(textos_(kTextoPrimerNombreTabla + t));
    CmdTonto3->setToolTip(config::Consejo(textos_(kTextoEditorTablas)));
    // The same title text as Resumen, here with a leading blank.
    DosTablas->setTitle(QChar(' ') + textos_(kTextoTituloTablas));
    LblCabecera[0]->setText(textos_(kTextoCabeceraVerano));
    LblCabecera[1]->setText(textos_(kTextoCabeceraInvierno));
    for (QPushButton* b : CmdDiscriminaHorariaModifReg)
        b->setToolTip(config::Consejo(textos_(kTextoModificar)));
    CmdDiscriminaHorariaLeeGraba[0]->setToolTip(config::Consejo(textos_(kTextoCargarTablas)));
    CmdDiscriminaHorariaLeeGraba[1]->setToolTip(config::Consejo(textos_(kTextoGrabarTablas)));
}

void PanelTablasFabrica::Presenta_Tablas()
{
    for (int t = 0; t < core::kNumTablasDia; ++t) {
        // Each label gets a summary of its table from tablas_: the text is shown and the longer
        // form becomes the tooltip.
        const config::ResumenTabla r = config::ResumenTablaDia(tablas_[static_cast<size_t>(t)]);
        LblTablas[static_cast<size_t>(t)]->setText(r.titulo);
        LblTablas[static_cast<size_t>(t)]->setToolTip(r.consejo);
    }
}

void PanelTablasFabrica::MarcarTablasBorradas()
{
    // Every summary shows the deleted-table text with no tooltip, until Presenta_Tablas fills them
    // again.
    for (QLabel* l : LblTablas) {
        l->setText(core::kEtiquetaTablaBorrada);
        l->setToolTip(QString());
    }
}

std::array<QStringList, 2> PanelTablasFabrica::Listas() const
{
    return {config::TextosLista(LstTou[0]), config::TextosLista(LstTou[1])};
}

void PanelTablasFabrica::PonerListas(const QStringList& lista0, const QStringList& lista1)
{
    config::PonerTextosLista(LstTou[0], lista0);
    config::PonerTextosLista(LstTou[1], lista1);
}

void PanelTablasFabrica::VaciarListas()
{
    LstTou[0]->clear();
    LstTou[1]->clear();
}

void PanelTablasFabrica::CmdDiscriminaHorariaModifReg_Click(int k)
{
    const auto ki = static_cast<size_t>(k);
    // AnadirPeriodo works on a copy of the rows and returns the new period text. The list is
    // rewritten only when a period was added; on either error it stays untouched.
    QStringList tabla = config::TextosLista(LstTou[ki]);
    QString periodo;
    switch (config::AnadirPeriodo(tabla, TxtHora[ki]->text(), TxtTarifa[ki]->text(), &periodo)) {
    case config::ResultadoPeriodo::NoValido: error(textos_(config::kTextoPeriodoNoValido)); return;
    case config::ResultadoPeriodo::TablaLlena: error(textos_(config::kTextoTablaLlena)); return;
    case config::ResultadoPeriodo::Anadido: break;
    }
    config::PonerTextosLista(LstTou[ki], tabla);
    // Because the list re-sorts its rows, the new row is found by its exact text so that it can be
    // selected.
    const QList<QListWidgetItem*> nuevo = LstTou[ki]->findItems(periodo, Qt::MatchExactly);
    if (!nuevo.isEmpty())
        LstTou[ki]->setCurrentItem(nuevo.first());
}

void PanelTablasFabrica::LstTou_Click(int k)
{
    const auto ki = static_cast<size_t>(k);
    const QListWidgetItem* item = LstTou[ki]->currentItem();
    // A click that leaves no row selected copies nothing into the boxes.
    if (!item || !item->isSelected())
        return;
    // The row's first five characters go to the hour box and its last character to the tariff box.
    TxtHora[ki]->setText(item->text().left(kLongitudHora));
    TxtTarifa[ki]->setText(item->text().right(1));
}

void PanelTablasFabrica::BorrarPeriodo(int k)
{
    // The question reads: text 244, a blank, the period, then " ? ".
    auto pregunta = [this](const QString& periodo) {
        return textos_(kTextoBorrarPeriodo) + QChar(' ') + periodo + QStringLiteral(" ? ");
    };
    // BorrarSeleccionada asks and deletes; here its result is not used, so the boxes keep their
    // text.
    config::BorrarSeleccionada(titulo_, LstTou[static_cast<size_t>(k)], pregunta, padre_);
}

bool PanelTablasFabrica::eventFilter(QObject* objeto, QEvent* evento)
{
    // A Delete key on either list is consumed; any other event, or a Delete key on another object,
    // goes on to QObject.
    if (evento->type() == QEvent::KeyPress && config::EsTeclaBorrar(*static_cast<QKeyEvent*>(evento))) {
        for (int k = 0; k < 2; ++k) {
            if (objeto == LstTou[static_cast<size_t>(k)]) {
                BorrarPeriodo(k);
                return true;
            }
        }
    }
    return QObject::eventFilter(objeto, evento);
}

void PanelTablasFabrica::error(const QString& texto)
{
    // Shown as a critical box titled with the panel's title, over padre_.
    platform::showMessage(platform::BoxIcon::Critical, titulo_, texto, padre_);
}

}  // namespace quelvo::factory
