#include "app/program_hooks.h"

#include "core/program_state.h"

#include "autoread/auto_window.h"
#include "comms/meter_link.h"
#include "core/database.h"
#include "core/language.h"
#include "core/settings.h"
#include "config/config_window.h"
#include "config/day_tables_dialog.h"
#include "factory/factory_window.h"
#include "readings/analyser_window.h"
#include "readings/curve_window.h"
#include "readings/energy_window.h"
#include "records/command_line.h"
#include "records/main_window.h"
#include "web/web_window.h"
#include "web/xml_service.h"
#include "platform/clock.h"
#include "platform/ending_signals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWebEngineView>
#include <quelvo_deploy.h>

#include <cstdio>
#include <memory>

namespace quelvo::app {

void ConectarVentanasLectura(records::FrmFichas& principal, std::shared_ptr<web::CurvasLeidas> curvasLeidas)
{
    // The analysers live as long as the main window that opens them, and read
    // and keep its selected equipment.
    auto analizadores = std::make_shared<readings::Analizadores>([p = &principal] {
        auto s = readings::ServiciosAnalizador::Programa();
        s.programa.equipo = [p] { return p->EquipoSeleccionado(); };
        s.guardarRelacion = [p](qint32 relacion) {
            core::RelacionTransformacion(p->Base(), p->EquipoSeleccionado(), true, relacion);
        };
        return s;
    });
    principal.AbrirAnalizador = [p = &principal, analizadores] {
        analizadores->VentanaAnalizador(p, p->EquipoSeleccionado().Modelo);
    };
    // The load-curve windows too: created at their first opening.
    readings::ServiciosCurva servicioCurvas;
    servicioCurvas.programa.equipo = [p = &principal] { return p->EquipoSeleccionado(); };
    servicioCurvas.curvasLeidas = std::move(curvasLeidas);
    auto* curvas = new readings::VentanasCurva(std::move(servicioCurvas), &principal);
    principal.AbrirCurvaCargas = [curvas](bool tresPorUno) { curvas->Abrir(tresPorUno); };
    // The energy window: created at its first opening, only hidden when closed,
    // destroyed with the main window.
    auto energias = std::make_shared<QPointer<readings::FrmEnergias>>();
    principal.AbrirEnergias = [p = &principal, energias] {
        if (!*energias) {
            auto servicios = readings::ServiciosEnergias::Programa();
            QPointer<records::FrmFichas> volver(p);
            servicios.programa.equipo = [volver] {
                return volver ? volver->EquipoSeleccionado() : core::EquipoMostrado{};
            };
            servicios.programa.mostrarPrincipal = [volver] {
                if (volver)
                    volver->show();
            };
            *energias = new readings::FrmEnergias(std::move(servicios));
            QObject::connect(p, &QObject::destroyed, energias->data(), &QObject::deleteLater);
        }
        (*energias)->Abrir();
    };
}

void ConectarVentanaAutomatica(records::FrmFichas& principal)
{
    // A new window at each opening; it unloads itself when closed.
    principal.AbrirAutomatico = [p = &principal] {
        auto servicios = autoread::ServiciosVentanaAutomatico::Programa();
        QPointer<records::FrmFichas> volver(p);
        servicios.programa.mostrarPrincipal = [volver] {
            if (volver)
                volver->show();
        };
        auto* ventana = new autoread::FrmAutomatico(std::move(servicios));
        QObject::connect(p, &QObject::destroyed, ventana, &QObject::deleteLater);
        ventana->show();
    };
}

void ConectarVentanaConfiguracion(
    records::FrmFichas& principal,
    std::function<void(const QStringList& verano, const QStringList& invierno)> copiarTablasFabrica)
{
    // Created at its first opening, only hidden when closed, destroyed with the
    // main window.
    auto ventana = std::make_shared<QPointer<config::FrmConfig>>();
    QObject::connect(&principal, &QObject::destroyed, [ventana] { delete ventana->data(); });
    principal.AbrirConfiguracion = [p = &principal, ventana, copiarTablasFabrica] {
        if (!*ventana) {
            config::EnlaceConfig e = config::EnlaceConfig::Programa();
            e.programa.equipo = [p] { return p->EquipoSeleccionado(); };
            e.guardarEquipo = [p](const core::TipoEquipo& f) {
                const core::ResultadoEquipo r = p->Base().GuardarEquipo(f);
                return r.ok() ? r.id : 0;
            };
            e.recargarYMostrar = [p](const QString& id) { p->RecargarYMostrar(id); };
            e.programa.mostrarPrincipal = [p] { p->show(); };
            e.ocultarPrincipal = [p] { p->hide(); };
            e.programa.mostrarTraza = [p] {
                if (p->MostrarTraza)
                    p->MostrarTraza();
            };
            // Its runs may go on once it is closed: the main window waits for them.
            e.turno = p->Turno();
            *ventana = new config::FrmConfig(std::move(e));
            if (copiarTablasFabrica)
                (*ventana)->TablasDias().CopiarTablasFabrica = copiarTablasFabrica;
        }
        (*ventana)->Abrir(p->RutaImagenMostrada(), p->LblFichaEquipoDescripcion->text());
    };
}

std::function<factory::FrmFabrica&()> ConectarVentanaFabrica(records::FrmFichas& principal)
{
    auto ventana = std::make_shared<QPointer<factory::FrmFabrica>>();
    QObject::connect(&principal, &QObject::destroyed, [ventana] { delete ventana->data(); });
    auto cargar = [p = &principal, ventana]() -> factory::FrmFabrica& {
        if (!*ventana) {
            factory::EnlaceFabrica e = factory::EnlaceFabrica::Programa();
            for (const core::TipoModelo& m : p->Base().Modelos())
                e.modelos << m.Modelo;
            e.programa.mostrarPrincipal = [p] { p->show(); };
            e.programa.mostrarTraza = [p] {
                if (p->MostrarTraza)
                    p->MostrarTraza();
            };
            *ventana = new factory::FrmFabrica(std::move(e));
        }
        return **ventana;
    };
    principal.AbrirFabrica = [cargar, p = &principal] {
        factory::FrmFabrica& f = cargar();
        f.show();
        f.raise();
        // Centred on the main window that opens it.
        f.move(p->frameGeometry().center() - f.rect().center());
    };
    return cargar;
}

void PrepararAplicacion()
{
    const QString aviso = web::PrepararMotorWeb();
    if (!aviso.isEmpty()) {
        const QByteArray linea = (QStringLiteral("quelvo: ") + aviso + QChar('\n')).toLocal8Bit();
        std::fwrite(linea.constData(), 1, static_cast<std::size_t>(linea.size()), stderr);
        std::fflush(stderr);
    }
    web::RegistrarEsquemaWeb();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void CerrarAlCargarSiSePide()
{
    if (qEnvironmentVariableIsEmpty("QUELVO_CLOSE_WHEN_LOADED"))
        return;
    QPointer<records::FrmFichas> principal;
    web::MF* web = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* f = qobject_cast<records::FrmFichas*>(w))
            principal = f;
        if (auto* m = qobject_cast<web::MF*>(w))
            web = m;
    }
    if (!principal || !web || !web->navegador())
        return;
    QObject::connect(
        web->navegador(), &QWebEngineView::loadFinished, principal,
        [principal] {
            if (principal)
                principal->close();
        },
        Qt::QueuedConnection);
}

core::StartupHooks HooksPrograma(const QStringList& argumentos, const OpcionesPrograma& opciones)
{
    // The main window, once start-up has loaded it: the web window and the
    // command line are handed to it.
    auto principal = std::make_shared<QPointer<records::FrmFichas>>();
    auto mostrarPrincipal = [principal] {
        if (*principal)
            (*principal)->show();
    };
    // The lists of the load-curve windows, read by the web window's order 6.
    auto curvasLeidas = std::make_shared<web::CurvasLeidas>();

    core::StartupHooks h;
    h.lineaComando = records::LineaComandoPrograma(argumentos);
    h.codigoFabricanteSha256 = QString::fromLatin1(deploy::kManufacturerCodeSha256);
    h.procesarLineaComando = [principal](const QString& linea, bool actuar) {
        return records::ProcesarLineaComando(linea, actuar, principal->data());
    };
    h.cargarVentanaPrincipal = [principal, curvasLeidas] {
        *principal = new records::FrmFichas();
        // What the program's default services read as the selected equipment.
        core::baseDatos().FijarOrigenSeleccionado([p = QPointer<records::FrmFichas>(*principal)] {
            return p ? p->EquipoSeleccionado() : core::EquipoMostrado{};
        });
        ConectarVentanasLectura(**principal, curvasLeidas);
        const auto fabrica = ConectarVentanaFabrica(**principal);
        ConectarVentanaConfiguracion(**principal, [fabrica](const QStringList& verano, const QStringList& invierno) {
            fabrica().CopiarTablasEditor(verano, invierno);
        });
        ConectarVentanaAutomatica(**principal);
    };
    h.mostrarVentanaPrincipal = mostrarPrincipal;
    h.cargarVentanaWeb = [opciones, principal, mostrarPrincipal, curvasLeidas] {
        auto o = web::MF::Opciones::Programa();
        o.servicios.curvaLeida = [curvasLeidas] { return curvasLeidas->Lista(); };
        o.programa.mostrarPrincipal = mostrarPrincipal;
        o.cerrarEnlace = comms::CerrarEnlacePrograma;
        o.puerto = opciones.puertoXml;
        o.conNavegador = opciones.conNavegador;
        auto* web = new web::MF(o);
        if (*principal)
            (*principal)->EstablecerVentanaWeb(web);
    };
    return h;
}

namespace {

// True once the event loop of a started program runs.
bool& enMarcha()
{
    static bool m = false;
    return m;
}

// What the program's own end keeps, when the program cannot end its own way:
// the settings (once started, and unless its end already wrote them; a failure
// goes to standard error, no box can be shown) and the database, closed.
void GuardarYCerrarBase()
{
    const bool guardar = enMarcha() && core::programa().Saliendo != 1;
    core::programa().Saliendo = 1;
    QString motivo;
    if (guardar && !core::GuardarAjustesFinales(&motivo))
        std::fprintf(stderr, "%s\n",
                     qPrintable(core::TextoAjustesNoGrabados(core::TextoIdioma(core::kTextoAjustesNoGrabados),
                                                             core::programa().FicheroIni, motivo)));
    core::baseDatos().cerrar();
}

void FinPorSenal(int senal)
{
    // The line and the socket first: whatever comes next, another program gets them.
    comms::CerrarEnlacePrograma();
    // At rest only when the application's own loop runs this: no dialog, no wait
    // and no exchange's pass over events (an answer wait, the pause between two
    // requests) lies beneath it.
    if (enMarcha() && QThread::currentThread()->loopLevel() == 1 && platform::eventPassDepth() == 0) {
        // As the user closing the main window.
        core::SalirPrograma();
        return;
    }
    // Start-up, a dialog or an exchange under way: nothing of it goes on, nothing
    // more goes to a meter.
    GuardarYCerrarBase();
    platform::endBySignal(senal);
}

}  // namespace

int EjecutarPrograma(const core::StartupHooks& hooks, std::function<void()> alArrancar)
{
    platform::onEndingSignals(FinPorSenal);
    if (!core::Main(hooks))
        return 1;
    // Ended by exit() with the program running (its display gone): the line, the
    // settings and the database as at its own end, before Qt's state goes.
    platform::onExitWhileRunning([] {
        comms::CerrarEnlacePrograma();
        GuardarYCerrarBase();
    });
    CerrarAlCargarSiSePide();
    QTimer::singleShot(0, [alArrancar = std::move(alArrancar)] {
        enMarcha() = true;
        if (alArrancar)
            alArrancar();
    });
    const int codigo = QApplication::exec();
    enMarcha() = false;
    // However the event loop ended, the port and the socket do not outlive it.
    comms::CerrarEnlacePrograma();
    const int senal = platform::endingSignal();
    return senal != 0 ? 128 + senal : codigo;
}

}  // namespace quelvo::app
