#pragma once
// The equipment database (quelvo.db, SQLite): meters, models and serial settings,
// the program-wide lists loaded from them, and the operations on equipment
// records. Every statement binds its values; every change runs in one
// transaction and reports failure.
#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

struct sqlite3;

namespace quelvo::core {

// One meter model (a row of modelosequipos). Modelo is cut at 30 characters and
// Descripcion at 50; readers trim them.
struct TipoModelo {
    QString Modelo;
    QString Descripcion;
    int Protocolo = 0;
    int Velopar = 0;
};

// One equipment record (a row of equipos, without RELACION). Text fields are cut
// at their widths (Descripcion 50, Direccion 30, IP 40, Telefono 15, Cliente 50,
// Nombre 50, L1..L3 30); readers trim them. A column without a value reads as an
// empty text or 0; a PUERTO that holds no number reads as 100.
struct TipoEquipo {
    qint64 IdEquipo = 0;
    QString Descripcion;
    QString Direccion;
    int Conexion = 0;
    qint32 Puerto = 0;
    QString IP;
    int SetPort = 0;
    int Modelo = 0;
    QString Telefono;
    QString Cliente;
    QString Nombre;
    QString L1;
    QString L2;
    QString L3;
};

// Why the database refused a statement, or why the program did not run one.
struct ErrorBaseDatos {
    QString numero;  // the engine's error number; empty when it gives none
    QString texto;   // the engine's description, or the program's own reason
};

// The number and text of an error the SQL driver reports.
ErrorBaseDatos ErrorDe(const QSqlError& error);
// The same for a statement of `db`, with the system's reason in brackets where a
// file refused the engine (a journal or database this user may not write, a full
// disk: the engine's own text is then a bare "disk I/O error").
ErrorBaseDatos ErrorDe(const QSqlError& error, const QSqlDatabase& db);

// The reason as a user reads it: the number, a blank and the text; the text alone
// when there is no number.
QString TextoError(const ErrorBaseDatos& error);
// What a box says when the database refused a change: `aviso` (what was not
// done, in the window's language), a line break and the database's reason.
QString TextoConMotivo(const QString& aviso, const ErrorBaseDatos& error);

// The outcome of a change of the tables: done, or the reason it was not.
struct ResultadoBaseDatos {
    std::optional<ErrorBaseDatos> error;
    bool ok() const { return !error; }
    explicit operator bool() const { return ok(); }
};

// The outcome of an operation on one record: its id (0 when there is none) and,
// when the operation failed, the reason.
struct ResultadoEquipo {
    qint64 id = 0;
    std::optional<ErrorBaseDatos> error;
    bool ok() const { return !error; }
};

// Two texts equal but for letter case, in every alphabet (not only ASCII): how
// records are found by description and how the import tells duplicates.
bool MismoTexto(const QString& a, const QString& b);

// Serial settings text of entry 0, present whatever the table holds.
inline const QString kVeloparPorDefecto = QStringLiteral("9600,N,8,1");
// Port given to a record whose PUERTO column holds no number.
inline constexpr qint32 kPuertoPorDefecto = 100;

// The SQLite handle of a connection of the SQL driver; null when the connection
// is of another kind or not open.
sqlite3* ManejadorSqlite(const QSqlDatabase& db);

// The library's number and text for a call on `db` that answered `rc`, as the
// SQL driver reports them.
ErrorBaseDatos ErrorSqlite(sqlite3* db, int rc);

// Whose database file the engine is to open: the program's own, beside it, or
// one the user picked in a dialog (a database to import).
enum class FicheroBaseDatos { DelPrograma, Elegido };

// What stands at the name of the database `fichero` or of a journal the engine
// keeps beside it (-journal, -wal, -shm) and is not a regular file it can open
// (a pipe, which would hold the engine's open waiting for a writer; a folder; a
// socket): the engine's refusal to open (SQLITE_CANTOPEN), its text followed by
// the first such entry named, with why, in brackets. Looked at before the
// engine opens anything, never waiting; nothing when each is a regular file or
// missing. The program's own database is looked at as the files beside the
// program (platform::regularFileFault: in a folder others may write, a link is
// refused too); a picked one as a picked file (platform::pickedFileFault:
// through the user's links), its journals where the engine keeps them, beside
// the file his links lead to. Not for a database this process has open (the
// files are opened and closed again).
std::optional<ErrorBaseDatos> EntradaNoUtilizable(const QString& fichero,
                                                  FicheroBaseDatos cual = FicheroBaseDatos::DelPrograma);

// Undoes savepoint `nombre` of connection `db`: rolls back to it and releases
// it. Where SQLite refuses either (after a damaged file was read it refuses to
// release, that is commit, the outermost savepoint, and keeps the transaction
// open) and the savepoint began the transaction (`exterior`), a plain ROLLBACK
// ends the transaction; a savepoint inside a transaction of someone else's
// leaves that transaction to its owner. True when nothing done since the
// savepoint is left; false when its changes may still stand in the enclosing
// transaction, which must then be rolled back too.
bool DeshacerPuntoGuardado(sqlite3* db, const QByteArray& nombre, bool exterior);

// Opens a savepoint on a connection: commit() releases it, and it rolls back
// everything done since unless committed. Nests inside an open transaction.
// Whatever state a failure leaves SQLite in, a savepoint that began the
// transaction ends it (DeshacerPuntoGuardado): after a failed commit or a
// rollback the connection holds no transaction of its making.
class Transaccion {
public:
    explicit Transaccion(QSqlDatabase db);
    ~Transaccion();
    Transaccion(const Transaccion&) = delete;
    Transaccion& operator=(const Transaccion&) = delete;

    bool iniciada() const { return iniciada_; }
    // True when the changes were kept.
    bool commit();
    void rollback();
    // Why the savepoint could not be opened or released.
    ErrorBaseDatos error() const { return error_; }

private:
    QSqlDatabase db_;
    sqlite3* manejador_ = nullptr;
    QByteArray nombre_;
    ErrorBaseDatos error_;
    bool iniciada_ = false;
    bool exterior_ = false;  // the savepoint began the connection's transaction
    bool terminada_ = false;
};

// The selected equipment as the main window's display shows it.
struct EquipoMostrado {
    QString IdEquipo;     // caption of LblIdEquip, as passed to MostrarFicha
    QString Descripcion;  // texts of the display boxes, as shown
    QString Cliente;
    QString Nombre;
    QString Direccion;
    int Modelo = 0;       // list index of the model combo (model index)
    int Conexion = 0;     // list index of the connection combo (kind 0..5)
    QString Puerto;
    QString IP;
    int SetPort = 0;      // list index of the settings combo
    QString Velopar;      // text of its chosen entry, such as "9600,N,8,1"
    QString Telefono;
    std::array<QString, 3> Lineas;  // captions of the three line-name labels
};

// The equipment database and the lists loaded from it. Each object keeps its own
// named connection, so tests open temporary copies while the program uses
// baseDatos().
//
// Lists (index 0 has a meaning of its own in all three):
//   Velocidades[0] is "9600,N,8,1", 1..NumVelocidades() the VELOPAR rows in id order;
//   Modelos[0] is the placeholder (name and description L024), 1..NumModelos() the
//     models, so a model's index is its IdModelo;
//   Equipos[0] is never used, 1..NumEquipos() the records in ascending IdEquipo.
class BaseDatosEquipos {
public:
    explicit BaseDatosEquipos(const QString& nombreConexion = QStringLiteral("quelvo_equipos"));
    ~BaseDatosEquipos();
    BaseDatosEquipos(const BaseDatosEquipos&) = delete;
    BaseDatosEquipos& operator=(const BaseDatosEquipos&) = delete;

    // Opens the database file (closing one opened before). The file must exist:
    // nothing is created. A failure carries the engine's number and text (no
    // number for a missing file). What stands at the name of the database or of
    // a journal beside it and is not a regular file (platform::regularFileFault:
    // a pipe, a folder, a socket, a link in a folder others may write) is refused
    // before the engine opens anything, never waited on: the text names it, with
    // why, in brackets.
    ResultadoBaseDatos abrir(const QString& fichero);
    void cerrar();
    bool abierta() const;
    QSqlDatabase db() const;
    QString nombreConexion() const { return nombreConexion_; }
    QString fichero() const { return fichero_; }

    // Loaders: empty text on success, else the text of the failing step. A failed
    // load leaves the list as it was before the call.
    QString CargarVelocidades();  // L019, L020 or L021 (fewer than 2 rows)
    QString CargarModelos();      // L022, L023 (ids not 1..n) or L025 (fewer than 3 rows)
    QString CargarEquipos();      // progress text, "  ERROR:", number, blank, description

    // IdEquipo of the lowest-numbered record whose description equals the given
    // one, letter case ignored (MismoTexto); id 0 when there is none, and also
    // when the query failed, which then carries its reason.
    ResultadoEquipo BuscarIdEquipo(const QString& descripcion) const;

    // Stores a record: IdEquipo 0 adds a new one, any other id updates that record
    // (RELACION is kept). Result: the record's id, or id 0 and the reason when
    // nothing was stored (a refused statement, or no record with that id).
    ResultadoEquipo GuardarEquipo(const TipoEquipo& ficha);
    ResultadoEquipo GuardarEquipo(qint64 id, const QString& descripcion, const QString& direccion, int modelo,
                                  int conexion, qint64 puerto, const QString& ip, int setPort,
                                  const QString& telefono, const QString& cliente, const QString& nombre,
                                  const QString& l1, const QString& l2, const QString& l3);

    // Deletes a record with its stored energies and load curves, all or nothing.
    // Result: the id, or id 0 and the reason (nothing deleted).
    ResultadoEquipo BorrarEquipo(qint64 id);

    // Keeps a meter's transformer ratio: for the models with a ratio (4 and 6)
    // only, when `guardar` is set and the stored RELACION differs from `relacion`
    // (a RELACION without a value counts as different), writes it unchanged. A
    // failure only when a statement failed, with the database's number and text.
    ResultadoBaseDatos RelacionTransformacion(qint64 id, int modelo, bool guardar, qint64 relacion);
    // The stored RELACION of a record; nullopt when the record is missing or the
    // column holds no value.
    std::optional<qint64> LeerRelacion(qint64 id) const;

    const QStringList& Velocidades() const { return velocidades_; }
    int NumVelocidades() const { return velocidades_.size() - 1; }
    const QVector<TipoModelo>& Modelos() const { return modelos_; }
    int NumModelos() const { return modelos_.size() - 1; }
    const QVector<TipoEquipo>& Equipos() const { return equipos_; }
    int NumEquipos() const { return equipos_.size() - 1; }

    // Text of a serial settings index, or of a model's name, or empty when the list
    // has no such entry.
    QString TextoVelocidad(int indice) const;
    QString NombreModelo(int indice) const;

    // The equipment selected in the main window, read from the source the program
    // gives where it wires its windows; without one, everything is empty or 0.
    void FijarOrigenSeleccionado(std::function<EquipoMostrado()> origen) { origenSeleccionado_ = std::move(origen); }
    EquipoMostrado EquipoSeleccionado() const
    {
        return origenSeleccionado_ ? origenSeleccionado_() : EquipoMostrado{};
    }

private:
    QString nombreConexion_;
    QString fichero_;
    QStringList velocidades_{kVeloparPorDefecto};
    QVector<TipoModelo> modelos_{TipoModelo{}};
    QVector<TipoEquipo> equipos_{TipoEquipo{}};
    std::function<EquipoMostrado()> origenSeleccionado_;
};

// The program's equipment database (BaseDatos), opened by start-up.
BaseDatosEquipos& baseDatos();

// The program-wide operations on baseDatos().
QString CargarVelocidades();
QString CargarModelos();
QString CargarEquipos();
ResultadoEquipo BuscarIdEquipo(const QString& descripcion);
ResultadoEquipo GuardarEquipo(qint64 id, const QString& descripcion, const QString& direccion, int modelo,
                              int conexion, qint64 puerto, const QString& ip, int setPort, const QString& telefono,
                              const QString& cliente, const QString& nombre, const QString& l1, const QString& l2,
                              const QString& l3);
ResultadoEquipo BorrarEquipo(qint64 id);

// The selected equipment of baseDatos().
EquipoMostrado EquipoSeleccionado();
// The numeric value of the selected equipment's id caption (0 when none).
qint64 IdEquipoSeleccionado();

// Keeps the ratio just read from a meter in the selected equipment's record
// (model index 4 or 6 only). A database failure shows "Error", its number,
// " Relación transformacion (", its text and ")" in a box with an OK button.
void RelacionTransformacion(bool guardar, qint64 relacion);
// The same on a given database for a given equipment.
void RelacionTransformacion(BaseDatosEquipos& base, const EquipoMostrado& equipo, bool guardar, qint64 relacion);

}  // namespace quelvo::core
