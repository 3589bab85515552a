/*
 * Runs the daylight-saving dialog. Ten digit boxes hold the row being typed, and the list holds
 * the table as 41-character dialog rows. The buttons fill, load, save, clear and send the table.
 * Rows enter the list only through CargarFechas, the automatic fill, a file read or the + button,
 * and the send parses them back, so the list's text is the only copy of the table while the dialog
 * is open. A successful send leaves the frames in Tramas and "1" in Tag and accepts, and
 * VisualizarPantallaFechasCambio reads them once exec returns.
 */
#include "config/dst_dialog.h"

#include "config/dialog_helpers.h"
#include "core/file_dialog.h"
#include "core/helpers.h"
#include "core/key_filter.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cmath>

namespace quelvo::config {
namespace {

// Per box, in the order of the Caja enum: the most characters it takes and the text it starts with
// and gets back on close. The start values give month 03 at 02:00 for summer and month 10 at 03:00
// for winter, and the read-only winter year shows 0000 until a row is picked.
struct DatosCaja {
    int largo;
    const char* inicial;
};
constexpr DatosCaja kCajas[10] = {{2, ""},   {2, "03"}, {4, ""},   {2, "02"}, {2, "00"},
                                  {2, ""},   {2, "10"}, {4, "0000"}, {2, "03"}, {2, "00"}};

// Where each box's field stands in a dialog row (from 0) and its width.
struct PosicionCampo {
    int desde;
    int ancho;
};
// Example with the row "31/03/2024  02:00   -   27/10/2024  03:00": box kAnio takes characters
// 6..9, "2024", box kHoraInvierno takes 36..37, "03", and the winter year at 30..33 goes into the
// read-only box.
constexpr PosicionCampo kPosiciones[10] = {{0, 2},  {3, 2},  {6, 4},  {12, 2}, {15, 2},
                                           {24, 2}, {27, 2}, {30, 4}, {36, 2}, {39, 2}};

// Language text numbers per button, in the order of the Boton enum; each is the button's tooltip
// and, except for the + button, also its caption.
constexpr int kTooltips[7] = {72, 74, 71, 75, 73, 70, 76};

}  // namespace

FrmCambioFechas::FrmCambioFechas(core::ServiciosVentana programa, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      programa_(std::move(programa))
{
    setObjectName(QStringLiteral("FrmCambioFechas"));
    setModal(true);
    for (size_t i = 0; i < LblC.size(); ++i) {
        LblC[i] = new QLabel(this);
        LblC[i]->setObjectName(QStringLiteral("LblC_%1").arg(i));
        LblC[i]->setFont(FuenteFija());
    }
    LblC[0]->setText(QStringLiteral("dd/mm/yyyy  hh:mm   -   "));
    LblC[1]->setText(QStringLiteral("dd/mm/yyyy  hh:mm"));
    LstCambiosFecha = new QListWidget(this);
    LstCambiosFecha->setObjectName(QStringLiteral("LstCambiosFecha"));
    LstCambiosFecha->setFont(FuenteFija());
    // The filter lets the Delete key on the list remove the selected row (see eventFilter).
    LstCambiosFecha->installEventFilter(this);
    connect(LstCambiosFecha, &QListWidget::itemClicked, this, &FrmCambioFechas::SeleccionFila);
    for (size_t i = 0; i < TxtHora.size(); ++i) {
        TxtHora[i] = new QLineEdit(this);
        TxtHora[i]->setObjectName(QStringLiteral("TxtHora_%1").arg(i));
        TxtHora[i]->setMaxLength(kCajas[i].largo);
        TxtHora[i]->setText(QString::fromLatin1(kCajas[i].inicial));
        core::AplicarFiltroTeclas(TxtHora[i], core::kFiltroDigitos);
    }
    // A typed row takes both halves' year from kAnio, so this box only shows the year of a picked
    // row.
    TxtHora[kAnioInvierno]->setReadOnly(true);
    TxtHora[kAnioInvierno]->setEnabled(false);
    for (size_t i = 0; i < CmdFichaEquipoTablaFichero.size(); ++i)
        CmdFichaEquipoTablaFichero[i] = BotonSinDefecto(this, QStringLiteral("CmdFichaEquipoTablaFichero_%1").arg(i));
    CmdFichaEquipoTablaFichero[kAnadir]->setText(QStringLiteral("+"));

    // The headings stand over the characters of the rows: the first column is as
    // wide as its heading's text (the rows' second date starts right after it),
    // and both start where the list draws the text of a row.
    auto* cabecera = new QGridLayout;
    cabecera->setHorizontalSpacing(0);
    // Where the list draws a row's text: past its frame, the style's focus margin and one more
    // pixel; the headings are indented by as much.
    const int sangria = LstCambiosFecha->frameWidth() +
                        style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, LstCambiosFecha) + 1;
    cabecera->setContentsMargins(sangria, 0, 0, 0);
    // The width of "dd/mm/yyyy  hh:mm   -   " in the fixed font, 24 characters, so the second
    // heading column starts where the rows' winter date does, at character 24.
    const int primera = QFontMetrics(FuenteFija()).horizontalAdvance(LblC[0]->text());
    for (QLabel* l : {LblC[0], LblC[3]})
        l->setFixedWidth(primera);
    // The language heading over the first column is held to that same width and wraps instead of
    // pushing the second heading out of line.
    LblC[3]->setWordWrap(true);
    cabecera->addWidget(LblC[3], 0, 0);
    cabecera->addWidget(LblC[4], 0, 1);
    cabecera->addWidget(LblC[0], 1, 0);
    cabecera->addWidget(LblC[1], 1, 1);
    // An empty stretching third column keeps the first two at their fixed widths.
    cabecera->setColumnStretch(2, 1);
    auto* raiz = new QGridLayout(this);
    raiz->addLayout(cabecera, 0, 0, 2, 2);
    raiz->addWidget(LstCambiosFecha, 2, 0, 1, 2);
    auto* cajas = new QHBoxLayout;
    // Boxes go in enum order, with a gap after each year box and a dash between the halves, so
    // they read like a dialog row.
    for (int i = 0; i < 10; ++i) {
        cajas->addWidget(TxtHora[static_cast<size_t>(i)]);
        if (i == kAnio || i == kAnioInvierno)
            cajas->addSpacing(8);
        if (i == kMinutoVerano)
            cajas->addWidget(new QLabel(QStringLiteral("-"), this));
    }
    cajas->addWidget(CmdFichaEquipoTablaFichero[kAnadir]);
    raiz->addLayout(cajas, 3, 0, 1, 2);
    auto* botones = new QHBoxLayout;
    // The bottom row's order is not the enum's; only the enum indexes the array.
    for (int b : {kAutomatico, kLeer, kGrabar, kBorrarTodo, kEnviar, kCancelar})
        botones->addWidget(CmdFichaEquipoTablaFichero[static_cast<size_t>(b)]);
    raiz->addLayout(botones, 4, 0, 1, 2);

    connect(CmdFichaEquipoTablaFichero[kAutomatico], &QPushButton::clicked, this,
            &FrmCambioFechas::TablaCambiosAutomatico);
    // Save and Read both go through LeerGrabarFicheroCambios, told apart by the kind of file
    // dialog.
    connect(CmdFichaEquipoTablaFichero[kGrabar], &QPushButton::clicked, this,
            [this] { LeerGrabarFicheroCambios(core::kDialogoGuardarCambioHora); });
    connect(CmdFichaEquipoTablaFichero[kBorrarTodo], &QPushButton::clicked, this, &FrmCambioFechas::TablaCambiosClear);
    connect(CmdFichaEquipoTablaFichero[kLeer], &QPushButton::clicked, this,
            [this] { LeerGrabarFicheroCambios(core::kDialogoAbrirCambioHora); });
    connect(CmdFichaEquipoTablaFichero[kEnviar], &QPushButton::clicked, this, &FrmCambioFechas::LstCambiosFechaEnviar);
    connect(CmdFichaEquipoTablaFichero[kAnadir], &QPushButton::clicked, this,
            &FrmCambioFechas::LstCambiosFechaAnadirReg);
    connect(CmdFichaEquipoTablaFichero[kCancelar], &QPushButton::clicked, this, &QDialog::reject);
    // Texts are set last, once every label and button exists.
    Idiomas();
}

void FrmCambioFechas::Idiomas()
{
    setWindowTitle(QStringLiteral("  ") + texto(253));
    LblC[3]->setText(texto(68));
    LblC[4]->setText(texto(69));
    for (size_t i = 0; i < CmdFichaEquipoTablaFichero.size(); ++i) {
        CmdFichaEquipoTablaFichero[i]->setToolTip(Consejo(texto(kTooltips[i])));
        if (i != kAnadir)
            CmdFichaEquipoTablaFichero[i]->setText(texto(kTooltips[i]));
    }
}

void FrmCambioFechas::error(const QString& texto)
{
    platform::showMessage(platform::BoxIcon::Critical, programa_.titulo, texto, this);
}

void FrmCambioFechas::CargarFechas(const QStringList& filasConfig)
{
    // Rows that do not read as 38-character configuration rows are dropped without a message; the
    // rest become dialog rows in the order given.
    QStringList filas;
    for (const QString& f : filasConfig)
        if (const auto fecha = LeerFilaConfig(f))
            filas << FilaDialogo(*fecha);
    PonerTextosLista(LstCambiosFecha, filas);
}

void FrmCambioFechas::seleccionar(int fila)
{
    // SeleccionFila copies the row into the boxes only when it is selected as well as current.
    LstCambiosFecha->setCurrentRow(fila);
    SeleccionFila();
}

void FrmCambioFechas::SeleccionFila()
{
    const QListWidgetItem* item = LstCambiosFecha->currentItem();
    // With no current item, or one that is not selected, the boxes keep what they hold.
    if (!item || !item->isSelected())
        return;
    const QString fila = item->text();
    for (size_t i = 0; i < TxtHora.size(); ++i)
        TxtHora[i]->setText(fila.mid(kPosiciones[i].desde, kPosiciones[i].ancho));
}

void FrmCambioFechas::LstCambiosFechaAnadirReg()
{
    auto caja = [this](int i) { return TxtHora[static_cast<size_t>(i)]->text(); };
    // The field order of CamposFechaCambio is the year, then the summer and winter day, month,
    // hour and minute; the read-only winter year box is not read.
    const CamposFechaCambio campos{caja(kAnio),         caja(kDiaVerano),   caja(kMesVerano),
                                   caja(kHoraVerano),   caja(kMinutoVerano), caja(kDiaInvierno),
                                   caja(kMesInvierno),  caja(kHoraInvierno), caja(kMinutoInvierno)};
    const auto fecha = FechaCambioTecleada(campos);
    if (!fecha) {
        // Empty boxes or values out of range (hour 0 included) give text 87 and leave the list and
        // the boxes unchanged.
        error(texto(kTextoFilaNoValida));
        return;
    }
    QStringList filas = TextosLista(LstCambiosFecha);
    // Example: with rows for 2024 and 2026, a 2025 row goes to index 1, and a second 2024 row
    // replaces index 0.
    const int donde = InsertarFilaPorAnio(filas, FilaDialogo(*fecha));
    PonerTextosLista(LstCambiosFecha, filas);
    // Selecting the stored row refills the boxes from its text.
    seleccionar(donde);
}

void FrmCambioFechas::BorrarFila()
{
    // The question shows the row, a line break and text 77.
    auto pregunta = [this](const QString& fila) { return fila + core::kSaltoLinea + texto(77); };
    // Only when a row was removed are the boxes refilled from whatever row is current then.
    if (BorrarSeleccionada(programa_.titulo, LstCambiosFecha, pregunta, this))
        SeleccionFila();
}

void FrmCambioFechas::TablaCambiosClear()
{
    // An empty list asks nothing.
    if (LstCambiosFecha->count() == 0)
        return;
    // Only the list is emptied on a yes; the boxes keep their values.
    if (PreguntarSi(programa_.titulo, texto(83), this))
        LstCambiosFecha->clear();
}

void FrmCambioFechas::TablaCambiosAutomatico()
{
    const std::optional<int> anio = PedirAnioAutomatico(programa_.textos, this);
    if (!anio)
        return;
    // A start year outside 2000..2049, such as 1999 typed at the prompt, gives an empty table and
    // text 86; otherwise the whole list is replaced, not merged.
    const std::vector<FechaCambio> fechas = FechasAutomaticas(*anio);
    if (fechas.empty()) {
        error(texto(kTextoAnioInicioNoValido));
        return;
    }
    QStringList filas;
    for (const FechaCambio& f : fechas)
        filas << FilaDialogo(f);
    PonerTextosLista(LstCambiosFecha, filas);
}

void FrmCambioFechas::LstCambiosFechaEnviar()
{
    std::vector<FechaCambio> fechas;
    // Rows are sent in list order; the first row not of the dialog's shape stops the send with
    // text 87 and the row itself.
    for (const QString& fila : TextosLista(LstCambiosFecha)) {
        const auto f = LeerFilaDialogo(fila);
        if (!f) {
            error(texto(kTextoFilaNoValida) + core::kSaltoLinea + fila);
            return;
        }
        fechas.push_back(*f);
    }
    const ResultadoTramasCambio r = CrearTramasFechasCambio(fechas);
    // The count is checked before the year break because a wrong count also gives no frames; for
    // example, 24 rows show text 89 followed by "(24)".
    if (r.filas != kFilasCambio) {
        error(texto(kTextoNoSon25Filas) + QStringLiteral(" (") + QString::number(r.filas) + QChar(')'));
        return;
    }
    if (!r.tramas) {
        // Example: rows 2024, 2025 and 2027 stop at the third row with text 88 and 2026.
        error(texto(kTextoFaltaAnio) + QChar(' ') + QString::number(r.anioEsperado));
        return;
    }
    Tramas = *r.tramas;
    Tag = QStringLiteral("1");
    accept();
}

void FrmCambioFechas::LeerGrabarFicheroCambios(int tipoDialogo)
{
    if (tipoDialogo == core::kDialogoAbrirCambioHora)
        leerFichero();
    else if (tipoDialogo == core::kDialogoGuardarCambioHora)
        grabarFichero();
}

void FrmCambioFechas::leerFichero()
{
    int filtro = 0;
    const QString ruta = core::DialogoFichero(core::kDialogoAbrirCambioHora, filtro, programa_.textos, this);
    // An empty path ends here with no message and no change.
    if (ruta.isEmpty())
        return;
    const LecturaCambios l = LeerFicheroCambios(ruta);
    QString rechazos;
    // Each refused key becomes its own line: text 87, a colon and "Rnn=value".
    for (const QString& r : l.rechazadas)
        rechazos += core::kSaltoLinea + texto(kTextoFilaNoValida) + QStringLiteral(": ") + r;
    if (!l.leido || l.filas.isEmpty()) {
        // Nothing usable: the list stays as it was.
        error(TextoFicheroNoLeido(texto(78), ruta, l.motivo) + rechazos);
        return;
    }
    // Rows replace the list in key order R00..R24, not sorted by year, so a gap or a disorder in
    // the file shows up only when sending.
    PonerTextosLista(LstCambiosFecha, l.filas);
    // Refused rows are still reported after a read that gave rows.
    InformarLectura(programa_, rechazos, this);
}

void FrmCambioFechas::grabarFichero()
{
    int filtro = 0;
    const QString ruta = core::DialogoFichero(core::kDialogoGuardarCambioHora, filtro, programa_.textos, this);
    if (ruta.isEmpty())
        return;
    // A file that can be opened is replaced only after a yes to its path and text 80.
    if (core::PuedeAbrirseFichero(ruta) && !PreguntarSi(programa_.titulo, ruta + core::kSaltoLinea + texto(80), this))
        return;
    // Only the first 25 list rows reach the file, and a row not present is written as "-".
    InformarGrabacion(programa_, GrabarFicheroCambios(ruta, TextosLista(LstCambiosFecha)), ruta, this);
}

bool FrmCambioFechas::eventFilter(QObject* objeto, QEvent* evento)
{
    // The Delete key on the list is consumed here, so the list does not handle it as well.
    if (objeto == LstCambiosFecha && evento->type() == QEvent::KeyPress &&
        EsTeclaBorrar(*static_cast<QKeyEvent*>(evento))) {
        BorrarFila();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void FrmCambioFechas::closeEvent(QCloseEvent* evento)
{
    // The close box discards the dialog's work as if it had never been opened.
    Tag.clear();
    // The boxes go back to their start texts, so the next opening begins from the defaults; the
    // opener reloads the list anyway.
    LstCambiosFecha->clear();
    for (size_t i = 0; i < TxtHora.size(); ++i)
        TxtHora[i]->setText(QString::fromLatin1(kCajas[i].inicial));
    QDialog::closeEvent(evento);
}

void VisualizarPantallaFechasCambio(FrmCambioFechas& dialogo, const EnlaceCambiosHorarios& enlace)
{
    if (enlace.ocultar)
        enlace.ocultar();
    // Without a filas callback the dialog opens with an empty list.
    dialogo.CargarFechas(enlace.filas ? enlace.filas() : QStringList());
    // Emptying Tag here keeps a "1" left by an earlier send from programming the frames again
    // after this run is cancelled.
    dialogo.Tag.clear();
    dialogo.exec();
    if (enlace.mostrar)
        enlace.mostrar();
    if (dialogo.Tag == QStringLiteral("1") && enlace.programar)
        enlace.programar(dialogo.Tramas);
}

std::optional<int> PedirAnioAutomatico(const std::function<QString(int)>& textos, QWidget* padre)
{
    platform::PromptRequest pedido;
    pedido.title = textos(85);
    pedido.label = textos(84) + core::kSaltoLinea + QStringLiteral("( 2000- 2049 )");
    const auto respuesta = platform::prompt(pedido, padre);
    // A cancelled prompt or a blank answer gives nullopt; the range is checked by
    // FechasAutomaticas, not here.
    if (!respuesta || respuesta->trimmed().isEmpty())
        return std::nullopt;
    // The number is rounded down, so an answer read as 2024.9 starts the table at 2024.
    return static_cast<int>(std::floor(core::ValorNumerico(respuesta->trimmed())));
}

}  // namespace quelvo::config
