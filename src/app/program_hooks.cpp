#include "app/program_hooks.h"

#include "core/program_state.h"

#include "records/main_window.h"
#include "records/command_line.h"
#include "web/web_window.h"

#include <QCoreApplication>

namespace quelvo::app {
namespace {

// The program's arguments joined by single blanks.
QString lineaComando(const QStringList& argumentos)
{
    return records::LineaComandoPrograma(argumentos);
}

void mostrarPrincipal()
{
    if (auto* w = records::FrmFichas::instancia())
        w->show();
}

}  // namespace

void PrepararAplicacion()
{
    web::RegistrarEsquemaWeb();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

core::StartupHooks HooksPrograma(const QStringList& argumentos, const OpcionesPrograma& opciones)
{
    core::StartupHooks h;
    h.lineaComando = lineaComando(argumentos);
    h.procesarLineaComando = [](const QString& linea, bool actuar) {
        return records::ProcesarLineaComando(linea, actuar, records::FrmFichas::instancia());
    };
    h.cargarVentanaPrincipal = [] { new records::FrmFichas(); };
    h.mostrarVentanaPrincipal = mostrarPrincipal;
    h.cargarVentanaWeb = [opciones] {
        web::MF::Opciones o;
        o.puerto = opciones.puertoXml;
        o.conNavegador = opciones.conNavegador;
        auto* web = new web::MF(o);
        web->setWindowTitle(core::programa().TituloPrograma);
        web->mostrarPrincipal = mostrarPrincipal;
    };
    return h;
}

}  // namespace quelvo::app
