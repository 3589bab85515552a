/*
 * Builds the relay tool's fixed-size window and runs one relay request from it, either on Send or
 * unattended after the command line's fields are applied. A run goes from IniciarPeticion to
 * VerificarDatos, which stores the port and IP, to AperturaPuerto and then Solicitando, which
 * sends each row of the relay plan over enlace_. Each step writes the log box and file, and the
 * link is closed on every path. Unattended runs then pause and unload through FinalizarPeticion.
 * Closing only unloads: Descargar saves the settings once, stops any run and hides, while Ocupado
 * counts runs and pauses in progress so terminar is emitted once, after the last of them returns.
 */
#include "relaytool/main_window.h"

#include "core/helpers.h"
#include "core/key_filter.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/steady_slot.h"
#include "quelvo_deploy.h"
#include "relaytool/tool_settings.h"
#include "relaytool/run_log.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cstdio>

namespace quelvo::relaytool {
namespace {

const QColor kFondo(161, 179, 188);
const QColor kAzul(0, 0, 192);
constexpr int kLadoBoton = 24;

// 24 x 24 pictures of the three buttons: 0 delete the log file, 1 view it, 2 clear the box.
QPixmap Imagen(int indice)
{
    // Index 2, or any index other than 0 and 1, gets the pink block.
    QPixmap p(kLadoBoton, kLadoBoton);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(Qt::white);
    g.drawRect(4, 2, 15, 19);  // a page
    g.setPen(QPen(Qt::darkGray, 1));
    for (int y = 6; y <= 17; y += 3)
        g.drawLine(7, y, 16, y);
    switch (indice) {
    case 0:
        g.setPen(QPen(QColor(200, 0, 0), 3));
        g.drawLine(6, 6, 19, 19);
        g.drawLine(19, 6, 6, 19);
        break;
    case 1:
        g.setPen(QPen(QColor(0, 0, 160), 2));
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(QPointF(14, 13), 5, 5);
        g.drawLine(17, 16, 22, 21);
        break;
    default:
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(230, 120, 150));
        g.drawRect(9, 12, 12, 7);
        break;
    }
    return p;
}

QFont FuenteFija()
{
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(8.25);
    return f;
}

// The window's default font, set explicitly so that controls inside a frame do not
// take the frame's caption font.
QFont FuenteVentana(const QWidget* w)
{
    // Setting each property, even to the value it already has, marks it as set in the font, so the
    // group box's bold 12-point font is not propagated over it.
    QFont f = w->font();
    f.setBold(false);
    f.setPointSizeF(f.pointSizeF());
    f.setFamily(f.family());
    return f;
}

QFont FuenteMarco()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(12);
    f.setBold(true);
    return f;
}

}  // namespace

// Counts a run or an end-of-run pause in progress; when the last one ends after
// the window was unloaded, the program ends.
class FrmPrincipal::Ocupado {
public:
    // The count rises on construction and falls on destruction, so an early return from a run
    // still balances it. Copies are deleted because each copy would decrement once more.
    explicit Ocupado(FrmPrincipal& v) : v_(v) { ++v_.profundidad_; }
    ~Ocupado()
    {
        --v_.profundidad_;
        // The check comes after the decrement: an unload during a run ends the program here, when
        // the outermost run or pause returns.
        v_.SalirSiLibre();
    }
    Ocupado(const Ocupado&) = delete;
    Ocupado& operator=(const Ocupado&) = delete;

private:
    FrmPrincipal& v_;
};

BotonImagen::BotonImagen(QWidget* parent) : QLabel(parent)
{
    setFixedSize(kLadoBoton, kLadoBoton);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Base));
    setPalette(p);
}

void BotonImagen::Colocar(const QPoint& posicion)
{
    // Press and release move from this stored point, so a button must be placed through Colocar
    // and not move, or the release snaps it back to an older place.
    posicion_ = posicion;
    move(posicion);
}

void BotonImagen::mousePressEvent(QMouseEvent* e)
{
    // The one-pixel shift down and right is the pressed look; release puts it back.
    move(posicion_ + QPoint(1, 1));
    e->accept();
}

void BotonImagen::mouseReleaseEvent(QMouseEvent* e)
{
    move(posicion_);
    e->accept();
    // clicked fires only for a left-button release inside the picture, so dragging off it cancels
    // the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

FrmPrincipal::FrmPrincipal(Globales& globales, QWidget* parent) : QWidget(parent), g_(globales)
{
    setWindowTitle(kNombrePrograma);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setAutoFillBackground(true);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, kFondo);
    fondo.setColor(QPalette::Button, kFondo);
    setPalette(fondo);

    // Connection settings.
    Frame1 = new QGroupBox(QStringLiteral("Setting communications"), this);
    Frame1->setFont(FuenteMarco());
    auto* rejilla1 = new QGridLayout(Frame1);
    auto etiqueta = [this](int i, const QString& texto) {
        Label1[i] = new QLabel(texto, Frame1);
        Label1[i]->setFont(FuenteVentana(this));
        Label1[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette p = Label1[i]->palette();
        p.setColor(QPalette::WindowText, kAzul);
        Label1[i]->setPalette(p);
        return Label1[i];
    };
    auto caja = [this](const QString& texto, int largo) {
        auto* t = new QLineEdit(texto, Frame1);
        t->setAlignment(Qt::AlignCenter);
        // The lengths fit the largest values: three digits for an address up to 999, five for port
        // 65535, fifteen for a dotted IP such as the default.
        t->setMaxLength(largo);
        t->setFont(FuenteFija());
        return t;
    };
    TxtFichaEquipoDireccion = caja(QStringLiteral("1"), 3);
    TxtFichaEquipoPuerto = caja(QStringLiteral("1"), 5);
    TxtFichaEquipoIp = caja(QStringLiteral("255.255.255.255"), 15);
    CboFichaEquipoConexion = new QComboBox(Frame1);
    CboFichaEquipoConexion->addItems({QStringLiteral("  SERIAL"), QStringLiteral("  TCPIP "), QStringLiteral("  GATEWAY")});
    CboFichaEquipoConexion->setFont(FuenteFija());
    rejilla1->addWidget(etiqueta(3, QStringLiteral("Equipment :")), 0, 0);
    rejilla1->addWidget(TxtFichaEquipoDireccion, 0, 1);
    rejilla1->addWidget(etiqueta(5, QStringLiteral("Port :")), 0, 2);
    rejilla1->addWidget(TxtFichaEquipoPuerto, 0, 3);
    rejilla1->addWidget(etiqueta(2, QStringLiteral("Connection :")), 1, 0);
    rejilla1->addWidget(CboFichaEquipoConexion, 1, 1, 1, 3);
    rejilla1->addWidget(etiqueta(4, QStringLiteral("I.P. :")), 2, 0);
    rejilla1->addWidget(TxtFichaEquipoIp, 2, 1, 1, 3);
    core::AplicarFiltroTeclas(TxtFichaEquipoDireccion, core::kFiltroDigitos);
    core::AplicarFiltroTeclas(TxtFichaEquipoPuerto, core::kFiltroDigitos);
    core::AplicarFiltroTeclas(TxtFichaEquipoIp, core::kFiltroDigitosPunto);

    // Relay choice.
    Frame2 = new QGroupBox(QStringLiteral("Update state relays"), this);
    Frame2->setFont(FuenteMarco());
    auto* rejilla2 = new QGridLayout(Frame2);
    QFont fuenteRele(QStringLiteral("MS Sans Serif"));
    fuenteRele.setPointSizeF(9.75);
    fuenteRele.setBold(true);
    for (int n = 1; n <= 3; ++n) {
        // The relay controls are used from index 1 to 3, matching the names L1 to L3.
        ChkRele[n] = new QCheckBox(QStringLiteral("L%1 :").arg(n), Frame2);
        ChkRele[n]->setFont(fuenteRele);
        CboReleOnOff[n] = new QComboBox(Frame2);
        CboReleOnOff[n]->addItems({QStringLiteral(" ON"), QStringLiteral(" OFF")});
        CboReleOnOff[n]->setFont(FuenteVentana(this));
        rejilla2->addWidget(ChkRele[n], n - 1, 0);
        rejilla2->addWidget(CboReleOnOff[n], n - 1, 1);
        connect(ChkRele[n], &QCheckBox::toggled, this, [this, n] { ReglaRele(n); });
    }

    LblMensa = new QLabel(QStringLiteral("-"), this);
    LblMensa->setFrameShape(QFrame::Box);
    LblMensa->setAlignment(Qt::AlignCenter);
    LblMensa->setAutoFillBackground(true);
    LblMensa->setMinimumHeight(41);

    CmdEnviar = new QPushButton(QStringLiteral("Send"), this);
    CmdEnviar->setFont(FuenteMarco());
    CmdEnviar->setMinimumHeight(33);

    TxtLog = new QPlainTextEdit(this);
    TxtLog->setFont(FuenteFija());
    TxtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    TxtLog->setMinimumSize(451, 291);

    const char* const consejos[] = {" Clear Log file ", " View Log file ", " Clear window"};
    for (int i = 0; i < 3; ++i) {
        PicLoadFile[i] = new BotonImagen(this);
        PicLoadFile[i]->setPixmap(Imagen(i));
        PicLoadFile[i]->setToolTip(QString::fromLatin1(consejos[i]));
    }
    connect(PicLoadFile[0], &BotonImagen::clicked, this, &FrmPrincipal::BorraFicheroLog);
    connect(PicLoadFile[1], &BotonImagen::clicked, this, &FrmPrincipal::CargarFicheroLog);
    connect(PicLoadFile[2], &BotonImagen::clicked, this, [this] { TxtLog->clear(); });

    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(Frame1);
    izquierda->addWidget(Frame2);
    izquierda->addWidget(new platform::HuecoFijo(LblMensa));
    izquierda->addWidget(CmdEnviar);
    auto* todo = new QHBoxLayout(this);
    todo->addLayout(izquierda);
    todo->addWidget(TxtLog, 1);
    todo->setSizeConstraint(QLayout::SetFixedSize);  // fixed single border: not resizable

    setTabOrder(CboFichaEquipoConexion, TxtFichaEquipoPuerto);
    setTabOrder(TxtFichaEquipoPuerto, TxtFichaEquipoIp);
    setTabOrder(TxtFichaEquipoIp, TxtFichaEquipoDireccion);
    setTabOrder(TxtFichaEquipoDireccion, TxtLog);
    setTabOrder(TxtLog, CmdEnviar);
    setTabOrder(CmdEnviar, ChkRele[1]);
    setTabOrder(ChkRele[1], ChkRele[2]);
    setTabOrder(ChkRele[2], ChkRele[3]);
    setTabOrder(ChkRele[3], CboReleOnOff[2]);
    setTabOrder(CboReleOnOff[2], CboReleOnOff[3]);
    setTabOrder(CboReleOnOff[3], CboReleOnOff[1]);

    // Only a change of index emits this, so code that sets the index also calls ReglaConexion
    // itself.
    connect(CboFichaEquipoConexion, &QComboBox::currentIndexChanged, this, [this] { ReglaConexion(); });
    connect(CmdEnviar, &QPushButton::clicked, this, &FrmPrincipal::CmdEnviar_Click);

    enlace_.setFicheroIni(g_.FicheroIni);
    // The link asks for the connection through this function when it needs it, so it follows the
    // list's current choice rather than the one at construction.
    enlace_.setConexion([this] { return ConexionReleDe(CboFichaEquipoConexion->currentIndex()); });

    // Loaded last because it calls the control rules and ColocarBotones, which need every control
    // built.
    CargarDeaultIni();
}

FrmPrincipal::~FrmPrincipal() = default;

// ---- Settings file -----------------------------------------------------------

void FrmPrincipal::CargarDeaultIni()
{
    // A fault found here is kept so that Descargar does not save over this file at unload.
    falloAjustes_ = platform::iniFileFault(g_.FicheroIni);
    const AjustesRele a = CargarAjustes(g_.FicheroIni);
    TxtFichaEquipoDireccion->setText(QString::number(a.equipo));
    TxtFichaEquipoPuerto->setText(QString::number(a.puerto));
    CboFichaEquipoConexion->setCurrentIndex(a.conexion);
    // Called directly because setCurrentIndex emits no change when the loaded index is already
    // current, such as serial (0) on a fresh window.
    ReglaConexion();
    TxtFichaEquipoIp->setText(a.ip);
    for (int n = 1; n <= 3; ++n) {
        // Every relay starts unticked with OFF (index 1) chosen, whatever the file holds.
        // ReglaRele is called for the same reason as above: setChecked(false) on an unticked box
        // emits no toggled.
        ChkRele[n]->setChecked(false);
        CboReleOnOff[n]->setCurrentIndex(1);
        ReglaRele(n);
    }
    ColocarBotones();
}

bool FrmPrincipal::GrabarConfig()
{
    QString razon;
    if (GrabarAjustes(g_.FicheroIni, TxtFichaEquipoIp->text(), TxtFichaEquipoPuerto->text(),
                      CboFichaEquipoConexion->currentIndex(), TxtFichaEquipoDireccion->text(), &razon))
        return true;
    // Unattended, a failed save also marks the whole run as failed.
    if (g_.ModoAutomatico) {
        // No one is there to read a box: the log says it and the run has failed.
        g_.FalloAutomatico = true;
        EscribirLog(SelloTiempo() + QStringLiteral("Error saving settings ") + g_.FicheroIni + QStringLiteral(": ") +
                    SinControles(razon));
    } else {
        AvisarFalloFichero(
            QStringLiteral("The connection settings could not be saved; the next start loads the previous ones."),
            g_.FicheroIni, razon);
    }
    return false;
}

// A file the tool could not write, told to the user at the window: what it means,
// the file and the system's reason, each on a line.
void FrmPrincipal::AvisarFalloFichero(const QString& aviso, const QString& fichero, const QString& razon)
{
    platform::showMessage(platform::BoxIcon::Critical, kNombrePrograma, aviso + kSalto + fichero + kSalto + razon,
                          this);
}

void FrmPrincipal::AplicarComandos(const CamposComando& campos)
{
    // Only fields the command line set and accepted are written, and the rest keep the loaded
    // settings. DATA=L2:OFF ticks L2 with OFF and leaves L1 and L3 unticked.
    if (campos.direccion)
        TxtFichaEquipoDireccion->setText(*campos.direccion);
    if (campos.conexion) {
        CboFichaEquipoConexion->setCurrentIndex(*campos.conexion);
        ReglaConexion();
    }
    if (campos.ip)
        TxtFichaEquipoIp->setText(*campos.ip);
    if (campos.puerto)
        TxtFichaEquipoPuerto->setText(*campos.puerto);
    for (int n = 1; n <= 3; ++n) {
        if (!campos.reles[n - 1])
            continue;
        ChkRele[n]->setChecked(true);
        CboReleOnOff[n]->setCurrentIndex(*campos.reles[n - 1]);
        ReglaRele(n);
    }
}

// ---- Rules of the controls ---------------------------------------------------

void FrmPrincipal::ReglaConexion()
{
    // TCP/IP (1) and gateway (2) need an IP; serial (0) hides and disables the box.
    const bool ip = CboFichaEquipoConexion->currentIndex() > 0;
    Label1[4]->setVisible(ip);
    TxtFichaEquipoIp->setVisible(ip);
    TxtFichaEquipoIp->setEnabled(ip);
}

void FrmPrincipal::ReglaRele(int n) { CboReleOnOff[n]->setVisible(ChkRele[n]->isChecked()); }

void FrmPrincipal::ColocarBotones()
{
    // Over the bottom right corner of the log box, left of its scroll bar.
    const QRect caja = TxtLog->geometry();
    const int barra = TxtLog->verticalScrollBar()->sizeHint().width();
    const int arriba = caja.bottom() - kLadoBoton - 2;
    const int derecha = caja.right() - barra - 2;
    // Design order from the right: 0, 1, 2.
    for (int i = 0; i < 3; ++i) {
        // Button 0 sits rightmost, and each next one is a button's width plus 2 pixels further
        // left. With derecha at 400, the left edges are 376, 350 and 324.
        const int izquierda = derecha - (i + 1) * kLadoBoton - i * 2;
        PosicionIzquierda[i] = izquierda;
        PosicionArriba[i] = arriba;
        PicLoadFile[i]->Colocar(QPoint(izquierda, arriba));
        // raise keeps the pictures above the log box they overlap.
        PicLoadFile[i]->raise();
    }
}

void FrmPrincipal::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The log box's geometry is final only after layout, so the buttons are placed again on every
    // resize and show.
    ColocarBotones();
}

void FrmPrincipal::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    ColocarBotones();
}

// ---- Status line, run state and log ------------------------------------------

void FrmPrincipal::Mensa(const QString& a)
{
    LblMensa->setText(a);
    // Processing events lets the label repaint while a run blocks the event loop.
    platform::processEvents();
}

void FrmPrincipal::OnEstado(bool estado)
{
    CmdEnviar->setEnabled(estado);
    Frame1->setEnabled(estado);
    Frame2->setEnabled(estado);
    // During a run the three log buttons are disabled and hidden as well.
    for (auto* p : PicLoadFile) {
        p->setEnabled(estado);
        p->setVisible(estado);
    }
}

void FrmPrincipal::EscribirLog(const QString& texto, int intento)
{
    // With a non-zero intento only the file is written, so the box keeps a single copy of the
    // entry.
    if (intento == 0) {
        QString linea = texto;
        // Only the box gets CRLF turned into LF; the file receives texto as passed.
        linea.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QTextCursor c(TxtLog->document());
        c.movePosition(QTextCursor::End);
        c.insertText(linea + QChar('\n'));
        TxtLog->moveCursor(QTextCursor::End);
        TxtLog->ensureCursorVisible();
    }
    QString razon;
    // A result of 0 is taken as the file not having stored the entry.
    if (EscribirLogFichero(g_.FicheroLog, texto, &razon) == 0)
        FalloLog(texto, razon);
}

void FrmPrincipal::FalloLog(const QString& texto, const QString& razon)
{
    if (g_.ModoAutomatico) {
        // The caller's script reads the exit status and standard error, not the box:
        // the failure once, then each entry the file missed, as it would stand there.
        g_.FalloAutomatico = true;
        QString salida;
        // The failure header is written once for the window's life, and each missed entry follows
        // it on standard error.
        if (!falloLogDicho_) {
            falloLogDicho_ = true;
            salida = TextoFalloLog(g_.FicheroLog, razon) + QChar('\n');
        }
        salida += EntradaFueraDelLog(texto);
        const QByteArray bytes = salida.toLocal8Bit();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    } else if (falloLog_.isEmpty()) {
        // Only the first reason is kept, with "?" for an empty one, because an empty falloLog_
        // means no failure.
        falloLog_ = razon.isEmpty() ? QStringLiteral("?") : razon;
    }
}

// After a run started by hand: one box for the entries the log file did not take.
void FrmPrincipal::AvisarFalloLog()
{
    if (falloLog_.isEmpty())
        return;
    const QString razon = falloLog_;
    // Cleared before the box is shown, so the next run starts with no failure noted.
    falloLog_.clear();
    AvisarFalloFichero(QStringLiteral("The log file could not be written; this run is shown in the window only."),
                       g_.FicheroLog, razon);
}

void FrmPrincipal::CargarFicheroLog()
{
    TxtLog->clear();
    core::Pausa(200);
    const VistaLog v = LeerFinalLog(g_.FicheroLog);
    QString texto = v.texto;
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    TxtLog->setPlainText(texto);
    // The cursor goes to the end only when the file gave some text.
    if (!texto.isEmpty())
        TxtLog->moveCursor(QTextCursor::End);
    Mensa(QStringLiteral("Load Log file") + kSalto + v.estado);
}

void FrmPrincipal::BorraFicheroLog()
{
    platform::MessageRequest r;
    r.icon = platform::BoxIcon::Question;
    r.buttons = platform::BoxButtons::YesNo;
    r.title = kNombrePrograma;
    r.text = QStringLiteral("Are you sure you want to delete the log file?");
    r.defaultAnswer = platform::BoxAnswer::Yes;
    if (platform::messageBox(r, this) != platform::BoxAnswer::Yes)
        return;
    // The box is cleared only after the user answers Yes.
    TxtLog->clear();
    const QString estado = BorrarLog(g_.FicheroLog);
    platform::processEvents();
    Mensa(QStringLiteral("Clear Log file") + kSalto + estado);
}

// ---- Request run -------------------------------------------------------------

void FrmPrincipal::CmdEnviar_Click()
{
    // A click that arrives while a run holds the button disabled, or after unload, starts nothing.
    if (!CmdEnviar->isEnabled() || descargada_)
        return;
    // A run from the window never unloads it at its end, whatever the command line set.
    g_.FinalizarAlTerminar = false;
    g_.TituloPeticion = kTituloManual;
    IniciarPeticion();
}

QString FrmPrincipal::VerificarDatos()
{
    const DatosVerificados d = relaytool::VerificarDatos(TxtFichaEquipoDireccion->text(), TxtFichaEquipoPuerto->text(),
                                                         TxtFichaEquipoIp->text(),
                                                         CboFichaEquipoConexion->currentIndex());
    // These are what AperturaPuerto opens, so VerificarDatos must run before it.
    PuertoPeticion = d.puerto;
    IpPeticion = d.ip;
    return d.error;
}

bool FrmPrincipal::AperturaPuerto(QString& t)
{
    const bool abierto = CboFichaEquipoConexion->currentIndex() == kConexionSerie
                             ? enlace_.ABRE_PUERTO_Serie(PuertoPeticion)
                             : enlace_.ABRE_PUERTO_IP(IpPeticion, PuertoPeticion);
    t = abierto ? QStringLiteral(" OK Opening connection") : QStringLiteral(" Error Opening connection");
    // A serial port that would not open says why on the next line.
    if (!abierto && CboFichaEquipoConexion->currentIndex() == kConexionSerie && !enlace_.RazonApertura().isEmpty())
        t += kSalto + QStringLiteral("   ") + enlace_.RazonApertura();
    return abierto;
}

bool FrmPrincipal::presenta_Datos(const QString& i, const QByteArray& t)
{
    const RespuestaDecodificada r = DecodificarRespuesta(i, t);
    TextoRespuesta = r.texto;
    // true means the meter refused the row.
    return r.rechazada;
}

bool FrmPrincipal::Solicitando()
{
    const int eq = DireccionPeticion(TxtFichaEquipoDireccion->text());
    std::array<EleccionRele, 3> reles;
    for (int n = 1; n <= 3; ++n)
        reles[n - 1] = {ChkRele[n]->isChecked(), CboReleOnOff[n]->currentIndex()};
    // The rows come from the ticked relays and their choices; an empty plan returns true without
    // sending anything.
    const std::vector<FilaPeticion> plan = PlanReles(reles, deploy::kWriteKey);
    for (const FilaPeticion& fila : plan) {
        Mensa(fila.texto);
        QByteArray DatosRecib;
        QString TxtRespuesta;
        const int r = enlace_.Enviador(eq, fila.funcion, fila.datos, DatosRecib, TxtRespuesta);
        if (r == kResultadoExito) {
            const bool rechazada = presenta_Datos(fila.etiqueta, DatosRecib);
            EscribirLog((rechazada ? QStringLiteral("  Fail ") : QStringLiteral("  OK ")) + fila.texto +
                        QChar(' ') + TextoRespuesta);
            if (rechazada)
                return false;
        } else {
            EscribirLog(QStringLiteral("  Error ") + TxtRespuesta);
            // Any send error, like a refused row above, ends the plan there, and later rows are
            // not sent.
            return false;
        }
        // Events are processed after each row so that an unload, which calls Detener, is seen
        // here.
        platform::processEvents();
        if (enlace_.Detenido())
            return &fila == &plan.back();
    }
    return true;
}

void FrmPrincipal::IniciarPeticion()
{
    // Held for the whole run, so an unload during it ends the program only when this method
    // returns.
    Ocupado ocupado(*this);
    OnEstado(false);
    Mensa(QStringLiteral("Abriendo conexión"));
    QString m = VerificarDatos();
    bool correcta = false;
    if (m.isEmpty()) {
        EscribirLog(SelloTiempo() + g_.TituloPeticion);
        const bool abierto = AperturaPuerto(m);
        EscribirLog(m);
        correcta = abierto && Solicitando();
    } else {
        // With invalid data, the title and reason are logged and no connection is opened.
        EscribirLog(SelloTiempo() + g_.TituloPeticion + kSalto + QStringLiteral("   ") + m + kSalto);
    }
    EscribirLog(QString());
    Mensa(QString());
    // Closed on every path, including when opening failed or the data were refused.
    enlace_.Cerrar();
    OnEstado(true);
    // Shown after the controls come back, at most once per run.
    AvisarFalloLog();
    if (g_.ModoAutomatico) {
        // The OR keeps a failure already noted in this run, such as a settings or log write.
        g_.FalloAutomatico = g_.FalloAutomatico || !correcta;
        FinalizarPeticion();
    }
}

void FrmPrincipal::PausaAutomatica(int ms)
{
    const qint64 fin = platform::tickCount() + ms;
    // Waits up to ms and ends as soon as the window is unloaded.
    platform::waitFor([this, fin] { return descargada_ || platform::tickCount() >= fin; }, ms);
}

void FrmPrincipal::FinalizarPeticion()
{
    Ocupado ocupado(*this);
    // The pause runs in one-second slices that stop early on unload: SegundosPausa 60 means at
    // most 60 waits.
    if (g_.PausaActiva)
        for (int s = 0; s < g_.SegundosPausa && !descargada_; ++s)
            PausaAutomatica(1000);
    // Without FinalizarAlTerminar, the window stays open after the unattended run.
    if (g_.FinalizarAlTerminar)
        Descargar();
}

// ---- Closing -----------------------------------------------------------------

void FrmPrincipal::Descargar()
{
    // Only the first unload saves the settings, and only when loading found no fault in the file.
    // Later calls still stop, hide and check.
    if (!descargada_) {
        if (falloAjustes_.isEmpty())
            GrabarConfig();
        descargada_ = true;
    }
    // A run in progress stops at once, then ends as usual (log, link closed).
    enlace_.Detener();
    hide();
    // During a run profundidad_ is above 0, so terminar then waits for the last ~Ocupado.
    SalirSiLibre();
}

void FrmPrincipal::SalirSiLibre()
{
    // terminada_ keeps terminar to a single emission, though Descargar and every ~Ocupado call
    // here.
    if (descargada_ && profundidad_ == 0 && !terminada_) {
        terminada_ = true;
        emit terminar();
    }
}

void FrmPrincipal::closeEvent(QCloseEvent* e)
{
    // The window is not destroyed here: Descargar hides it, and the program ends through terminar.
    e->accept();
    Descargar();
}

}  // namespace quelvo::relaytool
