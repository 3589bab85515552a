// The main program: start-up wires the windows of the subsystems that are built,
// then the program lives in its windows until SalirPrograma ends it.
#include "core/startup.h"

#ifdef QUELVO_HAVE_RECORDS
#include "records/frm_fichas.h"
#endif
#ifdef QUELVO_HAVE_COMMAND_LINE
#include "records/command_line.h"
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

core::StartupHooks hooksPrograma(const QStringList& argumentos)
{
    core::StartupHooks h;
    h.lineaComando = lineaComando(argumentos);
#ifdef QUELVO_HAVE_COMMAND_LINE
    h.procesarLineaComando = [](const QString& linea, bool actuar) {
        QWidget* owner = nullptr;
#ifdef QUELVO_HAVE_RECORDS
        owner = records::FrmFichas::instancia();
#endif
        return records::ProcesarLineaComando(linea, actuar, owner);
    };
#endif
#ifdef QUELVO_HAVE_RECORDS
    h.cargarVentanaPrincipal = [] { new records::FrmFichas(); };
    h.mostrarVentanaPrincipal = [] {
        if (auto* w = records::FrmFichas::instancia())
            w->show();
    };
#endif
    return h;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quelvo"));
    // The program ends only through SalirPrograma (closing the main window), never
    // because the last visible window went away while another is about to show.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!core::Main(hooksPrograma(QApplication::arguments())))
        return 1;
    return QApplication::exec();
}
