#pragma once
// What the load-curve list gives to files and to others: the two CSV texts, the
// binary tariff file (".tar", with the web exports' record builder), the rows of
// the store and the rows of the local XML service's order 6. The export command
// of the windows (ExportarCurva) asks for the file and writes it whole through
// the platform's replacing writer, so a failed write leaves the old file as it was.
#include "core/stores.h"
#include "readings/curve_state.h"
#include "web/xml_answers.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

class QWidget;

namespace quelvo::readings {

// CSV of the ordinary window, one line per list row in the list's order:
//   L177 description / empty / titles of columns 2-4 each followed by the field
//   separator / date and time with the date and time separators, field, value
//   with the decimal separator, field, mark.
// 3x1 window: the same lines with a fixed ";" between the fields and the time
// and value texts unchanged. The mark is text L583 on a sample not recorded
// (0xFFFF, value 0.00) and empty on every other, a real 0 among them. Lines end
// with CR LF.
QString CsvCurva(const EstadoCurva& estado, const QString& descripcion, const web::SeparadoresCsv& separadores);

// The tariff file: the 13-byte magic and one record per row in the list's order
// (the export sorts the list ascending first). A missing sample is written as 0:
// a record has no room for its mark.
QByteArray TarCurva(const EstadoCurva& estado);

// The rows for CURVACARGAS: the raw word and the time key, ascending by time
// and, within one time, in bank order, so both samples of a repeated hour are
// stored in the order the meter took them. A sample dated before 2000 (a meter
// whose clock restarted at 01/01/00 stamps its older samples 31/12/99) is left
// out: its two-digit key would read as 2099. How many were left out is counted.
struct MuestrasParaAlmacen {
    QVector<core::MuestraCurva> muestras;
    int anterioresA2000 = 0;
};
MuestrasParaAlmacen MuestrasAlmacen(const EstadoCurva& estado);

// The note of a store that left samples out: L600, ": " and the count; empty
// when none was left out.
QString TextoMuestrasOmitidas(int anterioresA2000);

// The list as order 6 reads it: time text and value of each row in list order.
QVector<web::FilaCurvaLeida> FilasCurvaLeida(const EstadoCurva& estado);

// The export command: save dialog of kind 8 (CSV or ".tar"; the type picked
// decides), the overwrite question L080 (titled L176) for an existing file, then
// the file written whole; L081 when it could not be written. A tariff export
// sorts the list ascending first with `ordenarPorFecha` (default: the state's
// OrdenarPorFecha). `progreso` gets (row, rows) while the tariff file is built.
// True when a file was written.
bool ExportarCurva(EstadoCurva& estado, const QString& descripcion, const web::SeparadoresCsv& separadores,
                   QWidget* parent, const std::function<void(int, int)>& progreso = {},
                   const std::function<void()>& ordenarPorFecha = {});

}  // namespace quelvo::readings
