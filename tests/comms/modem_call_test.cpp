// A whole GSM data call over the program's link: the modem dialog's sequences
// dial through a scripted modem whose data side is the simulated meter, Modbus
// requests then go over the call with the modem timings, and the hang-up ends it.
#include "comms/meter_link.h"
#include "comms/sender.h"
#include "comms/modbus_codec.h"
#include "comms/modem.h"
#include "core/language.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "modem/fake_modem.h"
#include "platform/clock.h"
#include "simulated_meter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quelvo::comms {
namespace {

using core::programa;
using core::TextoIdioma;
using test::FakeModem;
using test::Fault;
using test::SimulatedMeter;

constexpr int kCom = 7;
const QString kAjustes = QStringLiteral("9600,N,8,1");

class LlamadaModem : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The escape's guard times and the answer waits stay above a hundred
        // milliseconds of real time, longer than a loaded machine's turn.
        platform::setTimeScale(8);
        ASSERT_TRUE(dir.isValid());
        programa().FicheroIni = dir.filePath(QStringLiteral("quelvo.INI"));
        ASSERT_TRUE(modem.isOpen());
        ASSERT_FALSE(meter.openPty().isEmpty());
        ASSERT_TRUE(modem.connectLine(meter.ptyPath()));
        ASSERT_TRUE(core::EscribirIni(QStringLiteral("PUERTOS"), QStringLiteral("COM%1").arg(kCom), modem.devicePath()));

        auto& c = programa().Configuracion;
        c = core::ConfiguracionComunicaciones{};
        c.MODEMRESET = QStringLiteral("ATZ");
        c.MODEMCOLGAR = QStringLiteral("ATH");
        c.MODEMCONFIG1 = QStringLiteral("&D2");
        c.ASDU0 = 1000;
        c.ASDU1 = 100;
        c.ASDU2 = 1;
        c.MODEMASDU0 = 3000;
        c.MODEMASDU1 = 700;
        c.MODEMASDU2 = 3;
        programa().ModemConectado = false;
        programa().CancelarModem = false;
        enlace().setTraza([this](const QByteArray& a, int sentido, int pasarela) {
            trazas.append({sentido, pasarela, a});
        });
    }
    void TearDown() override
    {
        enlace().CerrarSerie();
        enlace().setTraza({});
        programa().ModemConectado = false;
        platform::setTimeScale(1);
    }

    int Leer(int registro, QByteArray& datos, QString& texto)
    {
        const ResultadoEnvio r = Enviar(meter.firstAddress(), 4, DatosLectura(registro, 1), kCom, kAjustes,
                                        core::TipoConexion::Modem, QString());
        datos = r.DatosRecib;
        texto = r.TxtRespuesta;
        return r.codigo;
    }

    struct Traza {
        int sentido;
        int pasarela;
        QByteArray bytes;
    };

    QTemporaryDir dir;
    FakeModem modem;
    SimulatedMeter meter;
    QList<Traza> trazas;
    QStringList estados;
};

TEST_F(LlamadaModem, RequestsGoOverTheCallWithTheModemTimings)
{
    const CierreModem cierre =
        ModemConectar(EnlaceModemSerie(), AjustesModemPrograma(), EstadoModemPrograma(), kCom, kAjustes, QStringLiteral("600123456"),
                      [this](const QString& t) { estados << t; });
    ASSERT_TRUE(cierre.exito) << cierre.texto.toStdString();
    EXPECT_EQ(cierre.texto, TextoIdioma(404));
    EXPECT_TRUE(programa().ModemConectado);
    EXPECT_EQ(modem.commands(), (QList<QByteArray>{"ATZ", "AT&D2", "ATDT600123456"}));
    EXPECT_TRUE(modem.online());

    // Every AT step went to the trace with its readable copy.
    ASSERT_FALSE(trazas.isEmpty());
    EXPECT_EQ(trazas.first().sentido, 0);
    EXPECT_EQ(trazas.first().pasarela, 1);
    EXPECT_EQ(trazas.first().bytes, QByteArray("ATZ\r\n"));

    const TiemposEnlace t = TiemposPorConexion(core::TipoConexion::Modem);
    EXPECT_EQ(t.espera, 3000);
    EXPECT_EQ(t.pausa, 700);
    EXPECT_EQ(t.intentos, 3);

    // A read over the call reaches the meter and comes back.
    QByteArray datos;
    QString texto;
    ASSERT_EQ(Leer(537, datos, texto), kResultadoExito) << texto.toStdString();
    EXPECT_EQ(datos, QByteArray::fromHex("20E5"));  // model code 8421
    EXPECT_EQ(texto, kTextoEnviandoDatos);

    // A silent meter: three attempts of 3000 ms with 700 ms between them.
    meter.setStandingFault(Fault::silence());
    const int antes = meter.requestCount();
    const qint64 inicio = platform::tickCount();
    EXPECT_EQ(Leer(537, datos, texto), kResultadoFallo);
    EXPECT_EQ(meter.requestCount() - antes, 3);
    // Three modem time-outs at least (the serial settings would give one of 1000 ms).
    EXPECT_GE(platform::tickCount() - inicio, 3 * 3000);
    meter.setStandingFault(Fault::none());

    // Right after a request the hang-up still reaches the modem's command mode.
    ASSERT_EQ(Leer(537, datos, texto), kResultadoExito);
    estados.clear();
    const CierreModem fin =
        ModemDesconectar(EnlaceModemSerie(), AjustesModemPrograma(), EstadoModemPrograma(), kCom, kAjustes, [this](const QString& t) { estados << t; });
    EXPECT_TRUE(fin.exito) << fin.texto.toStdString();
    EXPECT_EQ(fin.texto, TextoIdioma(393));
    EXPECT_TRUE(estados.contains(QStringLiteral("\r\n") + TextoIdioma(392)));
    EXPECT_FALSE(programa().ModemConectado);
    EXPECT_FALSE(modem.inCall());
    EXPECT_EQ(modem.commands().mid(3), (QList<QByteArray>{"+++", "ATH"}));

    // No call: the serial timings again.
    const TiemposEnlace s = TiemposPorConexion(core::TipoConexion::Modem);
    EXPECT_EQ(s.espera, 1000);
    EXPECT_EQ(s.intentos, 1);
}

TEST_F(LlamadaModem, PortThatDoesNotExist)
{
    programa().ModemConectado = true;
    const CierreModem cierre = ModemConectar(EnlaceModemSerie(), AjustesModemPrograma(), EstadoModemPrograma(), 9, kAjustes, QStringLiteral("600"), {});
    EXPECT_EQ(cierre.texto, TextoIdioma(386));
    EXPECT_FALSE(programa().ModemConectado);
    EXPECT_TRUE(trazas.isEmpty());
}

}  // namespace
}  // namespace quelvo::comms
