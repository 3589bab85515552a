#include "records/import.h"

#include "core/file_dialog.h"
#include "core/language.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "records/main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quelvo::records {

namespace {

// The import talks to SQLite directly: through the SQL driver every statement
// and every value read costs several times what the copy itself costs. Its
// changes to the program's database run on the connection's own handle, inside
// the transaction opened on that connection.

// A failure of a step: the import stops and names its stage.
struct FalloImportacion {
    core::ErrorBaseDatos error;
    // The failing record's changes could not be undone: nothing may be kept.
    bool quedanCambios = false;
    // The source record the import stopped on (NombreFicha), when one was.
    QString ficha{};
    // A statement could not be prepared: a table or column is missing, a fault of
    // the database as a whole and of no record in it.
    bool deEstructura = false;
};

// The import's own reasons, in the user's language.
constexpr int kTextoNoExisteFichero = 650;
constexpr int kTextoFaltaValor = 651;  // followed by a blank and the column's name
constexpr int kTextoNoSeAbre = 652;
constexpr int kTextoFichaFallida = 665;         // followed by a blank and the record
constexpr int kTextoImportadosGuardados = 666;  // followed by ": " and the count
constexpr int kTextoFichero = 667;              // followed by a blank and a file's path

// The name the source file is attached under.
constexpr char kAlias[] = "quelvo_origen";

[[noreturn]] void fallar(const QString& motivo)
{
    throw FalloImportacion{core::ErrorBaseDatos{QString(), motivo}};
}
[[noreturn]] void fallar(sqlite3* db, int rc)
{
    throw FalloImportacion{core::ErrorSqlite(db, rc)};
}

// A column as the SQL driver reads it into a text: a missing value gives a null
// text, a real number the shortest text that reads back as the same number.
QString Texto(sqlite3_stmt* s, int columna)
{
    switch (sqlite3_column_type(s, columna)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_FLOAT:
            return QString::number(sqlite3_column_double(s, columna), 'g', QLocale::FloatingPointShortest);
        default: {
            const void* texto = sqlite3_column_text16(s, columna);
            return QString(static_cast<const QChar*>(texto), sqlite3_column_bytes16(s, columna) / 2);
        }
    }
}

// A prepared statement, finalized with the object. A failed call throws.
class Sentencia {
public:
    Sentencia(sqlite3* db, const QByteArray& sql) : db_(db)
    {
        const int rc = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &s_, nullptr);
        if (rc != SQLITE_OK) {
            FalloImportacion fallo{core::ErrorSqlite(db, rc)};
            fallo.deEstructura = true;
            DelOrigen(fallo.error.texto, sql);
            throw fallo;
        }
    }
    ~Sentencia() { sqlite3_finalize(s_); }
    Sentencia(const Sentencia&) = delete;
    Sentencia& operator=(const Sentencia&) = delete;

    sqlite3_stmt* get() const { return s_; }

    // Parameters count from 1. Column `columna` of `fila` as the text the SQL
    // driver reads of it, an empty one when it has no value.
    void Texto(int i, sqlite3_stmt* fila, int columna)
    {
        switch (sqlite3_column_type(fila, columna)) {
            case SQLITE_NULL:
                comprobar(sqlite3_bind_text(s_, i, "", 0, SQLITE_STATIC));
                break;
            case SQLITE_TEXT:
            case SQLITE_INTEGER: {
                // The library's text of these is the driver's.
                const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(fila, columna));
                comprobar(sqlite3_bind_text(s_, i, texto, sqlite3_column_bytes(fila, columna), SQLITE_TRANSIENT));
                break;
            }
            default: {
                const QString t = records::Texto(fila, columna);
                comprobar(sqlite3_bind_text16(s_, i, t.utf16(), static_cast<int>(t.size() * 2), SQLITE_TRANSIENT));
            }
        }
    }
    void Texto(int i, const QByteArray& utf8)
    {
        comprobar(sqlite3_bind_text(s_, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
    }
    void Entero(int i, sqlite3_int64 v) { comprobar(sqlite3_bind_int64(s_, i, v)); }
    // A value as it stands in a row of another statement.
    void Valor(int i, const sqlite3_value* v) { comprobar(sqlite3_bind_value(s_, i, v)); }

    // The next row: true when there is one; false at the end, the statement
    // then ready to run again.
    bool Paso()
    {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE) {
            sqlite3_reset(s_);
            return false;
        }
        const core::ErrorBaseDatos error = core::ErrorSqlite(db_, rc);
        sqlite3_reset(s_);
        throw FalloImportacion{error};
    }
    // Runs a statement that yields no row.
    void Ejecutar() { Paso(); }
    // Ends a read before its last row, so it holds nothing of the database.
    void Terminar() { sqlite3_reset(s_); }

private:
    static void DelOrigen(QString& motivo, const QByteArray& sql);
    void comprobar(int rc)
    {
        if (rc != SQLITE_OK)
            fallar(db_, rc);
    }

    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

// A column missing from the source is named by SQLite without its table or
// database ("no such column: T4"), a missing table with the name the source is
// attached under: a statement that reads the source names it after the column
// too, so that the file stands there as it stands after a table (SinAlias).
void Sentencia::DelOrigen(QString& motivo, const QByteArray& sql)
{
    static const QString faltaColumna = QStringLiteral("no such column: ");
    if (motivo.startsWith(faltaColumna) && sql.contains(QByteArray(" FROM ") + kAlias + '.'))
        motivo += QStringLiteral(" (") + QLatin1String(kAlias) + QLatin1Char(')');
}

// A statement prepared once and run again for each record.
Sentencia& Preparada(std::optional<Sentencia>& s, sqlite3* db, const QByteArray& sql)
{
    if (!s)
        s.emplace(db, sql);
    return *s;
}

// The source file, read through the program's connection: attached to it
// read-only for the import and detached when the import ends, once its
// transaction has ended (SQLite refuses to detach a file while a transaction is
// open). The program's own file is read where it is open already (attached a
// second time, its read lock would keep the import's commit waiting).
class Origen {
public:
    explicit Origen(sqlite3* db) : db_(db) {}
    ~Origen() { cerrar(); }
    Origen(const Origen&) = delete;
    Origen& operator=(const Origen&) = delete;

    void abrir(const QString& fichero)
    {
        // Nothing at its name, nor where the user's link leads.
        const QFileInfo info(fichero);
        if (!info.exists())
            fallar(core::TextoIdioma(kTextoNoExisteFichero));
        const char* propia = sqlite3_db_filename(db_, "main");
        if (propia && *propia && QFileInfo(QString::fromUtf8(propia)).canonicalFilePath() == info.canonicalFilePath()) {
            esquema_ = "main";
            return;
        }
        // What the engine would wait on or cannot open as a file, at the picked
        // name or at a journal's, is told before it opens anything.
        const auto entrada = core::EntradaNoUtilizable(fichero, core::FicheroBaseDatos::Elegido);
        if (entrada)
            throw FalloImportacion{*entrada};
        Sentencia adjuntar(db_, QByteArray("ATTACH DATABASE ? AS ") + kAlias + ';');
        adjuntar.Texto(1, QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded() + "?mode=ro");
        adjuntar.Ejecutar();
        adjunta_ = true;
        if (sqlite3_db_readonly(db_, kAlias) != 1)
            fallar(core::TextoIdioma(kTextoNoSeAbre));
        // SQLite opens any file lazily: reading its catalogue shows whether it is
        // a database at all.
        Sentencia catalogo(db_, QByteArray("SELECT COUNT(*) FROM ") + kAlias + ".sqlite_master;");
        catalogo.Paso();
    }

    // Detaches the source; the reason when SQLite refuses.
    std::optional<core::ErrorBaseDatos> cerrar()
    {
        if (!adjunta_)
            return std::nullopt;
        const int rc = sqlite3_exec(db_, (QByteArray("DETACH DATABASE ") + kAlias + ';').constData(), nullptr, nullptr,
                                    nullptr);
        if (rc != SQLITE_OK)
            return core::ErrorSqlite(db_, rc);
        adjunta_ = false;
        return std::nullopt;
    }

    // A table of the source, named with its database.
    QByteArray tabla(const char* nombre) const { return esquema_ + '.' + nombre; }
    // The query of the source's records. From the program's own file, the
    // records this import adds are not read again.
    QByteArray sqlEquipos(const QByteArray& columnas) const
    {
        return "SELECT IdEquipo, " + columnas + " FROM " + tabla("equipos") +
               (adjunta_ ? QByteArray() : " WHERE IdEquipo <= (SELECT MAX(IdEquipo) FROM main.equipos)") +
               " ORDER BY IdEquipo;";
    }

private:
    sqlite3* db_;
    QByteArray esquema_ = kAlias;
    bool adjunta_ = false;
};

// The columns of a source record after IdEquipo, in the order the copy writes
// them; the text columns are copied as texts, a missing value as an empty text.
struct ColumnaEquipo {
    const char* nombre;
    bool texto;
};
constexpr ColumnaEquipo kColumnasEquipo[] = {
    {"DESCRIPCION", true}, {"DIRECCION", true}, {"MODELO", false},  {"CONEXION", false}, {"PUERTO", false},
    {"IP", true},          {"SETPORT", false},  {"TELEFONO", true}, {"RELACION", false}, {"CLIENTE", true},
    {"NOMBRE", true},      {"L1", true},        {"L2", true},       {"L3", true},
};
constexpr int kNumColumnasEquipo = static_cast<int>(std::size(kColumnasEquipo));
// Positions in a source row (IdEquipo first).
constexpr int kIdOrigen = 0;
constexpr int kDescripcion = 1;
constexpr int kModelo = 3;

QByteArray ListaColumnasEquipo()
{
    QByteArray lista;
    for (const ColumnaEquipo& c : kColumnasEquipo)
        lista += (lista.isEmpty() ? "" : ", ") + QByteArray(c.nombre);
    return lista;
}

// "?, ?, ..." for n values.
QByteArray Parametros(int n)
{
    QByteArray p;
    for (int k = 0; k < n; ++k)
        p += k ? ", ?" : "?";
    return p;
}

// The duplicate rule: a record of the program's database with the same model
// and the same description, address, client and installation name, the texts
// compared without regard to letter case in every alphabet, as the record search
// compares descriptions (a column without a value matches nothing).

// The texts that decide, in the order the queries below read them, and their
// positions in a source row.
constexpr char kSqlDecisivas[] = "SELECT DESCRIPCION, DIRECCION, CLIENTE, NOMBRE FROM main.equipos ";
constexpr std::array<int, 4> kDecisivasOrigen = {kDescripcion, 2, 10, 11};

// One source record: the row of the source's equipment query, read while the
// import stands on it, and its deciding texts.
struct FichaOrigen {
    sqlite3_stmt* fila;
    std::array<QString, 4> decisivas;
    const QString& descripcion() const { return decisivas[0]; }
    const sqlite3_value* valor(int columna) const { return sqlite3_column_value(fila, columna); }
};

// A source record as a failure names it: its description and its id in the
// source ("Meter 7 (IdEquipo 12)"), the id alone when it has no description.
QString NombreFicha(sqlite3_stmt* fila)
{
    const QString descripcion = Texto(fila, kDescripcion);
    const QString id = QStringLiteral("IdEquipo ") + Texto(fila, kIdOrigen);
    return descripcion.isEmpty() ? id : descripcion + QStringLiteral(" (") + id + QLatin1Char(')');
}

FichaOrigen LeerFicha(sqlite3_stmt* fila)
{
    if (sqlite3_column_type(fila, kDescripcion) == SQLITE_NULL)
        fallar(core::TextoIdioma(kTextoFaltaValor) + QStringLiteral(" DESCRIPCION"));
    if (sqlite3_column_type(fila, kModelo) == SQLITE_NULL)
        fallar(core::TextoIdioma(kTextoFaltaValor) + QStringLiteral(" MODELO"));
    FichaOrigen f{fila, {}};
    for (std::size_t k = 0; k < kDecisivasOrigen.size(); ++k)
        f.decisivas[k] = Texto(fila, kDecisivasOrigen[k]);
    return f;
}

// The deciding texts of a row of the program's database against those of the
// source record.
bool MismosTextos(sqlite3_stmt* fila, const FichaOrigen& f)
{
    for (int k = 0; k < static_cast<int>(f.decisivas.size()); ++k)
        if (sqlite3_column_type(fila, k) == SQLITE_NULL || !core::MismoTexto(Texto(fila, k), f.decisivas[k]))
            return false;
    return true;
}

// The duplicate rule asks the description index of the program's database,
// one source record at a time, so its cost does not grow with the records
// stored. The index orders descriptions by SQLite's NOCASE collation: UTF-8
// bytes with the ASCII letters in small. Qt's comparison without letter case
// folds every character on its own (letters outside ASCII too, and some of them
// to ASCII letters: KELVIN SIGN to k, LONG S to s), so a description equal to the
// source's under that rule is, character by character, one of the characters
// that fold as the source's does. The lookup walks those spellings through the
// index: a character with one spelling only extends the key; at a character
// with several, each spelling is followed only where the index holds a
// description that begins so. The records found are then compared as the rule
// compares them. A description the walk cannot stand for (one holding a NUL,
// where the collation stops comparing) is compared with every stored record of
// its model instead, and so is one whose walk would ask the index too often.
// The program and the import store descriptions as valid UTF-8; a stored
// description of other bytes is found only where it reads as it is written.

// NOCASE's form of a text: its UTF-8 with the ASCII letters in small.
QByteArray FormaIndice(QByteArray utf8)
{
    for (char& c : utf8)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return utf8;
}

QByteArray Utf8(char32_t c)
{
    return QString::fromUcs4(&c, 1).toUtf8();
}

// A character as Qt's comparison without letter case folds it.
char32_t Plegado(char32_t c)
{
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
    return QChar::toCaseFolded(c);
}

// Letter case exists in the first two planes of Unicode only.
constexpr char32_t kUltimoConCaso = 0x1FFFF;

// The spellings in the index of every character that folds as another does, by
// the folded character: the forms of the characters of that fold, each once.
// Built once, from Qt's own case folding.
const std::unordered_map<char32_t, std::vector<QByteArray>>& FormasPorPlegado()
{
    static const auto formas = [] {
        std::unordered_map<char32_t, std::vector<char32_t>> clases;
        for (char32_t c = 0; c <= kUltimoConCaso; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const char32_t p = Plegado(c);
            if (p == c)
                continue;
            auto& clase = clases[p];
            if (clase.empty())
                clase.push_back(p);
            clase.push_back(c);
        }
        std::unordered_map<char32_t, std::vector<QByteArray>> r;
        for (const auto& [plegado, clase] : clases) {
            std::vector<QByteArray> v;
            for (const char32_t c : clase) {
                QByteArray forma = FormaIndice(Utf8(c));
                if (std::find(v.begin(), v.end(), forma) == v.end())
                    v.push_back(std::move(forma));
            }
            if (v.size() > 1)
                r.emplace(plegado, std::move(v));
        }
        return r;
    }();
    return formas;
}

// A description as the walk takes it: runs of bytes that every equal
// description holds as they stand, each followed by a character of several
// spellings (none after the last run).
struct Tramo {
    QByteArray fijo;
    const std::vector<QByteArray>* formas = nullptr;
};

// The walk of a description; nothing when it cannot stand for it.
std::optional<std::vector<Tramo>> Tramos(const FichaOrigen& f)
{
    const QString& d = f.descripcion();
    if (d.contains(QChar(0)))
        return std::nullopt;
    const auto& formas = FormasPorPlegado();
    std::vector<Tramo> tramos(1);
    for (const char32_t c : d.toUcs4()) {
        if (QChar::isSurrogate(c))
            return std::nullopt;  // half of a pair
        const auto clase = formas.find(Plegado(c));
        if (clase != formas.end()) {
            tramos.back().formas = &clase->second;
            tramos.emplace_back();
        } else if (c < 0x80) {
            tramos.back().fijo += static_cast<char>(Plegado(c));
        } else {
            tramos.back().fijo += Utf8(c);  // bytes above ASCII: no letter to put in small
        }
    }
    return tramos;
}

class FichasExistentes {
public:
    explicit FichasExistentes(sqlite3* destino) : destino_(destino) {}

    bool Contiene(const FichaOrigen& f)
    {
        if (const std::optional<std::vector<Tramo>> tramos = Tramos(f)) {
            QByteArray clave;
            int preguntas = kMaximoPreguntas;
            const Hallazgo h = Recorrer(f, *tramos, 0, clave, preguntas);
            if (h != Hallazgo::Agotado)
                return h == Hallazgo::Si;
        }
        return EnBase(f);
    }

private:
    // Questions to the index for one description before the walk gives way to
    // the comparison with every record of the model.
    static constexpr int kMaximoPreguntas = 64;

    enum class Hallazgo { No, Si, Agotado };

    // From run `i` on, with `clave` the key so far.
    Hallazgo Recorrer(const FichaOrigen& f, const std::vector<Tramo>& tramos, std::size_t i, QByteArray& clave,
                      int& preguntas)
    {
        const qsizetype largo = clave.size();
        clave += tramos[i].fijo;
        Hallazgo h = Hallazgo::No;
        if (!tramos[i].formas) {
            h = Iguales(clave, f) ? Hallazgo::Si : Hallazgo::No;
        } else if (--preguntas < 0) {
            h = Hallazgo::Agotado;
        } else if (HayQueEmpiezan(clave)) {
            const qsizetype base = clave.size();
            for (const QByteArray& forma : *tramos[i].formas) {
                clave += forma;
                h = Recorrer(f, tramos, i + 1, clave, preguntas);
                clave.truncate(base);
                if (h != Hallazgo::No)
                    break;
            }
        }
        clave.truncate(largo);
        return h;
    }

    // Whether a stored description begins with `prefijo` as the index orders
    // them: every such one lies from the prefix itself up to the prefix followed
    // by a byte that UTF-8 never holds.
    bool HayQueEmpiezan(const QByteArray& prefijo)
    {
        Sentencia& q = Preparada(prefijo_, destino_,
                                 "SELECT 1 FROM main.equipos WHERE DESCRIPCION >= ?1 COLLATE NOCASE "
                                 "AND DESCRIPCION < ?2 COLLATE NOCASE LIMIT 1;");
        q.Texto(1, prefijo);
        q.Texto(2, prefijo + '\xFF');
        const bool hay = q.Paso();
        q.Terminar();
        return hay;
    }

    // The records of the description `clave` (in the index's form) and the
    // source record's model against the source record.
    bool Iguales(const QByteArray& clave, const FichaOrigen& f)
    {
        Sentencia& q = Preparada(porDescripcion_, destino_,
                                 QByteArray(kSqlDecisivas) + "WHERE DESCRIPCION = ?1 COLLATE NOCASE AND MODELO = ?2;");
        q.Texto(1, clave);
        q.Valor(2, f.valor(kModelo));
        return Alguna(q, f);
    }

    // The rule asked of every record of the model.
    bool EnBase(const FichaOrigen& f)
    {
        Sentencia& q = Preparada(porModelo_, destino_,
                                 QByteArray(kSqlDecisivas) + "WHERE MODELO = ? ORDER BY IdEquipo;");
        q.Valor(1, f.valor(kModelo));
        return Alguna(q, f);
    }

    // Whether a row of `q` holds the source record's texts.
    static bool Alguna(Sentencia& q, const FichaOrigen& f)
    {
        while (q.Paso())
            if (MismosTextos(q.get(), f)) {
                q.Terminar();
                return true;
            }
        return false;
    }

    sqlite3* destino_;
    std::optional<Sentencia> prefijo_, porDescripcion_, porModelo_;
};

// A table of stored readings that follows its record: its rows are copied with
// the new record's id, the other columns as they stand.
struct TablaLecturas {
    const char* tabla;
    const char* columnas;
    const char* seleccion;  // the values copied, ?1 the new id
    int etapaFilas;         // stage text once the record has rows there
};

// T is copied as text, a missing value as an empty text; a real number passes as
// it stands, which its column keeps as it keeps the number's text.
constexpr TablaLecturas kEnergias{
    "ACUMULADOS", "FECHA, IDEQUIPO, MAGNITUD, T, T1, T2, T3, T4",
    "FECHA, ?1, MAGNITUD, CASE WHEN T IS NULL THEN '' WHEN typeof(T) = 'real' THEN T ELSE CAST(T AS TEXT) END, "
    "T1, T2, T3, T4",
    566};
constexpr TablaLecturas kCurvas{"CURVACARGAS", "FECHA, IDEQUIPO, MAGNITUD, VALOR", "FECHA, ?1, MAGNITUD, VALOR", 568};

// The savepoint of one record inside the import's transaction, its statements
// prepared once for the whole import.
class PuntoFicha {
public:
    explicit PuntoFicha(sqlite3* db) : db_(db) {}

    void Abrir() { Preparada(abrir_, db_, "SAVEPOINT quelvo_importacion_ficha;").Ejecutar(); }
    // Keeps the record.
    void Guardar() { Preparada(soltar_, db_, "RELEASE SAVEPOINT quelvo_importacion_ficha;").Ejecutar(); }
    // Leaves the record out: false when its changes may still stand.
    bool Deshacer() { return core::DeshacerPuntoGuardado(db_, "quelvo_importacion_ficha", false); }

private:
    sqlite3* db_;
    std::optional<Sentencia> abrir_, soltar_;
};

// The copy of one table of readings for a record, prepared once.
struct SentenciasLecturas {
    SentenciasLecturas(const TablaLecturas& t, const Origen& origen)
        : tabla(t),
          sqlCopiar(QByteArray("INSERT INTO main.") + t.tabla + " (" + t.columnas + ") SELECT " + t.seleccion +
                    " FROM " + origen.tabla(t.tabla) + " WHERE IDEQUIPO = ?2;"),
          sqlHay("SELECT 1 FROM " + origen.tabla(t.tabla) + " WHERE IDEQUIPO = ? LIMIT 1;")
    {}

    const TablaLecturas& tabla;
    QByteArray sqlCopiar, sqlHay;
    std::optional<Sentencia> copiar;
};

// The copy of records from the source into the program's database. Each
// statement is prepared where the copy of the first record needs it (so a
// missing table fails at the same stage) and run again for every record after.
class Copia {
public:
    Copia(const Origen& origen, sqlite3* destino)
        : destino_(destino),
          punto_(destino),
          sqlAltaEquipo_("INSERT INTO main.equipos (" + ListaColumnasEquipo() + ") VALUES (" +
                         Parametros(kNumColumnasEquipo) + ");"),
          energias_(kEnergias, origen),
          curvas_(kCurvas, origen)
    {}

    // The record with its stored energies and load curves in a savepoint of its
    // own: a failure leaves none of it.
    void CopiarFicha(const FichaOrigen& f, QString& etapa)
    {
        punto_.Abrir();
        try {
            etapa = core::TextoIdioma(564) + QLatin1Char(' ') + f.descripcion();
            const qint64 idNuevo = AnadirEquipo(f);
            etapa = core::TextoIdioma(565);
            CopiarLecturas(energias_, f, idNuevo, etapa);
            etapa = core::TextoIdioma(567);
            CopiarLecturas(curvas_, f, idNuevo, etapa);
            punto_.Guardar();
        } catch (FalloImportacion& fallo) {
            if (!punto_.Deshacer())
                fallo.quedanCambios = true;
            throw;
        }
    }

private:
    qint64 AnadirEquipo(const FichaOrigen& f)
    {
        Sentencia& alta = Preparada(altaEquipo_, destino_, sqlAltaEquipo_);
        for (int k = 0; k < kNumColumnasEquipo; ++k) {
            if (kColumnasEquipo[k].texto)
                alta.Texto(k + 1, f.fila, k + 1);
            else
                alta.Valor(k + 1, f.valor(k + 1));
        }
        alta.Ejecutar();
        return sqlite3_last_insert_rowid(destino_);
    }

    // Copies the rows of one source record to the new record's id.
    void CopiarLecturas(SentenciasLecturas& s, const FichaOrigen& f, qint64 idNuevo, QString& etapa)
    {
        Sentencia& copiar = Preparada(s.copiar, destino_, s.sqlCopiar);
        copiar.Entero(1, idNuevo);
        copiar.Valor(2, f.valor(kIdOrigen));
        const QString conFilas = core::TextoIdioma(s.tabla.etapaFilas) + QLatin1Char(' ') + f.descripcion();
        try {
            copiar.Ejecutar();
        } catch (const FalloImportacion&) {
            // A row refused, or the source unreadable: the stage names the rows
            // when the record has some.
            if (Hay(s, f))
                etapa = conFilas;
            throw;
        }
        if (sqlite3_changes(destino_) > 0)
            etapa = conFilas;
    }

    // Whether the source holds rows of the record (no when that cannot be read).
    bool Hay(const SentenciasLecturas& s, const FichaOrigen& f)
    {
        try {
            Sentencia hay(destino_, s.sqlHay);
            hay.Valor(1, f.valor(kIdOrigen));
            return hay.Paso();
        } catch (const FalloImportacion&) {
            return false;
        }
    }

    sqlite3* destino_;
    PuntoFicha punto_;
    QByteArray sqlAltaEquipo_;
    std::optional<Sentencia> altaEquipo_;
    SentenciasLecturas energias_, curvas_;
};

// The copy from an opened source, in one transaction that has ended, committed
// or rolled back, when it returns.
void Importar(const Origen& origen, QSqlDatabase destino, sqlite3* db,
              const std::function<void(const QString&)>& duplicado, ResultadoImportacion& r)
{
    r.etapa = core::TextoIdioma(563) + QStringLiteral("0");
    Sentencia equipos(db, origen.sqlEquipos(ListaColumnasEquipo()));
    bool fila = equipos.Paso();
    r.etapa = core::TextoIdioma(563);
    // One transaction for the whole import, one savepoint per record in it.
    core::Transaccion todo(destino);
    if (!todo.iniciada())
        throw FalloImportacion{todo.error()};
    try {
        FichasExistentes existentes(db);
        Copia copia(origen, db);
        for (; fila; fila = equipos.Paso()) {
            r.conFilas = true;
            // Until its copy starts, a record is in the reading of the records,
            // whatever stage the record before it reached.
            r.etapa = core::TextoIdioma(563);
            try {
                const FichaOrigen f = LeerFicha(equipos.get());
                if (existentes.Contiene(f)) {
                    r.duplicado = true;
                    if (duplicado)
                        duplicado(f.descripcion());
                    continue;
                }
                copia.CopiarFicha(f, r.etapa);
            } catch (FalloImportacion& fallo) {
                // A failure while on a record names it, unless the database
                // itself lacks what the copy needs (a table or column): then no
                // record was at fault.
                if (!fallo.deEstructura)
                    fallo.ficha = NombreFicha(equipos.get());
                throw;
            }
            ++r.importados;
        }
    } catch (const FalloImportacion& f) {
        // The failing record is left out; the records before it are kept.
        r.fallo = f.error;
        r.fichaFallida = f.ficha;
        equipos.Terminar();
        if (f.quedanCambios) {
            todo.rollback();
            r.importados = 0;
            return;
        }
    }
    if (!todo.commit()) {
        // Nothing was kept.
        if (!r.fallo)
            r.fallo = todo.error();
        r.importados = 0;
    }
}

}  // namespace

QString SinAlias(const QString& motivo, const QString& fichero)
{
    // The alias as a word of its own, with the table after its point when one is.
    static const QRegularExpression alias(QStringLiteral("(?<!\\w)%1(?:\\.(\\w+))?(?!\\w)").arg(QLatin1String(kAlias)),
                                          QRegularExpression::UseUnicodePropertiesOption);
    const QString nombre = core::TextoIdioma(kTextoFichero) + QLatin1Char(' ') +
                           QDir::toNativeSeparators(QFileInfo(fichero).absoluteFilePath());
    QString r;
    qsizetype desde = 0;
    for (const QRegularExpressionMatch& m : alias.globalMatch(motivo)) {
        r += motivo.mid(desde, m.capturedStart() - desde);
        r += m.hasCaptured(1) ? m.captured(1) + QStringLiteral(" (") + nombre + QLatin1Char(')') : nombre;
        desde = m.capturedEnd();
    }
    return r + motivo.mid(desde);
}

ResultadoImportacion ImportarFichasDesde(const QString& fichero, QSqlDatabase destino,
                                         const std::function<void(const QString&)>& duplicado)
{
    ResultadoImportacion r;
    r.etapa = core::TextoIdioma(562);
    sqlite3* const db = core::ManejadorSqlite(destino);
    if (!db) {
        r.fallo = core::ErrorBaseDatos{QString(), core::TextoIdioma(kTextoNoSeAbre)};
        return r;
    }
    Origen origen(db);
    try {
        origen.abrir(fichero);
        Importar(origen, destino, db, duplicado, r);
    } catch (const FalloImportacion& f) {
        r.fallo = f.error;
    }
    // The transaction has ended: the source is detached now, whatever happened,
    // so the next import can attach one again.
    if (const auto error = origen.cerrar(); error && !r.fallo)
        r.fallo = error;
    if (r.fallo)
        r.fallo->texto = SinAlias(r.fallo->texto, fichero);
    return r;
}

QString TextoImportacionFallida(const ResultadoImportacion& r)
{
    const QString aviso = core::TextoIdioma(570) + QLatin1Char(' ') + r.etapa;
    QString texto = r.fallo ? core::TextoConMotivo(aviso, *r.fallo) : aviso;
    if (!r.fichaFallida.isEmpty())
        texto += core::kSaltoLinea + core::TextoIdioma(kTextoFichaFallida) + QLatin1Char(' ') + r.fichaFallida;
    return texto + core::kSaltoLinea + core::TextoIdioma(kTextoImportadosGuardados) + QStringLiteral(": ") +
           QString::number(r.importados);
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
        platform::showMessage(platform::BoxIcon::Critical, titulo, TextoImportacionFallida(r), ventana);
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
