#include "records/import.h"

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

// A failure of a step: the import stops and names its stage.
struct FalloImportacion {
    core::ErrorBaseDatos error;
};

[[noreturn]] void fallar(const QSqlError& e) { throw FalloImportacion{core::ErrorDe(e)}; }
[[noreturn]] void fallar(const QString& motivo) { throw FalloImportacion{core::ErrorBaseDatos{QString(), motivo}}; }

QString textoONada(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

void ejecutar(QSqlQuery& q)
{
    if (!q.exec())
        fallar(q.lastError());
}

void preparar(QSqlQuery& q, const QString& sql)
{
    if (!q.prepare(sql))
        fallar(q.lastError());
}

// A query read to its end: a read that stopped on an error fails.
void comprobarLectura(const QSqlQuery& q)
{
    if (q.lastError().isValid())
        fallar(q.lastError());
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
            fallar(QStringLiteral("no file"));
        QSqlDatabase d = db();
        if (!d.open())
            fallar(d.lastError());
        // SQLite opens any file lazily: reading its catalogue shows whether it is
        // a database at all.
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next())
            fallar(q.lastError());
    }

private:
    QString nombre_;
};

// The columns of a source record, in the order the copy writes them.
const QStringList kColumnasEquipo = {
    QStringLiteral("DESCRIPCION"), QStringLiteral("DIRECCION"), QStringLiteral("MODELO"),   QStringLiteral("CONEXION"),
    QStringLiteral("PUERTO"),      QStringLiteral("IP"),        QStringLiteral("SETPORT"),  QStringLiteral("TELEFONO"),
    QStringLiteral("RELACION"),    QStringLiteral("CLIENTE"),   QStringLiteral("NOMBRE"),   QStringLiteral("L1"),
    QStringLiteral("L2"),          QStringLiteral("L3"),
};
// The text columns: a missing value is copied as an empty text.
const QStringList kTextosEquipo = {
    QStringLiteral("DESCRIPCION"), QStringLiteral("DIRECCION"), QStringLiteral("IP"), QStringLiteral("TELEFONO"),
    QStringLiteral("CLIENTE"),     QStringLiteral("NOMBRE"),    QStringLiteral("L1"), QStringLiteral("L2"),
    QStringLiteral("L3"),
};

// One source record: its id and the values of kColumnasEquipo.
struct FichaOrigen {
    QVariant id;
    QVariantList valores;
    QString valor(const QString& columna) const { return textoONada(valores.at(kColumnasEquipo.indexOf(columna))); }
    QString descripcion() const { return valor(QStringLiteral("DESCRIPCION")); }
};

QSqlQuery LeerEquipos(QSqlDatabase fuente)
{
    QSqlQuery q(fuente);
    q.setForwardOnly(true);
    preparar(q, QStringLiteral("SELECT IdEquipo, ") + kColumnasEquipo.join(QStringLiteral(", ")) +
                    QStringLiteral(" FROM equipos ORDER BY IdEquipo;"));
    ejecutar(q);
    return q;
}

FichaOrigen LeerFicha(const QSqlQuery& q)
{
    FichaOrigen f;
    f.id = q.value(0);
    for (int k = 0; k < kColumnasEquipo.size(); ++k) {
        const QVariant v = q.value(k + 1);
        f.valores << (kTextosEquipo.contains(kColumnasEquipo[k]) ? QVariant(textoONada(v)) : v);
    }
    if (q.value(1).isNull())
        fallar(QStringLiteral("DESCRIPCION is null"));
    if (q.value(1 + kColumnasEquipo.indexOf(QStringLiteral("MODELO"))).isNull())
        fallar(QStringLiteral("MODELO is null"));
    return f;
}

// The duplicate rule: a record of the program's database with the same model
// and the same description, address, client and installation name, the texts
// compared without regard to letter case in every alphabet, as the record search
// compares descriptions (a column without a value matches nothing).
bool EsDuplicado(QSqlDatabase destino, const FichaOrigen& f)
{
    QSqlQuery q(destino);
    q.setForwardOnly(true);
    preparar(q, QStringLiteral("SELECT DESCRIPCION, DIRECCION, CLIENTE, NOMBRE FROM equipos WHERE MODELO = ? "
                               "ORDER BY IdEquipo;"));
    q.addBindValue(f.valores.at(kColumnasEquipo.indexOf(QStringLiteral("MODELO"))));
    ejecutar(q);
    const QStringList decisivas = {QStringLiteral("DESCRIPCION"), QStringLiteral("DIRECCION"),
                                   QStringLiteral("CLIENTE"), QStringLiteral("NOMBRE")};
    while (q.next()) {
        bool igual = true;
        for (int k = 0; igual && k < decisivas.size(); ++k)
            igual = !q.value(k).isNull() && core::MismoTexto(q.value(k).toString(), f.valor(decisivas[k]));
        if (igual)
            return true;
    }
    comprobarLectura(q);
    return false;
}

QVariant AnadirEquipo(QSqlDatabase destino, const FichaOrigen& f)
{
    QSqlQuery alta(destino);
    preparar(alta, QStringLiteral("INSERT INTO equipos (") + kColumnasEquipo.join(QStringLiteral(", ")) +
                       QStringLiteral(") VALUES (") + QStringList(kColumnasEquipo.size(), QStringLiteral("?")).join(u',') +
                       QStringLiteral(");"));
    for (const QVariant& v : f.valores)
        alta.addBindValue(v);
    ejecutar(alta);
    const QVariant idNuevo = alta.lastInsertId();
    if (!idNuevo.isValid())
        fallar(QStringLiteral("no id"));
    return idNuevo;
}

// A table of stored readings that follows its record.
struct TablaLecturas {
    QString tabla;
    QStringList valores;  // value columns after FECHA, IDEQUIPO, MAGNITUD
    QString comoTexto;    // a value column copied as text (a missing value as an empty text)
    int etapaFilas;       // stage text once the record has rows there
};

const TablaLecturas kEnergias{QStringLiteral("ACUMULADOS"),
                              {QStringLiteral("T"), QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"),
                               QStringLiteral("T4")},
                              QStringLiteral("T"), 566};
const TablaLecturas kCurvas{QStringLiteral("CURVACARGAS"), {QStringLiteral("VALOR")}, QString(), 568};

// Copies the rows of one source record to the new record's id; the other
// columns as they stand.
void CopiarLecturas(const TablaLecturas& t, QSqlDatabase fuente, QSqlDatabase destino, const FichaOrigen& f,
                    const QVariant& idNuevo, QString& etapa)
{
    const QStringList columnas = QStringList{QStringLiteral("FECHA"), QStringLiteral("IDEQUIPO"),
                                             QStringLiteral("MAGNITUD")} + t.valores;
    const QString lista = columnas.join(QStringLiteral(", "));
    QSqlQuery leer(fuente);
    leer.setForwardOnly(true);
    preparar(leer, QStringLiteral("SELECT %1 FROM %2 WHERE IDEQUIPO = ?;").arg(lista, t.tabla));
    leer.addBindValue(f.id);
    ejecutar(leer);
    QSqlQuery alta(destino);
    preparar(alta, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                       .arg(t.tabla, lista, QStringList(columnas.size(), QStringLiteral("?")).join(u',')));
    bool primera = true;
    while (leer.next()) {
        if (primera)
            etapa = core::TextoIdioma(t.etapaFilas) + QLatin1Char(' ') + f.descripcion();
        primera = false;
        for (int k = 0; k < columnas.size(); ++k) {
            if (columnas[k] == QLatin1String("IDEQUIPO"))
                alta.addBindValue(idNuevo);
            else if (columnas[k] == t.comoTexto)
                alta.addBindValue(textoONada(leer.value(k)));
            else
                alta.addBindValue(leer.value(k));
        }
        ejecutar(alta);
    }
    comprobarLectura(leer);
}

// The record with its stored energies and load curves, all or nothing.
void CopiarFicha(QSqlDatabase fuente, QSqlDatabase destino, const FichaOrigen& f, QString& etapa)
{
    core::Transaccion t(destino);
    if (!t.iniciada())
        throw FalloImportacion{t.error()};
    etapa = core::TextoIdioma(564) + QLatin1Char(' ') + f.descripcion();
    const QVariant idNuevo = AnadirEquipo(destino, f);
    etapa = core::TextoIdioma(565);
    CopiarLecturas(kEnergias, fuente, destino, f, idNuevo, etapa);
    etapa = core::TextoIdioma(567);
    CopiarLecturas(kCurvas, fuente, destino, f, idNuevo, etapa);
    if (!t.commit())
        throw FalloImportacion{t.error()};
}

}  // namespace

ResultadoImportacion ImportarFichasDesde(const QString& fichero, QSqlDatabase destino,
                                         const std::function<void(const QString&)>& duplicado)
{
    ResultadoImportacion r;
    r.etapa = core::TextoIdioma(562);
    Origen origen(fichero);
    try {
        origen.abrir(fichero);
        r.etapa = core::TextoIdioma(563) + QStringLiteral("0");
        QSqlQuery equipos = LeerEquipos(origen.db());
        r.etapa = core::TextoIdioma(563);
        while (equipos.next()) {
            r.conFilas = true;
            const FichaOrigen f = LeerFicha(equipos);
            if (EsDuplicado(destino, f)) {
                r.duplicado = true;
                if (duplicado)
                    duplicado(f.descripcion());
                continue;
            }
            CopiarFicha(origen.db(), destino, f, r.etapa);
            ++r.importados;
        }
        comprobarLectura(equipos);
    } catch (const FalloImportacion& f) {
        r.fallo = f.error;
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
