#include "autoread/auto_window.h"

#include "comms/trace_window.h"
#include "core/language.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "core/window_fit.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quelvo::autoread {
namespace {

// The four frames of the waiting animation.
const QString kFases[] = {QStringLiteral("|"), QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("\\")};

// What the window is designed to show without scrolling: rows of the tree, the
// readings list whole (the current period and twelve months), and characters of
// a log line.
constexpr int kFilasArbol = 12;
constexpr int kCaracteresArbol = 30;  // a meter's description and its line's name
constexpr int kFilasLecturas = readings::kMesesEnergia;
constexpr int kCaracteresLog = 60;
// Narrower than this the log's lines can no longer be read: a tree of long node
// names takes the room of a small screen only down to it.
constexpr int kCaracteresLogLegible = 40;
constexpr int kLineasLog = 14;
// The widest texts of the readings list's columns: key "yymm", a value of a
// 32-bit register times the largest ratio, in kWh.
const QString kMuestraClave = QStringLiteral("0000");
const QString kMuestraValor = QStringLiteral("99999999.9");
// The log's width is measured on capitals, wider than the mixed text of its
// lines: a line of kCaracteresLog characters shows whole.
const QChar kLetraAnchaLog = QLatin1Char('D');

// A list that asks for room for `filas` rows of its own kind, whatever it holds
// now: a list with titles for all its columns as wide as they are set, a tree
// without titles for its widest item.
class ListaConFilas : public QTreeWidget {
public:
    ListaConFilas(int filas, QWidget* parent) : QTreeWidget(parent), filas_(filas) {}

    QSize sizeHint() const override
    {
        const int marco = 2 * frameWidth();
        const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        int columnas = 0;
        if (isHeaderHidden()) {
            columnas = std::max(fontMetrics().averageCharWidth() * kCaracteresArbol, sizeHintForColumn(0));
        } else {
            for (int c = 0; c < columnCount(); ++c)
                columnas += columnWidth(c);
        }
        const int cabecera = isHeaderHidden() ? 0 : header()->sizeHint().height();
        return {columnas + marco + barra, cabecera + filas_ * altoFila() + marco};
    }

private:
    // A shown row's height; with no rows, that of a line of text in the list's font.
    int altoFila() const
    {
        if (topLevelItemCount() > 0)
            return indexRowSizeHint(model()->index(0, 0));
        QStyleOptionViewItem o;
        initViewItemOption(&o);
        o.features |= QStyleOptionViewItem::HasDisplay;
        o.text = kMuestraClave;
        return style()->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), this).height();
    }

    int filas_;
};

// The screen log: as wide as a log line of kCaracteresLog characters, without a
// horizontal cut, and kLineasLog lines high; never narrower than
// kCaracteresLogLegible characters.
class LogPantalla : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return {anchoPara(kCaracteresLog), kLineasLog * fm.lineSpacing() + bordes()};
    }

    QSize minimumSizeHint() const override
    {
        return {anchoPara(kCaracteresLogLegible), QPlainTextEdit::minimumSizeHint().height()};
    }

private:
    // Margins, frame and scroll bar around the text.
    int bordes() const
    {
        const int margen = 2 * static_cast<int>(std::ceil(document()->documentMargin()));
        return margen + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    }

    // Room for a line of that many characters, and for the caret at its end.
    int anchoPara(int caracteres) const
    {
        const QFontMetrics fm(font());
        return fm.horizontalAdvance(QString(caracteres, kLetraAnchaLog)) + cursorWidth() + 1 + bordes();
    }
};

QString Visible(QString texto)
{
    return texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
}

}  // namespace

ServiciosVentanaAutomatico ServiciosVentanaAutomatico::Programa()
{
    ServiciosVentanaAutomatico s;
    s.lectura = ServiciosAutomatico::Programa();
    s.programa = core::ServiciosVentana::Programa();
    s.programa.mostrarTraza = [] { comms::MostrarAnalizador(); };
    s.programa.mostrarPrincipal = [] {};
    s.guardarIntentos = [](const QString& t, QString* motivo) {
        return core::EscribirIni(QStringLiteral("CONFIG"), QStringLiteral("INTENTOS"), t, motivo);
    };
    s.ficheroIni = core::programa().FicheroIni;
    return s;
}

FrmAutomatico::FrmAutomatico(ServiciosVentanaAutomatico servicios, QWidget* parent)
    : QWidget(parent), servicios_(std::move(servicios)), lectura_(servicios_.lectura, Avisos())
{
    setObjectName(QStringLiteral("FrmAutomatico"));
    construir();
    // Form_Load
    CmdPuestaenHora_Click();
    Idiomas();
    CargarClientes();
    MostrarFase(1);
}

FrmAutomatico::~FrmAutomatico() = default;

AvisosLectura FrmAutomatico::Avisos()
{
    AvisosLectura a;
    a.mensa = [this](const QString& t) { mensa(t); };
    a.logPantalla = [this](const QString& t) { MostrarLog(t); };
    a.seleccionarNodo = [this](int i) {
        if (tvwContinent && i >= 0 && i < items_.size())
            tvwContinent->setCurrentItem(items_[i]);
    };
    a.hora = [this](const QString& t) {
        if (lblNow)
            lblNow->setText(t);
    };
    a.lecturas = [this](const QVector<readings::FilaEnergias>& f) { MostrarLecturas(f); };
    a.modoOff = [this] { ModoOff(); };
    return a;
}

void FrmAutomatico::construir()
{
    PicBoton = new QToolButton(this);
    PicBoton->setObjectName(QStringLiteral("PicBoton"));
    PicBoton->setToolTip(QStringLiteral("On / Off"));
    PicBoton->setIconSize(QSize(32, 32));
    PonerInterruptor(false);
    connect(PicBoton, &QToolButton::clicked, this, &FrmAutomatico::PicBoton_Click);

    Picture2 = new QWidget(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));

    for (int i : {1, 9, 13, 15}) {
        Label1[i] = new QLabel(Picture2);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    Label1[9]->setText(QStringLiteral("dd/mm/yyyy hh:mm"));
    Label1[9]->installEventFilter(this);

    TxtFecha = new QLineEdit(Picture2);
    TxtFecha->setObjectName(QStringLiteral("TxtFecha"));
    TxtFecha->setMaxLength(kLargoFecha);
    CmdPuestaenHora = new QToolButton(Picture2);
    CmdPuestaenHora->setObjectName(QStringLiteral("CmdPuestaenHora"));
    CmdPuestaenHora->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    connect(CmdPuestaenHora, &QToolButton::clicked, this, &FrmAutomatico::CmdPuestaenHora_Click);
    TxtIntentos = new QLineEdit(QStringLiteral("1"), Picture2);
    TxtIntentos->setObjectName(QStringLiteral("TxtIntentos"));
    TxtIntentos->setMaxLength(1);
    TxtIntentos->setAlignment(Qt::AlignCenter);
    TxtIntentos->setFixedWidth(32);

    CmbListadoClientes = new QComboBox(Picture2);
    CmbListadoClientes->setObjectName(QStringLiteral("CmbListadoClientes"));
    connect(CmbListadoClientes, &QComboBox::activated, this, [this] { Cargar_Tree(); });

    tvwContinent = new ListaConFilas(kFilasArbol, Picture2);
    tvwContinent->setObjectName(QStringLiteral("tvwContinent"));
    tvwContinent->setHeaderHidden(true);
    connect(tvwContinent, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (dibujando_)
            return;
        const int i = items_.indexOf(item);
        if (i >= 0)
            MarcarNodo(i, item->checkState(0) == Qt::Checked);
    });

    for (int i = 0; i < 3; ++i) {
        Frame2[i] = new QGroupBox(Picture2);
        Frame2[i]->setObjectName(QStringLiteral("Frame2_%1").arg(i));
    }
    auto* energias = new QVBoxLayout(Frame2[2]);
    for (int m = 0; m < kMagnitudesAcumulados; ++m) {
        chkAcumulados[m] = new QCheckBox(Frame2[2]);
        chkAcumulados[m]->setObjectName(QStringLiteral("chkAcumulados_%1").arg(m));
        energias->addWidget(chkAcumulados[m]);
    }
    chkAcumulados[0]->setChecked(true);
    auto* curvas = new QVBoxLayout(Frame2[1]);
    for (int m = 0; m < kMagnitudesCurva; ++m) {
        chkCurvas[m] = new QCheckBox(Frame2[1]);
        chkCurvas[m]->setObjectName(QStringLiteral("chkCurvas_%1").arg(m));
        curvas->addWidget(chkCurvas[m]);
    }
    // Energies over load curves: a narrow column beside the tree.
    auto* datos = new QVBoxLayout(Frame2[0]);
    datos->addWidget(Frame2[2]);
    datos->addWidget(Frame2[1]);

    lblNow = new QLabel(QStringLiteral("00/00/0000 00:00:00"), Picture2);
    lblNow->setObjectName(QStringLiteral("lblNow"));
    Image1 = new QLabel(Picture2);
    Image1->setObjectName(QStringLiteral("Image1"));
    lblmensa = new QLabel(Picture2);
    lblmensa->setObjectName(QStringLiteral("lblmensa"));
    lblmensa->setAlignment(Qt::AlignCenter);
    lblmensa->setWordWrap(true);
    lblmensa->setMinimumHeight(60);
    txtLog = new LogPantalla(Picture2);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setReadOnly(true);
    txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);

    ListView1 = new ListaConFilas(kFilasLecturas, this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    // The columns keep their widths: a value stays next to its title.
    ListView1->header()->setStretchLastSection(false);
    ListView1->setColumnCount(2 + readings::kValoresBloque);

    // Three columns side by side, in the order of the controls: the time, the
    // attempts, the client and its tree; the data to read; the clock, the status
    // line and the log. The readings list runs under them, across the window.
    auto* izquierda = new QGridLayout;
    izquierda->addWidget(Label1[1], 0, 0, 1, 2);
    izquierda->addWidget(Label1[9], 1, 0);
    auto* fecha = new QHBoxLayout;
    fecha->addWidget(TxtFecha);
    fecha->addWidget(CmdPuestaenHora);
    izquierda->addLayout(fecha, 2, 0);
    izquierda->addWidget(Label1[15], 1, 1);
    izquierda->addWidget(TxtIntentos, 2, 1);
    izquierda->addWidget(Label1[13], 3, 0, 1, 2);
    izquierda->addWidget(CmbListadoClientes, 4, 0, 1, 2);
    izquierda->addWidget(tvwContinent, 5, 0, 1, 2);
    izquierda->setRowStretch(5, 1);
    auto* centro = new QVBoxLayout;
    centro->addWidget(Frame2[0]);
    centro->addStretch(1);
    auto* derecha = new QVBoxLayout;
    auto* reloj = new QHBoxLayout;
    reloj->addWidget(lblNow, 1);
    reloj->addWidget(Image1);
    derecha->addLayout(reloj);
    derecha->addWidget(lblmensa);
    derecha->addWidget(txtLog, 1);
    auto* cuerpo = new QHBoxLayout(Picture2);
    cuerpo->setContentsMargins(0, 0, 0, 0);
    cuerpo->addLayout(izquierda);
    cuerpo->addLayout(centro);
    cuerpo->addLayout(derecha, 1);

    // The window opens at the size its content asks for, within the screen; on a
    // smaller screen the content scrolls.
    auto* columna = core::DisposicionDesplazable(this);
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(PicBoton);
    arriba->addStretch(1);
    columna->addLayout(arriba);
    columna->addWidget(Picture2, 1);
    columna->addWidget(ListView1, 1);

    T_1.setInterval(platform::realMs(kIntervaloEspera));
    connect(&T_1, &QTimer::timeout, this, &FrmAutomatico::T_1_Timer);
}

QString FrmAutomatico::Texto(int n) const
{
    return servicios_.programa.textos(n);
}

void FrmAutomatico::Idiomas()
{
    setWindowTitle(Texto(445));
    Label1[13]->setText(Texto(452));
    Label1[15]->setText(Texto(453));
    Label1[1]->setText(Texto(454));
    Frame2[0]->setTitle(Texto(455));
    Frame2[1]->setTitle(Texto(7));
    Frame2[2]->setTitle(Texto(6));
    for (int m = 0; m < kMagnitudesCurva; ++m)
        chkCurvas[m]->setText(Texto(123 + m));
    for (int m = 0; m < kMagnitudesAcumulados; ++m)
        chkAcumulados[m]->setText(Texto(142 + m));
    ListView1->setHeaderLabels({QStringLiteral("Id"), QLatin1Char(' ') + Texto(148) + QLatin1Char(' '),
                                QLatin1Char(' ') + Texto(149), QStringLiteral(" T1"), QStringLiteral(" T2"),
                                QStringLiteral(" T3"), QStringLiteral(" T4")});
    AnchosLecturas();
}

void FrmAutomatico::AnchosLecturas()
{
    // Each column as wide as its title, the widest text it can hold (the key, the
    // current period or a month with its year, a value) and the widest it holds.
    QStringList periodos{Texto(150)};
    for (int mes = 1; mes <= 12; ++mes)
        periodos << Texto(150 + mes) + QStringLiteral(" 0000");
    const QFontMetrics fm(ListView1->font());
    const int margen = 2 * (ListView1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListView1) + 1);
    const auto ancho = [&](const QStringList& textos) {
        int a = 0;
        for (const QString& t : textos)
            a = std::max(a, fm.horizontalAdvance(t));
        return a + margen;
    };
    const QAbstractItemView* vista = ListView1;  // its widest text per column
    for (int c = 0; c < ListView1->columnCount(); ++c) {
        const int muestra = ancho(c == 0 ? QStringList{kMuestraClave} : c == 1 ? periodos : QStringList{kMuestraValor});
        ListView1->setColumnWidth(
            c, std::max({muestra, ListView1->header()->sectionSizeHint(c), vista->sizeHintForColumn(c)}));
    }
    ListView1->updateGeometry();
}

void FrmAutomatico::CmdPuestaenHora_Click()
{
    TxtFecha->setText(servicios_.lectura.ahora().toString(kFormatoActivacion));
}

void FrmAutomatico::Label1_DblClick(int index)
{
    // The trace shows every frame, write key and passwords included.
    const core::ServiciosVentana& programa = servicios_.programa;
    if (index == 9 && programa.modoFabricante && programa.modoFabricante() && programa.mostrarTraza)
        programa.mostrarTraza();
}

bool FrmAutomatico::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == Label1[9] && evento->type() == QEvent::MouseButtonDblClick) {
        Label1_DblClick(9);
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

void FrmAutomatico::CargarClientes()
{
    CmbListadoClientes->clear();
    arbol_.Vaciar();
    DibujarArbol();
    core::BaseDatosEquipos* base = servicios_.lectura.base;
    if (!base || base->NumEquipos() <= 0)
        return;
    const std::optional<QStringList> clientes = ClientesEquipos(base->db());
    if (!clientes || clientes->isEmpty())
        return;
    CmbListadoClientes->addItems(*clientes);
    CmbListadoClientes->setCurrentIndex(0);
    Cargar_Tree();
}

void FrmAutomatico::Cargar_Tree()
{
    lectura_.VaciarLog();
    const QString cliente = CmbListadoClientes->currentText();
    core::BaseDatosEquipos* base = servicios_.lectura.base;
    const std::optional<QVector<core::TipoEquipo>> equipos = base ? EquiposDelCliente(base->db(), cliente)
                                                                  : std::nullopt;
    arbol_.Cargar(cliente, equipos.value_or(QVector<core::TipoEquipo>{}));
    DibujarArbol();
}

void FrmAutomatico::DibujarArbol()
{
    dibujando_ = true;
    tvwContinent->clear();
    items_.clear();
    const QIcon pc = style()->standardIcon(QStyle::SP_ComputerIcon);
    const QIcon instalacion = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (int i = 0; i < arbol_.Cuenta(); ++i) {
        const NodoArbol& n = arbol_.Nodo(i);
        QTreeWidgetItem* item = n.raiz() ? new QTreeWidgetItem(tvwContinent) : new QTreeWidgetItem(items_[n.padre]);
        item->setText(0, n.texto);
        item->setData(0, Qt::UserRole, n.clave);
        item->setIcon(0, n.raiz() ? pc : instalacion);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, n.marcado ? Qt::Checked : Qt::Unchecked);
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
        if (n.raiz())
            item->setForeground(0, QColor(128, 0, 0));
        items_.push_back(item);
    }
    tvwContinent->expandAll();
    // The tree asks for the room of its widest node now (ListaConFilas): its
    // layouts, and the window's fit that follows them, learn it, so a shown
    // window widens where its screen has room and no node is cut.
    tvwContinent->updateGeometry();
    dibujando_ = false;
}

void FrmAutomatico::SincronizarMarcas()
{
    dibujando_ = true;
    for (int i = 0; i < items_.size() && i < arbol_.Cuenta(); ++i)
        items_[i]->setCheckState(0, arbol_.Nodo(i).marcado ? Qt::Checked : Qt::Unchecked);
    dibujando_ = false;
}

void FrmAutomatico::MarcarNodo(int indice, bool marcado)
{
    arbol_.MarcarUsuario(indice, marcado);
    SincronizarMarcas();
}

DatosSolicitados FrmAutomatico::Datos() const
{
    DatosSolicitados d;
    for (int m = 0; m < kMagnitudesAcumulados; ++m)
        d.acumulados[m] = chkAcumulados[m]->isChecked();
    for (int m = 0; m < kMagnitudesCurva; ++m)
        d.curvas[m] = chkCurvas[m]->isChecked();
    return d;
}

bool FrmAutomatico::CONFIGURACIONCORRECTA()
{
    lectura_.VaciarLog();
    const QString mensaje = ComprobarConfiguracion({TxtFecha->text(), TxtIntentos->text(), &arbol_, Datos()});

    FicheroLog& log = lectura_.Fichero();
    if (log.Tamano() > kLimiteFicheroLog) {
        lblNow->clear();
        platform::MessageRequest pregunta;
        pregunta.icon = platform::BoxIcon::Question;
        pregunta.buttons = platform::BoxButtons::YesNo;
        pregunta.title = Texto(459);
        pregunta.text = Texto(457) + core::kSaltoLinea + Texto(458);
        pregunta.defaultAnswer = platform::BoxAnswer::No;
        if (platform::messageBox(pregunta, this) == platform::BoxAnswer::Yes)
            lectura_.BorrarFicheroLog();
    }

    if (mensaje.isEmpty()) {
        // The run goes on with the attempts typed; only their keeping failed.
        QString motivo;
        if (servicios_.guardarIntentos && !servicios_.guardarIntentos(TxtIntentos->text(), &motivo))
            platform::showMessage(
                platform::BoxIcon::Warning, Texto(445),
                core::TextoAjustesNoGrabados(Texto(core::kTextoAjustesNoGrabados), servicios_.ficheroIni, motivo),
                this);
        return true;
    }
    lblNow->clear();
    platform::showMessage(platform::BoxIcon::Critical, Texto(445), mensaje, this);
    return false;
}

void FrmAutomatico::PonerInterruptor(bool encendido)
{
    PicBoton->setIcon(style()->standardIcon(encendido ? QStyle::SP_MediaPlay : QStyle::SP_MediaStop));
}

void FrmAutomatico::MostrarFase(int fase)
{
    Image1->setText(kFases[(fase - 1) & 3]);
}

void FrmAutomatico::DesactivaFrames(bool estado)
{
    Picture2->setEnabled(estado);
}

void FrmAutomatico::PicBoton_Click()
{
    if (interruptor_.Tag() != QLatin1String("ON")) {
        if (!interruptor_.Pulsar(CONFIGURACIONCORRECTA()))
            return;
        PonerInterruptor(true);
        platform::processEvents();
        DesactivaFrames(false);
        T_1.start(platform::realMs(kIntervaloEspera));
        return;
    }
    interruptor_.Pulsar(true);
    lectura_.PararSolicitado = true;
    PonerInterruptor(false);
    platform::processEvents();
}

void FrmAutomatico::T_1_Timer()
{
    const QDateTime ahora = servicios_.lectura.ahora();
    lblNow->setText(ahora.toString(kFormatoReloj));
    const std::optional<QDateTime> activacion = LeerActivacion(TxtFecha->text());
    const int fase = interruptor_.FaseAnimacion() > 4 || interruptor_.FaseAnimacion() <= 0
                         ? 1
                         : interruptor_.FaseAnimacion();
    MostrarFase(fase);
    const InterruptorAutomatico::Tic tic = interruptor_.Tick(ahora, activacion.value_or(QDateTime()));
    if (tic == InterruptorAutomatico::Tic::Iniciar) {
        T_1.stop();
        IniciarAutomatizacion();
        return;
    }
    mensa(QStringLiteral("\r\nEsperando") + QString(interruptor_.FaseAnimacion(), QLatin1Char('.')));
    if (tic == InterruptorAutomatico::Tic::Apagar) {
        T_1.stop();
        PonerInterruptor(false);
        platform::processEvents();
        MostrarFase(1);
        DesactivaFrames(true);
        mensa(QString());
    }
}

void FrmAutomatico::IniciarAutomatizacion()
{
    interruptor_.ComenzarLectura();
    if (isMinimized())
        showNormal();
    lectura_.IniciarAutomatizacion(arbol_, Datos());
    SincronizarMarcas();
}

void FrmAutomatico::ModoOff()
{
    interruptor_.ModoOff();
    PonerInterruptor(false);
    platform::processEvents();
    MostrarFase(1);
    DesactivaFrames(true);
}

void FrmAutomatico::mensa(const QString& texto)
{
    lblmensa->setText(Visible(texto));
    platform::processEvents();
}

void FrmAutomatico::MostrarLog(const QString& texto)
{
    txtLog->setPlainText(Visible(texto));
    txtLog->verticalScrollBar()->setValue(txtLog->verticalScrollBar()->maximum());
}

void FrmAutomatico::MostrarLecturas(const QVector<readings::FilaEnergias>& filas)
{
    ListView1->clear();
    for (const readings::FilaEnergias& f : filas) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, f.clave);
        item->setText(1, f.periodo);
        for (int v = 0; v < readings::kValoresBloque; ++v) {
            item->setText(2 + v, f.valores[v]);
            item->setTextAlignment(2 + v, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    // A text wider than designed widens its column; the window follows its content
    // where the screen has room.
    AnchosLecturas();
}

void FrmAutomatico::closeEvent(QCloseEvent* event)
{
    if (interruptor_.EnMarcha() || lectura_.EnMarcha) {
        event->ignore();
        if (interruptor_.Tag() == QLatin1String("ON"))
            PicBoton_Click();
        return;
    }
    hide();
    if (servicios_.programa.mostrarPrincipal)
        servicios_.programa.mostrarPrincipal();
    event->accept();
    deleteLater();
}

}  // namespace quelvo::autoread
