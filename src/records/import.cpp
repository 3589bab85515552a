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

#include <optional>
#include <unordered_map>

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
    QVariant modelo() const { return valores.at(kColumnasEquipo.indexOf(QStringLiteral("MODELO"))); }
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

// A statement prepared once and run again for each record.
QSqlQuery& Preparada(std::optional<QSqlQuery>& q, QSqlDatabase db, const QString& sql)
{
    if (!q) {
        q.emplace(db);
        q->setForwardOnly(true);
        preparar(*q, sql);
    }
    return *q;
}

// The duplicate rule: a record of the program's database with the same model
// and the same description, address, client and installation name, the texts
// compared without regard to letter case in every alphabet, as the record search
// compares descriptions (a column without a value matches nothing).

// The texts that decide, in the order the queries below read them.
const QStringList kDecisivas = {QStringLiteral("DESCRIPCION"), QStringLiteral("DIRECCION"), QStringLiteral("CLIENTE"),
                                QStringLiteral("NOMBRE")};

// The texts of `columnas` in a row of `q` against those of the source record.
bool MismosTextos(const QSqlQuery& q, const QStringList& columnas, const FichaOrigen& f)
{
    for (int k = 0; k < columnas.size(); ++k)
        if (q.value(k).isNull() || !core::MismoTexto(q.value(k).toString(), f.valor(columnas[k])))
            return false;
    return true;
}

// The rule asked of the database, one query over the records of the model.
bool EsDuplicadoEnBase(QSqlDatabase destino, const FichaOrigen& f)
{
    QSqlQuery q(destino);
    q.setForwardOnly(true);
    preparar(q, QStringLiteral("SELECT DESCRIPCION, DIRECCION, CLIENTE, NOMBRE FROM equipos WHERE MODELO = ? "
                               "ORDER BY IdEquipo;"));
    q.addBindValue(f.modelo());
    ejecutar(q);
    while (q.next())
        if (MismosTextos(q, kDecisivas, f))
            return true;
    comprobarLectura(q);
    return false;
}

// The model of a record when it is stored as a whole number (every record the
// program writes).
std::optional<qint64> ModeloEntero(const QVariant& v)
{
    if (v.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return v.toLongLong();
}

// A whole-number model and a description as the rule compares them, reduced to
// a number: the description's UTF-16 units each folded as Qt's comparison
// without letter case folds them (ASCII letters to lower case, a low surrogate
// after a high one as their code point), so descriptions that MismoTexto finds
// equal give the same number. Equal numbers are only candidates.
quint64 ClaveModeloDescripcion(qint64 modelo, const QString& descripcion)
{
    // FNV-1a over the model and the folded units, a unit at a time.
    constexpr quint64 kPrimo = 1099511628211ULL;
    quint64 h = (14695981039346656037ULL ^ static_cast<quint64>(modelo)) * kPrimo;
    char32_t anterior = 0;
    for (const QChar c : descripcion) {
        char32_t u = c.unicode();
        if (u < 0x80) {
            if (u >= U'A' && u <= U'Z')
                u += U'a' - U'A';
        } else {
            if (QChar::isLowSurrogate(u) && QChar::isHighSurrogate(anterior))
                u = QChar::surrogateToUcs4(static_cast<char16_t>(anterior), static_cast<char16_t>(u));
            u = QChar::toCaseFolded(u);
        }
        anterior = c.unicode();
        h = (h ^ u) * kPrimo;
    }
    return h;
}

// The duplicate rule over the program's database, its records read once and
// kept up to date with the records the import adds. A record whose model is a
// whole number is looked up by model and description in memory, and only the
// records found there are read again and compared column by column. Any other
// model value is left to the database to compare as it would
// (EsDuplicadoEnBase); once such a record is added, every later lookup asks the
// database.
class FichasExistentes {
public:
    explicit FichasExistentes(QSqlDatabase destino) : destino_(destino)
    {
        QSqlQuery q(destino);
        q.setForwardOnly(true);
        preparar(q, QStringLiteral("SELECT IdEquipo, MODELO, DESCRIPCION FROM equipos WHERE DESCRIPCION IS NOT NULL;"));
        ejecutar(q);
        while (q.next())
            if (const std::optional<qint64> modelo = ModeloEntero(q.value(1)))
                ids_.emplace(ClaveModeloDescripcion(*modelo, q.value(2).toString()), q.value(0).toLongLong());
        comprobarLectura(q);
    }

    bool Contiene(const FichaOrigen& f)
    {
        const std::optional<qint64> modelo = ModeloEntero(f.modelo());
        if (!modelo || enBase_)
            return EsDuplicadoEnBase(destino_, f);
        const auto [desde, hasta] = ids_.equal_range(ClaveModeloDescripcion(*modelo, f.descripcion()));
        for (auto it = desde; it != hasta; ++it)
            if (Igual(it->second, f))
                return true;
        return false;
    }

    void Anadir(const FichaOrigen& f, const QVariant& idNuevo)
    {
        if (const std::optional<qint64> modelo = ModeloEntero(f.modelo()))
            ids_.emplace(ClaveModeloDescripcion(*modelo, f.descripcion()), idNuevo.toLongLong());
        else
            enBase_ = true;
    }

private:
    // The four texts of record `id` against the source record's.
    bool Igual(qint64 id, const FichaOrigen& f)
    {
        QSqlQuery& q = Preparada(
            fila_, destino_,
            QStringLiteral("SELECT DESCRIPCION, DIRECCION, CLIENTE, NOMBRE FROM equipos WHERE IdEquipo = ?;"));
        q.bindValue(0, id);
        ejecutar(q);
        const bool igual = q.next() && MismosTextos(q, kDecisivas, f);
        comprobarLectura(q);
        q.finish();
        return igual;
    }

    QSqlDatabase destino_;
    std::unordered_multimap<quint64, qint64> ids_;  // record ids by model and description
    std::optional<QSqlQuery> fila_;
    bool enBase_ = false;
};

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

// The savepoint of one record inside the import's transaction, its statements
// prepared once for the whole import.
class PuntoFicha {
public:
    explicit PuntoFicha(QSqlDatabase db) : db_(db) {}

    void Abrir() { ejecutar(Preparada(abrir_, db_, QStringLiteral("SAVEPOINT quelvo_importacion_ficha;"))); }
    // Keeps the record; when that fails, nothing of it is kept.
    void Guardar()
    {
        QSqlQuery& soltar = Preparada(soltar_, db_, QStringLiteral("RELEASE SAVEPOINT quelvo_importacion_ficha;"));
        if (!soltar.exec()) {
            const QSqlError error = soltar.lastError();
            Deshacer();
            fallar(error);
        }
    }
    // Leaves the record out.
    void Deshacer()
    {
        QSqlQuery(QStringLiteral("ROLLBACK TO SAVEPOINT quelvo_importacion_ficha;"), db_);
        QSqlQuery(QStringLiteral("RELEASE SAVEPOINT quelvo_importacion_ficha;"), db_);
    }

private:
    QSqlDatabase db_;
    std::optional<QSqlQuery> abrir_, soltar_;
};

// The statements of one table of readings: read a source record's rows, add
// one row to the program's database.
struct SentenciasLecturas {
    explicit SentenciasLecturas(const TablaLecturas& t)
        : tabla(t),
          columnas(QStringList{QStringLiteral("FECHA"), QStringLiteral("IDEQUIPO"), QStringLiteral("MAGNITUD")} +
                   t.valores)
    {
        const QString lista = columnas.join(QStringLiteral(", "));
        sqlLeer = QStringLiteral("SELECT %1 FROM %2 WHERE IDEQUIPO = ?;").arg(lista, t.tabla);
        sqlAlta = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                      .arg(t.tabla, lista, QStringList(columnas.size(), QStringLiteral("?")).join(u','));
    }

    const TablaLecturas& tabla;
    QStringList columnas;
    QString sqlLeer, sqlAlta;
    std::optional<QSqlQuery> leer, alta;
};

// The copy of records from the source into the program's database. Each
// statement is prepared where the copy of the first record needs it (so a
// missing table fails at the same stage) and run again for every record after.
class Copia {
public:
    Copia(QSqlDatabase fuente, QSqlDatabase destino)
        : fuente_(fuente),
          destino_(destino),
          punto_(destino),
          sqlAltaEquipo_(QStringLiteral("INSERT INTO equipos (") + kColumnasEquipo.join(QStringLiteral(", ")) +
                         QStringLiteral(") VALUES (") +
                         QStringList(kColumnasEquipo.size(), QStringLiteral("?")).join(u',') + QStringLiteral(");"))
    {}

    // The record with its stored energies and load curves in a savepoint of its
    // own: a failure leaves none of it. Answers the record's new id.
    QVariant CopiarFicha(const FichaOrigen& f, QString& etapa)
    {
        punto_.Abrir();
        try {
            etapa = core::TextoIdioma(564) + QLatin1Char(' ') + f.descripcion();
            const QVariant idNuevo = AnadirEquipo(f);
            etapa = core::TextoIdioma(565);
            CopiarLecturas(energias_, f, idNuevo, etapa);
            etapa = core::TextoIdioma(567);
            CopiarLecturas(curvas_, f, idNuevo, etapa);
            punto_.Guardar();
            return idNuevo;
        } catch (const FalloImportacion&) {
            punto_.Deshacer();
            throw;
        }
    }

private:
    QVariant AnadirEquipo(const FichaOrigen& f)
    {
        QSqlQuery& alta = Preparada(altaEquipo_, destino_, sqlAltaEquipo_);
        for (int k = 0; k < f.valores.size(); ++k)
            alta.bindValue(k, f.valores.at(k));
        ejecutar(alta);
        const QVariant idNuevo = alta.lastInsertId();
        if (!idNuevo.isValid())
            fallar(QStringLiteral("no id"));
        return idNuevo;
    }

    // Copies the rows of one source record to the new record's id; the other
    // columns as they stand.
    void CopiarLecturas(SentenciasLecturas& s, const FichaOrigen& f, const QVariant& idNuevo, QString& etapa)
    {
        QSqlQuery& leer = Preparada(s.leer, fuente_, s.sqlLeer);
        leer.bindValue(0, f.id);
        ejecutar(leer);
        QSqlQuery& alta = Preparada(s.alta, destino_, s.sqlAlta);
        bool primera = true;
        while (leer.next()) {
            if (primera)
                etapa = core::TextoIdioma(s.tabla.etapaFilas) + QLatin1Char(' ') + f.descripcion();
            primera = false;
            for (int k = 0; k < s.columnas.size(); ++k) {
                if (s.columnas[k] == QLatin1String("IDEQUIPO"))
                    alta.bindValue(k, idNuevo);
                else if (s.columnas[k] == s.tabla.comoTexto)
                    alta.bindValue(k, textoONada(leer.value(k)));
                else
                    alta.bindValue(k, leer.value(k));
            }
            ejecutar(alta);
        }
        comprobarLectura(leer);
        leer.finish();
    }

    QSqlDatabase fuente_;
    QSqlDatabase destino_;
    PuntoFicha punto_;
    QString sqlAltaEquipo_;
    std::optional<QSqlQuery> altaEquipo_;
    SentenciasLecturas energias_{kEnergias};
    SentenciasLecturas curvas_{kCurvas};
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
        r.etapa = core::TextoIdioma(563) + QStringLiteral("0");
        QSqlQuery equipos = LeerEquipos(origen.db());
        r.etapa = core::TextoIdioma(563);
        // One transaction for the whole import, one savepoint per record in it.
        core::Transaccion todo(destino);
        if (!todo.iniciada())
            throw FalloImportacion{todo.error()};
        try {
            std::optional<FichasExistentes> existentes;  // read at the first source record
            Copia copia(origen.db(), destino);
            while (equipos.next()) {
                r.conFilas = true;
                const FichaOrigen f = LeerFicha(equipos);
                if (!existentes)
                    existentes.emplace(destino);
                if (existentes->Contiene(f)) {
                    r.duplicado = true;
                    if (duplicado)
                        duplicado(f.descripcion());
                    continue;
                }
                existentes->Anadir(f, copia.CopiarFicha(f, r.etapa));
                ++r.importados;
            }
            comprobarLectura(equipos);
        } catch (const FalloImportacion& f) {
            // The failing record is left out; the records before it are kept.
            r.fallo = f.error;
        }
        if (!todo.commit()) {
            // Nothing was kept.
            if (!r.fallo)
                r.fallo = todo.error();
            r.importados = 0;
        }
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
