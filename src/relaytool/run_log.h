#pragma once
// The log file "quelvorele Log.txt" beside the program: every entry is appended
// as one or more lines (CR LF), one byte per character.
#include <QString>

namespace quelvo::relaytool {

inline constexpr int kIntentosLog = 4;          // the file write is tried at most this often
inline constexpr int kPausaReintentoLog = 100;  // ms between tries
inline constexpr int kMaximoVistaLog = 20000;   // characters shown of the file's end

// Appends the entry and CR LF to the file (created when missing); false on failure,
// with the system's words for it in razon (when given).
bool AnadirAlLog(const QString& fichero, const QString& texto, QString* razon = nullptr);

// Appends with up to kIntentosLog tries, kPausaReintentoLog ms apart; returns the
// number of tries made, or 0 when all failed (the entry is then missing from the
// file, and razon, when given, holds why the last try failed).
int EscribirLogFichero(const QString& fichero, const QString& texto, QString* razon = nullptr);

// The line an unattended run leaves on standard error when an entry could not be
// written to the log: the caller's script learns that the run is not on record.
QString TextoFalloLog(const QString& fichero, const QString& razon);

// An entry that the log file did not take, as an unattended run puts it on
// standard error: its lines as the log would hold them, each ended by '\n'.
QString EntradaFueraDelLog(const QString& texto);

struct VistaLog {
    QString estado;  // "OK", "Empty" or "Error "
    QString texto;   // the end of the file, lines joined with CR LF, at most kMaximoVistaLog characters
};

// Reads the file line by line (a line ends at CR or CR LF) and keeps the end of it.
VistaLog LeerFinalLog(const QString& fichero);

// Deletes the file: "OK", "FAIL" when the system refused, "Empty" when there is none.
QString BorrarLog(const QString& fichero);

}  // namespace quelvo::relaytool
