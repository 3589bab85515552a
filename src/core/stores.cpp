#include "core/stores.h"

#include "core/database.h"
#include "core/numbers.h"
#include "platform/clock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace quelvo::core {
namespace {

double valorListado(const QString& texto)
{
    return ValorNumerico(texto);
}

qint64 entero(double v)
{
    return static_cast<qint64>(std::llround(v));
}

// The whole number a listed text stands for. Sample words and times are plain
// digits, read here directly; anything else goes through the general reading.
qint64 enteroListado(const QString& texto)
{
    const int n = static_cast<int>(texto.size());
    if (n == 0 || n > 18)
        return entero(valorListado(texto));
    qint64 v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = texto[i].unicode();
        if (c < u'0' || c > u'9')
            return entero(valorListado(texto));
        v = v * 10 + (c - u'0');
    }
    return v;
}

// Rows added per INSERT statement: fewer statements, well below the limit of
// bound values per statement.
constexpr int kFilasPorSentencia = 100;

// Deletes the range [desde, hasta] of one meter and code and adds the new rows in
// one transaction. filas gives, per row, FECHA and the value columns.
bool reemplazar(QSqlDatabase& db, const QString& tabla, const QStringList& columnasValor, qint64 idEquipo,
                int magnitud, qint64 desde, qint64 hasta, const QVector<qint64>& fechas,
                const QVector<QVector<qint64>>& valores)
{
    // A savepoint: the store is all or nothing, also inside a caller's transaction.
    Transaccion transaccion(db);
    if (!transaccion.iniciada())
        return false;
    bool bien = true;
    {
        QSqlQuery borrar(db);
        bien = borrar.prepare(QStringLiteral("DELETE FROM %1 WHERE IDEQUIPO=? AND FECHA>=? AND FECHA<=? AND MAGNITUD=?")
                                  .arg(tabla));
        if (bien) {
            borrar.addBindValue(idEquipo);
            borrar.addBindValue(desde);
            borrar.addBindValue(hasta);
            borrar.addBindValue(magnitud);
            bien = borrar.exec();
        }
        // Several rows per statement, each statement prepared once and reused.
        const int columnas = static_cast<int>(columnasValor.size()) + 3;
        const QString fila = QLatin1Char('(') + QStringList(columnas, QStringLiteral("?")).join(u',') + QLatin1Char(')');
        auto preparar = [&](QSqlQuery& q, int filas) {
            return q.prepare(QStringLiteral("INSERT INTO %1 (FECHA, IDEQUIPO, MAGNITUD, %2) VALUES %3")
                                 .arg(tabla, columnasValor.join(QStringLiteral(", ")),
                                      QStringList(filas, fila).join(u',')));
        };
        QSqlQuery lleno(db);
        QSqlQuery resto(db);
        const int total = static_cast<int>(fechas.size());
        const int restantes = total % kFilasPorSentencia;
        if (bien && total >= kFilasPorSentencia)
            bien = preparar(lleno, kFilasPorSentencia);
        if (bien && restantes > 0)
            bien = preparar(resto, restantes);
        for (int inicio = 0; bien && inicio < total; inicio += kFilasPorSentencia) {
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
            bien = q.exec();
        }
    }
    if (bien)
        bien = transaccion.commit();
    else
        transaccion.rollback();
    // The tables changed: let waiting events (the local XML service among them) run.
    platform::processEvents();
    platform::processEvents();
    return bien;
}

bool guardarCurva(QSqlDatabase db, qint64 idEquipo, int magnitud, const QVector<MuestraCurva>& muestras)
{
    if (muestras.isEmpty())
        return true;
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

bool GuardarAcumulados(QSqlDatabase db, qint64 idEquipo, int magnitud, const QVector<FilaAcumulados>& filas)
{
    if (filas.isEmpty())
        return true;
    QVector<qint64> fechas;
    QVector<QVector<qint64>> valores;
    for (const auto& f : filas) {
        fechas.push_back(enteroListado(f.mes));
        QVector<qint64> v;
        for (const auto& t : f.valores)
            v.push_back(entero(valorListado(t) * 10.0));
        valores.push_back(v);
    }
    const auto [menor, mayor] = std::minmax_element(fechas.cbegin(), fechas.cend());
    return reemplazar(db, QStringLiteral("ACUMULADOS"),
                      {QStringLiteral("T"), QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                       QStringLiteral("T4")},
                      idEquipo, magnitud, *menor, *mayor, fechas, valores);
}

bool GuardarCurvaCargas(QSqlDatabase db, qint64 idEquipo, int magnitud, const QVector<MuestraCurva>& muestras)
{
    return guardarCurva(db, idEquipo, magnitud, muestras);
}

bool GuardarCurvaCargas3x1(QSqlDatabase db, qint64 idEquipo, int linea, const QVector<MuestraCurva>& muestras)
{
    return guardarCurva(db, idEquipo, linea, muestras);
}

bool GuardarAcumulados(int magnitud, const QVector<FilaAcumulados>& filas)
{
    return GuardarAcumulados(baseDatos().db(), IdEquipoSeleccionado(), magnitud, filas);
}

bool GuardarCurvaCargas(int magnitud, const QVector<MuestraCurva>& muestras)
{
    return GuardarCurvaCargas(baseDatos().db(), IdEquipoSeleccionado(), magnitud, muestras);
}

bool GuardarCurvaCargas3x1(int linea, const QVector<MuestraCurva>& muestras)
{
    return GuardarCurvaCargas3x1(baseDatos().db(), IdEquipoSeleccionado(), linea, muestras);
}

}  // namespace quelvo::core
