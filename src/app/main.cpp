// The main program: start-up wires the windows of the subsystems that are built,
// then the program lives in its windows until SalirPrograma ends it.
#include "core/program.h"
#include "core/startup.h"

#ifdef QUELVO_HAVE_RECORDS
#include "records/frm_fichas.h"
#endif
#ifdef QUELVO_HAVE_COMMAND_LINE
#include "records/command_line.h"
#endif
#ifdef QUELVO_HAVE_WEB
#include "comms/mf.h"
#endif

#include <QApplication>
#include <QStringList>

using namespace quelvo;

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

core::StartupHooks hooksPrograma(const QStringList& argumentos)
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
    h.cargarVentanaWeb = [] {
        auto* web = new comms::MF();
        web->setWindowTitle(core::programa().TituloPrograma);
        web->mostrarPrincipal = mostrarPrincipal;
    };
#endif
    return h;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef QUELVO_HAVE_WEB
    comms::RegistrarEsquemaWeb();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quelvo"));
    // The program ends only through SalirPrograma (closing the main window), never
    // because the last visible window went away while another is about to show.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!core::Main(hooksPrograma(QApplication::arguments())))
        return 1;
    return QApplication::exec();
}
