// Commands of the main window's buttons: new, edit and delete records, the
// program settings and modem dialogs, the web window, and the refusals while a
// modem call is up. The function windows of readings, configuration, factory
// programming and automatic reading are not part of this build: their buttons
// stay disabled (ComandoDisponible).
#include "records/main_window.h"

#include "core/key_filter.h"
#include "records/import.h"

#include "comms/trace_window.h"
#include "core/database.h"
#include "core/numbers.h"
#include "core/language.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "records/record_editor.h"

#include "settings/settings_dialog.h"
#include "comms/modem_dialog.h"
#include "comms/modem.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <map>

namespace quelvo::records {

using core::kSaltoLinea;
using core::programa;
using core::TextoIdioma;

namespace {

// Boxes that name no title of their own show the program's name.
QString NombrePrograma()
{
    const QString nombre = QCoreApplication::applicationName();
    return nombre.isEmpty() ? QStringLiteral("quelvo") : nombre;
}

// The record editor of each main window: created at the first use, only hidden
// when closed, destroyed with its main window.
FrmEditarFicha* EditorDe(FrmFichas* principal)
{
    static std::map<FrmFichas*, FrmEditarFicha*> editores;
    auto it = editores.find(principal);
    if (it != editores.end())
        return it->second;

    EnlaceEditor enlace;
    enlace.idMostrado = [principal] { return principal->LblIdEquip->text(); };
    enlace.recargarYMostrar = [principal](const QString& id) { principal->RecargarYMostrar(id); };
    enlace.mostrarPrincipal = [principal] { principal->show(); };
    enlace.botonFabrica = [principal]() -> QPushButton* {
        // Without a factory window the keyword switches the mode alone.
        if (!FrmFichas::ComandoDisponible(7))
            return nullptr;
        auto b = principal->CmdFichaEquipo.find(7);
        return b == principal->CmdFichaEquipo.end() ? nullptr : b->second;
    };
    enlace.mostrarTraza = [principal] {
        if (principal->MostrarTraza)
            principal->MostrarTraza();
        else
            comms::MostrarAnalizador();
    };
    enlace.guardar = [principal](qint64 id, const FichaVerificada& f) {
        return principal->Base().GuardarEquipo(id, f.descripcion, QString::number(f.direccion), f.modelo,
                                               f.conexion, f.puerto, f.ip, f.setting, f.telefono, f.cliente,
                                               f.instalacion, f.lineas[0], f.lineas[1], f.lineas[2]);
    };
    auto* editor = new FrmEditarFicha(std::move(enlace));
    editores[principal] = editor;
    QObject::connect(principal, &QObject::destroyed, [principal] {
        auto e = editores.find(principal);
        if (e != editores.end()) {
            delete e->second;
            editores.erase(e);
        }
    });
    return editor;
}

void Seleccionar(QComboBox* combo, int indice) { combo->setCurrentIndex(indice); }

// Shows the main window again when the window it opened hides itself, unless
// the program is ending.
class VolverAlOcultar : public QObject {
public:
    VolverAlOcultar(QWidget* principal, QObject* parent) : QObject(parent), principal_(principal) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Hide && principal_ && !principal_->isVisible() &&
            programa().Saliendo == 0)
            principal_->show();
        return QObject::eventFilter(objeto, evento);
    }

private:
    QPointer<QWidget> principal_;
};

}  // namespace

bool FrmFichas::ComandoDisponible(int indice)
{
    switch (indice) {
    case 3:   // configuration window
    case 4:   // real-time analysers
    case 5:   // energies window
    case 6:   // load-curve windows
    case 7:   // factory window
    case 11:  // automatic reading
        return false;
    case 8:
        return true;
    case 9:
        return true;
    default:
        return true;
    }
}

void FrmFichas::CmdFichaEquipo_Click(int index)
{
    if (programa().ModemConectado && (index == 0 || index == 1 || index == 2 || index == 11)) {
        platform::showMessage(platform::BoxIcon::Critical, NombrePrograma(),
                              QStringLiteral("EL MODEM ESTA CONECTADO") + kSaltoLinea +
                                  QStringLiteral("Acción no permitida con el MODEM ACTIVADO"),
                              this);
        return;
    }
    switch (index) {
    case 0:
        NuevaEditarFicha(0);
        break;
    case 1:
        NuevaEditarFicha(1);
        break;
    case 2:
        eliminar();
        break;
    case 3:
        Cargar_ConfigEq();
        break;
    case 4:
        VentanaAnalizador();
        break;
    case 5:
        VentanaEnergias();
        break;
    case 6:
        VentanaCurvaCargas();
        break;
    case 7:
        VentanaFabrica();
        break;
    case 8:
        VentanaConfiguracionPrograma();
        break;
    case 9:
        VentanaGSM();
        break;
    case 11:
        VentanaAuomatica();
        break;
    case 12:
        ImportarFichas(this);
        break;
    case 99:
        VentanaWeb();
        break;
    default:
        break;
    }
}

void FrmFichas::NuevaEditarFicha(int nueva)
{
    FrmEditarFicha* e = EditorDe(this);
    e->RutaImagenes = programa().RutaImagenes;

    e->CboSetting->clear();
    e->CboSetting->addItems(Base().Velocidades());
    e->CboFichaEquipoModelos->clear();
    e->DescripcionesModelos.clear();
    for (const core::TipoModelo& m : Base().Modelos()) {
        e->CboFichaEquipoModelos->addItem(m.Modelo);
        e->DescripcionesModelos << m.Descripcion;
    }
    e->CboFichaEquipoConexion->clear();
    e->CboFichaEquipoConexion->addItems(TextosConexion());

    if (nueva == 0) {
        e->setWindowTitle(QStringLiteral("  ") + TextoIdioma(49));
        e->Tag = QStringLiteral("NUEVA");
        e->PonerDescripcion(TextoIdioma(49));
        e->TxtFichaEquipoCliente->setText(TextoIdioma(448));
        e->TxtFichaEquipoInstalacion->setText(TextoIdioma(449));
        e->TxtFichaEquipoDireccion->clear();
    } else {
        e->setWindowTitle(QStringLiteral("  ") + TextoIdioma(43));
        e->Tag = QStringLiteral("EDITA");
        e->PonerDescripcion(TxtFichaEquipoDescripcion->text());
        core::PonerTextoEntero(e->TxtFichaEquipoCliente, TxtFichaEquipoCliente->text());
        core::PonerTextoEntero(e->TxtFichaEquipoInstalacion, TxtFichaEquipoInstalacion->text());
        core::PonerTextoEntero(e->TxtFichaEquipoDireccion, TxtFichaEquipoDireccion->text());
    }
    // A new record starts with the connection data of the shown one.
    Seleccionar(e->CboFichaEquipoModelos, CboFichaEquipoModelos->currentIndex());
    e->CambioModelo();
    Seleccionar(e->CboFichaEquipoConexion, CboFichaEquipoConexion->currentIndex());
    e->CambioConexion();
    Seleccionar(e->CboSetting, CboSetting->currentIndex());
    core::PonerTextoEntero(e->TxtFichaEquipoPuerto, TxtFichaEquipoPuerto->text());
    e->TxtFichaEquipoIp->setText(TxtFichaEquipoIp->text());
    if (nueva == 0) {
        e->TxtTELGSM->clear();
        for (int i = 0; i < 3; ++i)
            e->Txt3x1[i]->setText(QStringLiteral("L%1").arg(i + 1));
    } else {
        core::PonerTextoEntero(e->TxtTELGSM, TxtTELGSM->text());
        for (int i = 0; i < 3; ++i)
            core::PonerTextoEntero(e->Txt3x1[i], Lbl3x1[i]->text());
    }
    e->LblMensa->clear();
    // Centred on the main window.
    e->adjustSize();
    e->move(frameGeometry().center() - e->rect().center());

    hide();
    platform::processEvents();
    e->show();
    e->raise();
    e->repaint();
}

void FrmFichas::eliminar()
{
    const platform::BoxAnswer respuesta =
        platform::messageBox({platform::BoxIcon::Question, platform::BoxButtons::YesNo, programa().TituloPrograma,
                              TxtFichaEquipoDescripcion->text() + kSaltoLinea + TextoIdioma(44),
                              platform::BoxAnswer::No},
                             this);
    if (respuesta != platform::BoxAnswer::Yes)
        return;
    if (Base().BorrarEquipo(core::ValorEntero(LblIdEquip->text())) == 0) {
        platform::showMessage(platform::BoxIcon::Critical, programa().TituloPrograma, TextoIdioma(45), this);
        return;
    }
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
        Seleccionar(CboFichaEquipoModelos, 0);
        CambioModelo();
        Seleccionar(CboFichaEquipoConexion, 0);
        CambioConexion();
        Fra3x1->setVisible(false);
    } else {
        MostrarFicha(IdPrimeraFila());
    }
}

// The function windows below are not part of this build; their buttons stay
// disabled, so these commands are reached only from code and do nothing.
void FrmFichas::Cargar_ConfigEq() {}
void FrmFichas::VentanaAnalizador() {}
void FrmFichas::VentanaEnergias() {}
void FrmFichas::VentanaFabrica() {}
void FrmFichas::VentanaAuomatica() {}

void FrmFichas::VentanaCurvaCargas()
{
    // Model index 4 has no load curve.
    if (CboFichaEquipoModelos->currentIndex() == 4)
        platform::showMessage(platform::BoxIcon::Critical, NombrePrograma(), TextoIdioma(477), this);
}

void FrmFichas::VentanaWeb()
{
    // The web window is loaded hidden at start-up; it shows the main window
    // again when it closes.
    QWidget* web = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("MF"))
            web = w;
    if (!web)
        return;
    if (!web->property("quelvoVuelveAPrincipal").toBool()) {
        web->installEventFilter(new VolverAlOcultar(this, web));
        web->setProperty("quelvoVuelveAPrincipal", true);
    }
    web->setProperty("Tag", QStringLiteral("0"));
    platform::processEvents();
    platform::processEvents();
    web->show();
    platform::processEvents();
    hide();
}

void FrmFichas::VentanaConfiguracionPrograma()
{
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
            e.puerto = static_cast<int>(core::ValorEntero(m.Puerto));
            e.config = m.Velopar;
            e.telefono = m.Telefono;
            return e;
        },
        [this](bool visible) { LblModem->setVisible(visible); }, this);
    dialogo.exec();
}

void FrmFichas::Idiomas()
{
    setWindowTitle(QStringLiteral("  ") + TextoIdioma(0));
    const std::pair<int, int> captions[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4},  {4, 5},
                                            {5, 6}, {6, 7}, {7, 8}, {11, 445}, {99, 9}};
    for (const auto& [boton, texto] : captions)
        CmdFichaEquipo[boton]->setText(TextoIdioma(texto));
    const std::pair<int, int> consejos[] = {{8, 345}, {9, 371}, {12, 557}};
    for (const auto& [boton, texto] : consejos)
        CmdFichaEquipo[boton]->setToolTip(QStringLiteral(" ") + TextoIdioma(texto) + QStringLiteral(" "));
    LblLisEquip->setText(TextoIdioma(10));
    const int etiquetas[10] = {13, 11, 14, 12, 475, 15, 16, 370, 443, 444};
    for (int i = 0; i < 10; ++i)
        Label1[i]->setText(TextoIdioma(etiquetas[i]));
    Label1[7]->setToolTip(QStringLiteral(" ") + TextoIdioma(374) + QStringLiteral(" "));
}

}  // namespace quelvo::records
