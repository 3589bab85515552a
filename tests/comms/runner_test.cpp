// The request-table runner: order of rows and pauses, answer tags, forced address
// and resolved destination, failures, cancel and busy flags, an abandoned
// exchange, first with a scripted sender and pause, then against the simulated
// meter over a pseudo-terminal.
#include "comms/modbus_codec.h"
#include "comms/request_runner.h"
#include "comms/window_operation.h"
#include "core/database.h"
#include "core/language.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/paint_pacing.h"
#include "sender_fixture.h"
#include "support/scripted_dialogs.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

using namespace quelvo;
using comms::FilaPeticion;
using comms::ResultadoEnvio;
using comms::TablaPeticiones;

namespace {

// What the window would show, and what its decoder was given.
struct Vista : comms::VistaEnvio {
    // One progress call as the runner made it; equality lets whole records be compared.
    struct Progreso_ {
        int valor, maximo;
        bool visible;
        bool operator==(const Progreso_&) const = default;
    };
    std::vector<Progreso_> progreso;
    QStringList mensajes;
    std::vector<std::pair<int, QByteArray>> decodificadas;
    // The default verdict accepts every tag; tests replace it to refuse one.
    std::function<bool(int)> veredicto = [](int) { return true; };

    void Progreso(int valor, int maximo, bool visible) override { progreso.push_back({valor, maximo, visible}); }
    void mensa(const QString& texto) override { mensajes << texto; }
    // Records every row handed to the decoder, with its tag, before asking for the verdict.
    bool presenta_Datos(int id, const QByteArray& datos) override
    {
        decodificadas.emplace_back(id, datos);
        return veredicto(id);
    }
};

// One event of a run as the test sees it: a request sent or a pause made.
struct Pausa {
    int ms;
    bool operator==(const Pausa&) const = default;
};
struct Envio {
    int direccion;
    int funcion;
    QByteArray datos;
    bool operator==(const Envio&) const = default;
};
using Evento = std::variant<Envio, Pausa>;

// Lets gtest print an event list when a comparison fails: pauses by their length, sends as
// address/function/hex data.
std::ostream& operator<<(std::ostream& o, const Evento& e)
{
    if (const auto* p = std::get_if<Pausa>(&e))
        return o << "pause " << p->ms;
    const auto& s = std::get<Envio>(e);
    return o << "send " << s.direccion << '/' << s.funcion << '/' << s.datos.toHex().toStdString();
}

ResultadoEnvio Resultado(int codigo, const QByteArray& datos, const QString& texto)
{
    ResultadoEnvio r;
    r.codigo = codigo;
    r.DatosRecib = datos;
    r.TxtRespuesta = texto;
    return r;
}

// A success carries kTextoEnviandoDatos as its answer text.
ResultadoEnvio Exito(const QByteArray& datos = {})
{
    return Resultado(comms::kResultadoExito, datos, comms::kTextoEnviandoDatos);
}

// A failure carries no data.
ResultadoEnvio Falla(int codigo, const QString& texto)
{
    return Resultado(codigo, {}, texto);
}

// Stands in for the sender, the link values and the pause, so a run can be checked as a plain list
// of sends and pauses.
class RunnerTest : public ::testing::Test {
protected:
    // Answers each request with the next scripted result (default: success with
    // as many zero registers as a read asked for).
    comms::ServiciosEnvio Servicios()
    {
        comms::ServiciosEnvio s;
        // alEnviar gets this request's 1-based number after the request is recorded and before its
        // answer is chosen. Tests use it to act while a row is out.
        s.enviar = [this](const comms::PeticionMedidor& p) {
            eventos.push_back(Envio{p.conexion.direccion, p.funcion, p.datos});
            peticiones.push_back(p);
            if (alEnviar)
                alEnviar(static_cast<int>(peticiones.size()));
            if (!respuestas.empty()) {
                ResultadoEnvio r = respuestas.front();
                respuestas.pop_front();
                return r;
            }
            // For example, a read of 10 registers returns 20 zero bytes, and a write returns none.
            const int registros = comms::RegistrosPedidos(p.datos);
            return Exito(p.funcion == comms::kFuncionLectura ? QByteArray(2 * registros, '\0') : QByteArray());
        };
        // Read at each call, so changing conexion between runs changes what the next run uses.
        s.conexion = [this] { return conexion; };
        // Only records the pause, without waiting, so these tests run at full speed.
        s.pausa = [this](int ms) { eventos.push_back(Pausa{ms}); };
        // Used as the title of failure boxes.
        s.titulo = QStringLiteral("Quelvo");
        return s;
    }

    comms::EjecutorPeticiones Ejecutor(comms::ParametrosEnvio p = {})
    {
        return comms::EjecutorPeticiones(std::move(p), vista, Servicios());
    }

    // A read row: the start register, the register count, the tag handed to the decoder and the
    // status text.
    static FilaPeticion Leer(int registro, int cuenta, int id, const char* estado = "leyendo")
    {
        return comms::FilaLectura(registro, cuenta, id, QString::fromLatin1(estado));
    }
    // A write row of two fixed bytes. Its default tag kIdRespuestaSinDatos never reaches the
    // decoder.
    static FilaPeticion Escribir(int registro, int id = comms::kIdRespuestaSinDatos)
    {
        return comms::FilaEscritura(registro, QByteArray("\x5A\x3C", 2), id, QStringLiteral("escribiendo"));
    }
    // The send a read row is expected to make; address 5 is the fixture connection's address.
    static Envio E(int registro, int cuenta, int direccion = 5)
    {
        return {direccion, comms::kFuncionLectura, comms::DatosLectura(registro, cuenta)};
    }
    static Envio W(int registro, int direccion = 5)
    {
        return {direccion, comms::kFuncionEscritura, comms::DatosEscritura(registro, QByteArray("\x5A\x3C", 2))};
    }

    // The connection test checks these values as address 5, port 7 and kind 1; setting the kind to
    // 5 turns on the IMEI lookup.
    comms::ConexionMedidor conexion{2, 5, 7, 1, QStringLiteral("10.0.0.1"), QStringLiteral("9600,N,8,1")};
    Vista vista;
    std::vector<Evento> eventos;
    std::vector<comms::PeticionMedidor> peticiones;
    std::deque<ResultadoEnvio> respuestas;
    std::function<void(int)> alEnviar;
    test::ScriptedDialogs dialogos;
};

TEST_F(RunnerTest, PausesBeforeEveryRowButTheFirstByThatRowsFunction)
{
    auto e = Ejecutor();
    const TablaPeticiones tabla{Leer(528, 10, 1), Leer(544, 3, 2), Escribir(513), Escribir(544, 98),
                                Leer(544, 3, 3), Escribir(513)};
    // A run that went through every row returns true and ends as Completo.
    EXPECT_TRUE(e.Enviando(tabla));
    EXPECT_EQ(e.Fin(), comms::FinEnvio::Completo);
    // No pause comes before the first row. The second row is a read, so 10 ms; the third is a
    // write, 1000 ms. The fourth is a write, 1000 ms, and its tag 98 adds another 1000. The fifth
    // is a read, 10 ms, and the last is a write, 1000 ms.
    const std::vector<Evento> esperados{E(528, 10), Pausa{10},   E(544, 3), Pausa{1000}, W(513),
                                        Pausa{1000}, W(544),     Pausa{1000},  // the tag-98 wait
                                        Pausa{10},   E(544, 3),  Pausa{1000}, W(513)};
    EXPECT_EQ(eventos, esperados);
    // Tags 98 and 99 never reach the decoder; the others do, in order.
    ASSERT_EQ(vista.decodificadas.size(), 3u);
    EXPECT_EQ(vista.decodificadas[0].first, 1);
    EXPECT_EQ(vista.decodificadas[0].second, QByteArray(20, '\0'));
    EXPECT_EQ(vista.decodificadas[1].first, 2);
    EXPECT_EQ(vista.decodificadas[2].first, 3);
    EXPECT_TRUE(dialogos.messages.empty());
    // Every row's status text, then the emptied status line; progress 0..5 of 5,
    // then hidden.
    EXPECT_EQ(vista.mensajes, QStringList({"leyendo", "leyendo", "escribiendo", "escribiendo", "leyendo",
                                           "escribiendo", ""}));
    ASSERT_GE(vista.progreso.size(), 2u);
    // Six rows give a maximum of 5.
    EXPECT_EQ(vista.progreso.front(), (Vista::Progreso_{0, 5, true}));
    EXPECT_EQ(vista.progreso[vista.progreso.size() - 2], (Vista::Progreso_{5, 5, true}));
    EXPECT_EQ(vista.progreso.back(), (Vista::Progreso_{0, 5, false}));
}

TEST_F(RunnerTest, WindowPausesAndOneRowTable)
{
    comms::ParametrosEnvio p;
    p.PausaLectura = 100;
    p.PausaEscritura = 50;
    auto e = Ejecutor(p);
    EXPECT_TRUE(e.Enviando({Leer(16384, 6, 1), Leer(16390, 25, 20), Escribir(16384)}));
    // With window values, reads wait 100 ms and writes 50 ms, instead of 10 and 1000.
    EXPECT_EQ(eventos, (std::vector<Evento>{E(16384, 6), Pausa{100}, E(16390, 25), Pausa{50}, W(16384)}));

    eventos.clear();
    vista.progreso.clear();
    EXPECT_TRUE(e.Enviando({Leer(537, 1, 1)}));
    EXPECT_EQ(eventos, (std::vector<Evento>{E(537, 1)}));
    EXPECT_EQ(vista.progreso.front(), (Vista::Progreso_{0, 1, true})) << "a one-row table shows maximum 1";
}

TEST_F(RunnerTest, ConnectionValuesForcedAddressAndResolvedDestination)
{
    std::optional<int> forzada;
    QStringList consultas;
    comms::DestinoImei imei([&](QString& host, int& puerto, QString& respuesta) {
        consultas << host + QChar(';') + QString::number(puerto);
        host = QStringLiteral("192.168.1.9");
        puerto = 40001;
        respuesta = comms::kImeiRespuestaOk;
        return comms::kDnsEncontrado;
    });
    comms::ParametrosEnvio p;
    // Read at each run; an empty value leaves the record's address in place.
    p.DireccionForzada = [&] { return forzada; };
    p.Imei = &imei;
    auto e = Ejecutor(p);

    // A kind 1 connection passes every value through unchanged, and no lookup runs.
    EXPECT_TRUE(e.Enviando({Leer(528, 1, 1), Leer(529, 1, 2)}));
    for (const auto& q : peticiones) {
        EXPECT_EQ(q.conexion.direccion, 5);
        EXPECT_EQ(q.conexion.puerto, 7);
        EXPECT_EQ(q.conexion.host, QStringLiteral("10.0.0.1"));
        EXPECT_EQ(q.conexion.config, QStringLiteral("9600,N,8,1"));
        EXPECT_EQ(q.conexion.conexion, 1);
    }

    // A forced address holds for every row of the run, whatever the record says.
    peticiones.clear();
    forzada = 12;
    EXPECT_TRUE(e.Enviando({Leer(528, 1, 1), Escribir(513)}));
    ASSERT_EQ(peticiones.size(), 2u);
    EXPECT_EQ(peticiones[0].conexion.direccion, 12);
    EXPECT_EQ(peticiones[1].conexion.direccion, 12);

    // A looked-up destination replaces host and port for kind 5 only, looked up
    // once before the first row and kept until reset.
    forzada.reset();
    peticiones.clear();
    EXPECT_TRUE(e.Enviando({Leer(528, 1, 1)}));
    EXPECT_EQ(peticiones.at(0).conexion.host, QStringLiteral("10.0.0.1"));
    EXPECT_TRUE(consultas.isEmpty());
    // Switching the fixture connection to kind 5, with an IMEI as its host, turns the lookup on
    // for the next runs.
    conexion.conexion = 5;
    conexion.host = QStringLiteral("356938035643809");
    struct Paso {
        const char* nombre;
        bool reiniciar;
        qsizetype consultas;
    };
    // Three runs in order give lookup counts of 1, 1 and 2: one lookup, none, then one more after
    // Reiniciar.
    for (const Paso& paso : {Paso{"the first run looks up", false, 1}, Paso{"the next keeps the address", false, 1},
                             Paso{"after a reset it looks up again", true, 2}}) {
        SCOPED_TRACE(paso.nombre);
        if (paso.reiniciar)
            imei.Reiniciar();
        const qsizetype antes = consultas.size();
        peticiones.clear();
        vista.mensajes.clear();
        EXPECT_TRUE(e.Enviando({Leer(528, 1, 1), Leer(529, 1, 2)}));
        EXPECT_EQ(consultas.size(), paso.consultas);
        // The lookup's status line shows only in runs that did a lookup.
        EXPECT_EQ(vista.mensajes.contains(comms::kSolicitandoDns), consultas.size() > antes);
        ASSERT_EQ(peticiones.size(), 2u);
        for (const auto& q : peticiones) {
            EXPECT_EQ(q.conexion.host, QStringLiteral("192.168.1.9"));
            EXPECT_EQ(q.conexion.puerto, 40001);
        }
    }
    EXPECT_EQ(consultas.front(), QStringLiteral("356938035643809;7")) << "the record's IMEI and port are looked up";
    EXPECT_EQ(imei.Destino()->host, QStringLiteral("192.168.1.9"));
}

TEST_F(RunnerTest, AFailedOrStoppedImeiLookupSendsNoRow)
{
    conexion.conexion = 5;
    conexion.host = QStringLiteral("356938035643809");
    std::function<void()> durante;
    bool encontrado = false;
    // Fails until encontrado is set. durante lets a test act while the lookup is under way.
    comms::DestinoImei imei([&](QString& host, int&, QString& respuesta) {
        if (durante)
            durante();
        if (!encontrado) {
            respuesta = comms::kImeiNoValido;
            return comms::kDnsFallo;
        }
        host = QStringLiteral("192.168.1.9");
        respuesta = comms::kImeiRespuestaOk;
        return comms::kDnsEncontrado;
    });
    bool cancelar = false;
    comms::ParametrosEnvio p;
    p.Imei = &imei;
    p.IndicadorCancelacion = &cancelar;
    auto e = Ejecutor(p);

    // Refused: the status line while it runs, the failure box, no row, nothing kept.
    EXPECT_FALSE(e.Enviando({Leer(528, 1, 1)}));
    // SinDestino marks the failure as the lookup's, not a row's.
    EXPECT_EQ(e.Fin(), comms::FinEnvio::Fallo);
    EXPECT_TRUE(e.SinDestino());
    // The cause is the lookup's answer text.
    EXPECT_EQ(e.UltimaCausa(), comms::kImeiNoValido);
    EXPECT_TRUE(eventos.empty());
    // The lookup status, then the emptied status line.
    EXPECT_EQ(vista.mensajes, (QStringList{comms::kSolicitandoDns, QString()}));
    EXPECT_TRUE(vista.progreso.empty());
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].text, core::TextoIdioma(65) + core::kSaltoLinea + comms::kImeiNoValido);
    EXPECT_EQ(dialogos.messages[0].title, QStringLiteral("Quelvo"));
    EXPECT_TRUE(cancelar) << "a failed lookup sets the window's failure flag";
    EXPECT_FALSE(imei.Resuelto());

    // Found, but the window was closed (cancel flag) or stopped during the lookup:
    // the address is kept, no row is sent, no box.
    encontrado = true;
    for (const bool porParada : {false, true}) {
        SCOPED_TRACE(porParada);
        imei.Reiniciar();
        dialogos.messages.clear();
        // Stops the run through the runner, or cancels through the window flag, in both cases
        // during the lookup.
        durante = [&] {
            if (porParada)
                e.PedirParada();
            else
                cancelar = true;
        };
        EXPECT_FALSE(e.Enviando({Leer(528, 1, 1)}));
        EXPECT_EQ(e.Fin(), comms::FinEnvio::Cancelado);
        EXPECT_FALSE(e.SinDestino());
        EXPECT_TRUE(eventos.empty());
        EXPECT_TRUE(dialogos.messages.empty());
        // A found destination is kept even though the run was stopped, so the next run need not
        // look it up.
        EXPECT_TRUE(imei.Resuelto());
    }

    // A stale cancel flag from an earlier run does not stop the next one.
    durante = {};
    imei.Reiniciar();
    // Set before the run; the run starts by clearing it, so the run goes through.
    cancelar = true;
    EXPECT_TRUE(e.Enviando({Leer(528, 1, 1)}));
    EXPECT_EQ(peticiones.at(0).conexion.host, QStringLiteral("192.168.1.9"));
}

TEST_F(RunnerTest, ConnectionValuesFromTheShownRecord)
{
    // A shown record with untidy fields: spaces around the address and IP, and a letter after the
    // port.
    core::EquipoMostrado m;
    m.Modelo = 6;
    m.Direccion = QStringLiteral(" 12.5");
    m.Conexion = 2;
    m.Puerto = QStringLiteral("502x");
    m.IP = QStringLiteral("  10.1.2.3 ");
    m.Velopar = QStringLiteral("9600,E,8,1");
    const comms::ConexionMedidor c = comms::ConexionDeEquipo(m);
    EXPECT_EQ(c.modelo, 6);
    // " 12.5" is trimmed and rounds to 12, while "13.5" rounds to 14: halves go to the even
    // neighbour.
    EXPECT_EQ(c.direccion, 12) << "halves round to even";
    // "502x" gives 502 from its leading digits.
    EXPECT_EQ(c.puerto, 502);
    EXPECT_EQ(c.conexion, 2);
    EXPECT_EQ(c.host, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(c.config, QStringLiteral("9600,E,8,1"));
    m.Direccion = QStringLiteral("13.5");
    EXPECT_EQ(comms::ConexionDeEquipo(m).direccion, 14);
    // Values past the address range, on either side, come out invalid instead of wrapping into
    // range.
    for (const char* fuera : {"65537", "99999999999", "-65535"}) {
        m.Direccion = QString::fromLatin1(fuera);
        EXPECT_FALSE(comms::DireccionValida(comms::ConexionDeEquipo(m).direccion)) << fuera << " is never wrapped";
    }
}

TEST_F(RunnerTest, StopsAtTheFirstFailedRowWithTheFailureBox)
{
    const QString ocupado = QStringLiteral("El equipo está ocupado");
    struct Caso {
        const char* nombre;
        ResultadoEnvio fallo;
        QString caja;
    };
    // Each row's second request fails. The box holds text 65, a line break and the sender's words,
    // except for an unopened port, whose box holds text 65 alone. A short answer, 3 bytes where a
    // 3-register read needs 6, fails too, with text 378 after the header.
    const std::vector<Caso> casos{
        {"no answer", Falla(comms::kResultadoFallo, QStringLiteral("El equipo no responde")),
         core::TextoIdioma(65) + core::kSaltoLinea + QStringLiteral("El equipo no responde")},
        {"busy", Falla(comms::kResultadoOcupado, ocupado), core::TextoIdioma(65) + core::kSaltoLinea + ocupado},
        {"port not opened", Falla(comms::kResultadoSinPuerto, QStringLiteral("No se ha podido abrir")),
         core::TextoIdioma(65)},
        {"short answer", Exito(QByteArray(3, '\1')), core::TextoIdioma(65) + core::kSaltoLinea + core::TextoIdioma(378)},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        eventos.clear();
        // Vista{} also restores the default verdict.
        vista = Vista{};
        dialogos.messages.clear();
        bool cancelar = false;
        comms::ParametrosEnvio p;
        p.IndicadorCancelacion = &cancelar;
        auto e = Ejecutor(p);
        // The first row succeeds with its 2 bytes and the second gets the failure, so the third
        // must never go out.
        respuestas = {Exito(QByteArray(2, '\0')), caso.fallo};
        EXPECT_FALSE(e.Enviando({Leer(528, 1, 1), Leer(544, 3, 2), Leer(592, 12, 3)}));
        EXPECT_EQ(e.Fin(), comms::FinEnvio::Fallo);
        EXPECT_EQ(eventos, (std::vector<Evento>{E(528, 1), Pausa{10}, E(544, 3)})) << "no later row is sent";
        ASSERT_EQ(vista.decodificadas.size(), 1u) << "the failed row is not decoded";
        EXPECT_EQ(vista.decodificadas[0].first, 1);
        ASSERT_EQ(dialogos.messages.size(), 1u);
        EXPECT_EQ(dialogos.messages[0].text, caso.caja);
        EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::Critical);
        EXPECT_EQ(dialogos.messages[0].title, QStringLiteral("Quelvo"));
        EXPECT_TRUE(cancelar) << "a failed row sets the window's failure flag";
        // A failed run also ends with progress hidden and the status line emptied.
        EXPECT_FALSE(vista.progreso.back().visible);
        EXPECT_EQ(vista.mensajes.back(), QString());
    }
}

TEST_F(RunnerTest, UnattendedRunsFailWithoutABoxAndKeepItsText)
{
    comms::ParametrosEnvio p;
    // With SinCajas, a failure shows no box; its text is kept for UltimoFallo instead.
    p.SinCajas = true;
    auto e = Ejecutor(p);
    respuestas = {Exito(QByteArray(2, '\0')), Falla(comms::kResultadoFallo, QStringLiteral("El equipo no responde"))};
    EXPECT_FALSE(e.Enviando({Leer(528, 1, 1), Leer(544, 3, 2), Leer(592, 12, 3)}));
    EXPECT_EQ(e.Fin(), comms::FinEnvio::Fallo);
    // The run still stops at the failed row.
    EXPECT_EQ(peticiones.size(), 2u);
    EXPECT_TRUE(dialogos.messages.empty());
    EXPECT_EQ(e.UltimoFallo(), core::TextoIdioma(65) + core::kSaltoLinea + QStringLiteral("El equipo no responde"));
    // The cause alone, for a log line: the sender's words.
    EXPECT_EQ(e.UltimaCausa(), QStringLiteral("El equipo no responde"));
    // The next run that succeeds forgets it.
    EXPECT_TRUE(e.Enviando({Leer(528, 1, 1)}));
    // A later successful run clears both texts.
    EXPECT_TRUE(e.UltimoFallo().isEmpty());
    EXPECT_TRUE(e.UltimaCausa().isEmpty());
}

TEST_F(RunnerTest, DecoderVerdictStopsOnlyWhenTheWindowAsksForIt)
{
    // The verdict refuses tag 2 only.
    vista.veredicto = [](int id) { return id != 2; };
    auto sinVeredicto = Ejecutor();
    // Without VeredictoDecodificador the refusal is ignored and all three rows go out.
    EXPECT_TRUE(sinVeredicto.Enviando({Leer(1, 1, 1), Leer(2, 1, 2), Leer(3, 1, 3)}));
    EXPECT_EQ(peticiones.size(), 3u);

    peticiones.clear();
    comms::ParametrosEnvio p;
    p.VeredictoDecodificador = true;
    auto conVeredicto = Ejecutor(p);
    // The second row has its own status text, which ends up in the box.
    EXPECT_FALSE(conVeredicto.Enviando({Leer(1, 1, 1), Leer(2, 1, 2, "Leyendo cabecera"), Leer(3, 1, 3)}));
    EXPECT_EQ(peticiones.size(), 2u);
    ASSERT_EQ(dialogos.messages.size(), 1u);
    // The box is "Error " followed by the refused row's status text, and the cause holds the same
    // text.
    EXPECT_EQ(dialogos.messages[0].text, QStringLiteral("Error Leyendo cabecera"));
    EXPECT_EQ(conVeredicto.UltimaCausa(), QStringLiteral("Error Leyendo cabecera"));
}

TEST_F(RunnerTest, PreviousStepGoesFirstAndDecidesWhetherRowsAreSent)
{
    comms::ParametrosEnvio p;
    bool cancelar = false;
    p.IndicadorCancelacion = &cancelar;
    // The previous step reads register 540 with tag 77.
    p.PasoPrevio = [] { return std::optional<FilaPeticion>(comms::FilaLectura(540, 1, 77)); };
    auto e = Ejecutor(p);
    EXPECT_TRUE(e.Enviando({Leer(8192, 10, 1), Leer(8208, 10, 2)}));
    EXPECT_EQ(eventos, (std::vector<Evento>{E(540, 1), E(8192, 10), Pausa{10}, E(8208, 10)}))
        << "no pause between the previous step and the first row";
    ASSERT_EQ(vista.decodificadas.size(), 3u);
    EXPECT_EQ(vista.decodificadas[0].first, 77);
    // The first status shown is the first table row's.
    EXPECT_EQ(vista.mensajes.front(), QStringLiteral("leyendo")) << "the previous step shows no status";

    eventos.clear();
    respuestas = {Falla(comms::kResultadoFallo, QStringLiteral("sin respuesta"))};
    // A failure of the previous step ends the run before the table, with one request sent, the
    // failure flag set and one box shown.
    EXPECT_FALSE(e.Enviando({Leer(8192, 10, 1)}));
    EXPECT_EQ(eventos, (std::vector<Evento>{E(540, 1)}));
    EXPECT_TRUE(cancelar);
    EXPECT_EQ(dialogos.messages.size(), 1u);
}

TEST_F(RunnerTest, CancelFlagStopsAfterTheRowInProgressWithoutAMessage)
{
    bool cancelar = true;  // left set by an earlier run: a new run clears it
    comms::ParametrosEnvio p;
    p.IndicadorCancelacion = &cancelar;
    auto e = Ejecutor(p);
    // Sets the flag while the second request is out.
    alEnviar = [&](int n) {
        if (n == 2)
            cancelar = true;  // the cancel command, pressed while row 2 is out
    };
    EXPECT_FALSE(e.Enviando({Leer(1, 1, 1), Leer(2, 1, 2), Leer(3, 1, 3), Leer(4, 1, 4)}));
    EXPECT_EQ(e.Fin(), comms::FinEnvio::Cancelado);
    // Rows 3 and 4 are never sent.
    EXPECT_EQ(peticiones.size(), 2u);
    EXPECT_EQ(vista.decodificadas.size(), 2u) << "the row in progress is still decoded";
    EXPECT_TRUE(dialogos.messages.empty());
    EXPECT_FALSE(vista.progreso.back().visible);
}

// An exchange the sender abandoned (the program is ending) stops the run there,
// as a stop does: no later row, no box, the window's failure flag left clear.
TEST_F(RunnerTest, AnAbandonedExchangeStopsTheRunWithoutAMessage)
{
    bool cancelar = false;
    comms::ParametrosEnvio p;
    p.IndicadorCancelacion = &cancelar;
    auto e = Ejecutor(p);
    ResultadoEnvio abandonada = Falla(comms::kResultadoFallo, QString());
    // Causa::Cancelada marks the sender's result as abandoned, and the runner treats it as a stop
    // rather than a failure.
    abandonada.causa = comms::Causa::Cancelada;
    respuestas = {Exito(QByteArray(2, '\0')), abandonada};
    EXPECT_FALSE(e.Enviando({Leer(1, 1, 1), Leer(2, 1, 2), Leer(3, 1, 3)}));
    EXPECT_EQ(e.Fin(), comms::FinEnvio::Cancelado);
    EXPECT_EQ(peticiones.size(), 2u);
    EXPECT_EQ(vista.decodificadas.size(), 1u);
    EXPECT_TRUE(dialogos.messages.empty()) << dialogos.texts().join(" | ").toStdString();
    // An abandoned exchange leaves the window's failure flag clear, unlike a failed row.
    EXPECT_FALSE(cancelar);
}

TEST_F(RunnerTest, BusyFlagRefusesASecondRunAndCloseWaitsForTheFirst)
{
    bool ocupado = false;
    comms::ParametrosEnvio p;
    p.IndicadorOcupado = &ocupado;
    auto e = Ejecutor(p);
    bool segunda = true;
    bool cerrada = false;
    std::vector<bool> ocupadoDurante;
    // Records the busy flag at every send; only one send happens in this run.
    alEnviar = [&](int n) {
        ocupadoDurante.push_back(ocupado);
        if (n == 1) {
            // Another command of the window, handled during the first run's wait.
            segunda = e.Enviando({Leer(600, 1, 9)});
            // The window's close: stop the run, and close once it has ended.
            e.PedirParada();
            // Registered while the run is going, so the callback only fires after the outer
            // Enviando returns.
            e.AlTerminar([&] { cerrada = true; });
            EXPECT_FALSE(cerrada) << "closing waits for the run to stop";
        }
    };
    EXPECT_FALSE(e.Enviando({Leer(1, 1, 1), Leer(2, 1, 2), Leer(3, 1, 3)}));
    EXPECT_FALSE(segunda);
    EXPECT_EQ(e.Fin(), comms::FinEnvio::Cancelado);
    EXPECT_EQ(eventos, (std::vector<Evento>{E(1, 1)})) << "the refused run sent nothing; the close stopped the first";
    // The flag is set during the run and cleared when it ends, even when the run was stopped.
    EXPECT_EQ(ocupadoDurante, std::vector<bool>{true});
    EXPECT_FALSE(ocupado);
    EXPECT_TRUE(cerrada);
    EXPECT_TRUE(dialogos.messages.empty());

    // The window's flag set by another of its runs refuses too.
    ocupado = true;
    eventos.clear();
    EXPECT_FALSE(e.Enviando({Leer(1, 1, 1)}));
    // A flag set outside the runner refuses the run just the same, and nothing is sent.
    EXPECT_TRUE(eventos.empty());
    ocupado = false;
    EXPECT_TRUE(e.Enviando({Leer(1, 1, 1)}));

    // Not running: the close happens at once.
    cerrada = false;
    // With no run in progress, nothing is pending, and AlTerminar runs its callback at once.
    e.PedirParada();
    e.AlTerminar([&] { cerrada = true; });
    EXPECT_TRUE(cerrada);
}

TEST_F(RunnerTest, RowTraceGetsEachStatusTextBeforeItIsSent)
{
    QStringList traza;
    comms::ParametrosEnvio p;
    p.TrazaFila = [&](const QString& t) {
        // Appends the number of requests sent so far; "uno@0" shows the trace came before the
        // first send.
        traza << t + QStringLiteral("@") + QString::number(peticiones.size());
    };
    auto e = Ejecutor(p);
    EXPECT_TRUE(e.Enviando({Leer(1, 1, 1, "uno"), Leer(2, 1, 2, "dos")}));
    EXPECT_EQ(traza, QStringList({"uno@0", "dos@1"}));
}

// A shown window as the runner's view, its status line and progress bar set as the
// windows set them; each paint of the status line is recorded, and counted apart
// when it came after a pause had ended and before the next request went out.
class VentanaPintada : public QWidget, public comms::VistaEnvio {
public:
    // The label's paints are watched through an event filter installed on it.
    VentanaPintada()
    {
        auto* l = new QVBoxLayout(this);
        linea = new QLabel;
        barra = new QProgressBar;
        l->addWidget(linea);
        l->addWidget(barra);
        linea->installEventFilter(this);
    }
    void Progreso(int valor, int maximo, bool visible) override
    {
        barra->setMaximum(maximo);
        barra->setValue(valor);
        barra->setVisible(visible);
    }
    void mensa(const QString& texto) override
    {
        linea->setText(texto);
        // Processes events so the label can repaint during a blocking run.
        platform::processEvents();
    }
    bool presenta_Datos(int, const QByteArray&) override { return true; }
    QWidget* Padre() override { return this; }
    // Counts every paint of the status line, and separately those made while trasPausa is set. It
    // returns false, so the paint still happens.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == linea && e->type() == QEvent::Paint) {
            pintados << linea->text();
            pintadosTrasPausa += trasPausa ? 1 : 0;
        }
        return false;
    }

    QLabel* linea = nullptr;
    QProgressBar* barra = nullptr;
    QStringList pintados;
    int pintadosTrasPausa = 0;
    bool trasPausa = false;
};

TEST_F(RunnerTest, AWindowPaintsAFewTimesASecondAndNeverBetweenAPauseAndItsRequest)
{
    VentanaPintada w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Lets the first exposure's paints finish, then clears them so only the run's paints are
    // counted.
    platform::pause(20);
    w.pintados.clear();
    comms::ServiciosEnvio s = Servicios();
    // A real pause; afterwards trasPausa marks the window until the next request clears it.
    s.pausa = [&w](int ms) {
        platform::pause(ms);
        w.trasPausa = true;
    };
    s.enviar = [&w, enviar = s.enviar](const comms::PeticionMedidor& p) {
        w.trasPausa = false;
        return enviar(p);
    };
    TablaPeticiones tabla;
    // 40 read rows with a 10 ms read pause give 39 pauses, at least 390 ms of run.
    for (int i = 0; i < 40; ++i)
        tabla.push_back(comms::FilaLectura(100 + i, 1, 1, QStringLiteral("row %1").arg(i)));
    comms::ParametrosEnvio p;
    p.PausaLectura = 10;
    comms::EjecutorPeticiones e(p, w, s);
    QElapsedTimer reloj;
    reloj.start();
    // Runs the whole table with real pauses; duracion bounds the number of paints allowed below.
    ASSERT_TRUE(e.Enviando(tabla));
    const qint64 duracion = reloj.elapsed();
    // Lets the last paint, of the emptied status line, happen.
    platform::processEvents();

    // No paint may fall between a pause's end and the next request.
    EXPECT_EQ(w.pintadosTrasPausa, 0) << w.pintados.join(u',').toStdString();
    // The run shows its progress, a few times a second, and its end once over.
    ASSERT_GE(w.pintados.size(), 2);
    // The final empty paint is left out of the count. The remaining paints may number at most one
    // plus the run's length in paint intervals.
    EXPECT_LE(w.pintados.size() - 1, 1 + duracion / platform::PintadoEspaciado::kIntervaloMs)
        << w.pintados.join(u',').toStdString();
    EXPECT_TRUE(w.pintados.first().startsWith(QStringLiteral("row ")));
    EXPECT_EQ(w.pintados.last(), QString());
    // After the run the status line is empty and the bar hidden.
    EXPECT_TRUE(w.linea->text().isEmpty());
    EXPECT_FALSE(w.barra->isVisible());
}

// ---- Against the simulated meter ---------------------------------------------------

class RunnerMeterTest : public test::SenderFixture, public comms::VistaEnvio {
protected:
    void Progreso(int, int, bool) override {}
    void mensa(const QString&) override {}
    bool presenta_Datos(int id, const QByteArray& datos) override
    {
        decodificadas.emplace_back(id, datos);
        return true;
    }

    // Real program services, with the sender replaced by the fixture's Enviar to the simulated
    // meter. The connection is kind 1, address 1, on port kCom.
    comms::ServiciosEnvio Servicios()
    {
        comms::ServiciosEnvio s = comms::ServiciosEnvio::Programa();
        s.enviar = [this](const comms::PeticionMedidor& p) {
            const comms::ConexionMedidor& c = p.conexion;
            return Enviar(c.direccion, p.funcion, p.datos, core::ConexionDe(c.conexion), c.puerto, c.host, c.config);
        };
        s.conexion = [] {
            return comms::ConexionMedidor{2, 1, kCom, 1, QString(), QStringLiteral("9600,N,8,1")};
        };
        return s;
    }

    std::vector<std::pair<int, QByteArray>> decodificadas;
    test::ScriptedDialogs dialogos;
};

TEST_F(RunnerMeterTest, ExactFramesAndPausesOnTheLine)
{
    // Every row gets its answer: a time-out far above any answer's time keeps a
    // slow turn of a loaded machine from sending a row twice.
    tiempos.espera = 60000;
    // Gives registers 528 to 533 and 544 to 546 known values for the two reads.
    meter.setRegisters(528, {1, 3, 0, 4, 230, 5});
    meter.setRegisters(544, {0x1803, 0x0F0C, 0x1E00});
    std::vector<qint64> llegadas;
    QObject::connect(&meter, &test::SimulatedMeter::requestReceived,
                     [&](const QByteArray&) { llegadas.push_back(platform::tickCount()); });
    // The pauses asked for, with the requests the meter had seen by then: a loaded
    // machine may stretch any of them, so their lengths tell which was asked.
    std::vector<std::pair<int, int>> pausas;
    comms::ServiciosEnvio s = Servicios();
    // Logs each pause with the number of requests the meter has seen at that moment, then makes
    // the real pause.
    s.pausa = [&, pausa = s.pausa](int ms) {
        pausas.emplace_back(meter.requestCount(), ms);
        pausa(ms);
    };
    comms::ParametrosEnvio p;
    comms::EjecutorPeticiones e(p, *this, s);
    const TablaPeticiones tabla{comms::FilaLectura(528, 6, 1), comms::FilaEscritura(513, QByteArray("\x5A\x3C", 2)),
                                comms::FilaLectura(544, 3, 2)};
    ASSERT_TRUE(e.Enviando(tabla));

    // Frames written out by hand (CRC from an independent table).
    const QList<QByteArray> esperadas{QByteArray::fromHex("0104021000067075"),
                                      QByteArray::fromHex("011002010001025a3cbef0"),
                                      QByteArray::fromHex("010402200003b079")};
    EXPECT_EQ(meter.requests(), esperadas);
    ASSERT_EQ(llegadas.size(), 3u);
    // One millisecond is allowed off each gap for tick rounding.
    EXPECT_GE(llegadas[1] - llegadas[0], 1000 - 1) << "the write waits its pause";
    EXPECT_GE(llegadas[2] - llegadas[1], 10 - 1);
    // {1, 1000} is the write's pause after the first read, and {2, 10} is the read's pause after
    // the write.
    const std::vector<std::pair<int, int>> pedidas{{1, 1000}, {2, 10}};
    EXPECT_EQ(pausas, pedidas) << "a read after a write waits the read pause only";
    ASSERT_EQ(decodificadas.size(), 2u);
    EXPECT_EQ(decodificadas[0].second, QByteArray::fromHex("000100030000000400e60005"));
    EXPECT_EQ(decodificadas[1].second, QByteArray::fromHex("18030f0c1e00"));
    EXPECT_TRUE(dialogos.messages.empty());
}

TEST_F(RunnerMeterTest, PacedMeterAnswersNoSoonerThanTheLineCarriesTheBytes)
{
    // Real time, so the paced line's delay shows on the elapsed clock.
    platform::setTimeScale(1);
    meter.setLinePace(9600);
    // 8 request bytes and 5 + 58 answer bytes, 10 bits each, at 9600 bit/s.
    EXPECT_EQ(meter.wireTimeUs(8 + 63), 73959);
    comms::ParametrosEnvio p;
    comms::EjecutorPeticiones e(p, *this, Servicios());
    QElapsedTimer reloj;
    reloj.start();
    ASSERT_TRUE(e.Enviando({comms::FilaLectura(70, 29, 1)}));
    // The whole run takes at least that wire time, here in nanoseconds.
    EXPECT_GE(reloj.nsecsElapsed(), 73959000);
    ASSERT_EQ(decodificadas.size(), 1u);
    // The decoded data are exactly the meter's bytes for the 29 registers asked for.
    EXPECT_EQ(decodificadas[0].second, meter.bytes(70, 29));
    // A pace of 0 turns pacing off, so there is no wire time.
    meter.setLinePace(0);
    EXPECT_EQ(meter.wireTimeUs(71), 0);
}

TEST_F(RunnerMeterTest, SilentMeterEndsTheRunWithTheSendersText)
{
    comms::ParametrosEnvio p;
    comms::EjecutorPeticiones e(p, *this, Servicios());
    // The first request is answered, and the next two get no answer.
    meter.pushFaults({test::Fault::none(), test::Fault::silence(), test::Fault::silence()});
    EXPECT_FALSE(e.Enviando({comms::FilaLectura(528, 1, 1), comms::FilaLectura(529, 1, 2),
                             comms::FilaLectura(530, 1, 3)}));
    EXPECT_EQ(meter.requestCount(), 3) << "one row, then two attempts of the second";
    EXPECT_EQ(decodificadas.size(), 1u);
    ASSERT_EQ(dialogos.messages.size(), 1u);
    // After the header, the box holds text 385 from the sender.
    EXPECT_EQ(dialogos.messages[0].text, core::TextoIdioma(65) + core::kSaltoLinea + core::TextoIdioma(385));
}

}  // namespace

// A window command of several runs, and a close that waits for its end.
TEST_F(RunnerTest, AWindowCommandStopsAtACloseAndClosesWhenItHasEnded)
{
    bool cancelar = false;
    comms::ParametrosEnvio p;
    p.IndicadorCancelacion = &cancelar;
    auto e = Ejecutor(p);
    // The command wrapper around the runner, in its default mode, where a close stops the current
    // run.
    comms::OperacionVentana operacion(&e);
    int cierres = 0;
    const auto cerrar = [&] { ++cierres; };

    // Nothing in progress: the window closes at once, by itself.
    EXPECT_TRUE(operacion.PedirCierre(cerrar));
    EXPECT_EQ(cierres, 0);

    // A close during the first of two runs: that run stops after its current row,
    // the command sends no further table, and the window closes once it returns.
    bool segunda = false;
    bool refusada = true;
    alEnviar = [&](int n) {
        if (n == 1) {
            // A second command while one runs is refused, and its body is not run.
            refusada = operacion.Ejecutar([] {});
            // With a run in progress, the close is deferred and reported as not done now.
            EXPECT_FALSE(operacion.PedirCierre(cerrar));
            EXPECT_TRUE(cancelar) << "the window's cancel flag is set too";
        }
    };
    // Ejecutar runs the body with the command marked in progress, and returns true when it was
    // allowed to run.
    EXPECT_TRUE(operacion.Ejecutar([&] {
        EXPECT_TRUE(operacion.EnCurso());
        EXPECT_FALSE(e.Enviando({Leer(1, 1, 1), Leer(2, 1, 2)}));
        EXPECT_EQ(e.Fin(), comms::FinEnvio::Cancelado);
        EXPECT_TRUE(operacion.CierrePedido());
        // A command body checks CierrePedido before sending its next table. Here it is set, so the
        // third row is never sent.
        if (!operacion.CierrePedido())
            segunda = e.Enviando({Leer(3, 1, 3)});
        EXPECT_EQ(cierres, 0) << "not before the command returns";
    }));
    EXPECT_FALSE(refusada) << "one command at a time";
    EXPECT_FALSE(segunda);
    EXPECT_EQ(eventos, (std::vector<Evento>{E(1, 1)}));
    // cerrar runs exactly once, after Ejecutar returns.
    EXPECT_EQ(cierres, 1);
    EXPECT_FALSE(operacion.EnCurso());
    // Both flags are clear again after the close has run.
    EXPECT_FALSE(operacion.CierrePedido());
    EXPECT_TRUE(dialogos.messages.empty());

    // A run outside any command: the runner closes once that run has ended.
    eventos.clear();
    peticiones.clear();
    alEnviar = [&](int n) {
        if (n == 2) {
            // Outside a command, the close stops the run after row 2, and it runs as soon as
            // Enviando returns.
            EXPECT_FALSE(operacion.PedirCierre(cerrar));
        }
    };
    EXPECT_FALSE(e.Enviando({Leer(1, 1, 1), Leer(2, 1, 2), Leer(3, 1, 3)}));
    EXPECT_EQ(eventos, (std::vector<Evento>{E(1, 1), Pausa{10}, E(2, 1)}));
    EXPECT_EQ(cierres, 2);

    // Commands that nest: the close waits for the outermost one.
    alEnviar = {};
    // Empezar and Terminar nest, so the close waits until the count is back to zero.
    operacion.Empezar();
    operacion.Empezar();
    EXPECT_FALSE(operacion.PedirCierre(cerrar));
    // After the inner Terminar the command is still in progress, and no close happens.
    operacion.Terminar();
    EXPECT_EQ(cierres, 2);
    EXPECT_TRUE(operacion.EnCurso());
    // The outer Terminar runs the waiting close.
    operacion.Terminar();
    EXPECT_EQ(cierres, 3);
    // With nothing in progress again, the close is immediate and cerrar is not called.
    EXPECT_TRUE(operacion.PedirCierre(cerrar));
    EXPECT_EQ(cierres, 3);
}

// A window whose runs go on after a close (a programming the user confirmed is
// never dropped): the run ends whole, the command's further tables go too, and
// the close follows the command; outside a command, it follows the run.
TEST_F(RunnerTest, AWindowCommandWhoseRunsGoOnClosesWhenItHasEnded)
{
    bool cancelar = false;
    comms::ParametrosEnvio p;
    p.IndicadorCancelacion = &cancelar;
    auto e = Ejecutor(p);
    // In Esperar mode a close never stops a run; it waits for the command to finish.
    comms::OperacionVentana operacion(&e, comms::CierreEnCurso::Esperar);
    int cierres = 0;
    const auto cerrar = [&] { ++cierres; };

    alEnviar = [&](int n) {
        if (n == 1) {
            EXPECT_FALSE(operacion.PedirCierre(cerrar));
        }
    };
    EXPECT_TRUE(operacion.Ejecutar([&] {
        // The run goes on to its end despite the close, with pauses of 1000 and 10 ms set by each
        // row's function.
        EXPECT_TRUE(e.Enviando({Escribir(513), Escribir(540), Leer(539, 2, 21)}));
        EXPECT_TRUE(operacion.CierrePedido());
        // The command's second table also goes out, since the close only waits.
        EXPECT_TRUE(e.Enviando({Escribir(513), Escribir(1184)}));
        EXPECT_EQ(cierres, 0) << "not before the command returns";
    }));
    EXPECT_EQ(eventos, (std::vector<Evento>{W(513), Pausa{1000}, W(540), Pausa{10}, E(539, 2), W(513),
                                            Pausa{1000}, W(1184)}));
    // In this mode the close leaves the window's cancel flag clear.
    EXPECT_FALSE(cancelar);
    EXPECT_EQ(cierres, 1);
    EXPECT_FALSE(operacion.CierrePedido());
    EXPECT_TRUE(dialogos.messages.empty());

    eventos.clear();
    peticiones.clear();
    alEnviar = [&](int n) {
        if (n == 1) {
            EXPECT_FALSE(operacion.PedirCierre(cerrar));
        } else {
            // While the second row is out, the close still has not run.
            EXPECT_EQ(cierres, 1) << "not before the run has ended";
        }
    };
    EXPECT_TRUE(e.Enviando({Escribir(513), Escribir(544)}));
    EXPECT_EQ(eventos, (std::vector<Evento>{W(513), Pausa{1000}, W(544)}));
    EXPECT_EQ(cierres, 2);
}

// The program's one exchange at a time: a window command holds the turn from its
// start until it has returned and its waiting close has run (nested commands hold
// it once); what waits for the turn runs then, or at once when it is free.
TEST_F(RunnerTest, AWindowCommandHoldsTheProgramsTurnUntilItsCloseHasRun)
{
    auto e = Ejecutor({});
    // A shared turn for the link, which the command holds while it runs.
    auto turno = std::make_shared<comms::TurnoEnlace>();
    comms::OperacionVentana operacion(&e, comms::CierreEnCurso::Esperar);
    operacion.FijarTurno(turno);
    std::vector<std::string> sucesos;

    // With the turn free, the waiter runs at once.
    turno->AlQuedarLibre([&] { sucesos.push_back("free at once"); });
    EXPECT_EQ(sucesos, std::vector<std::string>{"free at once"});
    sucesos.clear();

    alEnviar = [&](int n) {
        EXPECT_TRUE(turno->Ocupado()) << "held during the run";
        if (n == 1) {
            // Records whether the turn is still held when the close runs.
            EXPECT_FALSE(operacion.PedirCierre(
                [&] { sucesos.push_back(turno->Ocupado() ? "closed, turn held" : "closed, turn free"); }));
            turno->AlQuedarLibre([&] { sucesos.push_back("waiter"); });
        }
    };
    // The turn is held throughout the command, even between its tables.
    EXPECT_TRUE(operacion.Ejecutar([&] {
        EXPECT_TRUE(turno->Ocupado());
        EXPECT_TRUE(e.Enviando({Escribir(513), Escribir(528)}));
        EXPECT_TRUE(e.Enviando({Leer(528, 1, 1)}));
        EXPECT_TRUE(turno->Ocupado()) << "held between the command's tables";
        EXPECT_TRUE(sucesos.empty());
    }));
    // The close runs while the command still holds the turn, and the waiter only after the turn is
    // released.
    EXPECT_EQ(sucesos, (std::vector<std::string>{"closed, turn held", "waiter"}));
    EXPECT_FALSE(turno->Ocupado());
    EXPECT_EQ(peticiones.size(), 3u) << "every row once";

    // Nested commands and a second holder: free only when the last one leaves.
    sucesos.clear();
    operacion.Empezar();
    operacion.Empezar();
    {
        // A second holder, released at the end of this block.
        const comms::TurnoTomado otro(turno.get());
        turno->AlQuedarLibre([&] { sucesos.push_back("waiter"); });
        operacion.Terminar();
        operacion.Terminar();
        EXPECT_TRUE(turno->Ocupado());
        EXPECT_TRUE(sucesos.empty());
    }
    // The turn is free only when the last holder leaves, and then its waiter runs.
    EXPECT_FALSE(turno->Ocupado());
    EXPECT_EQ(sucesos, std::vector<std::string>{"waiter"});

    // A waiter that takes the turn again leaves the next one waiting for it.
    sucesos.clear();
    // The test takes the turn itself; the first waiter takes it again when it runs.
    turno->Tomar();
    turno->AlQuedarLibre([&] {
        sucesos.push_back("first");
        turno->Tomar();
    });
    turno->AlQuedarLibre([&] { sucesos.push_back("second"); });
    turno->Dejar();
    // The first waiter took the turn back, so the second keeps waiting until the next Dejar.
    EXPECT_EQ(sucesos, std::vector<std::string>{"first"});
    turno->Dejar();
    EXPECT_EQ(sucesos, (std::vector<std::string>{"first", "second"}));
    turno->Dejar();  // one leave too many holds nothing
    EXPECT_FALSE(turno->Ocupado());
}
