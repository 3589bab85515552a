#include "readings/energy_window.h"

#include "comms/trace_window.h"
#include "core/file_dialog.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/program_state.h"
#include "core/stores.h"
#include "core/window_fit.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/steady_slot.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quelvo::readings {


namespace {

constexpr int kColumnas = 7;
constexpr int kColumnaClave = 0;
constexpr int kColumnaPeriodo = 1;
constexpr int kFlechaAscendente = 1;
constexpr int kFlechaDescendente = 2;
// Widths of columns 1..6 in pixels (1820, 3100 and 2800 twips): the period's,
// and what the value columns ask for at least (a longer title asks for more).
constexpr std::array<int, kColumnas> kAnchos{0, 121, 207, 187, 187, 187, 187};

comms::ParametrosEnvio parametros(FrmEnergias* v, int* modeloRun, const bool* leyendoEnergias)
{
    comms::ParametrosEnvio p;
    p.PausaLectura = 10;
    p.PausaEscritura = 1000;
    p.IndicadorCancelacion = &v->CancelarEnvio;
    p.IndicadorOcupado = &v->PeticionEnCurso;
    p.Imei = &v->Imei;
    p.PasoPrevio = [modeloRun, leyendoEnergias]() -> std::optional<comms::FilaPeticion> {
        if (!*leyendoEnergias)
            return std::nullopt;
        return FilaRelacionEnergias(*modeloRun);
    };
    return p;
}

// Width a shown column asks for: its design width, or its title's when that is
// wider, so the line, magnitude, tariff and unit all show.
int anchoColumna(const QTreeWidget* lista, int columna)
{
    const int ancho = kAnchos[static_cast<std::size_t>(columna)];
    return columna == kColumnaClave ? ancho : std::max(ancho, lista->header()->sectionSizeHint(columna));
}

// The energy list asks for room for all its columns and months, a vertical scroll
// bar included, so the window opens with every column and title whole where the
// screen allows.
class ListaEnergias : public QTreeWidget {
public:
    // Writes texts into items the list holds (`escribir`) without a layout and a
    // repaint for every text: the model keeps its change signals while it writes,
    // and the row `fila` (the whole list for nullptr) is repainted once, at the
    // next paint. Texts change no row's place or height (one line each, rows of
    // one height, columns whose widths do not follow their texts), so nothing
    // needs laying out again.
    template <typename F>
    void EscribirJuntos(F&& escribir, const QTreeWidgetItem* fila = nullptr)
    {
        {
            const QSignalBlocker bloqueo(model());
            escribir();
        }
        if (fila)
            viewport()->update(visualItemRect(fila));
        else
            viewport()->update();
    }

    QSize sizeHint() const override
    {
        // The value columns share their room equally: each as much as the widest asks.
        int valor = 0;
        for (int c = kColumnaPeriodo + 1; c < columnCount(); ++c)
            valor = std::max(valor, anchoColumna(this, c));
        const int columnas = anchoColumna(this, kColumnaPeriodo) + (columnCount() - kColumnaPeriodo - 1) * valor;
        const int marco = 2 * frameWidth();
        const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const int fila = topLevelItemCount() > 0 ? indexRowSizeHint(model()->index(0, kColumnaPeriodo)) : 0;
        return {columnas + marco + barra, header()->sizeHint().height() + kMesesEnergia * fila + marco};
    }
};

}  // namespace

ServiciosEnergias ServiciosEnergias::Programa()
{
    ServiciosEnergias s;
    s.programa = core::ServiciosVentana::Programa();
    s.envio = comms::ServiciosEnvio::Programa();
    s.consultarDns = comms::ConsultaDnsPrograma();
    s.guardarRelacion = [](qint64 relacion) { core::RelacionTransformacion(true, relacion); };
    s.guardarAcumulados = [](int codigo, const QVector<core::FilaAcumulados>& filas) {
        return core::GuardarAcumulados(codigo, filas);
    };
    s.configuracion = [] { return core::programa().Configuracion; };
    s.programa.mostrarTraza = [] { comms::MostrarAnalizador(); };
    s.programa.mostrarPrincipal = [] {};
    s.saliendo = [] { return core::programa().Saliendo != 0; };
    return s;
}

static_assert(kColumnas == 2 + kValoresBloque);

FrmEnergias::FrmEnergias(ServiciosEnergias servicios, QWidget* parent)
    : QWidget(parent),
      servicios_(std::move(servicios)),
      ejecutor_(parametros(this, &modeloRun_, &leyendoEnergias_), *this, servicios_.envio)
{
    setObjectName(QStringLiteral("FrmEnergias"));
    construir();
    Idiomas();
    Imei = comms::DestinoImei(servicios_.consultarDns);
}

FrmEnergias::~FrmEnergias() = default;

void FrmEnergias::construir()
{
    flechaArriba_ = style()->standardIcon(QStyle::SP_ArrowUp);
    flechaAbajo_ = style()->standardIcon(QStyle::SP_ArrowDown);

    auto boton = [this](int indice, QStyle::StandardPixmap imagen) {
        auto* b = new QPushButton;
        b->setObjectName(QStringLiteral("CmdFichaEquipo_%1").arg(indice));
        b->setIcon(style()->standardIcon(imagen));
        b->setIconSize(QSize(24, 24));
        CmdFichaEquipo[indice] = b;
        connect(b, &QPushButton::clicked, this, [this, indice] { CmdFichaEquipo_Click(indice); });
        return b;
    };
    boton(kCerrar, QStyle::SP_DialogCloseButton);
    boton(kLeer, QStyle::SP_BrowserReload);
    boton(kExportar, QStyle::SP_DialogSaveButton);
    boton(kCancelar, QStyle::SP_BrowserStop);

    LblLisEquip = new QLabel;
    LblLisEquip->setAlignment(Qt::AlignCenter);
    QFont negrita = LblLisEquip->font();
    negrita.setBold(true);
    LblLisEquip->setFont(negrita);
    LblLisEquip->installEventFilter(this);

    Label1[0] = new QLabel;
    CboMagnitud = new QComboBox;
    CboMagnitud->setObjectName(QStringLiteral("CboMagnitud"));
    CboLinea8421 = new QComboBox;
    CboLinea8421->setObjectName(QStringLiteral("CboLinea8421"));
    // Any new choice rebuilds the list (the values shown are dropped).
    connect(CboMagnitud, &QComboBox::currentIndexChanged, this, [this] { ListView1_Ini(); });
    connect(CboLinea8421, &QComboBox::currentIndexChanged, this, [this] { ListView1_Ini(); });

    LblMensa = new QLabel;
    LblMensa->setFrameShape(QFrame::Box);
    LblMensa->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setVisible(false);

    ListView1 = new ListaEnergias;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSortIndicatorShown(false);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int columna) { ListView1_ColumnClick(columna); });

    Frame2 = new QFrame;
    auto* marco = new QVBoxLayout(Frame2);
    auto* cabecera = new QHBoxLayout;
    cabecera->addWidget(CmdFichaEquipo[kCerrar]);
    cabecera->addWidget(LblLisEquip, 1);
    marco->addLayout(cabecera);
    auto* elecciones = new QHBoxLayout;
    elecciones->addWidget(Label1[0]);
    elecciones->addWidget(CboMagnitud, 1);
    elecciones->addWidget(CmdFichaEquipo[kLeer]);
    elecciones->addWidget(CmdFichaEquipo[kExportar]);
    elecciones->addWidget(CmdFichaEquipo[kCancelar]);
    elecciones->addWidget(CboLinea8421, 1);
    marco->addLayout(elecciones);
    // The status line and the progress bar change before every request of a
    // read: their places keep their size, so the window is not laid out again.
    marco->addWidget(new platform::HuecoFijo(LblMensa));
    marco->addWidget(new platform::HuecoFijo(ProgressBar1));
    marco->addWidget(ListView1, 1);

    auto* principal = new QVBoxLayout(this);
    principal->addWidget(Frame2);
    // Each showing keeps it within the screen's free area.
    core::AjustarAPantalla(this);
}

QString FrmEnergias::Texto(int n) const
{
    return servicios_.programa.textos(n);
}

void FrmEnergias::Idiomas()
{
    LblLisEquip->setText(Texto(137));
    const std::pair<int, int> consejos[] = {{kLeer, 138}, {kExportar, 139}, {kCancelar, 140}};
    for (const auto& [boton, texto] : consejos)
        CmdFichaEquipo[boton]->setToolTip(QLatin1Char(' ') + Texto(texto) + QLatin1Char(' '));
    Label1[0]->setText(Texto(141));
    const QSignalBlocker bloqueo(CboMagnitud);
    CboMagnitud->clear();
    for (int m = 0; m < kMagnitudesEnergia; ++m)
        CboMagnitud->addItem(TextoMagnitud(m));
    CboMagnitud->setCurrentIndex(-1);
}

void FrmEnergias::Abrir()
{
    // Each opening lays the list out afresh and fits the window to it.
    titulos_.clear();
    const core::EquipoMostrado e = servicios_.programa.equipo();
    setWindowTitle(QStringLiteral("  ") + Texto(46) + QLatin1Char(' ') + e.Descripcion);
    RellenaL1_L3();
    show();
    raise();
    {
        const QSignalBlocker a(CboLinea8421);
        const QSignalBlocker b(CboMagnitud);
        CboLinea8421->setCurrentIndex(0);
        CboMagnitud->setCurrentIndex(0);
    }
    ListView1_Ini();
}

void FrmEnergias::RellenaL1_L3()
{
    const core::EquipoMostrado e = servicios_.programa.equipo();
    const core::ModeloMedidor* m = core::ModeloPorIndice(e.Modelo);
    const QSignalBlocker bloqueo(CboLinea8421);
    CboLinea8421->clear();
    for (int i = 0; i < kLineas3x1; ++i)
        CboLinea8421->addItem(m && m->tresPorUno ? QLatin1Char(' ') + e.Lineas[static_cast<std::size_t>(i)]
                                                 : QStringLiteral(" L%1").arg(i + 1));
    CboLinea8421->setCurrentIndex(-1);
}

bool FrmEnergias::tresPorUno() const
{
    const core::ModeloMedidor* m = core::ModeloPorIndice(servicios_.programa.equipo().Modelo);
    return m && m->tresPorUno;
}

int FrmEnergias::magnitud() const
{
    return std::max(0, CboMagnitud->currentIndex());
}

QString FrmEnergias::parteLinea() const
{
    return tresPorUno() ? CboLinea8421->currentText() : QString();
}

QString FrmEnergias::parteMagnitud() const
{
    return CboMagnitud->currentIndex() < 0 ? CboMagnitud->itemText(0) : CboMagnitud->currentText();
}

void FrmEnergias::ListView1_Ini()
{
    CboLinea8421->setVisible(tresPorUno());
    QStringList titulos{QStringLiteral("Id")};
    titulos << TitulosEnergias(parteLinea(), parteMagnitud(), magnitud());
    // The same columns as the list holds (another read of the same magnitude and
    // line): its month rows are emptied where they are, and the columns, their
    // widths and the window's size stay as they are.
    const bool mismasColumnas = titulos == titulos_;
    const bool mismasFilas = mismasColumnas && ListView1->topLevelItemCount() == kMesesEnergia &&
                             std::none_of(items_.begin(), items_.end(), [](const auto* i) { return !i; });
    if (!mismasColumnas) {
        titulos_ = titulos;
        ListView1->setColumnCount(kColumnas);
        ListView1->setHeaderLabels(titulos);
        for (int c = 0; c < kColumnas; ++c) {
            ListView1->headerItem()->setTextAlignment(
                c, c <= kColumnaPeriodo ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            // The value columns share the list's width: all of them stay in view.
            if (c <= kColumnaPeriodo)
                ListView1->setColumnWidth(c, anchoColumna(ListView1, c));
            else
                ListView1->header()->setSectionResizeMode(c, QHeaderView::Stretch);
        }
        ListView1->setColumnHidden(kColumnaClave, true);
    }

    lectura_ = LecturaEnergias{};
    lectura_.filas = FilasEnergias(servicios_.programa.ahora().date());
    if (mismasFilas) {
        static_cast<ListaEnergias*>(ListView1)->EscribirJuntos([this] {
            for (int k = 0; k < kMesesEnergia; ++k)
                mostrarFila(k);
        });
    } else {
        ListView1->clear();
        QList<QTreeWidgetItem*> nuevos;
        for (int k = 0; k < kMesesEnergia; ++k) {
            auto* item = new QTreeWidgetItem;
            items_[static_cast<std::size_t>(k)] = item;
            for (int c = 2; c < kColumnas; ++c)
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            nuevos << item;
            mostrarFila(k);
        }
        ListView1->addTopLevelItems(nuevos);
    }
    // Rows emptied where they were keep the newest month first: sorted again only
    // when another order was shown.
    const bool enOrden = mismasFilas && columnaOrden_ == kColumnaClave && orden_ == Qt::DescendingOrder;
    columnaOrden_ = kColumnaClave;
    orden_ = Qt::DescendingOrder;
    if (std::any_of(flechas_.begin(), flechas_.end(), [](int f) { return f != 0; }))
        ponerFlechas(-1, orden_);
    if (!enOrden)
        ordenar();
    // The window grows as far as the list asks (every column and month), within
    // the screen: on opening, and for titles longer than the last ones.
    if (!mismasColumnas) {
        ListView1->updateGeometry();
        core::AmpliarAlContenido(this);
    }
}

void FrmEnergias::ListView1Reset()
{
    ListView1->clear();
    items_.fill(nullptr);
}

void FrmEnergias::mostrarFila(int mes)
{
    QTreeWidgetItem* item = items_[static_cast<std::size_t>(mes)];
    if (!item || mes >= lectura_.filas.size())
        return;
    const FilaEnergias& f = lectura_.filas[mes];
    item->setText(kColumnaClave, f.clave);
    item->setText(kColumnaPeriodo, f.periodo);
    for (int i = 0; i < kValoresBloque; ++i)
        item->setText(2 + i, f.valores[static_cast<std::size_t>(i)]);
}

void FrmEnergias::ordenar()
{
    ListView1->sortItems(columnaOrden_, orden_);
}

void FrmEnergias::ponerFlechas(int columna, Qt::SortOrder orden)
{
    flechas_.fill(0);
    for (int c = 0; c < kColumnas; ++c)
        ListView1->headerItem()->setIcon(c, QIcon());
    if (columna < 0 || columna >= kColumnas)
        return;
    const bool ascendente = orden == Qt::AscendingOrder;
    flechas_[static_cast<std::size_t>(columna)] = ascendente ? kFlechaAscendente : kFlechaDescendente;
    ListView1->headerItem()->setIcon(columna, ascendente ? flechaArriba_ : flechaAbajo_);
}

int FrmEnergias::FlechaColumna(int columna) const
{
    return columna >= 0 && columna < kColumnas ? flechas_[static_cast<std::size_t>(columna)] : 0;
}

void FrmEnergias::ListView1_ColumnClick(int columna)
{
    // A read writes and stores the months in the list's default order.
    if (Leyendo() || PeticionEnCurso || columna < 0 || columna >= kColumnas)
        return;
    if (columna == kColumnaPeriodo) {
        orden_ = orden_ == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder;
        columnaOrden_ = kColumnaClave;
    } else {
        orden_ = columna == columnaOrden_ && orden_ == Qt::DescendingOrder ? Qt::AscendingOrder
                                                                         : Qt::DescendingOrder;
        columnaOrden_ = columna;
    }
    ordenar();
    ponerFlechas(columna, orden_);
}

void FrmEnergias::OnOffBotonesEtiquetas(bool habilitar)
{
    CmdFichaEquipo[kLeer]->setEnabled(habilitar);
    CmdFichaEquipo[kExportar]->setEnabled(habilitar);
    CboMagnitud->setEnabled(habilitar);
    CboLinea8421->setEnabled(habilitar);
}

void FrmEnergias::mensa(const QString& texto, int ms)
{
    LblMensa->setText(texto);
    if (ms > 0) {
        servicios_.envio.pausa(ms);
        LblMensa->clear();
    }
    platform::processEvents();
}

void FrmEnergias::mensa(const QString& texto)
{
    mensa(texto, 0);
}

void FrmEnergias::Progreso(int valor, int maximo, bool visible)
{
    ProgressBar1->setMaximum(maximo);
    ProgressBar1->setValue(valor);
    ProgressBar1->setVisible(visible);
}

void FrmEnergias::caja(const QString& texto)
{
    platform::showMessage(platform::BoxIcon::Critical, servicios_.envio.titulo, texto, this);
}

void FrmEnergias::CmdFichaEquipo_Click(int index)
{
    switch (index) {
    case kLeer:
        Intro();
        break;
    case kExportar:
        ExportarEnergias();
        break;
    case kCerrar:
        CerrarVentana();
        break;
    case kCancelar:
        CancelarEnvio = true;
        break;
    default:
        break;
    }
}

bool FrmEnergias::enviando(const comms::TablaPeticiones& tabla, ModoLectura modo)
{
    modo_ = modo;
    RelacionLeida = 1;
    leyendoEnergias_ = modo == ModoLectura::Energias;
    const bool bien = ejecutor_.Enviando(tabla);
    leyendoEnergias_ = false;
    return bien && ejecutor_.Fin() == comms::FinEnvio::Completo && !CancelarEnvio;
}

bool FrmEnergias::presenta_Datos(int IdRespuesta, const QByteArray& datos)
{
    if (modo_ == ModoLectura::Modelo) {
        if (IdRespuesta != kIdRespuestaModelo)
            return false;
        const bool bien = lectura_.Decodificar(IdRespuesta, datos);
        ModeloLeido = lectura_.modelo.value_or(0);
        return bien;
    }
    if (IdRespuesta == kIdRespuestaRelacion) {
        if (!lectura_.Decodificar(IdRespuesta, datos))
            return false;
        RelacionLeida = lectura_.relacion;
        // The record keeps the ratio the values are multiplied by (a 0 read counts
        // as 1, as everywhere), whatever the blocks do.
        servicios_.guardarRelacion(lectura_.relacion);
        return true;
    }
    lectura_.relacion = RelacionLeida;
    const bool bien = lectura_.Decodificar(IdRespuesta, datos);
    if (const std::optional<int> mes = MesDeIdRespuesta(IdRespuesta)) {
        // The row's values are painted together, at the next paint.
        static_cast<ListaEnergias*>(ListView1)->EscribirJuntos([this, mes] { mostrarFila(*mes); },
                                                               items_[static_cast<std::size_t>(*mes)]);
    }
    // The list stays sorted; a read writes values only, so sorted by the month
    // key (as every read starts) its order cannot have changed.
    if (columnaOrden_ != kColumnaClave)
        ordenar();
    return bien;
}

void FrmEnergias::Intro()
{
    if (Leyendo() || PeticionEnCurso)
        return;
    operacion_.Ejecutar([this] {
        OnOffBotonesEtiquetas(false);
        const bool confirmado = comprobarYLeer();
        OnOffBotonesEtiquetas(true);
        // A failed check closes the window too, once the read has ended.
        if (!confirmado)
            CerrarVentana();
    });
}

bool FrmEnergias::comprobarYLeer()
{
    const core::EquipoMostrado e = servicios_.programa.equipo();
    // The model check; a kind-5 meter is looked up before its first run.
    if (operacion_.CierrePedido())
        return false;
    lectura_.modelo.reset();
    ModeloLeido = 0;
    CancelarEnvio = false;
    modeloRun_ = e.Modelo;
    if (!enviando(TablaModeloEnergias(), ModoLectura::Modelo) || !lectura_.modelo) {
        // A failed lookup has shown its own box.
        if (!operacion_.CierrePedido() && !ejecutor_.SinDestino())
            caja(Texto(471));
        return false;
    }
    const core::VeredictoModelo veredicto = core::VerificarModelo(ModeloLeido, e.Modelo);
    if (veredicto != core::VeredictoModelo::Coincide) {
        caja(core::TextoVeredictoModelo(veredicto, ModeloLeido, 2, [this](int n) { return Texto(n); }));
        return false;
    }
    leerEnergias(e.Modelo);
    return true;
}

void FrmEnergias::leerEnergias(int modelo)
{
    ListView1_Ini();
    CancelarEnvio = false;
    const int m = magnitud();
    const int linea = LineaDeLectura(modelo, CboLinea8421->currentIndex());
    const QString textoLinea = linea == kEquipoCompleto ? QString() : CboLinea8421->currentText();
    const comms::TablaPeticiones tabla = TablaEnergias(m, linea, textoLinea, parteMagnitud());
    OnOffBotonesEtiquetas(false);
    modeloRun_ = modelo;
    const bool bien = enviando(tabla, ModoLectura::Energias);
    if (bien && lectura_.Completa()) {
        const core::ResultadoBaseDatos r = servicios_.guardarAcumulados(CodigoMagnitudEnergia(m, linea),
                                                                        FilasAcumulados(lectura_.filas));
        // The values stay listed as read; the status line and a box say they were not kept.
        if (!r) {
            const QString aviso = Texto(core::kTextoAlmacenFallido);
            mensa(aviso, 0);
            caja(core::TextoConMotivo(aviso, *r.error));
        }
    }
    OnOffBotonesEtiquetas(true);
}

void FrmEnergias::CerrarVentana()
{
    // During a read: it stops after the request in progress, and the window
    // closes once it has ended.
    if (!operacion_.PedirCierre([this] { CerrarVentana(); }))
        return;
    Imei.Reiniciar();
    hide();
    if (servicios_.programa.mostrarPrincipal)
        servicios_.programa.mostrarPrincipal();
}

void FrmEnergias::closeEvent(QCloseEvent* event)
{
    if (servicios_.saliendo && servicios_.saliendo()) {
        CancelarEnvio = true;
        event->accept();
        return;
    }
    // Never unloaded by the user: hidden, and during a read only after it stops.
    event->ignore();
    CerrarVentana();
}

void FrmEnergias::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        CmdFichaEquipo_Click(kCerrar);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FrmEnergias::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == LblLisEquip && evento->type() == QEvent::MouseButtonDblClick) {
        if (servicios_.programa.modoFabricante() && servicios_.programa.mostrarTraza)
            servicios_.programa.mostrarTraza();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

void FrmEnergias::ExportarEnergias()
{
    int filtro = 1;
    const QString ruta = core::DialogoFichero(core::kDialogoGuardarCsv, filtro, this);
    if (ruta.isEmpty())
        return;
    if (core::PuedeAbrirseFichero(ruta)) {
        const platform::MessageRequest pregunta{platform::BoxIcon::Question, platform::BoxButtons::YesNo,
                                                Texto(165), Texto(80), platform::BoxAnswer::Yes};
        if (platform::messageBox(pregunta, this) != platform::BoxAnswer::Yes)
            return;
    }
    QStringList titulos;
    for (int c = 1; c < kColumnas; ++c)
        titulos << ListView1->headerItem()->text(c);
    QVector<QStringList> filas;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        QStringList campos;
        for (int c = 1; c < kColumnas; ++c)
            campos << item->text(c);
        filas.push_back(campos);
    }
    const core::ConfiguracionComunicaciones cfg = servicios_.configuracion();
    auto separador = [](int i) { return core::kSeparadores.at(i >= 0 && i < core::kSeparadores.size() ? i : 0); };
    const QString primera = PrimeraLineaCsvEnergias(servicios_.programa.equipo().Descripcion, parteLinea());
    const QString texto = TextoCsvEnergias(primera, titulos, filas, separador(cfg.CSV0), separador(cfg.CSV1));
    if (!EscribirCsvEnergias(ruta, texto))
        platform::showMessage(platform::BoxIcon::None, servicios_.envio.titulo, Texto(81), this);
}

}  // namespace quelvo::readings
