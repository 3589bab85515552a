// Commands of the main window's buttons: new, edit and delete records, the
// program settings and modem dialogs, the web, analyser, energy, load-curve and
// configuration windows (the reading and configuration windows come in through
// hooks; the factory and automatic-reading windows too), and the refusals while
// a modem call is up.
#include "records/main_window.h"

#include "comms/modem.h"
#include "comms/modem_dialog.h"
#include "comms/trace_window.h"
#include "core/database.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "records/import.h"
#include "records/record_editor.h"
#include "settings/settings_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace quelvo::records {

using core::kSaltoLinea;
using core::programa;
using core::TextoIdioma;

// index, design caption, command, records, modem
const std::array<BotonFichas, 14> kBotonesFichas{{
    {0, "Nueva Ficha", [](FrmFichas& v) { v.NuevaEditarFicha(0); }, false, true},
    {1, "Editar Ficha", [](FrmFichas& v) { v.NuevaEditarFicha(1); }, true, true},
    {2, "Eliminar Ficha", [](FrmFichas& v) { v.eliminar(); }, true, true},
    {3, "Configuración", [](FrmFichas& v) { v.Cargar_ConfigEq(); }, true, false},
    {4, "Medidas instantaneas", [](FrmFichas& v) { v.VentanaAnalizador(); }, true, false},
    {5, "Acumulados", [](FrmFichas& v) { v.VentanaEnergias(); }, true, false},
    {6, "Curva de cargas", [](FrmFichas& v) { v.VentanaCurvaCargas(); }, true, false},
    {7, "Programación Fábrica", [](FrmFichas& v) { v.VentanaFabrica(); }, false, false},
    {8, nullptr, [](FrmFichas& v) { v.VentanaConfiguracionPrograma(); }, false, false},
    {9, nullptr, [](FrmFichas& v) { v.VentanaGSM(); }, false, false},
    {10, nullptr, nullptr, false, false},
    {11, "Solicitud automática", [](FrmFichas& v) { v.VentanaAuomatica(); }, false, true},
    {12, nullptr, [](FrmFichas& v) { ImportarFichas(&v); }, false, false},
    {99, "Visualización Gráfica", [](FrmFichas& v) { v.VentanaWeb(); }, true, false},
}};

// Linear search through the 14 table entries. Index 10 has an entry whose command is nullptr, so
// it still answers non-null. Indexes with no entry, such as 13 or 50, answer nullptr.
const BotonFichas* BotonFichasDe(int indice)
{
    for (const BotonFichas& b : kBotonesFichas)
        if (b.indice == indice)
            return &b;
    return nullptr;
}

namespace {

// Boxes that name no title of their own show the program's name.
QString NombrePrograma()
{
    // An empty application name falls back to the fixed name, so a box title is never blank.
    const QString nombre = QCoreApplication::applicationName();
    return nombre.isEmpty() ? QStringLiteral("quelvo") : nombre;
}

// Shows the main window again when the window it opened hides itself, unless
// the program is ending.
class VolverAlOcultar : public QObject {
public:
    // EstablecerVentanaWeb passes the watched window as parent, so the filter is deleted with that
    // window. principal_ is a QPointer: if the main window is destroyed first, it reads null and
    // nothing is shown.
    VolverAlOcultar(QWidget* principal, QObject* parent) : QObject(parent), principal_(principal) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // The main window is shown only on a Hide of the watched window, only while the main
        // window still exists and is hidden, and not while Saliendo is set. The event is never
        // consumed, so the hide goes ahead.
        if (evento->type() == QEvent::Hide && principal_ && !principal_->isVisible() &&
            programa().Saliendo == 0)
            principal_->show();
        return QObject::eventFilter(objeto, evento);
    }

private:
    QPointer<QWidget> principal_;
};

}  // namespace

// The order of checks matters. An unknown index is ignored. The modem refusal comes before the
// turn check, so buttons 0, 1, 2 and 11 show the modem box even while a run holds the turn. A
// button without a command (10) returns before EnlaceLibre, so it shows no busy box.
void FrmFichas::CmdFichaEquipo_Click(int index)
{
    const BotonFichas* b = BotonFichasDe(index);
    if (!b)
        return;
    if (programa().ModemConectado && b->rechazadoConModem) {
        AvisoModem(QStringLiteral("Acción no permitida con el MODEM ACTIVADO"));
        return;
    }
    if (!b->comando)
        return;
    // Each command opens a window or talks to a meter: none while another run
    // goes on.
    if (!EnlaceLibre())
        return;
    b->comando(*this);
}

// The editor is built once, on first use, and the same instance is returned after that. Its hooks
// capture this window; the editor is owned by editor_, so it is destroyed with the window.
FrmEditarFicha& FrmFichas::Editor()
{
    if (editor_)
        return *editor_;
    EnlaceEditor enlace = EnlaceEditor::Programa();
    // The id is read when the editor saves, so an edit is stored under the record the main window
    // shows at that moment.
    enlace.idMostrado = [this] { return LblIdEquip->text(); };
    enlace.recargarYMostrar = [this](const QString& id) { RecargarYMostrar(id); };
    enlace.programa.mostrarPrincipal = [this] { show(); };
    enlace.alternarFabrica = [this] { return AlternarFabrica(); };
    // Without a MostrarTraza hook, the editor's trace request falls back to
    // comms::MostrarAnalizador.
    enlace.programa.mostrarTraza = [this] {
        if (MostrarTraza)
            MostrarTraza();
        else
            comms::MostrarAnalizador();
    };
    // Saves go to this window's database, not the default database the editor would otherwise use.
    enlace.guardar = [this](qint64 id, const FichaVerificada& f) { return GuardarFicha(Base(), id, f); };
    // The editor shares this window's turn, so its test and search hold the same turn that
    // EnlaceLibre checks.
    enlace.turno = turno_;
    editor_ = std::make_unique<FrmEditarFicha>(std::move(enlace));
    return *editor_;
}

// testAttribute(WA_Disabled) reads the button's own flag; isEnabled would also be false when its
// frame is disabled. Example: an enabled button reads false, so activar is false, the button is
// disabled and false is returned.
bool FrmFichas::AlternarFabrica()
{
    QPushButton* boton = CmdFichaEquipo.at(7);
    // Its own state, whatever its frame's: the button may be hidden.
    const bool activar = boton->testAttribute(Qt::WA_Disabled);
    boton->setEnabled(activar);
    return activar;
}

// nueva 0 opens a new record; any other value edits the shown one. Model names and descriptions
// are collected in two parallel lists, indexed by model index. The shown equipment is passed in
// both cases, because a new record starts from its connection data.
void FrmFichas::NuevaEditarFicha(int nueva)
{
    AperturaEditor a;
    a.nueva = nueva == 0;
    a.velocidades = Base().Velocidades();
    for (const core::TipoModelo& m : Base().Modelos()) {
        a.modelos << m.Modelo;
        a.descripcionesModelos << m.Descripcion;
    }
    a.conexiones = TextosConexion();
    a.rutaImagenes = programa().RutaImagenes;
    a.equipo = EquipoSeleccionado();
    FrmEditarFicha& e = Editor();
    // This window hides and pending events run before the editor opens, centred on this window's
    // frame.
    hide();
    platform::processEvents();
    e.Abrir(a, frameGeometry().center());
}

// The confirmation box defaults to No. Only Yes deletes the record whose id is on the hidden
// LblIdEquip. If the delete fails, an error box shows and the list is not reloaded.
void FrmFichas::eliminar()
{
    const platform::BoxAnswer respuesta =
        platform::messageBox({platform::BoxIcon::Question, platform::BoxButtons::YesNo, programa().TituloPrograma,
                              TxtFichaEquipoDescripcion->text() + kSaltoLinea + TextoIdioma(44),
                              platform::BoxAnswer::No},
                             this);
    if (respuesta != platform::BoxAnswer::Yes)
        return;
    if (!Base().BorrarEquipo(core::ValorEntero(LblIdEquip->text())).ok()) {
        platform::showMessage(platform::BoxIcon::Critical, programa().TituloPrograma, TextoIdioma(45), this);
        return;
    }
    // Reload and refill, each followed by a round of pending events (the XML service may answer).
    Base().CargarEquipos();
    platform::processEvents();
    ListView1Anadir();
    platform::processEvents();
    if (Base().NumEquipos() == 0) {
        // The client, installation, phone, line names, settings and id keep the
        // deleted record's values.
        TxtFichaEquipoDescripcion->clear();
        TxtFichaEquipoDireccion->clear();
        TxtFichaEquipoPuerto->clear();
        TxtFichaEquipoIp->clear();
        seleccionar(CboFichaEquipoModelos, 0);
        seleccionar(CboFichaEquipoConexion, 0);
        Fra3x1->setVisible(false);
    } else {
        // The deleted row is gone, so the first row in the current sort order is shown instead.
        MostrarFicha(IdPrimeraFila());
    }
}

void FrmFichas::Cargar_ConfigEq()
{
    // Each window hook is optional; when it is unset, the button does nothing and this window
    // stays as it is.
    if (AbrirConfiguracion)
        AbrirConfiguracion();
}

void FrmFichas::VentanaFabrica()
{
    if (!AbrirFabrica)
        return;
    // The factory window is shown before this one hides, so one of them is always on screen.
    AbrirFabrica();
    hide();
}

void FrmFichas::VentanaAuomatica()
{
    if (!AbrirAutomatico)
        return;
    // Pending events run between showing the automatic-reading window and hiding this one.
    AbrirAutomatico();
    platform::processEvents();
    hide();
}

void FrmFichas::VentanaAnalizador()
{
    if (AbrirAnalizador)
        AbrirAnalizador();
}

void FrmFichas::VentanaEnergias()
{
    if (!AbrirEnergias)
        return;
    AbrirEnergias();
    hide();
}

// The model comes from the displayed model combo. A model without a load curve gets error text 477
// and no window opens. An index with no model passes the check and opens the single-line window.
// Example: a model with curvaCarga and curva3x1 set opens the 3x1 window.
void FrmFichas::VentanaCurvaCargas()
{
    const core::ModeloMedidor* modelo = core::ModeloPorIndice(CboFichaEquipoModelos->currentIndex());
    if (modelo && !modelo->curvaCarga) {
        platform::showMessage(platform::BoxIcon::Critical, NombrePrograma(), TextoIdioma(477), this);
        return;
    }
    if (AbrirCurvaCargas)
        AbrirCurvaCargas(modelo && modelo->curva3x1);
}

void FrmFichas::EstablecerVentanaWeb(QWidget* web)
{
    // The filter is parented to the web window, so it lives exactly as long as that window.
    web_ = web;
    // The web window shows the main window again when it hides itself.
    if (web)
        web->installEventFilter(new VolverAlOcultar(this, web));
}

void FrmFichas::VentanaWeb()
{
    // The web window is loaded hidden at start-up.
    if (!web_)
        return;
    // The web window's "Tag" property is set to "0" and pending events run before it is shown.
    // This window hides afterwards; VolverAlOcultar brings it back when the web window hides.
    web_->setProperty("Tag", QStringLiteral("0"));
    platform::processEvents();
    platform::processEvents();
    web_->show();
    platform::processEvents();
    hide();
}

void FrmFichas::VentanaConfiguracionPrograma()
{
    // The dialog is modal and lives on the stack, so this call returns only when it closes.
    settings::FrmConfigPro dialogo(this);
    dialogo.exec();
}

void FrmFichas::VentanaGSM()
{
    comms::FrmGSM dialogo(
        comms::EnlaceModemSerie(),
        [this] {
            comms::EquipoGSM e;
            const core::EquipoMostrado m = EquipoSeleccionado();
            e.puerto = core::EnteroDeTexto(m.Puerto).value_or(0);
            e.config = m.Velopar;
            e.telefono = m.Telefono;
            return e;
        },
        [this](bool visible) { LblModem->setVisible(visible); }, this);
    dialogo.exec();
}

void FrmFichas::Idiomas()
{
    // This must run after the buttons exist. Every index listed below must be in CmdFichaEquipo,
    // and indexing the map with an absent index would add a null entry.
    setWindowTitle(QStringLiteral("  ") + TextoIdioma(0));
    // Pairs of (button index, language text number), for the buttons that have a caption.
    const std::pair<int, int> captions[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4},  {4, 5},
                                            {5, 6}, {6, 7}, {7, 8}, {11, 445}, {99, 9}};
    for (const auto& [boton, texto] : captions)
        CmdFichaEquipo[boton]->setText(TextoIdioma(texto));
    // Buttons 8, 9 and 12 are picture buttons (no design caption), so they get tooltips only,
    // padded with one blank on each side.
    const std::pair<int, int> consejos[] = {{8, 345}, {9, 371}, {12, 557}};
    for (const auto& [boton, texto] : consejos)
        CmdFichaEquipo[boton]->setToolTip(QStringLiteral(" ") + TextoIdioma(texto) + QStringLiteral(" "));
    LblLisEquip->setText(TextoIdioma(10));
    // Language texts for field labels 0..9, in label order. Labels 10..12 keep their "L1:".."L3:"
    // texts.
    const int etiquetas[10] = {13, 11, 14, 12, 475, 15, 16, 370, 443, 444};
    for (int i = 0; i < 10; ++i)
        Label1[i]->setText(TextoIdioma(etiquetas[i]));
    Label1[7]->setToolTip(QStringLiteral(" ") + TextoIdioma(374) + QStringLiteral(" "));
}

}  // namespace quelvo::records
