// The command table of the configuration window: every command plugged into its
// button (PonerComando and its kin).
#include "config/config_window.h"

#include "config/day_tables_dialog.h"
#include "config/day_tables_programming.h"
#include "config/dialog_helpers.h"
#include "config/dst_dialog.h"
#include "config/dst_programming.h"
#include "config/event_clears.h"
#include "config/programming.h"
#include "config/ratio_programming.h"
#include "config/relay_programming.h"
#include "config/two_tables_editor.h"

#include <QLineEdit>
#include <QPushButton>

namespace quelvo::config {

// Binds each button to what it runs. The shared sender `enviar` and the two-table editor are built
// once here and then captured by the lambdas that need them.
void FrmConfig::ConectarComandos()
{
    // Clears the days dialog, fills it again and then runs it modally. The old-tables read
    // (LecturaProgramacionTarifas) opens the same dialog without the Rellenar step.
    PonerTablasDias([this] {
        FrmTablasDias& d = TablasDias();
        d.ResetList();
        d.Rellenar();
        d.exec();
    });
    PonerComando(kBotonTablasAntiguas, [this] { LecturaProgramacionTarifas(); });
    PonerComando(kBotonProgramarTablas, [this] { ProgramarNuevasTrablas(); });
    PonerComando(kBotonDisplay, [this] { VisualizarPantallaDisplay(); });
    PonerComando(kBotonPrepago, [this] { InfoPrepago(false); });
    PonerComando(kBotonUnidadDisplay, [this] { ProgManiDisplay917(); });
    PonerEventosExtendidos([this] { AbrirEventosAmpliados(); });
    PonerComando(kBotonReloj, [this] { ProgramarFecha(); });
    PonerComando(kBotonDireccion, [this] { ProgramarDireccion(); });
    PonerComando(kBotonClaveUsuario, [this] { ProgramarUserPassword(); });
    PonerComando(kBotonTipoCurva, [this] { ProgramarTipoCurva(); });
    // Each relay button gets its own copy of its entry `b`. `tresPorUno` picks ProgramarRele8421
    // over ProgramarRele for that button.
    for (const BotonRele& b : BotonesRele())
        PonerComando(b.boton, [this, b] { b.tresPorUno ? ProgramarRele8421(b.boton) : ProgramarRele(b.boton); });

    // Sends every table through this window's EnviarTabla and returns its FinEnvio. The
    // programming helpers below receive it by value.
    const EnvioTabla enviar = [this](const comms::TablaPeticiones& tabla) { return EnviarTabla(tabla); };
    PonerComando(kBotonBorrarEnergia, [this, enviar] { ProgramarResetEnergia(enviar, this); });
    PonerComando(kBotonRelacionI, [this, enviar] {
        // The ratio is read from Txt[13] at click time, not when the command is bound. Txt[13]
        // accepts digits only, up to four characters.
        ProgramarRelacionI(enviar, Txt[13]->text(), [this] { Intro(); }, enlace_.programa.titulo, this);
    });
    PonerBorradoEventos(
        [this, enviar](int boton) { ProgramarResetsEventos(enviar, boton, enlace_.programa.titulo, this); });
    PonerComando(kBotonCambiosHora, [this] {
        VisualizarPantallaFechasCambio([this](const TramasFechasCambio& tramas) { ProgramarCambiosHorarios(tramas); });
    });

    // One editor serves every click on kBotonDosTablas, and each lambda holds only the raw
    // pointer. Its constructor receives this window as parent.
    auto* editor = new EditorDosTablas({LstTou, TxtHora, TxtTarifa, CmdFichaEquipoTabla, CmdFichaEquipoTablaFichero},
                                       enlace_.programa, this);
    // Turns the programming buttons on or off, passing false for the other two flags of
    // OnOffBotonesEtiquetas.
    const auto botones = [this](bool habilitar) { OnOffBotonesEtiquetas(habilitar, false, false); };
    PonerComando(kBotonDosTablas, [this, enviar, editor, botones] {
        Programar(enviar, OrdenDosTablas([editor] { return editor->Tablas(); }, botones), enlace_.programa.titulo,
                  this);
    });
    PonerComando(kBotonTemporadas, [this, enviar, botones] {
        // Reads the two season boxes Txt[3] and Txt[4] only when OrdenTemporadas calls it. Both
        // boxes take dates of at most five characters.
        const auto temporadas = [this] { return std::array<QString, 2>{Txt[3]->text(), Txt[4]->text()}; };
        Programar(enviar, OrdenTemporadas(temporadas, botones), enlace_.programa.titulo, this);
    });
}

// Programs the daylight-saving change frames. It uses a sender of its own that surrounds each
// EnviarTabla call with button switching.
void FrmConfig::ProgramarCambiosHorarios(const TramasFechasCambio& tramas)
{
    // The read command and the programming commands stay off during the run;
    // after a failure only the read command comes back.
    const EnvioTabla enviar = [this](const comms::TablaPeticiones& tabla) {
        OnOffBotonesEtiquetas(false, false, false);
        const comms::FinEnvio fin = EnviarTabla(tabla);
        // The programming buttons come back only when the send ends as FinEnvio::Completo. The
        // third flag is true here, unlike the plain sender.
        OnOffBotonesEtiquetas(fin == comms::FinEnvio::Completo, false, true);
        // Re-enables the read button whatever the outcome of the send.
        CmdFichaEquipo[kBotonLeer]->setEnabled(true);
        return fin;
    };
    Programar(enviar, OrdenCambiosHorarios(tramas), enlace_.programa.titulo, this);
}

FrmTablasDias& FrmConfig::TablasDias()
{
    // Built on first use with this window as parent, and reused on every later call.
    if (!tablasDias_)
        tablasDias_ = new FrmTablasDias(*enlace_.tablas, *enlace_.festivos, enlace_.programa, this);
    return *tablasDias_;
}

FrmCambioFechas& FrmConfig::CambioFechas()
{
    // Built on first use and reused afterwards, like TablasDias.
    if (!cambioFechas_)
        cambioFechas_ = new FrmCambioFechas(enlace_.programa, this);
    return *cambioFechas_;
}

void FrmConfig::VisualizarPantallaFechasCambio(
    const std::function<void(const TramasFechasCambio& tramas)>& programar)
{
    // Gathers the callbacks that the change-dates screen needs: the rows of LstCambiosFecha,
    // hiding and showing this window, and the programming step.
    EnlaceCambiosHorarios e;
    e.filas = [this] { return TextosLista(LstCambiosFecha); };
    e.ocultar = [this] { hide(); };
    e.mostrar = [this] { show(); };
    e.programar = programar;
    config::VisualizarPantallaFechasCambio(CambioFechas(), e);
}

void FrmConfig::LecturaProgramacionTarifas()
{
    // Unlike the kBotonTablasDias command, this does not call Rellenar before exec.
    FrmTablasDias& d = TablasDias();
    d.ResetList();
    d.exec();
}

FinProgramacion FrmConfig::programar(const OrdenProgramacion& orden)
{
    // Uses the same send path as the `enviar` lambdas in ConectarComandos and returns Programar's
    // result unchanged.
    return Programar([this](const comms::TablaPeticiones& tabla) { return EnviarTabla(tabla); }, orden,
                     enlace_.programa.titulo, this);
}

std::function<void(bool)> FrmConfig::botonesProgramacion()
{
    // Returns the same switch as the local `botones` lambda in ConectarComandos.
    return [this](bool habilitar) { OnOffBotonesEtiquetas(habilitar, false, false); };
}

void FrmConfig::ProgramarNuevasTrablas()
{
    OrdenProgramacion orden = OrdenTablasTarifas(*enlace_.tablas, *enlace_.festivos, botonesProgramacion());
    // After the question: tables that the last read did not bring in would be
    // sent empty.
    orden.confirmar = [this] { return ConfirmarTablasIncompletas(); };
    programar(orden);
}

}  // namespace quelvo::config
