/*
 * Drives the two load-curve windows. Each FrmCurva builds its controls over an EstadoCurva, runs
 * request plans through an EjecutorPeticiones and passes every answer to the state's decoder, then
 * redraws the boxes, pickers and list from that state. ModeloMuestras and ModeloFechas read the
 * state by reference and keep their own row counts, so new sample rows reach the view in batches.
 * A read runs empezarLectura, one or more Enviando calls, terminarMuestras, then terminarLectura;
 * sorting, exporting and closing wait for a read to end. VentanasCurva creates each window on
 * first opening and hides the main window while one is shown.
 */
#include "readings/curve_window.h"

#include "comms/trace_window.h"
#include "core/key_filter.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "core/window_fit.h"
#include "core/stores.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/steady_slot.h"
#include "readings/curve_export.h"
#include "readings/curve_plans.h"
#include "web/web_window.h"
#include "web/xml_service.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace quelvo::readings {


namespace {

// The summary text that stops Intro before any request is sent.
const QString kError = QStringLiteral("ERROR");

// Widths of the list's columns (pixels; the hidden ones carry keys).
constexpr int kAnchoFecha = 187;
constexpr int kAnchoValor = 253;
constexpr int kAnchoValor3x1 = 320;
constexpr int kAnchoMarca = 100;

// Real time between two takes of new rows by the list view during a read.
constexpr int kMsEntreVistas = 250;

// The pickers' widest range, in UTC like HoraCurva::FechaHora, so a time's fields pass through
// unchanged.
const QDateTime kPrimeraFecha(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
const QDateTime kUltimaFecha(QDate(2099, 12, 31), QTime(23, 59), Qt::UTC);

// Calls `accion` on double-clicks of a widget.
class DobleClic : public QObject {
public:
    // Parented to the widget, so it is deleted together with the widget.
    DobleClic(QWidget* w, std::function<void()> accion) : QObject(w), accion_(std::move(accion))
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick)
            accion_();
        // The event is passed on, so the widget still gets its own double-click.
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> accion_;
};

QPushButton* boton(QWidget* padre, QStyle::StandardPixmap icono)
{
    auto* b = new QPushButton(padre);
    b->setIcon(padre->style()->standardIcon(icono));
    b->setIconSize(QSize(28, 28));
    b->setFixedSize(44, 40);
    return b;
}

}  // namespace

// ----------------------------------------------------------------- ServiciosCurva

void ServiciosCurva::CompletarConPrograma()
{
    // Each service left empty takes the program's default; a service already given is kept.
    programa.CompletarConPrograma();
    if (!programa.mostrarTraza)
        programa.mostrarTraza = [] { comms::MostrarAnalizador(); };
    if (!envio)
        envio = comms::ServiciosEnvio::Programa();
    if (!consultaDns)
        consultaDns = comms::ConsultaDnsPrograma();
    if (!base)
        base = &core::baseDatos();
    if (!serviciosWeb) {
        serviciosWeb = web::ServiciosWeb::Programa();
        // The web services use the same database as the window.
        serviciosWeb->base = base;
    }
    if (!curvasLeidas)
        curvasLeidas = std::make_shared<web::CurvasLeidas>();
    // Set on every call, even for web services given by the caller, so their curve list always
    // comes from this registry.
    serviciosWeb->curvaLeida = [c = curvasLeidas] { return c->Lista(); };
    if (!separadores)
        separadores = [] { return web::SeparadoresConfigurados(core::programa().Configuracion); };
    if (!saliendo)
        saliendo = [] { return core::programa().Saliendo != 0; };
    if (carpeta.isEmpty())
        carpeta = core::programa().RutaApp;
}

// ----------------------------------------------------------------- ModeloMuestras

ModeloMuestras::ModeloMuestras(const EstadoCurva& estado, QObject* parent)
    : QAbstractTableModel(parent), estado_(estado)
{
}

int ModeloMuestras::rowCount(const QModelIndex& parent) const
{
    // Returns the count the view was last told, not the list's size: rows appended to the state
    // stay unseen until Anadidas or Recargar announces them.
    return parent.isValid() ? 0 : filas_;
}

int ModeloMuestras::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return kColumnaMarca + 1;
}

QVariant ModeloMuestras::data(const QModelIndex& index, int role) const
{
    // Both counts are checked because the list may have shrunk before the model is told.
    if (!index.isValid() || index.row() >= filas_ || index.row() >= static_cast<int>(estado_.lista.size()))
        return {};
    if (role == Qt::DisplayRole)
        return estado_.lista[static_cast<std::size_t>(index.row())].Columna(index.column());
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case kColumnaFecha:
            return int(Qt::AlignCenter);
        case kColumnaValor:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return {};
}

QVariant ModeloMuestras::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(estado_.titulos.size()))
        return {};
    if (role == Qt::DisplayRole)
        return estado_.titulos[static_cast<std::size_t>(section)];
    if (role == Qt::TextAlignmentRole)
        return section == kColumnaValor ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignCenter);
    return {};
}

void ModeloMuestras::Recargar()
{
    beginResetModel();
    filas_ = static_cast<int>(estado_.lista.size());
    endResetModel();
    // The titles change with the chosen curve, so the header is refreshed after each reset.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ModeloMuestras::Anadidas()
{
    const int total = static_cast<int>(estado_.lista.size());
    // A shorter list is not reported as removals from the tail; the whole model is reset instead.
    if (total < filas_) {
        Recargar();
        return;
    }
    if (total == filas_)
        return;
    // Only the new tail is inserted. Worked: with 100 rows known and 140 listed, rows 100..139 are
    // inserted.
    beginInsertRows({}, filas_, total - 1);
    filas_ = total;
    endInsertRows();
}

// ----------------------------------------------------------------- ModeloFechas

ModeloFechas::ModeloFechas(const TiemposMuestras& tiempos, QObject* parent)
    : QAbstractListModel(parent), tiempos_(tiempos)
{
}

int ModeloFechas::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : filas_;
}

QVariant ModeloFechas::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= tiempos_.size())
        return {};
    const auto h = tiempos_.Hora(index.row());
    // A position the walk did not reach shows an empty row.
    return h ? h->Texto() : QString();
}

void ModeloFechas::Recargar()
{
    beginResetModel();
    filas_ = tiempos_.size();
    endResetModel();
}

// ----------------------------------------------------------------- FrmCurva

FrmCurva::FrmCurva(ServiciosCurva servicios, QWidget* parent) : FrmCurva(TipoCurva::Ordinaria, std::move(servicios), parent)
{
}

FrmCurva::FrmCurva(TipoCurva tipo, ServiciosCurva servicios, QWidget* parent)
    : QWidget(parent), estado_(tipo), servicios_(std::move(servicios))
{
    setObjectName(tipo == TipoCurva::TresPorUno ? QStringLiteral("FrmCurva3x1") : QStringLiteral("FrmCurva"));
    if (!servicios_.curvasLeidas) {
        // A window of its own is the one opened last.
        servicios_.curvasLeidas = std::make_shared<web::CurvasLeidas>();
        servicios_.curvasLeidas->FijarTipoVentana(tipoVentanaWeb());
    }
    servicios_.CompletarConPrograma();

    // The cancel and busy flags point into the state, so the cancel button, the decoder and the
    // executor share one pair of flags.
    comms::ParametrosEnvio p;
    p.PausaLectura = 100;
    p.PausaEscritura = 1000;
    // The executor keeps a pointer to imei_, which ReiniciarDatosDns resets.
    imei_ = comms::DestinoImei(servicios_.consultaDns);
    p.Imei = &imei_;
    p.VeredictoDecodificador = true;
    p.IndicadorCancelacion = &estado_.CancelarEnvio;
    p.IndicadorOcupado = &estado_.PeticionEnCurso;
    p.TrazaFila = [this](const QString& texto) { log(texto, QString()); };
    // Each run goes to the selected equipment as this window reads it.
    comms::ServiciosEnvio envio = *servicios_.envio;
    // A copy of the program's send services in which only the connection changes; it is taken from
    // equipo() at each run.
    envio.conexion = [this] { return comms::ConexionDeEquipo(equipo()); };
    ejecutor_ = std::make_unique<comms::EjecutorPeticiones>(p, *this, envio);
    operacion_.FijarEjecutor(ejecutor_.get());

    // The ratio read is stored for the equipment selected at that moment.
    estado_.guardarRelacion = [this](qint64 relacion) {
        core::RelacionTransformacion(base(), equipo(), true, relacion);
        // Two rounds of pending events after storing the ratio, as after every store.
        platform::processEvents();
        platform::processEvents();
    };
    estado_.pausa = [](int ms) { platform::pause(ms); };
    // Both pickers start at the program's present time.
    const HoraCurva ahora = HoraCurva::DeFechaHora(servicios_.programa.ahora());
    estado_.inicio = estado_.fin = ahora;

    // The chart page's own service: order 6 reads the window opened last.
    servicioWeb_ = std::make_unique<web::ServicioXml>(*servicios_.serviciosWeb);
    construir();
    Idiomas();

    // Order 6 of the local XML service answers from this window's list.
    servicios_.curvasLeidas->FijarFuente(tipoVentanaWeb(), [this] { return FilasCurvaLeida(estado_); });

    // Form_Load.
    if (!estado_.tresPorUno())
        ListView1_Ini();
    // By this point only the ordinary window has prepared its list; the 3x1 window prepares it
    // when RellenaL1_L3 selects a line.
    platform::processEvents();
    RecargarWeb();
    platform::processEvents();
}

FrmCurva::~FrmCurva()
{
    // The registry drops this window first, so it never calls the lambda that captured a destroyed
    // this.
    servicios_.curvasLeidas->FijarFuente(tipoVentanaWeb(), {});
    // The browser answers through the window's service, and the views read the
    // state through their models: every child goes before the members.
    delete WebBrowser1;
    // If left to ~QWidget, the children would be deleted only after estado_ and servicioWeb_ were
    // already destroyed.
    qDeleteAll(children());
}

int FrmCurva::tipoVentanaWeb() const
{
    return estado_.tresPorUno() ? web::kVentanaCurva3x1 : web::kVentanaCurvaOrdinaria;
}

core::EquipoMostrado FrmCurva::equipo() const
{
    return servicios_.programa.equipo();
}

core::BaseDatosEquipos& FrmCurva::base() const
{
    return *servicios_.base;
}

QString FrmCurva::Texto(int n) const
{
    return servicios_.programa.textos(n);
}

QString FrmCurva::tituloCaja() const
{
    return servicios_.programa.titulo;
}

void FrmCurva::construir()
{
    const bool tres = estado_.tresPorUno();
    resize(1100, 760);
    // The fixed size is then fitted to the screen.
    core::AjustarAPantalla(this);
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(8, 8, 8, 8);
    principal->setSpacing(6);

    LblLisEquip = new QLabel(this);
    QFont negrita = LblLisEquip->font();
    negrita.setBold(true);
    negrita.setPointSizeF(negrita.pointSizeF() * 1.25);
    LblLisEquip->setFont(negrita);
    LblLisEquip->setAlignment(Qt::AlignCenter);
    principal->addWidget(LblLisEquip);
    if (!tres)
        new DobleClic(LblLisEquip, [this] {
            // The trace opens only in manufacturer mode and only when a trace service is set.
            if (servicios_.programa.modoFabricante() && servicios_.programa.mostrarTraza)
                servicios_.programa.mostrarTraza();
        });

    auto* fila = new QHBoxLayout;
    principal->addLayout(fila);

    // Curve choice.
    Frame1[0] = new QGroupBox(this);
    auto* marco0 = new QVBoxLayout(Frame1[0]);
    FraContenedorMagnitud = new QWidget(Frame1[0]);
    auto* contenedor = new QVBoxLayout(FraContenedorMagnitud);
    contenedor->setContentsMargins(0, 0, 0, 0);
    if (tres) {
        CboLinea8421 = new QComboBox(FraContenedorMagnitud);
        contenedor->addWidget(CboLinea8421);
        // Any change of line, whether by the user or by RellenaL1_L3, rebuilds the list.
        connect(CboLinea8421, &QComboBox::currentIndexChanged, this, [this](int) { ListView1_Ini(); });
    } else {
        auto* grupo = new QButtonGroup(this);
        for (int i = 0; i < kMagnitudesCurva; ++i) {
            OpMagnitud[i] = new QRadioButton(FraContenedorMagnitud);
            grupo->addButton(OpMagnitud[i], i);
            contenedor->addWidget(OpMagnitud[i]);
        }
        // Checked before the group is connected, so building the window starts no rebuild.
        OpMagnitud[0]->setChecked(true);
        // The option's checked state chooses, however it was set: a click, the
        // keyboard or the accessibility layer's toggle.
        connect(grupo, &QButtonGroup::idToggled, this, [this](int i, bool marcada) {
            // idToggled also fires for the button that loses its mark; only the newly marked one
            // acts.
            if (!marcada)
                return;
            magnitud_ = i;
            ListView1_Ini();
        });
    }
    contenedor->addStretch();
    marco0->addWidget(FraContenedorMagnitud);
    fila->addWidget(Frame1[0]);

    // Curve information.
    Frame1[1] = new QGroupBox(this);
    auto* marco1 = new QVBoxLayout(Frame1[1]);
    Txt4 = new QPlainTextEdit(Frame1[1]);
    Txt4->setReadOnly(true);
    Txt4->setFrameShape(QFrame::NoFrame);
    Txt4->setLineWrapMode(QPlainTextEdit::NoWrap);
    Txt4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Txt4->setMinimumWidth(230);
    // Tall enough for five text lines, with no scroll bar.
    Txt4->setFixedHeight(Txt4->fontMetrics().lineSpacing() * 5 + 8);
    marco1->addWidget(Txt4);
    fila->addWidget(Frame1[1]);

    // Search range.
    Frame1[2] = new QGroupBox(this);
    auto* marco2 = new QGridLayout(Frame1[2]);
    marco2->addWidget(new QLabel(QStringLiteral("dd/mm/yy hh:mm"), Frame1[2]), 0, 1);
    for (int i : {3, 4}) {
        Label1[i] = new QLabel(Frame1[2]);
        // Label1(3) and Label1(4) go in rows 1 and 2, beside pickers 1 and 0.
        marco2->addWidget(Label1[i], i - 2, 0);
    }
    for (int i : {1, 0}) {
        auto* p = new QDateTimeEdit(Frame1[2]);
        // The pickers use UTC, so HoraCurva::DeFechaHora reads back the same fields they show.
        p->setTimeSpec(Qt::UTC);
        p->setDisplayFormat(QStringLiteral("dd/MM/yy HH:mm"));
        p->setCalendarPopup(true);
        p->setDateTimeRange(kPrimeraFecha, kUltimaFecha);
        DTPickerFechaHora[i] = p;
        marco2->addWidget(p, i == 1 ? 1 : 2, 1);
    }
    fila->addWidget(Frame1[2]);

    // Commands: read over information, cancel over export, then close.
    CmdFichaEquipo[0] = boton(this, QStyle::SP_ArrowDown);
    CmdFichaEquipo[3] = boton(this, QStyle::SP_MessageBoxInformation);
    CmdFichaEquipo[4] = boton(this, QStyle::SP_BrowserStop);
    CmdFichaEquipo[1] = boton(this, QStyle::SP_DialogSaveButton);
    CmdFichaEquipo[2] = boton(this, QStyle::SP_DialogCloseButton);
    CmdFichaEquipo[2]->setToolTip(QStringLiteral("Cancelar"));
    // Two columns: button 0 above button 3, and button 4 above button 1.
    for (auto [arriba, abajo] : {std::pair{0, 3}, {4, 1}}) {
        auto* columna = new QVBoxLayout;
        columna->addWidget(CmdFichaEquipo[arriba]);
        columna->addWidget(CmdFichaEquipo[abajo]);
        columna->addStretch();
        fila->addLayout(columna);
    }
    FraRellena = new QFrame(this);
    fila->addWidget(FraRellena, 1);
    auto* cerrar = new QVBoxLayout;
    cerrar->addWidget(CmdFichaEquipo[2]);
    cerrar->addStretch();
    fila->addLayout(cerrar);
    connect(CmdFichaEquipo[0], &QPushButton::clicked, this, [this] {
        // Check1 sits in the hidden panel and starts checked, so the range read runs unless
        // something unchecks it.
        if (Check1->isChecked())
            Intro();
        else
            Intro2();
    });
    connect(CmdFichaEquipo[1], &QPushButton::clicked, this, &FrmCurva::Exportar);
    connect(CmdFichaEquipo[2], &QPushButton::clicked, this, &FrmCurva::CerrarVentana);
    connect(CmdFichaEquipo[3], &QPushButton::clicked, this, [this] { PedirInfoCurva(false); });
    // Only the flag is raised; the executor reads it through IndicadorCancelacion.
    connect(CmdFichaEquipo[4], &QPushButton::clicked, this, [this] { estado_.CancelarEnvio = true; });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        // During a read the close button is disabled, so Escape does nothing then either.
        if (CmdFichaEquipo[2]->isEnabled())
            CmdFichaEquipo[2]->click();
    });

    LblMensa = new QLabel(this);
    LblMensa->setFrameShape(QFrame::Panel);
    LblMensa->setFrameShadow(QFrame::Sunken);
    LblMensa->setAlignment(Qt::AlignCenter);
    LblMensa->setMinimumHeight(LblMensa->fontMetrics().height() + 6);
    principal->addWidget(new platform::HuecoFijo(LblMensa));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setVisible(false);
    principal->addWidget(new platform::HuecoFijo(ProgressBar1));

    // The sample list and, below it, the chart with its mask, sharing the height.
    ListView1 = new QTreeView(this);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAlternatingRowColors(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    modelo_ = new ModeloMuestras(estado_, this);
    ListView1->setModel(modelo_);
    // Only the ordinary window sorts on header clicks.
    ListView1->header()->setSectionsClickable(!tres);
    ListView1->header()->setStretchLastSection(false);
    if (!tres)
        connect(ListView1->header(), &QHeaderView::sectionClicked, this, &FrmCurva::ListView1_ColumnClick);
    principal->addWidget(ListView1, 1);

    auto* grafica = new QWidget(this);
    auto* capas = new QGridLayout(grafica);
    capas->setContentsMargins(0, 0, 0, 0);
    // Without a browser, RecargarWeb simulates the page load.
    if (servicios_.conNavegador) {
        WebBrowser1 = web::NavegadorEsquemaWeb(grafica, servicios_.carpeta, *servicioWeb_);
        connect(WebBrowser1, &QWebEngineView::loadFinished, this, [this](bool) {
            WebBrowser1_DocumentComplete();
            emit paginaCargada();
        });
        capas->addWidget(WebBrowser1, 0, 0);
    }
    // The mask shares the browser's grid cell and is raised over it to hide the chart.
    PicMascara = new QWidget(grafica);
    PicMascara->setAutoFillBackground(true);
    capas->addWidget(PicMascara, 0, 0);
    PicMascara->raise();
    principal->addWidget(grafica, 1);

    // The hidden panel: state kept in controls, never shown.
    Frame1[3] = new QGroupBox(this);
    Frame1[3]->setVisible(false);
    Frame1[3]->setEnabled(false);
    auto* oculto = new QGridLayout(Frame1[3]);
    auto* periodos = new QButtonGroup(Frame1[3]);
    for (int i = 0; i < 4; ++i) {
        OpPeriodo[i] = new QRadioButton(Frame1[3]);
        periodos->addButton(OpPeriodo[i], i);
        oculto->addWidget(OpPeriodo[i], 0, i);
    }
    for (int i = 0; i < 4; ++i) {
        Txt[i] = new QLineEdit(Frame1[3]);
        oculto->addWidget(Txt[i], 1, i);
    }
    for (int i = 0; i < 3; ++i) {
        Label1[i] = new QLabel(Frame1[3]);
        oculto->addWidget(Label1[i], 2, i);
    }
    // The requested sample count: 100 to start with, five characters at most, and digits only in
    // the ordinary window.
    TxtNumMuestras = new QLineEdit(QStringLiteral("100"), Frame1[3]);
    TxtNumMuestras->setMaxLength(5);
    if (!tres)
        core::AplicarFiltroTeclas(TxtNumMuestras, core::kFiltroDigitos);
    oculto->addWidget(TxtNumMuestras, 3, 0);
    Check1 = new QCheckBox(Frame1[3]);
    Check1->setChecked(true);
    oculto->addWidget(Check1, 3, 1);
    LstCambiosFecha = new QListView(Frame1[3]);
    modeloCambios_ = new QStringListModel(this);
    LstCambiosFecha->setModel(modeloCambios_);
    oculto->addWidget(LstCambiosFecha, 4, 0, 1, 2);
    LstFechasRegistros = new QListView(Frame1[3]);
    LstFechasRegistros->setUniformItemSizes(true);
    modeloFechas_ = new ModeloFechas(estado_.LstFechasRegistros, this);
    LstFechasRegistros->setModel(modeloFechas_);
    oculto->addWidget(LstFechasRegistros, 4, 2, 1, 2);
    principal->addWidget(Frame1[3]);

    // The controls start from the state's initial values.
    mostrarEstado();
}

void FrmCurva::Idiomas()
{
    const bool tres = estado_.tresPorUno();
    LblLisEquip->setText(Texto(120));
    Frame1[0]->setTitle(Texto(tres ? 167 : 121));
    Frame1[1]->setTitle(Texto(122));
    Frame1[2]->setTitle(Texto(556));
    if (!tres)
        for (int i = 0; i < kMagnitudesCurva; ++i)
            OpMagnitud[i]->setText(Texto(123 + i));
    // OpPeriodo(i) takes the i-th of these texts.
    const int periodos[4] = {127, 128, 129, 466};
    for (int i = 0; i < 4; ++i)
        OpPeriodo[i]->setText(Texto(periodos[i]));
    for (int i = 0; i < 3; ++i)
        Label1[i]->setText(Texto(130 + i));
    Label1[3]->setText(Texto(541) + QStringLiteral(" :"));
    Label1[4]->setText(Texto(542) + QStringLiteral(" :"));
    // Tool tips are padded with one space on each side.
    auto consejo = [this](int n) { return u' ' + Texto(n) + u' '; };
    CmdFichaEquipo[0]->setToolTip(consejo(133));
    CmdFichaEquipo[1]->setToolTip(consejo(134));
    CmdFichaEquipo[3]->setToolTip(consejo(135));
    CmdFichaEquipo[4]->setToolTip(consejo(136));
}

// ----------------------------------------------------------------- State shown

void FrmCurva::mostrarEstado()
{
    // Each box is written only when its text differs, so a refresh at every answer leaves
    // unchanged boxes alone.
    for (int i = 0; i < 4; ++i)
        if (Txt[i]->text() != estado_.Txt[i])
            Txt[i]->setText(estado_.Txt[i]);
    // The summary's lines end with CR LF; the box shows them without the last end.
    QString resumen = estado_.Txt[4];
    // Worked: a summary "a\r\nb\r\n" shows as "a\nb".
    resumen.remove(u'\r');
    if (resumen.endsWith(u'\n'))
        resumen.chop(1);
    if (Txt4->toPlainText() != resumen)
        Txt4->setPlainText(resumen);
    // No option marked: the group must let go of its checked button first.
    auto* grupo = OpPeriodo[0]->group();
    grupo->setExclusive(false);
    for (int i = 0; i < 4; ++i)
        OpPeriodo[i]->setChecked(i == estado_.opcionPeriodo);
    // Exclusive again once the marks are set.
    grupo->setExclusive(true);
    // Without a latest date from the header, the pickers reach 31/12/2099 23:59.
    const QDateTime maximo = estado_.maximo ? estado_.maximo->FechaHora() : kUltimaFecha;
    // A meter whose clock restarted at 01/01/00 stamps its older samples in 1999:
    // the range reaches them too, so a read lists them and the store says how many
    // it left out.
    QDateTime minimo = kPrimeraFecha;
    if (const auto antigua = estado_.LstFechasRegistros.MasAntigua())
        minimo = std::min(minimo, antigua->FechaHora());
    for (int i : {0, 1}) {
        QDateTimeEdit* p = DTPickerFechaHora[i];
        p->setMaximumDateTime(maximo);
        p->setMinimumDateTime(minimo);
        // The value is set after the bounds, so Qt clamps it into the new range; picker 0 holds
        // the end and picker 1 the start.
        p->setDateTime((i == 0 ? estado_.fin : estado_.inicio).FechaHora());
        p->setToolTip(estado_.consejoPickers);
    }
}

void FrmCurva::mostrarListas()
{
    modeloCambios_->setStringList(estado_.LstCambiosFecha);
    // The time list is rebuilt in place, so its model only needs a reset.
    modeloFechas_->Recargar();
}

void FrmCurva::leerSelectores()
{
    // Picker 1 is the start and picker 0 is the end.
    estado_.inicio = HoraCurva::DeFechaHora(DTPickerFechaHora[1]->dateTime());
    estado_.fin = HoraCurva::DeFechaHora(DTPickerFechaHora[0]->dateTime());
}

// ----------------------------------------------------------------- Operations

int FrmCurva::CurvaElegida() const
{
    if (estado_.tresPorUno())
        return std::max(0, CboLinea8421->currentIndex());
    return magnitud_;
}

void FrmCurva::ListView1_Ini()
{
    const int modelo = equipo().Modelo;
    // The mask covers the chart until new samples are drawn.
    MascaraOnOff(true);
    if (estado_.tresPorUno())
        estado_.PrepararLista(modelo, CurvaElegida(), CboLinea8421->currentText());
    else
        estado_.PrepararLista(modelo, magnitud_);
    modelo_->Recargar();
    // The raw-word and key columns stay hidden; the value column is wider in the 3x1 window.
    ListView1->setColumnHidden(kColumnaBruto, true);
    ListView1->setColumnHidden(kColumnaClave, true);
    ListView1->setColumnWidth(kColumnaFecha, kAnchoFecha);
    ListView1->setColumnWidth(kColumnaValor, estado_.tresPorUno() ? kAnchoValor3x1 : kAnchoValor);
    ListView1->setColumnWidth(kColumnaMarca, kAnchoMarca);
    // The fresh list is sorted newest first and shows no arrow.
    ListView1->header()->setSortIndicatorShown(false);
}

void FrmCurva::OnOffBotonesEtiquetas(bool habilitar)
{
    // Buttons 0..3 follow the flag, and that includes the close button.
    for (int i = 0; i <= 3; ++i)
        CmdFichaEquipo[i]->setEnabled(habilitar);
    FraContenedorMagnitud->setEnabled(habilitar);
    Frame1[2]->setEnabled(habilitar);
    // Made read-only rather than disabled, so the number stays readable.
    TxtNumMuestras->setReadOnly(!habilitar);
    // The cancel button stays enabled in both states, so a run can always be stopped.
    CmdFichaEquipo[4]->setEnabled(true);
}

void FrmCurva::ResetInfoCurva()
{
    estado_.ResetInfoCurva();
    mostrarEstado();
}

void FrmCurva::ReiniciarDatosDns()
{
    imei_.Reiniciar();
}

void FrmCurva::mensa(const QString& texto, int ms)
{
    LblMensa->setText(texto);
    // With ms > 0 the text shows for that long and then clears; with 0 it stays.
    if (ms > 0) {
        PausaC(ms);
        LblMensa->clear();
    }
    platform::processEvents();
}

void FrmCurva::mensa(const QString& texto)
{
    mensa(texto, 0);
}

void FrmCurva::PausaC(int ms)
{
    platform::pause(ms);
}

void FrmCurva::log(const QString& texto, const QString& direccion)
{
    // The 3x1 window keeps no log.
    if (estado_.tresPorUno())
        return;
    TxtLog += direccion + texto + QStringLiteral("\r\n");
    // Once past kMaxLog characters, only the last kLogRecortado are kept.
    if (TxtLog.size() > kMaxLog)
        TxtLog = TxtLog.right(kLogRecortado);
}

void FrmCurva::OrdenarPorFecha()
{
    estado_.OrdenarPorFecha();
    modelo_->Recargar();
    // Oldest-first order belongs to no column, so no arrow is shown.
    if (!estado_.tresPorUno())
        ListView1->header()->setSortIndicatorShown(false);
    platform::processEvents();
}

void FrmCurva::fijarFlecha(int columna, bool mostrar)
{
    ListView1->header()->setSortIndicatorShown(mostrar);
    // The arrow follows the direction ClicColumna just chose.
    if (mostrar)
        ListView1->header()->setSortIndicator(columna, estado_.descendente ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void FrmCurva::ListView1_ColumnClick(int columna)
{
    // The read sorts and stores the list itself; a click meanwhile would reorder it
    // between the two.
    if (estado_.tresPorUno() || Leyendo())
        return;
    estado_.ClicColumna(columna);
    modelo_->Recargar();
    fijarFlecha(columna, true);
}

void FrmCurva::ListView1Reset()
{
    estado_.lista.clear();
    modelo_->Recargar();
    MascaraOnOff(true);
}

void FrmCurva::RecargarWeb()
{
    if (WebBrowser1) {
        // The chart page's load ends in loadFinished, which lifts the mask when asked to.
        WebBrowser1->setUrl(QUrl(kPaginaCurva));
        return;
    }
    // Without a browser the page "loads" at once.
    QTimer::singleShot(0, this, [this] {
        WebBrowser1_DocumentComplete();
        emit paginaCargada();
    });
}

void FrmCurva::MascaraOnOff(bool mostrar)
{
    PicMascara->setVisible(mostrar);
    if (mostrar)
        PicMascara->raise();
}

void FrmCurva::WebBrowser1_DocumentComplete()
{
    // Only a load requested by a finished range read lifts the mask; clearing the flag leaves the
    // mask in place on later loads.
    if (!estado_.QuitarMascara)
        return;
    estado_.QuitarMascara = false;
    MascaraOnOff(false);
}

QString FrmCurva::Web_SolicitarCurvaCargasLeida() const
{
    // Gives the same rows the registry's source gives for order 6.
    return web::Web_SolicitarCurvaCargasLeida(FilasCurvaLeida(estado_));
}

void FrmCurva::Progreso(int valor, int maximo, bool visible)
{
    ProgressBar1->setMaximum(maximo);
    ProgressBar1->setValue(valor);
    ProgressBar1->setVisible(visible);
}

bool FrmCurva::Enviando(const comms::TablaPeticiones& tabla)
{
    return ejecutor_->Enviando(tabla);
}

bool FrmCurva::presenta_Datos(int IdRespuesta, const QByteArray& datos)
{
    const DecisionDecodificador d = estado_.presenta_Datos(IdRespuesta, datos, equipo().Modelo,
                                                           HoraCurva::DeFechaHora(servicios_.programa.ahora()));
    // The box appears before the refusal reaches the executor.
    if (!d.mensaje.isEmpty())
        platform::showMessage(platform::BoxIcon::Critical, tituloCaja(), d.mensaje, this);
    // Answers carrying sample words only append rows; every other answer refreshes the boxes and
    // lists.
    const bool muestras = IdRespuesta == EtiquetaNumero(EtiquetaCurva::MuestrasLista) ||
                          IdRespuesta == EtiquetaNumero(EtiquetaCurva::MuestrasCalculadas);
    if (muestras) {
        // The view takes the new rows a few times a second, not at every answer:
        // each take lays out the whole list again.
        if (!vistaAlDia_.isValid() || vistaAlDia_.elapsed() >= kMsEntreVistas) {
            modelo_->Anadidas();
            vistaAlDia_.start();
        }
    } else {
        mostrarEstado();
        mostrarListas();
    }
    // The state's verdict decides whether the executor carries on.
    return d.acepta;
}

// ----------------------------------------------------------------- Reads

bool FrmCurva::PedirInfoCurva(bool LeerCambios)
{
    empezarLectura();
    estado_.RelacionCurva = 1;
    const core::EquipoMostrado e = equipo();
    const PlanCurva plan = PlanCabecera(tipo(), e.Modelo);

    // A kind-5 meter is looked up before the first run.
    bool bien = Enviando(plan);
    // Without LeerCambios, the sample times are rebuilt with the change times already held.
    if (bien && !LeerCambios) {
        estado_.CurvaCargasCalculoDeRegistros();
    } else if (bien) {
        // Cleared before the request, so an empty list afterwards means no change row came.
        estado_.LstCambiosFecha.clear();
        bien = Enviando(PlanCambios());
        if (bien) {
            estado_.ResetearRegistroFechasDeCambio();
            // A successful run that brought no change row still counts as a failure and is shown
            // in a box.
            if (estado_.LstCambiosFecha.isEmpty()) {
                bien = false;
                platform::showMessage(platform::BoxIcon::Critical, tituloCaja(),
                                      QStringLiteral("ERROR ") + Texto(253), this);
            } else {
                estado_.CurvaCargasCalculoDeRegistros();
                // The start picker moves to the oldest sample that has a time.
                if (const auto antigua = estado_.LstFechasRegistros.MasAntigua())
                    estado_.inicio = *antigua;
            }
        }
    }
    mostrarEstado();
    mostrarListas();
    // Reached on every outcome, so the buttons are always enabled again.
    terminarLectura();
    return bien;
}

void FrmCurva::Intro()
{
    // A range read needs the change times, a summary other than ERROR and a start no later than
    // the end; each failed check shows a box and sends nothing.
    if (estado_.LstCambiosFecha.isEmpty()) {
        platform::showMessage(platform::BoxIcon::Critical, tituloCaja(), QStringLiteral("Error ") + Texto(253), this);
        return;
    }
    if (estado_.Txt[4] == kError) {
        platform::showMessage(platform::BoxIcon::Critical, tituloCaja(), Texto(544), this);
        return;
    }
    leerSelectores();
    if (estado_.inicio > estado_.fin) {
        platform::showMessage(platform::BoxIcon::Critical, tituloCaja(),
                              Texto(543) + core::kSaltoLinea + QStringLiteral("  ") + Texto(542) +
                                  QStringLiteral(" < ") + Texto(541),
                              this);
        return;
    }
    empezarLectura();
    // The range is turned into positions using the sample times from this header.
    if (Enviando(PlanCabeceraMuestras(EtiquetaCurva::CabeceraFechas))) {
        const RangoMuestras r =
            ReajustandoFechasDeBusqueda(estado_.inicio, estado_.fin, estado_.PeriodoCurva, estado_.LstFechasRegistros);
        estado_.inicio = r.inicio;
        estado_.fin = r.fin;
        mostrarEstado();
        // The positions become registers in the chosen curve's bank.
        const TramoRegistros t = RegistrosRango(CurvaElegida(), r.RegI, r.RegF);
        estado_.IndiceMuestra = r.RegI;
        const bool completa = Enviando(PlanMuestras(t.primero, t.ultimo, EtiquetaCurva::MuestrasLista));
        // The count asked for is the number of registers in the span.
        const QString final = terminarMuestras(completa, t.ultimo - t.primero + 1);
        // The mask comes off when the chart page reloaded below finishes loading.
        estado_.QuitarMascara = true;
        RecargarWeb();
        mensa(final, 0);
    }
    terminarLectura();
}

void FrmCurva::Intro2()
{
    const double pedidas = core::ValorNumerico(TxtNumMuestras->text());
    // Checked before anything is sent; the count must lie in 1..kCapacidadMaxima.
    if (pedidas < 1 || pedidas > kCapacidadMaxima) {
        platform::showMessage(platform::BoxIcon::Critical, tituloCaja(),
                              QStringLiteral("Error en el número de muestras ( 1 - 9000 )"), this);
        return;
    }
    // A fractional count is truncated.
    int n = static_cast<int>(pedidas);
    empezarLectura();
    if (Enviando(PlanCabeceraMuestras(EtiquetaCurva::Cabecera))) {
        // A count above the capacity reads nothing; the box names the samples available, the
        // smaller of recorded and capacity.
        if (n > estado_.CapacidadCurva) {
            platform::showMessage(platform::BoxIcon::Critical, tituloCaja(),
                                  Texto(175) + QString::number(std::min(estado_.MuestrasRegistradas,
                                                                              estado_.CapacidadCurva)) +
                                      QStringLiteral(" )"),
                                  this);
        } else {
            if (n > estado_.MuestrasRegistradas) {
                // Worked: asking for 100 with 60 recorded reads 60, and the box shows 60.
                n = estado_.MuestrasRegistradas;
                TxtNumMuestras->setText(QString::number(n));
            }
            const TramoRegistros t =
                RegistrosUltimas(CurvaElegida(), n, estado_.MuestrasRegistradas, estado_.CapacidadCurva);
            estado_.IndiceMuestra = n - 1;
            const bool completa = Enviando(PlanMuestras(t.primero, t.ultimo, EtiquetaCurva::MuestrasCalculadas));
            const QString final = terminarMuestras(completa, n);
            // Unlike Intro, the mask comes off at once rather than when the page loads.
            MascaraOnOff(false);
            RecargarWeb();
            mensa(final, 0);
        }
    }
    terminarLectura();
}

QString FrmCurva::ordenarYGuardar()
{
    mensa(Texto(173), 0);
    // A complete read is sorted newest first before it is stored.
    estado_.OrdenarNuevasPrimero();
    modelo_->Recargar();
    mensa(Texto(174), 0);
    return guardarLista();
}

QString FrmCurva::terminarMuestras(bool completa, int pedidas)
{
    if (completa)
        return ordenarYGuardar();
    // Nothing of a read that stopped is stored; what came is shown as a whole
    // read's rows are, so the chart runs forward in time.
    estado_.OrdenarNuevasPrimero();
    modelo_->Recargar();
    return TextoLecturaDetenida(static_cast<int>(estado_.lista.size()), pedidas);
}

QString FrmCurva::guardarLista()
{
    const qint64 id = core::ValorEntero(equipo().IdEquipo);
    // The final text is built from the anterioresA2000 count of this stored set.
    const MuestrasParaAlmacen almacen = MuestrasAlmacen(estado_);
    const core::ResultadoBaseDatos r = core::GuardarCurvaCargas(base().db(), id, CurvaElegida(), almacen.muestras);
    if (!r) {
        // A failed store changes nothing: the samples stay listed, and the box and
        // the status line say they were not kept.
        const QString aviso = Texto(core::kTextoAlmacenFallido);
        mensa(aviso, 0);
        platform::showMessage(platform::BoxIcon::Critical, tituloCaja(), core::TextoConMotivo(aviso, *r.error), this);
        return aviso;
    }
    return TextoMuestrasOmitidas(almacen.anterioresA2000);
}

void FrmCurva::Exportar()
{
    // Refused during a read, since an export would reorder the list while rows arrive.
    if (Leyendo())
        return;
    // The bar's maximum is kept at least 1, and the bar hides once valor reaches maximo; the last
    // callback sorts the list oldest first for the export.
    ExportarCurva(
        estado_, equipo().Descripcion, servicios_.separadores(), this,
        [this](int valor, int maximo) {
            ProgressBar1->setMaximum(std::max(1, maximo));
            ProgressBar1->setValue(valor);
            ProgressBar1->setVisible(valor < maximo);
            platform::processEvents();  // the export's progress is drawn as it goes
        },
        [this] { OrdenarPorFecha(); });
    ProgressBar1->setVisible(false);
    // The model resets after the export so the view matches the list order.
    modelo_->Recargar();
}

// ----------------------------------------------------------------- Closing

void FrmCurva::empezarLectura()
{
    operacion_.Empezar();
    // The pickers are read before ResetInfoCurva, whose mostrarEstado writes the state's times
    // back into them; the other order would lose the user's edits.
    leerSelectores();
    OnOffBotonesEtiquetas(false);
    // The boxes are cleared and the list is emptied for the chosen curve before any answer
    // arrives.
    ResetInfoCurva();
    ListView1_Ini();
    if (!estado_.tresPorUno())
        TxtLog.clear();
}

void FrmCurva::terminarLectura()
{
    // Rows held back by the quarter-second limit are added now; the timer is invalidated so the
    // next read's first rows show at once.
    modelo_->Anadidas();
    vistaAlDia_.invalidate();
    OnOffBotonesEtiquetas(true);
    // A close asked for during the read closes now.
    operacion_.Terminar();
}

void FrmCurva::ocultar()
{
    hide();
    // Events run between hiding this window and showing the main one.
    platform::processEvents();
    if (servicios_.programa.mostrarPrincipal)
        servicios_.programa.mostrarPrincipal();
}

void FrmCurva::CerrarVentana()
{
    // The close button does nothing while a run is in progress.
    if (estado_.PeticionEnCurso || Leyendo())
        return;
    ResetInfoCurva();
    ReiniciarDatosDns();
    ocultar();
}

void FrmCurva::closeEvent(QCloseEvent* e)
{
    if (servicios_.saliendo()) {
        // The program ends: a run in progress stops after its current request.
        estado_.CancelarEnvio = true;
        e->accept();
        return;
    }
    // Ignored: the window is hidden rather than destroyed, and VentanasCurva reuses it.
    e->ignore();
    // During a read it stops first; the window closes once the read has ended.
    const auto cerrar = [this] {
        ReiniciarDatosDns();
        ocultar();
    };
    if (operacion_.PedirCierre(cerrar))
        cerrar();
}

void FrmCurva::hideEvent(QHideEvent* e)
{
    // A hide by the window system, such as a minimise, keeps the address; any other hide resets
    // it.
    QWidget::hideEvent(e);
    // Hidden for whatever reason: the next opening looks the address up again.
    if (!e->spontaneous())
        ReiniciarDatosDns();
}

// ----------------------------------------------------------------- FrmCurva3x1

FrmCurva3x1::FrmCurva3x1(ServiciosCurva servicios, QWidget* parent)
    : FrmCurva(TipoCurva::TresPorUno, std::move(servicios), parent)
{
}

void FrmCurva3x1::RellenaL1_L3()
{
    const core::EquipoMostrado e = equipo();
    {
        // Signals are blocked so that clearing and refilling the combo start no rebuild.
        const QSignalBlocker bloqueo(CboLinea8421);
        CboLinea8421->clear();
        for (const QString& linea : e.Lineas)
            CboLinea8421->addItem(u' ' + linea);
        CboLinea8421->setCurrentIndex(-1);
    }
    // Selecting line L1 rebuilds the list, at every opening.
    CboLinea8421->setCurrentIndex(0);
}

// ----------------------------------------------------------------- VentanasCurva

VentanasCurva::VentanasCurva(ServiciosCurva servicios, QWidget* principal)
    : QObject(principal), servicios_(std::move(servicios)), principal_(principal)
{
    // Completed once: both windows report to the same list registry.
    servicios_.CompletarConPrograma();
    // A default that shows the main window as long as it still exists.
    if (!servicios_.programa.mostrarPrincipal)
        servicios_.programa.mostrarPrincipal = [this] {
            if (principal_)
                principal_->show();
        };
}

VentanasCurva::~VentanasCurva()
{
    delete ordinaria_.data();
    delete tresPorUno_.data();
}

FrmCurva* VentanasCurva::ventana(bool tresPorUno, bool crear)
{
    if (tresPorUno) {
        // Each window is made on its first opening and reused afterwards.
        if (!tresPorUno_ && crear)
            tresPorUno_ = new FrmCurva3x1(servicios_);
        return tresPorUno_.data();
    }
    if (!ordinaria_ && crear)
        ordinaria_ = new FrmCurva(servicios_);
    return ordinaria_.data();
}

void VentanasCurva::Abrir(bool tresPorUno)
{
    // The registry learns which window opened last before that window is made or shown.
    servicios_.curvasLeidas->FijarTipoVentana(tresPorUno ? web::kVentanaCurva3x1 : web::kVentanaCurvaOrdinaria);
    FrmCurva* w = ventana(tresPorUno, true);
    const core::EquipoMostrado e = servicios_.programa.equipo();
    w->setWindowTitle(QStringLiteral("  ") + servicios_.programa.textos(47) + u' ' + e.Descripcion);
    if (tresPorUno)
        static_cast<FrmCurva3x1*>(w)->RellenaL1_L3();
    w->show();
    w->raise();
    // The main window is hidden while a curve window is open.
    if (principal_)
        principal_->hide();
    // The header and change times are read at once; on failure the curve window hides and the main
    // window comes back.
    if (!w->PedirInfoCurva(true)) {
        w->hide();
        if (principal_)
            principal_->show();
    }
}

}  // namespace quelvo::readings
