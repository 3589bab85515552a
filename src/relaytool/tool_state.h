#pragma once
// Program-wide values of the relay tool: its files beside the program and the flags
// of the current start (manual or unattended) and run.
#include <QDateTime>
#include <QString>

namespace quelvo::relaytool {

// Name of the program; its settings and log files are named after it.
inline const QString kNombrePrograma = QStringLiteral("quelvorele");
// Line break of every text that the tool writes.
inline const QString kSalto = QStringLiteral("\r\n");

inline const QString kTituloManual = QStringLiteral("MANUAL REQUEST ");
inline const QString kTituloAutomatico = QStringLiteral("AUTOMATIC REQUEST ");
inline const QString kTituloSinCaption = QStringLiteral(" - NO CAPTION - ");

struct Globales {
    QString Carpeta;     // program folder, ending in '/' (or '\')
    QString FicheroIni;  // Carpeta + "quelvorele.INI"
    QString FicheroLog;  // Carpeta + "quelvorele Log.txt"

    bool ModoAutomatico = false;       // started with a command line; never changes afterwards
    bool MostrarVentana = true;        // the window is shown
    bool FinalizarAlTerminar = false;  // the program ends after the run
    bool PausaActiva = false;          // a PAUSE item was given
    int SegundosPausa = 0;             // seconds to wait after an unattended run
    QString TituloPeticion = kTituloManual;
    // An unattended start whose command line was refused or one of whose runs
    // failed (data check, opening, a request unanswered, refused or cut short):
    // the program then ends with a non-zero exit status.
    bool FalloAutomatico = false;
};

// Fills the paths from the program folder (a '/' is appended unless the folder
// already ends in '/' or '\').
void IniciarGlobales(Globales& g, const QString& carpeta);

// "dd/mm/yy hh:nn:ss  " (two trailing blanks) of the given local time.
QString SelloTiempo(const QDateTime& momento);
// The stamp of the current local time.
QString SelloTiempo();

// Every control character (below 32, and 127) becomes a blank, so that text from
// outside cannot break or forge lines of the log.
QString SinControles(QString texto);

// Caption of the window: "  quelvorele  State Relay   v.<major>.<minor>".
QString TituloVentana(int mayor, int menor);

}  // namespace quelvo::relaytool
