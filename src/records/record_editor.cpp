// The record editor window, its validation and its hidden keywords.
#include "records/record_editor.h"

#include "core/helpers.h"
#include "core/key_filter.h"
#include "core/language.h"
#include "core/model_picture.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "quelvo_deploy.h"
#include "records/connection_fields.h"
#include "records/record_rules.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace quelvo::records {

using core::kSaltoLinea;

// The verified fields are passed in the database's argument order, with the address as decimal
// text and the three line names as separate arguments. The database's answer is returned
// unchanged; an id of 0 is treated as a failed save.
core::ResultadoEquipo GuardarFicha(core::BaseDatosEquipos& base, qint64 id, const FichaVerificada& f)
{
    return base.GuardarEquipo(id, f.descripcion, QString::number(f.direccion), f.modelo, f.conexion, f.puerto, f.ip,
                              f.setting, f.telefono, f.cliente, f.instalacion, f.lineas[0], f.lineas[1], f.lineas[2]);
}

// ---------------------------------------------------------------------------
// Hidden keywords

PalabrasClave::PalabrasClave()
    : PalabrasClave(deploy::kKeywordTraceSha256, deploy::kKeywordManufacturerSha256, deploy::kKeywordSearchSha256)
{
}

// Three stored keyword values, checked in this order by Clasificar.
PalabrasClave::PalabrasClave(QByteArray traza, QByteArray fabricante, QByteArray busqueda)
    : traza_(std::move(traza)), fabricante_(std::move(fabricante)), busqueda_(std::move(busqueda))
{
}

// The checks run trace, then manufacturer, then search, and the first match wins. A text matching
// two keywords is classified as the earlier one.
PalabrasClave::Palabra PalabrasClave::Clasificar(const QString& texto) const
{
    const auto coincide = [&](const QByteArray& h) {
        return core::CoincideClave(texto, QString::fromLatin1(h), true);
    };
    if (coincide(traza_))
        return Palabra::Traza;
    if (coincide(fabricante_))
        return Palabra::Fabricante;
    if (coincide(busqueda_))
        return Palabra::Busqueda;
    return Palabra::Ninguna;
}

// A keyword is reported only when the classification differs from the previous call's. Example:
// typing the last character of the trace keyword gives Traza. Another edit that still matches
// gives Ninguna. Leaving it and retyping it gives Traza again.
PalabrasClave::Palabra PalabrasClave::Cambio(const QString& texto)
{
    const Palabra p = Clasificar(texto);
    const Palabra antes = ultima_;
    ultima_ = p;
    return p == antes ? Palabra::Ninguna : p;
}

// This sets the baseline without reporting anything. A description the program puts into the box
// that already matches a keyword therefore fires only after the text leaves the keyword and comes
// back.
void PalabrasClave::Reiniciar(const QString& texto) { ultima_ = Clasificar(texto); }

// ---------------------------------------------------------------------------
// The window

namespace {

// The IP box's length limit, which changes with the kind without cutting a
// longer text already there: typing may not make the text longer than the
// limit (or longer than it already is), deleting always works.
class LimiteTexto : public QValidator {
public:
    // largo_ starts at the box's current length and follows every text change. textChanged comes
    // after validation, so validate sees the length from before the edit. The limit is read
    // through the pointer on each check, so the editor's later changes apply at once.
    LimiteTexto(QLineEdit* caja, int* limite) : QValidator(caja), limite_(limite), largo_(caja->text().size())
    {
        connect(caja, &QLineEdit::textChanged, this, [this](const QString& t) { largo_ = t.size(); });
    }
    State validate(QString& entrada, int&) const override
    {
        // Example with a limit of 15 and 20 characters present: deleting to 19 is accepted because
        // 19 is not more than 20, but typing to 21 is refused. With 10 characters present, typing
        // to 16 is refused.
        if (entrada.size() > *limite_ && entrada.size() > largo_)
            return Invalid;
        return Acceptable;
    }

private:
    int* limite_;
    qsizetype largo_;
};

QLineEdit* Caja(QWidget* parent, int limite)
{
    auto* t = new QLineEdit(parent);
    t->setAlignment(Qt::AlignCenter);
    // Each box is centred and gets the typing limit given.
    core::FijarLimiteTecleo(t, limite);
    return t;
}

}  // namespace

EnlaceEditor EnlaceEditor::Programa()
{
    EnlaceEditor e;
    e.programa = core::ServiciosVentana::Programa();
    // The program-wide hook stores the manufacturer mode in the shared program state.
    e.fijarModoFabricante = [](bool activo) { core::programa().ModoFabricante = activo; };
    return e;
}

// A tool window with only a title and a close button. Enviar and ConsultarDns start as the
// program's sender and DNS query, and the services in the link are completed before any control is
// built.
FrmEditarFicha::FrmEditarFicha(EnlaceEditor enlace, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      Enviar(EnviadorPrograma()), ConsultarDns(ConsultaDnsPrograma()), enlace_(std::move(enlace))
{
    enlace_.programa.CompletarConPrograma();
    setObjectName(QStringLiteral("FrmEditarFicha"));
    // There are 14 labels. Labels 10..12 move into the line-name frame below, and label 13 is the
    // IMEI label for the shared field row.
    for (int i = 0; i < 14; ++i) {
        Label1[i] = new QLabel(this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    TxtFichaEquipoDescripcion = Caja(this, 30);
    TxtFichaEquipoCliente = Caja(this, 50);
    TxtFichaEquipoInstalacion = Caja(this, 50);
    TxtFichaEquipoDireccion = Caja(this, 3);
    CboFichaEquipoModelos = new QComboBox(this);
    CboFichaEquipoConexion = new QComboBox(this);
    TxtFichaEquipoPuerto = Caja(this, 6);
    // 32767 is QLineEdit's default maximum, so the real length rule is LimiteTexto's, driven by
    // limiteIp_.
    TxtFichaEquipoIp = Caja(this, 32767);
    TxtFichaEquipoIp->setValidator(new LimiteTexto(TxtFichaEquipoIp, &limiteIp_));
    CboSetting = new QComboBox(this);
    TxtTELGSM = Caja(this, 15);
    // The six built-in kinds serve only until Abrir refills the combo with the list it is given;
    // the settings list below is replaced the same way.
    CboFichaEquipoConexion->addItems({QStringLiteral(" No definida"), QStringLiteral(" Rs485"),
                                      QStringLiteral(" Tcp/Ip + Rs485"), QStringLiteral(" GSM + Rs485"),
                                      QStringLiteral(" PASARELA + Rs485"), QStringLiteral(" DNS ZELMO")});
    CboSetting->addItems({QStringLiteral("9600,n,8,1"), QStringLiteral("9600,o,8,1"), QStringLiteral("9600,e,8,1")});

    // Picture of the model with the line-name boxes of 3x1 meters over its foot,
    // and the model's description right above it, clear of the meter drawn in it.
    PicFichaEquipoImagen = new QLabel(this);
    PicFichaEquipoImagen->setObjectName(QStringLiteral("PicFichaEquipoImagen"));
    PicFichaEquipoImagen->setMinimumSize(220, 220);
    PicFichaEquipoImagen->setAlignment(Qt::AlignCenter);
    PicFichaEquipoImagen->setScaledContents(false);
    // The double-click on the picture is caught in eventFilter.
    PicFichaEquipoImagen->installEventFilter(this);
    LblFichaEquipoDescripcion = new QLabel(QStringLiteral("-"), this);
    LblFichaEquipoDescripcion->setObjectName(QStringLiteral("LblFichaEquipoDescripcion"));
    core::PrepararDescripcionModelo(*LblFichaEquipoDescripcion);
    // The line-name frame is a child of the picture label; the stretch above it pushes it to the
    // label's foot.
    Fra3x1 = new QFrame(PicFichaEquipoImagen);
    auto* rejilla3x1 = new QGridLayout(Fra3x1);
    for (int i = 0; i < 3; ++i) {
        Label1[10 + i]->setParent(Fra3x1);
        Label1[10 + i]->setText(QStringLiteral("L%1:").arg(i + 1));
        Txt3x1[i] = Caja(Fra3x1, 20);
        rejilla3x1->addWidget(Label1[10 + i], i, 0);
        rejilla3x1->addWidget(Txt3x1[i], i, 1);
    }
    auto* enImagen = new QVBoxLayout(PicFichaEquipoImagen);
    enImagen->addStretch();
    enImagen->addWidget(Fra3x1);
    Fra3x1->hide();

    auto* campos = new QGridLayout;
    int fila = 0;
    const auto poner = [&](QLabel* etiqueta, QWidget* control) {
        campos->addWidget(etiqueta, fila, 0);
        campos->addWidget(control, fila, 1);
        ++fila;
    };
    poner(Label1[1], TxtFichaEquipoDescripcion);
    poner(Label1[8], TxtFichaEquipoCliente);
    poner(Label1[9], TxtFichaEquipoInstalacion);
    poner(Label1[3], TxtFichaEquipoDireccion);
    poner(Label1[0], CboFichaEquipoModelos);
    poner(Label1[2], CboFichaEquipoConexion);
    auto* filaPuerto = new QHBoxLayout;
    filaPuerto->addWidget(TxtFichaEquipoPuerto);
    filaPuerto->addWidget(Label1[7]);
    filaPuerto->addWidget(TxtTELGSM);
    campos->addWidget(Label1[5], fila, 0);
    campos->addLayout(filaPuerto, fila, 1);
    ++fila;
    // Settings combo and IP box share one place, and so do their three labels.
    campos->addWidget(Label1[6], fila, 0);
    campos->addWidget(Label1[4], fila, 0);
    campos->addWidget(Label1[13], fila, 0);
    campos->addWidget(CboSetting, fila, 1);
    campos->addWidget(TxtFichaEquipoIp, fila, 1);

    auto* arriba = new QHBoxLayout;
    arriba->addLayout(campos, 1);
    arriba->addWidget(core::DescripcionSobreImagen(*LblFichaEquipoDescripcion, *PicFichaEquipoImagen));

    auto* marcoMensa = new QFrame(this);
    marcoMensa->setFrameShape(QFrame::StyledPanel);
    LblMensa = new QLabel(marcoMensa);
    auto* enMarco = new QHBoxLayout(marcoMensa);
    enMarco->addWidget(LblMensa);

    auto* botones = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        CmdFichaEquipo[i] = new QPushButton(this);
        CmdFichaEquipo[i]->setObjectName(QStringLiteral("CmdFichaEquipo_%1").arg(i));
        connect(CmdFichaEquipo[i], &QPushButton::clicked, this, [this, i] { CmdFichaEquipo_Click(i); });
    }
    // Button 3 starts hidden and disabled, and only the search keyword shows it.
    CmdFichaEquipo[3]->setText(QStringLiteral("?"));
    CmdFichaEquipo[3]->setMaximumWidth(28);
    CmdFichaEquipo[3]->hide();
    CmdFichaEquipo[3]->setEnabled(false);
    botones->addWidget(CmdFichaEquipo[3]);
    botones->addWidget(CmdFichaEquipo[0]);
    botones->addWidget(CmdFichaEquipo[1]);
    botones->addWidget(CmdFichaEquipo[2]);

    auto* todo = new QVBoxLayout(this);
    todo->addLayout(arriba);
    todo->addWidget(marcoMensa);
    todo->addLayout(botones);
    // With a fixed size constraint, the window follows its contents' size hint, so hiding fields
    // shrinks it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Address and port boxes take digits only; the description box takes the full filter.
    core::AplicarFiltroTeclas(TxtFichaEquipoDescripcion, core::kFiltroTodo);
    core::AplicarFiltroTeclas(TxtFichaEquipoDireccion, core::kFiltroDigitos);
    core::AplicarFiltroTeclas(TxtFichaEquipoPuerto, core::kFiltroDigitos);

    connect(CboFichaEquipoConexion, &QComboBox::currentIndexChanged, this, [this] { CambioConexion(); });
    connect(CboFichaEquipoModelos, &QComboBox::currentIndexChanged, this, [this] { CambioModelo(); });
    // Only what the user types reaches the keyword checks; a text put into the
    // box by the program (a stored description) triggers nothing.
    connect(TxtFichaEquipoDescripcion, &QLineEdit::textEdited, this, &FrmEditarFicha::DescripcionEditada);

    // Texts are set first, then the field rows are shown for the initial connection index.
    Idiomas();
    CambioConexion();
}

QString FrmEditarFicha::Texto(int n) const
{
    // Texts come through the link's services rather than a direct lookup.
    return enlace_.programa.textos(n);
}

void FrmEditarFicha::Idiomas()
{
    Label1[1]->setText(Texto(11));
    Label1[8]->setText(Texto(443));
    Label1[9]->setText(Texto(444));
    Label1[3]->setText(Texto(12));
    Label1[0]->setText(Texto(13));
    Label1[2]->setText(Texto(14));
    Label1[5]->setText(Texto(15));
    Label1[4]->setText(Texto(475));
    Label1[13]->setText(Texto(580));
    Label1[6]->setText(Texto(16));
    Label1[7]->setText(Texto(370));
    CmdFichaEquipo[0]->setText(Texto(50));
    CmdFichaEquipo[1]->setText(Texto(52));
    CmdFichaEquipo[2]->setText(Texto(51));
}

// The combos are refilled from the caller's lists at each opening. After clear and addItems the
// current index is already 0, so setting index 0 emits no change signal. That is why CambioModelo
// and CambioConexion are called explicitly below.
void FrmEditarFicha::Abrir(const AperturaEditor& a, const QPoint& centro)
{
    RutaImagenes = a.rutaImagenes;
    DescripcionesModelos = a.descripcionesModelos;
    CboSetting->clear();
    CboSetting->addItems(a.velocidades);
    CboFichaEquipoModelos->clear();
    CboFichaEquipoModelos->addItems(a.modelos);
    CboFichaEquipoConexion->clear();
    CboFichaEquipoConexion->addItems(a.conexiones);

    const core::EquipoMostrado& e = a.equipo;
    setWindowTitle(QStringLiteral("  ") + Texto(a.nueva ? 49 : 43));
    // Tag decides the save: "NUEVA" saves with id 0, anything else uses the main window's shown
    // id.
    Tag = a.nueva ? QStringLiteral("NUEVA") : QStringLiteral("EDITA");
    if (a.nueva) {
        // The description goes through PonerDescripcion so the keyword baseline matches the text
        // put in.
        PonerDescripcion(Texto(49));
        TxtFichaEquipoCliente->setText(Texto(448));
        TxtFichaEquipoInstalacion->setText(Texto(449));
        TxtFichaEquipoDireccion->clear();
    } else {
        PonerDescripcion(e.Descripcion);
        core::PonerTextoEntero(TxtFichaEquipoCliente, e.Cliente);
        core::PonerTextoEntero(TxtFichaEquipoInstalacion, e.Nombre);
        core::PonerTextoEntero(TxtFichaEquipoDireccion, e.Direccion);
    }
    // A new record starts with the connection data of the shown one.
    CboFichaEquipoModelos->setCurrentIndex(e.Modelo);
    // The model is set before the connection kind, and each is followed by its update; the
    // settings index and port come after the connection fields are shown.
    CambioModelo();
    CboFichaEquipoConexion->setCurrentIndex(e.Conexion);
    CambioConexion();
    CboSetting->setCurrentIndex(e.SetPort);
    core::PonerTextoEntero(TxtFichaEquipoPuerto, e.Puerto);
    TxtFichaEquipoIp->setText(e.IP);
    if (a.nueva) {
        TxtTELGSM->clear();
        for (int i = 0; i < 3; ++i)
            Txt3x1[i]->setText(QStringLiteral("L%1").arg(i + 1));
    } else {
        core::PonerTextoEntero(TxtTELGSM, e.Telefono);
        for (int i = 0; i < 3; ++i)
            core::PonerTextoEntero(Txt3x1[i], e.Lineas[i]);
    }
    LblMensa->clear();

    adjustSize();
    // rect().center() is in local coordinates, so the window's centre lands on the given point.
    move(centro - rect().center());
    show();
    raise();
    repaint();
}

void FrmEditarFicha::CambioConexion()
{
    // The connection index is mapped to a kind, and the port, IP, IMEI and settings fields are
    // shown for it.
    const core::TipoConexion tipo = ConexionDeIndice(CboFichaEquipoConexion->currentIndex());
    ControlesConexion c = ControlesDe(*this);
    c.etiquetaImei = Label1[13];  // the editor takes IMEI records: port and IMEI shown
    MostrarCamposConexion(c, tipo);
    // An IMEI has 15 digits; a longer text already there stays as it is.
    limiteIp_ = CamposDeConexion(tipo).imei ? 15 : 40;
}

void FrmEditarFicha::CambioModelo()
{
    const int i = CboFichaEquipoModelos->currentIndex();
    // The description appears only for an index inside the list; a combo with no selection (-1)
    // shows none.
    LblFichaEquipoDescripcion->setText(i >= 0 && i < DescripcionesModelos.size()
                                           ? DescripcionesModelos[i].trimmed()
                                           : QString());
    // qMax gives model 0's picture path when no model is selected.
    const QString ruta = RutaImagenModelo(RutaImagenes, qMax(i, 0));
    PicFichaEquipoImagen->setPixmap(ruta.isEmpty() ? QPixmap() : QPixmap(ruta));
    // MuestraLineas decides whether the line-name boxes are shown and usable.
    const bool tresLineas = MuestraLineas(i);
    Fra3x1->setVisible(tresLineas);
    Fra3x1->setEnabled(tresLineas);
}

void FrmEditarFicha::PonerDescripcion(const QString& texto)
{
    // The baseline is set before the text goes in. setText raises no textEdited signal, so the
    // next keystroke is compared with this text.
    claves_.Reiniciar(texto);
    core::PonerTextoEntero(TxtFichaEquipoDescripcion, texto);
}

void FrmEditarFicha::DescripcionEditada(const QString& texto)
{
    // Only a change of classification acts, so holding a keyword in the box acts once.
    switch (claves_.Cambio(texto)) {
    case PalabrasClave::Palabra::Traza:
        mensa(QStringLiteral("ACTIVANDO ANALIZADOR"), 2000);
        if (enlace_.programa.mostrarTraza)
            enlace_.programa.mostrarTraza();
        break;
    case PalabrasClave::Palabra::Fabricante: {
        // The new state starts as the opposite of the program's mode. When the hook answers a
        // button state, that state wins, so the program mode follows the factory button.
        bool activo = !enlace_.programa.modoFabricante();
        if (const std::optional<bool> boton = enlace_.alternarFabrica ? enlace_.alternarFabrica() : std::nullopt)
            activo = *boton;
        // mensa with 2000 keeps the message up for two seconds and then clears it.
        mensa(activo ? QStringLiteral("ACTIVANDO MODO FABRICANTE") : QStringLiteral("DESACTIVANDO MODO FABRICANTE"),
              2000);
        if (enlace_.fijarModoFabricante)
            enlace_.fijarModoFabricante(activo);
        break;
    }
    case PalabrasClave::Palabra::Busqueda: {
        // The search keyword toggles button 3's visibility each time it arrives.
        const bool visible = CmdFichaEquipo[3]->isHidden();
        CmdFichaEquipo[3]->setVisible(visible);
        // Never usable while a connection test holds the link.
        CmdFichaEquipo[3]->setEnabled(visible && !Testeando);
        break;
    }
    case PalabrasClave::Palabra::Ninguna:
        break;
    }
}

void FrmEditarFicha::mensa(const QString& texto, int ms)
{
    LblMensa->setText(texto);
    // Pending events run so the label repaints before any blocking work that follows.
    platform::processEvents();
    // With ms at 0 the text stays until the next call; with a positive ms it clears after the
    // pause.
    if (ms > 0) {
        platform::pause(ms);
        LblMensa->clear();
        platform::processEvents();
    }
}

CamposFicha FrmEditarFicha::Campos() const
{
    // Raw texts and combo indexes are collected, unchecked, for VerificarFicha.
    CamposFicha c;
    c.descripcion = TxtFichaEquipoDescripcion->text();
    c.cliente = TxtFichaEquipoCliente->text();
    c.instalacion = TxtFichaEquipoInstalacion->text();
    c.direccion = TxtFichaEquipoDireccion->text();
    c.puerto = TxtFichaEquipoPuerto->text();
    c.ip = TxtFichaEquipoIp->text();
    c.telefono = TxtTELGSM->text();
    for (int i = 0; i < 3; ++i)
        c.lineas[i] = Txt3x1[i]->text();
    c.modelo = CboFichaEquipoModelos->currentIndex();
    c.conexion = CboFichaEquipoConexion->currentIndex();
    c.setting = CboSetting->currentIndex();
    return c;
}

DatosConexion FrmEditarFicha::DatosDeCampos() const
{
    DatosConexion d;
    // Address and port are read as numbers; the host is trimmed, and config is the settings
    // combo's text, such as "9600,n,8,1".
    d.direccion = NumeroDeCaja(TxtFichaEquipoDireccion->text());
    d.puerto = NumeroDeCaja(TxtFichaEquipoPuerto->text());
    d.conexion = core::ConexionDe(CboFichaEquipoConexion->currentIndex());
    d.host = TxtFichaEquipoIp->text().trimmed();
    d.config = CboSetting->currentText();
    d.modelo = CboFichaEquipoModelos->currentIndex();
    return d;
}

void FrmEditarFicha::BotonesPrincipales(bool habilitar)
{
    // Only Cancel, Save and Test; the search button is handled on its own.
    for (int i = 0; i < 3; ++i)
        CmdFichaEquipo[i]->setEnabled(habilitar);
}

void FrmEditarFicha::CmdFichaEquipo_Click(int index)
{
    // 0 closes the window, 1 saves, 2 tests, and 3 starts a search or, while one runs, asks it to
    // stop.
    switch (index) {
    case 0:
        CerrarVentana();
        break;
    case 1:
        ActualizarVerificarFicha(ModoFicha::Guardar);
        break;
    case 2:
        ActualizarVerificarFicha(ModoFicha::Test);
        break;
    case 3:
        // A connection test holds the link: no search may start inside it.
        if (Testeando)
            break;
        if (Buscando)
            CancelarBusqueda = true;
        else
            ActualizarVerificarFicha(ModoFicha::Busqueda);
        break;
    default:
        break;
    }
}

void FrmEditarFicha::ActualizarVerificarFicha(ModoFicha modo)
{
    // Text 53 shows during verification. Every mode (save, test and search) needs a valid record;
    // an invalid one shows its errors and nothing else runs.
    mensa(Texto(53), 0);
    const FichaVerificada f = VerificarFicha(Campos());
    if (!f.valida()) {
        platform::messageBox({platform::BoxIcon::Critical, platform::BoxButtons::Ok, enlace_.programa.titulo,
                              TextoErroresFicha(f.errores)},
                             this);
        mensa(QString(), 0);
        return;
    }
    if (modo == ModoFicha::Test) {
        mensa(QString(), 0);
        // Testeando keeps button 3 disabled for the whole test, even if the keyword shows it in
        // the meantime.
        Testeando = true;
        BotonesPrincipales(false);
        CmdFichaEquipo[3]->setEnabled(false);
        Test();
        // The search button is usable whenever it is shown; the keyword may have
        // shown or hidden it while the test ran.
        CmdFichaEquipo[3]->setEnabled(!CmdFichaEquipo[3]->isHidden());
        BotonesPrincipales(true);
        Testeando = false;
        mensa(QString(), 0);
        return;
    }
    if (modo == ModoFicha::Busqueda) {
        BuscadorEquipos();
        return;
    }

    // A new record saves with id 0; an edit takes the id the main window shows.
    const qint64 id = Tag == QStringLiteral("NUEVA")
                          ? 0
                          : core::ValorEntero(enlace_.idMostrado ? enlace_.idMostrado() : QString());
    const core::ResultadoEquipo guardado =
        enlace_.guardar ? enlace_.guardar(id, f) : GuardarFicha(core::baseDatos(), id, f);
    // On a failed save, text 62 shows with the database's reason, the full text goes in the
    // tooltip, and the window stays open.
    if (guardado.id == 0) {
        // With the database's reason: what the user (or the folder's owner) can mend.
        mensa(guardado.error ? Texto(62) + QStringLiteral(" (") + core::TextoError(*guardado.error) + QLatin1Char(')')
                             : Texto(62),
              0);
        LblMensa->setToolTip(guardado.error ? guardado.error->texto : QString());
        return;
    }
    LblMensa->setToolTip(QString());
    // After a successful save, the main window reloads and shows the saved id before this window
    // closes.
    if (enlace_.recargarYMostrar)
        enlace_.recargarYMostrar(QString::number(guardado.id));
    mensa(QString(), 0);
    CerrarVentana();
}

void FrmEditarFicha::Test()
{
    // The turn is held until Test returns, and that includes the result box.
    const comms::TurnoTomado turno(enlace_.turno.get());
    const ResultadoTest r = EjecutarTest(DatosDeCampos(), Enviar, ConsultarDns,
                                         [this](const QString& t) { mensa(t, 0); });
    platform::messageBox({r.icono, platform::BoxButtons::Ok, QString(), r.texto}, this);
    mensa(QString(), 0);
}

void FrmEditarFicha::BuscadorEquipos()
{
    // The turn is held for the whole search. CancelarBusqueda is passed by reference, so Cancel or
    // button 3 can stop the search while it runs.
    const comms::TurnoTomado turno(enlace_.turno.get());
    Buscando = true;
    CancelarBusqueda = false;
    BotonesPrincipales(false);
    try {
        const ResultadoBusqueda r = EjecutarBusqueda(DatosDeCampos(), Enviar, ConsultarDns,
                                                     [this](const QString& t) { mensa(t, 0); }, CancelarBusqueda);
        if (!r.aviso.isEmpty())
            platform::showMessage(platform::BoxIcon::Critical, QString(), r.aviso, this);
        platform::messageBox({platform::BoxIcon::None, platform::BoxButtons::Ok, QString(), r.resumen}, this);
    } catch (const std::exception& e) {
        // An exception ends up here, so the buttons are re-enabled and Buscando is cleared below.
        mensa(QStringLiteral("Error 0, ") + QString::fromLocal8Bit(e.what()), 0);
    }
    BotonesPrincipales(true);
    Buscando = false;
}

void FrmEditarFicha::CerrarVentana()
{
    // During a search, closing only raises the cancel flag and wakes waits, so the search sees it;
    // the window stays open.
    if (Buscando) {
        CancelarBusqueda = true;
        platform::wakeWaits();
        return;
    }
    // The window only hides, and the main window is shown again through the link.
    hide();
    if (enlace_.programa.mostrarPrincipal)
        enlace_.programa.mostrarPrincipal();
}

void FrmEditarFicha::closeEvent(QCloseEvent* event)
{
    // The user's close only hides the window (or asks a search to stop); a
    // close from the program, at exit, goes ahead.
    if (event->spontaneous()) {
        event->ignore();
        CerrarVentana();
        return;
    }
    QWidget::closeEvent(event);
}

bool FrmEditarFicha::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on the picture is always consumed; it opens the trace only in manufacturer
    // mode.
    if (watched == PicFichaEquipoImagen && event->type() == QEvent::MouseButtonDblClick) {
        if (enlace_.programa.modoFabricante() && enlace_.programa.mostrarTraza)
            enlace_.programa.mostrarTraza();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quelvo::records
