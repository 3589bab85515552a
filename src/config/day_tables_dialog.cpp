/*
 * Builds and runs the modal day-table editor over shared tables and holidays held by reference:
 * four frames each with a summer and a winter table (list, hour box, tariff box, "+" button) and
 * one frame of holidays. The list widgets hold the work; Contenido and MostrarContenido convert
 * between them and ContenidoTablas, so every rule runs in the day_tables functions. The shared
 * tables are filled from by Rellenar and written only by accepting, after ErroresAceptar finds
 * nothing; Cancel rejects and leaves them as they were. Delete keys and Enter reach their handlers
 * through eventFilter.
 */
#include "config/day_tables_dialog.h"

#include "config/dialog_helpers.h"
#include "core/file_dialog.h"
#include "core/helpers.h"
#include "core/key_filter.h"
#include "core/program_state.h"
#include "platform/dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace quelvo::config {
namespace {

// The tables file opens and saves through the dialog kinds of the display
// program file (their titles, texts 29 and 30, name both files).
constexpr int kDialogoAbrirFicheroTablas = core::kDialogoAbrirDisplay;
constexpr int kDialogoGuardarFicheroTablas = core::kDialogoGuardarDisplay;

// Each frame of the day tables: its index, the tables it holds (summer, winter)
// and their header labels.
struct MarcoTablas {
    int marco;
    int verano;
    int etiquetaVerano;
    int etiquetaInvierno;
};
// Each row names a frame, its summer table, which is even, and the two header labels: {4, 0, 2,
// 12} puts tables 0 and 1 in frame 4 under labels 2 and 12. The four rows cover tables 0..7.
constexpr MarcoTablas kMarcos[] = {{4, 0, 2, 12}, {0, 2, 0, 1}, {1, 4, 3, 4}, {2, 6, 6, 5}};
constexpr int kMarcoFestivos = 3;
constexpr int kEtiquetaFestivos = 8;

// Indices into Cmd; the order in which buttons appear on screen is set separately.
constexpr int kCmdLeer = 0, kCmdGrabar = 1, kCmdCancelar = 2, kCmdAceptar = 3, kCmdBorrar = 4, kCmdIgualar = 5;

}  // namespace

FrmTablasDias::FrmTablasDias(core::TablasDia& tablas, core::Festivos& festivos, core::ServiciosVentana programa,
                             QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      tablas_(tablas), festivos_(festivos), programa_(std::move(programa))
{
    setObjectName(QStringLiteral("FrmTablasDias"));
    setModal(true);
    const QFont fijo = FuenteFija();
    // All labels are made before the frames, since each frame takes its headers by index in the
    // order kMarcos gives.
    for (size_t i = 0; i < LblC.size(); ++i) {
        LblC[i] = new QLabel(this);
        LblC[i]->setObjectName(QStringLiteral("LblC_%1").arg(i));
    }
    auto* raiz = new QGridLayout(this);
    for (const MarcoTablas& m : kMarcos) {
        auto* marco = new QGroupBox(this);
        marco->setObjectName(QStringLiteral("Frame1_%1").arg(m.marco));
        Frame1[static_cast<size_t>(m.marco)] = marco;
        auto* rejilla = new QGridLayout(marco);
        for (int lado = 0; lado < 2; ++lado) {
            // Side 0 is the frame's summer table (even), side 1 its winter table.
            const int t = m.verano + lado;
            const auto ti = static_cast<size_t>(t);
            QLabel* cabecera = LblC[static_cast<size_t>(lado == 0 ? m.etiquetaVerano : m.etiquetaInvierno)];
            LstTou[ti] = new QListWidget(marco);
            LstTou[ti]->setObjectName(QStringLiteral("LstTou_%1").arg(t));
            LstTou[ti]->setFont(fijo);
            // The filter sends delete keys on the list to eventFilter.
            LstTou[ti]->installEventFilter(this);
            TxtHora[ti] = new QLineEdit(marco);
            TxtHora[ti]->setObjectName(QStringLiteral("TxtHora_%1").arg(t));
            // Five characters fit "hh:mm"; the key filter limits what can be typed.
            TxtHora[ti]->setMaxLength(5);
            TxtHora[ti]->setMinimumWidth(TxtHora[ti]->fontMetrics().horizontalAdvance(QStringLiteral("00:00")) + 16);
            core::AplicarFiltroTeclas(TxtHora[ti], core::kFiltroHora);
            TxtTarifa[ti] = new QLineEdit(marco);
            TxtTarifa[ti]->setObjectName(QStringLiteral("TxtTarifa_%1").arg(t));
            TxtTarifa[ti]->setMaxLength(1);
            TxtTarifa[ti]->setAlignment(Qt::AlignRight);
            core::AplicarFiltroTeclas(TxtTarifa[ti], core::kFiltroDigitos);
            CmdDiscriminaHorariaModifReg[ti] = BotonSinDefecto(marco, QStringLiteral("CmdDiscriminaHorariaModifReg_%1").arg(t));
            CmdDiscriminaHorariaModifReg[ti]->setText(QStringLiteral("+"));
            const int col = lado * 3;
            rejilla->addWidget(cabecera, 0, col, 1, 3);
            rejilla->addWidget(LstTou[ti], 1, col, 1, 3);
            rejilla->addWidget(TxtHora[ti], 2, col);
            rejilla->addWidget(TxtTarifa[ti], 2, col + 1);
            rejilla->addWidget(CmdDiscriminaHorariaModifReg[ti], 2, col + 2);
            // t is captured by value, so each button and list acts on its own table.
            connect(CmdDiscriminaHorariaModifReg[ti], &QPushButton::clicked, this, [this, t] { AnadirPeriodoTabla(t); });
            connect(LstTou[ti], &QListWidget::itemClicked, this, [this, t] { SeleccionPeriodo(t); });
        }
    }
    auto* marcoFestivos = new QGroupBox(this);
    marcoFestivos->setObjectName(QStringLiteral("Frame1_3"));
    Frame1[kMarcoFestivos] = marcoFestivos;
    auto* rejillaFestivos = new QGridLayout(marcoFestivos);
    LstTouI = new QListWidget(marcoFestivos);
    LstTouI->setObjectName(QStringLiteral("LstTouI"));
    LstTouI->setFont(fijo);
    LstTouI->installEventFilter(this);
    TxtFecha = new QLineEdit(marcoFestivos);
    TxtFecha->setObjectName(QStringLiteral("TxtFecha"));
    TxtFecha->setMaxLength(8);
    core::AplicarFiltroTeclas(TxtFecha, core::kFiltroFestivo);
    TxtFecha->installEventFilter(this);  // after the key filter, so it sees Enter first
    CmdFestivos = BotonSinDefecto(marcoFestivos, QStringLiteral("CmdFestivos"));
    CmdFestivos->setText(QStringLiteral("+"));
    rejillaFestivos->addWidget(LblC[kEtiquetaFestivos], 0, 0, 1, 2);
    rejillaFestivos->addWidget(LstTouI, 1, 0, 1, 2);
    rejillaFestivos->addWidget(TxtFecha, 2, 0);
    rejillaFestivos->addWidget(CmdFestivos, 2, 1);
    // The date box shows a whole holiday ("dd/mm/yy" or "dd/mm/**") and takes the room left by the button.
    TxtFecha->setMinimumWidth(TxtFecha->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00")) + 16);
    rejillaFestivos->setColumnStretch(0, 1);
    connect(CmdFestivos, &QPushButton::clicked, this, &FrmTablasDias::AnadirFestivoLista);
    connect(LstTouI, &QListWidget::itemClicked, this, &FrmTablasDias::SeleccionFestivo);

    // Frames 4 and 0 on top, 1 and 2 below, holidays spanning both rows on the right.
    raiz->addWidget(Frame1[4], 0, 0);
    raiz->addWidget(Frame1[0], 0, 1);
    raiz->addWidget(Frame1[1], 1, 0);
    raiz->addWidget(Frame1[2], 1, 1);
    raiz->addWidget(marcoFestivos, 0, 2, 2, 1);
    auto* botones = new QHBoxLayout;
    // This order sets the buttons' places on screen; each keeps its index in Cmd.
    for (int i : {kCmdLeer, kCmdGrabar, kCmdIgualar, kCmdBorrar, kCmdAceptar, kCmdCancelar}) {
        Cmd[static_cast<size_t>(i)] = BotonSinDefecto(this, QStringLiteral("Cmd_%1").arg(i));
        botones->addWidget(Cmd[static_cast<size_t>(i)]);
    }
    raiz->addLayout(botones, 2, 0, 1, 3);
    connect(Cmd[kCmdLeer], &QPushButton::clicked, this, &FrmTablasDias::LeerFicheroTablas);
    connect(Cmd[kCmdGrabar], &QPushButton::clicked, this, &FrmTablasDias::GrabarFicheroTablas);
    connect(Cmd[kCmdCancelar], &QPushButton::clicked, this, &QDialog::reject);
    connect(Cmd[kCmdAceptar], &QPushButton::clicked, this, &FrmTablasDias::ActualizarTablas);
    connect(Cmd[kCmdBorrar], &QPushButton::clicked, this, &FrmTablasDias::ResetList);
    connect(Cmd[kCmdIgualar], &QPushButton::clicked, this, &FrmTablasDias::IgualarTablasLV);
    // Last, since it writes texts into every widget made above.
    Idioma();
}

void FrmTablasDias::Idioma()
{
    setWindowTitle(QChar(' ') + texto(258));
    // Frames in the order of texts 479..483: frame 4 gets 479, the holiday frame 3 gets 483.
    const int marcos[] = {4, 0, 1, 2, 3};
    for (int k = 0; k < 5; ++k)
        Frame1[static_cast<size_t>(marcos[k])]->setTitle(QChar(' ') + texto(479 + k));
    for (const MarcoTablas& m : kMarcos) {
        // Every summer header shows text 68 and every winter header text 69.
        LblC[static_cast<size_t>(m.etiquetaVerano)]->setText(texto(68));
        LblC[static_cast<size_t>(m.etiquetaInvierno)]->setText(texto(69));
    }
    LblC[kEtiquetaFestivos]->setText(texto(478));
    for (size_t t = 0; t < LstTou.size(); ++t) {
        CmdDiscriminaHorariaModifReg[t]->setToolTip(Consejo(texto(303)));
        LstTou[t]->setToolTip(Consejo(texto(484)));
        TxtHora[t]->setToolTip(Consejo(texto(485)));
        TxtTarifa[t]->setToolTip(Consejo(texto(486)));
    }
    CmdFestivos->setToolTip(Consejo(texto(303)));
    LstTouI->setToolTip(Consejo(texto(484)));
    TxtFecha->setToolTip(Consejo(texto(487)));
    // Each button shows the same text as caption and tooltip.
    const std::pair<int, int> consejos[] = {{kCmdLeer, 304},    {kCmdGrabar, 306}, {kCmdAceptar, 488},
                                            {kCmdCancelar, 489}, {kCmdBorrar, 71}, {kCmdIgualar, 537}};
    for (const auto& [boton, n] : consejos) {
        Cmd[static_cast<size_t>(boton)]->setText(texto(n));
        Cmd[static_cast<size_t>(boton)]->setToolTip(Consejo(texto(n)));
    }
}

void FrmTablasDias::ResetList()
{
    // Only the widgets are cleared; the shared tables change only on accept.
    for (size_t t = 0; t < LstTou.size(); ++t) {
        LstTou[t]->clear();
        TxtHora[t]->clear();
        TxtTarifa[t]->clear();
    }
    LstTouI->clear();
    TxtFecha->clear();
}

ContenidoTablas FrmTablasDias::Contenido() const
{
    ContenidoTablas c;
    // The lists' texts are the work itself, so what is shown is what is checked and saved.
    for (size_t t = 0; t < LstTou.size(); ++t)
        c.tablas[t] = TextosLista(LstTou[t]);
    c.festivos = TextosLista(LstTouI);
    return c;
}

void FrmTablasDias::MostrarContenido(const ContenidoTablas& contenido)
{
    for (size_t t = 0; t < LstTou.size(); ++t)
        PonerTextosLista(LstTou[t], contenido.tablas[t]);
    PonerTextosLista(LstTouI, contenido.festivos);
}

void FrmTablasDias::Rellenar()
{
    MostrarContenido(ContenidoDeTablas(tablas_, festivos_));
}

// The question before a period or a holiday is deleted.
QString FrmTablasDias::preguntaBorrar(const QString& fila) const
{
    // Text 244, a blank, the row's text and " ? ".
    return texto(244) + QChar(' ') + fila + QStringLiteral(" ? ");
}

void FrmTablasDias::error(const QString& texto)
{
    platform::showMessage(platform::BoxIcon::Critical, programa_.titulo, texto, this);
}

void FrmTablasDias::AnadirPeriodoTabla(int t)
{
    const auto ti = static_cast<size_t>(t);
    // A copy of the list is edited, so a refused period leaves the list untouched: the error
    // returns before it is redrawn.
    QStringList tabla = TextosLista(LstTou[ti]);
    QString periodo;
    switch (AnadirPeriodo(tabla, TxtHora[ti]->text(), TxtTarifa[ti]->text(), &periodo)) {
    case ResultadoPeriodo::NoValido: error(texto(kTextoPeriodoNoValido)); return;
    case ResultadoPeriodo::TablaLlena: error(texto(kTextoTablaLlena)); return;
    case ResultadoPeriodo::Anadido: break;
    }
    PonerTextosLista(LstTou[ti], tabla);
    // Makes the entered or replaced period the current row.
    LstTou[ti]->setCurrentRow(static_cast<int>(tabla.indexOf(periodo)));
}

void FrmTablasDias::SeleccionPeriodo(int t)
{
    const auto ti = static_cast<size_t>(t);
    const QListWidgetItem* item = LstTou[ti]->currentItem();
    // A current item can remain with no selection, so it must also be selected.
    if (!item || !item->isSelected())
        return;
    // The period goes back into the boxes: "08:00 - T2" gives "08:00" and "2", so changing the
    // tariff and pressing "+" replaces it.
    TxtHora[ti]->setText(item->text().left(5));
    TxtTarifa[ti]->setText(item->text().right(1));
}

void FrmTablasDias::BorrarPeriodo(int t)
{
    BorrarSeleccionada(programa_.titulo, LstTou[static_cast<size_t>(t)],
                       [this](const QString& f) { return preguntaBorrar(f); }, this);
}

void FrmTablasDias::AnadirFestivoLista()
{
    const auto festivo = FestivoTecleado(TxtFecha->text());
    if (festivo) {
        // Only when the list was empty is row 0 made current.
        const bool primero = LstTouI->count() == 0;
        PonerTextosLista(LstTouI, AnadirFestivo(TextosLista(LstTouI), *festivo));
        if (primero)
            LstTouI->setCurrentRow(0);
        // The box is cleared only on success, so a refused date stays to be corrected; focus
        // returns to it either way.
        TxtFecha->clear();
    } else {
        error(texto(kTextoFestivoNoValido));
    }
    TxtFecha->setFocus();
}

void FrmTablasDias::SeleccionFestivo()
{
    const QListWidgetItem* item = LstTouI->currentItem();
    if (item && item->isSelected())
        TxtFecha->setText(item->text());
}

void FrmTablasDias::BorrarFestivo()
{
    BorrarSeleccionada(programa_.titulo, LstTouI, [this](const QString& f) { return preguntaBorrar(f); }, this);
}

void FrmTablasDias::IgualarTablasLV()
{
    QString aviso;
    // Empty weekday tables 0 and 1 are named with texts 539 and 540; copying them would empty the
    // tables of their season.
    if (LstTou[0]->count() == 0)
        aviso += QChar(' ') + texto(539) + core::kSaltoLinea;
    if (LstTou[1]->count() == 0)
        aviso += QChar(' ') + texto(540) + core::kSaltoLinea;
    platform::MessageRequest pregunta;
    pregunta.icon = platform::BoxIcon::Question;
    pregunta.title = QChar(' ') + texto(258);
    if (!aviso.isEmpty()) {
        pregunta.icon = platform::BoxIcon::Warning;
        pregunta.buttons = platform::BoxButtons::AbortRetryIgnore;
        pregunta.text = aviso;
        pregunta.defaultAnswer = platform::BoxAnswer::Abort;
        // Abort and Retry both stop; only Ignore goes on with the copy.
        if (platform::messageBox(pregunta, this) != platform::BoxAnswer::Ignore)
            return;
    } else {
        pregunta.buttons = platform::BoxButtons::YesNo;
        pregunta.text = texto(538);
        pregunta.defaultAnswer = platform::BoxAnswer::Yes;
        if (platform::messageBox(pregunta, this) != platform::BoxAnswer::Yes)
            return;
    }
    // The copy works on the shown lists, not on the shared tables.
    ContenidoTablas c = Contenido();
    config::IgualarTablasLV(c);
    MostrarContenido(c);
}

void FrmTablasDias::ActualizarTablas()
{
    const ContenidoTablas c = Contenido();
    const QString errores = ErroresAceptar(c);
    if (!errores.isEmpty()) {
        // One box holds every line ErroresAceptar gave, and nothing is saved.
        error(QStringLiteral("Error ") + core::kSaltoLinea + errores);
        return;
    }
    GuardarEnTablas(c, tablas_, festivos_);
    // When set, CopiarTablasFabrica gets the accepted weekday tables 0 and 1 after the shared
    // tables are written.
    if (CopiarTablasFabrica)
        CopiarTablasFabrica(c.tablas[0], c.tablas[1]);
    accept();
}

void FrmTablasDias::LeerFicheroTablas()
{
    int filtro = 0;
    const QString ruta = core::DialogoFichero(kDialogoAbrirFicheroTablas, filtro, programa_.textos, this);
    // An empty path means the file dialog was closed without a choice.
    if (ruta.isEmpty())
        return;
    const LecturaTablas l = config::LeerFicheroTablas(ruta);
    // An unread file leaves the editor's lists as they were.
    if (!l.leido) {
        error(TextoFicheroNoLeido(texto(78), ruta, l.motivo));
        return;
    }
    // Every list is replaced, so a table without entries in the file comes out empty.
    MostrarContenido(l.contenido);
    InformarLectura(programa_, TextoRechazadas(l.rechazadas), this);
}

void FrmTablasDias::GrabarFicheroTablas()
{
    int filtro = 0;
    const QString ruta = core::DialogoFichero(kDialogoGuardarFicheroTablas, filtro, programa_.textos, this);
    if (ruta.isEmpty())
        return;
    // When the path can already be opened, text 80 is asked, and anything but yes stops.
    if (core::PuedeAbrirseFichero(ruta) && !PreguntarSi(programa_.titulo, texto(80), this))
        return;
    InformarGrabacion(programa_, config::GrabarFicheroTablas(ruta, Contenido()), ruta, this);
}

bool FrmTablasDias::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == TxtFecha && evento->type() == QEvent::FocusIn) {
        // The zero timer selects the text once the focus-in has been handled, so the handling of
        // the click or key that gave focus does not undo the selection.
        QTimer::singleShot(0, TxtFecha, [this] { TxtFecha->selectAll(); });
        // Not consumed, so the box still takes the focus.
        return false;
    }
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    if (objeto == TxtFecha) {
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            AnadirFestivoLista();
            return true;
        }
        // Other keys in the date box go on to the box.
        return false;
    }
    // Only delete keys are handled on the lists; any other event goes to the base filter.
    if (!EsTeclaBorrar(*tecla))
        return QDialog::eventFilter(objeto, evento);
    if (objeto == LstTouI) {
        BorrarFestivo();
        return true;
    }
    // Finds which table's list has the key, so BorrarPeriodo gets that table's index.
    for (size_t t = 0; t < LstTou.size(); ++t) {
        if (objeto == LstTou[t]) {
            BorrarPeriodo(static_cast<int>(t));
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace quelvo::config
