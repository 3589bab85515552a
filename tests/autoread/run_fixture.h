/*
 * Sets up a bench for automatic-run tests. It holds a test database and a link whose COM ports are
 * read from a settings file in a temporary folder. It also holds modem and lookup views of that
 * link, short communication timings, a fixed clock and marked language texts. SetUp must run
 * before Com, Anadir or Servicios, which use the settings path, the database and the link it
 * makes. TearDown closes the link's serial port and socket and puts back the saved language texts
 * and the time scale. Servicios hands a run lambdas that read the fixture's fields when called, so
 * a test may change conectado, cancelar, config, ajustesModem or ahora after building it.
 */
#pragma once
// A test bench for automatic runs: a database of the test's own, a link of its
// own (its COM ports named in a settings file of the test), the modem and lookup
// views of that link, the call state, short timings, a fixed clock (15 January
// 2027, so the previous month lies in the year before) and the marked language
// texts. Clock compressed for the test's life.
#include "autoread/auto_run.h"
#include "comms/lookup.h"
#include "comms/meter_link.h"
#include "comms/modem.h"
#include "core/program_state.h"
#include "lookup_server/fake_lookup_server.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "support/fixtures/test_database.h"
#include "support/marked_texts.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quelvo::test {

inline const QString kCliente = QStringLiteral("Cliente");

class EntornoAutomatico : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The time scale set here is reset to 1 in TearDown. The language texts are saved before
        // being replaced so that TearDown can restore them.
        platform::setTimeScale(20);
        textos_ = core::programa().TextosIdioma;
        core::programa().TextosIdioma = TextosMarcados();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
        ini = dir.filePath(QStringLiteral("quelvo.INI"));
        // The settings lambda captures this and reads ini whenever it is called. ini is assigned
        // on the line above, so the link sees the test's own settings file.
        enlace = std::make_unique<comms::Enlace>([this] {
            comms::AjustesEnlace a;
            a.esperaConexion = 2000;
            a.ficheroPuertos = ini;
            return a;
        });
        // An empty trace callback drops every traced frame.
        enlace->setTraza([](const QByteArray&, int, int) {});
        modem = comms::EnlaceModemDe(*enlace);
        dns = comms::EnlaceDnsDe(*enlace);
        // These timings are handed out by the configuracion lambda of Servicios each time it is
        // called.
        config.ASDU0 = 1000;
        config.ASDU1 = 100;
        config.ASDU2 = 1;
        config.TCP1 = 1000;
        config.TCP2 = 100;
        config.TCP3 = 1;
        config.MODEMASDU0 = 2000;
        config.MODEMASDU1 = 100;
        config.MODEMASDU2 = 2;
        ajustesModem.reset = QStringLiteral("ATZ");
        ajustesModem.colgar = QStringLiteral("ATH");
        ajustesModem.tiempo = 10;
        ASSERT_TRUE(lookup.start());
    }

    void TearDown() override
    {
        enlace->CerrarSerie();
        enlace->CerrarSocket();
        core::programa().TextosIdioma = textos_;
        platform::setTimeScale(1);
    }

    // Names the device of COM n.
    void Com(int n, const QString& dispositivo)
    {
        // Writes key COMn in the PUERTOS section of the test's settings file; for example, Com(3,
        // d) writes key COM3 with value d.
        ASSERT_TRUE(platform::iniWrite(ini, QStringLiteral("PUERTOS"), QStringLiteral("COM%1").arg(n), dispositivo));
    }

    qint64 Anadir(const QString& descripcion, core::TipoConexion tipo, int puerto, const QString& ip, core::Modelo modelo,
                  int direccion = 1, const QString& telefono = {}, const QString& cliente = kCliente)
    {
        // Starts from the database's template equipment for the description, then overrides link
        // type, port, IP, model, address, phone and client. The address is written as decimal
        // text, so 1 becomes "1", and SetPort is forced to 0. Returns whatever anadirEquipo
        // returns.
        core::TipoEquipo e = BaseDatosPrueba::equipo(descripcion);
        e.Conexion = core::NumeroConexion(tipo);
        e.Puerto = puerto;
        e.IP = ip;
        e.Modelo = core::IndiceModelo(modelo);
        e.Direccion = QString::number(direccion);
        e.Telefono = telefono;
        e.Cliente = cliente;
        e.SetPort = 0;
        return bd.anadirEquipo(e);
    }

    // Opens the test database and loads it into base; the return value is the success of that
    // call.
    bool Cargar() { return bd.abrirYCargar(base); }

    autoread::ServiciosAutomatico Servicios()
    {
        autoread::ServiciosAutomatico s;
        s.enlace = enlace.get();
        s.modem = modem.get();
        // Each lambda reads the fixture field at call time, not at the moment Servicios builds the
        // struct.
        s.ajustesModem = [this] { return ajustesModem; };
        s.estadoModem = [this] { return comms::EstadoModem{conectado, cancelar}; };
        s.configuracion = [this] { return config; };
        // Host and port are out-parameters that the lookup fills in; the server address is the
        // local fake server on its own port.
        s.consultarDns = [this](QString& host, int& puerto, QString& respuesta) {
            return comms::SolicitarDatosDnsZelmo(*dns, QStringLiteral("127.0.0.1"), lookup.port(), host, puerto,
                                                 respuesta);
        };
        s.base = &base;
        s.ahora = [this] { return ahora; };
        s.pausa = [](int ms) { platform::pause(ms); };
        s.ficheroLog = dir.filePath(QStringLiteral("QuelvoNet.log"));
        return s;
    }

    QTemporaryDir dir;
    BaseDatosPrueba bd;
    // The name carries the process id, so two test processes running at once get different names.
    core::BaseDatosEquipos base{QStringLiteral("autoread_%1").arg(QCoreApplication::applicationPid())};
    QString ini;
    std::unique_ptr<comms::Enlace> enlace;
    std::unique_ptr<comms::EnlaceModem> modem;
    std::unique_ptr<comms::EnlaceDns> dns;
    bool conectado = false;
    bool cancelar = false;
    core::ConfiguracionComunicaciones config;
    comms::AjustesModem ajustesModem;
    FakeLookupServer lookup;
    // Fixed clock read by the ahora lambda; its month is January, so the previous month falls in
    // the year before.
    QDateTime ahora{QDate(2027, 1, 15), QTime(10, 0)};

private:
    // Language texts saved in SetUp and restored in TearDown.
    QStringList textos_;
};

}  // namespace quelvo::test
