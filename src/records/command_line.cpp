#include "records/command_line.h"

#include "core/database.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "records/connection_fields.h"
#include "records/main_window.h"
#include "core/key_filter.h"
#include "core/meter_kinds.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quelvo::records {

namespace {

ParametrosLineaComando g_parametros = [] {
    ParametrosLineaComando p;
    p[kSlotIdioma] = QStringLiteral("00");
    return p;
}();

const QString kErrorParametros = QStringLiteral("Error parámetros");

// The whole number a value begins with (see core::ValorNumerico), rounded.
double valorRedondeado(const QString& texto)
{
    return core::RedondeoPar(core::ValorNumerico(texto));
}

QString textoEntero(double valor)
{
    return QString::number(static_cast<qint64>(valor));
}

// The model index of a MODEL= code: the code as the meter reports it, also
// written with four digits ("0917").
QString modeloDeCodigo(const QString& codigo)
{
    for (const core::ModeloMedidor& m : core::kModelos) {
        const QString texto = QString::number(m.codigo);
        if (codigo == texto || codigo == texto.rightJustified(4, QChar('0')))
            return QString::number(m.indice);
    }
    return {};
}

QString mapa(const QString& valor, std::initializer_list<std::pair<const char*, const char*>> tabla)
{
    for (const auto& [key, slot] : tabla)
        if (valor == QLatin1String(key))
            return QString::fromLatin1(slot);
    return {};
}

}  // namespace

LecturaLineaComando LeerLineaComando(const QString& texto)
{
    LecturaLineaComando r;
    auto& s = r.parametros;
    s[kSlotIdioma] = QStringLiteral("00");
    double puerto = 0;

    const QStringList piezas = texto.split(QLatin1Char('/'));
    if (piezas.size() < 2) {
        r.error = kErrorParametros;
        return r;
    }

    QString& error = r.error;
    for (const QString& pieza : piezas) {
        const auto igual = pieza.indexOf(QLatin1Char('='));
        if (igual < 1 || igual >= pieza.size() - 1)
            continue;
        const QString clave = pieza.left(igual).toUpper();
        const QString valor = pieza.mid(igual + 1);
        const QString recortado = valor.trimmed();
        const QString mayusculas = recortado.toUpper();

        if (clave == QLatin1String("TEXT")) {
            QString t = recortado;
            t.replace(QLatin1Char('\''), QLatin1Char(' '));
            t.replace(QLatin1Char('"'), QLatin1Char(' '));
            s[kSlotTexto] = t;
        } else if (clave == QLatin1String("DIR")) {
            const double d = valorRedondeado(valor);
            if (d > 0 && d < 248)
                s[kSlotDireccion] = textoEntero(d);
            else
                error += core::TextoIdioma(416) + QLatin1Char(',');
        } else if (clave == QLatin1String("PORT")) {
            puerto = valorRedondeado(valor);
            s[kSlotPuerto] = QStringLiteral("-");
        } else if (clave == QLatin1String("MODEL")) {
            const QString indice = modeloDeCodigo(recortado);
            if (!indice.isEmpty()) {
                s[kSlotModelo] = indice;
            } else {
                s[kSlotModelo] = QStringLiteral("0");
                error += core::TextoIdioma(417) + QLatin1Char(',');
            }
        } else if (clave == QLatin1String("SET")) {
            const QString indice = mapa(mayusculas, {{"9600,N,8,1", "0"}, {"9600,E,8,1", "1"}, {"9600,O,8,1", "2"}});
            if (!indice.isEmpty())
                s[kSlotSetting] = indice;
            else
                error += core::TextoIdioma(418) + QLatin1Char(',');
        } else if (clave == QLatin1String("LANG")) {
            const QString codigo =
                mapa(mayusculas, {{"ES", "00"}, {"EN", "01"}, {"FR", "02"}, {"PT", "03"}, {"DE", "04"}, {"IT", "05"}});
            if (!codigo.isEmpty())
                s[kSlotIdioma] = codigo;
        } else if (clave == QLatin1String("CONEX")) {
            s[kSlotConexion] = mapa(mayusculas, {{"RS485", "1"}, {"TCPIP", "2"}, {"MODEM", "3"}, {"PASARELA", "4"}});
        } else if (clave == QLatin1String("IP")) {
            s[kSlotIp] = mayusculas;
        } else if (clave == QLatin1String("TEL")) {
            s[kSlotTelefono] = mayusculas;
        } else if (clave == QLatin1String("CLIENTE")) {
            s[kSlotCliente] = mayusculas.isEmpty() ? QStringLiteral("-") : mayusculas;
        } else if (clave == QLatin1String("NOMBRE")) {
            s[kSlotNombre] = mayusculas.isEmpty() ? QStringLiteral("-") : mayusculas;
        } else if (clave == QLatin1String("EL1")) {
            s[kSlotL1] = mayusculas;
        } else if (clave == QLatin1String("EL2")) {
            s[kSlotL2] = mayusculas;
        } else if (clave == QLatin1String("EL3")) {
            s[kSlotL3] = mayusculas;
        }
    }

    // Completion.
    if (s[kSlotTexto].isEmpty())
        error += QStringLiteral(" TEXT,");
    if (s[kSlotDireccion].isEmpty())
        error += QStringLiteral(" DIR,");
    if (s[kSlotSetting].isEmpty())
        error += QStringLiteral(" SET,");
    if (s[kSlotModelo].isEmpty())
        error += QStringLiteral(" MODEL,");
    if (s[kSlotConexion].isEmpty())
        error += QStringLiteral(" CONEX,");

    // Only the 3x1 meter with a load curve (model index 5) keeps line names.
    if (s[kSlotModelo] != QLatin1String("5"))
        for (int k = kSlotL1; k <= kSlotL3; ++k)
            s[static_cast<size_t>(k)] = QStringLiteral("-");
    for (int k = 0; k < 3; ++k)
        if (s[static_cast<size_t>(kSlotL1 + k)].isEmpty())
            s[static_cast<size_t>(kSlotL1 + k)] = QStringLiteral("L%1").arg(k + 1);

    if (s[kSlotCliente].isEmpty())
        s[kSlotCliente] = QStringLiteral("-");
    if (s[kSlotNombre].isEmpty())
        s[kSlotNombre] = QStringLiteral("-");

    double limite = 17;
    const QString& conexion = s[kSlotConexion];
    if (conexion == QLatin1String("1")) {
        s[kSlotIp] = QStringLiteral("-");
        s[kSlotTelefono] = QStringLiteral("-");
    } else if (conexion == QLatin1String("2")) {
        limite = 65536;
        s[kSlotTelefono] = QStringLiteral("-");
        if (s[kSlotIp].isEmpty())
            error += QStringLiteral(" IP,");
        if (core::DireccionIPNoValida(s[kSlotIp]) == 1)
            error += QStringLiteral("IP,");
    } else if (conexion == QLatin1String("3")) {
        s[kSlotIp] = QStringLiteral("-");
        if (s[kSlotTelefono].isEmpty())
            error += QStringLiteral(" TEL,");
    } else if (conexion == QLatin1String("4")) {
        limite = 65536;
        s[kSlotTelefono] = QStringLiteral("-");
        if (s[kSlotIp].isEmpty())
            error += QStringLiteral(" IP,");
    }

    if (puerto > 0 && puerto < limite)
        s[kSlotPuerto] = textoEntero(puerto);
    else
        error += QStringLiteral("PORT,");
    if (s[kSlotPuerto].isEmpty())
        error += QStringLiteral(" PORT,") + core::kSaltoLinea;
    return r;
}

QString VerificarCamposLineaComando(const CamposLineaComando& c)
{
    QString faltas;
    auto falta = [&faltas](const QString& texto) { faltas += QStringLiteral(" - ") + texto + core::kSaltoLinea; };
    if (c.cliente.isEmpty())
        falta(core::TextoIdioma(446));
    if (c.instalacion.isEmpty())
        falta(core::TextoIdioma(447));
    if (c.descripcion.isEmpty())
        falta(core::TextoIdioma(54));
    const double direccion = core::ValorNumerico(c.direccion);
    if (direccion < 1 || direccion > 247)
        falta(core::TextoIdioma(55));
    if (c.modelo < 1)
        falta(core::TextoIdioma(56));
    if (c.modelo == 5)
        for (int k = 0; k < 3; ++k)
            if (c.lineas[static_cast<size_t>(k)].isEmpty())
                faltas += QStringLiteral(" - L%1 ").arg(k + 1) + core::TextoIdioma(519) + core::kSaltoLinea;
    if (c.conexion == 0)
        falta(core::TextoIdioma(57));
    const double puerto = core::ValorNumerico(c.puerto);
    if ((c.conexion == 1 || c.conexion == 3) && (puerto < 1 || puerto > 16))
        falta(core::TextoIdioma(58));
    if (c.conexion == 2 || c.conexion == 4) {
        if (puerto < 1 || puerto > 65535)
            falta(core::TextoIdioma(59));
        if (core::DireccionIPNoValida(c.ip) != 0)
            falta(core::TextoIdioma(60));
    }
    if (c.conexion == 3 && c.telefono.isEmpty())
        falta(core::TextoIdioma(374));
    return faltas;
}

void EscribirCamposLineaComando(const CamposLineaComando& c, ParametrosLineaComando& s)
{
    QString descripcion = c.descripcion;
    // The description is looked up by text: no quotation marks reach it.
    descripcion.replace(QLatin1Char('\''), QLatin1Char(' '));
    descripcion.replace(QLatin1Char('"'), QLatin1Char(' '));
    s[kSlotTexto] = descripcion;
    s[kSlotDireccion] = c.direccion.trimmed();
    s[kSlotPuerto] = c.puerto.trimmed();
    s[kSlotModelo] = QString::number(c.modelo);
    s[kSlotSetting] = QString::number(c.setting);
    s[kSlotConexion] = QString::number(c.conexion);
    s[kSlotIp] = (c.conexion == 1 || c.conexion == 3) ? QStringLiteral("-") : c.ip;
    s[kSlotTelefono] = (c.conexion == 3) ? c.telefono : QStringLiteral("-");
    s[kSlotCliente] = c.cliente;
    s[kSlotNombre] = c.instalacion;
    for (int k = 0; k < 3; ++k)
        s[static_cast<size_t>(kSlotL1 + k)] = c.modelo == 5 ? c.lineas[static_cast<size_t>(k)] : QStringLiteral("-");
}

FrmLineaComando::FrmLineaComando(const QStringList& modelos, const QStringList& descripcionesModelos,
                                 const QStringList& velocidades, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      descripcionesModelos_(descripcionesModelos)
{
    setModal(true);
    setObjectName(QStringLiteral("FrmLineaComando"));
    for (int i = 0; i < 13; ++i) {
        Label1[static_cast<size_t>(i)] = new QLabel(this);
        Label1[static_cast<size_t>(i)]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    auto edit = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            core::FijarLimiteTecleo(e, maxLength);
        return e;
    };
    TxtFichaEquipoDescripcion = edit("TxtFichaEquipoDescripcion", 30);
    TxtFichaEquipoDescripcion->setAlignment(Qt::AlignCenter);
    core::AplicarFiltroTeclas(TxtFichaEquipoDescripcion, core::kFiltroTodo);
    TxtFichaEquipoCliente = edit("TxtFichaEquipoCliente", 50);
    TxtFichaEquipoInstalacion = edit("TxtFichaEquipoInstalacion", 50);
    TxtFichaEquipoDireccion = edit("TxtFichaEquipoDireccion", 3);
    core::AplicarFiltroTeclas(TxtFichaEquipoDireccion, core::kFiltroDigitos);
    CboFichaEquipoModelos = new QComboBox(this);
    CboFichaEquipoModelos->setObjectName(QStringLiteral("CboFichaEquipoModelos"));
    CboFichaEquipoConexion = new QComboBox(this);
    CboFichaEquipoConexion->setObjectName(QStringLiteral("CboFichaEquipoConexion"));
    TxtFichaEquipoPuerto = edit("TxtFichaEquipoPuerto", 6);
    core::AplicarFiltroTeclas(TxtFichaEquipoPuerto, core::kFiltroDigitos);
    TxtTELGSM = edit("TxtTELGSM", 15);
    TxtFichaEquipoIp = edit("TxtFichaEquipoIp", 0);
    core::AplicarFiltroTeclas(TxtFichaEquipoIp, core::kFiltroDigitosPunto);
    CboSetting = new QComboBox(this);
    CboSetting->setObjectName(QStringLiteral("CboSetting"));
    Fra3x1 = new QGroupBox(this);
    Fra3x1->setObjectName(QStringLiteral("Fra3x1"));
    auto* lineas = new QGridLayout(Fra3x1);
    for (int k = 0; k < 3; ++k) {
        Txt3x1[static_cast<size_t>(k)] = edit("Txt3x1", 20);
        Txt3x1[static_cast<size_t>(k)]->setObjectName(QStringLiteral("Txt3x1_%1").arg(k));
        lineas->addWidget(Label1[static_cast<size_t>(10 + k)], k, 0);
        lineas->addWidget(Txt3x1[static_cast<size_t>(k)], k, 1);
    }
    PicFichaEquipoImagen = new QLabel(this);
    PicFichaEquipoImagen->setObjectName(QStringLiteral("PicFichaEquipoImagen"));
    PicFichaEquipoImagen->setMinimumSize(160, 120);
    PicFichaEquipoImagen->setAlignment(Qt::AlignCenter);
    LblFichaEquipoDescripcion = new QLabel(this);
    LblFichaEquipoDescripcion->setObjectName(QStringLiteral("LblFichaEquipoDescripcion"));
    LblMensa = new QLabel(this);
    LblMensa->setObjectName(QStringLiteral("LblMensa"));
    for (int i = 0; i < 2; ++i) {
        CmdFichaEquipo[static_cast<size_t>(i)] = new QPushButton(this);
        CmdFichaEquipo[static_cast<size_t>(i)]->setObjectName(QStringLiteral("CmdFichaEquipo_%1").arg(i));
        CmdFichaEquipo[static_cast<size_t>(i)]->setAutoDefault(false);
    }

    // Layout: description on top, fields left, model picture right, status and buttons below.
    auto* campos = new QGridLayout;
    int fila = 0;
    auto row = [&](QLabel* label, QWidget* field) {
        campos->addWidget(label, fila, 0);
        campos->addWidget(field, fila, 1);
        ++fila;
    };
    row(Label1[8], TxtFichaEquipoCliente);
    row(Label1[9], TxtFichaEquipoInstalacion);
    row(Label1[3], TxtFichaEquipoDireccion);
    row(Label1[0], CboFichaEquipoModelos);
    row(Label1[2], CboFichaEquipoConexion);
    row(Label1[5], TxtFichaEquipoPuerto);
    row(Label1[4], TxtFichaEquipoIp);
    row(Label1[6], CboSetting);
    row(Label1[7], TxtTELGSM);
    auto* imagen = new QVBoxLayout;
    imagen->addWidget(PicFichaEquipoImagen);
    imagen->addWidget(Fra3x1);
    imagen->addWidget(LblFichaEquipoDescripcion);
    auto* centro = new QHBoxLayout;
    centro->addLayout(campos);
    centro->addLayout(imagen);
    auto* botones = new QHBoxLayout;
    botones->addWidget(LblMensa, 1);
    botones->addWidget(CmdFichaEquipo[0]);
    botones->addWidget(CmdFichaEquipo[1]);
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(Label1[1]);
    todo->addWidget(TxtFichaEquipoDescripcion);
    todo->addLayout(centro);
    todo->addLayout(botones);

    Label1[4]->setText(QStringLiteral("I.P. :"));
    Label1[8]->setText(QStringLiteral("Cliente :"));
    Label1[9]->setText(QStringLiteral("Instalación :"));
    for (int k = 0; k < 3; ++k)
        Label1[static_cast<size_t>(10 + k)]->setText(QStringLiteral("L%1:").arg(k + 1));

    // Form_Load.
    Idiomas();
    CboSetting->addItems(velocidades);
    CboFichaEquipoModelos->addItems(modelos);
    for (int k = 409; k <= 413; ++k)
        CboFichaEquipoConexion->addItem(core::TextoIdioma(k));
    connect(CboFichaEquipoModelos, &QComboBox::currentIndexChanged, this, [this] { CambioModelo(); });
    connect(CboFichaEquipoConexion, &QComboBox::currentIndexChanged, this, [this] { CambioConexion(); });
    connect(CmdFichaEquipo[0], &QPushButton::clicked, this, [this] { CerrarVentana(); });
    connect(CmdFichaEquipo[1], &QPushButton::clicked, this, [this] { ActualizarVerificarFicha(); });
    CboSetting->setCurrentIndex(CboSetting->count() > 0 ? 0 : -1);
    CboFichaEquipoModelos->setCurrentIndex(CboFichaEquipoModelos->count() > 0 ? 0 : -1);
    CboFichaEquipoConexion->setCurrentIndex(0);
    CambioModelo();
    CambioConexion();
}

void FrmLineaComando::Idiomas()
{
    setWindowTitle(core::TextoIdioma(415));
    Label1[1]->setText(core::TextoIdioma(11));
    Label1[3]->setText(core::TextoIdioma(12));
    Label1[0]->setText(core::TextoIdioma(13));
    Label1[2]->setText(core::TextoIdioma(14));
    Label1[5]->setText(core::TextoIdioma(15));
    Label1[6]->setText(core::TextoIdioma(16));
    Label1[7]->setText(core::TextoIdioma(370));
    CmdFichaEquipo[0]->setText(core::TextoIdioma(50));
    CmdFichaEquipo[1]->setText(core::TextoIdioma(414));
}

void FrmLineaComando::Inicia(const QString& error, const ParametrosLineaComando& s)
{
    Tag.clear();
    Parametros = s;
    LblMensa->setText(QStringLiteral("Seleccione ") + error);
    // The limits hold for typing only: a longer value of the line is shown whole, so
    // an accept does not store it cut (the description is the key of the record).
    core::PonerTextoEntero(TxtFichaEquipoDescripcion, s[kSlotTexto]);
    core::PonerTextoEntero(TxtFichaEquipoDireccion, s[kSlotDireccion]);
    core::PonerTextoEntero(TxtFichaEquipoPuerto, s[kSlotPuerto]);
    auto seleccion = [](QComboBox* combo, const QString& slot) {
        const double v = core::ValorNumerico(slot);
        int index = (v < 0 || v >= combo->count()) ? 0 : static_cast<int>(v);
        combo->setCurrentIndex(index);
    };
    seleccion(CboFichaEquipoModelos, s[kSlotModelo]);
    seleccion(CboSetting, s[kSlotSetting]);
    seleccion(CboFichaEquipoConexion, s[kSlotConexion]);
    TxtFichaEquipoIp->setText(s[kSlotIp]);
    core::PonerTextoEntero(TxtTELGSM, s[kSlotTelefono]);
    core::PonerTextoEntero(TxtFichaEquipoCliente, s[kSlotCliente]);
    core::PonerTextoEntero(TxtFichaEquipoInstalacion, s[kSlotNombre]);
    for (int k = 0; k < 3; ++k)
        core::PonerTextoEntero(Txt3x1[static_cast<size_t>(k)], s[static_cast<size_t>(kSlotL1 + k)]);
    CambioModelo();
    CambioConexion();
}

void FrmLineaComando::CambioConexion()
{
    const int kind = CboFichaEquipoConexion->currentIndex();
    const CamposConexion c = CamposDeConexion(kind);
    Label1[5]->setVisible(c.puerto);
    TxtFichaEquipoPuerto->setVisible(c.puerto);
    TxtFichaEquipoPuerto->setEnabled(c.puerto);
    Label1[4]->setVisible(c.ip);
    TxtFichaEquipoIp->setVisible(c.ip);
    TxtFichaEquipoIp->setEnabled(c.ip);
    Label1[6]->setVisible(c.ajustes);
    CboSetting->setVisible(c.ajustes);
    Label1[7]->setVisible(c.telefono);
    TxtTELGSM->setVisible(c.telefono);
    // A COM number needs a narrow box; a TCP port takes the client box's width.
    TxtFichaEquipoPuerto->setMaximumWidth(kind == 3 ? 40 : QWIDGETSIZE_MAX);
}

void FrmLineaComando::CambioModelo()
{
    const int index = CboFichaEquipoModelos->currentIndex();
    LblFichaEquipoDescripcion->setText(index >= 0 && index < descripcionesModelos_.size()
                                           ? descripcionesModelos_[index].trimmed()
                                           : QString());
    const QString ruta = core::programa().RutaImagenes;
    // Without a pictures folder no picture is looked for.
    const QString imagen = ruta.isEmpty() ? QString() : RutaImagenModelo(ruta, qMax(index, 0));
    if (!imagen.isEmpty())
        PicFichaEquipoImagen->setPixmap(QPixmap(imagen).scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        PicFichaEquipoImagen->clear();
    const bool lineas = index == 4 || index == 5;
    Fra3x1->setVisible(lineas);
    Fra3x1->setEnabled(lineas);
}

void FrmLineaComando::mensa(const QString& texto, int ms)
{
    LblMensa->setText(texto);
    platform::processEvents();
    if (ms > 0) {
        core::Pausa(ms);
        LblMensa->clear();
        platform::processEvents();
    }
}

void FrmLineaComando::CerrarVentana()
{
    hide();
    done(Tag.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
}

CamposLineaComando FrmLineaComando::Campos() const
{
    CamposLineaComando c;
    c.descripcion = TxtFichaEquipoDescripcion->text().trimmed();
    c.cliente = TxtFichaEquipoCliente->text().trimmed();
    c.instalacion = TxtFichaEquipoInstalacion->text().trimmed();
    c.direccion = TxtFichaEquipoDireccion->text();
    c.puerto = TxtFichaEquipoPuerto->text();
    c.ip = TxtFichaEquipoIp->text().trimmed();
    c.telefono = TxtTELGSM->text().trimmed();
    for (int k = 0; k < 3; ++k)
        c.lineas[static_cast<size_t>(k)] = Txt3x1[static_cast<size_t>(k)]->text().trimmed();
    c.modelo = CboFichaEquipoModelos->currentIndex();
    c.setting = CboSetting->currentIndex();
    c.conexion = CboFichaEquipoConexion->currentIndex();
    return c;
}

void FrmLineaComando::ActualizarVerificarFicha()
{
    mensa(core::TextoIdioma(53), 0);
    const CamposLineaComando c = Campos();
    const QString faltas = VerificarCamposLineaComando(c);
    if (!faltas.isEmpty()) {
        platform::showMessage(platform::BoxIcon::Critical, core::programa().TituloPrograma,
                              core::TextoIdioma(61) + core::kSaltoLinea + faltas, this);
    } else {
        EscribirCamposLineaComando(c, Parametros);
        Tag = QStringLiteral("1");
        CerrarVentana();
    }
    mensa(QString(), 0);
}

ParametrosLineaComando& ParametrosLinea()
{
    return g_parametros;
}

QString LineaComandoPrograma(const QStringList& argumentos)
{
    return argumentos.mid(1).join(QLatin1Char(' ')).trimmed();
}

QString ProcesarLineaComando(const QString& texto, bool actuar, QWidget* owner)
{
    if (!actuar) {
        EntornoLineaComando vacio;
        return ProcesarLineaComando(texto, false, vacio, owner);
    }
    return ProcesarLineaComando(texto, true, EntornoLineaComandoPrograma(), owner);
}

QString ProcesarLineaComando(const QString& texto, bool actuar, const EntornoLineaComando& entorno, QWidget* owner)
{
    LecturaLineaComando lectura = LeerLineaComando(texto);
    g_parametros = lectura.parametros;
    const QString idioma = g_parametros[kSlotIdioma];
    if (!actuar)
        return idioma;

    if (!lectura.error.isEmpty()) {
        if (!entorno.dialogo || !entorno.dialogo(lectura.error, g_parametros, owner))
            return idioma;
    }

    const qint64 id = entorno.buscar ? entorno.buscar(g_parametros[kSlotTexto]) : 0;
    const qint64 guardado = entorno.guardar ? entorno.guardar(id, g_parametros) : 0;
    if (guardado == 0) {
        // The record was not stored: say so and leave the selection as it was.
        platform::showMessage(platform::BoxIcon::Critical, core::programa().TituloPrograma, core::TextoIdioma(62),
                              owner);
        return idioma;
    }
    if (entorno.mostrar)
        entorno.mostrar(guardado);
    return idioma;
}

}  // namespace quelvo::records

namespace quelvo::records {

EntornoLineaComando EntornoLineaComandoPrograma()
{
    EntornoLineaComando e;
    e.dialogo = [](const QString& error, ParametrosLineaComando& parametros, QWidget* owner) {
        const auto& db = core::baseDatos();
        QStringList modelos, descripciones;
        for (const auto& m : db.Modelos()) {
            modelos << m.Modelo;
            descripciones << m.Descripcion;
        }
        FrmLineaComando dialog(modelos, descripciones, db.Velocidades(), owner);
        dialog.Tag.clear();
        dialog.Inicia(error, parametros);
        dialog.exec();
        if (dialog.Tag.isEmpty())
            return false;
        parametros = dialog.Parametros;
        return true;
    };
    e.buscar = [](const QString& descripcion) { return core::BuscarIdEquipo(descripcion); };
    e.guardar = [](qint64 id, const ParametrosLineaComando& s) {
        return core::GuardarEquipo(id, s[kSlotTexto], s[kSlotDireccion],
                                   static_cast<int>(core::ValorNumerico(s[kSlotModelo])),
                                   static_cast<int>(core::ValorNumerico(s[kSlotConexion])),
                                   static_cast<qint64>(core::ValorNumerico(s[kSlotPuerto])), s[kSlotIp],
                                   static_cast<int>(core::ValorNumerico(s[kSlotSetting])), s[kSlotTelefono],
                                   s[kSlotCliente], s[kSlotNombre], s[kSlotL1], s[kSlotL2], s[kSlotL3]);
    };
    e.mostrar = [](qint64 id) {
        core::CargarEquipos();
        platform::processEvents();
        if (FrmFichas* fichas = FrmFichas::instancia()) {
            fichas->ListView1Anadir();
            platform::processEvents();
            fichas->MostrarFicha(QString::number(id));
        }
    };
    return e;
}

}  // namespace quelvo::records
