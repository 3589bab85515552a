#pragma once
// The energies list of one read: thirteen rows, one per month from the current
// one back, each with its hidden key (the month's first day as "yymm"), its period
// text and the total and tariffs 1..4 as shown; the column titles; what a read
// stores of it; and its CSV file. Plain data and functions, without a window.
#include "core/stores.h"
#include "readings/energy_registers.h"

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace quelvo::readings {

// One month row. Row n (1..13) of a freshly built list is the month n - 1 back.
struct FilaEnergias {
    int anio = 0;      // four digits
    int mes = 0;       // 1..12
    QString clave;     // "yymm", the hidden sort key
    QString periodo;   // L150 for the current month, else the month's name and year
    std::array<QString, kValoresBloque> valores;  // total, T1..T4 as shown; empty until read
};

// The thirteen rows for a computer clock showing `hoy`: the current month, then
// each month before it, across the year boundary where needed.
QVector<FilaEnergias> FilasEnergias(const QDate& hoy);

// Writes a decoded block into its row (month 0..12): each number present in the
// block, times the ratio, as TextoEnergia shows it. A value missing from a short
// answer stays empty.
void AnotarBloque(QVector<FilaEnergias>& filas, int mes, const BloqueEnergia& bloque, quint32 relacion);

// True when every row holds all five values.
bool FilasLeidas(const QVector<FilaEnergias>& filas);

// What the store keeps of the rows: each month's key and its five shown values.
QVector<core::FilaAcumulados> FilasAcumulados(const QVector<FilaEnergias>& filas);

// The list's choice text of a magnitude (a blank and L142..L147) and of a line
// (a blank and the line's name).
QString TextoMagnitud(int magnitud);

// Titles of columns 1..6: the period (a blank, L148, a blank), the total (line
// part, magnitude part, a blank, L149, unit) and " T1".." T4" after the line and
// magnitude parts and before the unit. The parts are the choice texts as listed
// (line part empty for a whole meter); the unit is " kvarh" for a reactive
// magnitude, else " kWh".
QStringList TitulosEnergias(const QString& parteLinea, const QString& parteMagnitud, int magnitud);

// The CSV file of an energies list:
//   L164, a blank, the description (and, on a 3x1 meter, two blanks and the line's
//     choice text);
//   an empty line;
//   the titles of columns 1..6 as shown;
//   each row as listed: its period and five values, every "." in them replaced by
//     the decimal separator;
// every field followed by the field separator, every line (the last too) ended by
// CR LF.
QString PrimeraLineaCsvEnergias(const QString& descripcion, const QString& parteLinea);
QString TextoCsvEnergias(const QString& primeraLinea, const QStringList& titulos,
                         const QVector<QStringList>& filasMostradas, QChar separadorCampo,
                         QChar separadorDecimal);
// The text in Windows-1252, replacing the file only once written whole: a failed
// write leaves the old file as it was. False when it could not be written.
bool EscribirCsvEnergias(const QString& ruta, const QString& texto);

}  // namespace quelvo::readings
