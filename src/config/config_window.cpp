#include "config/config_window.h"

#include "comms/lookup.h"
#include "config/table_summaries.h"
#include "core/helpers.h"
#include "core/key_filter.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>
#include <set>

namespace quelvo::config {

namespace {

using core::kSaltoLinea;

// Language texts of the window.
constexpr int kTextoFalloComunicacion = 65;
constexpr int kTextoOtroModelo1 = 467;
constexpr int kTextoOtroModelo2 = 468;
constexpr int kTextoModeloDesconocido1 = 469;
constexpr int kTextoModeloDesconocido2 = 470;
constexpr int kTextoFalloIdentidad = 471;
constexpr int kTextoTablasSinLeer = 181;
constexpr int kTextoEnviarTablas = 182;

// Buttons the window runs itself, and the ones its rules name.
constexpr int kBotonLeer = 0;
constexpr int kBotonCerrar = 1;
constexpr int kBotonBorrarEnergia = 2;
constexpr int kBotonCambiosHora = 14;
constexpr int kBotonNada = 15;
constexpr int kBotonTablasAntiguas = 26;
constexpr int kBotonProgramarTablas = 27;
constexpr int kBotonPrepago = 28;
constexpr int kBotonUnidadDisplay = 29;
constexpr int kUltimoBoton = 29;
constexpr int kTontoTablas = 3;
constexpr int kBorradosNuevos[] = {0, 1, 2, 3};
constexpr int kBorradosAntiguos[] = {8, 9, 10, 11, 12, 13};

const QString kErrorActualizacion = QStringLiteral("Error ACTUALIZACION FICHA B.D.");
const QString kSolicitandoDns = QStringLiteral("Solicitando IP DNS...");

QString acolchado(const QString& t)
{
    return QChar(' ') + t + QChar(' ');
}

QLineEdit* cajaTexto(bool soloLectura, bool derecha = false)
{
    auto* c = new QLineEdit;
    c->setReadOnly(soloLectura);
    if (derecha)
        c->setAlignment(Qt::AlignRight);
    return c;
}

QPushButton* botonProgramar()
{
    auto* b = new QPushButton(QStringLiteral("»"));
    b->setFixedWidth(28);
    return b;
}

QComboBox* lista(const QStringList& entradas)
{
    auto* c = new QComboBox;
    c->addItems(entradas);
    return c;
}

void seleccionar(QComboBox* c, int i)
{
    c->setCurrentIndex(i);
}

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
    QPixmap p(ancha ? 36 : linea ? 20 : 14, linea ? 10 : 14);
    p.fill(Qt::transparent);
    if (imagen == ImagenLampara::Ninguna)
        return p;
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setBrush(colorLampara(imagen));
    pintor.setPen(Qt::darkGray);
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

EnlaceConfig EnlaceConfig::Programa()
{
    EnlaceConfig e;
    const core::Programa& p = core::programa();
    const QString catalogo = p.RutaIdiomas + QStringLiteral("DISPLAY") + p.CodigoIdioma + QStringLiteral(".TXT");
    e.modoFabricante = [] { return core::programa().ModoFabricante; };
    e.ficheroCatalogo = [catalogo] { return catalogo; };
    e.ahora = [] { return QDateTime::currentDateTime(); };
    e.textos = [](int n) { return core::TextoIdioma(n); };
    e.titulo = p.TituloPrograma;
    e.servicios = comms::ServiciosEnvio::Programa();
    e.consultaDns = comms::ConsultaDnsPrograma();
    e.tablas = &core::TablasTou();
    e.festivos = &core::TablaFestivos();
    return e;
}

// ---------------------------------------------------------------- stacked frames

// Frames that share one place: one of them is in front at any time. A frame may
// also be hidden, and then the next one of the stacking order shows.
class FrmConfig::Pila : public QWidget {
public:
    explicit Pila(std::vector<QWidget*> marcos) : orden_(std::move(marcos))
    {
        capa_ = new QStackedLayout(this);
        capa_->setContentsMargins(0, 0, 0, 0);
        for (QWidget* m : orden_)
            capa_->addWidget(m);
        vacio_ = new QWidget;
        capa_->addWidget(vacio_);
        actualizar();
    }
    void AlFrente(QWidget* m)
    {
        mover(m, true);
    }
    void AlFondo(QWidget* m)
    {
        mover(m, false);
    }
    void Mostrar(QWidget* m, bool visible)
    {
        if (visible)
            ocultos_.erase(m);
        else
            ocultos_.insert(m);
        actualizar();
    }
    QWidget* Frente() const
    {
        for (QWidget* m : orden_)
            if (!ocultos_.count(m))
                return m;
        return nullptr;
    }

private:
    void mover(QWidget* m, bool frente)
    {
        auto it = std::find(orden_.begin(), orden_.end(), m);
        if (it == orden_.end())
            return;
        orden_.erase(it);
        if (frente)
            orden_.insert(orden_.begin(), m);
        else
            orden_.push_back(m);
        actualizar();
    }
    void actualizar()
    {
        QWidget* f = Frente();
        capa_->setCurrentWidget(f ? f : vacio_);
    }

    std::vector<QWidget*> orden_;
    std::set<QWidget*> ocultos_;
    QStackedLayout* capa_ = nullptr;
    QWidget* vacio_ = nullptr;
};

// ---------------------------------------------------------------- the window

namespace {

comms::ParametrosEnvio parametrosVentana(FrmConfig* v, std::optional<comms::DestinoRed>* destino)
{
    comms::ParametrosEnvio p;
    p.PausaLectura = 10;
    p.PausaEscritura = 1000;
    p.DireccionForzada = [v]() -> std::optional<int> {
        if (v->TagDireccion == QStringLiteral("0"))
            return std::nullopt;
        return static_cast<int>(core::RedondeoPar(core::ValorNumerico(v->TagDireccion)));
    };
    p.DestinoResuelto = [destino] { return *destino; };
    return p;
}

comms::ServiciosEnvio serviciosVentana(EnlaceConfig& e)
{
    comms::ServiciosEnvio s = e.servicios;
    auto equipo = e.equipo;
    if (equipo)
        s.conexion = [equipo] { return comms::ConexionDeEquipo(equipo()); };
    if (!e.titulo.isEmpty())
        s.titulo = e.titulo;
    return s;
}

}  // namespace

FrmConfig::FrmConfig(EnlaceConfig enlace, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      enlace_(std::move(enlace)),
      ejecutor_(parametrosVentana(this, &destino_), *this, serviciosVentana(enlace_)),
      indicadores_(IndicadoresIniciales())
{
    setObjectName(QStringLiteral("FrmConfig"));
    if (!enlace_.textos)
        enlace_.textos = [](int n) { return core::PlaceholderIdioma(QStringLiteral("L%1").arg(n, 3, 10, QChar('0'))); };
    if (!enlace_.ahora)
        enlace_.ahora = [] { return QDateTime::currentDateTime(); };
    if (!enlace_.tablas)
        enlace_.tablas = &tablasPropias_;
    if (!enlace_.festivos)
        enlace_.festivos = &festivosPropios_;
    construir();
    aplicarIndicadores();
    // Form_Load: the language texts, once.
    Idiomas();
    OnOffBotonesEtiquetas(false, true, true);
}

FrmConfig::~FrmConfig() = default;

// ---------------------------------------------------------------- layout

void FrmConfig::construir()
{
    for (int i = 0; i <= 58; ++i) {
        LblC[i] = new QLabel;
        LblC[i]->setObjectName(QStringLiteral("LblC_%1").arg(i));
    }
    for (int i = 0; i <= kUltimoBoton; ++i) {
        auto* b = new QPushButton;
        b->setObjectName(QStringLiteral("CmdFichaEquipo_%1").arg(i));
        CmdFichaEquipo[i] = b;
        connect(b, &QPushButton::clicked, this, [this, i] { CmdFichaEquipo_Click(i); });
    }
    for (int i = 0; i <= 18; ++i) {
        Txt[i] = cajaTexto(false);
        Txt[i]->setObjectName(QStringLiteral("Txt_%1").arg(i));
    }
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

    auto* columnas = new QHBoxLayout;
    columnas->addWidget(construirIzquierda());

    auto* centro = new QVBoxLayout;
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(construirConfiguracion(), 1);
    auto* eventos = new Pila({construirEventosNuevos(), construirEventosAntiguos()});
    pilas_[Lugar::EventosArriba] = eventos;
    arriba->addWidget(eventos, 1);
    centro->addLayout(arriba);

    auto* abajo = new QHBoxLayout;
    auto* tablas = new Pila({construirTablas(), construirEditorDosTablas()});
    pilas_[Lugar::TablasAbajo] = tablas;
    abajo->addWidget(tablas, 1);
    Frame2[8] = new QGroupBox;
    LblC[46]->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(Frame2[8]))->addWidget(LblC[46]);
    auto* centroDerecha = new Pila({construirPrepago(), construirCurva(), Frame2[8]});
    pilas_[Lugar::CentroDerecha] = centroDerecha;
    abajo->addWidget(centroDerecha, 1);
    FrameTelon = new QGroupBox;
    LblC[27]->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(FrameTelon))->addWidget(LblC[27]);
    auto* derecha = new Pila({construirRelaciones(), construirReles3x1(), FrameTelon, construirReleUnico()});
    pilas_[Lugar::Derecha] = derecha;
    abajo->addWidget(derecha, 1);
    centro->addLayout(abajo);
    columnas->addLayout(centro, 1);

    auto* todo = new QVBoxLayout(this);
    todo->addLayout(columnas);
    construirFuera();
    todo->addWidget(Frame3);

    // Button 1 lies outside the window; it is the cancel button, run by Escape.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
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

    PicFichaEquipoImagen = new QLabel;
    PicFichaEquipoImagen->setFixedSize(230, 260);
    PicFichaEquipoImagen->setScaledContents(true);
    PicFichaEquipoImagen->setFrameShape(QFrame::StyledPanel);
    PicFichaEquipoImagen->installEventFilter(this);
    LblFichaEquipoDescripcion = new QLabel(PicFichaEquipoImagen);
    LblFichaEquipoDescripcion->setGeometry(5, 5, 220, 36);
    LblFichaEquipoDescripcion->setAlignment(Qt::AlignCenter);
    LblFichaEquipoDescripcion->setWordWrap(true);

    // Lamps over the picture: circular 0..2 with E1..E3 at the right edge, wide
    // 3 and 4, line lamps 5..7 with L1..L3 above, information 8, wide 9..11.
    const QPoint sitios[kNumLamparas] = {{200, 60}, {200, 85}, {200, 110}, {20, 200}, {20, 220},
                                         {60, 180}, {100, 180}, {140, 180}, {205, 235}, {20, 240},
                                         {70, 240}, {120, 240}};
    for (int i = 0; i < kNumLamparas; ++i) {
        imgLedError[static_cast<size_t>(i)] = new QLabel(PicFichaEquipoImagen);
        imgLedError[static_cast<size_t>(i)]->setObjectName(QStringLiteral("imgLedError_%1").arg(i));
        imgLedError[static_cast<size_t>(i)]->move(sitios[i]);
    }
    const QPoint etiquetas[6] = {{180, 60}, {180, 85}, {180, 110}, {62, 165}, {102, 165}, {142, 165}};
    const char* const disenos[6] = {"E1", "E2", "E3", "L1", "L2", "L3"};
    for (int k = 0; k < 6; ++k) {
        QLabel* l = LblC[31 + k];
        l->setParent(PicFichaEquipoImagen);
        l->setText(QLatin1String(disenos[k]));
        l->move(etiquetas[k]);
    }
    ProgressBar1 = new QProgressBar(PicFichaEquipoImagen);
    ProgressBar1->setGeometry(10, 140, 160, 16);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setVisible(false);

    LblMensa = new QLabel;
    LblMensa->setWordWrap(true);
    LblMensa->setMinimumHeight(32);

    col->addWidget(PicFichaEquipoImagen, 0, Qt::AlignHCenter);
    col->addWidget(LblMensa);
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
    core::FijarLimiteTecleo(Txt[0], 17);
    core::FijarLimiteTecleo(Txt[1], 3);
    core::AplicarFiltroTeclas(Txt[0], core::kFiltroFechaHora);
    core::AplicarFiltroTeclas(Txt[1], core::kFiltroDigitos);
    Txt[0]->installEventFilter(this);
    ChkFechaHora = new QCheckBox;
    ChkFechaHora->setChecked(true);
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
    for (int i = 0; i <= 8; ++i) {
        TxtEventoValor2[i] = cajaTexto(true);
        TxtEventoValor2[i]->setFixedWidth(48);
    }
    const char* const unidades[5] = {"V.", "A.", "kW.", "kvar.", ""};
    for (int i = 0; i < 5; ++i)
        TxtEventoValor2[i]->setText(QLatin1String(unidades[i]));
    TxtEventoValor2[7]->setText(QStringLiteral("kW."));
    TxtEventoValor2[6]->setText(QStringLiteral("kvar."));
    TxtEventoValor2[8]->setVisible(false);

    g->addWidget(LblC[54], 0, 1);
    g->addWidget(LblC[52], 0, 2);
    const int etiquetas[4] = {53, 47, 48, 49};
    const int unidades3[4] = {-1, 7, 6, 5};
    for (int n = 0; n < 4; ++n) {
        TxtEventoNFecha[n] = cajaTexto(true);
        TxtEventoNValor[n] = cajaTexto(true, true);
        g->addWidget(LblC[etiquetas[n]], n + 1, 0);
        g->addWidget(TxtEventoNFecha[n], n + 1, 1);
        if (n > 0) {
            g->addWidget(TxtEventoNValor[n], n + 1, 2);
            g->addWidget(TxtEventoValor2[unidades3[n]], n + 1, 3);
            g->addWidget(CmdFichaEquipoReset[n - 1], n + 1, 4);
        }
    }
    CmdFichaEventosExtendidos = new QPushButton;
    connect(CmdFichaEventosExtendidos, &QPushButton::clicked, this, [this] { CmdFichaEventosExtendidos_Click(); });
    g->addWidget(CmdFichaEventosExtendidos, 5, 0, 1, 3);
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
    for (int n = 8; n <= 13; ++n) {
        TxtEventoFecha[n] = cajaTexto(true);
        TxtEventoValor[n] = cajaTexto(true, true);
    }
    for (int n = 9; n <= 13; ++n) {
        const int fila = n - 8;
        g->addWidget(LblC[19 + n - 9], fila, 0);
        g->addWidget(TxtEventoFecha[n], fila, 1);
        g->addWidget(TxtEventoValor[n], fila, 2);
        g->addWidget(TxtEventoValor2[n - 9], fila, 3);
        g->addWidget(CmdFichaEquipoReset[n], fila, 4);
    }
    g->addWidget(CmdFichaEquipoReset[8], 6, 4);
    g->setRowStretch(7, 1);
    return Frame2[4];
}

QWidget* FrmConfig::construirTablas()
{
    Frame1[7] = new QGroupBox;
    auto* g = new QGridLayout(Frame1[7]);
    QFont fija(QStringLiteral("Monospace"));
    fija.setStyleHint(QFont::TypeWriter);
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
    g->addWidget(LblC[9], 0, 0);
    g->addWidget(LblC[10], 0, 1);
    for (int k = 0; k < 2; ++k) {
        LstTou[static_cast<size_t>(k)] = new QListWidget;
        LstTou[static_cast<size_t>(k)]->setSortingEnabled(true);
        TxtHora[static_cast<size_t>(k)] = cajaTexto(false);
        TxtTarifa[static_cast<size_t>(k)] = cajaTexto(false);
        core::AplicarFiltroTeclas(TxtHora[static_cast<size_t>(k)], core::kFiltroHora);
        core::AplicarFiltroTeclas(TxtTarifa[static_cast<size_t>(k)], core::kFiltroDigitos);
        CmdFichaEquipoTabla[static_cast<size_t>(k)] = new QPushButton(QStringLiteral("+"));
        CmdFichaEquipoTablaFichero[static_cast<size_t>(k)] = new QPushButton(k == 0 ? QStringLiteral("<") : QStringLiteral(">"));
        // The two-table tariff is programmed by an older command set.
        CmdFichaEquipoTabla[static_cast<size_t>(k)]->setEnabled(false);
        CmdFichaEquipoTablaFichero[static_cast<size_t>(k)]->setEnabled(false);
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
    LstReleModoReposicion = new QComboBox;
    LstReleEstado = lista({QStringLiteral("On"), QStringLiteral("Off")});
    for (int i : {7, 8}) {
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
    for (int i : {3, 4})
        core::AplicarFiltroTeclas(Txt[i], core::kFiltroFecha);
    g->addWidget(Frame2[5], 0, 0);
    g->addWidget(Frame2[6], 0, 1);
    int columna = 2;
    for (QWidget* w : std::initializer_list<QWidget*>{LblC[6], CbowMode, LblC[7], CbovMode, LblC[29], CboiMode, CboVel,
                                                      CboSet, LblC[2], Txt[3], LblC[12], Txt[4], CmdFichaEquipo[5],
                                                      CmdFichaEquipo[7], TxtEventoFecha[8], TxtEventoValor[8],
                                                      CmdFichaEquipo[kBotonCerrar], CmdFichaEquipo[kBotonNada]})
        g->addWidget(w, 0, columna++);
    TxtEventoValor[8]->setVisible(false);
    // Controls of no place of their own: labels that no caption reaches, the
    // value of the energy clear and the hidden unit box.
    int libre = 0;
    auto acoger = [g, &libre](QWidget* w) {
        if (!w->parentWidget())
            g->addWidget(w, 1, libre++);
    };
    for (auto& [i, l] : LblC)
        acoger(l);
    acoger(TxtEventoNValor[0]);
    acoger(TxtEventoValor2[8]);
    Frame3->setVisible(false);
}

// ---------------------------------------------------------------- texts

void FrmConfig::Idiomas()
{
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

    struct Rele {
        int texto;
        std::initializer_list<int> botones;
        int etiqueta1, etiqueta2;
    };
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
    const int eventos[6] = {19, 20, 21, 22, 23, 18};
    for (int k = 0; k < 6; ++k)
        LblC[eventos[k]]->setText(texto(284 + k));
    LblC[48]->setText(LblC[21]->text());
    LblC[47]->setText(LblC[22]->text());
    LblC[49]->setText(LblC[23]->text());
    CmdFichaEquipoReset[8]->setToolTip(acolchado(texto(290)));
    CmdFichaEquipoReset[9]->setToolTip(acolchado(texto(291)));
    CmdFichaEquipoReset[10]->setToolTip(acolchado(texto(292)));
    for (int k = 0; k < 3; ++k) {
        CmdFichaEquipoReset[11 + k]->setToolTip(acolchado(texto(293 + k)));
        CmdFichaEquipoReset[k]->setToolTip(acolchado(texto(293 + k)));
    }
    const int tablas[4] = {9, 10, 2, 12};
    for (int k = 0; k < 4; ++k)
        LblC[tablas[k]]->setText(texto(296 + k));
    const QStringList modos = {texto(300), texto(301), texto(302)};
    LstReleModoReposicion->clear();
    LstReleModoReposicion->addItems(modos);
    for (QComboBox* c : LstReleModoReposicion8421) {
        c->clear();
        c->addItems(modos);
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
    for (int t = 0; t < 8; ++t)
        LblC1[static_cast<size_t>(t)]->setText(texto(511 + t));
    LblC[53]->setText(texto(520));
    LblC[52]->setText(texto(521));
    CmdFichaEventosExtendidos->setText(texto(522));
    CmdFichaEquipoReset[3]->setToolTip(acolchado(texto(523)));
    Frame2[10]->setTitle(texto(545));
    LblC[56]->setText(texto(546));
    CmdFichaEquipo[kBotonPrepago]->setText(texto(547));
    LblC[57]->setText(texto(584) + QStringLiteral(" :"));
    CmdFichaEquipo[kBotonUnidadDisplay]->setToolTip(texto(588));
    LblC[58]->setText(texto(589) + QStringLiteral(" :"));
}

// ---------------------------------------------------------------- opening

void FrmConfig::PrepararApertura(const QString& rutaImagen, const QString& descripcionModelo)
{
    equipo_ = enlace_.equipo ? enlace_.equipo() : core::EquipoMostrado{};
    destino_.reset();
    OnOffBotonesEtiquetas(false, true, true);
    PicFichaEquipoImagen->setPixmap(rutaImagen.isEmpty() ? QPixmap() : QPixmap(rutaImagen));
    LblFichaEquipoDescripcion->setText(descripcionModelo);
    setWindowTitle(QStringLiteral("  ") + texto(474) + QChar(' ') + equipo_.Descripcion);
    TxtStatus->clear();
    Txt[0]->clear();
    ponerRelojDesfasado(false);
    LblMensa->clear();
    TagDireccion = QStringLiteral("0");

    Pila* centro = pilas_[Lugar::CentroDerecha];
    centro->AlFondo(Frame2[10]);
    centro->AlFondo(Frame2[8]);
    for (int n = 0; n < 3; ++n)
        LblC[43 + n]->setToolTip(QStringLiteral("-"));
    Pila* eventos = pilas_[Lugar::EventosArriba];
    const Disposicion d = DisposicionModelo(equipo_.Modelo);
    eventos->Mostrar(Frame2[9], !d.eventosAntiguos);
    Frame2[9]->setEnabled(!d.eventosAntiguos);
    eventos->Mostrar(Frame2[4], d.eventosAntiguos);
    Frame2[4]->setEnabled(d.eventosAntiguos);
    CmdFichaEventosExtendidos->setText(texto(d.textoEventosExtendidos));
    for (QWidget* w : std::initializer_list<QWidget*>{LblC[57], CboMagni917Display, CmdFichaEquipo[kBotonUnidadDisplay]})
        w->setVisible(d.unidadDisplay);

    Pila* derecha = pilas_[Lugar::Derecha];
    switch (d.derecho) {
    case FrenteDerecho::ReleUnico: derecha->AlFrente(Frame2[3]); break;
    case FrenteDerecho::Reles3x1: derecha->AlFrente(Frame2[7]); break;
    case FrenteDerecho::Relaciones: derecha->AlFrente(FrameRelacion); break;
    case FrenteDerecho::Telon: derecha->AlFrente(FrameTelon); break;
    }
    if (d.nombresLineas) {
        centro->AlFrente(Frame2[8]);
        const int titulos[3] = {55, 51, 50};
        for (int n = 0; n < 3; ++n) {
            LblC[43 + n]->setToolTip(ConsejoLinea(equipo_.Lineas[static_cast<size_t>(n)]));
            LblC[titulos[n]]->setText(TituloLinea(equipo_.Lineas[static_cast<size_t>(n)]));
        }
    }
    centro->AlFrente(d.centro == FrenteCentro::Prepago ? Frame2[10] : Frame2[1]);
}

void FrmConfig::Abrir(const QString& rutaImagen, const QString& descripcionModelo)
{
    if (operacion_)
        return;
    PrepararApertura(rutaImagen, descripcionModelo);
    show();
    raise();
    platform::processEvents();
    if (enlace_.ocultarPrincipal)
        enlace_.ocultarPrincipal();
    Operacion([this] { Intro(); });
}

QWidget* FrmConfig::Frente(Lugar lugar) const
{
    auto it = pilas_.find(lugar);
    return it == pilas_.end() ? nullptr : it->second->Frente();
}

// ---------------------------------------------------------------- reading

bool FrmConfig::resolverDestino()
{
    if (equipo_.Conexion != core::NumeroConexion(core::TipoConexion::Imei) || destino_ || !enlace_.consultaDns)
        return true;
    mensa(kSolicitandoDns, 0);
    QString host = equipo_.IP.trimmed();
    int puerto = static_cast<int>(core::ValorEntero(equipo_.Puerto.trimmed()));
    QString respuesta;
    const int r = enlace_.consultaDns(host, puerto, respuesta);
    mensa(QString(), 0);
    if (r != 0) {
        caja(platform::BoxIcon::Critical, texto(kTextoFalloComunicacion) + kSaltoLinea + respuesta);
        return false;
    }
    destino_ = comms::DestinoRed{host, puerto};
    return true;
}

bool FrmConfig::Enviando(const comms::TablaPeticiones& tabla)
{
    if (cierrePendiente_)
        return false;
    if (enlace_.equipo)
        equipo_ = enlace_.equipo();
    if (!resolverDestino())
        return false;
    const bool ok = ejecutor_.Enviando(tabla);
    return ok && !cierrePendiente_;
}

void FrmConfig::Intro()
{
    RelacionIntensidad = 1;
    DivisorEscala = 100;
    equipo_ = enlace_.equipo ? enlace_.equipo() : equipo_;
    CmdFichaEquipo[kBotonLeer]->setEnabled(false);
    OnOffBotonesEtiquetas(false, true, false);
    for (auto& t : *enlace_.tablas)
        t.fill(QString());
    for (auto& m : *enlace_.festivos)
        m.fill(QString());
    leidas_.Reiniciar();
    for (QLabel* l : LblTablas) {
        l->setText(QStringLiteral("¿ ?"));
        l->setToolTip(QString());
    }
    Presenta_Tablas();

    const bool ok = Enviando(PlanIdentidad(enlace_.textos));
    if (Detenido())
        return;
    int verificacion = 2;
    if (ok) {
        verificacion = core::VerificarModelo(ModeloLeido, equipo_.Modelo);
        if (ModeloLeido == core::ModeloPorIndice(core::Modelo::Transformador917)->codigo &&
            core::EsModelo(equipo_.Modelo, core::Modelo::Transformador917))
            DivisorEscala = core::ModeloPorIndice(core::Modelo::Transformador917)->divisor;
        pilas_[Lugar::EventosArriba]->AlFrente(Frame2[9]);
        const QString codigo = QStringLiteral("  ") + QString::number(ModeloLeido);
        if (verificacion == 1)
            IntroX(ModeloLeido);
        else if (verificacion == 0)
            caja(platform::BoxIcon::Critical,
                 texto(kTextoOtroModelo1) + codigo + texto(kTextoOtroModelo2));
        else
            caja(platform::BoxIcon::Critical,
                 texto(kTextoModeloDesconocido1) + codigo + texto(kTextoModeloDesconocido2));
        if (Detenido())
            return;
    } else {
        caja(platform::BoxIcon::Critical, texto(kTextoFalloIdentidad));
    }
    OnOffBotonesEtiquetas(ok, false, true);
    CmdFichaEquipo[kBotonLeer]->setEnabled(true);
    if (verificacion != 1)
        CerrarVentana();
}

void FrmConfig::IntroX(int codigoModelo)
{
    const comms::TablaPeticiones plan = PlanLecturaConfig(codigoModelo, enlace_.textos);
    CmdFichaEquipo[kBotonLeer]->setEnabled(false);
    OnOffBotonesEtiquetas(false, true, false);
    const bool ok = Enviando(plan);
    if (Detenido())
        return;
    Presenta_Tablas();
    OnOffBotonesEtiquetas(ok, false, true);
    CmdFichaEquipo[kBotonLeer]->setEnabled(true);
}

// ---------------------------------------------------------------- decoding

void FrmConfig::ponerRelojDesfasado(bool desfasado)
{
    QPalette p = Txt[0]->palette();
    p.setColor(QPalette::Base, desfasado ? QColor(255, 128, 128) : QColor(Qt::white));
    Txt[0]->setPalette(p);
}

void FrmConfig::decodificarConfiguracion(const QByteArray& datos)
{
    const std::optional<Configuracion> c = DecodificarConfiguracion(datos);
    if (!c)
        return;
    Txt[1]->setText(QString::number(c->direccion));
    Txt[9]->setText(c->firmware);
    Txt[10]->setText(QString::number(c->modelo));
    TxtStatus->setPlainText(StatusTextos(equipo_.Modelo, c->estado));
    seleccionar(CboVel, c->velocidad);
    seleccionar(CboSet, c->trama);
    seleccionar(CbowMode, c->conexionado);
    seleccionar(CbovMode, c->tension);
    seleccionar(CboiMode, c->intensidad);
    Txt[11]->setText(CboVel->currentText() + QChar(',') + CboSet->currentText());
}

bool FrmConfig::presenta_Datos(int etiqueta, const QByteArray& datos)
{
    const int id = etiqueta;
    auto evento = [](QLineEdit* fecha, QLineEdit* valor, const std::optional<Evento>& e) {
        if (!e)
            return;
        fecha->setText(e->fecha);
        valor->setText(e->valor);
    };
    if (id >= Numero(IdRespuesta::TablaDia) && id < Numero(IdTablaDia(core::kNumTablasDia))) {
        const int t = id - Numero(IdRespuesta::TablaDia);
        const QStringList periodos = DecodificarTablaDia(datos);
        for (int p = 0; p < periodos.size(); ++p)
            (*enlace_.tablas)[static_cast<size_t>(t)][static_cast<size_t>(p)] = periodos[p];
        leidas_.MarcarTabla(t);
        return true;
    }
    if (id >= Numero(IdRespuesta::Festivos) && id <= Numero(IdFestivos(12))) {
        const int mes = id - Numero(IdRespuesta::Festivos) + 1;
        const QStringList festivos = DecodificarFestivosMes(mes, datos);
        for (int e = 0; e < festivos.size(); ++e)
            (*enlace_.festivos)[static_cast<size_t>(mes)][static_cast<size_t>(e)] = festivos[e];
        leidas_.MarcarMes(mes);
        return true;
    }
    if (id >= Numero(IdRespuesta::EventoMono) && id < Numero(IdEventoMono(kEventosMono))) {
        evento(TxtEventoFecha[id], TxtEventoValor[id], DecodificarEventoMono(id - Numero(IdRespuesta::EventoMono), datos));
        return true;
    }
    if (id >= Numero(IdRespuesta::CambiosFilas) && id < Numero(IdFilasCambios(kBloquesCambios))) {
        LstCambiosFecha->addItems(DecodificarFilasCambios(datos, AnoBaseCambios, LstCambiosFecha->count()));
        return true;
    }
    if (id >= Numero(IdRespuesta::Historial) && id <= Numero(IdHistorial(2))) {
        if (const auto h = DecodificarHistorial(datos))
            DatosPrepago[static_cast<size_t>(id - Numero(IdRespuesta::Historial))][1] = *h;
        return true;
    }

    switch (static_cast<IdRespuesta>(id)) {
    case IdRespuesta::Reloj:
        if (const auto r = DecodificarReloj(datos)) {
            Txt[0]->setText(*r);
            ponerRelojDesfasado(RelojDesfasado(*r, enlace_.ahora()));
            platform::processEvents();
        }
        break;
    case IdRespuesta::Configuracion:
        decodificarConfiguracion(datos);
        break;
    case IdRespuesta::Modelo:
        if (const auto m = DecodificarModelo(datos)) {
            ModeloLeido = *m;
            Txt[10]->setText(QString::number(*m));
        }
        break;
    case IdRespuesta::Curva:
        if (const auto c = DecodificarCurva(datos)) {
            seleccionar(LstTipoCurva, c->periodo);
            Txt[2]->setText(QString::number(c->capacidad));
            Txt[5]->setText(QString::number(c->muestras));
            Txt[6]->setText(c->fecha);
        }
        break;
    case IdRespuesta::Rele:
        if (const auto r = DecodificarRele(datos)) {
            seleccionar(LstReleEstado, r->estado);
            seleccionar(LstReleModoReposicion, r->modo);
            Txt[7]->setText(QString::number(r->tiempo));
            Txt[8]->setText(QString::number(r->intensidad));
        }
        break;
    case IdRespuesta::Reles3x1:
        if (const auto r = DecodificarReles3x1(datos)) {
            Txt[15]->setText(QString::number(r->tiempo));
            Txt[14]->setText(QString::number(r->intensidad));
            for (size_t k = 0; k < 3; ++k) {
                seleccionar(LstReleEstado8421[k], r->estado[k]);
                seleccionar(LstReleModoReposicion8421[k], r->modo[k]);
            }
        }
        break;
    case IdRespuesta::Relaciones:
        if (const auto r = DecodificarRelaciones(datos)) {
            Txt[12]->setText(QString::number(r->tension));
            Txt[13]->setText(QString::number(r->intensidad));
            RelacionIntensidad = r->intensidad;
        }
        break;
    case IdRespuesta::UnidadDisplay:
        if (const auto u = DecodificarUnidadDisplay(datos))
            seleccionar(CboMagni917Display, *u);
        break;
    case IdRespuesta::NumeroSerie:
        if (const auto n = DecodificarNumeroSerie(datos))
            TxtSerialNumber->setText(QString::number(*n));
        break;
    case IdRespuesta::BorradoEnergiaMono:
        if (const auto f = DecodificarBorradoEnergia(datos)) {
            TxtEventoFecha[8]->setText(*f);
            TxtEventoValor[8]->clear();
        }
        break;
    case IdRespuesta::BorradoEnergia:
        if (const auto f = DecodificarBorradoEnergia(datos))
            TxtEventoNFecha[0]->setText(*f);
        break;
    case IdRespuesta::DemandaActiva:
    case IdRespuesta::DemandaReactiva: {
        const int n = id - Numero(IdRespuesta::BorradoEnergia);
        evento(TxtEventoNFecha[n], TxtEventoNValor[n], DecodificarDemanda(datos, DivisorEscala, RelacionIntensidad));
        break;
    }
    case IdRespuesta::FalloTension:
        evento(TxtEventoNFecha[3], TxtEventoNValor[3], DecodificarFalloTension(datos));
        break;
    case IdRespuesta::InicioTemporada1:
    case IdRespuesta::InicioTemporada2:
        if (const auto f = DecodificarInicioTemporada(datos))
            Txt[id]->setText(*f);
        break;
    case IdRespuesta::TablaAntigua1:
    case IdRespuesta::TablaAntigua2:
        LstTou[static_cast<size_t>(id - Numero(IdRespuesta::TablaAntigua1))]->addItems(DecodificarTablaAntigua(datos));
        break;
    case IdRespuesta::CambiosBase:
        if (const auto b = DecodificarBaseCambios(datos)) {
            AnoBaseCambios = *b;
            LstCambiosFecha->clear();
        }
        break;
    case IdRespuesta::Saldos:
        if (const auto s = DecodificarSaldos(datos)) {
            for (size_t l = 0; l < 3; ++l) {
                DatosPrepago[l][0] = QString::number((*s)[l]);
                Txt[16 + static_cast<int>(l)]->setText(DatosPrepago[l][0]);
            }
        }
        break;
    default:
        break;
    }
    return true;
}

QString FrmConfig::PasarReg(int linea, int tipo) const
{
    if (linea < 0 || linea > 2 || tipo < 0 || tipo > 1)
        return {};
    return DatosPrepago[static_cast<size_t>(linea)][static_cast<size_t>(tipo)];
}

// ---------------------------------------------------------------- status word and tables

void FrmConfig::aplicarIndicadores()
{
    for (int i = 0; i < kNumLamparas; ++i) {
        const Lampara& l = indicadores_.lamparas[static_cast<size_t>(i)];
        QLabel* img = imgLedError[static_cast<size_t>(i)];
        img->setPixmap(PixmapLampara(l.imagen));
        img->adjustSize();
        img->setToolTip(l.consejo);
        img->setVisible(l.visible);
    }
    for (int k = 0; k < 3; ++k) {
        LblC[31 + k]->setVisible(indicadores_.etiquetaVisible[static_cast<size_t>(k)]);
        LblC[34 + k]->setText(indicadores_.etiquetaLinea[static_cast<size_t>(k)]);
    }
}

void FrmConfig::ResetIconosEventos()
{
    config::ResetIconosEventos(indicadores_);
    aplicarIndicadores();
}

QString FrmConfig::StatusTextos(int modelo, int palabra)
{
    std::array<QString, 16> textos;
    const QString fichero = enlace_.ficheroCatalogo ? enlace_.ficheroCatalogo() : QString();
    for (int bit = 0; bit < 16; ++bit)
        textos[static_cast<size_t>(bit)] =
            fichero.isEmpty() ? QString() : core::LeerIniFichero(SeccionModeloEstado(modelo), ClaveBitEstado(bit), fichero);
    const QString t = config::StatusTextos(modelo, palabra, textos, indicadores_);
    aplicarIndicadores();
    return t;
}

void FrmConfig::Presenta_Tablas()
{
    for (int t = 0; t < core::kNumTablasDia; ++t) {
        const ResumenTabla r = ResumenTablaDia((*enlace_.tablas)[static_cast<size_t>(t)]);
        LblTablas[static_cast<size_t>(t)]->setText(r.titulo);
        LblTablas[static_cast<size_t>(t)]->setToolTip(r.consejo);
    }
}

bool FrmConfig::ConfirmarTablasIncompletas()
{
    if (leidas_.Completas())
        return true;
    const QString mensaje = texto(kTextoTablasSinLeer) + kSaltoLinea + leidas_.Faltan(enlace_.textos).join(QStringLiteral(", ")) +
                            kSaltoLinea + kSaltoLinea + texto(kTextoEnviarTablas);
    const platform::BoxAnswer r = platform::messageBox(
        {platform::BoxIcon::Question, platform::BoxButtons::YesNo, enlace_.titulo, mensaje, platform::BoxAnswer::No},
        this);
    return r == platform::BoxAnswer::Yes;
}

// ---------------------------------------------------------------- enabling

void FrmConfig::habilitar(QWidget* control, bool habilitado)
{
    control->setEnabled(habilitado);
}

bool FrmConfig::ComandoConectado(int indice) const
{
    if (indice == kBotonLeer || indice == kBotonCerrar || indice == kBotonNada)
        return true;
    auto it = comandos_.find(indice);
    return it != comandos_.end() && it->second;
}

void FrmConfig::habilitarComandos(bool habilitar)
{
    habilitado_ = habilitar;
    for (int i = 2; i <= 25; ++i)
        this->habilitar(CmdFichaEquipo[i], habilitar && ComandoConectado(i));
    for (int i : {kBotonProgramarTablas, kBotonPrepago, kBotonUnidadDisplay})
        this->habilitar(CmdFichaEquipo[i], habilitar && ComandoConectado(i));
    this->habilitar(CmdTonto[kTontoTablas], habilitar && static_cast<bool>(tablasDias_));
    for (auto& [i, b] : CmdFichaEquipoReset)
        this->habilitar(b, habilitar && static_cast<bool>(borradoEventos_));
    this->habilitar(CmdFichaEventosExtendidos, habilitar && static_cast<bool>(eventosExtendidos_));
    this->habilitar(CboMagni917Display, habilitar);
    // The energy clear and the daylight-saving dates are manufacturer commands.
    const bool fabricante = enlace_.modoFabricante && enlace_.modoFabricante();
    for (int i : {kBotonBorrarEnergia, kBotonCambiosHora}) {
        CmdFichaEquipo[i]->setVisible(fabricante);
        if (!fabricante)
            CmdFichaEquipo[i]->setEnabled(false);
    }
}

void FrmConfig::OnOffBotonesEtiquetas(bool habilitar, bool limpiar, bool principal)
{
    CmdFichaEquipo[kBotonLeer]->setEnabled(habilitar);
    habilitarComandos(habilitar);
    if (limpiar) {
        for (QListWidget* l : LstTou)
            l->clear();
        LstCambiosFecha->clear();
        TxtStatus->clear();
        seleccionar(CboVel, kIndiceVelocidad9600);
        for (QComboBox* c : {CboSet, CbowMode, CbovMode, CboiMode, LstTipoCurva, LstReleModoReposicion, LstReleEstado})
            seleccionar(c, 0);
        for (size_t n = 0; n < 3; ++n) {
            seleccionar(LstReleModoReposicion8421[n], 0);
            seleccionar(LstReleEstado8421[n], 0);
        }
        for (auto& [i, t] : Txt)
            t->clear();
        for (auto* m : {&TxtEventoFecha, &TxtEventoValor, &TxtEventoNFecha, &TxtEventoNValor})
            for (auto& [i, t] : *m)
                t->clear();
        TxtSerialNumber->clear();
        ResetIconosEventos();
    }
    if (principal)
        CmdFichaEquipo[kBotonLeer]->setEnabled(true);
}

// ---------------------------------------------------------------- commands

void FrmConfig::PonerComando(int indice, std::function<void()> accion)
{
    if (indice == kBotonLeer || indice == kBotonCerrar || indice == kBotonNada || indice < 0 || indice > kUltimoBoton)
        return;
    comandos_[indice] = std::move(accion);
    habilitarComandos(habilitado_);
}

void FrmConfig::PonerBorradoEventos(std::function<void(int)> accion)
{
    borradoEventos_ = std::move(accion);
    habilitarComandos(habilitado_);
}

void FrmConfig::PonerTablasDias(std::function<void()> accion)
{
    tablasDias_ = std::move(accion);
    habilitarComandos(habilitado_);
}

void FrmConfig::PonerEventosExtendidos(std::function<void()> accion)
{
    eventosExtendidos_ = std::move(accion);
    habilitarComandos(habilitado_);
}

void FrmConfig::Operacion(const std::function<void()>& accion)
{
    if (operacion_)
        return;
    operacion_ = true;
    cierrePendiente_ = false;
    accion();
    operacion_ = false;
    if (cierrePendiente_) {
        cierrePendiente_ = false;
        cerrar();
    }
}

void FrmConfig::CmdFichaEquipo_Click(int index)
{
    if (index == kBotonCerrar) {
        CerrarVentana();
        return;
    }
    // One operation at a time: the link is shared.
    if (operacion_)
        return;
    if (index == kBotonLeer) {
        Operacion([this] { Intro(); });
        return;
    }
    auto it = comandos_.find(index);
    if (it == comandos_.end() || !it->second)
        return;
    const std::function<void()> accion = it->second;
    Operacion([this, index, accion] {
        if (index == kBotonProgramarTablas && !ConfirmarTablasIncompletas())
            return;
        accion();
    });
}

void FrmConfig::CmdFichaEquipoReset_Click(int index)
{
    if (operacion_ || !borradoEventos_)
        return;
    const auto accion = borradoEventos_;
    Operacion([accion, index] { accion(index); });
}

void FrmConfig::CmdTonto_Click(int index)
{
    if (index != kTontoTablas || operacion_ || !tablasDias_)
        return;
    const auto accion = tablasDias_;
    Operacion([this, accion] {
        accion();
        Presenta_Tablas();
    });
}

void FrmConfig::CmdFichaEventosExtendidos_Click()
{
    if (operacion_ || !eventosExtendidos_)
        return;
    const auto accion = eventosExtendidos_;
    Operacion([accion] { accion(); });
}

void FrmConfig::PicFichaEquipoImagen_DblClick()
{
    if (enlace_.modoFabricante && enlace_.modoFabricante() && enlace_.mostrarTraza)
        enlace_.mostrarTraza();
}

void FrmConfig::mensa(const QString& t, int ms)
{
    LblMensa->setText(t);
    if (ms > 0) {
        if (enlace_.servicios.pausa)
            enlace_.servicios.pausa(ms);
        else
            platform::pause(ms);
        LblMensa->clear();
    }
    platform::processEvents();
}

void FrmConfig::Progreso(int valor, int maximo, bool visible)
{
    ProgressBar1->setMaximum(maximo);
    ProgressBar1->setValue(valor);
    ProgressBar1->setVisible(visible);
}

void FrmConfig::caja(platform::BoxIcon icono, const QString& mensaje)
{
    platform::showMessage(icono, enlace_.titulo, mensaje, this);
}

// ---------------------------------------------------------------- closing

void FrmConfig::CerrarVentana()
{
    if (operacion_) {
        // Stop the run after the row in progress; the operation closes on return.
        cierrePendiente_ = true;
        ejecutor_.PedirParada();
        return;
    }
    cerrar();
}

void FrmConfig::cerrar()
{
    hide();
    if (TagDireccion != QStringLiteral("0") && enlace_.equipo && enlace_.guardarEquipo) {
        const int direccion = static_cast<int>(core::RedondeoPar(core::ValorNumerico(TagDireccion)));
        const core::TipoEquipo ficha = FichaConDireccionNueva(enlace_.equipo(), direccion);
        const qint64 id = enlace_.guardarEquipo(ficha);
        if (id == 0) {
            caja(platform::BoxIcon::None, kErrorActualizacion);
        } else if (enlace_.recargarYMostrar) {
            enlace_.recargarYMostrar(QString::number(id));
        }
    }
    if (enlace_.mostrarPrincipal)
        enlace_.mostrarPrincipal();
}

void FrmConfig::closeEvent(QCloseEvent* event)
{
    // The user's close runs CerrarVentana (the window only hides); a close from
    // the program, at exit, goes ahead.
    if (event->spontaneous()) {
        event->ignore();
        CerrarVentana();
        return;
    }
    if (operacion_)
        ejecutor_.PedirParada();
    QWidget::closeEvent(event);
}

bool FrmConfig::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PicFichaEquipoImagen && event->type() == QEvent::MouseButtonDblClick) {
        PicFichaEquipoImagen_DblClick();
        return true;
    }
    if (watched == Txt[0] && event->type() == QEvent::KeyPress)
        ponerRelojDesfasado(false);
    return QWidget::eventFilter(watched, event);
}

}  // namespace quelvo::config
