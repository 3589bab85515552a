#include "core/stores.h"

#include "core/database.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "platform/clock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <functional>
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

// Deletes the rows of one meter and code whose FECHA is one of the new rows' and
// adds the new rows, in one transaction. filas gives, per row, FECHA and the value
// columns. Rows of other times stay, whatever lies between the new ones.
ResultadoBaseDatos reemplazar(QSqlDatabase& db, const QString& tabla, const QStringList& columnasValor,
                              qint64 idEquipo, int magnitud, const QVector<qint64>& fechas,
                              const QVector<QVector<qint64>>& valores)
{
    // A savepoint: the store is all or nothing, also inside a caller's transaction.
    Transaccion transaccion(db);
    if (!transaccion.iniciada())
        return {transaccion.error()};
    // The first statement that fails ends the store with its reason (read from the
    // query once the statement has run).
    std::optional<ErrorBaseDatos> fallo;
    const auto paso = [&fallo, &db](bool hecho, const QSqlQuery& q) {
        if (!hecho && !fallo)
            fallo = ErrorDe(q.lastError(), db);
        return hecho;
    };
    // Runs a statement of `filas` groups of `grupo` (a "(?,...)" text or one "?")
    // for every kFilasPorSentencia rows, each statement prepared once and reused;
    // `cabeza` is bound first, then `ligar` binds row i's values from position k on.
    const auto porBloques = [&](const QString& plantilla, const QVariantList& cabeza, const QString& grupo, int total,
                                const std::function<void(QSqlQuery&, int&, int)>& ligar) {
        auto preparar = [&](QSqlQuery& q, int filas) {
            return paso(q.prepare(plantilla.arg(QStringList(filas, grupo).join(u','))), q);
        };
        QSqlQuery lleno(db);
        QSqlQuery resto(db);
        const int restantes = total % kFilasPorSentencia;
        if (!fallo && total >= kFilasPorSentencia)
            preparar(lleno, kFilasPorSentencia);
        if (!fallo && restantes > 0)
            preparar(resto, restantes);
        for (int inicio = 0; !fallo && inicio < total; inicio += kFilasPorSentencia) {
            const int filas = std::min(kFilasPorSentencia, total - inicio);
            QSqlQuery& q = filas == kFilasPorSentencia ? lleno : resto;
            int k = 0;
            for (const QVariant& v : cabeza)
                q.bindValue(k++, v);
            for (int i = inicio; i < inicio + filas; ++i)
                ligar(q, k, i);
            paso(q.exec(), q);
        }
    };
    {
        // Each time once: a repeated hour lists two samples under one key.
        QVector<qint64> claves = fechas;
        std::sort(claves.begin(), claves.end());
        claves.erase(std::unique(claves.begin(), claves.end()), claves.end());
        porBloques(QStringLiteral("DELETE FROM %1 WHERE IDEQUIPO=? AND MAGNITUD=? AND FECHA IN (%2)")
                       .arg(tabla, QStringLiteral("%1")),
                   {idEquipo, magnitud}, QStringLiteral("?"), static_cast<int>(claves.size()),
                   [&](QSqlQuery& q, int& k, int i) { q.bindValue(k++, claves[i]); });
        const int columnas = static_cast<int>(columnasValor.size()) + 3;
        porBloques(QStringLiteral("INSERT INTO %1 (FECHA, IDEQUIPO, MAGNITUD, %2) VALUES %3")
                       .arg(tabla, columnasValor.join(QStringLiteral(", ")), QStringLiteral("%1")),
                   {}, QLatin1Char('(') + QStringList(columnas, QStringLiteral("?")).join(u',') + QLatin1Char(')'),
                   static_cast<int>(fechas.size()), [&](QSqlQuery& q, int& k, int i) {
                       q.bindValue(k++, fechas[i]);
                       q.bindValue(k++, idEquipo);
                       q.bindValue(k++, magnitud);
                       for (qint64 v : valores[i])
                           q.bindValue(k++, v);
                   });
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
    return reemplazar(db, QStringLiteral("CURVACARGAS"), {QStringLiteral("VALOR")}, idEquipo, magnitud, fechas,
                      valores);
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
    return reemplazar(db, QStringLiteral("ACUMULADOS"),
                      {QStringLiteral("T"), QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                       QStringLiteral("T4")},
                      idEquipo, magnitud, fechas, valores);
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
