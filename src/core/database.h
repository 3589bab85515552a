#pragma once
// The equipment database (quelvo.db, SQLite): meters, models and serial settings,
// the program-wide lists loaded from them, and the operations on equipment
// records. Every statement binds its values; every change runs in one
// transaction and reports failure.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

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

// Serial settings text of entry 0, present whatever the table holds.
inline const QString kVeloparPorDefecto = QStringLiteral("9600,N,8,1");
// Port given to a record whose PUERTO column holds no number.
inline constexpr qint32 kPuertoPorDefecto = 100;

// Opens a savepoint on a connection: commit() releases it, and it rolls back
// everything done since unless committed. Nests inside an open transaction.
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

private:
    QSqlDatabase db_;
    QString nombre_;
    bool iniciada_ = false;
    bool terminada_ = false;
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
    // nothing is created. On failure `error` gets the driver's text.
    // On failure error receives the description and numero the engine's error
    // number (empty when there is none, as for a missing file).
    bool abrir(const QString& fichero, QString* error = nullptr, QString* numero = nullptr);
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
    // one, letter case ignored; 0 when there is none or the query failed (then
    // `error`, when given, holds the reason).
    qint64 BuscarIdEquipo(const QString& descripcion, QString* error = nullptr) const;

    // Stores a record: IdEquipo 0 adds a new one, any other id updates that record
    // (RELACION is kept). Result: the record's id, or 0 when nothing was stored
    // (a refused statement, or no record with that id); `error` gets the reason.
    qint64 GuardarEquipo(const TipoEquipo& ficha, QString* error = nullptr);
    qint64 GuardarEquipo(qint64 id, const QString& descripcion, const QString& direccion, int modelo,
                         int conexion, qint64 puerto, const QString& ip, int setPort, const QString& telefono,
                         const QString& cliente, const QString& nombre, const QString& l1, const QString& l2,
                         const QString& l3, QString* error = nullptr);

    // Deletes a record with its stored energies and load curves, all or nothing.
    // Result: the id, or 0 on failure (nothing deleted).
    qint64 BorrarEquipo(qint64 id, QString* error = nullptr);

    // Keeps a meter's transformer ratio: for model index 4 or 6 only, when `guardar`
    // is set and the stored RELACION differs from `relacion` (a RELACION without a
    // value counts as different), writes it unchanged. False only when a statement
    // failed (`error` then holds the database's number and text).
    bool RelacionTransformacion(qint64 id, int modelo, bool guardar, qint64 relacion,
                                QString* error = nullptr);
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

private:
    QString nombreConexion_;
    QString fichero_;
    QStringList velocidades_{kVeloparPorDefecto};
    QVector<TipoModelo> modelos_{TipoModelo{}};
    QVector<TipoEquipo> equipos_{TipoEquipo{}};
};

// The program's equipment database (BaseDatos), opened by start-up.
BaseDatosEquipos& baseDatos();

// The program-wide operations on baseDatos().
QString CargarVelocidades();
QString CargarModelos();
QString CargarEquipos();
qint64 BuscarIdEquipo(const QString& descripcion);
// The address, port, model and settings index are taken and not used: only the
// description decides.
qint64 BuscarIdEquipo(const QString& descripcion, const QString& direccion, const QString& puerto,
                      const QString& modelo, const QString& setPort);
qint64 GuardarEquipo(qint64 id, const QString& descripcion, const QString& direccion, int modelo, int conexion,
                     qint64 puerto, const QString& ip, int setPort, const QString& telefono, const QString& cliente,
                     const QString& nombre, const QString& l1, const QString& l2, const QString& l3);
qint64 BorrarEquipo(qint64 id);

// The selected equipment as the main window's display shows it. The main window
// registers where it is read from; without one, everything is empty or 0.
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
void EstablecerOrigenEquipoSeleccionado(std::function<EquipoMostrado()> origen);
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
