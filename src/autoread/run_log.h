#pragma once
// The two logs of the automatic reading: the screen log (the text of a box that
// keeps its last 15,000 characters once it passes 30,000) and the log file
// "QuelvoNet.log" beside the program, to which every logged text is appended
// with CR LF, in Windows-1252. A text that cannot be written is reported: the
// file log answers false, counts it and keeps the system's reason, and the run
// says so on the screen log.
#include <QString>

namespace quelvo::autoread {

inline const QString kNombreLog = QStringLiteral("QuelvoNet.log");
inline constexpr int kLimiteLogPantalla = 30000;
inline constexpr int kRestoLogPantalla = 15000;
// A log file longer than this is offered for deletion before a run is armed.
inline constexpr qint64 kLimiteFicheroLog = 2097152;

// The screen log after appending `texto` (nothing is put between): cut to its
// last kRestoLogPantalla characters when longer than kLimiteLogPantalla.
QString AnadirLogPantalla(const QString& log, const QString& texto);

class FicheroLog {
public:
    explicit FicheroLog(QString ruta = {}) : ruta_(std::move(ruta)) {}
    const QString& Ruta() const { return ruta_; }
    // Appends the text and CR LF; false (and counted) when it was not written whole.
    bool Escribir(const QString& texto);
    int Fallos() const { return fallos_; }
    void ReiniciarFallos() { fallos_ = 0; }
    // Size in bytes; -1 when there is no file.
    qint64 Tamano() const;
    bool Borrar();
    // The system's words for the last write or deletion that failed.
    const QString& Motivo() const { return motivo_; }

private:
    QString ruta_;
    int fallos_ = 0;
    QString motivo_;
};

// The line put on the screen log when a text did not reach the log file, with
// the system's reason when there is one.
QString TextoFalloLog(const QString& ruta, const QString& motivo = {});

// The line put on the screen log when the log file could not be deleted (text
// L685), with the system's reason when there is one.
QString TextoFalloBorrado(const QString& ruta, const QString& motivo = {});

}  // namespace quelvo::autoread
