#include "core/startup.h"

#include "core/database.h"
#include "core/language_chooser.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/single_instance.h"

#include <quelvo_deploy.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <cerrno>
#include <exception>
#include <memory>

namespace quelvo::core {
namespace {

StartupHooks& hooksGuardados()
{
    static StartupHooks h;
    return h;
}

std::unique_ptr<platform::SingleInstance>& instancia()
{
    static std::unique_ptr<platform::SingleInstance> i;
    return i;
}

QPointer<frmLogin>& selector()
{
    static QPointer<frmLogin> s;
    return s;
}

void cerrarSelector()
{
    if (frmLogin* s = selector()) {
        s->PermitirCierre();
        s->close();
        s->deleteLater();
        selector() = nullptr;
    }
}

void cajaCritica(const QString& texto)
{
    platform::showMessage(platform::BoxIcon::Critical, programa().TituloPrograma, texto);
}

void cerrarVentanasPorOrden()
{
    for (const char* nombre : kOrdenCierreVentanas) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String(nombre))
                w->close();
        }
    }
    // Whatever else is still open (dialogs without a name, a chooser left over).
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            w->close();
    }
}

// Every hook left empty gets the program's own behaviour.
StartupHooks completar(StartupHooks h)
{
    if (!h.abrirBaseDatos)
        h.abrirBaseDatos = [](const QString& fichero) { return baseDatos().abrir(fichero); };
    if (!h.cargarVelocidades)
        h.cargarVelocidades = [] { return CargarVelocidades(); };
    if (!h.cargarModelos)
        h.cargarModelos = [] { return CargarModelos(); };
    if (!h.cargarEquipos)
        h.cargarEquipos = [] { return CargarEquipos(); };
    if (!h.cerrarVentanas)
        h.cerrarVentanas = cerrarVentanasPorOrden;
    if (!h.terminar)
        h.terminar = [](int codigo) { QCoreApplication::exit(codigo); };
    return h;
}

// Ends a failed start-up.
bool terminarInicio(const StartupHooks& h)
{
    h.terminar(1);
    return false;
}

void avisarEscrituraFallida(const QString& motivo)
{
    platform::showMessage(platform::BoxIcon::Warning, programa().TituloPrograma,
                          TextoAjustesNoGrabados(TextoIdioma(kTextoAjustesNoGrabados), programa().FicheroIni, motivo));
}

// The text of the box that refuses a start on the folder: L048 when another
// copy runs there; else what is wrong with the lock's entry, the system's
// reason and what to do (L680 to L684, L686 and L687).
QString TextoInstanciaRechazada(const platform::InstanceRefusal& rechazo)
{
    if (rechazo.fault == platform::InstanceFault::AnotherCopy)
        return TextoIdioma(48);
    return platform::instanceRefusalText(
        rechazo, {TextoIdioma(680), TextoIdioma(681), TextoIdioma(682), TextoIdioma(683), TextoIdioma(684),
                  TextoIdioma(686), TextoIdioma(687)});
}

// What lets a user outside the folder's group into a settings file there that
// the system refuses him (L686 join the group, L687 log in again), where that
// is what keeps him out (platform::folderGroupStepForThisUser). No language is
// loaded yet: the words are those of the language a start without its settings
// takes (file 00). Empty where the group would not let him in, or where that
// file words none.
QString consejoGrupoFichero(const QString& fichero)
{
    const QString idioma = programa().RutaIdiomas + QStringLiteral("IDIOMA00.TXT");
    platform::InstanceTexts textos;
    textos.joinGroup = platform::iniRead(idioma, QStringLiteral("G"), QStringLiteral("L686"));
    textos.logInAgain = platform::iniRead(idioma, QStringLiteral("G"), QStringLiteral("L687"));
    return platform::folderGroupAdviceForThisUser(fichero, textos);
}

}  // namespace

QString TextoFicheroInutil(const QString& que, const QString& fichero, const QString& motivo)
{
    return que + QStringLiteral(" no utilizable ") + fichero + QStringLiteral(": ") + motivo;
}

const StartupHooks& HooksInicio()
{
    auto& h = hooksGuardados();
    if (!h.terminar)
        h = completar(h);
    return h;
}

void InicializarConstantes(const QString& rutaApp)
{
    auto& p = programa();
    QString ruta = rutaApp.isEmpty() ? platform::programFolder() : rutaApp;
    if (!ruta.endsWith(QChar('/')) && !ruta.endsWith(QChar('\\')))
        ruta += QChar('/');
    p.RutaApp = ruta;
    p.RutaImagenes = ruta + QStringLiteral("server/images/");
    p.RutaIdiomas = ruta + QStringLiteral("LANG/");
    p.FicheroIni = ruta + QStringLiteral("quelvo.INI");
    p.FicheroBD = ruta + QStringLiteral("quelvo.db");
    p.TituloPrograma = QStringLiteral("Quelvo ");
    p.TextoVersion = QStringLiteral("v. %1.%2").arg(deploy::kVersionMajor).arg(deploy::kVersionMinor);
}

QString CodigoIdiomaIni()
{
    // A number too large for a language number is no language number at all.
    const qint64 v = EnteroDeTexto(LeerIni(QStringLiteral("I"), QStringLiteral("N"))).value_or(0);
    const QString digitos = QString::number(v < 0 ? -v : v).rightJustified(2, QChar('0'));
    return v < 0 ? QChar('-') + digitos : digitos;
}

bool VerificarArchivos(const QString& codigoIdioma)
{
    auto& p = programa();
    p.CodigoIdioma = codigoIdioma;
    p.FicheroIdioma = p.RutaIdiomas + QStringLiteral("IDIOMA") + codigoIdioma + QStringLiteral(".TXT");
    QString lista;
    try {
        if (!ExisteCarpeta(p.RutaIdiomas))
            lista += QStringLiteral("Falta carpeta") + p.RutaIdiomas + kSaltoLinea;
        if (!ExisteCarpeta(p.RutaImagenes))
            lista += QStringLiteral("Falta carpeta") + p.RutaImagenes + kSaltoLinea;
        // What stands at the database's name and is no regular file (a pipe, a
        // folder, another user's link in a shared folder) is told as such.
        if (const QString fallo = platform::regularFileFault(p.FicheroBD); !fallo.isEmpty())
            lista += TextoFicheroInutil(QStringLiteral("Base de Datos"), p.FicheroBD, fallo) + kSaltoLinea;
        else if (!ExisteFichero(p.FicheroBD))
            lista += QStringLiteral("Falta Base de Datos ") + p.FicheroBD + kSaltoLinea;
        if (!ExisteFichero(p.FicheroIni))
            lista += QStringLiteral("Falta Fichero Inicio ") + p.FicheroIni + kSaltoLinea;
        if (const QString fallo = platform::iniFileFault(p.FicheroIdioma); !fallo.isEmpty())
            lista += TextoFicheroInutil(QStringLiteral("Fichero Idioma"), p.FicheroIdioma, fallo) + kSaltoLinea;
        else if (!ExisteFichero(p.FicheroIdioma))
            lista += QStringLiteral("Falta Fichero Idioma ") + p.FicheroIdioma + kSaltoLinea;
    } catch (const std::exception& e) {
        cajaCritica(QStringLiteral("Error al iniciar el programa") + kSaltoLinea + QStringLiteral("Error 0 ")
                    + QString::fromLocal8Bit(e.what()) + kSaltoLinea + lista);
        return false;
    }
    if (lista.isEmpty())
        return true;
    cajaCritica(QStringLiteral("Error al iniciar el programa") + kSaltoLinea + lista);
    return false;
}

bool AbrirBaseDatos(const StartupHooks& entrada)
{
    const StartupHooks h = completar(entrada);
    const QString contexto = TextoIdioma(17) + QChar(' ') + programa().FicheroBD;
    if (const ResultadoBaseDatos r = h.abrirBaseDatos(programa().FicheroBD); !r) {
        QString error = QStringLiteral("Error: ");
        if (!r.error->numero.isEmpty())
            error += r.error->numero + QStringLiteral(", ");
        error += r.error->texto;
        cajaCritica(TextoIdioma(18) + kSaltoLinea + error + kSaltoLinea + QStringLiteral("Error en: ") + contexto);
        return false;
    }
    for (const auto& cargar : {h.cargarVelocidades, h.cargarModelos, h.cargarEquipos}) {
        const QString fallo = cargar();
        if (!fallo.isEmpty()) {
            cajaCritica(TextoIdioma(18) + kSaltoLinea + fallo);
            return false;
        }
    }
    return true;
}

bool AbrirBaseDatos() { return AbrirBaseDatos(HooksInicio()); }

bool Main(const StartupHooks& entrada)
{
    hooksGuardados() = completar(entrada);
    const StartupHooks& h = hooksGuardados();
    auto& p = programa();
    cerrarSelector();

    // 1-2. Constants, paths and the command line.
    p.FechaVersion = QStringLiteral("20/03/18");
    InicializarConstantes(h.rutaApp);
    // A folder shared by a group stays writable for its other users.
    platform::shareNewFilesWithFolderGroup(p.RutaApp);
    const QString linea = h.lineaComando.trimmed();

    // 3-5. Settings and the language number (the display code table is constant).
    // What stands at the settings file's name and cannot be read as one (another
    // user's link or pipe in a shared folder, a file too large) stops the start,
    // named: its keys would read as empty and be written over.
    // A file closed to a user outside the folder's group holds the group's
    // settings: he is told what lets him in, where joining the group does.
    if (const QString fallo = platform::iniFileFault(p.FicheroIni); !fallo.isEmpty()) {
        QString texto = QStringLiteral("Error al iniciar el programa") + kSaltoLinea +
                        TextoFicheroInutil(QStringLiteral("Fichero Inicio"), p.FicheroIni, fallo);
        if (const QString consejo = consejoGrupoFichero(p.FicheroIni); !consejo.isEmpty())
            texto += kSaltoLinea + consejo;
        cajaCritica(texto);
        return terminarInicio(h);
    }
    LeerConfiguracion();
    QString codigo = CodigoIdiomaIni();

    // 6. Manufacturer mode: the access code is known only by its hash.
    p.ModoFabricante = CoincideClave(LeerIni(QStringLiteral("FABRICANTE"), QStringLiteral("CLAVE")),
                                     h.codigoFabricanteSha256, false);

    // 7. A long command line gives the language (parsed without acting).
    QString lineaSinComillas = linea;
    lineaSinComillas.remove(QChar('"'));
    const bool lineaUsable = linea.size() > 30 && static_cast<bool>(h.procesarLineaComando);
    if (lineaUsable)
        codigo = h.procesarLineaComando(lineaSinComillas, false);

    // 8. Folders and files.
    if (!VerificarArchivos(codigo))
        return terminarInicio(h);

    // 9. The chooser, only with an empty command line; no time limit, no cancel.
    if (linea.isEmpty()) {
        selector() = new frmLogin;
        selector()->show();
        QPointer<frmLogin> s = selector();
        platform::waitFor([s] { return !s || s->Tag == QStringLiteral("1"); }, -1);
    }

    // 10. Language texts. The chooser may have named a file that cannot be read,
    // or none at all (not there, a link leading nowhere), which would load as
    // placeholders and be kept for a next start that refuses it: why, too, and
    // nothing kept.
    QString fallo;
    if (platform::readSmallFile(p.FicheroIdioma).missing)
        fallo = qt_error_string(ENOENT);
    if (!fallo.isEmpty() || !CargarIdioma(&fallo)) {
        QString texto = QStringLiteral("Error al cargar Fichero Idioma ") + p.CodigoIdioma;
        if (!fallo.isEmpty())
            texto += kSaltoLinea + TextoFicheroInutil(QStringLiteral("Fichero Idioma"), p.FicheroIdioma, fallo);
        cajaCritica(texto);
        cerrarSelector();
        return terminarInicio(h);
    }
    // Qt's own buttons and dialogs in the same language, where Qt has a translation.
    CargarTraduccionesQt(p.CodigoIdioma);

    // 11. One running copy only on this program folder, whoever runs it.
    instancia().reset();
    instancia() = std::make_unique<platform::SingleInstance>(p.RutaApp, QStringLiteral("quelvo"));
    if (!instancia()->acquire()) {
        cerrarSelector();
        cajaCritica(TextoInstanciaRechazada(instancia()->refusal()));
        return terminarInicio(h);
    }

    // 12. Database and its lists.
    if (!AbrirBaseDatos(h)) {
        cerrarSelector();
        return terminarInicio(h);
    }

    // 13. The chosen language is kept for the next start.
    if (QString motivo; !EscribirIni(QStringLiteral("I"), QStringLiteral("N"), p.CodigoIdioma, &motivo))
        avisarEscrituraFallida(motivo);

    // 14-15. Main window and web window, both loaded hidden.
    if (h.cargarVentanaPrincipal)
        h.cargarVentanaPrincipal();
    platform::processEvents();
    if (h.cargarVentanaWeb)
        h.cargarVentanaWeb();
    platform::processEvents();

    // 16-17. Away with the chooser, up with the main window.
    if (frmLogin* s = selector()) {
        s->hide();
        platform::processEvents();
    }
    cerrarSelector();
    if (h.mostrarVentanaPrincipal)
        h.mostrarVentanaPrincipal();

    // 18. The command line is carried out last.
    if (lineaSinComillas.size() > 30 && h.procesarLineaComando)
        h.procesarLineaComando(lineaSinComillas, true);
    return true;
}

QString TextoPrecio(float precio)
{
    QString t = FormatoDecimal(static_cast<double>(precio), 6);
    t.replace(QChar(','), QChar('.'));
    return t;
}

bool GuardarAjustesFinales(QString* motivo)
{
    std::vector<ClaveIni> precios;
    for (int n = 1; n <= 4; ++n)
        precios.push_back(
            {QStringLiteral("TARIFASP"), QStringLiteral("T%1").arg(n), TextoPrecio(programa().PreciosTarifa[n])});
    return EscribirClaves(
        [](const QString& s, const QString& k, const QString& v, QString* m) { return EscribirIni(s, k, v, m); },
        precios, motivo);
}

void SalirPrograma()
{
    auto& p = programa();
    if (p.Saliendo == 1)
        return;
    p.Saliendo = 1;
    const StartupHooks& h = HooksInicio();
    QString motivo;
    if (!GuardarAjustesFinales(&motivo))
        avisarEscrituraFallida(motivo);
    try {
        h.cerrarVentanas();
    } catch (...) {
        // Shutdown goes on whatever a window does while closing.
    }
    h.terminar(0);
}

}  // namespace quelvo::core
