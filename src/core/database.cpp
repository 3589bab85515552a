#include "core/database.h"

#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <limits>

namespace quelvo::core {
namespace {

// A fixed-width text field: a longer value is cut at its width.
QString cortar(const QString& texto, int ancho)
{
    return texto.size() > ancho ? texto.left(ancho) : texto;
}

QString texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// A number column: no value or no number reads as `porDefecto`.
qint64 numero(const QVariant& v, qint64 porDefecto)
{
    if (v.isNull())
        return porDefecto;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : porDefecto;
}

int numero16(const QVariant& v)
{
    const qint64 n = numero(v, 0);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(n);
}

qint32 puerto(const QVariant& v)
{
    const qint64 n = numero(v, kPuertoPorDefecto);
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return kPuertoPorDefecto;
    return static_cast<qint32>(n);
}

// A reason of the program's own, without an error number.
ErrorBaseDatos motivo(const QString& texto) { return ErrorBaseDatos{QString(), texto}; }

ResultadoEquipo falloEquipo(const ErrorBaseDatos& e) { return ResultadoEquipo{0, e}; }

// Two rounds of pending window events after a change of the tables, so the local
// service can answer in between.
void procesarEventosDosVeces()
{
    platform::processEvents();
    platform::processEvents();
}

}  // namespace

bool MismoTexto(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

ErrorBaseDatos ErrorDe(const QSqlError& e)
{
    // The engine's number and text; the driver's when the engine gave none.
    ErrorBaseDatos r;
    r.numero = e.nativeErrorCode();
    if (r.numero.isEmpty())
        r.numero = QString::number(static_cast<int>(e.type()));
    r.texto = e.databaseText();
    if (r.texto.isEmpty())
        r.texto = e.text();
    return r;
}

namespace {

// The engine's errors that come from its files (its primary code, the low byte
// of the number).
bool ErrorDeFichero(const ErrorBaseDatos& e)
{
    bool ok = false;
    const int primario = e.numero.toInt(&ok) & 0xff;
    return ok && (primario == SQLITE_IOERR || primario == SQLITE_CANTOPEN || primario == SQLITE_READONLY ||
                  primario == SQLITE_PERM || primario == SQLITE_FULL);
}

// The files the engine opens for the database `base`: the database itself and
// the journals it keeps beside it (the rollback journal; the write-ahead log and
// its index, which a database file left in WAL mode makes it open).
QStringList FicherosDelMotor(const QString& base)
{
    return {base, base + QStringLiteral("-journal"), base + QStringLiteral("-wal"), base + QStringLiteral("-shm")};
}

// In a folder others may write, a link at the name of one of the engine's files
// (planted by another user, to make this one's program write where it leads):
// the link named, with the system's words for a link refused, in brackets. The
// engine itself refuses to open a journal through a link, but follows one at
// the database's name. Empty when there is none.
QString EnlaceEnCarpetaAjena(const QString& base)
{
    if (!platform::othersMayWrite(QFileInfo(base).absolutePath()))
        return {};
    for (const QString& f : FicherosDelMotor(base)) {
        if (QFileInfo(f).isSymLink())
            return QStringLiteral(" (") + f + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ELOOP)) +
                   QLatin1Char(')');
    }
    return {};
}

// The reason of an error of the engine's files on `db`, in brackets after its
// text: the first of the database, its journals and its folder that this user
// may not write, named, with the system's words; else the system's words for the
// engine's last failed file access.
ErrorBaseDatos ConMotivoDelSistema(ErrorBaseDatos e, sqlite3* db)
{
    if (!db || !ErrorDeFichero(e))
        return e;
    const char* nombre = sqlite3_db_filename(db, "main");
    if (nombre && *nombre) {
        const QString base = QString::fromUtf8(nombre);
        if (const QString enlace = EnlaceEnCarpetaAjena(base); !enlace.isEmpty()) {
            e.texto += enlace;
            return e;
        }
        QStringList ficheros = FicherosDelMotor(base);
        ficheros << QFileInfo(base).absolutePath();
        for (const QString& f : ficheros) {
            const QByteArray ruta = QFile::encodeName(f);
            if (::access(ruta.constData(), F_OK) == 0 && ::access(ruta.constData(), W_OK) != 0) {
                e.texto += QStringLiteral(" (") + f + QStringLiteral(": ") +
                           QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')');
                return e;
            }
        }
    }
    const int sistema = sqlite3_system_errno(db);
    if (sistema != 0 && sistema != EBADF)
        e.texto += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(sistema)) + QLatin1Char(')');
    return e;
}

}  // namespace

ErrorBaseDatos ErrorDe(const QSqlError& e, const QSqlDatabase& db)
{
    return ConMotivoDelSistema(ErrorDe(e), ManejadorSqlite(db));
}

QString TextoError(const ErrorBaseDatos& e)
{
    return e.numero.isEmpty() ? e.texto : e.numero + QLatin1Char(' ') + e.texto;
}

QString TextoConMotivo(const QString& aviso, const ErrorBaseDatos& error)
{
    return aviso + kSaltoLinea + TextoError(error);
}

std::optional<ErrorBaseDatos> EntradaNoUtilizable(const QString& fichero, FicheroBaseDatos cual)
{
    const bool elegido = cual == FicheroBaseDatos::Elegido;
    // The engine names the journals of a database reached through links after
    // the file the links lead to.
    const QString real = elegido ? QFileInfo(fichero).canonicalFilePath() : QString();
    QStringList ficheros = FicherosDelMotor(real.isEmpty() ? fichero : real);
    ficheros[0] = fichero;
    for (const QString& f : ficheros) {
        const QString fallo = elegido ? platform::pickedFileFault(f) : platform::regularFileFault(f);
        if (!fallo.isEmpty())
            return ErrorBaseDatos{QString::number(SQLITE_CANTOPEN),
                                  QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)) + QStringLiteral(" (") + f +
                                      QStringLiteral(": ") + fallo + QLatin1Char(')')};
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- Transaccion

sqlite3* ManejadorSqlite(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

ErrorBaseDatos ErrorSqlite(sqlite3* db, int rc)
{
    return ConMotivoDelSistema(ErrorBaseDatos{QString::number(rc), QString::fromUtf8(sqlite3_errmsg(db))}, db);
}

namespace {

int ejecutar(sqlite3* db, const QByteArray& sql)
{
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

}  // namespace

bool DeshacerPuntoGuardado(sqlite3* db, const QByteArray& nombre, bool exterior)
{
    // Released only once rolled back: a release alone would keep the changes.
    const bool vuelto = ejecutar(db, "ROLLBACK TO SAVEPOINT " + nombre) == SQLITE_OK;
    const bool soltado = vuelto && ejecutar(db, "RELEASE SAVEPOINT " + nombre) == SQLITE_OK;
    if (!soltado && exterior && !sqlite3_get_autocommit(db))
        ejecutar(db, "ROLLBACK");
    // Some failures make SQLite roll the whole transaction back itself: with no
    // transaction open, nothing is left either.
    return vuelto || sqlite3_get_autocommit(db);
}

Transaccion::Transaccion(QSqlDatabase db) : db_(std::move(db))
{
    static std::atomic<int> contador{0};
    nombre_ = "quelvo_sp" + QByteArray::number(++contador);
    if (!db_.isOpen()) {
        error_ = ErrorDe(db_.lastError());
        return;
    }
    manejador_ = ManejadorSqlite(db_);
    if (!manejador_) {
        error_ = motivo(QStringLiteral("la conexión no es de SQLite"));
        return;
    }
    exterior_ = sqlite3_get_autocommit(manejador_) != 0;
    const int rc = ejecutar(manejador_, "SAVEPOINT " + nombre_);
    iniciada_ = rc == SQLITE_OK;
    if (!iniciada_)
        error_ = ErrorSqlite(manejador_, rc);
}

Transaccion::~Transaccion()
{
    if (iniciada_ && !terminada_)
        rollback();
}

bool Transaccion::commit()
{
    if (!iniciada_ || terminada_)
        return false;
    const int rc = ejecutar(manejador_, "RELEASE SAVEPOINT " + nombre_);
    if (rc != SQLITE_OK) {
        // SQLite may keep the transaction open after a refused release.
        error_ = ErrorSqlite(manejador_, rc);
        rollback();
        return false;
    }
    terminada_ = true;
    return true;
}

void Transaccion::rollback()
{
    if (!iniciada_ || terminada_)
        return;
    terminada_ = true;
    DeshacerPuntoGuardado(manejador_, nombre_, exterior_);
}

// ----------------------------------------------------------- BaseDatosEquipos

BaseDatosEquipos::BaseDatosEquipos(const QString& nombreConexion) : nombreConexion_(nombreConexion) {}

BaseDatosEquipos::~BaseDatosEquipos()
{
    // The program-wide object outlives the application object; the SQL module
    // then closes its connections itself. A database already closed asks nothing
    // of the SQL module, which may be gone (an exit() during the run).
    if (QCoreApplication::instance() && !fichero_.isEmpty())
        cerrar();
}

ResultadoBaseDatos BaseDatosEquipos::abrir(const QString& fichero)
{
    cerrar();
    if (const std::optional<ErrorBaseDatos> entrada = EntradaNoUtilizable(fichero))
        return {*entrada};
    if (!QFileInfo(fichero).isFile())
        return {motivo(QStringLiteral("no existe el fichero ") + fichero)};
    ErrorBaseDatos error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombreConexion_);
        // Opened read-write without create: a missing file is never replaced by an
        // empty database.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=2000"));
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(fichero).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
        if (db.open()) {
            // The rollback journal stays beside the database between commits (its
            // header cleared at each commit): as safe as deleting it, and a commit
            // does not wait for the file system to record a file created and
            // deleted.
            QSqlQuery(QStringLiteral("PRAGMA journal_mode=PERSIST"), db);
            fichero_ = fichero;
            return {};
        }
        error = ErrorDe(db.lastError());
    }
    QSqlDatabase::removeDatabase(nombreConexion_);
    return {error};
}

void BaseDatosEquipos::cerrar()
{
    if (!QSqlDatabase::contains(nombreConexion_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(nombreConexion_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(nombreConexion_);
    fichero_.clear();
}

bool BaseDatosEquipos::abierta() const
{
    return QSqlDatabase::contains(nombreConexion_) && QSqlDatabase::database(nombreConexion_, false).isOpen();
}

QSqlDatabase BaseDatosEquipos::db() const
{
    return QSqlDatabase::database(nombreConexion_, false);
}

QString BaseDatosEquipos::CargarVelocidades()
{
    QSqlDatabase base = db();
    if (!base.isOpen())
        return TextoIdioma(19);
    QSqlQuery q(base);
    if (!q.exec(QStringLiteral("SELECT 1 FROM VELOPAR LIMIT 0")))
        return TextoIdioma(19);
    if (!q.exec(QStringLiteral("SELECT Velopar FROM VELOPAR ORDER BY id")))
        return TextoIdioma(20);
    QStringList lista{kVeloparPorDefecto};
    while (q.next())
        lista << texto(q.value(0)).trimmed();
    if (lista.size() - 1 <= 1)
        return TextoIdioma(21);
    velocidades_ = lista;
    return {};
}

QString BaseDatosEquipos::CargarModelos()
{
    QSqlDatabase base = db();
    if (!base.isOpen())
        return TextoIdioma(22);
    QSqlQuery q(base);
    if (!q.exec(QStringLiteral("SELECT 1 FROM modelosequipos LIMIT 0")))
        return TextoIdioma(22);
    if (!q.exec(QStringLiteral("SELECT IdModelo, MODELO, DESCRIPCION, PROTOCOLO, Velopar "
                               "FROM modelosequipos ORDER BY IdModelo")))
        return TextoIdioma(23);
    QVector<TipoModelo> lista;
    lista.append(TipoModelo{TextoIdioma(24), TextoIdioma(24), 0, 0});
    while (q.next()) {
        const qint64 id = numero(q.value(0), -1);
        if (id != lista.size())
            return TextoIdioma(23);  // the models must be numbered 1, 2, 3 ... without gaps
        TipoModelo m;
        m.Modelo = cortar(texto(q.value(1)), 30);
        m.Descripcion = cortar(texto(q.value(2)), 50);
        m.Protocolo = numero16(q.value(3));
        m.Velopar = numero16(q.value(4));
        lista.append(m);
    }
    if (lista.size() - 1 <= 2)
        return TextoIdioma(25);
    modelos_ = lista;
    return {};
}

QString BaseDatosEquipos::CargarEquipos()
{
    QString progreso = QStringLiteral("Apertura Tabla Equipos");
    auto fallo = [&progreso](const QSqlError& e) {
        const ErrorBaseDatos error = ErrorDe(e);
        return progreso + QStringLiteral("  ERROR:") + error.numero + QLatin1Char(' ') + error.texto;
    };
    QSqlDatabase base = db();
    if (!base.isOpen())
        return fallo(base.lastError());
    QSqlQuery q(base);
    if (!q.exec(QStringLiteral("SELECT 1 FROM equipos LIMIT 0")))
        return fallo(q.lastError());
    progreso = QStringLiteral("Lectura Datos EQUIPOSS CreateQueryDef");
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT IdEquipo, DESCRIPCION, DIRECCION, MODELO, CONEXION, PUERTO, IP, "
                                  "SETPORT, TELEFONO, CLIENTE, NOMBRE, L1, L2, L3 "
                                  "FROM equipos ORDER BY IdEquipo")))
        return fallo(q.lastError());
    progreso = QStringLiteral("Lectura Datos EQUIPOSS OpenRecordset ");
    if (!q.exec())
        return fallo(q.lastError());
    progreso = QStringLiteral("Lectura Datos EQUIPOSS");
    QVector<TipoEquipo> lista{TipoEquipo{}};
    while (q.next()) {
        const int i = lista.size();
        progreso = QStringLiteral("Lectura Datos EQUIPOSS FOR ") + QString::number(i);
        TipoEquipo e;
        e.IdEquipo = numero(q.value(0), 0);
        e.Descripcion = cortar(texto(q.value(1)), 50);
        e.Direccion = cortar(texto(q.value(2)), 30);
        e.Modelo = numero16(q.value(3));
        e.Conexion = numero16(q.value(4));
        e.Puerto = puerto(q.value(5));
        e.IP = cortar(texto(q.value(6)), 40);
        e.SetPort = numero16(q.value(7));
        e.Telefono = cortar(texto(q.value(8)), 15);
        e.Cliente = cortar(texto(q.value(9)), 50).trimmed();
        e.Nombre = cortar(texto(q.value(10)), 50);
        e.L1 = cortar(texto(q.value(11)), 30);
        e.L2 = cortar(texto(q.value(12)), 30);
        e.L3 = cortar(texto(q.value(13)), 30);
        lista.append(e);
    }
    if (q.lastError().isValid())
        return fallo(q.lastError());
    equipos_ = lista;
    return {};
}

ResultadoEquipo BaseDatosEquipos::BuscarIdEquipo(const QString& descripcion) const
{
    // Compared here rather than by the database, so letters outside ASCII match
    // whatever their case too.
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT IdEquipo, DESCRIPCION FROM equipos ORDER BY IdEquipo")))
        return falloEquipo(ErrorDe(q.lastError()));
    while (q.next()) {
        if (MismoTexto(texto(q.value(1)), descripcion))
            return {numero(q.value(0), 0), std::nullopt};
    }
    if (q.lastError().isValid())
        return falloEquipo(ErrorDe(q.lastError()));
    return {};
}

ResultadoEquipo BaseDatosEquipos::GuardarEquipo(const TipoEquipo& f)
{
    return GuardarEquipo(f.IdEquipo, f.Descripcion, f.Direccion, f.Modelo, f.Conexion, f.Puerto, f.IP, f.SetPort,
                         f.Telefono, f.Cliente, f.Nombre, f.L1, f.L2, f.L3);
}

ResultadoEquipo BaseDatosEquipos::GuardarEquipo(qint64 id, const QString& descripcion, const QString& direccion,
                                                int modelo, int conexion, qint64 puerto, const QString& ip,
                                                int setPort, const QString& telefono, const QString& cliente,
                                                const QString& nombre, const QString& l1, const QString& l2,
                                                const QString& l3)
{
    if (id < 0)
        return falloEquipo(motivo(QStringLiteral("id ") + QString::number(id)));
    QSqlDatabase base = db();
    Transaccion t(base);
    if (!t.iniciada())
        return falloEquipo(t.error());

    QSqlQuery q(base);
    if (id == 0) {
        q.prepare(QStringLiteral("INSERT INTO equipos (DESCRIPCION, DIRECCION, MODELO, CONEXION, PUERTO, IP, "
                                 "SETPORT, TELEFONO, CLIENTE, NOMBRE, L1, L2, L3) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    } else {
        q.prepare(QStringLiteral("UPDATE equipos SET DESCRIPCION=?, DIRECCION=?, MODELO=?, CONEXION=?, PUERTO=?, "
                                 "IP=?, SETPORT=?, TELEFONO=?, CLIENTE=?, NOMBRE=?, L1=?, L2=?, L3=? "
                                 "WHERE IdEquipo=?"));
    }
    // An empty text is stored as an empty text, never as a missing value.
    auto textoNoNulo = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
    q.addBindValue(textoNoNulo(descripcion));
    q.addBindValue(textoNoNulo(direccion));
    q.addBindValue(modelo);
    q.addBindValue(conexion);
    q.addBindValue(puerto);
    q.addBindValue(textoNoNulo(ip));
    q.addBindValue(setPort);
    q.addBindValue(textoNoNulo(telefono));
    q.addBindValue(textoNoNulo(cliente));
    q.addBindValue(textoNoNulo(nombre));
    q.addBindValue(textoNoNulo(l1));
    q.addBindValue(textoNoNulo(l2));
    q.addBindValue(textoNoNulo(l3));
    if (id != 0)
        q.addBindValue(id);
    if (!q.exec())
        return falloEquipo(ErrorDe(q.lastError(), base));

    qint64 resultado = id;
    if (id == 0) {
        bool ok = false;
        resultado = q.lastInsertId().toLongLong(&ok);
        if (!ok || resultado <= 0)
            return falloEquipo(motivo(QStringLiteral("sin id nuevo")));
    } else if (q.numRowsAffected() < 1) {
        return falloEquipo(motivo(QStringLiteral("no existe el equipo ") + QString::number(id)));
    }
    if (!t.commit())
        return falloEquipo(t.error());
    procesarEventosDosVeces();
    return {resultado, std::nullopt};
}

ResultadoEquipo BaseDatosEquipos::BorrarEquipo(qint64 id)
{
    if (id <= 0)
        return falloEquipo(motivo(QStringLiteral("id ") + QString::number(id)));
    QSqlDatabase base = db();
    Transaccion t(base);
    if (!t.iniciada())
        return falloEquipo(t.error());
    static const char* const kSentencias[] = {
        "DELETE FROM equipos WHERE IdEquipo=?",
        "DELETE FROM ACUMULADOS WHERE IDEQUIPO=?",
        "DELETE FROM CURVACARGAS WHERE IDEQUIPO=?",
    };
    for (const char* sql : kSentencias) {
        QSqlQuery q(base);
        q.prepare(QString::fromLatin1(sql));
        q.addBindValue(id);
        if (!q.exec())
            return falloEquipo(ErrorDe(q.lastError(), db()));  // the savepoint rolls everything back
    }
    if (!t.commit())
        return falloEquipo(t.error());
    procesarEventosDosVeces();
    return {id, std::nullopt};
}

std::optional<qint64> BaseDatosEquipos::LeerRelacion(qint64 id) const
{
    QSqlQuery q(db());
    q.prepare(QStringLiteral("SELECT RELACION FROM equipos WHERE IdEquipo=?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next() || q.value(0).isNull())
        return std::nullopt;
    return numero(q.value(0), 0);
}

ResultadoBaseDatos BaseDatosEquipos::RelacionTransformacion(qint64 id, int modelo, bool guardar, qint64 relacion)
{
    const ModeloMedidor* m = ModeloPorIndice(modelo);
    if (!m || !m->relacionEnergias)
        return {};  // only the models with a ratio in register 540 keep one
    QSqlDatabase base = db();
    QSqlQuery q(base);
    q.prepare(QStringLiteral("SELECT RELACION FROM equipos WHERE IdEquipo=?"));
    q.addBindValue(id);
    if (!q.exec())
        return {ErrorDe(q.lastError())};
    if (!q.next())
        return {};  // no such record: nothing to keep
    const QVariant guardada = q.value(0);
    q.finish();
    if (!guardar)
        return {};
    bool ok = false;
    const qint64 anterior = guardada.toLongLong(&ok);
    if (!guardada.isNull() && ok && anterior == relacion)
        return {};

    Transaccion t(base);
    QSqlQuery u(base);
    u.prepare(QStringLiteral("UPDATE equipos SET RELACION=? WHERE IdEquipo=?"));
    u.addBindValue(relacion);
    u.addBindValue(id);
    if (!t.iniciada())
        return {t.error()};
    if (!u.exec())
        return {ErrorDe(u.lastError(), base)};
    if (!t.commit())
        return {t.error()};
    procesarEventosDosVeces();
    return {};
}

QString BaseDatosEquipos::TextoVelocidad(int indice) const
{
    return indice >= 0 && indice < velocidades_.size() ? velocidades_.at(indice) : QString();
}

QString BaseDatosEquipos::NombreModelo(int indice) const
{
    return indice >= 0 && indice < modelos_.size() ? modelos_.at(indice).Modelo : QString();
}

// ------------------------------------------------------ program-wide functions

BaseDatosEquipos& baseDatos()
{
    static BaseDatosEquipos base(QStringLiteral("quelvo"));
    return base;
}

QString CargarVelocidades() { return baseDatos().CargarVelocidades(); }
QString CargarModelos() { return baseDatos().CargarModelos(); }
QString CargarEquipos() { return baseDatos().CargarEquipos(); }

ResultadoEquipo BuscarIdEquipo(const QString& descripcion)
{
    return baseDatos().BuscarIdEquipo(descripcion);
}

ResultadoEquipo GuardarEquipo(qint64 id, const QString& descripcion, const QString& direccion, int modelo,
                              int conexion, qint64 puerto, const QString& ip, int setPort, const QString& telefono,
                              const QString& cliente, const QString& nombre, const QString& l1, const QString& l2,
                              const QString& l3)
{
    return baseDatos().GuardarEquipo(id, descripcion, direccion, modelo, conexion, puerto, ip, setPort, telefono,
                                     cliente, nombre, l1, l2, l3);
}

ResultadoEquipo BorrarEquipo(qint64 id)
{
    return baseDatos().BorrarEquipo(id);
}

EquipoMostrado EquipoSeleccionado()
{
    return baseDatos().EquipoSeleccionado();
}

qint64 IdEquipoSeleccionado()
{
    return ValorEntero(EquipoSeleccionado().IdEquipo);
}

void RelacionTransformacion(bool guardar, qint64 relacion)
{
    RelacionTransformacion(baseDatos(), EquipoSeleccionado(), guardar, relacion);
}

void RelacionTransformacion(BaseDatosEquipos& base, const EquipoMostrado& e, bool guardar, qint64 relacion)
{
    const ResultadoBaseDatos r = base.RelacionTransformacion(ValorEntero(e.IdEquipo), e.Modelo, guardar, relacion);
    if (r)
        return;
    // No blank between "Error" and the number.
    platform::showMessage(platform::BoxIcon::None, QCoreApplication::applicationName(),
                          QStringLiteral("Error") + r.error->numero + QStringLiteral(" Relación transformacion (") +
                              r.error->texto + QStringLiteral(")"));
}

}  // namespace quelvo::core
