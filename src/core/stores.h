#pragma once
// Stores of what the reading windows list: the thirteen monthly energy rows and
// the load-curve samples. Each store deletes the rows of the same meter and
// magnitude code whose time is one of the listed entries' (the rows it replaces,
// never a range: rows between two listed times stay) and adds the listed ones,
// all in one transaction: a store that fails leaves the table as it was.
#include "core/database.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <array>

namespace quelvo::core {

// One row of the energies list: the month as its yymm text and the shown overall
// value and tariffs 1 to 4 ("1234.5").
struct FilaAcumulados {
    QString mes;
    std::array<QString, 5> valores;
};

// One item of a load-curve list: the raw sample word as listed and the sample
// time as its ten-digit yymmddhhnn text.
struct MuestraCurva {
    QString valor;
    QString fecha;
};

// Stores the monthly rows of meter idEquipo with the magnitude code (0..5 whole
// meter, 10 x line + magnitude for a line of a 3x1 meter). Values are stored in
// tenths. Done, or the database's reason (nothing changed).
ResultadoBaseDatos GuardarAcumulados(QSqlDatabase db, qint64 idEquipo, int magnitud,
                                     const QVector<FilaAcumulados>& filas);

// Stores a load curve of the ordinary window (magnitud 0..3). An empty list
// stores and deletes nothing and counts as done.
ResultadoBaseDatos GuardarCurvaCargas(QSqlDatabase db, qint64 idEquipo, int magnitud,
                                      const QVector<MuestraCurva>& muestras);

// Stores a load curve of the 3x1 window; the code is the line 0..2.
ResultadoBaseDatos GuardarCurvaCargas3x1(QSqlDatabase db, qint64 idEquipo, int linea,
                                         const QVector<MuestraCurva>& muestras);

// The same stores on the program's database (baseDatos()) for the selected
// equipment (the numeric value of its id caption), as the reading windows call them.
ResultadoBaseDatos GuardarAcumulados(int magnitud, const QVector<FilaAcumulados>& filas);
ResultadoBaseDatos GuardarCurvaCargas(int magnitud, const QVector<MuestraCurva>& muestras);
ResultadoBaseDatos GuardarCurvaCargas3x1(int linea, const QVector<MuestraCurva>& muestras);

// Language text of a store the database refused (the reading windows' status line
// and, with the reason, their box: TextoConMotivo).
inline constexpr int kTextoAlmacenFallido = 646;

}  // namespace quelvo::core
