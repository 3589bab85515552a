#include "records/main_window.h"

#include "comms/trace_window.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/model_picture.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "core/startup.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "records/connection_fields.h"
#include "records/record_editor.h"
#include "records/record_rules.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace quelvo::records {
namespace {

// Widths of the design are in twips (15 to a pixel).
int px(int twips)
{
    return twips / 15;
}

struct Columna {
    const char* titulo;  // literal title, or nullptr: language text `texto`
    int texto;
    int ancho;           // twips; 0 hides the column
};

const Columna kColumnas[kColumnasLista] = {
    {"Id", 0, 0},       {nullptr, 33, 0},    {nullptr, 34, 0},    {nullptr, 35, 0},    {nullptr, 36, 2430},
    {nullptr, 450, 2430}, {nullptr, 451, 2430}, {nullptr, 37, 1426}, {nullptr, 38, 2399}, {nullptr, 39, 1485},
    {nullptr, 40, 1200}, {nullptr, 41, 1666}, {nullptr, 42, 1620}, {nullptr, 374, 1845}, {"L1", 0, 1845},
    {"L2", 0, 1845},     {"L3", 0, 1845},
};

// A list row that sorts by the text of the list's sort column, letter case
// ignored, so right-aligned numbers sort by value and ids sort as text.
class FilaLista : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& otra) const override
    {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(c).compare(otra.text(c), Qt::CaseInsensitive) < 0;
    }
};

FrmFichas*& instanciaActual()
{
    static FrmFichas* ventana = nullptr;
    return ventana;
}

QString tituloPrograma()
{
    const QString nombre = QCoreApplication::applicationName();
    return nombre.isEmpty() ? QStringLiteral("quelvo") : nombre;
}

const QString kModemConectado = QStringLiteral("EL MODEM ESTA CONECTADO");

// A window closed during its run still talks to the meter: a command waits, the
// program's end follows the run.
constexpr int kTextoEnlaceOcupado = 670;
constexpr int kTextoCierreTrasEnlace = 671;

QLineEdit* cajaCentrada(const QString& texto)
{
    auto* t = new QLineEdit(texto);
    t->setAlignment(Qt::AlignCenter);
    return t;
}

// Keeps a list of the display as it is: no click, wheel or key chooses in it.
class SinEleccion : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        switch (evento->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
            return true;
        default:
            return QObject::eventFilter(objeto, evento);
        }
    }
};

// The display's fields read at full contrast, as enabled controls do, yet take
// nothing: the boxes are read-only (their text can still be selected and copied)
// and the lists choose nothing.
void SoloLectura(std::initializer_list<QLineEdit*> cajas, std::initializer_list<QComboBox*> listas)
{
    for (QLineEdit* caja : cajas)
        caja->setReadOnly(true);
    for (QComboBox* lista : listas) {
        lista->setFocusPolicy(Qt::NoFocus);
        lista->installEventFilter(new SinEleccion(lista));
    }
}

}  // namespace

// ------------------------------------------------------------- pure helpers

QString AlineadoDerecha7(const QString& texto)
{
    return (QString(9, QLatin1Char(' ')) + texto.trimmed()).right(7);
}

QStringList FilaEquipo(const core::TipoEquipo& e, const core::BaseDatosEquipos& base,
                       const QStringList& textosConexion)
{
    const QString conexion =
        e.Conexion >= 0 && e.Conexion < textosConexion.size() ? textosConexion.at(e.Conexion).trimmed() : QString();
    return {
        QString::number(e.IdEquipo).leftJustified(4, QLatin1Char(' ')),
        QString::number(e.Modelo),
        QString::number(e.Conexion),
        QString::number(e.SetPort),
        e.Descripcion.trimmed(),
        e.Cliente.trimmed(),
        e.Nombre.trimmed(),
        AlineadoDerecha7(e.Direccion),
        base.NombreModelo(e.Modelo).trimmed(),
        conexion,
        AlineadoDerecha7(QString::number(e.Puerto)),
        e.IP.trimmed(),
        base.TextoVelocidad(e.SetPort),
        e.Telefono.trimmed(),
        e.L1.trimmed(),
        e.L2.trimmed(),
        e.L3.trimmed(),
    };
}

// ------------------------------------------------------------------ window

FrmFichas::FrmFichas(core::BaseDatosEquipos& base, QWidget* parent) : QWidget(parent), base_(base)
{
    setObjectName(QStringLiteral("FrmFichas"));
    setWindowTitle(QStringLiteral("  Fichas de Equipos"));
    construir();
    MostrarTraza = [] { comms::MostrarAnalizador(); };
    instanciaActual() = this;

    for (auto& [indice, boton] : CmdFichaEquipo) {
        const int i = indice;
        connect(boton, &QPushButton::clicked, this, [this, i] { CmdFichaEquipo_Click(i); });
    }
    Idiomas();
    Iniciar();
}

FrmFichas::~FrmFichas()
{
    if (instanciaActual() == this)
        instanciaActual() = nullptr;
}

void FrmFichas::construir()
{
    construirFicha();
    construirImagen();
    construirBotones();
    construirLista();
    colocar();
}

void FrmFichas::construirFicha()
{
    // Display of the selected equipment: shown read-only at full contrast; the
    // user neither types nor chooses in it, so its boxes need no key filters.
    Frame1 = new QGroupBox;
    for (int i = 0; i < 13; ++i)
        Label1[i] = new QLabel;
    const char* const kDiseno[10] = {"Modelo :",  "Descripción del módulo", "Conexión :", "Dirección :",
                                     "I.P. :",    "Puerto :",               "Config.Port :", "Tel. :",
                                     "Cliente :", "Instalación :"};
    for (int i = 0; i < 10; ++i)
        Label1[i]->setText(QString::fromUtf8(kDiseno[i]));
    Label1[10]->setText(QStringLiteral("L1:"));
    Label1[11]->setText(QStringLiteral("L2:"));
    Label1[12]->setText(QStringLiteral("L3:"));

    // Box lengths of the design limit typing only; values shown are never cut, so
    // no maximum length is set on the boxes.
    TxtFichaEquipoDescripcion = cajaCentrada(QStringLiteral("Descripción del módulo"));
    TxtFichaEquipoCliente = cajaCentrada(QString());
    TxtFichaEquipoInstalacion = cajaCentrada(QString());
    TxtFichaEquipoDireccion = cajaCentrada(QString());
    TxtFichaEquipoPuerto = cajaCentrada(QStringLiteral("1"));
    TxtFichaEquipoIp = cajaCentrada(QStringLiteral("192.168.0.1"));
    TxtTELGSM = cajaCentrada(QStringLiteral("-"));
    CboFichaEquipoModelos = new QComboBox;
    CboFichaEquipoConexion = new QComboBox;
    CboFichaEquipoConexion->addItems({QStringLiteral(" No definida"), QStringLiteral(" Rs485"),
                                      QStringLiteral(" Tcp/Ip + Rs485"), QStringLiteral(" GSM + Rs485"),
                                      QStringLiteral(" PASARELA + Rs485")});
    CboSetting = new QComboBox;
    CboSetting->addItems({QStringLiteral("9600,n,8,1"), QStringLiteral("9600,o,8,1"), QStringLiteral("9600,e,8,1")});
    LblIdEquip = new QLabel(QStringLiteral("-"));
    LblIdEquip->setVisible(false);

    auto* rejilla = new QGridLayout(Frame1);
    rejilla->addWidget(Label1[1], 0, 0, 1, 4, Qt::AlignHCenter);
    rejilla->addWidget(TxtFichaEquipoDescripcion, 1, 0, 1, 4);
    rejilla->addWidget(Label1[8], 2, 0);
    rejilla->addWidget(TxtFichaEquipoCliente, 2, 1, 1, 3);
    rejilla->addWidget(Label1[9], 3, 0);
    rejilla->addWidget(TxtFichaEquipoInstalacion, 3, 1, 1, 3);
    rejilla->addWidget(Label1[0], 4, 0);
    rejilla->addWidget(CboFichaEquipoModelos, 4, 1);
    rejilla->addWidget(Label1[3], 4, 2);
    rejilla->addWidget(TxtFichaEquipoDireccion, 4, 3);
    rejilla->addWidget(Label1[2], 5, 0);
    rejilla->addWidget(CboFichaEquipoConexion, 5, 1, 1, 3);
    rejilla->addWidget(Label1[5], 6, 0);
    rejilla->addWidget(TxtFichaEquipoPuerto, 6, 1);
    rejilla->addWidget(Label1[7], 6, 2);
    rejilla->addWidget(TxtTELGSM, 6, 3);
    rejilla->addWidget(Label1[4], 7, 0);
    rejilla->addWidget(TxtFichaEquipoIp, 7, 1, 1, 3);
    rejilla->addWidget(Label1[6], 8, 0);
    rejilla->addWidget(CboSetting, 8, 1, 1, 3);
    rejilla->addWidget(LblIdEquip, 9, 0);
    rejilla->setRowStretch(10, 1);
    SoloLectura({TxtFichaEquipoDescripcion, TxtFichaEquipoCliente, TxtFichaEquipoInstalacion, TxtFichaEquipoDireccion,
                 TxtFichaEquipoPuerto, TxtFichaEquipoIp, TxtTELGSM},
                {CboFichaEquipoModelos, CboFichaEquipoConexion, CboSetting});
}

void FrmFichas::construirImagen()
{
    // Picture of the model with the line names of 3x1 meters over its foot, and
    // the model's description right above it: a description that wraps keeps
    // every line clear of the meter drawn in the picture.
    PicFichaEquipoImagen = new QLabel;
    PicFichaEquipoImagen->setObjectName(QStringLiteral("PicFichaEquipoImagen"));
    PicFichaEquipoImagen->setFixedSize(core::kTamanoImagenModelo);
    PicFichaEquipoImagen->setScaledContents(true);
    PicFichaEquipoImagen->setFrameShape(QFrame::StyledPanel);
    LblFichaEquipoDescripcion = new QLabel(QStringLiteral("-"));
    LblFichaEquipoDescripcion->setObjectName(QStringLiteral("LblFichaEquipoDescripcion"));
    core::PrepararDescripcionModelo(*LblFichaEquipoDescripcion);
    Fra3x1 = new QFrame(PicFichaEquipoImagen);
    Fra3x1->setFrameShape(QFrame::NoFrame);
    Fra3x1->setAutoFillBackground(true);  // the names stay readable over the picture
    auto* lineas = new QGridLayout(Fra3x1);
    for (int i = 0; i < 3; ++i) {
        Lbl3x1[i] = new QLabel(QStringLiteral("-"));
        lineas->addWidget(Label1[10 + i], i, 0);
        lineas->addWidget(Lbl3x1[i], i, 1);
    }
    Fra3x1->setVisible(false);
    auto* enImagen = new QVBoxLayout(PicFichaEquipoImagen);
    enImagen->addStretch(1);
    enImagen->addWidget(Fra3x1);
    PicFichaEquipoImagen->installEventFilter(this);
}

void FrmFichas::construirBotones()
{
    // Command buttons: their captions, commands and states are the table of
    // main_window_commands.cpp.
    for (const BotonFichas& b : kBotonesFichas) {
        auto* boton = new QPushButton(b.diseno ? QString::fromUtf8(b.diseno) : QString());
        boton->setObjectName(QStringLiteral("CmdFichaEquipo_%1").arg(b.indice));
        CmdFichaEquipo[b.indice] = boton;
        if (!b.conRegistros)
            habilitarBoton(b.indice, true);
    }
    CmdFichaEquipo[8]->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    CmdFichaEquipo[9]->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    CmdFichaEquipo[10]->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    CmdFichaEquipo[12]->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    CmdFichaEquipo[12]->setToolTip(QStringLiteral("Import "));
    CmdFichaEquipo[10]->setVisible(false);

    Frame2[1] = new QGroupBox;
    auto* columnaBotones = new QVBoxLayout(Frame2[1]);
    for (int i : {3, 4, 5, 6, 7, 99, 11, 10})
        columnaBotones->addWidget(CmdFichaEquipo[i]);
    LblModem = new QLabel(kModemConectado);
    LblModem->setAlignment(Qt::AlignCenter);
    LblModem->setStyleSheet(QStringLiteral("color: #8b0000;"));
    QFont fuente = LblModem->font();
    fuente.setPointSize(12);
    fuente.setBold(true);
    LblModem->setFont(fuente);
    LblModem->setVisible(false);
    columnaBotones->addWidget(LblModem);
    columnaBotones->addStretch(1);
}

void FrmFichas::construirLista()
{
    // The equipment list.
    Frame2[0] = new QGroupBox;
    LblLisEquip = new QLabel(QStringLiteral("Listado de Equipos"));
    LblLisEquip->setAlignment(Qt::AlignCenter);
    LblLisEquip->installEventFilter(this);
    ListView1 = new QTreeWidget;
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setStretchLastSection(false);
    auto* listaLayout = new QVBoxLayout(Frame2[0]);
    listaLayout->addWidget(LblLisEquip);
    listaLayout->addWidget(ListView1);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListView1_ColumnClick(c); });
    // A click on a row shows it even when the row is already the list's current
    // one (a click refused during a modem call leaves the clicked row marked);
    // a row reached with the keyboard is shown as well.
    ListView1->viewport()->installEventFilter(this);
    connect(ListView1, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* fila, int) {
        pulsando_ = false;
        if (!llenando_ && fila)
            ListView1_ItemClick(fila);
    });
    connect(ListView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* actual, QTreeWidgetItem*) {
        if (!llenando_ && !pulsando_ && actual)
            ListView1_ItemClick(actual);
    });
}

void FrmFichas::colocar()
{
    // The display and the picture at the upper left, buttons 0, 1, 2, 12, 9 and 8
    // under them, the button frame at their right, the list below across the window.
    auto* filaBotones = new QHBoxLayout;
    for (int i : {0, 1, 2, 12, 9, 8})
        filaBotones->addWidget(CmdFichaEquipo[i]);
    auto* izquierda = new QVBoxLayout;
    auto* fichaEImagen = new QHBoxLayout;
    fichaEImagen->addWidget(Frame1, 1);
    fichaEImagen->addWidget(core::DescripcionSobreImagen(*LblFichaEquipoDescripcion, *PicFichaEquipoImagen));
    izquierda->addLayout(fichaEImagen);
    izquierda->addLayout(filaBotones);
    auto* arriba = new QHBoxLayout;
    arriba->addLayout(izquierda, 1);
    arriba->addWidget(Frame2[1]);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(arriba);
    todo->addWidget(Frame2[0], 1);

    // Design size 15585 x 7875 twips, centred on the screen.
    resize(px(15585), px(7875));
    if (QScreen* pantalla = screen())
        move(pantalla->availableGeometry().center() - rect().center());
}

void FrmFichas::habilitarBoton(int indice, bool habilitado)
{
    auto it = CmdFichaEquipo.find(indice);
    if (it != CmdFichaEquipo.end())
        it->second->setEnabled(habilitado);
}

void FrmFichas::seleccionar(QComboBox* combo, int indice)
{
    // Choosing an entry from code runs the combo's handler as a click would.
    combo->setCurrentIndex(indice);
    if (combo == CboFichaEquipoModelos)
        CambioModelo();
    else if (combo == CboFichaEquipoConexion)
        CambioConexion();
}

void FrmFichas::Iniciar()
{
    ListView1_Ini();
    CboSetting->clear();
    CboSetting->addItems(base_.Velocidades());
    CboFichaEquipoModelos->clear();
    for (const core::TipoModelo& m : base_.Modelos())
        CboFichaEquipoModelos->addItem(m.Modelo.leftJustified(30, QLatin1Char(' ')));
    CboFichaEquipoConexion->clear();
    CboFichaEquipoConexion->addItems(TextosConexion());
    seleccionar(CboFichaEquipoModelos, 0);
    seleccionar(CboFichaEquipoConexion, 0);
    seleccionar(CboSetting, 0);

    ListView1Anadir();
    platform::processEvents();
    if (ListView1->topLevelItemCount() > 0)
        MostrarFicha(IdPrimeraFila());
    platform::processEvents();

    // The factory button's visibility is decided here, once.
    const bool fabricante = core::programa().ModoFabricante;
    CmdFichaEquipo[7]->setVisible(fabricante);
    habilitarBoton(7, fabricante);
}

void FrmFichas::ListView1_Ini()
{
    llenando_ = true;
    // The list sorts itself only when told (ordenar), so header clicks follow the
    // window's own rule; the view's automatic sorting stays off.
    ListView1->setSortingEnabled(false);
    ListView1->header()->setSectionsClickable(true);
    ListView1->clear();
    ListView1->setColumnCount(kColumnasLista);
    QStringList titulos;
    for (const Columna& c : kColumnas)
        titulos << (c.titulo ? QString::fromLatin1(c.titulo) : core::TextoIdioma(c.texto));
    ListView1->setHeaderLabels(titulos);
    for (int i = 0; i < kColumnasLista; ++i) {
        ListView1->headerItem()->setTextAlignment(i, i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        ListView1->setColumnHidden(i, kColumnas[i].ancho == 0);
        if (kColumnas[i].ancho > 0)
            ListView1->setColumnWidth(i, px(kColumnas[i].ancho));
    }
    columnaOrden_ = 0;
    orden_ = Qt::DescendingOrder;
    ListView1->header()->setSortIndicatorShown(false);
    ordenar();
    llenando_ = false;
}

void FrmFichas::ordenar()
{
    ListView1->sortItems(columnaOrden_, orden_);
}

void FrmFichas::ListView1Anadir()
{
    llenando_ = true;
    ListView1->clear();
    const QStringList conexiones = TextosConexion();
    const auto& equipos = base_.Equipos();
    QList<QTreeWidgetItem*> filas;
    for (int i = 1; i <= base_.NumEquipos(); ++i) {
        auto* fila = new FilaLista(FilaEquipo(equipos.at(i), base_, conexiones));
        for (int c = 1; c < kColumnasLista; ++c)
            fila->setTextAlignment(c, Qt::AlignCenter);
        filas << fila;
    }
    ListView1->addTopLevelItems(filas);
    ordenar();  // the sort column and order stay as they were
    llenando_ = false;

    const bool hayEquipos = base_.NumEquipos() != 0;
    for (const BotonFichas& b : kBotonesFichas)
        if (b.conRegistros)
            habilitarBoton(b.indice, hayEquipos);
    platform::processEvents();  // refilling the list ends by letting pending events run
}

bool FrmFichas::MostrarFicha(const QString& id)
{
    const QString buscado = id.trimmed();
    QTreeWidgetItem* fila = nullptr;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* f = ListView1->topLevelItem(i);
        if (f->text(0).trimmed() == buscado)
            fila = f;
    }
    // An id that no row has leaves the display, and its id, as they were: the
    // display never shows one record under another's id.
    if (!fila)
        return false;

    // The list marks the shown row, so giving the list the focus later does not
    // pick another one.
    llenando_ = true;
    ListView1->setCurrentItem(fila);
    llenando_ = false;

    LblIdEquip->setText(id);
    Fra3x1->setVisible(false);
    TxtFichaEquipoDescripcion->setText(fila->text(4).trimmed());
    TxtFichaEquipoDireccion->setText(fila->text(7).trimmed());
    TxtFichaEquipoCliente->setText(fila->text(5).trimmed());
    TxtFichaEquipoInstalacion->setText(fila->text(6).trimmed());
    for (int i = 0; i < 3; ++i)
        Lbl3x1[i]->setText(fila->text(14 + i).trimmed());

    const int m = IndiceEnLista(fila->text(1), CboFichaEquipoModelos->count());
    seleccionar(CboFichaEquipoModelos, m);
    if (MuestraLineas(m))
        Fra3x1->setVisible(true);
    seleccionar(CboFichaEquipoConexion, IndiceEnLista(fila->text(2), CboFichaEquipoConexion->count()));
    seleccionar(CboSetting, IndiceEnLista(fila->text(3), CboSetting->count()));

    TxtFichaEquipoPuerto->setText(fila->text(10).trimmed());
    TxtFichaEquipoIp->setText(fila->text(11).trimmed());
    TxtTELGSM->setText(fila->text(13).trimmed());
    habilitarBoton(9, ConexionDeIndice(CboFichaEquipoConexion->currentIndex()) == core::TipoConexion::Modem);
    return true;
}

void FrmFichas::CambioConexion()
{
    // A record of the IMEI lookup kind shows none of the link fields here.
    MostrarCamposConexion(ControlesDe(*this), ConexionDeIndice(CboFichaEquipoConexion->currentIndex()));
}

void FrmFichas::CambioModelo()
{
    const int m = CboFichaEquipoModelos->currentIndex();
    const auto& modelos = base_.Modelos();
    LblFichaEquipoDescripcion->setText(m >= 0 && m < modelos.size() ? modelos.at(m).Descripcion.trimmed() : QString());
    rutaImagen_ = RutaImagenModelo(core::programa().RutaImagenes, m < 0 ? 0 : m);
    QPixmap imagen;
    if (!rutaImagen_.isEmpty() && !imagen.load(rutaImagen_))
        rutaImagen_.clear();  // a file that is no picture shows none
    PicFichaEquipoImagen->setPixmap(imagen);
}

void FrmFichas::RecargarYMostrar(const QString& id)
{
    // Reload and refill, each followed by a round of pending events (the XML service may answer).
    base_.CargarEquipos();
    platform::processEvents();
    ListView1Anadir();
    platform::processEvents();
    if (!MostrarFicha(id) && ListView1->topLevelItemCount() > 0)
        MostrarFicha(IdPrimeraFila());
}

void FrmFichas::ListView1_ItemClick(QTreeWidgetItem* item)
{
    if (!item || ListView1->topLevelItemCount() == 0)
        return;
    if (core::programa().ModemConectado) {
        AvisoModem(QStringLiteral("Desconecte el modem antes de cambiar de equipo"));
        return;
    }
    MostrarFicha(item->text(0));
}

void FrmFichas::ListView1_ColumnClick(int columna)
{
    if (columna == columnaOrden_ && orden_ == Qt::DescendingOrder)
        orden_ = Qt::AscendingOrder;
    else
        orden_ = Qt::DescendingOrder;
    columnaOrden_ = columna;
    ListView1->header()->setSortIndicatorShown(true);
    ordenar();
}

core::EquipoMostrado FrmFichas::EquipoSeleccionado() const
{
    core::EquipoMostrado e;
    e.IdEquipo = LblIdEquip->text();
    e.Descripcion = TxtFichaEquipoDescripcion->text();
    e.Cliente = TxtFichaEquipoCliente->text();
    e.Nombre = TxtFichaEquipoInstalacion->text();
    e.Direccion = TxtFichaEquipoDireccion->text();
    e.Modelo = CboFichaEquipoModelos->currentIndex();
    e.Conexion = CboFichaEquipoConexion->currentIndex();
    e.Puerto = TxtFichaEquipoPuerto->text();
    e.IP = TxtFichaEquipoIp->text();
    e.SetPort = CboSetting->currentIndex();
    e.Velopar = CboSetting->currentText();
    e.Telefono = TxtTELGSM->text();
    for (int i = 0; i < 3; ++i)
        e.Lineas[i] = Lbl3x1[i]->text();
    return e;
}

qint64 FrmFichas::IdEquipoSeleccionado() const
{
    return core::ValorEntero(LblIdEquip->text());
}

QString FrmFichas::IdPrimeraFila() const
{
    return ListView1->topLevelItemCount() > 0 ? ListView1->topLevelItem(0)->text(0) : QString();
}

bool FrmFichas::EnlaceLibre()
{
    if (!turno_->Ocupado())
        return true;
    // A box that does not wait: the run beneath this click goes on while it is up.
    platform::showNotice(platform::BoxIcon::Warning, core::programa().TituloPrograma,
                         core::TextoIdioma(kTextoEnlaceOcupado), this);
    // Once the run is over, what it told no longer holds: it is taken down.
    if (!std::exchange(avisoOcupadoPendiente_, true))
        turno_->AlQuedarLibre([ventana = QPointer<FrmFichas>(this)] {
            if (!ventana)
                return;
            ventana->avisoOcupadoPendiente_ = false;
            platform::withdrawNotice(core::TextoIdioma(kTextoEnlaceOcupado), ventana);
        });
    return false;
}

void FrmFichas::AvisoModem(const QString& accion)
{
    const QString texto = kModemConectado + core::kSaltoLinea + accion;
    // During a closed window's run (a programming over the call) the box must
    // not hold the run still: a long pause can drop the call mid-write.
    if (turno_->Ocupado())
        platform::showNotice(platform::BoxIcon::Critical, tituloPrograma(), texto, this);
    else
        platform::showMessage(platform::BoxIcon::Critical, tituloPrograma(), texto, this);
}

void FrmFichas::closeEvent(QCloseEvent* event)
{
    if (core::programa().Saliendo == 1) {
        event->accept();
        return;
    }
    if (core::programa().ModemConectado) {
        AvisoModem(QStringLiteral("Desconecte el modem antes de cerrar la aplicación"));
        event->ignore();
        return;
    }
    if (turno_->Ocupado()) {
        // A run goes on behind a closed window: it ends with its writes and boxes,
        // then the program ends as this close would have ended it.
        event->ignore();
        if (!std::exchange(cierreEsperando_, true)) {
            turno_->AlQuedarLibre([ventana = QPointer<FrmFichas>(this)] {
                // From the event loop, once the run's own handlers have returned.
                if (ventana)
                    QTimer::singleShot(0, ventana, [ventana] {
                        if (!ventana)
                            return;
                        ventana->cierreEsperando_ = false;
                        ventana->close();
                    });
            });
        }
        // Nor does this box wait: the run ends, and the program with it, whether
        // or not the user has read it.
        platform::showNotice(platform::BoxIcon::Information, core::programa().TituloPrograma,
                             core::TextoIdioma(kTextoCierreTrasEnlace), this);
        return;
    }
    core::SalirPrograma();
    event->accept();
}

bool FrmFichas::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListView1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            pulsando_ = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            pulsando_ = false;
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == LblLisEquip || watched == PicFichaEquipoImagen)) {
        if (core::programa().ModoFabricante && MostrarTraza)
            MostrarTraza();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quelvo::records
