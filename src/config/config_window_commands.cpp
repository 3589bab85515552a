// The command table of the configuration window: the commands that are built,
// plugged into their buttons. The programming commands and the windows still to
// come plug in here the same way (PonerComando and its kin).
#include "config/config_window.h"

#include "config/day_tables_dialog.h"
#include "config/day_tables_programming.h"
#include "config/dialog_helpers.h"
#include "config/dst_dialog.h"
#include "config/programming.h"

namespace quelvo::config {

void FrmConfig::ConectarComandos()
{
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
}

FrmTablasDias& FrmConfig::TablasDias()
{
    if (!tablasDias_)
        tablasDias_ = new FrmTablasDias(*enlace_.tablas, *enlace_.festivos, this);
    return *tablasDias_;
}

FrmCambioFechas& FrmConfig::CambioFechas()
{
    if (!cambioFechas_)
        cambioFechas_ = new FrmCambioFechas(this);
    return *cambioFechas_;
}

void FrmConfig::VisualizarPantallaFechasCambio(
    const std::function<void(const TramasFechasCambio& tramas)>& programar)
{
    EnlaceCambiosHorarios e;
    e.filas = [this] { return TextosLista(LstCambiosFecha); };
    e.ocultar = [this] { hide(); };
    e.mostrar = [this] { show(); };
    e.programar = programar;
    config::VisualizarPantallaFechasCambio(CambioFechas(), e);
}

void FrmConfig::LecturaProgramacionTarifas()
{
    FrmTablasDias& d = TablasDias();
    d.ResetList();
    d.exec();
}

void FrmConfig::ProgramarNuevasTrablas()
{
    OrdenProgramacion orden = OrdenTablasTarifas(*enlace_.tablas, *enlace_.festivos, [this](bool habilitar) {
        OnOffBotonesEtiquetas(habilitar, false, false);
    });
    // After the question: tables that the last read did not bring in would be
    // sent empty.
    orden.confirmar = [this] { return ConfirmarTablasIncompletas(); };
    Programar([this](const comms::TablaPeticiones& tabla) { return EnviarTabla(tabla); }, orden, enlace_.titulo,
              this);
}

}  // namespace quelvo::config
