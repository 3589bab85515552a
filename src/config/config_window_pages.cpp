// The configuration window's display pages, extended events, prepayment and
// display unit: the windows it opens (hiding itself while they are up) and the
// programming it runs for them.
#include "config/config_window.h"

#include "config/display_pages.h"
#include "config/display_pages_window.h"
#include "config/extended_events_window.h"
#include "config/prepayment.h"
#include "config/prepayment_window.h"
#include "config/programming.h"
#include "platform/clock.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quelvo::config {

namespace {

constexpr int kTextoDesbloqueo = 108;
constexpr int kTextoPrepagoProgramado = 554;
constexpr int kTextoPrepagoNoProgramado = 555;
constexpr int kTextoUnidadProgramada = 558;
constexpr int kTextoUnidadNoProgramada = 559;
const QString kEstadoUnidadDisplay = QStringLiteral("Programación Display Unit");

}  // namespace

void FrmConfig::alCerrarVentana(QWidget* ventana)
{
    show();
    // The window goes once its own handlers have returned.
    if (ventana)
        ventana->deleteLater();
}

void FrmConfig::CerrarVentanasAbiertas()
{
    // Windows of their own (this one is hidden while they are up), so they go
    // with this one.
    for (QWidget* w : {display_.data(), eventos_.data(), prepago_.data()})
        delete w;
}

comms::ServiciosEnvio FrmConfig::envioDelEquipo() const
{
    return EnvioDeEnlace(enlace_, [e = equipo_] { return e; });
}

void FrmConfig::VisualizarPantallaDisplay()
{
    const QString catalogo = enlace_.ficheroCatalogo ? enlace_.ficheroCatalogo() : QString();
    hide();
    auto* w = new FrmRegDisplay(
        enlace_.programa, envioDelEquipo(), catalogo, equipo_.Modelo, [this] { alCerrarVentana(display_); }, nullptr,
        Imei());
    display_ = w;
    w->Cargar();
}

void FrmConfig::AbrirEventosAmpliados()
{
    hide();
    platform::processEvents();
    auto* w = new FrmEventosAmpliados(
        {DivisorEscala, RelacionIntensidad}, enlace_.programa, envioDelEquipo(), [this] { alCerrarVentana(eventos_); },
        nullptr, Imei());
    eventos_ = w;
    w->CargarModeloNombres(Txt[10]->text(), LblC[43]->toolTip(), LblC[44]->toolTip(), LblC[45]->toolTip());
    w->MuestraPide();
}

bool FrmConfig::InfoPrepago(bool soloLeer)
{
    const comms::TablaPeticiones tabla = TablaLecturaPrepago(texto(kTextoLeyendoPrepago));
    if (soloLeer)
        return Enviando(tabla);
    CmdFichaEquipo[kBotonLeer]->setEnabled(false);
    OnOffBotonesEtiquetas(false, false, false);
    const bool leido = Enviando(tabla);
    OnOffBotonesEtiquetas(true, false, true);
    CmdFichaEquipo[kBotonLeer]->setEnabled(true);
    // Closed during the read: the dialog is not opened.
    if (!leido || Detenido())
        return false;
    EnlacePepago e;
    e.programa = enlace_.programa;
    e.PasarReg = [this](int linea, int tipo) { return PasarReg(linea, tipo); };
    e.ProgramarPrepagos = [this](int linea, qint32 incremento) { return ProgramarPrepagos(linea, incremento); };
    e.detener = [this] { ejecutor_.PedirParada(); };
    e.alCerrar = [this](const std::array<QString, kLineasPepago>& saldos) {
        for (int l = 0; l < kLineasPepago; ++l)
            Txt[16 + l]->setText(saldos[static_cast<size_t>(l)]);
        // Last: the dialog goes once its handlers have returned.
        alCerrarVentana(prepago_);
    };
    e.titulo = CmdFichaEquipo[kBotonPrepago]->text();
    e.nombres = equipo_.Lineas;
    auto* w = new FrmPepago(std::move(e));
    prepago_ = w;
    w->Inicio();
    w->show();
    platform::processEvents();
    hide();
    return true;
}

bool FrmConfig::ProgramarPrepagos(int linea, qint32 incremento)
{
    if (operacion_.EnCurso())
        return false;
    OrdenProgramacion orden;
    orden.preparar = [this, linea, incremento] {
        return PlanIncremento(linea, incremento, texto(kTextoDesbloqueo), texto(kTextoLeyendoPrepago));
    };
    orden.estadoDesbloqueo = texto(kTextoDesbloqueo);
    orden.textoExito = texto(kTextoPrepagoProgramado);
    orden.textoFallo = texto(kTextoPrepagoNoProgramado);
    FinProgramacion fin = FinProgramacion::Cancelado;
    operacion_.Ejecutar([&] {
        fin = programar(orden);
    });
    return fin == FinProgramacion::Completo;
}

void FrmConfig::ProgManiDisplay917()
{
    OrdenProgramacion orden;
    const int unidad = CboMagni917Display->currentIndex();
    orden.preparar = [unidad] { return PlanUnidadDisplay(unidad, kEstadoUnidadDisplay); };
    orden.estadoDesbloqueo = texto(kTextoDesbloqueo);
    orden.textoExito = texto(kTextoUnidadProgramada);
    orden.textoFallo = texto(kTextoUnidadNoProgramada);
    // The list and the button are disabled with the other commands for the run.
    orden.botones = botonesProgramacion();
    programar(orden);
}

}  // namespace quelvo::config
