// Record import from another database file: either raw bytes as the file, or a
// database of the program's tables whose rows hold values of any type (null,
// whole, real, text, blob) in every column, with stored energies and samples
// for some records; imported into a program database holding one record.
// Asserts: the program's database never keeps a stored row of a record it does
// not hold; it holds its own record plus exactly the records counted as
// imported; a failure names its stage and its reason, the reason names the
// source by its file, and the failure box ends with the count kept; an import
// without failure has taken or skipped every record of the source with a
// description and model.
#include "records/import.h"
#include "support/fixtures/test_database.h"
#include "support/fuzz_input.h"
#include "support/temp_file.h"

#include <QCoreApplication>

using namespace quelvo;
using quelvo::fuzz::FuzzInput;

namespace {

// Made once: the program's database and the source database of the tables
// alone; each run empties their tables and restarts their ids first.
test::BaseDatosPrueba* g_destino = nullptr;
test::BaseDatosPrueba* g_origen = nullptr;

QVariant Valor(FuzzInput& in)
{
    switch (in.byte() % 6) {
    case 0: return QVariant(QMetaType::fromType<QString>());  // null
    case 1: return QVariant(static_cast<qint64>(static_cast<quint64>(in.u32()) << 32 | in.u32()));
    case 2: return QVariant(in.real());
    case 3: return QVariant(in.texto(16));
    case 4: return QVariant(in.trozo(8));
    default: return QVariant(static_cast<qint64>(in.entre(0, 6)));  // a small id or index
    }
}

QVariantList Valores(FuzzInput& in, int n)
{
    QVariantList v;
    for (int i = 0; i < n; ++i)
        v << Valor(in);
    return v;
}

qint64 Cuenta(test::BaseDatosPrueba& bd, const QString& sql) { return bd.valor(sql).toLongLong(); }

// Empties the tables a run fills and restarts the ids, as a new database has them.
void Vaciar(test::BaseDatosPrueba& bd)
{
    bool bien = bd.ejecutar(QStringLiteral("BEGIN"));
    for (const char* tabla : {"equipos", "ACUMULADOS", "CURVACARGAS", "sqlite_sequence"})
        bien = bien && bd.ejecutar(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabla)));
    if (!bien || !bd.ejecutar(QStringLiteral("COMMIT")))
        qFatal("cannot empty a database: %s", qPrintable(bd.error()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Both live as long as the process (Qt's clean-up at exit must find them).
    static auto* app = new QCoreApplication(*argc, *argv);
    Q_UNUSED(app);
    fuzz::TemporalesEnMemoria();
    g_destino = new test::BaseDatosPrueba;
    g_origen = new test::BaseDatosPrueba(false);
    for (test::BaseDatosPrueba* bd : {g_destino, g_origen})
        if (!bd->ok())
            qFatal("no database: %s", qPrintable(bd->error()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    test::BaseDatosPrueba& destino = *g_destino;
    Vaciar(destino);
    const qint64 propio = destino.anadirEquipo(test::BaseDatosPrueba::equipo(QStringLiteral("Meter A")));

    test::BaseDatosPrueba* origen = nullptr;
    QString fichero;
    qint64 conDatos = 0;
    if (in.byte() == 0xFF) {
        fichero = fuzz::EscribirTemporal(QStringLiteral("import.db"), in.resto());
    } else {
        origen = g_origen;
        Vaciar(*origen);
        for (int n = static_cast<int>(in.entre(0, 4)); n > 0; --n)
            origen->ejecutar(QStringLiteral("INSERT INTO equipos (IdEquipo, DESCRIPCION, DIRECCION, MODELO, CONEXION, "
                                            "PUERTO, IP, SETPORT, TELEFONO, RELACION, CLIENTE, NOMBRE, L1, L2, L3) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             Valores(in, 15));
        for (int n = static_cast<int>(in.entre(0, 4)); n > 0; --n)
            origen->ejecutar(QStringLiteral("INSERT INTO ACUMULADOS VALUES (?, ?, ?, ?, ?, ?, ?, ?)"), Valores(in, 8));
        for (int n = static_cast<int>(in.entre(0, 4)); n > 0; --n)
            origen->ejecutar(QStringLiteral("INSERT INTO CURVACARGAS VALUES (?, ?, ?, ?)"), Valores(in, 4));
        fichero = origen->fichero();
        conDatos = Cuenta(*origen, QStringLiteral("SELECT COUNT(*) FROM equipos WHERE DESCRIPCION IS NOT NULL "
                                                  "AND MODELO IS NOT NULL"));
    }

    int duplicados = 0;
    const records::ResultadoImportacion r =
        records::ImportarFichasDesde(fichero, destino.db(), [&duplicados](const QString&) { ++duplicados; });
    const QString que = QStringLiteral("imported %1, skipped %2, stage '%3', failure '%4'")
                            .arg(r.importados)
                            .arg(duplicados)
                            .arg(r.etapa, r.fallo ? r.fallo->texto : QString());
    FUZZ_CHECK(propio > 0 && Cuenta(destino, QStringLiteral("SELECT COUNT(*) FROM equipos")) == 1 + r.importados, que);
    for (const char* tabla : {"ACUMULADOS", "CURVACARGAS"})
        FUZZ_CHECK(Cuenta(destino, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDEQUIPO NOT IN "
                                                  "(SELECT IdEquipo FROM equipos)").arg(QLatin1String(tabla))) == 0,
                   que + QStringLiteral(" orphan rows in ") + QLatin1String(tabla));
    if (r.fallo) {
        FUZZ_CHECK(!r.etapa.isEmpty() && !r.fallo->texto.isEmpty(), que);
        // The box names the source by its file, never by the name it is
        // attached under, and ends with the count of records kept.
        FUZZ_CHECK(!r.fallo->texto.contains(QStringLiteral("quelvo_origen")), que);
        FUZZ_CHECK(records::TextoImportacionFallida(r).endsWith(QStringLiteral(": ") + QString::number(r.importados)),
                   que);
    } else if (origen)
        FUZZ_CHECK(r.importados + duplicados == conDatos, que + QStringLiteral(" of %1").arg(conDatos));
    return 0;
}
