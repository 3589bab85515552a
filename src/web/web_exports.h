#pragma once
// Export files of the local web page: the CSV text and the binary tariff file
// (".tar"). A binary tariff file is the 13-byte magic "ZELMOQUELVODB" followed by
// one 13-byte record per load-curve sample, oldest first:
//   byte 0      checksum: (7 + sum of bytes 1..12) modulo 256
//   bytes 1-4   date yymmdd as a signed 32-bit integer, most significant byte first
//   bytes 5-8   time hhnn (hour x 100 + minute), the same way
//   bytes 9-12  the value shown to the user, IEEE 754 single precision, big-endian
#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

namespace quelvo::web {

inline const QByteArray kCabeceraTarificacion = QByteArrayLiteral("ZELMOQUELVODB");

// (7 + the sum of the bytes) modulo 256.
quint8 SumaControl(const QByteArray& bytes);
// The 13-byte record of one sample.
QByteArray CrearRegistroTarificacion(qint32 fecha, qint32 hora, float valor);

// What one request left to save: the CSV text and, for the load curve, the binary
// tariff file. Each request carries its own copy, so a later request cannot change
// what an open save dialog will write.
struct TrabajoExportacion {
    QString csv;
    QByteArray tar;
    bool conTarificacion = false;  // offer the CSV or the binary tariff file
};

// Writes the CSV text plus one more CR LF in Windows-1252, replacing the file only
// once the new content is complete. False when the file could not be written.
bool EscribirCsvWeb(const QString& ruta, const QString& csv);
// Writes the bytes as they are, the same way.
bool EscribirFicheroBinario(const QString& ruta, const QByteArray& bytes);

// Asks for a CSV file name (save dialog kind 0) and saves the CSV text; an
// existing file is replaced only after a Yes to L080 (titled L165); a failed
// write shows L081. textos: the program texts, by number, of the dialog and
// the boxes. Returns true when a file was written.
bool ExportarDatosWebFlash(const QString& csv, const std::function<QString(int)>& textos,
                           QWidget* parent = nullptr);
// The same with the dialog offering CSV or the binary tariff file (kind 8): the
// chosen file type decides what is written, not the name's extension.
bool ExportarDatosWebFlash2(const QString& csv, const QByteArray& tar, const std::function<QString(int)>& textos,
                            QWidget* parent = nullptr);
// Runs the save that a request asked for; nothing when its CSV text is empty.
bool EjecutarExportacion(const TrabajoExportacion& trabajo, const std::function<QString(int)>& textos,
                         QWidget* parent = nullptr);

}  // namespace quelvo::web
