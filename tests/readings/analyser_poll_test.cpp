// The analysers' polling loop against the simulated meter: the order of requests
// and pauses, the ratio read, the indicator, stops and failures, and the IMEI
// lookup through the fake lookup server.
#include "readings/analyser_poll.h"

#include "analyser_fixture.h"
#include "core/language.h"
#include "lookup_server/fake_lookup_server.h"

#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::readings;
using test::Lectura;
using test::Texto;

namespace {

// Joins the failure text to its reason in the message boxes, whose text is compared whole.
constexpr const char* kCrlf = "\r\n";

// The fixture is also the analyser's view: each SondeoAnalizador gets `*this`, so every status,
// colour and value set it hands over is kept below in the order it came.
class Sondeo : public test::AnalyserFixture, public VistaAnalizador {
protected:
    void mensa(const QString& texto) override { estados << texto; }
    void Indicador(ColorIndicador color) override { colores.push_back(color); }
    void Mostrar(const ValoresAnalizador& v) override { mostrados.push_back(v); }

    ServiciosAnalizador Servicios(const core::EquipoMostrado& equipo)
    {
        // Starts from the program's own services and swaps out only the record, the ratio store
        // and the pause, so sending and decoding stay the program's.
        ServiciosAnalizador s = ServiciosAnalizador::Programa();
        s.programa.equipo = [equipo] { return equipo; };
        s.guardarRelacion = [this](qint32 r) { relaciones.push_back(r); };
        // The real pause is copied before `s.pausa` is replaced; the wrapper calls the copy, not
        // itself.
        const auto pausaReal = s.pausa;
        // Keeps the asked length before the pause and its measured length after it. `antesDePausa`
        // runs first, so a test can stop the analyser just as a pause begins.
        s.pausa = [this, pausaReal](int ms, const bool& detener) {
            pausas.push_back(ms);
            if (antesDePausa)
                antesDePausa(ms);
            const qint64 desde = platform::tickCount();
            pausaReal(ms, detener);
            duraciones.push_back(platform::tickCount() - desde);
        };
        return s;
    }

    // Runs one opening of the analyser that stops while request `n` is out.
    void Pedir(SondeoAnalizador& s, int n)
    {
        // Called by the fixture on every request the meter receives. Stopping at request `n` still
        // lets that request be answered and shown, and then no pause follows.
        alPedir = [&s, n](int visto) {
            if (visto == n)
                s.Detener();
        };
        // Returns only once polling has ended, so the tests check everything right after it.
        s.Pidiendo();
    }

    QStringList estados;
    std::vector<ColorIndicador> colores;
    std::vector<ValoresAnalizador> mostrados;
    std::vector<qint32> relaciones;
    std::vector<int> pausas;
    std::vector<qint64> duraciones;
    std::function<void(int)> antesDePausa;
};

using C = ColorIndicador;

// Model 2 alternates a 9-register read at 70 with a 20-register read at 79: 200 ms after the first
// read, 1500 ms after the second. Four requests give three pauses, because the stop comes during
// the fourth.
TEST_F(Sondeo, ThreePhaseMeterAlternatesBothReadsWithTheirPauses)
{
    SondeoAnalizador s(TipoAnalizador::Trifasico, *this, Servicios(Equipo(2)));
    Pedir(s, 4);
    EXPECT_EQ(meter.requests(), (QList<QByteArray>{Lectura(70, 9), Lectura(79, 20), Lectura(70, 9), Lectura(79, 20)}))
        << "register 540 is never read";
    EXPECT_EQ(pausas, (std::vector<int>{200, 1500, 200}));
    ASSERT_EQ(llegadas.size(), 4u);
    // One millisecond below the pause is allowed for the tick count.
    EXPECT_GE(llegadas[1] - llegadas[0], 200 - 1);
    EXPECT_GE(llegadas[2] - llegadas[1], 1500 - 1);
    // Each request starts on red. The answered first read adds yellow and the answered second read
    // adds green. The fourth answer adds none once the stop is set.
    EXPECT_EQ(colores, (std::vector<C>{C::Rojo, C::Amarillo, C::Rojo, C::Verde, C::Rojo, C::Amarillo, C::Rojo}));
    EXPECT_TRUE(relaciones.empty());
    // With no ratio register read, the ratio stays 1 and nothing is stored.
    EXPECT_EQ(s.RelacionLeida(), 1);
    EXPECT_TRUE(dialogos.messages.empty());
    EXPECT_FALSE(s.EnCurso());

    // The first show resets every field; then each answer shows what it filled.
    ASSERT_EQ(mostrados.size(), 5u);
    // "." is the reset value. The first answer fills fields 11 and 14, and field 17 waits for the
    // read at 79.
    EXPECT_EQ(mostrados[0].LblMag[11], ".");
    EXPECT_EQ(mostrados[1].LblMag[11], "230.1");
    EXPECT_EQ(mostrados[1].LblMag[14], "5.23");
    EXPECT_EQ(mostrados[1].LblMag[17], ".");
    const ValoresAnalizador& v = mostrados.back();
    EXPECT_EQ(v.LblMag[24], "-0.12");
    EXPECT_EQ(v.LblMag[28], "0.95");
    EXPECT_EQ(v.LblMagCos.at(28), "Cap.");
    EXPECT_EQ(v.LblMag[30], "120º");
    EXPECT_EQ(v.LblMag[2], "15.32");
    EXPECT_EQ(estados.front(), "");
    EXPECT_EQ(estados.back(), Texto(66) + " Contador de prueba");
}

// Model 6 reads register 540 once, before the loop, and scales the currents by it. Word 2000 shows
// as 2.00 at ratio 1, and at ratio 150 it shows as 300.0. The words 0 and 6000 both leave the
// ratio at 1.
TEST_F(Sondeo, TransformerMeterReadsItsRatioOnceFirst)
{
    struct Caso {
        quint16 palabra;
        qint32 relacion;
        const char* corriente;  // word 2000
    };
    for (const Caso& c : {Caso{150, 150, "300.0"}, Caso{0, 1, "2.00"}, Caso{6000, 1, "2.00"}, Caso{1000, 1000, "2000"}}) {
        SCOPED_TRACE(c.palabra);
        // The fixture lives across the cases, so each case clears what the previous one logged.
        // `mostrados` is read only through `back()`.
        meter.clearLog();
        colores.clear();
        pausas.clear();
        relaciones.clear();
        meter.setRegister(540, c.palabra);
        meter.setRegisters(76, {2000, 2000, 2000});
        SondeoAnalizador s(TipoAnalizador::Trifasico, *this, Servicios(Equipo(6)));
        Pedir(s, 4);
        EXPECT_EQ(meter.requests(),
                  (QList<QByteArray>{Lectura(540, 1), Lectura(70, 9), Lectura(79, 20), Lectura(70, 9)}));
        // The ratio read is followed by its own 200 ms pause before the loop's first read.
        EXPECT_EQ(pausas, (std::vector<int>{200, 200, 1500}));
        EXPECT_EQ(relaciones, std::vector<qint32>{c.relacion}) << "kept in the record once";
        EXPECT_EQ(s.RelacionLeida(), c.relacion);
        EXPECT_EQ(mostrados.back().LblMag[14], c.corriente);
        // The ratio read changes no colour.
        EXPECT_EQ(colores, (std::vector<C>{C::Rojo, C::Rojo, C::Amarillo, C::Rojo, C::Verde, C::Rojo}));
    }
}

TEST_F(Sondeo, SinglePhaseMeterShowsLineOne)
{
    // As a signed word this is -100, which the second read shows as -1.00 in field 3.
    meter.setRegister(79, 0xFF9C);
    SondeoAnalizador s(TipoAnalizador::Monofasico, *this, Servicios(Equipo(7)));
    Pedir(s, 3);
    EXPECT_EQ(meter.requests(), (QList<QByteArray>{Lectura(70, 9), Lectura(79, 20), Lectura(70, 9)}));
    EXPECT_EQ(pausas, (std::vector<int>{200, 1500}));
    ASSERT_EQ(mostrados.size(), 4u);
    EXPECT_EQ(mostrados[1].LblMag[1], "230.1");
    EXPECT_EQ(mostrados[1].LblMag[2], "5.23");
    EXPECT_EQ(mostrados[2].LblMag[3], "-1.00");
    EXPECT_EQ(mostrados[2].LblMag[6], "0.98");
    EXPECT_EQ(mostrados[2].LblMag[7], "50.00");
}

// A silent request is sent twice before the loop gives up, which makes four requests. The result
// is one critical box titled with the program's title, and no further pause.
TEST_F(Sondeo, FailedRequestEndsPollingWithTheBox)
{
    // The third request goes unanswered on both attempts.
    meter.pushFaults({test::Fault::none(), test::Fault::none(), test::Fault::silence(), test::Fault::silence()});
    SondeoAnalizador s(TipoAnalizador::Trifasico, *this, Servicios(Equipo(2)));
    s.Pidiendo();
    EXPECT_EQ(meter.requestCount(), 4);
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].text, Texto(65) + kCrlf + Texto(385));
    EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::Critical);
    EXPECT_EQ(dialogos.messages[0].title, "Quelvo ");
    EXPECT_TRUE(s.Detenido());
    EXPECT_EQ(pausas, (std::vector<int>{200, 1500})) << "no pause after the failure";
    // The failure leaves the values from the last answered read in place.
    EXPECT_EQ(s.Valores().LblMag[17], "1.20") << "the values shown last stay";
    EXPECT_EQ(mostrados.size(), 3u);

    // A port that does not open: the failure text and the device with the reason, nothing sent.
    dialogos.messages.clear();
    meter.clearLog();
    core::EquipoMostrado otro = Equipo(2);
    otro.Puerto = QStringLiteral("9");
    // COM9 is mapped to a path that does not exist. The box then names that path and gives text
    // 620 as the reason.
    ASSERT_TRUE(core::EscribirIni(QStringLiteral("PUERTOS"), QStringLiteral("COM9"), dir.filePath("no-such-tty")));
    SondeoAnalizador sinPuerto(TipoAnalizador::Trifasico, *this, Servicios(otro));
    sinPuerto.Pidiendo();
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].text, Texto(65) + "\r\n" + dir.filePath("no-such-tty") + ": " + Texto(620));
    EXPECT_EQ(meter.requestCount(), 0);
}

TEST_F(Sondeo, ShortAnswerIsAFailedRequestNotGarbage)
{
    ServiciosAnalizador servicios = Servicios(Equipo(2));
    // Reports success but carries only 10 bytes. The analyser treats this as failed with text 378,
    // and nothing beyond the reset is shown.
    servicios.enviar = [](const comms::PeticionMedidor&) {
        comms::ResultadoEnvio r;
        r.codigo = comms::kResultadoExito;
        r.DatosRecib = QByteArray(10, '\x11');
        r.TxtRespuesta = comms::kTextoEnviandoDatos;
        return r;
    };
    SondeoAnalizador s(TipoAnalizador::Trifasico, *this, servicios);
    s.Pidiendo();
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].text, Texto(65) + kCrlf + Texto(378));
    EXPECT_EQ(mostrados.size(), 1u) << "only the reset was shown";
    EXPECT_EQ(s.Valores().LblMag[11], ".");
}

TEST_F(Sondeo, StopDuringAPauseEndsItAndOneMoreReadIsShown)
{
    SondeoAnalizador s(TipoAnalizador::Trifasico, *this, Servicios(Equipo(2)));
    // Stopping as the 1500 ms pause begins ends that pause at once. The loop still sends the third
    // request and shows its answer.
    antesDePausa = [&s](int ms) {
        if (ms == 1500)
            s.Detener();  // Esc pressed as the long pause begins
    };
    s.Pidiendo();
    EXPECT_EQ(meter.requests(), (QList<QByteArray>{Lectura(70, 9), Lectura(79, 20), Lectura(70, 9)}));
    ASSERT_EQ(duraciones.size(), 2u);
    EXPECT_LT(duraciones[1], 1500) << "the pause ends at once";
    EXPECT_EQ(mostrados.size(), 4u) << "the last read is still shown";
    EXPECT_TRUE(dialogos.messages.empty());

    // A new opening starts from the fields reset and the first read again.
    meter.clearLog();
    mostrados.clear();
    antesDePausa = nullptr;
    // The same analyser opened again resets its fields and starts over from the read at 70.
    Pedir(s, 1);
    EXPECT_EQ(meter.requests(), QList<QByteArray>{Lectura(70, 9)});
    EXPECT_EQ(mostrados.front().LblMag[17], ".");
}

TEST_F(Sondeo, ImeiMeterIsLookedUpBeforeTheFirstRequest)
{
    test::FakeLookupServer dns;
    ASSERT_TRUE(dns.start());
    core::programa().Configuracion.DNSDIR = QStringLiteral("127.0.0.1");
    core::programa().Configuracion.DNSPORT = dns.port();
    const quint16 puertoMedidor = meter.listenTcpRtu();
    core::EquipoMostrado imei = Equipo(2);
    // Connection 5 takes the IMEI from `IP`, trimmed. The lookup is asked "IMEI;port#" and answers
    // with the address and port of the meter's TCP listener. Both requests share one accepted
    // connection.
    imei.Conexion = 5;
    imei.IP = QStringLiteral(" 356938035643809 ");
    imei.Puerto = QStringLiteral("502");

    dns.script({test::FakeLookupServer::Reply::answer("OK;127.0.0.1;" + QByteArray::number(puertoMedidor) + "#")});
    SondeoAnalizador s(TipoAnalizador::Trifasico, *this, Servicios(imei));
    Pedir(s, 2);
    EXPECT_EQ(dns.requests, QList<QByteArray>{"356938035643809;502#"});
    EXPECT_EQ(meter.requests(), (QList<QByteArray>{Lectura(70, 9), Lectura(79, 20)}));
    EXPECT_EQ(meter.connectionsAccepted(), 1);
    EXPECT_TRUE(estados.contains(kSolicitandoDns));
    EXPECT_TRUE(dialogos.messages.empty());

    // A refused IMEI: one box with the lookup's text, no request to the meter.
    meter.clearLog();
    dns.requests.clear();
    using R = test::FakeLookupServer::Reply;
    // Three refusals mean three lookups and one box with the lookup's text. Nothing reaches the
    // meter.
    dns.script({R::answer("ERROR#"), R::answer("ERROR#"), R::answer("ERROR#")});
    SondeoAnalizador rechazado(TipoAnalizador::Trifasico, *this, Servicios(imei));
    rechazado.Pidiendo();
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].text, Texto(65) + kCrlf + QStringLiteral("IMEI NO VALIDO"));
    EXPECT_EQ(meter.requestCount(), 0);
    EXPECT_EQ(dns.requests.size(), 3);
}

}  // namespace
