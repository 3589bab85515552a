// Figures of the stores and of the monthly-energy answer. Prints and never fails.
//   store of 9000 load-curve samples          target < 50 ms
//   order-3 answer, 200 meters x 13 months    target < 20 ms
// Beside each, the same work done the slow way (row by row, no transaction; one
// query per month) as the reference.
#include "web/xml_service.h"
#include "core/database.h"
#include "core/program_state.h"
#include "core/stores.h"
#include "measured_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace quelvo;

namespace {

bool crearTablas(QSqlDatabase db)
{
    // Reads schema.sql and runs it statement by statement, splitting on ';' and skipping blank
    // pieces. It returns false if the file won't open or at the first statement that fails, and
    // statements already run stay applied.
    QFile f(QStringLiteral(QUELVO_SOURCE_DIR "/data/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString sql;
    // Whole comment lines are dropped before the split, so their text never reaches the split on
    // ';' or the driver.
    for (const QString& linea : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!linea.trimmed().startsWith(QStringLiteral("--")))
            sql += linea + u'\n';
    for (const QString& s : sql.split(u';'))
        if (!s.trimmed().isEmpty()) {
            QSqlQuery q(db);
            if (!q.exec(s))
                return false;
        }
    return true;
}

// Builds n samples, 15 minutes apart, going back from the end of 2024. Each sample holds the text
// of (base + i) % 65536 and a YYMMDDhhmm time text.
QVector<core::MuestraCurva> curva(int n, int base)
{
    QVector<core::MuestraCurva> v;
    v.reserve(n);
    // Quarter hours back from 31/12/24 23:45, newest first.
    qint64 minutos = 0;
    for (int i = 0; i < n; ++i, minutos += 15) {
        // 2024 has 366 days. For i = 0 this gives minute 527025 of the year.
        const qint64 total = 366LL * 24 * 60 - 15 - minutos;  // minutes into 2024
        const int dia = static_cast<int>(total / (24 * 60));
        const int hora = static_cast<int>(total / 60 % 24), minuto = static_cast<int>(total % 60);
        // The day index is cut into 31-day blocks. For i = 0, day 365 at 23:45 becomes month 12,
        // day 25, so the text is "2412252345".
        const int mes = 1 + dia / 31, d = 1 + dia % 31;
        v.push_back({QString::number((base + i) % 65536),
                     QStringLiteral("24%1%2%3%4").arg(mes, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'))
                         .arg(hora, 2, 10, QLatin1Char('0')).arg(minuto, 2, 10, QLatin1Char('0'))});
    }
    return v;
}

// nsecsElapsed reads the timer without stopping it, so an outer timer can keep running across
// inner ones.
double ms(const QElapsedTimer& t) { return bench::ms(t.nsecsElapsed()); }

}  // namespace

int main(int argc, char** argv)
{
    // A platform already set is kept. Otherwise offscreen lets QApplication start without a
    // display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The folder and the database file inside it are removed when dir goes out of scope at the end
    // of main.
    QTemporaryDir dir;
    const QString fichero = dir.filePath(QStringLiteral("quelvo.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(fichero);
        // Prints and returns 0, so a setup failure never makes the program fail.
        if (!db.open() || !crearTablas(db)) {
            std::printf("cannot create the database\n");
            return 0;
        }

        // ---- Store of 9000 samples ------------------------------------------------
        const auto muestras = curva(9000, 0);
        std::vector<double> tiempos;
        for (int i = 0; i < 5; ++i) {
            // Base i changes every value, so no run writes the same values as the run before.
            const auto lista = curva(9000, i);  // each run replaces the rows of the one before
            QElapsedTimer t;
            t.start();
            const bool bien = core::GuardarCurvaCargas(db, 1, 0, lista).ok();
            // The time is recorded before the result is checked, so a failed store still counts in
            // the median.
            tiempos.push_back(ms(t));
            if (!bien)
                std::printf("store failed\n");
        }
        std::printf("store of 9000 load-curve samples (one transaction, prepared):  %8.2f ms  (target < 50 ms, median of "
                    "%zu)\n",
                    bench::Mediana(tiempos), tiempos.size());

        // The reference writes meter 2, so meter 1's rows from the timed runs stay as they are.
        QElapsedTimer t;
        t.start();
        {
            QSqlQuery del(db);
            del.exec(QStringLiteral("DELETE FROM CURVACARGAS WHERE IDEQUIPO=2"));
            for (const auto& m : muestras) {
                QSqlQuery q(db);
                // Each value is pasted into the SQL text and each insert runs on its own, outside
                // any transaction, as the slow reference.
                q.exec(QStringLiteral("INSERT INTO CURVACARGAS (FECHA, IDEQUIPO, MAGNITUD, VALOR) VALUES (%1, 2, 0, %2)")
                           .arg(m.fecha, m.valor));
            }
        }
        std::printf("reference: the same rows one by one, no transaction:          %8.2f ms\n", ms(t));

        // ---- Order 3 over 200 meters x 13 months ----------------------------------
        QSqlQuery q(db);
        // One transaction covers the 200 meters and 200 × 6 × 13 = 15600 accumulated rows.
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO equipos (IdEquipo, DESCRIPCION, DIRECCION, MODELO, CONEXION, PUERTO, IP, "
                                 "SETPORT, TELEFONO) VALUES (?, ?, '1', 3, 1, 1, '', 0, '')"));
        for (int id = 1; id <= 200; ++id) {
            q.bindValue(0, id);
            q.bindValue(1, QStringLiteral("Meter %1").arg(id));
            q.exec();
        }
        q.prepare(QStringLiteral("INSERT INTO ACUMULADOS VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int id = 1; id <= 200; ++id)
            for (int mag = 0; mag < 6; ++mag)
                for (int k = 0; k < 13; ++k) {
                    // k = 0..11 gives 2301..2312 and k = 12 gives 2401. These are the 13 months
                    // from 202301 to 202401 that the request asks for.
                    const int yymm = k < 12 ? 2301 + k : 2401;
                    // Eight columns in the table's order. Only the fourth varies, 10000 + k; the
                    // last four are constants.
                    const QVariantList v{yymm, id, mag, 10000 + k, 1, 2, 3, 4};
                    for (int c = 0; c < v.size(); ++c)
                        q.bindValue(c, v[c]);
                    q.exec();
                }
        db.commit();
    }
    core::BaseDatosEquipos base(QStringLiteral("bench_base"));
    // Opens the same file through its own connection, after the bench connection's scope has
    // closed, and loads the 200 meters.
    base.abrir(fichero);
    base.CargarEquipos();
    QStringList textosWeb;
    // 71 texts, W0 to W70.
    for (int i = 0; i <= 70; ++i)
        textosWeb << QStringLiteral("W%1").arg(i);
    std::array<float, 5> precios{0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
    web::ServiciosWeb servicios;
    servicios.base = &base;
    servicios.textosWeb = [textosWeb] { return textosWeb; };
    servicios.precios = [&precios] { return precios; };
    servicios.fijarPrecios = [&precios](const std::array<float, 5>& p) { precios = p; };
    servicios.separadores = [] { return web::SeparadoresCsv{}; };
    web::ServicioXml servicio(servicios);
    auto peticion = [](int id) {
        // a2 carries the meter id and a3/a4 bound the months; the other fields stay fixed.
        return QStringLiteral("GET /XML.PHP?a0=0&a1=3&a2=%1&a3=202301&a4=202401&a5=0&a6=&a7=0 HTTP/1.1\r\n").arg(id);
    };
    // The first, untimed request keeps one-off startup costs out of the figures.
    servicio.procesa(peticion(1));  // warm-up
    QElapsedTimer u;
    u.start();
    int filas = 0;
    std::vector<double> cada;
    for (int id = 1; id <= 200; ++id) {
        QElapsedTimer una;
        una.start();
        // Rows are counted by occurrences of "<r " in the answer text.
        filas += servicio.procesa(peticion(id)).texto.count(QStringLiteral("<r "));
        cada.push_back(ms(una));
    }
    // The total spans all 200 requests, including the per-request timer work.
    const double total = ms(u);
    std::printf("order-3 answer, table of 200 meters x 13 months x 6 magnitudes: %8.3f ms each, median (target < 20 ms)\n",
                bench::Mediana(cada));
    std::printf("  all 200 meters one after another (%d rows):                   %8.2f ms\n", filas, total);

    QElapsedTimer r;
    r.start();
    // The reference runs 200 × 13 = 2600 queries, for magnitude 0 only, and builds a new SQL text
    // for each one.
    for (int id = 1; id <= 200; ++id)
        for (int k = 0; k < 13; ++k) {
            QSqlQuery m(base.db());
            m.exec(QStringLiteral("SELECT * FROM ACUMULADOS WHERE IDEQUIPO=%1 AND  MAGNITUD=0 AND FECHA=%2")
                       .arg(id)
                       .arg(k < 12 ? 2301 + k : 2401));
            // Fetches only the first row of each query.
            m.next();
        }
    std::printf("reference: 200 meters, one query per month, texts built per query: %5.2f ms\n", ms(r));
    return 0;
}
