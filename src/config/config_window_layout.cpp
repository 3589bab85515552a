// The controls of the configuration window, their places and their language
// texts.
#include "config/config_window.h"

#include "config/frame_stack.h"
#include "core/key_filter.h"
#include "core/model_picture.h"
#include "core/window_fit.h"
#include "platform/steady_slot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace quelvo::config {

namespace {

// Reset-button indices for the two event frames. 0..3 sit in the new-events frame and 8..13 in the
// old one; no other CmdFichaEquipoReset slots are filled.
constexpr int kBorradosNuevos[] = {0, 1, 2, 3};
constexpr int kBorradosAntiguos[] = {8, 9, 10, 11, 12, 13};

// Pads a text with one space on each side. It is used for tooltips and some frame titles.
QString acolchado(const QString& t)
{
    return QChar(' ') + t + QChar(' ');
}

// Right alignment is used for numeric value boxes.
QLineEdit* cajaTexto(bool soloLectura, bool derecha = false)
{
    auto* c = new QLineEdit;
    c->setReadOnly(soloLectura);
    if (derecha)
        c->setAlignment(Qt::AlignRight);
    return c;
}

// Sizes the combo box to its widest entry once the entries are in.
QComboBox* lista(const QStringList& entradas)
{
    auto* c = new QComboBox;
    c->addItems(entradas);
    core::AnchoSegunContenido(c);
    return c;
}

// Lit lamps are red and the information lamp is blue. Every other image, the unlit ones and
// Ninguna included, is gray.
QColor colorLampara(ImagenLampara imagen)
{
    switch (imagen) {
    case ImagenLampara::CircularEncendida:
    case ImagenLampara::AnchaEncendida:
    case ImagenLampara::LineaEncendida:
        return QColor(220, 30, 30);
    case ImagenLampara::Informacion:
        return QColor(40, 90, 200);
    default:
        return QColor(150, 160, 150);
    }
}

}  // namespace

QPixmap PixmapLampara(ImagenLampara imagen)
{
    const bool ancha = imagen == ImagenLampara::AnchaApagada || imagen == ImagenLampara::AnchaEncendida;
    const bool linea = imagen == ImagenLampara::LineaApagada || imagen == ImagenLampara::LineaEncendida;
    // Wide lamps are 36×14, line lamps 20×10, and all others 14×14, Ninguna included.
    QPixmap p(ancha ? 36 : linea ? 20 : 14, linea ? 10 : 14);
    p.fill(Qt::transparent);
    // Ninguna returns a fully transparent pixmap of the 14×14 size.
    if (imagen == ImagenLampara::Ninguna)
        return p;
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setBrush(colorLampara(imagen));
    pintor.setPen(Qt::darkGray);
    // The rectangle is inset half a pixel and shrunk by one, so the pen's 1-pixel outline stays
    // inside the pixmap.
    const QRectF r(0.5, 0.5, p.width() - 1.0, p.height() - 1.0);
    if (ancha || linea) {
        pintor.drawRoundedRect(r, 3, 3);
    } else {
        pintor.drawEllipse(r);
        if (imagen == ImagenLampara::Informacion) {
            pintor.setPen(Qt::white);
            pintor.drawText(r, Qt::AlignCenter, QStringLiteral("i"));
        }
    }
    return p;
}


// ---------------------------------------------------------------- layout

void FrmConfig::construir()
{
    // Creates labels 0..58. The rest of the window addresses them by these numbers.
    for (int i = 0; i <= 58; ++i) {
        LblC[i] = new QLabel;
        LblC[i]->setObjectName(QStringLiteral("LblC_%1").arg(i));
    }
    // Every button from 0 to kUltimoBoton is created and routed to CmdFichaEquipo_Click with its
    // own index. Idiomas gives some of them a caption later.
    for (int i = 0; i <= kUltimoBoton; ++i) {
        // Programming buttons show an arrow; the language texts name the others.
        auto* b = new QPushButton(QStringLiteral("»"));
        b->setObjectName(QStringLiteral("CmdFichaEquipo_%1").arg(i));
        CmdFichaEquipo[i] = b;
        connect(b, &QPushButton::clicked, this, [this, i] { CmdFichaEquipo_Click(i); });
    }
    // Creates boxes 0..18 editable. The construir helpers make particular ones read-only
    // afterwards.
    for (int i = 0; i <= 18; ++i) {
        Txt[i] = cajaTexto(false);
        Txt[i]->setObjectName(QStringLiteral("Txt_%1").arg(i));
    }
    // Creates a narrow "x" button for index i that calls CmdFichaEquipoReset_Click(i).
    auto resetBoton = [this](int i) {
        auto* b = new QPushButton(QStringLiteral("x"));
        b->setFixedWidth(28);
        b->setObjectName(QStringLiteral("CmdFichaEquipoReset_%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { CmdFichaEquipoReset_Click(i); });
        CmdFichaEquipoReset[i] = b;
    };
    for (int i : kBorradosNuevos)
        resetBoton(i);
    for (int i : kBorradosAntiguos)
        resetBoton(i);

    // Lays out a left column and a centre column. The centre's top row holds the configuration
    // frame and the events stack; its bottom row holds three stacks.
    auto* columnas = new QHBoxLayout;
    columnas->addWidget(construirIzquierda());

    auto* centro = new QVBoxLayout;
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(construirConfiguracion(), 1);
    auto* eventos = new PilaMarcos({construirEventosNuevos(), construirEventosAntiguos()});
    // Each PilaMarcos is recorded in pilas_ under its Lugar, so other code can reach the stack by
    // place.
    pilas_[Lugar::EventosArriba] = eventos;
    arriba->addWidget(eventos, 1);
    centro->addLayout(arriba);

    auto* abajo = new QHBoxLayout;
    auto* tablas = new PilaMarcos({construirTablas(), construirEditorDosTablas()});
    pilas_[Lugar::TablasAbajo] = tablas;
    abajo->addWidget(tablas, 1);
    Frame2[8] = new QGroupBox;
    LblC[46]->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(Frame2[8]))->addWidget(LblC[46]);
    auto* centroDerecha = new PilaMarcos({construirPrepago(), construirCurva(), Frame2[8]});
    pilas_[Lugar::CentroDerecha] = centroDerecha;
    abajo->addWidget(centroDerecha, 1);
    FrameTelon = new QGroupBox;
    LblC[27]->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(FrameTelon))->addWidget(LblC[27]);
    auto* derecha = new PilaMarcos({construirRelaciones(), construirReles3x1(), FrameTelon, construirReleUnico()});
    pilas_[Lugar::Derecha] = derecha;
    abajo->addWidget(derecha, 1);
    centro->addLayout(abajo);
    columnas->addLayout(centro, 1);

    // The status line and the progress bar lie under the scrolled content, in
    // view during a run wherever the content was scrolled to.
    QHBoxLayout* pie = nullptr;
    // DisposicionDesplazable sets `pie`, which is used a few lines below.
    auto* todo = core::DisposicionDesplazable(this, &pie);
    todo->addLayout(columnas);
    // Must run before Frame3 is added, because construirFuera creates Frame3. It must also follow
    // all other construir helpers, since it gathers every label still without a parent.
    construirFuera();
    todo->addWidget(Frame3);
    // LblMensa and ProgressBar1 already exist because construirIzquierda ran above. The message
    // gets twice the stretch of the bar.
    pie->addWidget(new platform::HuecoFijo(LblMensa), 2);
    pie->addWidget(new platform::HuecoFijo(ProgressBar1), 1);

    // Button 1 lies outside the window; it is the cancel button, run by Escape.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape takes the same path as a click on the close button.
    connect(escape, &QShortcut::activated, this, [this] { CmdFichaEquipo_Click(kBotonCerrar); });
    CmdFichaEquipo[kBotonCerrar]->setText(QStringLiteral("Cerrar Ventana"));
    // The two-table editor's read button is disabled by design.
    CmdFichaEquipo[kBotonTablasAntiguas]->setEnabled(false);
    setStyleSheet(QStringLiteral("FrmConfig { background-color: #dfe6f0; } QLabel { color: #10206a; }"));
}

QWidget* FrmConfig::construirIzquierda()
{
    Frame1[0] = new QGroupBox;
    auto* col = new QVBoxLayout(Frame1[0]);

    // The model's picture with the status lamps over it, and the model's
    // description right above it, whole and clear of the meter drawn in it.
    PicFichaEquipoImagen = new QLabel;
    PicFichaEquipoImagen->setObjectName(QStringLiteral("PicFichaEquipoImagen"));
    // The picture is fixed at 230×260 with scaled contents, so the lamp and label coordinates
    // below always match the drawn meter.
    PicFichaEquipoImagen->setFixedSize(230, 260);
    PicFichaEquipoImagen->setScaledContents(true);
    PicFichaEquipoImagen->setFrameShape(QFrame::StyledPanel);
    PicFichaEquipoImagen->installEventFilter(this);
    LblFichaEquipoDescripcion = new QLabel;
    LblFichaEquipoDescripcion->setObjectName(QStringLiteral("LblFichaEquipoDescripcion"));
    // The description is prepared at the picture's width so that it sits exactly above it.
    core::PrepararDescripcionModelo(*LblFichaEquipoDescripcion, PicFichaEquipoImagen->width());

    // Lamps over the picture: circular 0..2 with E1..E3 beside them in the
    // margin right of the meter, wide 3 and 4, line lamps 5..7 with L1..L3 on
    // their left in the plain band between the model's mark ("3F", "3x1") and the
    // keys, information 8, wide 9..11.
    const QPoint sitios[kNumLamparas] = {{197, 60},  {197, 85},  {197, 110}, {20, 200}, {20, 220}, {83, 182},
                                         {123, 182}, {163, 182}, {205, 235}, {20, 240}, {70, 240}, {120, 240}};
    // Lamps are children of the picture label, so `move` positions are relative to the picture.
    for (int i = 0; i < kNumLamparas; ++i) {
        imgLedError[static_cast<size_t>(i)] = new QLabel(PicFichaEquipoImagen);
        imgLedError[static_cast<size_t>(i)]->setObjectName(QStringLiteral("imgLedError_%1").arg(i));
        imgLedError[static_cast<size_t>(i)]->move(sitios[i]);
    }
    // Labels LblC[31..36] are reparented onto the picture. Without a layout they need adjustSize
    // to show their whole text.
    const QPoint etiquetas[6] = {{212, 60}, {212, 85}, {212, 110}, {66, 180}, {106, 180}, {146, 180}};
    const char* const disenos[6] = {"E1", "E2", "E3", "L1", "L2", "L3"};
    for (int k = 0; k < 6; ++k) {
        QLabel* l = LblC[31 + k];
        l->setParent(PicFichaEquipoImagen);
        l->setText(QLatin1String(disenos[k]));
        l->adjustSize();
        l->move(etiquetas[k]);
    }
    // Placed under the scrolled content (construir).
    ProgressBar1 = new QProgressBar;
    // The bar starts hidden and never shows a percentage text.
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setVisible(false);
    LblMensa = new QLabel;
    LblMensa->setWordWrap(true);
    LblMensa->setMinimumHeight(32);

    col->addWidget(core::DescripcionSobreImagen(*LblFichaEquipoDescripcion, *PicFichaEquipoImagen), 0,
                   Qt::AlignHCenter);
    // Column order under the picture: button 12, read, energy clear, daylight-saving changes.
    col->addWidget(CmdFichaEquipo[12]);
    col->addWidget(CmdFichaEquipo[kBotonLeer]);
    // The energy clear and the daylight-saving dates are manufacturer commands.
    col->addWidget(CmdFichaEquipo[kBotonBorrarEnergia]);
    col->addWidget(CmdFichaEquipo[kBotonCambiosHora]);
    col->addStretch(1);
    return Frame1[0];
}

QWidget* FrmConfig::construirConfiguracion()
{
    Frame2[2] = new QGroupBox;
    auto* g = new QGridLayout(Frame2[2]);
    // The date-time box takes at most 17 characters. The address box Txt[1] takes at most 3
    // digits.
    core::FijarLimiteTecleo(Txt[0], 17);
    core::FijarLimiteTecleo(Txt[1], 3);
    core::AplicarFiltroTeclas(Txt[0], core::kFiltroFechaHora);
    core::AplicarFiltroTeclas(Txt[1], core::kFiltroDigitos);
    // Lets this window's event filter see the date-time box's events, as it does for the picture.
    Txt[0]->installEventFilter(this);
    ChkFechaHora = new QCheckBox;
    ChkFechaHora->setChecked(true);
    // Boxes 11, 9 and 10 only display values read from the meter.
    for (int i : {11, 9, 10})
        Txt[i]->setReadOnly(true);
    TxtSerialNumber = cajaTexto(true);

    g->addWidget(LblC[0], 0, 0);
    g->addWidget(Txt[0], 0, 1);
    g->addWidget(CmdFichaEquipo[3], 0, 2);
    g->addWidget(ChkFechaHora, 1, 1, 1, 2);
    g->addWidget(LblC[1], 2, 0);
    g->addWidget(Txt[1], 2, 1);
    g->addWidget(CmdFichaEquipo[4], 2, 2);
    g->addWidget(LblC[4], 3, 0);
    g->addWidget(Txt[11], 3, 1, 1, 2);
    g->addWidget(LblC[5], 4, 0);
    g->addWidget(Txt[9], 4, 1, 1, 2);
    g->addWidget(LblC[30], 5, 0);
    g->addWidget(Txt[10], 5, 1, 1, 2);
    g->addWidget(LblC[58], 6, 0);
    g->addWidget(TxtSerialNumber, 6, 1, 1, 2);
    g->setRowStretch(7, 1);
    return Frame2[2];
}

QWidget* FrmConfig::construirEventosNuevos()
{
    Frame2[9] = new QGroupBox;
    auto* g = new QGridLayout(Frame2[9]);
    // Unit boxes 0..8 are 48 pixels wide. Indices 0..4 serve the old-events rows and 5..7 the
    // new-events rows. Index 8 is hidden and parked in construirFuera.
    for (int i = 0; i <= 8; ++i) {
        TxtEventoValor2[i] = cajaTexto(true);
        TxtEventoValor2[i]->setFixedWidth(48);
    }
    const char* const unidades[5] = {"V.", "A.", "kW.", "kvar.", ""};
    for (int i = 0; i < 5; ++i)
        TxtEventoValor2[i]->setText(QLatin1String(unidades[i]));
    // Box 5 keeps the empty text and box 4 gets the empty unit from the list above.
    TxtEventoValor2[7]->setText(QStringLiteral("kW."));
    TxtEventoValor2[6]->setText(QStringLiteral("kvar."));
    TxtEventoValor2[8]->setVisible(false);

    g->addWidget(LblC[54], 0, 1);
    g->addWidget(LblC[52], 0, 2);
    const int etiquetas[4] = {53, 48, 47, 49};
    // Maps event row n to its unit box. Row 1 uses box 7 (kW.), row 2 uses box 6 (kvar.), row 3
    // uses box 5, and row 0's -1 is never read.
    const int unidades3[4] = {-1, 7, 6, 5};
    for (int n = 0; n < 4; ++n) {
        TxtEventoNFecha[n] = cajaTexto(true);
        TxtEventoNValor[n] = cajaTexto(true, true);
        g->addWidget(LblC[etiquetas[n]], n + 1, 0);
        g->addWidget(TxtEventoNFecha[n], n + 1, 1);
        // Row 0 shows only a date. Its value box TxtEventoNValor[0] is placed in construirFuera's
        // spare row, and rows 1..3 take reset buttons 0..2.
        if (n > 0) {
            g->addWidget(TxtEventoNValor[n], n + 1, 2);
            g->addWidget(TxtEventoValor2[unidades3[n]], n + 1, 3);
            g->addWidget(CmdFichaEquipoReset[n - 1], n + 1, 4);
        }
    }
    CmdFichaEventosExtendidos = new QPushButton;
    connect(CmdFichaEventosExtendidos, &QPushButton::clicked, this, [this] { CmdFichaEventosExtendidos_Click(); });
    g->addWidget(CmdFichaEventosExtendidos, 5, 0, 1, 3);
    // Reset 3 sits beside the extended-events button.
    g->addWidget(CmdFichaEquipoReset[3], 5, 4);
    g->setRowStretch(6, 1);
    return Frame2[9];
}

QWidget* FrmConfig::construirEventosAntiguos()
{
    Frame2[4] = new QGroupBox;
    auto* g = new QGridLayout(Frame2[4]);
    g->addWidget(LblC[8], 0, 1);
    g->addWidget(LblC[18], 0, 2);
    // Creates rows 8..13, but only 9..13 are placed here. Index 8's date and value go to the
    // hidden frame in construirFuera.
    for (int n = 8; n <= 13; ++n) {
        TxtEventoFecha[n] = cajaTexto(true);
        TxtEventoValor[n] = cajaTexto(true, true);
    }
    for (int n = 9; n <= 13; ++n) {
        const int fila = n - 8;
        // Rows 1..5 use labels LblC[19..23] and unit boxes 0..4. Idiomas later copies the texts of
        // labels 21..23 to the new-events labels 48, 47 and 49.
        g->addWidget(LblC[19 + n - 9], fila, 0);
        g->addWidget(TxtEventoFecha[n], fila, 1);
        g->addWidget(TxtEventoValor[n], fila, 2);
        g->addWidget(TxtEventoValor2[n - 9], fila, 3);
        g->addWidget(CmdFichaEquipoReset[n], fila, 4);
    }
    // Reset 8 stands alone on row 6, below the five event rows.
    g->addWidget(CmdFichaEquipoReset[8], 6, 4);
    g->setRowStretch(7, 1);
    return Frame2[4];
}

QWidget* FrmConfig::construirTablas()
{
    Frame1[7] = new QGroupBox;
    auto* g = new QGridLayout(Frame1[7]);
    // Uses a fixed-pitch font so that the columns of each table line up. The TypeWriter hint
    // covers a missing "Monospace" family.
    QFont fija(QStringLiteral("Monospace"));
    fija.setStyleHint(QFont::TypeWriter);
    // Eight table rows. Idiomas gives their captions LblC1[0..7] texts 511..518.
    for (int t = 0; t < 8; ++t) {
        LblC1[static_cast<size_t>(t)] = new QLabel;
        LblTablas[static_cast<size_t>(t)] = new QLabel;
        LblTablas[static_cast<size_t>(t)]->setFont(fija);
        LblTablas[static_cast<size_t>(t)]->setFrameShape(QFrame::StyledPanel);
        g->addWidget(LblC1[static_cast<size_t>(t)], t, 0);
        g->addWidget(LblTablas[static_cast<size_t>(t)], t, 1);
    }
    auto* tonto = new QPushButton(QStringLiteral("..."));
    CmdTonto[kTontoTablas] = tonto;
    connect(tonto, &QPushButton::clicked, this, [this] { CmdTonto_Click(kTontoTablas); });
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(tonto);
    botones->addWidget(CmdFichaEquipo[kBotonProgramarTablas]);
    g->addLayout(botones, 8, 0, 1, 2);
    g->setColumnStretch(1, 1);
    return Frame1[7];
}

QWidget* FrmConfig::construirEditorDosTablas()
{
    Frame2[0] = new QGroupBox;
    auto* g = new QGridLayout(Frame2[0]);
    g->addWidget(LblC[2], 0, 0);
    g->addWidget(LblC[12], 0, 1);
    // Two columns for k = 0 and k = 1. Each has a sorted list, an hour box of up to five
    // characters, a one-digit tariff box and a "+" button. All of these are handed to
    // EditorDosTablas in ConectarComandos.
    for (int k = 0; k < 2; ++k) {
        LstTou[static_cast<size_t>(k)] = new QListWidget;
        LstTou[static_cast<size_t>(k)]->setSortingEnabled(true);
        TxtHora[static_cast<size_t>(k)] = cajaTexto(false);
        TxtTarifa[static_cast<size_t>(k)] = cajaTexto(false);
        core::AplicarFiltroTeclas(TxtHora[static_cast<size_t>(k)], core::kFiltroHora);
        core::AplicarFiltroTeclas(TxtTarifa[static_cast<size_t>(k)], core::kFiltroDigitos);
        core::FijarLimiteTecleo(TxtHora[static_cast<size_t>(k)], 5);
        core::FijarLimiteTecleo(TxtTarifa[static_cast<size_t>(k)], 1);
        CmdFichaEquipoTabla[static_cast<size_t>(k)] = new QPushButton(QStringLiteral("+"));
        // Idiomas gives "<" tooltip 304 and ">" tooltip 306.
        CmdFichaEquipoTablaFichero[static_cast<size_t>(k)] = new QPushButton(k == 0 ? QStringLiteral("<") : QStringLiteral(">"));
        g->addWidget(LstTou[static_cast<size_t>(k)], 1, k);
        g->addWidget(TxtHora[static_cast<size_t>(k)], 2, k);
        g->addWidget(TxtTarifa[static_cast<size_t>(k)], 3, k);
        g->addWidget(CmdFichaEquipoTabla[static_cast<size_t>(k)], 4, k);
    }
    auto* botones = new QHBoxLayout;
    botones->addWidget(CmdFichaEquipoTablaFichero[0]);
    botones->addWidget(CmdFichaEquipoTablaFichero[1]);
    botones->addWidget(CmdFichaEquipo[6]);
    botones->addWidget(CmdFichaEquipo[kBotonTablasAntiguas]);
    g->addLayout(botones, 5, 0, 1, 2);
    return Frame2[0];
}

QWidget* FrmConfig::construirCurva()
{
    Frame2[1] = new QGroupBox;
    auto* g = new QGridLayout(Frame2[1]);
    // Boxes 6, 2 and 5 are display-only; the curve type is picked from LstTipoCurva and sent with
    // button 8.
    for (int i : {6, 2, 5})
        Txt[i]->setReadOnly(true);
    LstTipoCurva = lista(ListaPeriodosCurva());
    g->addWidget(LblC[13], 0, 0);
    g->addWidget(Txt[6], 0, 1, 1, 2);
    g->addWidget(LblC[14], 1, 0);
    g->addWidget(Txt[2], 1, 1, 1, 2);
    g->addWidget(LblC[15], 2, 0);
    g->addWidget(Txt[5], 2, 1, 1, 2);
    g->addWidget(LblC[16], 3, 0);
    g->addWidget(LstTipoCurva, 3, 1);
    g->addWidget(CmdFichaEquipo[8], 3, 2);
    g->setRowStretch(4, 1);
    return Frame2[1];
}

QWidget* FrmConfig::construirPrepago()
{
    Frame2[10] = new QGroupBox;
    auto* g = new QGridLayout(Frame2[10]);
    g->addWidget(LblC[56], 0, 1);
    const int etiquetas[3] = {55, 51, 50};
    for (int l = 0; l < 3; ++l) {
        // Balances go in boxes 16..18. They are read-only but still carry the signed-number
        // filter. Their labels 55, 51 and 50 get fixed "L1 :".."L3 :" texts that Idiomas leaves
        // alone.
        QLineEdit* saldo = Txt[16 + l];
        saldo->setReadOnly(true);
        saldo->setAlignment(Qt::AlignRight);
        core::AplicarFiltroTeclas(saldo, core::kFiltroConSigno);
        LblC[etiquetas[l]]->setText(QStringLiteral("L%1 :").arg(l + 1));
        g->addWidget(LblC[etiquetas[l]], l + 1, 0);
        g->addWidget(saldo, l + 1, 1);
    }
    g->addWidget(CmdFichaEquipo[kBotonPrepago], 4, 0, 1, 2);
    g->setRowStretch(5, 1);
    return Frame2[10];
}

QWidget* FrmConfig::construirReleUnico()
{
    Frame2[3] = new QGroupBox;
    auto* g = new QGridLayout(Frame2[3]);
    // Starts empty; Idiomas fills it with the three reset modes.
    LstReleModoReposicion = new QComboBox;
    LstReleEstado = lista({QStringLiteral("On"), QStringLiteral("Off")});
    for (int i : {7, 8}) {
        // The relay value boxes 7 and 8 take at most five digits.
        core::FijarLimiteTecleo(Txt[i], 5);
        core::AplicarFiltroTeclas(Txt[i], core::kFiltroDigitos);
    }
    g->addWidget(LblC[26], 0, 0);
    g->addWidget(LstReleModoReposicion, 0, 1);
    g->addWidget(CmdFichaEquipo[9], 0, 2);
    g->addWidget(LblC[25], 1, 0);
    g->addWidget(LstReleEstado, 1, 1);
    g->addWidget(CmdFichaEquipo[10], 1, 2);
    g->addWidget(LblC[24], 2, 0);
    g->addWidget(Txt[7], 2, 1);
    g->addWidget(CmdFichaEquipo[11], 2, 2);
    g->addWidget(LblC[28], 3, 0);
    g->addWidget(Txt[8], 3, 1);
    g->addWidget(CmdFichaEquipo[13], 3, 2);
    g->setRowStretch(4, 1);
    return Frame2[3];
}

QWidget* FrmConfig::construirReles3x1()
{
    Frame2[7] = new QGroupBox;
    auto* g = new QGridLayout(Frame2[7]);
    g->addWidget(LblC[40], 0, 1);
    g->addWidget(LblC[41], 0, 3);
    // One row per line L1..L3. The mode combo is paired with button 20+2n (20, 22, 24) and the
    // state combo with 21+2n (21, 23, 25), matching the tooltip groups in Idiomas.
    for (int n = 0; n < 3; ++n) {
        LstReleModoReposicion8421[static_cast<size_t>(n)] = new QComboBox;
        LstReleEstado8421[static_cast<size_t>(n)] = lista({QStringLiteral(" On"), QStringLiteral(" Off")});
        LblC[43 + n]->setText(QStringLiteral("L%1").arg(n + 1));
        g->addWidget(LblC[43 + n], n + 1, 0);
        g->addWidget(LstReleModoReposicion8421[static_cast<size_t>(n)], n + 1, 1);
        g->addWidget(CmdFichaEquipo[20 + 2 * n], n + 1, 2);
        g->addWidget(LstReleEstado8421[static_cast<size_t>(n)], n + 1, 3);
        g->addWidget(CmdFichaEquipo[21 + 2 * n], n + 1, 4);
    }
    for (int i : {14, 15})
        core::FijarLimiteTecleo(Txt[i], 5);
    g->addWidget(LblC[42], 4, 0);
    g->addWidget(Txt[15], 4, 1);
    g->addWidget(CmdFichaEquipo[19], 4, 2);
    g->addWidget(LblC[39], 5, 0);
    g->addWidget(Txt[14], 5, 1);
    g->addWidget(CmdFichaEquipo[18], 5, 2);
    g->setRowStretch(6, 1);
    return Frame2[7];
}

QWidget* FrmConfig::construirRelaciones()
{
    FrameRelacion = new QGroupBox;
    auto* g = new QGridLayout(FrameRelacion);
    // Txt[13] is the ratio that the kBotonRelacionI command sends, limited to four digits.
    core::FijarLimiteTecleo(Txt[13], 4);
    for (int i : {12, 13})
        core::AplicarFiltroTeclas(Txt[i], core::kFiltroDigitos);
    CboMagni917Display = lista(ListaUnidadesDisplay());
    g->addWidget(LblC[37], 0, 0);
    g->addWidget(Txt[12], 0, 1);
    g->addWidget(CmdFichaEquipo[16], 0, 2);
    g->addWidget(LblC[38], 1, 0);
    g->addWidget(Txt[13], 1, 1);
    g->addWidget(CmdFichaEquipo[17], 1, 2);
    g->addWidget(LblC[57], 2, 0);
    g->addWidget(CboMagni917Display, 2, 1);
    g->addWidget(CmdFichaEquipo[kBotonUnidadDisplay], 2, 2);
    g->setRowStretch(3, 1);
    // The voltage ratio is neither shown nor programmed.
    for (QWidget* w : std::initializer_list<QWidget*>{LblC[37], Txt[12], CmdFichaEquipo[16]}) {
        w->setVisible(false);
        w->setEnabled(false);
    }
    return FrameRelacion;
}

void FrmConfig::construirFuera()
{
    // Values kept for other parts of the program, outside the client area.
    Frame3 = new QWidget;
    // Row 0 holds the listed widgets side by side from column 2 onward; row 1 collects leftovers.
    auto* g = new QGridLayout(Frame3);
    Frame2[5] = new QGroupBox;
    TxtStatus = new QPlainTextEdit;
    TxtStatus->setReadOnly(true);
    (new QVBoxLayout(Frame2[5]))->addWidget(TxtStatus);
    Frame2[6] = new QGroupBox;
    LstCambiosFecha = new QListWidget;
    (new QVBoxLayout(Frame2[6]))->addWidget(LstCambiosFecha);
    CboVel = lista(ListaVelocidades());
    CboSet = lista(ListaTramas());
    CbowMode = lista(ListaConexionado());
    CbovMode = lista(ListaTensiones());
    CboiMode = lista(ListaIntensidades());
    // Season dates Txt[3] and Txt[4] are read by the kBotonTemporadas command. They take a date of
    // at most five characters.
    for (int i : {3, 4}) {
        core::AplicarFiltroTeclas(Txt[i], core::kFiltroFecha);
        core::FijarLimiteTecleo(Txt[i], 5);
    }
    g->addWidget(Frame2[5], 0, 0);
    g->addWidget(Frame2[6], 0, 1);
    int columna = 2;
    for (QWidget* w : std::initializer_list<QWidget*>{LblC[6], CbowMode, LblC[7], CbovMode, LblC[29], CboiMode, CboVel,
                                                      CboSet, LblC[9], Txt[3], LblC[10], Txt[4], CmdFichaEquipo[5],
                                                      CmdFichaEquipo[7], TxtEventoFecha[8], TxtEventoValor[8],
                                                      CmdFichaEquipo[kBotonCerrar], CmdFichaEquipo[kBotonNada]})
        g->addWidget(w, 0, columna++);
    TxtEventoValor[8]->setVisible(false);
    // Controls of no place of their own: labels that no caption reaches, the
    // value of the energy clear and the hidden unit box.
    int libre = 0;
    // Adds only widgets with no parent widget. Anything already placed in a layout owned by a
    // frame, or on the picture, has one and is skipped.
    auto acoger = [g, &libre](QWidget* w) {
        if (!w->parentWidget())
            g->addWidget(w, 1, libre++);
    };
    for (auto& [i, l] : LblC)
        acoger(l);
    acoger(TxtEventoNValor[0]);
    acoger(TxtEventoValor2[8]);
    // Frame3 is hidden, but its widgets stay alive and keep their values for the rest of the
    // program.
    Frame3->setVisible(false);
}

// ---------------------------------------------------------------- texts

void FrmConfig::Idiomas()
{
    // Each pair is a button index and its text number.
    const std::pair<int, int> botones[] = {{2, 250}, {7, 251}, {12, 252}, {14, 253}, {0, 254}};
    for (const auto& [b, t] : botones)
        CmdFichaEquipo[b]->setText(texto(t));
    Frame2[2]->setTitle(QChar(' ') + texto(255));
    Frame2[4]->setTitle(QChar(' ') + texto(256));
    Frame2[9]->setTitle(QChar(' ') + texto(256));
    Frame2[5]->setTitle(QChar(' ') + texto(257));
    Frame2[0]->setTitle(QChar(' ') + texto(258));
    Frame1[7]->setTitle(texto(258));
    for (QGroupBox* f : {Frame2[3], Frame2[7], FrameTelon})
        f->setTitle(QChar(' ') + texto(259));
    Frame2[1]->setTitle(QChar(' ') + texto(260));
    Frame2[8]->setTitle(QChar(' ') + texto(260));
    Frame2[6]->setTitle(QChar(' ') + texto(261));

    // One text serves as the tooltip of several buttons and as the caption of two labels, one in
    // the single-relay frame and one in the 3×1 frame.
    struct Rele {
        int texto;
        std::initializer_list<int> botones;
        int etiqueta1, etiqueta2;
    };
    // For example, text 262 goes to buttons 9, 20, 22 and 24 and to labels 26 and 40.
    for (const Rele& r : {Rele{262, {9, 20, 22, 24}, 26, 40}, Rele{263, {10, 21, 23, 25}, 25, 41},
                          Rele{264, {11, 19}, 24, 42}, Rele{265, {13, 18}, 28, 39}}) {
        for (int b : r.botones)
            CmdFichaEquipo[b]->setToolTip(acolchado(texto(r.texto)));
        LblC[r.etiqueta1]->setText(texto(r.texto));
        LblC[r.etiqueta2]->setText(texto(r.texto));
    }
    const int curva[4] = {13, 14, 15, 16};
    for (int k = 0; k < 4; ++k)
        LblC[curva[k]]->setText(texto(266 + k));
    CmdFichaEquipo[8]->setToolTip(acolchado(texto(270)));
    LblC[27]->setText(texto(271));
    LblC[46]->setText(texto(271));
    // Labels 0, 1, 4, 5, 6 and 7 take texts 272..277 in that order.
    const int config[6] = {0, 1, 4, 5, 6, 7};
    for (int k = 0; k < 6; ++k)
        LblC[config[k]]->setText(texto(272 + k));
    LblC[29]->setText(texto(278));
    LblC[30]->setText(texto(279));
    ChkFechaHora->setText(texto(280));
    CmdFichaEquipo[3]->setToolTip(acolchado(texto(281)));
    CmdFichaEquipo[4]->setToolTip(acolchado(texto(282)));
    LblC[8]->setText(texto(283));
    LblC[54]->setText(texto(283));
    // Labels 19..23 take texts 284..288, and label 18 takes 289.
    const int eventos[6] = {19, 20, 21, 22, 23, 18};
    for (int k = 0; k < 6; ++k)
        LblC[eventos[k]]->setText(texto(284 + k));
    // Must follow the loop above, which sets labels 21..23.
    LblC[48]->setText(LblC[21]->text());
    LblC[47]->setText(LblC[22]->text());
    LblC[49]->setText(LblC[23]->text());
    CmdFichaEquipoReset[8]->setToolTip(acolchado(texto(290)));
    CmdFichaEquipoReset[9]->setToolTip(acolchado(texto(291)));
    CmdFichaEquipoReset[10]->setToolTip(acolchado(texto(292)));
    // For k = 0..2, old reset 11+k and new reset k share text 293+k.
    for (int k = 0; k < 3; ++k) {
        CmdFichaEquipoReset[11 + k]->setToolTip(acolchado(texto(293 + k)));
        CmdFichaEquipoReset[k]->setToolTip(acolchado(texto(293 + k)));
    }
    // Labels 9, 10, 2 and 12 take texts 296..299.
    const int tablas[4] = {9, 10, 2, 12};
    for (int k = 0; k < 4; ++k)
        LblC[tablas[k]]->setText(texto(296 + k));
    // The reset modes in the language loaded, each list as wide as its longest.
    const QStringList modos = {texto(300), texto(301), texto(302)};
    // Clearing first makes each call replace the modes rather than append to them.
    LstReleModoReposicion->clear();
    LstReleModoReposicion->addItems(modos);
    core::AnchoSegunContenido(LstReleModoReposicion);
    for (QComboBox* c : LstReleModoReposicion8421) {
        c->clear();
        c->addItems(modos);
        core::AnchoSegunContenido(c);
    }
    for (QPushButton* b : CmdFichaEquipoTabla)
        b->setToolTip(acolchado(texto(303)));
    CmdFichaEquipoTablaFichero[0]->setToolTip(acolchado(texto(304)));
    CmdFichaEquipo[6]->setToolTip(acolchado(texto(305)));
    CmdFichaEquipoTablaFichero[1]->setToolTip(acolchado(texto(306)));
    for (QListWidget* l : LstTou)
        l->setToolTip(acolchado(texto(311)));
    FrameRelacion->setTitle(acolchado(texto(336)));
    LblC[37]->setText(texto(337));
    LblC[38]->setText(texto(338));
    CmdFichaEquipo[16]->setToolTip(acolchado(texto(339)));
    CmdFichaEquipo[17]->setToolTip(acolchado(texto(340)));
    CmdTonto[kTontoTablas]->setToolTip(acolchado(texto(509)));
    CmdFichaEquipo[kBotonProgramarTablas]->setToolTip(acolchado(texto(510)));
    // Table captions 0..7 take texts 511..518.
    for (int t = 0; t < 8; ++t)
        LblC1[static_cast<size_t>(t)]->setText(texto(511 + t));
    LblC[53]->setText(texto(520));
    LblC[52]->setText(texto(521));
    CmdFichaEventosExtendidos->setText(texto(522));
    CmdFichaEquipoReset[3]->setToolTip(acolchado(texto(523)));
    Frame2[10]->setTitle(texto(545));
    LblC[56]->setText(texto(546));
    CmdFichaEquipo[kBotonPrepago]->setText(texto(547));
    // Text 584 with " :" appended, like label 58 below.
    LblC[57]->setText(texto(584) + QStringLiteral(" :"));
    CmdFichaEquipo[kBotonUnidadDisplay]->setToolTip(texto(588));
    LblC[58]->setText(texto(589) + QStringLiteral(" :"));
}

}  // namespace quelvo::config
