/*
 * Runs the modal dialog for communication settings: serial line, TCP/IP, modem, CSV separators and
 * the lookup server. The kCampos table drives each text field's creation, limits, check, default
 * and INI key, in the index order shared with ValoresConfigPro::Txt. Cargarvalores shows the
 * service's configuration. Actualizar reads the controls into ValoresConfigPro, checks them,
 * writes the INI, converts them back with ConfiguracionDeValores, applies the result, closes the
 * serial port when its line settings changed, and closes the dialog. ServiciosConfigPro carries
 * every outside dependency, and ServiciosConfigPro::Programa binds them to the program-wide state.
 */
#include "settings/settings_dialog.h"

#include "comms/meter_link.h"
#include "core/key_filter.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quelvo::settings {

namespace {

// One text field: its check, error line text, default and limits.
struct Campo {
    const char* clave;   // key in section CONFIG (DIR and PORT in DNS)
    int minimo;          // numeric range; minimo > maximo for text fields
    int maximo;
    // Language text number; fields that share a number share a message, so one check may list the
    // same text twice.
    int error;           // language text of the error line, 0 none
    // Default text used by ValoresPorDefectoConfigPro.
    const char* defecto;
    // Maximum length of the field's QLineEdit.
    int longitud;
    // When true, the field gets the digits-only key filter.
    bool digitos;
};

// kTexto as minimo with kSinRango as maximo gives minimo > maximo, which marks a text field for
// esNumerico.
constexpr int kTexto = 1, kSinRango = 0;

// The row order is the field index used everywhere below: 0..7 numeric timings, 8 and 9 the reset
// and hang-up commands, then the two set-up commands, 12..14 the modem timings, then DIR and PORT.
// MODEMCONFIG2 has error 0, so no check of its own ever fails it.
const std::array<Campo, kNumCamposConfigPro> kCampos = {{
    {"ASDU0", 1000, 9000, 355, "2000", 4, true},
    {"ASDU1", 100, 5000, 356, "500", 4, true},
    {"ASDU2", 1, 9, 357, "2", 1, true},
    {"TCP0", 1, 9, 361, "5", 4, true},
    {"TCP1", 1000, 9000, 355, "2000", 4, true},
    {"TCP2", 100, 5000, 356, "500", 4, true},
    {"TCP3", 1, 9, 357, "2", 1, true},
    {"MODEMTIEMPO", 3, 60, 361, "40", 2, true},
    {"MODEMRESET", kTexto, kSinRango, 366, "ATZ", 10, false},
    {"MODEMCOLGAR", kTexto, kSinRango, 367, "ATH", 10, false},
    {"MODEMCONFIG1", kTexto, kSinRango, 368, "E0 Q0 V1 X1", 20, false},
    {"MODEMCONFIG2", kTexto, kSinRango, 0, "", 20, false},
    {"MODEMASDU0", 1000, 9000, 355, "3000", 4, true},
    {"MODEMASDU1", 100, 5000, 356, "1000", 4, true},
    {"MODEMASDU2", 1, 9, 357, "2", 1, true},
    {"DIR", kTexto, kSinRango, 106, "", 40, false},
    {"PORT", 1, 65535, 105, "9115", 5, true},
}};

// True for every row with a real range, including PORT (1..65535).
bool esNumerico(const Campo& c)
{
    return c.minimo <= c.maximo;
}

// Values reach these after the range checks; a text that no int holds reads 0.
int numeroCampo(const QString& texto)
{
    return core::EnteroDeTexto(texto).value_or(0);
}

// Writes the parsed number, not the typed text, so the INI gets what numeroCampo reads;
// unparseable text is written as "0".
QString numeroTexto(const QString& texto)
{
    return QString::number(numeroCampo(texto));
}

// Language text number passed to the version checker on construction.
constexpr int kTextoUltimaVersion = 578;

// Creates the controls of an indexed array, each named "<name>_<index>".
template <typename Control, size_t N>
void crearIndexados(std::array<Control*, N>& controles, const QString& nombre, QWidget* padre)
{
    // Names come out as "LblC_0", "LblC_1" and so on.
    for (size_t i = 0; i < N; ++i) {
        controles[i] = new Control(padre);
        controles[i]->setObjectName(QStringLiteral("%1_%2").arg(nombre).arg(i));
    }
}

const QString kConfig = QStringLiteral("CONFIG");
const QString kDns = QStringLiteral("DNS");

}  // namespace

// Starts from each row's default. DIR then takes the core default address instead of its empty
// table text. Csv {1, 0, 3, 4} are indexes into the EntradasSeparadores list.
ValoresConfigPro ValoresPorDefectoConfigPro()
{
    ValoresConfigPro v;
    for (int i = 0; i < kNumCamposConfigPro; ++i)
        v.Txt[static_cast<size_t>(i)] = QString::fromLatin1(kCampos[static_cast<size_t>(i)].defecto);
    v.Txt[kCampoDnsDir] = core::DireccionDnsPorDefecto();
    v.DTR = true;
    v.RTS = false;
    v.Marcacion = 0;
    v.Csv = {1, 0, 3, 4};
    return v;
}

ValoresConfigPro ValoresDeConfiguracion(const core::ConfiguracionComunicaciones& c)
{
    ValoresConfigPro v;
    // These eight members match the first eight rows of kCampos in order; reordering either breaks
    // the mapping.
    const int numeros[] = {c.ASDU0, c.ASDU1, c.ASDU2, c.TCP0, c.TCP1, c.TCP2, c.TCP3, c.MODEMTIEMPO};
    for (int i = 0; i < 8; ++i)
        v.Txt[static_cast<size_t>(i)] = QString::number(numeros[i]);
    // Stored texts are trimmed, so surrounding blanks do not reach the fields.
    v.Txt[8] = c.MODEMRESET.trimmed();
    v.Txt[9] = c.MODEMCOLGAR.trimmed();
    v.Txt[kCampoConfig1] = c.MODEMCONFIG1.trimmed();
    v.Txt[kCampoConfig2] = c.MODEMCONFIG2.trimmed();
    v.Txt[12] = QString::number(c.MODEMASDU0);
    v.Txt[13] = QString::number(c.MODEMASDU1);
    v.Txt[14] = QString::number(c.MODEMASDU2);
    v.Txt[kCampoDnsDir] = c.DNSDIR.trimmed();
    v.Txt[kCampoDnsPuerto] = QString::number(c.DNSPORT);
    v.DTR = c.ASDUDTR != 0;
    v.RTS = c.ASDURTS != 0;
    v.Marcacion = c.MODEMMARCACION;
    v.Csv = {c.CSV0, c.CSV1, c.CSV2, c.CSV3};
    return v;
}

// Returns one failure text per failing field, in field order, and an empty list when all pass.
// Numeric fields are compared as doubles against their inclusive range; a text field fails only
// when it has an error text and is blank.
QStringList ValidarConfigPro(const ValoresConfigPro& v, const std::function<QString(int)>& textos)
{
    QStringList fallos;
    for (int i = 0; i < kNumCamposConfigPro; ++i) {
        const Campo& c = kCampos[static_cast<size_t>(i)];
        const QString& texto = v.Txt[static_cast<size_t>(i)];
        bool falla = false;
        if (esNumerico(c)) {
            const double n = core::ValorNumerico(texto);
            falla = n < c.minimo || n > c.maximo;
        } else if (i == kCampoConfig1) {
            // The first set-up command may be empty only when the second is too.
            falla = texto.trimmed().isEmpty() && !v.Txt[kCampoConfig2].trimmed().isEmpty();
        } else if (c.error != 0) {
            falla = texto.trimmed().isEmpty();
        }
        if (falla)
            fallos << textos(c.error);
    }
    return fallos;
}

// For example two failures A and B give "Error ", a line break, then "  -A" and "  -B", each
// followed by a line break.
QString MensajeFallosConfigPro(const QStringList& fallos)
{
    QString lista;
    for (const QString& f : fallos)
        lista += QStringLiteral("  -") + f + core::kSaltoLinea;
    return QStringLiteral("Error ") + core::kSaltoLinea + lista;
}

// Builds the full key list first, then hands it with the file name to core::EscribirClaves, which
// writes it and sets motivo.
bool EscribirConfigPro(const ValoresConfigPro& v, const QString& ficheroIni, QString* motivo)
{
    std::vector<core::ClaveIni> claves;
    // Numeric fields are written normalized through numeroTexto; text fields are written as typed,
    // untrimmed.
    auto numero = [&v](int i) { return numeroTexto(v.Txt[static_cast<size_t>(i)]); };
    auto escribir = [&claves](const QString& seccion, const QString& clave, const QString& valor) {
        claves.push_back({seccion, clave, valor});
    };
    auto clave = [](int i) { return QString::fromLatin1(kCampos[static_cast<size_t>(i)].clave); };
    auto bandera = [](bool marcada) { return marcada ? QStringLiteral("1") : QStringLiteral("0"); };
    // Keys in their order: CONFIG, then DNS.
    for (int i = 0; i <= 2; ++i)
        escribir(kConfig, clave(i), numero(i));
    // DTR and RTS go right after ASDU0..2 and are written as "1" or "0".
    escribir(kConfig, QStringLiteral("ASDUDTR"), bandera(v.DTR));
    escribir(kConfig, QStringLiteral("ASDURTS"), bandera(v.RTS));
    for (int i = 3; i <= 7; ++i)
        escribir(kConfig, clave(i), numero(i));
    // MODEMMARCACION sits between the TCP timings and the modem commands, and is written as its
    // index 0..2.
    escribir(kConfig, QStringLiteral("MODEMMARCACION"), QString::number(v.Marcacion));
    for (int i = 8; i <= kCampoConfig2; ++i)
        escribir(kConfig, clave(i), v.Txt[static_cast<size_t>(i)]);
    for (int i = 12; i <= 14; ++i)
        escribir(kConfig, clave(i), numero(i));
    // Writes the keys CSV0..CSV3, each holding a separator list index.
    for (int k = 0; k < 4; ++k)
        escribir(kConfig, QStringLiteral("CSV%1").arg(k), QString::number(v.Csv[static_cast<size_t>(k)]));
    escribir(kDns, clave(kCampoDnsDir), v.Txt[kCampoDnsDir]);
    escribir(kDns, clave(kCampoDnsPuerto), numero(kCampoDnsPuerto));
    // The lambda binds the INI file name, so EscribirClaves supplies only section, key, value and
    // reason.
    return core::EscribirClaves(
        [&ficheroIni](const QString& s, const QString& k, const QString& valor, QString* m) {
            return core::EscribirIniFichero(s, k, valor, ficheroIni, m);
        },
        claves, motivo);
}

// Numbers go through numeroCampo, so unparseable text becomes 0. Texts pass through
// core::TextoAncho with widths 10, 20 and 40, matching the fields' maximum lengths.
core::ConfiguracionComunicaciones ConfiguracionDeValores(const ValoresConfigPro& v)
{
    core::ConfiguracionComunicaciones c;
    auto n = [&v](int i) { return numeroCampo(v.Txt[static_cast<size_t>(i)]); };
    c.ASDU0 = n(0);
    c.ASDU1 = n(1);
    c.ASDU2 = n(2);
    c.ASDUDTR = v.DTR ? 1 : 0;
    c.ASDURTS = v.RTS ? 1 : 0;
    c.TCP0 = n(3);
    c.TCP1 = n(4);
    c.TCP2 = n(5);
    c.TCP3 = n(6);
    c.MODEMTIEMPO = n(7);
    c.MODEMMARCACION = v.Marcacion;
    c.MODEMRESET = core::TextoAncho(v.Txt[8], 10);
    c.MODEMCOLGAR = core::TextoAncho(v.Txt[9], 10);
    c.MODEMCONFIG1 = core::TextoAncho(v.Txt[kCampoConfig1], 20);
    c.MODEMCONFIG2 = core::TextoAncho(v.Txt[kCampoConfig2], 20);
    c.MODEMASDU0 = n(12);
    c.MODEMASDU1 = n(13);
    c.MODEMASDU2 = n(14);
    c.CSV0 = v.Csv[0];
    c.CSV1 = v.Csv[1];
    c.CSV2 = v.Csv[2];
    c.CSV3 = v.Csv[3];
    c.DNSDIR = core::TextoAncho(v.Txt[kCampoDnsDir], 40);
    c.DNSPORT = n(kCampoDnsPuerto);
    return c;
}

// One entry per character of core::kSeparadores, in order: a tab shows as " Tab", any other as " c
// ". An entry's position is the index stored in Csv.
QStringList EntradasSeparadores()
{
    QStringList entradas;
    for (QChar c : core::kSeparadores)
        entradas << (c == QLatin1Char('\t') ? QStringLiteral(" Tab") : QStringLiteral(" %1 ").arg(c));
    return entradas;
}

// Only the serial line values count: ASDU0..2, DTR and RTS. A change in TCP, modem or DNS values
// leaves the serial port open.
bool CambiaLineaSerie(const core::ConfiguracionComunicaciones& antes, const core::ConfiguracionComunicaciones& despues)
{
    return antes.ASDU0 != despues.ASDU0 || antes.ASDU1 != despues.ASDU1 || antes.ASDU2 != despues.ASDU2 ||
           antes.ASDUDTR != despues.ASDUDTR || antes.ASDURTS != despues.ASDURTS;
}

// The dialog works on a copy of core::programa().Configuration; aplicar writes its result back,
// and cerrarPuertoSerie goes to the comms link.
ServiciosConfigPro ServiciosConfigPro::Programa()
{
    ServiciosConfigPro s;
    s.configuracion = core::programa().Configuracion;
    s.aplicar = [](const core::ConfiguracionComunicaciones& c) { core::programa().Configuracion = c; };
    s.cerrarPuertoSerie = [] { comms::enlace().CerrarSerie(); };
    s.ficheroIni = core::programa().FicheroIni;
    s.programa = core::ServiciosVentana::Programa();
    s.destinoVersion = DestinoUltimaVersion();
    return s;
}

// The default dialog runs on the program-wide services.
FrmConfigPro::FrmConfigPro(QWidget* parent) : FrmConfigPro(ServiciosConfigPro::Programa(), parent) {}

FrmConfigPro::FrmConfigPro(ServiciosConfigPro servicios, QWidget* parent)
    : QDialog(parent), servicios_(std::move(servicios)),
      verificador_(new VerificadorVersion(texto(kTextoUltimaVersion), this))
{
    // WA_DeleteOnClose is off, so done() does not delete the dialog and its owner keeps it.
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QStringLiteral("FrmConfigPro"));
    // Controls must exist before layout and connections. Cargarvalores fills the separator lists,
    // and Idiomas then sets every label, title and button text.
    crearControles();
    disponerControles();
    conectarBotones();

    // Form_Load.
    Cargarvalores();
    Idiomas();
}

QString FrmConfigPro::texto(int n) const
{
    return servicios_.programa.textos(n);
}

// The labels, frames, fields, check boxes, options, lists and buttons, with the
// fields' lengths, key filters and tooltips.
void FrmConfigPro::crearControles()
{
    crearIndexados(LblC, QStringLiteral("LblC"), this);
    crearIndexados(Frame1, QStringLiteral("Frame1"), this);
    // Frame1[5] is never placed in any layout and stays hidden.
    Frame1[5]->hide();
    for (int i = 0; i < kNumCamposConfigPro; ++i) {
        const Campo& c = kCampos[static_cast<size_t>(i)];
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Txt_%1").arg(i));
        e->setMaxLength(c.longitud);
        if (c.digitos)
            core::AplicarFiltroTeclas(e, core::kFiltroDigitos);
        // The tooltip shows the range, e.g. "( 1000 ~ 9000 )", for every numeric field except
        // PORT.
        if (esNumerico(c) && i != kCampoDnsPuerto)
            e->setToolTip(QStringLiteral("( %1 ~ %2 )").arg(c.minimo).arg(c.maximo));
        Txt[static_cast<size_t>(i)] = e;
    }
    ChkDTR = new QCheckBox(this);
    ChkRTS = new QCheckBox(this);
    crearIndexados(OpMarcaModem, QStringLiteral("OpMarcaModem"), this);
    crearIndexados(CboCsv, QStringLiteral("CboCsv"), this);
    crearIndexados(CmdFichaEquipo, QStringLiteral("CmdFichaEquipo"), this);
    for (QPushButton* b : CmdFichaEquipo)
        b->setAutoDefault(false);
    // Idiomas later replaces these three texts with language texts 352..354.
    CmdFichaEquipo[0]->setText(QStringLiteral("Valores por defecto"));
    CmdFichaEquipo[1]->setText(QStringLiteral("Actualizar"));
    CmdFichaEquipo[2]->setText(QStringLiteral("Cancelar"));
    // The version-check button shows only an icon; Idiomas gives it its tooltip.
    CmdFichaEquipo[3]->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
}

void FrmConfigPro::conectarBotones()
{
    // Clicking dial option i stores "i" in TagMarcaModem, which Valores reads back as the dial
    // kind.
    for (int i = 0; i < 3; ++i)
        connect(OpMarcaModem[static_cast<size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { TagMarcaModem = QString::number(i); });
    connect(CmdFichaEquipo[0], &QPushButton::clicked, this, [this] { ValoresDefecto(); });
    connect(CmdFichaEquipo[1], &QPushButton::clicked, this, [this] { Actualizar(); });
    connect(CmdFichaEquipo[2], &QPushButton::clicked, this, [this] { Salir(); });
    connect(CmdFichaEquipo[3], &QPushButton::clicked, this, [this] { VerificarUltimaVersion(); });
}

// Each frame's labels and fields, then the frames in their places: serial line,
// TCP/IP, CSV and lookup server on the left, the modem on the right, the buttons
// below.
void FrmConfigPro::disponerControles()
{
    // Puts the label in column 0, the field in column 1 and the optional unit label in column 2.
    auto fila = [](QGridLayout* g, int r, QLabel* l, QWidget* w, QLabel* unidad = nullptr) {
        g->addWidget(l, r, 0);
        g->addWidget(w, r, 1);
        if (unidad)
            g->addWidget(unidad, r, 2);
    };
    auto* serie = new QGridLayout(Frame1[0]);
    fila(serie, 0, LblC[0], Txt[0], LblC[1]);
    fila(serie, 1, LblC[3], Txt[1], LblC[4]);
    fila(serie, 2, LblC[2], Txt[2]);
    serie->addWidget(ChkDTR, 3, 0);
    serie->addWidget(ChkRTS, 3, 1);
    auto* tcp = new QGridLayout(Frame1[3]);
    fila(tcp, 0, LblC[11], Txt[3], LblC[10]);
    fila(tcp, 1, LblC[9], Txt[4], LblC[5]);
    fila(tcp, 2, LblC[6], Txt[5], LblC[8]);
    fila(tcp, 3, LblC[7], Txt[6]);
    auto* marcacion = new QVBoxLayout(Frame1[2]);
    for (auto* op : OpMarcaModem)
        marcacion->addWidget(op);
    auto* comandos = new QGridLayout(Frame1[4]);
    for (int k = 0; k < 4; ++k)
        fila(comandos, k, LblC[static_cast<size_t>(14 + k)], Txt[static_cast<size_t>(8 + k)]);
    auto* tiempos = new QGridLayout(Frame1[6]);
    fila(tiempos, 0, LblC[19], Txt[12], LblC[13]);
    fila(tiempos, 1, LblC[21], Txt[13], LblC[20]);
    fila(tiempos, 2, LblC[22], Txt[14]);
    auto* modem = new QGridLayout(Frame1[1]);
    fila(modem, 0, LblC[12], Txt[7], LblC[18]);
    // The dial, command and timing frames sit inside the modem frame, each spanning its three
    // columns.
    modem->addWidget(Frame1[2], 1, 0, 1, 3);
    modem->addWidget(Frame1[4], 2, 0, 1, 3);
    modem->addWidget(Frame1[6], 3, 0, 1, 3);
    auto* csv = new QGridLayout(Frame1[7]);
    for (int k = 0; k < 4; ++k)
        fila(csv, k, LblC[static_cast<size_t>(23 + k)], CboCsv[static_cast<size_t>(k)]);
    auto* dns = new QGridLayout(Frame1[8]);
    fila(dns, 0, LblC[28], Txt[kCampoDnsDir]);
    fila(dns, 1, LblC[27], Txt[kCampoDnsPuerto]);
    disponerVentana();
}

void FrmConfigPro::disponerVentana()
{
    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(Frame1[0]);
    izquierda->addWidget(Frame1[3]);
    izquierda->addWidget(Frame1[7]);
    izquierda->addWidget(Frame1[8]);
    auto* columnas = new QHBoxLayout;
    columnas->addLayout(izquierda);
    columnas->addWidget(Frame1[1]);
    auto* botones = new QHBoxLayout;
    botones->addWidget(CmdFichaEquipo[3]);
    botones->addStretch(1);
    botones->addWidget(CmdFichaEquipo[0]);
    botones->addWidget(CmdFichaEquipo[1]);
    botones->addWidget(CmdFichaEquipo[2]);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(columnas);
    todo->addLayout(botones);
}

FrmConfigPro::~FrmConfigPro() = default;

void FrmConfigPro::MostrarValores(const ValoresConfigPro& v)
{
    for (int i = 0; i < kNumCamposConfigPro; ++i)
        Txt[static_cast<size_t>(i)]->setText(v.Txt[static_cast<size_t>(i)]);
    ChkDTR->setChecked(v.DTR);
    ChkRTS->setChecked(v.RTS);
    // A dial kind outside 0..2, e.g. 5, shows and stores as 0.
    const int marcacion = (v.Marcacion >= 0 && v.Marcacion <= 2) ? v.Marcacion : 0;
    OpMarcaModem[static_cast<size_t>(marcacion)]->setChecked(true);
    TagMarcaModem = QString::number(marcacion);
    const QStringList entradas = EntradasSeparadores();
    for (int k = 0; k < 4; ++k) {
        QComboBox* combo = CboCsv[static_cast<size_t>(k)];
        // The lists are refilled on every call. A stored index outside the list, e.g. 7 with six
        // entries, selects entry 0.
        combo->clear();
        combo->addItems(entradas);
        const int indice = v.Csv[static_cast<size_t>(k)];
        combo->setCurrentIndex(indice >= 0 && indice < entradas.size() ? indice : 0);
    }
}

void FrmConfigPro::Cargarvalores()
{
    MostrarValores(ValoresDeConfiguracion(servicios_.configuracion));
}

// Unlike MostrarValores, this does not refill the separator lists; it relies on the entries that
// Cargarvalores already added.
void FrmConfigPro::ValoresDefecto()
{
    const ValoresConfigPro v = ValoresPorDefectoConfigPro();
    for (int i = 0; i < kNumCamposConfigPro; ++i)
        Txt[static_cast<size_t>(i)]->setText(v.Txt[static_cast<size_t>(i)]);
    ChkDTR->setChecked(v.DTR);
    ChkRTS->setChecked(v.RTS);
    OpMarcaModem[0]->setChecked(true);
    TagMarcaModem = QStringLiteral("0");
    for (int k = 0; k < 4; ++k)
        CboCsv[static_cast<size_t>(k)]->setCurrentIndex(v.Csv[static_cast<size_t>(k)]);
}

// An empty list's currentIndex of −1 is stored as 0 by qMax.
ValoresConfigPro FrmConfigPro::Valores() const
{
    ValoresConfigPro v;
    for (int i = 0; i < kNumCamposConfigPro; ++i)
        v.Txt[static_cast<size_t>(i)] = Txt[static_cast<size_t>(i)]->text();
    v.DTR = ChkDTR->isChecked();
    v.RTS = ChkRTS->isChecked();
    v.Marcacion = numeroCampo(TagMarcaModem);
    for (int k = 0; k < 4; ++k)
        v.Csv[static_cast<size_t>(k)] = qMax(0, CboCsv[static_cast<size_t>(k)]->currentIndex());
    return v;
}

void FrmConfigPro::Actualizar()
{
    const ValoresConfigPro v = Valores();
    const QStringList fallos = ValidarConfigPro(v, servicios_.programa.textos);
    // When checks fail, the message lists them and the dialog stays open, with nothing written or
    // applied.
    if (!fallos.isEmpty()) {
        platform::showMessage(platform::BoxIcon::Critical, QCoreApplication::applicationName(),
                              MensajeFallosConfigPro(fallos), this);
        return;
    }
    QString motivo;
    const bool escrito = EscribirConfigPro(v, servicios_.ficheroIni, &motivo);
    // Copied before the overwrite, so CambiaLineaSerie compares the old serial values with the new
    // ones.
    const core::ConfiguracionComunicaciones antes = servicios_.configuracion;
    servicios_.configuracion = ConfiguracionDeValores(v);
    // The new configuration is applied even when the INI write failed; the warning below only
    // reports that.
    if (servicios_.aplicar)
        servicios_.aplicar(servicios_.configuracion);
    if (servicios_.cerrarPuertoSerie && CambiaLineaSerie(antes, servicios_.configuracion))
        servicios_.cerrarPuertoSerie();
    if (!escrito)
        platform::showMessage(
            platform::BoxIcon::Warning, servicios_.programa.titulo,
            core::TextoAjustesNoGrabados(texto(core::kTextoAjustesNoGrabados), servicios_.ficheroIni, motivo), this);
    // Closes the dialog after a successful check, whether or not the INI was written.
    Salir();
}

// Hides first and lets pending events run so the window goes away at once; the result is Rejected
// even after Actualizar.
void FrmConfigPro::Salir()
{
    hide();
    platform::processEvents();
    done(QDialog::Rejected);
}

void FrmConfigPro::Idiomas()
{
    const QString dos = QStringLiteral("  ");
    const QString puntos = QStringLiteral(" :");
    setWindowTitle(dos + texto(345));
    // Texts 346..351 go to frames 0, 1, 3, 6, 2 and 4 in that order; for example 348 titles
    // Frame1[3], the TCP/IP frame.
    const int marcos[] = {0, 1, 3, 6, 2, 4};
    for (int k = 0; k < 6; ++k)
        Frame1[static_cast<size_t>(marcos[k])]->setTitle(dos + texto(346 + k));
    Frame1[7]->setTitle(texto(572));
    Frame1[8]->setTitle(texto(579));
    // Text 355 labels the fields of ASDU0, TCP1 and MODEMASDU0, the same text those rows use as
    // their error.
    for (int i : {0, 9, 19})
        LblC[static_cast<size_t>(i)]->setText(texto(355) + puntos);
    for (int i : {3, 6, 21})
        LblC[static_cast<size_t>(i)]->setText(texto(356) + puntos);
    for (int i : {2, 7, 22})
        LblC[static_cast<size_t>(i)]->setText(texto(357) + puntos);
    for (int i : {1, 4, 5, 8, 13, 20})
        LblC[static_cast<size_t>(i)]->setText(texto(358));
    for (int i : {11, 12})
        LblC[static_cast<size_t>(i)]->setText(texto(361) + puntos);
    for (int i : {10, 18})
        LblC[static_cast<size_t>(i)]->setText(texto(362));
    ChkDTR->setText(texto(359));
    ChkRTS->setText(texto(360));
    for (int k = 0; k < 3; ++k)
        OpMarcaModem[static_cast<size_t>(k)]->setText(texto(363 + k));
    for (int k = 0; k < 4; ++k)
        LblC[static_cast<size_t>(14 + k)]->setText(texto(366 + k) + puntos);
    for (int k = 0; k < 4; ++k)
        LblC[static_cast<size_t>(23 + k)]->setText(texto(573 + k) + puntos);
    LblC[28]->setText(texto(41) + puntos);
    LblC[27]->setText(texto(40) + puntos);
    CmdFichaEquipo[0]->setText(texto(352));
    CmdFichaEquipo[1]->setText(texto(353));
    CmdFichaEquipo[2]->setText(texto(354));
    CmdFichaEquipo[3]->setToolTip(QStringLiteral(" ") + texto(577) + QStringLiteral(" "));
}

void FrmConfigPro::VerificarUltimaVersion()
{
    // A press during a running check would share its socket and timer.
    if (verificador_->enCurso())
        return;
    CmdFichaEquipo[2]->setFocus();
    // Verificar returns the icon and text that the message box shows. Focus goes to the Cancel
    // button before and after the check.
    const ResultadoVersion r = verificador_->Verificar(servicios_.destinoVersion);
    platform::showMessage(r.icono, QCoreApplication::applicationName(), r.texto, this);
    CmdFichaEquipo[2]->setFocus();
}

}  // namespace quelvo::settings
