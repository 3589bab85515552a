/*
 * Reads the program's command line of "/"-separated KEY=value items into a table of text slots
 * plus an error text, and acts on it. A line with errors opens FrmLineaComando, a modal dialog
 * that shows the parsed values and what is wrong, and writes the user's entries back into the
 * slots once they pass the record check. ProcesarLineaComando then looks the equipment up by its
 * description, stores the slots under that id and shows the stored record in the main window. The
 * parsed table is also kept in a file-wide table that ParametrosLinea hands out, and the language
 * code is returned in every case. The environment's callbacks carry each database and window step,
 * and each one that is empty is skipped.
 */
#include "records/command_line.h"

#include "core/database.h"
#include "core/helpers.h"
#include "core/key_filter.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "records/connection_fields.h"
#include "records/main_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace quelvo::records {

using core::TipoConexion;

namespace {

// Starts with language "00", so a caller that reads the table before any line has been processed
// gets that code.
ParametrosLineaComando g_parametros = [] {
    ParametrosLineaComando p;
    p[kSlotIdioma] = QStringLiteral("00");
    return p;
}();

// The whole error text when the line has fewer than two "/"-separated pieces.
const QString kErrorParametros = QStringLiteral("Error parámetros");

// A line being read: the table, the error text and the port kept for the completion.
struct Lectura {
    LecturaLineaComando r;
    // Starts at 0 rather than empty, so a line without PORT fails the range check in
    // CompletarConexion. It is nullopt only when a PORT value is no number.
    std::optional<int> puerto = 0;
    // Slot k of the table, writable; k is one of the kSlot constants.
    QString& slot(int k) { return r.parametros[static_cast<size_t>(k)]; }
};

// The model index of a MODEL= code: the code as the meter reports it, also
// written with four digits ("0917").
QString modeloDeCodigo(const QString& codigo)
{
    // Example: a meter code 917 matches "917" or "0917". A code of four or more digits matches
    // only as written.
    for (const core::ModeloMedidor& m : core::kModelos) {
        const QString texto = QString::number(m.codigo);
        if (codigo == texto || codigo == texto.rightJustified(4, QChar('0')))
            return QString::number(m.indice);
    }
    // No model has the code: the caller takes the empty text as refused.
    return {};
}

// Linear lookup for a whole-string match, case as given, so callers pass upper case. Empty when
// nothing matches, which each caller takes as refused.
QString mapa(const QString& valor, std::initializer_list<std::pair<const char*, QString>> tabla)
{
    for (const auto& [key, slot] : tabla)
        if (valor == QLatin1String(key))
            return slot;
    return {};
}

QString textoConexion(TipoConexion tipo) { return QString::number(core::NumeroConexion(tipo)); }

// A whole number as its slot holds it.
QString textoEntero(int valor) { return QString::number(valor); }

// One KEY=value item: its slot, and what it refuses appended to the error text.
void LeerItem(const QString& clave, const QString& valor, Lectura& l)
{
    // In the error text, a refused value adds its name or program text with a trailing comma and
    // no leading blank, while missing items, added later, carry a leading blank. A repeated key
    // overwrites its slot, but every refused value stays in the error text.
    const QString recortado = valor.trimmed();
    const QString mayusculas = recortado.toUpper();
    QString& error = l.r.error;
    // Quotation marks become blanks here as in EscribirCamposLineaComando, so the line and the
    // dialog store the description in the same form.
    if (clave == QLatin1String("TEXT")) {
        QString t = recortado;
        t.replace(QLatin1Char('\''), QLatin1Char(' '));
        t.replace(QLatin1Char('"'), QLatin1Char(' '));
        l.slot(kSlotTexto) = t;
    } else if (clave == QLatin1String("DIR")) {
        // The untrimmed value goes to EnteroDeTexto and only 1..247 is kept. "DIR=0" or "DIR=248"
        // adds text 416 and leaves the slot empty, so CompletarFaltas names DIR as well.
        const std::optional<int> d = core::EnteroDeTexto(valor);
        if (d && *d > 0 && *d < 248)
            l.slot(kSlotDireccion) = textoEntero(*d);
        else
            error += core::TextoIdioma(416) + QLatin1Char(',');
    } else if (clave == QLatin1String("PORT")) {
        // The number waits for CompletarConexion, which needs the kind for its limit. The no-value
        // mark shows that a PORT item was seen, so a bad value is reported once as "PORT," and not
        // also as missing.
        l.puerto = core::EnteroDeTexto(valor);
        l.slot(kSlotPuerto) = kSinValor;
    } else if (clave == QLatin1String("MODEL")) {
        const QString indice = modeloDeCodigo(recortado);
        // An unknown code stores "0" and adds text 417. The slot is then not empty, so
        // CompletarFaltas does not name MODEL too.
        l.slot(kSlotModelo) = indice.isEmpty() ? QStringLiteral("0") : indice;
        if (indice.isEmpty())
            error += core::TextoIdioma(417) + QLatin1Char(',');
    } else if (clave == QLatin1String("SET")) {
        // Compared upper-cased, so "9600,n,8,1" is accepted. The slot holds the setting's index
        // 0..2.
        const QString indice = mapa(mayusculas, {{"9600,N,8,1", QStringLiteral("0")},
                                                 {"9600,E,8,1", QStringLiteral("1")},
                                                 {"9600,O,8,1", QStringLiteral("2")}});
        if (!indice.isEmpty())
            l.slot(kSlotSetting) = indice;
        else
            error += core::TextoIdioma(418) + QLatin1Char(',');
    } else if (clave == QLatin1String("LANG")) {
        // An unknown language keeps the earlier code ("00" at first) and adds no error.
        const QString codigo = mapa(mayusculas, {{"ES", QStringLiteral("00")}, {"EN", QStringLiteral("01")},
                                                 {"FR", QStringLiteral("02")}, {"PT", QStringLiteral("03")},
                                                 {"DE", QStringLiteral("04")}, {"IT", QStringLiteral("05")}});
        if (!codigo.isEmpty())
            l.slot(kSlotIdioma) = codigo;
    } else if (clave == QLatin1String("CONEX")) {
        // An unknown kind leaves the slot empty, so CompletarFaltas names CONEX.
        l.slot(kSlotConexion) = mapa(mayusculas, {{"RS485", textoConexion(TipoConexion::Serie)},
                                                  {"TCPIP", textoConexion(TipoConexion::Tcp)},
                                                  {"MODEM", textoConexion(TipoConexion::Modem)},
                                                  {"PASARELA", textoConexion(TipoConexion::Pasarela)}});
    } else if (clave == QLatin1String("IP")) {
        // IP and TEL are only upper-cased here; CompletarConexion checks them against the kind.
        l.slot(kSlotIp) = mayusculas;
    } else if (clave == QLatin1String("TEL")) {
        l.slot(kSlotTelefono) = mayusculas;
    } else if (clave == QLatin1String("CLIENTE")) {
        // A value of blanks only becomes the no-value mark. LeerItems already drops pieces that
        // end in "=".
        l.slot(kSlotCliente) = mayusculas.isEmpty() ? kSinValor : mayusculas;
    } else if (clave == QLatin1String("NOMBRE")) {
        l.slot(kSlotNombre) = mayusculas.isEmpty() ? kSinValor : mayusculas;
    } else if (clave == QLatin1String("EL1")) {
        // Line names are kept upper-cased. CompletarNombres decides whether the model keeps them.
        l.slot(kSlotL1) = mayusculas;
    } else if (clave == QLatin1String("EL2")) {
        l.slot(kSlotL2) = mayusculas;
    } else if (clave == QLatin1String("EL3")) {
        l.slot(kSlotL3) = mayusculas;
    }
}

// Reads every "/"-separated piece that is an item: a "=" neither first nor last.
void LeerItems(const QStringList& piezas, Lectura& l)
{
    for (const QString& pieza : piezas) {
        // Example: "DIR=5" has igual 3 and size 5 and is read. "DIR=" (igual 3 = size-1), "=5"
        // (igual 0) and "DIR" (igual -1) are skipped. The piece before the first "/" is scanned
        // like the rest.
        const auto igual = pieza.indexOf(QLatin1Char('='));
        if (igual < 1 || igual >= pieza.size() - 1)
            continue;
        // The key keeps its blanks, so " DIR" is no key.
        LeerItem(pieza.left(igual).toUpper(), pieza.mid(igual + 1), l);
    }
}

// Names of the items still missing.
void CompletarFaltas(Lectura& l)
{
    // Each name has a leading blank and a trailing comma, the form of a missing item in the error
    // text.
    const std::pair<int, const char*> obligatorios[] = {
        {kSlotTexto, " TEXT,"}, {kSlotDireccion, " DIR,"}, {kSlotSetting, " SET,"},
        {kSlotModelo, " MODEL,"}, {kSlotConexion, " CONEX,"},
    };
    for (const auto& [slot, nombre] : obligatorios)
        if (l.slot(slot).isEmpty())
            l.r.error += QString::fromLatin1(nombre);
}

// Line names only for the models that keep them (else "-"), the missing ones
// named L1..L3; a missing client or installation is "-".
void CompletarNombres(Lectura& l)
{
    // Models without lines get the no-value mark in all three slots, which the next loop leaves
    // alone. A missing or non-numeric model slot counts as model 0.
    if (!GuardaLineas(kReglasLineaComando, core::EnteroDeTexto(l.slot(kSlotModelo)).value_or(0)))
        for (int k = kSlotL1; k <= kSlotL3; ++k)
            l.slot(k) = kSinValor;
    // Example: a model that keeps lines, with only EL2=B given, ends with "L1", "B", "L3".
    for (int k = 0; k < 3; ++k)
        if (l.slot(kSlotL1 + k).isEmpty())
            l.slot(kSlotL1 + k) = QStringLiteral("L%1").arg(k + 1);
    for (int k : {kSlotCliente, kSlotNombre})
        if (l.slot(k).isEmpty())
            l.slot(k) = kSinValor;
}

// The values the kind uses, checked; the others "-". The port is checked against
// the kind's limit (a line without a kind against the serial one).
void CompletarConexion(Lectura& l)
{
    const QString& slot = l.slot(kSlotConexion);
    // An empty slot means no kind. Otherwise the slot's number, or 0 when it is not a number, goes
    // through ConexionDe.
    const TipoConexion tipo =
        slot.isEmpty() ? TipoConexion::Ninguna : core::ConexionDe(core::EnteroDeTexto(slot).value_or(0));
    // Runs before the checks, so they see the IP and telephone slots as the kind leaves them.
    QuitarCamposSinUso(tipo, l.slot(kSlotIp), l.slot(kSlotTelefono));
    QString& error = l.r.error;
    switch (tipo) {
    case TipoConexion::Tcp:
        if (l.slot(kSlotIp).isEmpty())
            error += QStringLiteral(" IP,");
        // This check is separate from the emptiness check, so a TCP line can add both " IP," and
        // "IP,".
        if (core::DireccionIPNoValida(l.slot(kSlotIp)) == 1)
            error += QStringLiteral("IP,");
        break;
    case TipoConexion::Pasarela:
        // The dotted form of a gateway's address is checked by the dialog only.
        if (l.slot(kSlotIp).isEmpty())
            error += QStringLiteral(" IP,");
        break;
    case TipoConexion::Modem:
        if (l.slot(kSlotTelefono).isEmpty())
            error += QStringLiteral(" TEL,");
        break;
    case TipoConexion::Ninguna:
    case TipoConexion::Serie:
    case TipoConexion::Imei:
        break;
    }

    // Example: PORT=0, or a value above the kind's limit, adds "PORT,". With no PORT item, puerto
    // stays 0, so "PORT," is added, and because the slot is still empty, " PORT," and a line break
    // follow.
    const int maximo = PuertoMaximo(tipo == TipoConexion::Ninguna ? TipoConexion::Serie : tipo);
    if (l.puerto && *l.puerto > 0 && *l.puerto <= maximo)
        l.slot(kSlotPuerto) = textoEntero(*l.puerto);
    else
        error += QStringLiteral("PORT,");
    if (l.slot(kSlotPuerto).isEmpty())
        error += QStringLiteral(" PORT,") + core::kSaltoLinea;
}

}  // namespace

LecturaLineaComando LeerLineaComando(const QString& texto)
{
    Lectura l;
    // Set before the piece-count check, so even a refused line returns a language code.
    l.slot(kSlotIdioma) = QStringLiteral("00");
    const QStringList piezas = texto.split(QLatin1Char('/'));
    // Example: "abc" is one piece. The result holds only language "00" and the error "Error
    // parámetros", and no other check runs.
    if (piezas.size() < 2) {
        l.r.error = kErrorParametros;
        return l.r;
    }
    // Example: "a/DIR=300" gives text 416 and ",", then " TEXT, DIR, SET, MODEL, CONEX,", then
    // "PORT," and " PORT," with a line break.
    LeerItems(piezas, l);
    CompletarFaltas(l);
    CompletarNombres(l);
    CompletarConexion(l);
    return l.r;
}

// Writes a record that passed VerificarFicha into the slots. Model, setting and connection go in
// as numbers taken from the checked record.
void EscribirCamposLineaComando(const CamposFicha& campos, const FichaVerificada& f, ParametrosLineaComando& s)
{
    QString descripcion = f.descripcion;
    // The description is looked up by text: no quotation marks reach it.
    descripcion.replace(QLatin1Char('\''), QLatin1Char(' '));
    descripcion.replace(QLatin1Char('"'), QLatin1Char(' '));
    s[kSlotTexto] = descripcion;
    // Campos leaves address and port untrimmed; they are trimmed only here.
    s[kSlotDireccion] = campos.direccion.trimmed();
    s[kSlotPuerto] = campos.puerto.trimmed();
    s[kSlotModelo] = QString::number(f.modelo);
    s[kSlotSetting] = QString::number(f.setting);
    s[kSlotConexion] = QString::number(f.conexion);
    s[kSlotIp] = f.ip;
    s[kSlotTelefono] = f.telefono;
    s[kSlotCliente] = f.cliente;
    s[kSlotNombre] = f.instalacion;
    for (int k = 0; k < 3; ++k)
        s[static_cast<size_t>(kSlotL1 + k)] = f.lineas[static_cast<size_t>(k)];
}

FrmLineaComando::FrmLineaComando(const QStringList& modelos, const QStringList& descripcionesModelos,
                                 const QStringList& velocidades, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      descripcionesModelos_(descripcionesModelos)
{
    // Modal, so exec in the environment's dialog callback returns only once the dialog is closed.
    setModal(true);
    setObjectName(QStringLiteral("FrmLineaComando"));
    // Thirteen labels: 0..9 name the fields, and 10..12 name the three line fields inside Fra3x1.
    for (int i = 0; i < 13; ++i) {
        Label1[static_cast<size_t>(i)] = new QLabel(this);
        Label1[static_cast<size_t>(i)]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    // A limit of 0 sets no typing limit. The IP field has only its digits-and-dot filter.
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
        // With autoDefault off, Enter in a field does not press either button.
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

    // These labels keep fixed texts; Idiomas sets only the others.
    Label1[4]->setText(QStringLiteral("I.P. :"));
    Label1[8]->setText(QStringLiteral("Cliente :"));
    Label1[9]->setText(QStringLiteral("Instalación :"));
    for (int k = 0; k < 3; ++k)
        Label1[static_cast<size_t>(10 + k)]->setText(QStringLiteral("L%1:").arg(k + 1));

    // Form_Load.
    Idiomas();
    CboSetting->addItems(velocidades);
    CboFichaEquipoModelos->addItems(modelos);
    // Kinds up to the gateway: the IMEI lookup cannot be chosen here.
    CboFichaEquipoConexion->addItems(TextosConexion().mid(0, core::NumeroConexion(TipoConexion::Pasarela) + 1));
    connect(CboFichaEquipoModelos, &QComboBox::currentIndexChanged, this, [this] { CambioModelo(); });
    connect(CboFichaEquipoConexion, &QComboBox::currentIndexChanged, this, [this] { CambioConexion(); });
    // Button 0 closes with Tag empty, which is a rejection. Button 1 accepts only through
    // ActualizarVerificarFicha.
    connect(CmdFichaEquipo[0], &QPushButton::clicked, this, [this] { CerrarVentana(); });
    connect(CmdFichaEquipo[1], &QPushButton::clicked, this, [this] { ActualizarVerificarFicha(); });
    CboSetting->setCurrentIndex(CboSetting->count() > 0 ? 0 : -1);
    CboFichaEquipoModelos->setCurrentIndex(CboFichaEquipoModelos->count() > 0 ? 0 : -1);
    CboFichaEquipoConexion->setCurrentIndex(0);
    // Called directly because the combos select item 0 when the lists are filled, before the
    // connections exist, and setCurrentIndex(0) on a combo already at 0 emits nothing.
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
    // Clearing Tag makes any close without a passed check a rejection.
    Tag.clear();
    Parametros = s;
    LblMensa->setText(QStringLiteral("Seleccione ") + error);
    // The limits hold for typing only: a longer value of the line is shown whole, so
    // an accept does not store it cut (the description is the key of the record).
    core::PonerTextoEntero(TxtFichaEquipoDescripcion, s[kSlotTexto]);
    core::PonerTextoEntero(TxtFichaEquipoDireccion, s[kSlotDireccion]);
    core::PonerTextoEntero(TxtFichaEquipoPuerto, s[kSlotPuerto]);
    auto seleccion = [](QComboBox* combo, const QString& slot) {
        // IndiceEnLista turns the slot's text into an index within the combo's count.
        combo->setCurrentIndex(IndiceEnLista(slot, combo->count()));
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
    // Called directly because a selection that leaves the index unchanged emits no signal.
    CambioModelo();
    CambioConexion();
}

void FrmLineaComando::CambioConexion()
{
    MostrarCamposConexion(ControlesDe(*this), ConexionDeIndice(CboFichaEquipoConexion->currentIndex()));
}

void FrmLineaComando::CambioModelo()
{
    const int index = CboFichaEquipoModelos->currentIndex();
    // An index of -1, or one beyond the descriptions, shows no description.
    LblFichaEquipoDescripcion->setText(index >= 0 && index < descripcionesModelos_.size()
                                           ? descripcionesModelos_[index].trimmed()
                                           : QString());
    // Without a pictures folder no picture is looked for.
    const QString imagen = RutaImagenes.isEmpty() ? QString() : RutaImagenModelo(RutaImagenes, qMax(index, 0));
    if (!imagen.isEmpty())
        PicFichaEquipoImagen->setPixmap(QPixmap(imagen).scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        PicFichaEquipoImagen->clear();
    // Hidden and disabled together, so the line fields cannot take focus when the model keeps no
    // lines.
    const bool lineas = MuestraLineas(index);
    Fra3x1->setVisible(lineas);
    Fra3x1->setEnabled(lineas);
}

void FrmLineaComando::mensa(const QString& texto, int ms)
{
    LblMensa->setText(texto);
    // Lets the label repaint before the caller's next step. With ms > 0 the text stays for that
    // pause and is then cleared.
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
    // The result is Accepted only when Tag is non-empty, which ActualizarVerificarFicha sets after
    // a passed check.
    done(Tag.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
}

CamposFicha FrmLineaComando::Campos() const
{
    CamposFicha c;
    c.descripcion = TxtFichaEquipoDescripcion->text().trimmed();
    c.cliente = TxtFichaEquipoCliente->text().trimmed();
    c.instalacion = TxtFichaEquipoInstalacion->text().trimmed();
    // Address and port are left untrimmed here; EscribirCamposLineaComando trims them.
    c.direccion = TxtFichaEquipoDireccion->text();
    c.puerto = TxtFichaEquipoPuerto->text();
    c.ip = TxtFichaEquipoIp->text().trimmed();
    c.telefono = TxtTELGSM->text().trimmed();
    for (int k = 0; k < 3; ++k)
        c.lineas[static_cast<size_t>(k)] = Txt3x1[static_cast<size_t>(k)]->text().trimmed();
    // Combo indexes, -1 when nothing is selected, go to VerificarFicha as they are.
    c.modelo = CboFichaEquipoModelos->currentIndex();
    c.setting = CboSetting->currentIndex();
    c.conexion = CboFichaEquipoConexion->currentIndex();
    return c;
}

void FrmLineaComando::ActualizarVerificarFicha()
{
    mensa(core::TextoIdioma(53), 0);
    const CamposFicha c = Campos();
    const FichaVerificada f = VerificarFicha(c, kReglasLineaComando);
    // On failure the box lists the errors, and the dialog stays open with the user's entries.
    if (!f.valida()) {
        platform::showMessage(platform::BoxIcon::Critical, Titulo, TextoErroresFicha(f.errores), this);
    } else {
        EscribirCamposLineaComando(c, f, Parametros);
        Tag = QStringLiteral("1");
        CerrarVentana();
    }
    // Clears the status line in both outcomes.
    mensa(QString(), 0);
}

ParametrosLineaComando& ParametrosLinea()
{
    // A live reference: each ProcesarLineaComando call replaces the table whole.
    return g_parametros;
}

QString LineaComandoPrograma(const QStringList& argumentos)
{
    // Example: the arguments {"prog", "A/DIR=5", "/TEXT=X"} give "A/DIR=5 /TEXT=X". Argument 0 is
    // dropped and the rest are joined by single blanks.
    return argumentos.mid(1).join(QLatin1Char(' ')).trimmed();
}

QString ProcesarLineaComando(const QString& texto, bool actuar, FrmFichas* principal)
{
    // When not acting, the line is still parsed into the table, but no dialog, database or window
    // step runs.
    if (!actuar) {
        EntornoLineaComando vacio;
        return ProcesarLineaComando(texto, false, vacio, principal);
    }
    return ProcesarLineaComando(texto, true, EntornoLineaComandoPrograma(principal), principal);
}

QString ProcesarLineaComando(const QString& texto, bool actuar, const EntornoLineaComando& entorno, QWidget* owner)
{
    LecturaLineaComando lectura = LeerLineaComando(texto);
    // Stored before any check, so ParametrosLinea holds even a refused line. The dialog then edits
    // this table in place.
    g_parametros = lectura.parametros;
    const QString idioma = g_parametros[kSlotIdioma];
    if (!actuar)
        return idioma;

    if (!lectura.error.isEmpty()) {
        // A line with errors goes on only when a dialog exists and is accepted; otherwise nothing
        // is stored.
        if (!entorno.dialogo || !entorno.dialogo(lectura.error, g_parametros, owner))
            return idioma;
    }

    const core::ResultadoEquipo existente =
        entorno.buscar ? entorno.buscar(g_parametros[kSlotTexto]) : core::ResultadoEquipo{};
    core::ResultadoEquipo guardado;
    if (existente.ok() && entorno.guardar)
        guardado = entorno.guardar(existente.id, g_parametros);
    if (!existente.ok() || guardado.id == 0) {
        // The record was not stored: say so and leave the selection as it was.
        const std::optional<core::ErrorBaseDatos>& error = existente.ok() ? guardado.error : existente.error;
        platform::showMessage(platform::BoxIcon::Critical, entorno.titulo,
                              error ? core::TextoConMotivo(core::TextoIdioma(62), *error) : core::TextoIdioma(62),
                              owner);
        return idioma;
    }
    // Reached only after a store that returned a non-zero id.
    if (entorno.mostrar)
        entorno.mostrar(guardado.id);
    return idioma;
}

}  // namespace quelvo::records

namespace quelvo::records {

EntornoLineaComando EntornoLineaComandoPrograma(FrmFichas* principal)
{
    EntornoLineaComando e;
    // Title and pictures folder are read here and captured by value, so the dialog uses the values
    // from when the environment was built.
    e.titulo = core::programa().TituloPrograma;
    e.rutaImagenes = core::programa().RutaImagenes;
    e.dialogo = [titulo = e.titulo, rutaImagenes = e.rutaImagenes](const QString& error,
                                                                   ParametrosLineaComando& parametros, QWidget* owner) {
        const auto& db = core::baseDatos();
        QStringList modelos, descripciones;
        // Rebuilt from the database for each dialog in one pass, so model i in the combo pairs
        // with description i.
        for (const auto& m : db.Modelos()) {
            modelos << m.Modelo;
            descripciones << m.Descripcion;
        }
        FrmLineaComando dialog(modelos, descripciones, db.Velocidades(), owner);
        dialog.Titulo = titulo;
        dialog.RutaImagenes = rutaImagenes;
        dialog.Tag.clear();
        dialog.Inicia(error, parametros);
        dialog.exec();
        // An empty Tag means the dialog was closed without a passed check, and parametros keeps
        // the parsed values.
        if (dialog.Tag.isEmpty())
            return false;
        parametros = dialog.Parametros;
        return true;
    };
    e.buscar = [](const QString& descripcion) { return core::BuscarIdEquipo(descripcion); };
    e.guardar = [](qint64 id, const ParametrosLineaComando& s) {
        // A slot that is not a number is stored as 0.
        const auto numero = [&s](int slot) { return core::EnteroDeTexto(s[static_cast<size_t>(slot)]).value_or(0); };
        return core::GuardarEquipo(id, s[kSlotTexto], s[kSlotDireccion], numero(kSlotModelo), numero(kSlotConexion),
                                   numero(kSlotPuerto), s[kSlotIp], numero(kSlotSetting), s[kSlotTelefono],
                                   s[kSlotCliente], s[kSlotNombre], s[kSlotL1], s[kSlotL2], s[kSlotL3]);
    };
    // The QPointer turns null if the main window is destroyed, possibly while events are
    // processed, so the list is touched only while the window exists. Equipment is reloaded before
    // the list is refreshed and the record is shown by its id text.
    e.mostrar = [fichas = QPointer<FrmFichas>(principal)](qint64 id) {
        core::CargarEquipos();
        platform::processEvents();
        if (fichas) {
            fichas->ListView1Anadir();
            platform::processEvents();
            fichas->MostrarFicha(QString::number(id));
        }
    };
    return e;
}

}  // namespace quelvo::records
