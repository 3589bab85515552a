#include "app/program_hooks.h"

#include "core/program.h"

#ifdef QUELVO_HAVE_RECORDS
#include "records/frm_fichas.h"
#endif
#ifdef QUELVO_HAVE_COMMAND_LINE
#include "records/command_line.h"
#endif
#ifdef QUELVO_HAVE_WEB
#include "comms/mf.h"
#endif

#include <QCoreApplication>

namespace quelvo::app {
namespace {

// The program's arguments joined by single blanks.
QString lineaComando(const QStringList& argumentos)
{
#ifdef QUELVO_HAVE_COMMAND_LINE
    return records::LineaComandoPrograma(argumentos);
#else
    return argumentos.mid(1).join(QChar(' ')).trimmed();
#endif
}

void mostrarPrincipal()
{
#ifdef QUELVO_HAVE_RECORDS
    if (auto* w = records::FrmFichas::instancia())
        w->show();
#endif
}

}  // namespace

void PrepararAplicacion()
{
#ifdef QUELVO_HAVE_WEB
    comms::RegistrarEsquemaWeb();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
}

core::StartupHooks HooksPrograma(const QStringList& argumentos, const OpcionesPrograma& opciones)
{
    core::StartupHooks h;
    h.lineaComando = lineaComando(argumentos);
#ifdef QUELVO_HAVE_COMMAND_LINE
    h.procesarLineaComando = [](const QString& linea, bool actuar) {
        return records::ProcesarLineaComando(linea, actuar, records::FrmFichas::instancia());
    };
#endif
#ifdef QUELVO_HAVE_RECORDS
    h.cargarVentanaPrincipal = [] { new records::FrmFichas(); };
    h.mostrarVentanaPrincipal = mostrarPrincipal;
#endif
#ifdef QUELVO_HAVE_WEB
    h.cargarVentanaWeb = [opciones] {
        comms::MF::Opciones o;
        o.puerto = opciones.puertoXml;
        o.conNavegador = opciones.conNavegador;
        auto* web = new comms::MF(o);
        web->setWindowTitle(core::programa().TituloPrograma);
        web->mostrarPrincipal = mostrarPrincipal;
    };
#else
    (void)opciones;
#endif
    return h;
}

}  // namespace quelvo::app
