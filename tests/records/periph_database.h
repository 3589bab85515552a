#pragma once
// Builds an equipment database file from the delivered schema and rows, for the
// tests of the import and the command-line mode.
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace quelvo::test {

inline QString leerSqlEntregado(const QString& nombre)
{
    QFile f(qEnvironmentVariable("QUELVO_SOURCE_DIR") + QStringLiteral("/data/") + nombre);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lineas;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (!l.trimmed().startsWith(QLatin1String("--")))
            lineas << l;
    return lineas.join(QLatin1Char('\n'));
}

// Creates the file with the delivered schema (and the delivered rows when
// `semilla` holds). Returns the error text, empty on success.
inline QString crearBaseDatosEquipos(const QString& fichero, bool semilla = true)
{
    QString error;
    const QString conexion = QStringLiteral("periph_crear_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
        db.setDatabaseName(fichero);
        if (!db.open())
            return db.lastError().text();
        QString sql = leerSqlEntregado(QStringLiteral("schema.sql"));
        if (semilla)
            sql += QLatin1Char('\n') + leerSqlEntregado(QStringLiteral("seed.sql"));
        if (sql.trimmed().isEmpty())
            error = QStringLiteral("schema not found");
        for (const QString& sentencia : sql.split(QLatin1Char(';'))) {
            if (sentencia.trimmed().isEmpty() || !error.isEmpty())
                continue;
            QSqlQuery q(db);
            if (!q.exec(sentencia))
                error = q.lastError().text() + QStringLiteral(": ") + sentencia;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conexion);
    return error;
}

}  // namespace quelvo::test
