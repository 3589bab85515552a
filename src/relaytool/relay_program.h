#pragma once
// Start-up of the relay tool: by hand (window shown, one copy at a time on its
// folder, asked) or unattended from a command line longer than 20 characters (one
// run, the pause, then the end unless END=NO).
#include "relaytool/main_window.h"
#include "relaytool/tool_state.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace quelvo::platform {
class SingleInstance;
}

namespace quelvo::relaytool {

// How a settings file that cannot be read is told: "Error reading settings
// <file>: <reason>".
QString TextoAjustesIlegibles(const QString& fichero, const QString& motivo);

// The box of a start by hand whose settings file cannot be read: the tool does
// not start, TextoAjustesIlegibles, and what to do. What stands at the file's
// name is to be removed or mended, but for a file the system refuses this user
// (it holds the settings of the folder's other users): he is told to join the
// folder's group, or to log in again, where that lets him in
// (platform::folderGroupStepForThisUser), and nothing more where it does not.
// An unattended run logs the same advice on a line of its own after
// TextoAjustesIlegibles.
QString TextoInicioSinAjustes(const QString& fichero, const QString& motivo);

class Programa : public QObject {
    Q_OBJECT
public:
    // carpeta: the program folder (the executable's by default).
    explicit Programa(const QString& carpeta = QString(), QObject* parent = nullptr);
    ~Programa() override;

    // Runs the start-up with the program's arguments. True when the program goes on
    // into its event loop, false when it has already ended. sinPantalla: an
    // unattended start on the platform that needs no display (no display named,
    // none that answers, or a window platform named that could not start there),
    // whose window stays hidden.
    bool Main(const QStringList& argumentos, bool sinPantalla = false);

    bool Terminado() const { return terminado_; }
    // The program's exit status: 0, or 1 after an unattended start whose command
    // line was refused or one of whose runs failed.
    int CodigoSalida() const { return g_.ModoAutomatico && g_.FalloAutomatico ? 1 : 0; }
    Globales& Valores() { return g_; }
    FrmPrincipal* Ventana() { return ventana_.get(); }

signals:
    // The program has to end (window closed or unattended run over).
    void terminado();

private:
    QString carpeta_;
    Globales g_;
    std::unique_ptr<FrmPrincipal> ventana_;
    std::unique_ptr<platform::SingleInstance> instancia_;
    bool terminado_ = false;
};

}  // namespace quelvo::relaytool
