// The automatic run's answer handling, headless: the link and model check of a
// meter, the reading of its energy blocks and of its whole load curve, each
// request answered by the input (the sender's result code, its data bytes of
// any length), against a database of one meter of each model.
// Asserts: a meter passes its model check only when the model request was
// answered with its model's code, and its ratio is 1..5000; a read answers true
// only when every request it sent was answered, and then it stored its rows; a
// read that fails leaves the stored rows as they were; a curve read asks for
// the header, then the daylight-saving table (register 767, then its five groups
// of 20 registers from 768) unless it was read whole since the meter's last model
// check (as it was once a curve read got to its samples), then at most 360
// blocks of 25 registers at most, within the curve's bank; a curve read on its
// header alone (a curve without samples) stores nothing.
#include "autoread/auto_run.h"
#include "comms/meter_link.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/meter_kinds.h"
#include "platform/clock.h"
#include "readings/curve_plans.h"
#include "support/fixtures/test_database.h"
#include "support/fuzz_input.h"
#include "support/temp_file.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

using namespace quelvo;
using namespace quelvo::autoread;
using quelvo::fuzz::FuzzInput;

namespace {

struct Mundo {
    test::BaseDatosPrueba bd;
    core::BaseDatosEquipos base{QStringLiteral("fuzz_autoread")};
    QTemporaryDir dir;
    QTcpServer servidor;  // accepts the meters' TCP links; the sender is the input
    std::unique_ptr<comms::Enlace> enlace;
    QVector<core::TipoEquipo> equipos;  // one per model index 1..7
    bool conectado = false;  // no modem call is ever up
    bool cancelar = false;
};

Mundo* g_mundo = nullptr;

// Rows of one meter as one text, to see whether a read changed them.
QString Filas(const QString& tabla, qint64 id)
{
    QSqlQuery q(g_mundo->bd.db());
    q.prepare(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE IDEQUIPO=? ORDER BY 1, 3, 4"));
    q.addBindValue(id);
    QStringList filas;
    if (q.exec())
        while (q.next()) {
            QStringList f;
            for (int c = 0; c < q.record().count(); ++c)
                f << q.value(c).toString();
            filas << f.join(u',');
        }
    return filas.join(u'|');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Both live as long as the process: Qt's own clean-up at exit must not find
    // the application or the database already gone.
    static auto* app = new QCoreApplication(*argc, *argv);
    (void)app;
    // The link's own pauses (2 s before each connection) on a compressed clock.
    platform::setTimeScale(1000);
    // The databases and folders of the world go with this process's own folder
    // when the process ends, not left behind in TMPDIR.
    fuzz::TemporalesEnMemoria();
    g_mundo = new Mundo;
    if (!g_mundo->bd.ok() || !g_mundo->servidor.listen(QHostAddress::LocalHost))
        abort();
    // Each link is taken and dropped when the run closes it, so the server never
    // stops accepting.
    QObject::connect(&g_mundo->servidor, &QTcpServer::newConnection, [] {
        while (QTcpSocket* s = g_mundo->servidor.nextPendingConnection())
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    });
    const QString ini = g_mundo->dir.filePath(QStringLiteral("quelvo.INI"));
    g_mundo->enlace = std::make_unique<comms::Enlace>([ini] {
        comms::AjustesEnlace a;
        a.esperaConexion = 2000;
        a.ficheroPuertos = ini;
        return a;
    });
    g_mundo->enlace->setTraza([](const QByteArray&, int, int) {});
    for (int m = 1; m <= core::kModeloMaximo; ++m) {
        core::TipoEquipo e = test::BaseDatosPrueba::equipo(QStringLiteral("M%1").arg(m));
        e.Conexion = core::NumeroConexion(core::TipoConexion::Tcp);
        e.IP = QStringLiteral("127.0.0.1");
        e.Puerto = g_mundo->servidor.serverPort();
        e.Modelo = m;
        e.IdEquipo = g_mundo->bd.anadirEquipo(e);
        g_mundo->equipos.push_back(e);
    }
    if (!g_mundo->bd.abrirYCargar(g_mundo->base))
        abort();
    // Every store commits: without waiting for the disk, many more runs a second.
    for (QSqlDatabase db : {g_mundo->base.db(), g_mundo->bd.db()}) {
        QSqlQuery rapido(db);
        rapido.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        rapido.exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const core::TipoEquipo& e = g_mundo->equipos[static_cast<int>(in.entre(0, core::kModeloMaximo - 1))];

    int enviadas = 0;
    bool todasBien = true;
    QList<std::pair<int, int>> lecturas;  // start register and count of each request
    ServiciosAutomatico s;
    s.enlace = g_mundo->enlace.get();
    s.estadoModem = [] { return comms::EstadoModem{g_mundo->conectado, g_mundo->cancelar}; };
    s.ajustesModem = [] { return comms::AjustesModem{}; };
    s.configuracion = [] { return core::ConfiguracionComunicaciones{}; };
    s.base = &g_mundo->base;
    s.ahora = [] { return QDateTime(QDate(2027, 1, 15), QTime(10, 0)); };
    s.pausa = [](int) {};
    s.ficheroLog = g_mundo->dir.filePath(QStringLiteral("QuelvoNet.log"));
    s.enviar = [&](const comms::PeticionMedidor& p) {
        ++enviadas;
        if (p.datos.size() >= 4)
            lecturas.push_back({(quint8(p.datos[0]) << 8) | quint8(p.datos[1]), (quint8(p.datos[2]) << 8) | quint8(p.datos[3])});
        comms::ResultadoEnvio r;
        const int k = static_cast<int>(in.entre(0, 3));
        r.codigo = k == 3 ? comms::kResultadoSinPuerto : k == 2 ? comms::kResultadoFallo : comms::kResultadoExito;
        if (r.codigo == comms::kResultadoExito)
            r.DatosRecib = in.trozo(60);
        else
            r.TxtRespuesta = QStringLiteral("cause %1").arg(k);
        todasBien = todasBien && r.exito();
        return r;
    };
    LecturaAutomatica lectura(s);
    bool tablaLeida = false;  // a curve read since the last model check got to its samples

    for (int n = 0; n < 4 && !in.vacia(); ++n) {
        enviadas = 0;
        todasBien = true;
        lecturas.clear();
        const QString antesAcumulados = Filas(QStringLiteral("ACUMULADOS"), e.IdEquipo);
        const QString antesCurvas = Filas(QStringLiteral("CURVACARGAS"), e.IdEquipo);
        const QString que = QStringLiteral("model %1 step %2").arg(e.Modelo).arg(n);
        switch (in.entre(0, 2)) {
        case 0: {
            const ResultadoPeticion r = lectura.PETICION(e);
            tablaLeida = false;
            if (r == ResultadoPeticion::Correcto || r == ResultadoPeticion::ModeloIncorrecto)
                FUZZ_CHECK(enviadas >= 1, que);
            if (r == ResultadoPeticion::Correcto)
                FUZZ_CHECK(core::VerificarModelo(lectura.ModeloLeido, e.Modelo) == core::VeredictoModelo::Coincide && todasBien, que);
            FUZZ_CHECK(lectura.RelacionActual >= 1 && lectura.RelacionActual <= kRelacionMaxima, que);
            break;
        }
        case 1: {
            lectura.RelacionActual = static_cast<quint32>(in.entre(1, kRelacionMaxima));
            const int magnitud = static_cast<int>(in.entre(0, kMagnitudesAcumulados - 1));
            const bool ok = lectura.LecturaTotalizadoresAutomatico(e, static_cast<int>(in.entre(0, 3)), magnitud);
            FUZZ_CHECK(!ok || (todasBien && enviadas == kMesesAutomatico), que);
            if (!ok)
                FUZZ_CHECK(Filas(QStringLiteral("ACUMULADOS"), e.IdEquipo) == antesAcumulados, que);
            else
                FUZZ_CHECK(Filas(QStringLiteral("ACUMULADOS"), e.IdEquipo) != QString(), que);
            break;
        }
        default: {
            lectura.RelacionActual = static_cast<quint32>(in.entre(1, kRelacionMaxima));
            const int magnitud = static_cast<int>(in.entre(-1, readings::kMagnitudesCurva));
            const bool ok = lectura.LecturaCurvaCargasAutomatico(e, 0, magnitud);
            FUZZ_CHECK(!ok || todasBien, que);
            // Requests of the daylight-saving table: none when it was read whole before.
            const int tabla = tablaLeida ? 0 : 1 + readings::kGruposCambios;
            FUZZ_CHECK(lecturas.size() <= 1 + tabla + 360, que);
            for (int i = 1; i < lecturas.size(); ++i) {
                const auto [registro, cuenta] = lecturas[i];
                const QString cual = que + QStringLiteral(" request %1: %2 + %3").arg(i).arg(registro).arg(cuenta);
                if (i > tabla)
                    tablaLeida = true;
                if (i == 1 && tabla > 0)
                    FUZZ_CHECK(registro == readings::kRegistroAnoBase && cuenta == 1, cual);
                else if (i <= tabla)
                    FUZZ_CHECK(registro == readings::kRegistroCambios + (i - 2) * readings::kRegistrosGrupoCambios &&
                                   cuenta == readings::kRegistrosGrupoCambios,
                               cual);
                else
                    FUZZ_CHECK(cuenta >= 1 && cuenta <= 25 && registro >= readings::PrimerRegistroBanco(magnitud) &&
                                   registro + cuenta - 1 <= readings::UltimoRegistroBanco(magnitud),
                               cual);
            }
            if (!ok || lecturas.size() == 1)
                FUZZ_CHECK(Filas(QStringLiteral("CURVACARGAS"), e.IdEquipo) == antesCurvas, que);
            break;
        }
        }
    }
    // The next input starts from the same stored rows.
    g_mundo->bd.ejecutar(QStringLiteral("DELETE FROM ACUMULADOS"));
    g_mundo->bd.ejecutar(QStringLiteral("DELETE FROM CURVACARGAS"));
    return 0;
}
