#include "records/import.h"

#include "core/database.h"
#include "core/file_dialog.h"
#include "core/language.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "records/main_window.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace quelvo::records {

namespace {

// A failure of a statement: the import stops and names its stage.
struct FalloImportacion {
    QString detalle;
};

QString textoONada(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

void ejecutar(QSqlQuery& q)
{
    if (!q.exec())
        throw FalloImportacion{q.lastError().text()};
}

void preparar(QSqlQuery& q, const QString& sql)
{
    if (!q.prepare(sql))
        throw FalloImportacion{q.lastError().text()};
}

// A connection to the source file, read-only, removed when the import ends.
class Origen {
public:
    explicit Origen(const QString& fichero)
        : nombre_(QStringLiteral("quelvo_import_") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre_);
        db.setDatabaseName(fichero);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    }
    ~Origen()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(nombre_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(nombre_);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(nombre_, false); }

    void abrir(const QString& fichero)
    {
        if (!QFileInfo(fichero).isFile())
            throw FalloImportacion{QStringLiteral("no file")};
        QSqlDatabase d = db();
        if (!d.open())
            throw FalloImportacion{d.lastError().text()};
        // SQLite opens any file lazily: reading its catalogue shows whether it is
        // a database at all.
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next())
            throw FalloImportacion{q.lastError().text()};
    }

private:
    QString nombre_;
};

}  // namespace

ResultadoImportacion ImportarFichasDesde(const QString& fichero, QSqlDatabase destino,
                                         const std::function<void(const QString&)>& duplicado)
{
    ResultadoImportacion r;
    r.etapa = core::TextoIdioma(562);
    Origen origen(fichero);
    try {
        origen.abrir(fichero);
        QSqlDatabase fuente = origen.db();

        r.etapa = core::TextoIdioma(563) + QStringLiteral("0");
        QSqlQuery equipos(fuente);
        equipos.setForwardOnly(true);
        preparar(equipos, QStringLiteral("SELECT IdEquipo, DESCRIPCION, DIRECCION, MODELO, CONEXION, PUERTO, IP, "
                                         "SETPORT, TELEFONO, RELACION, CLIENTE, NOMBRE, L1, L2, L3 "
                                         "FROM equipos ORDER BY IdEquipo;"));
        ejecutar(equipos);
        r.etapa = core::TextoIdioma(563);

        while (equipos.next()) {
            r.conFilas = true;
            const QVariant idOrigen = equipos.value(0);
            const QVariant descripcionValor = equipos.value(1);
            const QVariant modelo = equipos.value(3);
            if (descripcionValor.isNull())
                throw FalloImportacion{QStringLiteral("DESCRIPCION is null")};
            if (modelo.isNull())
                throw FalloImportacion{QStringLiteral("MODELO is null")};
            const QString descripcion = descripcionValor.toString();
            const QString direccion = textoONada(equipos.value(2));
            const QString cliente = textoONada(equipos.value(10));
            const QString nombre = textoONada(equipos.value(11));

            // Duplicate rule: five columns decide, text without regard to case.
            QSqlQuery existe(destino);
            preparar(existe, QStringLiteral("SELECT IdEquipo FROM equipos WHERE DESCRIPCION = ? COLLATE NOCASE "
                                            "AND DIRECCION = ? COLLATE NOCASE AND MODELO = ? "
                                            "AND CLIENTE = ? COLLATE NOCASE AND NOMBRE = ? COLLATE NOCASE "
                                            "ORDER BY IdEquipo;"));
            existe.addBindValue(descripcion);
            existe.addBindValue(direccion);
            existe.addBindValue(modelo);
            existe.addBindValue(cliente);
            existe.addBindValue(nombre);
            ejecutar(existe);
            if (existe.next()) {
                r.duplicado = true;
                if (duplicado)
                    duplicado(descripcion);
                continue;
            }

            // The record and its stored rows, all or nothing.
            core::Transaccion t(destino);
            if (!t.iniciada())
                throw FalloImportacion{destino.lastError().text()};
            r.etapa = core::TextoIdioma(564) + QLatin1Char(' ') + descripcion;
            QSqlQuery alta(destino);
            preparar(alta, QStringLiteral("INSERT INTO equipos (DESCRIPCION, DIRECCION, MODELO, CONEXION, PUERTO, IP, "
                                          "SETPORT, TELEFONO, RELACION, CLIENTE, NOMBRE, L1, L2, L3) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"));
            alta.addBindValue(descripcion);
            alta.addBindValue(direccion);
            alta.addBindValue(modelo);
            alta.addBindValue(equipos.value(4));
            alta.addBindValue(equipos.value(5));
            alta.addBindValue(textoONada(equipos.value(6)));
            alta.addBindValue(equipos.value(7));
            alta.addBindValue(textoONada(equipos.value(8)));
            alta.addBindValue(equipos.value(9));
            alta.addBindValue(cliente);
            alta.addBindValue(nombre);
            alta.addBindValue(textoONada(equipos.value(12)));
            alta.addBindValue(textoONada(equipos.value(13)));
            alta.addBindValue(textoONada(equipos.value(14)));
            ejecutar(alta);
            const QVariant idNuevo = alta.lastInsertId();
            if (!idNuevo.isValid())
                throw FalloImportacion{QStringLiteral("no id")};
            r.etapa = core::TextoIdioma(565);

            QSqlQuery energias(fuente);
            energias.setForwardOnly(true);
            preparar(energias, QStringLiteral("SELECT FECHA, IDEQUIPO, MAGNITUD, T, T1, T2, T3, T4 FROM ACUMULADOS "
                                              "WHERE IDEQUIPO = ?;"));
            energias.addBindValue(idOrigen);
            ejecutar(energias);
            bool primera = true;
            QSqlQuery altaEnergia(destino);
            preparar(altaEnergia, QStringLiteral("INSERT INTO ACUMULADOS (FECHA, IDEQUIPO, MAGNITUD, T, T1, T2, T3, T4) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?);"));
            while (energias.next()) {
                if (primera) {
                    r.etapa = core::TextoIdioma(566) + QLatin1Char(' ') + descripcion;
                    primera = false;
                }
                altaEnergia.addBindValue(energias.value(0));
                altaEnergia.addBindValue(idNuevo);
                altaEnergia.addBindValue(energias.value(2));
                altaEnergia.addBindValue(textoONada(energias.value(3)));
                for (int k = 4; k <= 7; ++k)
                    altaEnergia.addBindValue(energias.value(k));
                ejecutar(altaEnergia);
            }
            if (energias.lastError().isValid())
                throw FalloImportacion{energias.lastError().text()};
            r.etapa = core::TextoIdioma(567);

            QSqlQuery curvas(fuente);
            curvas.setForwardOnly(true);
            preparar(curvas, QStringLiteral("SELECT FECHA, IDEQUIPO, MAGNITUD, VALOR FROM CURVACARGAS WHERE IDEQUIPO = ?;"));
            curvas.addBindValue(idOrigen);
            ejecutar(curvas);
            primera = true;
            QSqlQuery altaCurva(destino);
            preparar(altaCurva, QStringLiteral("INSERT INTO CURVACARGAS (FECHA, IDEQUIPO, MAGNITUD, VALOR) "
                                               "VALUES (?, ?, ?, ?);"));
            while (curvas.next()) {
                if (primera) {
                    r.etapa = core::TextoIdioma(568) + QLatin1Char(' ') + descripcion;
                    primera = false;
                }
                altaCurva.addBindValue(curvas.value(0));
                altaCurva.addBindValue(idNuevo);
                altaCurva.addBindValue(curvas.value(2));
                altaCurva.addBindValue(curvas.value(3));
                ejecutar(altaCurva);
            }
            if (curvas.lastError().isValid())
                throw FalloImportacion{curvas.lastError().text()};
            if (!t.commit())
                throw FalloImportacion{destino.lastError().text()};
            ++r.importados;
        }
        if (equipos.lastError().isValid())
            throw FalloImportacion{equipos.lastError().text()};
    } catch (const FalloImportacion& f) {
        r.fallo = true;
        r.detalle = f.detalle;
    }
    return r;
}

void ImportarFichas(FrmFichas* ventana)
{
    int filtro = 1;
    const QString fichero = core::DialogoFichero(core::kDialogoAbrirBaseDatos, filtro, ventana);
    if (fichero.isEmpty())
        return;

    const QString titulo = QCoreApplication::applicationName();
    core::BaseDatosEquipos& base = ventana ? ventana->Base() : core::baseDatos();
    const ResultadoImportacion r =
        ImportarFichasDesde(fichero, base.db(), [&](const QString& descripcion) {
            platform::showMessage(platform::BoxIcon::Warning, titulo,
                                  descripcion + QLatin1Char(' ') + core::TextoIdioma(571), ventana);
        });
    if (r.fallo) {
        platform::showMessage(platform::BoxIcon::Critical, titulo, core::TextoIdioma(570) + QLatin1Char(' ') + r.etapa,
                              ventana);
    } else if (r.conFilas) {
        platform::showMessage(r.duplicado ? platform::BoxIcon::Critical : platform::BoxIcon::Information, titulo,
                              core::TextoIdioma(569) + QStringLiteral(": ") + QString::number(r.importados), ventana);
    }

    // Reload, also after a failure.
    base.CargarEquipos();
    platform::processEvents();
    if (ventana) {
        ventana->ListView1Anadir();
        platform::processEvents();
        const QString primera = ventana->IdPrimeraFila();
        if (!primera.isEmpty())
            ventana->MostrarFicha(primera);
    }
}

}  // namespace quelvo::records
