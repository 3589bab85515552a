#include "core/stores.h"

#include "core/database.h"
#include "core/numbers.h"
#include "platform/clock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quelvo::core {
namespace {

// A whole number column from a listed value: its numeric value (times `escala`),
// rounded to the nearest whole number.
qint64 enteroListado(const QString& texto, double escala = 1.0)
{
    return static_cast<qint64>(std::llround(ValorNumerico(texto) * escala));
}

// Rows added per INSERT statement: fewer statements, well below the limit of
// bound values per statement.
constexpr int kFilasPorSentencia = 100;

// Deletes the range [desde, hasta] of one meter and code and adds the new rows in
// one transaction. filas gives, per row, FECHA and the value columns.
ResultadoBaseDatos reemplazar(QSqlDatabase& db, const QString& tabla, const QStringList& columnasValor,
                              qint64 idEquipo, int magnitud, qint64 desde, qint64 hasta, const QVector<qint64>& fechas,
                              const QVector<QVector<qint64>>& valores)
{
    // A savepoint: the store is all or nothing, also inside a caller's transaction.
    Transaccion transaccion(db);
    if (!transaccion.iniciada())
        return {transaccion.error()};
    // The first statement that fails ends the store with its reason (read from the
    // query once the statement has run).
    std::optional<ErrorBaseDatos> fallo;
    const auto paso = [&fallo](bool hecho, const QSqlQuery& q) {
        if (!hecho && !fallo)
            fallo = ErrorDe(q.lastError());
        return hecho;
    };
    {
        QSqlQuery borrar(db);
        if (paso(borrar.prepare(QStringLiteral("DELETE FROM %1 WHERE IDEQUIPO=? AND FECHA>=? AND FECHA<=? AND "
                                               "MAGNITUD=?")
                                    .arg(tabla)),
                 borrar)) {
            borrar.addBindValue(idEquipo);
            borrar.addBindValue(desde);
            borrar.addBindValue(hasta);
            borrar.addBindValue(magnitud);
            paso(borrar.exec(), borrar);
        }
        // Several rows per statement, each statement prepared once and reused.
        const int columnas = static_cast<int>(columnasValor.size()) + 3;
        const QString fila = QLatin1Char('(') + QStringList(columnas, QStringLiteral("?")).join(u',') + QLatin1Char(')');
        auto preparar = [&](QSqlQuery& q, int filas) {
            return paso(q.prepare(QStringLiteral("INSERT INTO %1 (FECHA, IDEQUIPO, MAGNITUD, %2) VALUES %3")
                                      .arg(tabla, columnasValor.join(QStringLiteral(", ")),
                                           QStringList(filas, fila).join(u','))),
                        q);
        };
        QSqlQuery lleno(db);
        QSqlQuery resto(db);
        const int total = static_cast<int>(fechas.size());
        const int restantes = total % kFilasPorSentencia;
        if (!fallo && total >= kFilasPorSentencia)
            preparar(lleno, kFilasPorSentencia);
        if (!fallo && restantes > 0)
            preparar(resto, restantes);
        for (int inicio = 0; !fallo && inicio < total; inicio += kFilasPorSentencia) {
            const int filas = std::min(kFilasPorSentencia, total - inicio);
            QSqlQuery& q = filas == kFilasPorSentencia ? lleno : resto;
            int k = 0;
            for (int i = inicio; i < inicio + filas; ++i) {
                q.bindValue(k++, fechas[i]);
                q.bindValue(k++, idEquipo);
                q.bindValue(k++, magnitud);
                for (qint64 v : valores[i])
                    q.bindValue(k++, v);
            }
            paso(q.exec(), q);
        }
    }
    if (fallo)
        transaccion.rollback();
    else if (!transaccion.commit())
        fallo = transaccion.error();
    // The tables changed: let waiting events (the local XML service among them) run.
    platform::processEvents();
    platform::processEvents();
    return {fallo};
}

ResultadoBaseDatos guardarCurva(QSqlDatabase db, qint64 idEquipo, int magnitud, const QVector<MuestraCurva>& muestras)
{
    if (muestras.isEmpty())
        return {};
    QVector<qint64> fechas;
    QVector<QVector<qint64>> valores;
    fechas.reserve(muestras.size());
    valores.reserve(muestras.size());
    for (const auto& m : muestras) {
        fechas.push_back(enteroListado(m.fecha));
        valores.push_back({enteroListado(m.valor)});
    }
    // The window lists the newest sample first; the range is taken from the values
    // themselves so that a list in any order replaces exactly what it covers.
    const auto [menor, mayor] = std::minmax_element(fechas.cbegin(), fechas.cend());
    return reemplazar(db, QStringLiteral("CURVACARGAS"), {QStringLiteral("VALOR")}, idEquipo, magnitud, *menor,
                      *mayor, fechas, valores);
}

}  // namespace

ResultadoBaseDatos GuardarAcumulados(QSqlDatabase db, qint64 idEquipo, int magnitud,
                                     const QVector<FilaAcumulados>& filas)
{
    if (filas.isEmpty())
        return {};
    QVector<qint64> fechas;
    QVector<QVector<qint64>> valores;
    for (const auto& f : filas) {
        fechas.push_back(enteroListado(f.mes));
        QVector<qint64> v;
        for (const auto& t : f.valores)
            v.push_back(enteroListado(t, 10.0));
        valores.push_back(v);
    }
    const auto [menor, mayor] = std::minmax_element(fechas.cbegin(), fechas.cend());
    return reemplazar(db, QStringLiteral("ACUMULADOS"),
                      {QStringLiteral("T"), QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                       QStringLiteral("T4")},
                      idEquipo, magnitud, *menor, *mayor, fechas, valores);
}

ResultadoBaseDatos GuardarCurvaCargas(QSqlDatabase db, qint64 idEquipo, int magnitud,
                                      const QVector<MuestraCurva>& muestras)
{
    return guardarCurva(db, idEquipo, magnitud, muestras);
}

ResultadoBaseDatos GuardarCurvaCargas3x1(QSqlDatabase db, qint64 idEquipo, int linea,
                                         const QVector<MuestraCurva>& muestras)
{
    return guardarCurva(db, idEquipo, linea, muestras);
}

ResultadoBaseDatos GuardarAcumulados(int magnitud, const QVector<FilaAcumulados>& filas)
{
    return GuardarAcumulados(baseDatos().db(), IdEquipoSeleccionado(), magnitud, filas);
}

ResultadoBaseDatos GuardarCurvaCargas(int magnitud, const QVector<MuestraCurva>& muestras)
{
    return GuardarCurvaCargas(baseDatos().db(), IdEquipoSeleccionado(), magnitud, muestras);
}

ResultadoBaseDatos GuardarCurvaCargas3x1(int linea, const QVector<MuestraCurva>& muestras)
{
    return GuardarCurvaCargas3x1(baseDatos().db(), IdEquipoSeleccionado(), linea, muestras);
}

}  // namespace quelvo::core
