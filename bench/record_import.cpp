// Import of equipment records through the program's import, against the same rows
// written by plain prepared INSERTs. Prints figures and never fails.
//
// The source file holds 500 records, each with 2 stored energies and 4 load-curve
// samples, none of them a duplicate. Each run imports it into a fresh copy of
//   (a) an empty equipment database,
//   (b) one that already holds 20,000 records, and
//   (c) one that already holds 100,000 records (each with the same readings),
// opened as the program opens its database. Two references write the same rows,
// already in memory, into fresh copies of the same file with one prepared INSERT
// per table in one transaction: through a connection opened as the program opens
// its database (the SQL driver the import uses), and through the SQLite library
// alone with the same journal mode and busy time-out. Each is timed from its
// first statement to its commit; the three run in turn, 7 times each, and the
// medians are printed with the import's ratio to each. The last line is
// "ratio <import / SQLite alone>", the largest of the three cases. Target: 2 or
// less in each, so the import's cost follows the source, not the records stored.
#include "core/database.h"
#include "measured_services.h"
#include "records/import.h"
#include "support/fixtures/test_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quelvo;

namespace {

constexpr int kFichas = 500;
constexpr int kGuardadas = 20000;
constexpr int kMuchasGuardadas = 100000;
constexpr int kEnergias = 2;
constexpr int kMuestras = 4;
constexpr int kVueltas = 7;

struct Ficha {
    QByteArray descripcion, direccion, ip, telefono, cliente, nombre, l1, l2, l3;
    int modelo = 0, conexion = 0, puerto = 0, setport = 0, relacion = 0;
    std::vector<std::array<qint64, 7>> energias;  // FECHA, MAGNITUD, T, T1..T4
    std::vector<std::array<qint64, 3>> muestras;  // FECHA, MAGNITUD, VALOR
};

std::vector<Ficha> Fichas(const char* prefijo, int n)
{
    std::vector<Ficha> v;
    v.reserve(n);
    for (int i = 0; i < n; ++i) {
        Ficha f;
        f.descripcion = QByteArray(prefijo) + QByteArray::number(i);
        f.direccion = QByteArray::number(1 + i % 247);
        f.ip = "192.168.0." + QByteArray::number(i % 250);
        f.telefono = "600" + QByteArray::number(100000 + i);
        f.cliente = "Client " + QByteArray::number(i % 40);
        f.nombre = "Plant " + QByteArray::number(i % 90);
        f.l1 = "L1";
        f.l2 = "L2";
        f.l3 = "L3";
        f.modelo = 1 + i % 7;
        f.conexion = 1 + i % 4;
        f.puerto = 502;
        f.setport = i % 3;
        f.relacion = 1;
        for (int k = 0; k < kEnergias; ++k)
            f.energias.push_back({2401 + k, k, 1000 + i, 1, 2, 3, 4});
        for (int k = 0; k < kMuestras; ++k)
            f.muestras.push_back({2401010015LL + 15 * k, 0, 100 + k});
        v.push_back(std::move(f));
    }
    return v;
}

void Texto(sqlite3_stmt* s, int i, const QByteArray& t)
{
    sqlite3_bind_text(s, i, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

// Writes the records with their readings in one transaction: one prepared INSERT
// per table. False when SQLite refused a step.
bool Escribir(sqlite3* db, const std::vector<Ficha>& fichas)
{
    sqlite3_stmt* equipo = nullptr;
    sqlite3_stmt* energia = nullptr;
    sqlite3_stmt* muestra = nullptr;
    bool bien = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(
                    db,
                    "INSERT INTO equipos (DESCRIPCION, DIRECCION, MODELO, CONEXION, PUERTO, IP, SETPORT, "
                    "TELEFONO, RELACION, CLIENTE, NOMBRE, L1, L2, L3) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    -1, &equipo, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(db,
                                   "INSERT INTO ACUMULADOS (FECHA, IDEQUIPO, MAGNITUD, T, T1, T2, T3, T4) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                                   -1, &energia, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(db, "INSERT INTO CURVACARGAS (FECHA, IDEQUIPO, MAGNITUD, VALOR) VALUES (?, ?, ?, ?)",
                                   -1, &muestra, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; bien && i < fichas.size(); ++i) {
        const Ficha& f = fichas[i];
        Texto(equipo, 1, f.descripcion);
        Texto(equipo, 2, f.direccion);
        sqlite3_bind_int(equipo, 3, f.modelo);
        sqlite3_bind_int(equipo, 4, f.conexion);
        sqlite3_bind_int(equipo, 5, f.puerto);
        Texto(equipo, 6, f.ip);
        sqlite3_bind_int(equipo, 7, f.setport);
        Texto(equipo, 8, f.telefono);
        sqlite3_bind_int(equipo, 9, f.relacion);
        Texto(equipo, 10, f.cliente);
        Texto(equipo, 11, f.nombre);
        Texto(equipo, 12, f.l1);
        Texto(equipo, 13, f.l2);
        Texto(equipo, 14, f.l3);
        bien = sqlite3_step(equipo) == SQLITE_DONE && sqlite3_reset(equipo) == SQLITE_OK;
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        for (const auto& e : f.energias) {
            if (!bien)
                break;
            sqlite3_bind_int64(energia, 1, e[0]);
            sqlite3_bind_int64(energia, 2, id);
            for (int k = 1; k < 7; ++k)
                sqlite3_bind_int64(energia, k + 2, e[k]);
            bien = sqlite3_step(energia) == SQLITE_DONE && sqlite3_reset(energia) == SQLITE_OK;
        }
        for (const auto& m : f.muestras) {
            if (!bien)
                break;
            sqlite3_bind_int64(muestra, 1, m[0]);
            sqlite3_bind_int64(muestra, 2, id);
            sqlite3_bind_int64(muestra, 3, m[1]);
            sqlite3_bind_int64(muestra, 4, m[2]);
            bien = sqlite3_step(muestra) == SQLITE_DONE && sqlite3_reset(muestra) == SQLITE_OK;
        }
    }
    sqlite3_finalize(equipo);
    sqlite3_finalize(energia);
    sqlite3_finalize(muestra);
    return sqlite3_exec(db, bien ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && bien;
}

// The same rows through the program's database connection: one prepared
// INSERT per table, run for every row, in one transaction.
bool EscribirConexion(QSqlDatabase db, const std::vector<Ficha>& fichas)
{
    core::Transaccion t(db);
    QSqlQuery equipo(db), energia(db), muestra(db);
    bool bien = t.iniciada() &&
                equipo.prepare(
                    QStringLiteral("INSERT INTO equipos (DESCRIPCION, DIRECCION, MODELO, CONEXION, PUERTO, IP, "
                                   "SETPORT, TELEFONO, RELACION, CLIENTE, NOMBRE, L1, L2, L3) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) &&
                energia.prepare(QStringLiteral("INSERT INTO ACUMULADOS (FECHA, IDEQUIPO, MAGNITUD, T, T1, T2, T3, T4) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")) &&
                muestra.prepare(
                    QStringLiteral("INSERT INTO CURVACARGAS (FECHA, IDEQUIPO, MAGNITUD, VALOR) VALUES (?, ?, ?, ?)"));
    for (std::size_t i = 0; bien && i < fichas.size(); ++i) {
        const Ficha& f = fichas[i];
        const QVariant valores[] = {QString::fromUtf8(f.descripcion),
                                    QString::fromUtf8(f.direccion),
                                    f.modelo,
                                    f.conexion,
                                    f.puerto,
                                    QString::fromUtf8(f.ip),
                                    f.setport,
                                    QString::fromUtf8(f.telefono),
                                    f.relacion,
                                    QString::fromUtf8(f.cliente),
                                    QString::fromUtf8(f.nombre),
                                    QString::fromUtf8(f.l1),
                                    QString::fromUtf8(f.l2),
                                    QString::fromUtf8(f.l3)};
        for (int k = 0; k < 14; ++k)
            equipo.bindValue(k, valores[k]);
        bien = equipo.exec();
        const QVariant id = equipo.lastInsertId();
        for (const auto& e : f.energias) {
            if (!bien)
                break;
            energia.bindValue(0, e[0]);
            energia.bindValue(1, id);
            for (int k = 1; k < 7; ++k)
                energia.bindValue(k + 1, e[k]);
            bien = energia.exec();
        }
        for (const auto& m : f.muestras) {
            if (!bien)
                break;
            muestra.bindValue(0, m[0]);
            muestra.bindValue(1, id);
            muestra.bindValue(2, m[1]);
            muestra.bindValue(3, m[2]);
            bien = muestra.exec();
        }
    }
    return bien && t.commit();
}

// Opens a file as the program opens its database: read-write, the rollback
// journal kept, 2 s of busy time-out.
sqlite3* Abrir(const QString& fichero)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(fichero).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_exec(db, "PRAGMA journal_mode=PERSIST", nullptr, nullptr, nullptr);
    return db;
}

bool Copiar(const QString& de, const QString& a)
{
    QFile::remove(a);
    QFile::remove(a + QStringLiteral("-journal"));
    return QFile::copy(de, a);
}

struct Caso {
    std::vector<double> importacion, conexion, sqlite;
    int importados = 0;
    bool bien = true;
};

bool Medir(const std::function<bool()>& f, std::vector<double>& tiempos)
{
    QElapsedTimer t;
    t.start();
    const bool bien = f();
    tiempos.push_back(bench::ms(t.nsecsElapsed()));
    return bien;
}

// One run of each, in turn, each into a fresh copy of `plantilla`: the import,
// the rows through the program's connection, the rows through SQLite alone.
void Vuelta(const QString& plantilla, const QString& origen, const std::vector<Ficha>& fichas, const QString& carpeta,
            Caso& c)
{
    const QString fichero = carpeta + QStringLiteral("/run.db");
    for (int paso = 0; paso < 3 && c.bien; ++paso) {
        if (!Copiar(plantilla, fichero)) {
            c.bien = false;
            return;
        }
        if (paso < 2) {
            core::BaseDatosEquipos base(QStringLiteral("bench_import"));
            if (!base.abrir(fichero)) {
                c.bien = false;
                return;
            }
            if (paso == 0)
                c.bien = Medir(
                    [&] {
                        const records::ResultadoImportacion r = records::ImportarFichasDesde(origen, base.db());
                        c.importados = r.importados;
                        return !r.fallo && r.importados == kFichas;
                    },
                    c.importacion);
            else
                c.bien = Medir([&] { return EscribirConexion(base.db(), fichas); }, c.conexion);
        } else {
            sqlite3* db = Abrir(fichero);
            c.bien = db && Medir([&] { return Escribir(db, fichas); }, c.sqlite);
            sqlite3_close(db);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    bench::PrepararPrograma(dir.path());
    test::BaseDatosPrueba origen;
    test::BaseDatosPrueba vacia;
    test::BaseDatosPrueba llena;
    test::BaseDatosPrueba muyLlena;
    if (!dir.isValid() || !origen.ok() || !vacia.ok() || !llena.ok() || !muyLlena.ok()) {
        std::printf("cannot create the databases\n");
        return 0;
    }
    const std::vector<Ficha> fichas = Fichas("Imported ", kFichas);
    origen.db().close();
    vacia.db().close();
    llena.db().close();
    muyLlena.db().close();
    const auto llenar = [](const QString& fichero, const std::vector<Ficha>& contenido) {
        sqlite3* db = Abrir(fichero);
        const bool bien = db && Escribir(db, contenido);
        sqlite3_close(db);
        return bien;
    };
    if (!llenar(origen.fichero(), fichas) || !llenar(llena.fichero(), Fichas("Stored ", kGuardadas)) ||
        !llenar(muyLlena.fichero(), Fichas("Stored ", kMuchasGuardadas))) {
        std::printf("cannot fill the databases\n");
        return 0;
    }

    std::printf("import of %d records (%d energies and %d load-curve samples each), medians of %d runs\n", kFichas,
                kEnergias, kMuestras, kVueltas);
    std::printf("load average: %s\n", qPrintable(bench::CargaMedia()));
    const struct {
        const char* nombre;
        QString plantilla;
    } casos[] = {{"into an empty database", vacia.fichero()},
                 {"into 20000 stored records", llena.fichero()},
                 {"into 100000 stored records", muyLlena.fichero()}};
    double peor = 0;
    for (const auto& caso : casos) {
        Caso c;
        for (int i = 0; i < kVueltas && c.bien; ++i)
            Vuelta(caso.plantilla, origen.fichero(), fichas, dir.path(), c);
        if (!c.bien) {
            std::printf("%s: a run failed (%d imported)\n", caso.nombre, c.importados);
            return 0;
        }
        const double importacion = bench::Mediana(c.importacion);
        const double conexion = bench::Mediana(c.conexion);
        const double sqlite = bench::Mediana(c.sqlite);
        std::printf("%s:\n", caso.nombre);
        std::printf("  import                                        %8.2f ms\n", importacion);
        std::printf("  prepared INSERTs, program's connection        %8.2f ms   ratio %.2f\n", conexion,
                    importacion / conexion);
        std::printf("  prepared INSERTs, SQLite library alone        %8.2f ms   ratio %.2f\n", sqlite,
                    importacion / sqlite);
        peor = std::max(peor, importacion / sqlite);
    }
    std::printf("ratio %.2f\n", peor);
    return 0;
}
