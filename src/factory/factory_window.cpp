/*
 * The factory window's behaviour: starting it from the PRODUCCION settings, reacting to its
 * buttons, running reads and programming, moving the panels' lists to and from the factory file,
 * and closing. The constructor fills each service the caller left empty with a default. It then
 * builds the controls and creates the request runner, whose connection is read from the window's
 * fields at each call. It hooks the panels' file and editor actions, and only then sets the texts
 * and starts. A run is wrapped in operacion_: while it lasts, the file buttons and the table
 * editor do nothing and a close has to wait. CancelarEnvio is the stop flag whose address the
 * runner is given.
 */
#include "factory/factory_window.h"

#include "config/day_tables_dialog.h"
#include "config/dialog_helpers.h"
#include "config/display_pages.h"
#include "core/file_dialog.h"
#include "core/helpers.h"
#include "core/key_filter.h"
#include "core/language.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "core/window_fit.h"
#include "factory/factory_display_panel.h"
#include "factory/factory_dst_panel.h"
#include "factory/factory_file.h"
#include "factory/read_plan.h"
#include "factory/factory_tables_panel.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

namespace quelvo::factory {

namespace {


// Formats a colour number as a style-sheet background, in hexadecimal padded with zeros to six
// digits: 0xFF00 gives "#00ff00".
QString colorFondo(unsigned color)
{
    return QStringLiteral("background-color: #%1;").arg(color, 6, 16, QChar('0'));
}

}  // namespace

EnlaceFabrica EnlaceFabrica::Programa()
{
    EnlaceFabrica e;
    // Assigning through the base-class reference copies only the base part; the factory fields are
    // set one by one below.
    static_cast<config::EnlaceVentanaPrograma&>(e) = config::EnlaceVentanaPrograma::Programa();
    e.leerIni = [](const QString& s, const QString& k) { return core::LeerIni(s, k); };
    e.escribirIni = [](const QString& s, const QString& k, const QString& v, QString* motivo) {
        return core::EscribirIni(s, k, v, motivo);
    };
    e.ficheroIni = core::programa().FicheroIni;
    e.enviar = comms::EnvioPrograma();
    e.pausa = [](int ms) { platform::pause(ms); };
    // Pointers into the program state, not copies, so the day-table editor of this window edits
    // the program's own tables and holidays.
    e.tablas = &core::programa().TablasTou;
    e.festivos = &core::programa().TablaFestivos;
    return e;
}

FrmFabrica::FrmFabrica(EnlaceFabrica enlace, QWidget* parent) : QWidget(parent), enlace_(std::move(enlace))
{
    // Without shared tables or holidays the window works on its own members, so no other window
    // sees its edits.
    if (!enlace_.tablas)
        enlace_.tablas = &tablasPropias_;
    if (!enlace_.festivos)
        enlace_.festivos = &festivosPropios_;
    if (!enlace_.programa.textos)
        enlace_.programa.textos = [](int n) { return core::TextoIdioma(n); };
    // A caller that gives no settings file starts from the defaults and keeps nothing.
    if (!enlace_.leerIni)
        enlace_.leerIni = [](const QString&, const QString&) { return QString(); };
    if (!enlace_.escribirIni)
        enlace_.escribirIni = [](const QString&, const QString&, const QString&, QString*) { return true; };
    if (!enlace_.pausa)
        enlace_.pausa = [](int ms) { platform::pause(ms); };
    if (!enlace_.enviar)
        enlace_.enviar = comms::EnvioPrograma();
    // Closing destroys the window, and the destructor then frees the runner.
    setAttribute(Qt::WA_DeleteOnClose);
    construir();

    comms::ServiciosEnvio servicios;
    servicios.enviar = enlace_.enviar;
    // Built anew on each call from the address, port and serial-setting fields, so edits between
    // runs take effect without rebuilding the runner.
    servicios.conexion = [this] {
        return ConexionFabrica(Txt.at(1)->text(), TxtFichaEquipoPuerto->text(), CboSetting->currentIndex());
    };
    servicios.pausa = enlace_.pausa;
    servicios.titulo = enlace_.programa.titulo;
    // The runner is owned here and deleted in the destructor; this window is its view for
    // progress, messages and decoded answers.
    ejecutor_ = new comms::EjecutorPeticiones(ParametrosFabrica(&CancelarEnvio, &ocupado_), *this, std::move(servicios));
    operacion_.FijarEjecutor(ejecutor_);

    tablasPanel_->abrirEditor = [this] { CmdTonto_Click(3); };
    // Index 1 saves and any other index loads; only the tables part of the file is read or
    // written.
    tablasPanel_->fichero = [this](int k) {
        ficheroFabrica(k == 1, k == 1 ? core::kDialogoGuardarTablas : core::kDialogoAbrirTablas,
                       PartesFichero{true, false, false});
    };
    // The change-date and display panels work the same way, each with its own dialog types and its
    // own part of the file.
    cambiosPanel_->fichero = [this](int boton) {
        const bool grabar = boton == PanelCambiosFabrica::kGrabar;
        ficheroFabrica(grabar, grabar ? core::kDialogoGuardarCambioHora : core::kDialogoAbrirCambioHora,
                       PartesFichero{false, true, false});
    };
    displayPanel_->fichero = [this](int boton) {
        const bool grabar = boton == PanelDisplayFabrica::kGrabar;
        ficheroFabrica(grabar, grabar ? core::kDialogoGuardarDisplay : core::kDialogoAbrirDisplay,
                       PartesFichero{false, false, true});
    };

    // Idiomas needs the panels and frames that construir made.
    Idiomas();
    Iniciar();
}

FrmFabrica::~FrmFabrica()
{
    delete ejecutor_;
}

// ---------------------------------------------------------------- start and connection

void FrmFabrica::Iniciar()
{
    // Clears the read results first, then restores the connection and model saved in PRODUCCION.
    ResetFechaDispositivo();
    tablasPanel_->Presenta_Tablas();
    CboFichaEquipoModelos->clear();
    CboFichaEquipoModelos->addItems(enlace_.modelos);
    core::AnchoSegunContenido(CboFichaEquipoModelos);
    // The last model index, with name 0 being a placeholder: three names give 2, and an empty list
    // gives 0 rather than -1.
    const int numModelos = std::max(0, static_cast<int>(enlace_.modelos.size()) - 1);
    const AjustesProduccion a = LeerAjustesProduccion(enlace_.leerIni, numModelos);
    CboSetting->setCurrentIndex(a.VEL1);
    CboSetting2->setCurrentIndex(a.VEL2);
    CboFichaEquipoModelos->setCurrentIndex(a.MODELO);
    // setCurrentIndex does not emit activated, so the handler is called here to load the display
    // pages and set the curve controls for the restored model.
    CboFichaEquipoModelos_Click();
    LstTipoCurva->setCurrentIndex(0);
    core::PonerTextoEntero(Txt[1], a.DIRECCION);
    core::PonerTextoEntero(TxtFichaEquipoPuerto, a.PUERTO);
}

void FrmFabrica::ResetFechaDispositivo()
{
    // The current result fields are taken into lectura_ and the reset is applied there; then all
    // of them are shown again, so fields the reset leaves alone keep their values.
    lectura_ = leerCampos();
    factory::ResetFechaDispositivo(lectura_);
    mostrarLectura(lectura_);
}

void FrmFabrica::CboFichaEquipoModelos_Click()
{
    // An empty model list gives index -1, taken as model 0.
    const int modelo = std::max(0, CboFichaEquipoModelos->currentIndex());
    const QString catalogo = enlace_.ficheroCatalogo ? enlace_.ficheroCatalogo() : QString();
    displayPanel_->CargarTodosRegistrosDisplay(modelo, catalogo);
    // A catalogue that cannot be read leaves the page list of every model
    // empty: said once in the window, the first time a model's list is loaded
    // from it, not at each model picked.
    if (!catalogoAvisado_ && core::ModeloPorIndice(modelo)) {
        if (const QString aviso = config::AvisoCatalogoIlegible(catalogo, enlace_.programa.textos); !aviso.isEmpty()) {
            // The flag is set only once a warning was shown, so while the catalogue reads well
            // every later pick checks again.
            catalogoAvisado_ = true;
            platform::showMessage(platform::BoxIcon::Critical, enlace_.programa.titulo, aviso, this);
        }
    }
    // The 3x1 meter without a load curve: no period, no curve clear or capacity.
    const bool curva = !core::EsModelo(modelo, core::Modelo::TresPorUno8422);
    LblC[13]->setVisible(curva);
    LstTipoCurva->setVisible(curva);
    // Unchecking as well as disabling matters: Escrituras reads only the check state, so a
    // disabled but checked group would still be written.
    for (GrupoEscritura g : {GrupoEscritura::BorradoCurva, GrupoEscritura::CapacidadCurva}) {
        QCheckBox* c = Check1[static_cast<size_t>(g)];
        c->setEnabled(curva);
        if (!curva)
            c->setChecked(false);
    }
}

CamposConexion FrmFabrica::Campos(int boton) const
{
    CamposConexion c;
    c.direccion = Txt.at(1)->text();
    c.puerto = TxtFichaEquipoPuerto->text();
    c.modelo = std::max(0, CboFichaEquipoModelos->currentIndex());
    // Only the program button counts as programming; any other value is a read.
    c.programar = boton == kBotonProgramar;
    c.borrarCurva = Check1[static_cast<size_t>(GrupoEscritura::BorradoCurva)]->isChecked();
    c.tipoCurva = LstTipoCurva->currentIndex();
    return c;
}

// The values written back to PRODUCCION on closing; unlike Campos, the model index is kept raw, so
// an empty list stores -1.
AjustesProduccion FrmFabrica::Ajustes() const
{
    AjustesProduccion a;
    a.VEL1 = CboSetting->currentIndex();
    a.VEL2 = CboSetting2->currentIndex();
    a.MODELO = CboFichaEquipoModelos->currentIndex();
    a.DIRECCION = Txt.at(1)->text();
    a.PUERTO = TxtFichaEquipoPuerto->text();
    return a;
}

bool FrmFabrica::VerificarDatosConex(int boton)
{
    const QString fallos = FallosConexion(Campos(boton), enlace_.programa.textos);
    // FallosConexion does the checking; an empty text means every field passed.
    if (fallos.isEmpty())
        return true;
    platform::showMessage(platform::BoxIcon::None, enlace_.programa.titulo,
                          QStringLiteral("Error ") + core::kSaltoLinea + fallos, this);
    return false;
}

// ---------------------------------------------------------------- buttons

void FrmFabrica::CmdFabrica_Click(int index)
{
    // Load and save take the whole factory file. They are ignored during a run; the stop button is
    // not.
    switch (index) {
    case kBotonCargarFichero:
        if (!operacion_.EnCurso())
            ficheroFabrica(false, core::kDialogoAbrirCambioHora, kFicheroCompleto);
        break;
    case kBotonGrabarFichero:
        if (!operacion_.EnCurso())
            ficheroFabrica(true, core::kDialogoGuardarCambioHora, kFicheroCompleto);
        break;
    case kBotonParar:
        // Only a run reads the flag; a run clears it when it starts.
        CancelarEnvio = true;
        break;
    default: break;
    }
}

void FrmFabrica::CmdTonto_Click(int index)
{
    // Only index 3, the editor button, is handled, and never during a run.
    if (index != 3 || operacion_.EnCurso())
        return;
    config::FrmTablasDias& d = TablasDias();
    // Reset and refilled before each modal showing, so the editor starts from the current shared
    // tables. The summaries are redrawn afterwards, since the editor may have changed the tables.
    d.ResetList();
    d.Rellenar();
    d.exec();
    tablasPanel_->Presenta_Tablas();
}

config::FrmTablasDias& FrmFabrica::TablasDias()
{
    if (!tablasDias_) {
        // A child of this window, deleted with it. Its accept hands the two weekday lists to the
        // two-table panel.
        tablasDias_ = new config::FrmTablasDias(*enlace_.tablas, *enlace_.festivos, enlace_.programa, this);
        tablasDias_->CopiarTablasFabrica = [this](const QStringList& verano, const QStringList& invierno) {
            CopiarTablasEditor(verano, invierno);
        };
    }
    return *tablasDias_;
}

void FrmFabrica::CopiarTablasEditor(const QStringList& verano, const QStringList& invierno)
{
    // Only the panel's two lists change here; the shared tables stay as they are.
    tablasPanel_->PonerListas(verano, invierno);
}

void FrmFabrica::Frame1_DblClick(int index)
{
    const core::ServiciosVentana& programa = enlace_.programa;
    // The trace opens only when both operations were given and the manufacturer-mode check answers
    // true.
    if (index == 0 && programa.modoFabricante && programa.modoFabricante() && programa.mostrarTraza)
        programa.mostrarTraza();
}

bool FrmFabrica::eventFilter(QObject* watched, QEvent* event)
{
    // Frame1[0] has this window as its event filter; returning true consumes the double-click.
    if (watched == Frame1[0] && event->type() == QEvent::MouseButtonDblClick) {
        Frame1_DblClick(0);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the panels' lists and the file

SeleccionLectura FrmFabrica::Lecturas() const
{
    SeleccionLectura s{};
    // One flag per read check box, in group order.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = ChkkLectura[i]->isChecked();
    return s;
}

SeleccionEscritura FrmFabrica::Escrituras() const
{
    SeleccionEscritura s{};
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = Check1[i]->isChecked();
    return s;
}

ListasFabrica FrmFabrica::Listas() const
{
    ListasFabrica l;
    // All three panels' lists are gathered, even when only one part of the file is written.
    l.LstTou = tablasPanel_->Listas();
    l.LstCambiosFecha = cambiosPanel_->Filas();
    l.LstDisplayProgramados = displayPanel_->Programadas();
    return l;
}

void FrmFabrica::PonerListas(const ListasFabrica& l, PartesFichero partes)
{
    // Only the flagged parts change, so loading one panel's file leaves the others as they are.
    if (partes.tablas)
        tablasPanel_->PonerListas(l.LstTou[0], l.LstTou[1]);
    if (partes.cambios)
        cambiosPanel_->PonerFilas(l.LstCambiosFecha);
    if (partes.display)
        displayPanel_->PonerProgramadas(l.LstDisplayProgramados);
}

void FrmFabrica::ficheroFabrica(bool grabar, int tipoDialogo, PartesFichero partes)
{
    int filtro = 0;
    // An empty path, as from a cancelled dialog, ends here with no message.
    const QString ruta = core::DialogoFichero(tipoDialogo, filtro, this).trimmed();
    if (ruta.isEmpty())
        return;
    MensajeFichero m;
    if (grabar) {
        // Asks before overwriting only when the path can already be opened; answering no leaves
        // the file untouched.
        if (core::PuedeAbrirseFichero(ruta) && !config::PreguntarSi(enlace_.programa.titulo, texto(kTextoSobrescribir), this))
            return;
        m = MensajeGrabacion(GrabarFicheroFabrica(ruta, Listas(), partes), ruta, enlace_.programa.textos);
    } else {
        // The read fills a copy of the current lists, so anything the file does not hold keeps its
        // present value.
        ListasFabrica l = Listas();
        const LecturaFabrica leida =
            LeerFicheroFabrica(ruta, partes, displayPanel_->Catalogo(), displayPanel_->MaxRegistrosDisplay(), l);
        // A file that could not be read leaves every list as it was.
        if (leida.leido)
            PonerListas(l, partes);
        m = MensajeLectura(leida, ruta, enlace_.programa.textos);
    }
    // One message after each load or save: critical on failure, informational on success.
    platform::showMessage(m.error ? platform::BoxIcon::Critical : platform::BoxIcon::Information,
                          enlace_.programa.titulo, m.texto, this);
}

// ---------------------------------------------------------------- runs

void FrmFabrica::habilitarAreas(bool habilitar)
{
    // Disables both areas and the four run and file buttons; the stop button is not in this list
    // and stays usable.
    Picture1->setEnabled(habilitar);
    Picture2->setEnabled(habilitar);
    // The left area's run buttons, placed under the scrolled content.
    for (QPushButton* b : {CmdProgramarLeer[kBotonLeer], CmdProgramarLeer[kBotonProgramar],
                           CmdFabrica[kBotonCargarFichero], CmdFabrica[kBotonGrabarFichero]})
        b->setEnabled(habilitar);
}

void FrmFabrica::CmdProgramarLeer_Click(int index)
{
    // The order matters. The results are cleared and the stop flag reset before anything is sent.
    // The selected model must then match IndiceModeloLeido after LecturaModelo, or nothing is read
    // or programmed.
    operacion_.Ejecutar([this, index] {
        ResetFechaDispositivo();
        CancelarEnvio = false;
        habilitarAreas(false);
        if (VerificarDatosConex(index) && LecturaModelo()) {
            if (CboFichaEquipoModelos->currentIndex() == IndiceModeloLeido) {
                if (index == kBotonLeer)
                    LeerDatosEquipo();
                else
                    Programar();
            } else if (!operacion_.CierrePedido()) {
                caja(texto(kTextoModeloDistinto));
            }
        }
        // Reached on every path, including a failed check or a stopped run.
        habilitarAreas(true);
    });
}

bool FrmFabrica::Enviando(const comms::TablaPeticiones& tabla)
{
    return ejecutor_->Enviando(tabla);
}

void FrmFabrica::mensa(const QString& texto, int ms)
{
    LblMensa->setText(texto);
    // With a pause the text shows for that long and is then cleared; with 0 it stays until the
    // next message.
    if (ms > 0) {
        enlace_.pausa(ms);
        LblMensa->clear();
    }
    // Lets the label repaint while a run is holding the event loop.
    platform::processEvents();
}

void FrmFabrica::Progreso(int valor, int maximo, bool visible)
{
    ProgressBar1->setMaximum(std::max(0, maximo));
    // A negative maximum becomes 0 and the value is clamped into range: value 12 with maximum 10
    // shows 10.
    ProgressBar1->setValue(std::clamp(valor, 0, std::max(0, maximo)));
    Q_UNUSED(visible);
}

void FrmFabrica::ponerColorFecha(unsigned color)
{
    // The colour is kept as well as shown.
    colorFecha_ = color;
    TxtFechaEquipo->setStyleSheet(colorFondo(color));
}

void FrmFabrica::caja(const QString& mensaje)
{
    platform::showMessage(platform::BoxIcon::Critical, enlace_.programa.titulo, mensaje, this);
}

// ---------------------------------------------------------------- closing

void FrmFabrica::closeEvent(QCloseEvent* event)
{
    if (!operacion_.PedirCierre([this] { close(); })) {
        // Not while a run holds the line: it stops after its current row, and the
        // window closes once the command has ended.
        event->ignore();
        return;
    }
    // A failed write of PRODUCCION is shown, but the window still closes.
    if (QString motivo; !GrabarAjustesProduccion(enlace_.escribirIni, Ajustes(), &motivo))
        platform::showMessage(
            platform::BoxIcon::Critical, enlace_.programa.titulo,
            core::TextoAjustesNoGrabados(texto(core::kTextoAjustesNoGrabados), enlace_.ficheroIni, motivo), this);
    // The window is hidden before the main window is shown again.
    hide();
    if (enlace_.programa.mostrarPrincipal)
        enlace_.programa.mostrarPrincipal();
    event->accept();
}

}  // namespace quelvo::factory
