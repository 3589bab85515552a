#include "relaytool/relay_program.h"

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/single_instance.h"
#include "quelvo_deploy.h"
#include "relaytool/command_line.h"

namespace quelvo::relaytool {
namespace {

// What a start by hand is told when the folder's lock cannot tell whether
// another copy runs.
const platform::InstanceTexts kTextosInstancia{
    QStringLiteral("%1 is not a lock file (no regular file), so the tool cannot tell whether another copy runs "
                   "on this folder. With no copy running, remove it as its owner or root."),
    QStringLiteral("The lock file %1 cannot be opened or made (%2): the tool cannot tell whether another copy "
                   "of it is running on this folder."),
    QStringLiteral("Its owner or root can give the folder's group read and write on it: chgrp %2 %1; "
                   "chmod g+rw %1"),
    QStringLiteral("Set the folder's set-group-ID bit, so that the files made in it take its group, as its "
                   "users need: chmod g+s %1"),
    QStringLiteral("Mend that (room or free entries on the file system, the folder's permissions) and start "
                   "the tool again."),
    QStringLiteral("The user %1 is not in the folder's group %2, whose users share this folder: add the user "
                   "to it, then log in again: %3"),
    QStringLiteral("The user %1 is in the folder's group %2, but this login is not yet: log out and in again."),
};

}  // namespace

QString TextoAjustesIlegibles(const QString& fichero, const QString& motivo)
{
    return QStringLiteral("Error reading settings ") + fichero + QStringLiteral(": ") + motivo;
}

QString TextoInicioSinAjustes(const QString& fichero, const QString& motivo)
{
    bool negado = false;
    const QString consejo = platform::folderGroupAdviceForThisUser(fichero, kTextosInstancia, &negado);
    QString texto = QStringLiteral("The tool does not start: its settings file cannot be read.");
    // A file the system keeps from this user holds the settings of the
    // folder's other users: never to be removed for him.
    if (!negado)
        texto += QStringLiteral(" Remove what stands at its name (as its owner or root), or mend it.");
    texto += kSalto + TextoAjustesIlegibles(fichero, motivo);
    if (!consejo.isEmpty())
        texto += kSalto + consejo;
    return texto;
}

Programa::Programa(const QString& carpeta, QObject* parent)
    : QObject(parent), carpeta_(carpeta.isEmpty() ? platform::programFolder() : carpeta)
{
}

Programa::~Programa() = default;

bool Programa::Main(const QStringList& argumentos, bool sinPantalla)
{
    IniciarGlobales(g_, carpeta_);
    // A folder shared by a group stays writable for its other users.
    platform::shareNewFilesWithFolderGroup(carpeta_);
    const QString comando = LineaDeComandos(argumentos);

    // Loading the window puts the settings file's values into its fields.
    ventana_ = std::make_unique<FrmPrincipal>(g_);
    ventana_->setWindowTitle(TituloVentana(deploy::kVersionMajor, deploy::kVersionMinor));
    connect(ventana_.get(), &FrmPrincipal::terminar, this, [this] {
        terminado_ = true;
        emit terminado();
    });
    // Why the settings file could not be read as the window loaded; empty when it could.
    const QString falloAjustes = ventana_->FalloAjustes();

    if (comando.size() >= kLongitudMinimaComando) {
        g_.ModoAutomatico = true;
        g_.MostrarVentana = false;
        g_.FinalizarAlTerminar = true;
        g_.PausaActiva = false;
        const ResultadoComandos r = ProcesarComandos(comando);
        g_.TituloPeticion = r.titulo;
        g_.MostrarVentana = r.mostrarVentana;
        g_.FinalizarAlTerminar = r.finalizarAlTerminar;
        g_.PausaActiva = r.pausaActiva;
        g_.SegundosPausa = r.segundosPausa;
        ventana_->AplicarComandos(r.campos);
        if (g_.MostrarVentana && sinPantalla) {
            g_.MostrarVentana = false;
            ventana_->EscribirLog(SelloTiempo() + kOcultaSinPantalla);
        }
        if (g_.MostrarVentana)
            ventana_->show();
        if (!falloAjustes.isEmpty()) {
            // Without its settings the run could reach the wrong line (a COM
            // number's device is named there): nothing is sent, the log says why
            // and the run has failed, at once. A user kept out of the group's
            // settings file is told what a start by hand tells him about his
            // groups (in the log, or on standard error where he may not write it).
            g_.FalloAutomatico = true;
            QString entrada = SelloTiempo() + g_.TituloPeticion + kSalto + QStringLiteral("   ") +
                              TextoAjustesIlegibles(g_.FicheroIni, falloAjustes);
            if (const QString consejo = platform::folderGroupAdviceForThisUser(g_.FicheroIni, kTextosInstancia);
                !consejo.isEmpty())
                entrada += kSalto + QStringLiteral("   ") + consejo;
            ventana_->EscribirLog(entrada);
            ventana_->FinalizarPeticion();
        } else if (!r.errores.isEmpty()) {
            g_.FalloAutomatico = true;
            ventana_->EscribirLog(SelloTiempo() + g_.TituloPeticion + kSalto + QStringLiteral("   ") + r.errores +
                                  kSalto + QStringLiteral("   ") + comando);
            ventana_->FinalizarPeticion();
        } else {
            if (g_.TituloPeticion.isEmpty())
                g_.TituloPeticion = kTituloAutomatico;
            ventana_->IniciarPeticion();
        }
        return !terminado_;
    }

    g_.ModoAutomatico = false;
    g_.MostrarVentana = true;
    g_.FinalizarAlTerminar = false;
    g_.PausaActiva = false;
    g_.TituloPeticion = kTituloManual;
    if (!falloAjustes.isEmpty()) {
        platform::showMessage(platform::BoxIcon::Critical, kNombrePrograma,
                              TextoInicioSinAjustes(g_.FicheroIni, falloAjustes));
        terminado_ = true;  // ends without unloading the window: nothing is saved
        return false;
    }
    instancia_ = std::make_unique<platform::SingleInstance>(carpeta_, kNombrePrograma);
    if (!instancia_->acquire()) {
        if (instancia_->refusal().fault != platform::InstanceFault::AnotherCopy) {
            // No way to tell whether another copy runs: what is wrong, and the end.
            platform::showMessage(platform::BoxIcon::Critical, kNombrePrograma,
                                  platform::instanceRefusalText(instancia_->refusal(), kTextosInstancia));
            terminado_ = true;  // ends without unloading the window: nothing is saved
            return false;
        }
        platform::MessageRequest q;
        q.icon = platform::BoxIcon::Question;
        q.buttons = platform::BoxButtons::YesNo;
        q.title = kNombrePrograma;
        q.text = QStringLiteral("Ya existe una instancia abierta") + kSalto + QStringLiteral(" ¿ Continuar ? ");
        q.defaultAnswer = platform::BoxAnswer::Yes;
        if (platform::messageBox(q) != platform::BoxAnswer::Yes) {
            terminado_ = true;  // ends without unloading the window: nothing is saved
            return false;
        }
    }
    ventana_->show();
    return true;
}

}  // namespace quelvo::relaytool
