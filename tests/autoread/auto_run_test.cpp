// Headless automatic runs over simulated meters on every kind of link: TCP, a
// serial bus on a pseudo-terminal, a gateway, an IMEI lookup and a modem call.
// Node states after success and each failure, the log lines on screen and in
// the file, the summary, the stored rows (ratio applied, the year boundary), a
// store that fails part-way, a stop request, a serial and a modem meter on one
// port (the link is reopened and the call dialled), and load curves read whole
// or not stored at all: stamped across the meter's daylight-saving changes as the
// load-curve window's read by dates stamps them, the meter's table asked for once
// however many curves are ticked, an empty curve read with nothing to store, and
// no curve of a 3x1 meter of either model.
#include "autoread/auto_run.h"

#include "comms/crc16.h"
#include "comms/sender.h"
#include "modem/fake_modem.h"
#include "platform/codepage.h"
#include "readings/curve_plans.h"
#include "readings/curve_window.h"
#include "run_fixture.h"
#include "simulated_meter.h"
#include "support/foreign_serial_lock.h"
#include "support/program_meter.h"
#include "support/scripted_dialogs.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <algorithm>

using namespace quelvo;
using namespace quelvo::autoread;
using core::Modelo;
using core::TipoConexion;
using test::Fault;
using test::SimulatedMeter;

namespace {

const QString kLocal = QStringLiteral("127.0.0.1");

// Stored tenths of the shown value of a raw total in Wh times the ratio.
qint64 Decimas(quint32 valor, quint32 relacion = 1)
{
    return (static_cast<qint64>(valor) * relacion + 50) / 100;
}

class LecturaAutomaticaTest : public test::EntornoAutomatico {
protected:
    // Loads the lists, fills the tree of the client, ticks the given nodes (every
    // node when none is given) and runs.
    void Ejecutar(DatosSolicitados datos, std::initializer_list<int> marcas = {},
                  const QString& cliente = test::kCliente)
    {
        // A test may load the lists itself first and change the table afterwards.
        if (base.NumEquipos() == 0) {
            ASSERT_TRUE(Cargar());
        }
        const auto equipos = EquiposDelCliente(base.db(), cliente);
        ASSERT_TRUE(equipos);
        arbol.Cargar(cliente, *equipos);
        if (marcas.size() == 0)
            arbol.MarcarUsuario(0, true);
        for (int i : marcas)
            arbol.MarcarUsuario(i, true);
        lectura = std::make_unique<LecturaAutomatica>(servicios.base ? servicios : Servicios());
        if (antesDeIniciar)
            antesDeIniciar(*lectura);
        lectura->IniciarAutomatizacion(arbol, datos);
    }

    static DatosSolicitados Energias(std::initializer_list<int> magnitudes)
    {
        DatosSolicitados d;
        for (int m : magnitudes)
            d.acumulados[m] = true;
        return d;
    }

    QString Estado(int nodo) const { return lectura->EstadosNodo()[nodo].Texto(); }

    QByteArray Fichero() const
    {
        QFile f(dir.filePath(QStringLiteral("QuelvoNet.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // T, T1..T4 of a stored month; empty when there is no row.
    QList<qint64> Fila(qint64 id, int magnitud, int fecha)
    {
        QSqlQuery q(bd.db());
        q.prepare(QStringLiteral("SELECT T, T1, T2, T3, T4 FROM ACUMULADOS WHERE IDEQUIPO=? AND MAGNITUD=? AND FECHA=?"));
        q.addBindValue(id);
        q.addBindValue(magnitud);
        q.addBindValue(fecha);
        QList<qint64> v;
        if (q.exec() && q.next())
            for (int i = 0; i < 5; ++i)
                v << q.value(i).toLongLong();
        return v;
    }

    QList<qint64> Esperado(const SimulatedMeter& m, int linea, int magnitud, int mes, quint32 relacion = 1,
                           int direccion = 0)
    {
        QList<qint64> v;
        for (int s = 0; s < 5; ++s)
            v << Decimas(m.energy(linea, magnitud, mes, s, direccion), relacion);
        return v;
    }

    ArbolMedidores arbol;
    ServiciosAutomatico servicios;
    std::unique_ptr<LecturaAutomatica> lectura;
    // What happens to the run between its making and its start (the window's
    // configuration check), when set.
    std::function<void(LecturaAutomatica&)> antesDeIniciar;
};

TEST_F(LecturaAutomaticaTest, TcpMetersAreReadStoredAndLogged)
{
    SimulatedMeter a(1, 8423);
    SimulatedMeter c(5, 917);
    c.setRegister(core::kRegistroRelacion, 40);
    c.setEnergy(-1, 0, 0, 0, 500);
    const qint64 idA = Anadir(QStringLiteral("A"), TipoConexion::Tcp, a.listenTcpRtu(), kLocal, Modelo::Trifasico8423);
    const qint64 idC = Anadir(QStringLiteral("C"), TipoConexion::Tcp, c.listenTcpRtu(), kLocal,
                              Modelo::Transformador917, 5);
    // Stored months around the two read: only the two read are replaced.
    ASSERT_TRUE(bd.anadirAcumulado(idA, 2612, 0, 1));
    ASSERT_TRUE(bd.anadirAcumulado(idA, 2701, 0, 1));
    ASSERT_TRUE(bd.anadirAcumulado(idA, 2611, 0, 7));
    ASSERT_TRUE(bd.anadirAcumulado(idA, 2702, 0, 8));

    Ejecutar(Energias({0}));

    EXPECT_EQ(Estado(1), QStringLiteral("Eq%1Mo02En00e8c1111a111111").arg(idA, 4, 10, QChar('0')));
    EXPECT_EQ(Estado(2), QStringLiteral("Eq%1Mo06En00e8c1111a111111").arg(idC, 4, 10, QChar('0')));
    EXPECT_FALSE(lectura->EnMarcha);
    EXPECT_EQ(lectura->LogPantalla(), QStringLiteral("** T461 15/01/2027 10:00:00\r\n"
                                                     " -A\r\n"
                                                     "    Conexión dispositivo OK\r\n"
                                                     "    T142 OK\r\n"
                                                     "    Lectura COMPLETA\r\n"
                                                     " -C\r\n"
                                                     "    Conexión dispositivo OK\r\n"
                                                     "    T142 OK\r\n"
                                                     "    Lectura COMPLETA\r\n"
                                                     "** T463\r\n"
                                                     "Equipos procesados CORRECTAMENTE: A,C,\r\n\r\n"));
    // The file: one write per text, each ended by CR LF, in Windows-1252.
    EXPECT_EQ(Fichero(), platform::toCp1252(QStringLiteral("** T461 15/01/2027 10:00:00\r\n"
                                                           " -A\r\n\r\n"
                                                           "    Conexión dispositivo OK\r\n\r\n"
                                                           "    T142\r\n"
                                                           " OK\r\n\r\n"
                                                           "    Lectura COMPLETA\r\n\r\n"
                                                           " -C\r\n\r\n"
                                                           "    Conexión dispositivo OK\r\n\r\n"
                                                           "    T142\r\n"
                                                           " OK\r\n\r\n"
                                                           "    Lectura COMPLETA\r\n\r\n"
                                                           "** T463\r\n"
                                                           "Equipos procesados CORRECTAMENTE: A,C,\r\n\r\n")));

    // A: the current period as January 2027, the previous month as December 2026.
    EXPECT_EQ(Fila(idA, 0, 2701), Esperado(a, -1, 0, 0));
    EXPECT_EQ(Fila(idA, 0, 2612), Esperado(a, -1, 0, 1));
    EXPECT_EQ(Fila(idA, 0, 2611), (QList<qint64>{7, 0, 0, 0, 0}));
    EXPECT_EQ(Fila(idA, 0, 2702), (QList<qint64>{8, 0, 0, 0, 0}));
    // C: ratio 40 applied; a raw 500 Wh shows 20.0 and is stored as 200.
    EXPECT_EQ(Fila(idC, 0, 2701).value(0), 200);
    EXPECT_EQ(Fila(idC, 0, 2612), Esperado(c, -1, 0, 1, 40));
    // Model check, then the two blocks; C reads its ratio after the model.
    EXPECT_EQ(a.requestCount(), 3);
    EXPECT_EQ(c.requestCount(), 4);
    EXPECT_FALSE(enlace->SocketConectado());
}

TEST_F(LecturaAutomaticaTest, LateBytesOnAKeptLinkDoNotFailTheNextMeter)
{
    // Two meters behind one converter: one host and port, addresses 1 and 2.
    SimulatedMeter bus(1, 8423);
    bus.addAddress(2, 8423);
    const quint16 puerto = bus.listenTcpRtu();
    const qint64 idA = Anadir(QStringLiteral("A"), TipoConexion::Tcp, puerto, kLocal, Modelo::Trifasico8423, 1);
    const qint64 idB = Anadir(QStringLiteral("B"), TipoConexion::Tcp, puerto, kLocal, Modelo::Trifasico8423, 2);
    // A's last answer is followed on the line by bytes that read as meter 2's
    // answer to the model check, with another model's code.
    const QByteArray ruido = comms::AnadirCRC(QByteArray::fromHex("0204021234"));
    bus.pushFaults({Fault::none(), Fault::none(), Fault::lateBytes(ruido, 5)});

    Ejecutar(Energias({0}));

    EXPECT_EQ(Estado(1), QStringLiteral("Eq%1Mo02En00e8c1111a111111").arg(idA, 4, 10, QChar('0')));
    EXPECT_EQ(Estado(2), QStringLiteral("Eq%1Mo02En00e8c1111a111111").arg(idB, 4, 10, QChar('0')));
    EXPECT_EQ(Fila(idB, 0, 2701), Esperado(bus, -1, 0, 0, 1, 2));
    EXPECT_EQ(bus.connectionsAccepted(), 1) << "the link was kept for the second meter";
    EXPECT_EQ(bus.requestCount(), 6);
}

TEST_F(LecturaAutomaticaTest, EveryFailureEndsItsNodeWithItsState)
{
    SimulatedMeter otroModelo(1, 8421);
    SimulatedMeter mudo(1, 8423);
    mudo.setStandingFault(Fault::silence());
    SimulatedMeter ocupado(1, 8423);
    ocupado.setStandingFault(Fault::busy());
    SimulatedMeter parcial(1, 8423);
    quint16 cerrado = 0;
    {
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost));
        cerrado = s.serverPort();
    }
    // Descriptions order the nodes within one kind.
    Anadir(QStringLiteral("1 modelo"), TipoConexion::Tcp, otroModelo.listenTcpRtu(), kLocal, Modelo::Trifasico8423);
    Anadir(QStringLiteral("2 mudo"), TipoConexion::Tcp, mudo.listenTcpRtu(), kLocal, Modelo::Trifasico8423);
    Anadir(QStringLiteral("3 ocupado"), TipoConexion::Tcp, ocupado.listenTcpRtu(), kLocal, Modelo::Trifasico8423);
    Anadir(QStringLiteral("4 cerrado"), TipoConexion::Tcp, cerrado, kLocal, Modelo::Trifasico8423);
    const qint64 idParcial =
        Anadir(QStringLiteral("5 parcial"), TipoConexion::Tcp, parcial.listenTcpRtu(), kLocal, Modelo::Trifasico8423);
    Anadir(QStringLiteral("6 sin enlace"), TipoConexion::Ninguna, 0, QString(), Modelo::Trifasico8423);
    // Magnitude 1 of "parcial": its second block gets no answer.
    parcial.pushFaults({Fault::none(), Fault::none(), Fault::none(), Fault::none(), Fault::silence()});
    ASSERT_TRUE(bd.anadirAcumulado(idParcial, 2612, 1, 3));

    ASSERT_TRUE(Cargar());
    // A record added after the equipment list was loaded is not in it.
    Anadir(QStringLiteral("7 nuevo"), TipoConexion::Tcp, 1, kLocal, Modelo::Trifasico8423);
    servicios = Servicios();
    servicios.pausa = [](int) {};
    Ejecutar(Energias({0, 1}));

    // Kind 0 sorts first; the TCP meters follow by description.
    const QString digitos = QStringLiteral("2633217");
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(Estado(i).mid(Estado(i).indexOf(QLatin1Char('e')) + 1, 1), digitos.mid(i - 1, 1)) << i;
    EXPECT_TRUE(Estado(6).endsWith(QStringLiteral("a101111")));
    const QString log = lectura->LogPantalla();
    for (const char* linea : {" -1 modelo\r\n    Conexión con Dispositivo FAIL, modelo incorrecto\r\n",
                              // A failed request says why: the runner's cause.
                              " -2 mudo\r\n    Conexión con Dispositivo FAIL (T385)\r\n",
                              " -3 ocupado\r\n    Conexión con Dispositivo FAIL (T382)\r\n",
                              // A link refused says why, as the link tells it.
                              " -4 cerrado\r\n    Conexión FAIL (127.0.0.1:%1: T622)\r\n",
                              " -5 parcial\r\n    Conexión dispositivo OK\r\n    T142 OK\r\n    T143 FAIL (T385)\r\n"
                              "    Lectura INCOMPLETA\r\n",
                              " -6 sin enlace\r\n    Conexión FAIL\r\n",
                              " -7 nuevo\r\n    Conexión con Dispositivo FAIL, B.D. Error\r\n"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(linea).replace(QStringLiteral("%1"), QString::number(cerrado))))
            << linea;
    EXPECT_TRUE(log.endsWith(QStringLiteral("** T463\r\n"
                                            "Equipos procesados INCOMPLETOS: 5 parcial,\r\n"
                                            "Equipos MAL CONFIGURADOS: 1 modelo,7 nuevo,\r\n"
                                            "Equipos Error lectura: 2 mudo,3 ocupado,\r\n"
                                            "Equipos Error conexión: 6 sin enlace,4 cerrado,\r\n\r\n")))
        << log.toStdString();
    // The magnitude that failed part-way stored nothing.
    EXPECT_EQ(Fila(idParcial, 1, 2612), (QList<qint64>{3, 0, 0, 0, 0}));
    EXPECT_TRUE(Fila(idParcial, 1, 2701).isEmpty());
    EXPECT_EQ(Fila(idParcial, 0, 2701), Esperado(parcial, -1, 0, 0));
}

TEST_F(LecturaAutomaticaTest, SerialBusSharesThePortAndReadsSingleLines)
{
    SimulatedMeter bus(1, 8423);
    bus.addAddress(2, 8423);
    bus.addAddress(3, 8421);
    const QString pty = bus.openPty();
    ASSERT_FALSE(pty.isEmpty());
    Com(7, pty);
    const qint64 id1 = Anadir(QStringLiteral("S1"), TipoConexion::Serie, 7, QString(), Modelo::Trifasico8423, 1);
    const qint64 id2 = Anadir(QStringLiteral("S2"), TipoConexion::Serie, 7, QString(), Modelo::Trifasico8423, 2);
    const qint64 id3 = Anadir(QStringLiteral("S3"), TipoConexion::Serie, 7, QString(), Modelo::TresPorUno8421, 3);
    // Nodes: root, S1, S2, S3 and its lines 1..3; only line 2 of S3 is ticked.
    Ejecutar(Energias({3}), {1, 2, 5});

    EXPECT_TRUE(Estado(1).contains(QStringLiteral("e8")));
    EXPECT_TRUE(Estado(2).contains(QStringLiteral("e8")));
    EXPECT_EQ(Estado(3), QStringLiteral("Eq%1Mo05En00e9c1111a111011").arg(id3, 4, 10, QChar('0')));
    EXPECT_EQ(Estado(4).mid(Estado(4).indexOf(QLatin1Char('c')) - 1, 1), QStringLiteral("9"));
    EXPECT_EQ(Estado(5), QStringLiteral("Eq%1Mo05En02e8c1111a111111").arg(id3, 4, 10, QChar('0')));
    EXPECT_EQ(Fila(id1, 3, 2701), Esperado(bus, -1, 3, 0, 1, 1));
    EXPECT_EQ(Fila(id2, 3, 2612), Esperado(bus, -1, 3, 1, 1, 2));
    // Line 2 of the 3x1 meter: its own bank and code 23.
    EXPECT_EQ(Fila(id3, 23, 2701), Esperado(bus, 1, 3, 0, 1, 3));
    EXPECT_EQ(Fila(id3, 23, 2612), Esperado(bus, 1, 3, 1, 1, 3));
    EXPECT_EQ(bus.requestCount(), 9);
    EXPECT_FALSE(enlace->SerieAbierta());
}

// A serial port that will not open is logged with its cause, as the link tells
// it: in use by another program (named with its process), or no such device.
TEST_F(LecturaAutomaticaTest, ARefusedPortIsLoggedWithItsCause)
{
    SimulatedMeter medidor(1, 8423);
    const QString pty = medidor.openPty();
    ASSERT_FALSE(pty.isEmpty());
    Com(7, pty);
    Com(8, dir.filePath(QStringLiteral("ttyGone")));
    Anadir(QStringLiteral("A ocupado"), TipoConexion::Serie, 7, QString(), Modelo::Trifasico8423);
    Anadir(QStringLiteral("B sin puerto"), TipoConexion::Serie, 8, QString(), Modelo::Trifasico8423);
    test::FlockAjeno ajeno(pty);
    ASSERT_TRUE(ajeno.ok());
    const QString titular = test::NombreDeEsteProceso();

    Ejecutar(Energias({0}));

    const QString log = lectura->LogPantalla();
    for (const QString& linea :
         {QStringLiteral(" -A ocupado\r\n    Conexión FAIL (") + pty + QStringLiteral(": T654 (") + titular +
              QStringLiteral(", T655 ") + QString::number(ajeno.pid()) + QStringLiteral("))\r\n"),
          QStringLiteral(" -B sin puerto\r\n    Conexión FAIL (") + dir.filePath(QStringLiteral("ttyGone")) +
              QStringLiteral(": T620)\r\n")})
        EXPECT_TRUE(log.contains(linea)) << linea.toStdString() << "\n" << log.toStdString();
    EXPECT_EQ(medidor.requestCount(), 0);
}

TEST_F(LecturaAutomaticaTest, GatewayAndImeiMeters)
{
    SimulatedMeter pasarela(4, 8423);
    SimulatedMeter imei(1, 8423);
    const quint16 puertoImei = imei.listenTcpRtu();
    lookup.script({test::FakeLookupServer::Reply::answer(QStringLiteral("OK;127.0.0.1;%1#").arg(puertoImei).toLatin1())});
    const qint64 idG = Anadir(QStringLiteral("G"), TipoConexion::Pasarela, pasarela.listenModbusTcp(), kLocal,
                              Modelo::Trifasico8423, 4);
    const qint64 idI = Anadir(QStringLiteral("I"), TipoConexion::Imei, 502, QStringLiteral("356938035643809"),
                              Modelo::Trifasico8423);
    servicios = Servicios();
    servicios.pausa = [](int) {};
    Ejecutar(Energias({0}));

    EXPECT_TRUE(Estado(1).contains(QStringLiteral("e8"))) << lectura->LogPantalla().toStdString();
    EXPECT_TRUE(Estado(2).contains(QStringLiteral("e8"))) << lectura->LogPantalla().toStdString();
    EXPECT_EQ(Fila(idG, 0, 2701), Esperado(pasarela, -1, 0, 0, 1, 4));
    EXPECT_EQ(Fila(idI, 0, 2612), Esperado(imei, -1, 0, 1));
    EXPECT_EQ(lookup.requests, (QList<QByteArray>{"356938035643809;502#"}));
}

TEST_F(LecturaAutomaticaTest, SerialThenModemOnOnePortReopensAndDials)
{
    SimulatedMeter medidor(1, 8423);
    medidor.addAddress(2, 8423);
    ASSERT_FALSE(medidor.openPty().isEmpty());
    test::FakeModem gsm;
    ASSERT_TRUE(gsm.isOpen());
    gsm.setEcho(false);
    ASSERT_TRUE(gsm.connectLine(medidor.ptyPath()));
    Com(7, gsm.devicePath());
    const QString telefono = QStringLiteral("5551234");
    // The serial meter reaches only the modem's command line; the two modem
    // meters share one call.
    Anadir(QStringLiteral("S"), TipoConexion::Serie, 7, QString(), Modelo::Trifasico8423, 1);
    const qint64 idM1 = Anadir(QStringLiteral("M1"), TipoConexion::Modem, 7, QString(), Modelo::Trifasico8423, 1, telefono);
    const qint64 idM2 = Anadir(QStringLiteral("M2"), TipoConexion::Modem, 7, QString(), Modelo::Trifasico8423, 2, telefono);
    Ejecutar(Energias({0}));

    EXPECT_TRUE(Estado(1).contains(QStringLiteral("e3"))) << lectura->LogPantalla().toStdString();
    EXPECT_TRUE(Estado(2).contains(QStringLiteral("e8"))) << lectura->LogPantalla().toStdString();
    EXPECT_TRUE(Estado(3).contains(QStringLiteral("e8"))) << lectura->LogPantalla().toStdString();
    EXPECT_EQ(Fila(idM1, 0, 2701), Esperado(medidor, -1, 0, 0, 1, 1));
    EXPECT_EQ(Fila(idM2, 0, 2612), Esperado(medidor, -1, 0, 1, 1, 2));
    int marcados = 0;
    for (const QByteArray& c : gsm.commands())
        marcados += c.startsWith("ATDT") ? 1 : 0;
    EXPECT_EQ(marcados, 1);
    EXPECT_TRUE(gsm.commands().contains(QByteArray("ATDT5551234")));
    // The run's end hangs the call up.
    EXPECT_EQ(gsm.commands().last(), QByteArray("ATH"));
    EXPECT_FALSE(conectado);
    EXPECT_FALSE(gsm.inCall());
}

TEST_F(LecturaAutomaticaTest, AStoreThatFailsRollsBackAndIsLoggedFail)
{
    SimulatedMeter x(1, 8423);
    SimulatedMeter y(1, 8423);
    const qint64 idX = Anadir(QStringLiteral("X"), TipoConexion::Tcp, x.listenTcpRtu(), kLocal, Modelo::Trifasico8423);
    const qint64 idY = Anadir(QStringLiteral("Y"), TipoConexion::Tcp, y.listenTcpRtu(), kLocal, Modelo::Trifasico8423);
    ASSERT_TRUE(bd.anadirAcumulado(idX, 2612, 0, 5));
    ASSERT_TRUE(bd.ejecutar(QStringLiteral("CREATE TRIGGER lleno BEFORE INSERT ON ACUMULADOS WHEN NEW.IDEQUIPO = %1 "
                                           "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END")
                                .arg(idX)));
    servicios = Servicios();
    servicios.pausa = [](int) {};
    Ejecutar(Energias({0}));

    EXPECT_TRUE(Estado(1).endsWith(QStringLiteral("e1c1111a011111")));
    EXPECT_TRUE(Estado(2).contains(QStringLiteral("e8")));
    const QString log = lectura->LogPantalla();
    EXPECT_TRUE(log.contains(QStringLiteral(" -X\r\n    Conexión dispositivo OK\r\n    T142 FAIL\r\n    B.D. Error ")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("disco lleno")));
    EXPECT_TRUE(log.contains(QStringLiteral("Equipos procesados INCOMPLETOS: X,\r\n")));
    // The deletion went back with the failed insert.
    EXPECT_EQ(Fila(idX, 0, 2612), (QList<qint64>{5, 0, 0, 0, 0}));
    EXPECT_EQ(Fila(idY, 0, 2701), Esperado(y, -1, 0, 0));
}

TEST_F(LecturaAutomaticaTest, AStopDuringTheLinkEndsTheRunAfterThatNode)
{
    SimulatedMeter a(1, 8423);
    SimulatedMeter b(1, 8423);
    Anadir(QStringLiteral("A"), TipoConexion::Tcp, a.listenTcpRtu(), kLocal, Modelo::Trifasico8423);
    Anadir(QStringLiteral("B"), TipoConexion::Tcp, b.listenTcpRtu(), kLocal, Modelo::Trifasico8423);
    servicios = Servicios();
    // The user clicks the switch while the model request is out.
    servicios.enviar = [this](const comms::PeticionMedidor& p) {
        lectura->PararSolicitado = true;
        const TipoConexion tipo = core::ConexionDe(p.conexion.conexion);
        return comms::EnviarPor(*enlace, comms::TiemposPorConexion(tipo, config, false), p.conexion.direccion,
                                p.funcion, p.datos, {tipo, p.conexion.puerto, p.conexion.config, p.conexion.host});
    };
    Ejecutar(Energias({0, 1}));

    EXPECT_TRUE(Estado(1).endsWith(QStringLiteral("e1c1111a001111")));
    EXPECT_TRUE(Estado(2).contains(QStringLiteral("e0")));
    EXPECT_EQ(a.requestCount(), 1);
    EXPECT_EQ(b.requestCount(), 0);
    EXPECT_TRUE(lectura->LogPantalla().endsWith(QStringLiteral("    Lectura INCOMPLETA\r\n"
                                                               "** T465\r\n"
                                                               "Equipos procesados INCOMPLETOS: A,\r\n"
                                                               "Equipos no procesados: B,\r\n\r\n")));
}

TEST_F(LecturaAutomaticaTest, LargeTreesAndLongIdsHaveNoCap)
{
    // More nodes than a fixed table of 300 would hold, and ids past four digits.
    for (int i = 0; i < 320; ++i)
        Anadir(QStringLiteral("N%1").arg(i, 3, 10, QChar('0')), TipoConexion::Ninguna, 0, QString(), Modelo::Trifasico8423);
    core::TipoEquipo grande = test::BaseDatosPrueba::equipo(QStringLiteral("Z grande"));
    grande.Cliente = test::kCliente;
    grande.Conexion = 0;
    grande.IP.clear();
    grande.Telefono.clear();
    grande.Modelo = core::IndiceModelo(Modelo::Trifasico8423);
    ASSERT_EQ(bd.anadirEquipo(grande, 123456), 123456);
    servicios = Servicios();
    servicios.pausa = [](int) {};
    Ejecutar(Energias({0}));

    ASSERT_EQ(lectura->EstadosNodo().size(), 322);
    for (int i = 1; i < 322; ++i)
        ASSERT_TRUE(Estado(i).contains(QStringLiteral("e2c"))) << i;
    EXPECT_EQ(Estado(321), QStringLiteral("Eq123456Mo02En00e2c1111a011111"));
}

TEST_F(LecturaAutomaticaTest, AFailedLogWriteIsReportedOnScreen)
{
    servicios = Servicios();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bloqueado")));
    servicios.ficheroLog = dir.filePath(QStringLiteral("bloqueado"));
    Anadir(QStringLiteral("A"), TipoConexion::Ninguna, 0, QString(), Modelo::Trifasico8423);
    Ejecutar(Energias({0}));

    const QString log = lectura->LogPantalla();
    // Told with the system's reason, as every other refusal is.
    const QString motivo = lectura->Fichero().Motivo();
    ASSERT_FALSE(motivo.isEmpty());
    const QString aviso = QStringLiteral("!! No se pudo escribir en ") + servicios.ficheroLog + QStringLiteral(": ") +
                          motivo + core::kSaltoLinea;
    EXPECT_EQ(TextoFalloLog(servicios.ficheroLog, motivo), aviso);
    EXPECT_TRUE(log.startsWith(aviso)) << log.toStdString();
    EXPECT_EQ(log.count(aviso), 1);
    // The texts themselves still reach the screen, and the end says how many were lost.
    EXPECT_TRUE(log.contains(QStringLiteral(" -A\r\n    Conexión FAIL\r\n")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("!! 5 No se pudo escribir en ") + servicios.ficheroLog + QStringLiteral(": ") +
                             motivo + core::kSaltoLinea));
}

// The configuration check offered to delete a large log file and the deletion
// failed (here a folder that holds a file stands at the log's name): the screen
// log says that the file could not be deleted (L685), with the system's reason,
// and the run that starts next, which empties the screen log, shows it again
// first, once.
TEST_F(LecturaAutomaticaTest, AFailedLogDeletionIsToldAsOneAndStaysInViewWhenTheRunStarts)
{
    core::programa().TextosIdioma[685] = QStringLiteral("Could not delete %1");
    servicios = Servicios();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("ocupado/dentro")));
    servicios.ficheroLog = dir.filePath(QStringLiteral("ocupado"));
    Anadir(QStringLiteral("A"), TipoConexion::Ninguna, 0, QString(), Modelo::Trifasico8423);
    QString visto;
    antesDeIniciar = [&visto](LecturaAutomatica& l) {
        EXPECT_FALSE(l.BorrarFicheroLog());
        visto = l.LogPantalla();
    };
    Ejecutar(Energias({0}));

    const QString motivo = QString::fromLocal8Bit(std::strerror(EISDIR));
    const QString aviso = QStringLiteral("!! Could not delete ") + servicios.ficheroLog + QStringLiteral(": ") + motivo +
                          core::kSaltoLinea;
    EXPECT_EQ(TextoFalloBorrado(servicios.ficheroLog, motivo), aviso);
    EXPECT_EQ(visto, aviso);
    // The run's own lines follow (here the log file cannot be written either).
    const QString log = lectura->LogPantalla();
    EXPECT_TRUE(log.startsWith(aviso)) << log.toStdString();
    EXPECT_EQ(log.count(aviso), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("** T461 "))) << log.toStdString();

    // A deletion that worked leaves nothing for the next run to show.
    lectura->VaciarLog();
    ASSERT_TRUE(QDir(servicios.ficheroLog).removeRecursively());
    antesDeIniciar = [](LecturaAutomatica& l) {
        QFile f(l.Fichero().Ruta());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        EXPECT_TRUE(l.BorrarFicheroLog());
    };
    Ejecutar(Energias({0}));
    EXPECT_TRUE(lectura->LogPantalla().startsWith(QStringLiteral("** T461 "))) << lectura->LogPantalla().toStdString();
}

}  // namespace

// ---- Load curves -----------------------------------------------------------------------

class CurvaAutomaticaTest : public LecturaAutomaticaTest {
protected:
    static constexpr int kMagnitud = 1;
    static constexpr int kPeriodo = 15;
    static constexpr int kRegistradas = 60;  // two blocks of 25 and one of 10

    static DatosSolicitados Curva()
    {
        DatosSolicitados d;
        d.curvas[kMagnitud] = true;
        return d;
    }

    // A meter whose curve of kMagnitud holds kRegistradas samples, the newest at
    // 15/01/27 09:45, with the European daylight-saving table from 2020.
    qint64 Medidor(SimulatedMeter& m)
    {
        m.setCurveHeader(kPeriodo, 9000, kRegistradas, {27, 1, 15, 9, 45, 30});
        m.setDaylightSaving(2020, SimulatedMeter::europeanDaylightSaving(2020));
        QVector<quint16> muestras;
        for (int i = 0; i < kRegistradas; ++i)
            muestras << static_cast<quint16>(1000 + 7 * i);
        muestras[3] = SimulatedMeter::kMissingSample;
        m.setCurveBank(kMagnitud, muestras);
        return Anadir(QStringLiteral("A"), TipoConexion::Tcp, m.listenTcpRtu(), kLocal, Modelo::Trifasico8423);
    }

    // The requests through the test's own link, with the fixture's timings.
    comms::FuncionEnvio EnvioPropio()
    {
        return [this](const comms::PeticionMedidor& p) {
            const TipoConexion tipo = core::ConexionDe(p.conexion.conexion);
            return comms::EnviarPor(*enlace, comms::TiemposPorConexion(tipo, config, false), p.conexion.direccion,
                                    p.funcion, p.datos, {tipo, p.conexion.puerto, p.conexion.config, p.conexion.host});
        };
    }

    // FECHA -> VALOR of the stored curve.
    std::map<qint64, qint64> Curvas(qint64 id, int magnitud)
    {
        QSqlQuery q(bd.db());
        q.prepare(QStringLiteral("SELECT FECHA, VALOR FROM CURVACARGAS WHERE IDEQUIPO=? AND MAGNITUD=?"));
        q.addBindValue(id);
        q.addBindValue(magnitud);
        std::map<qint64, qint64> v;
        if (q.exec())
            while (q.next())
                v[q.value(0).toLongLong()] = q.value(1).toLongLong();
        return v;
    }

    // A read cut after the first sample block, by a silent meter or a stop
    // request: nothing of it is stored and the curve stays to be read.
    void Incompleta(bool silencio)
    {
        SimulatedMeter m(1, 8423);
        const qint64 id = Medidor(m);
        ASSERT_TRUE(bd.anadirCurva(id, 2701150900, kMagnitud, 5));
        servicios = Servicios();
        servicios.pausa = [](int) {};
        const int banco = SimulatedMeter::kCurveFirstSample + SimulatedMeter::kCurveBankSize * kMagnitud;
        // Model check, header, the six daylight-saving requests and the first block.
        constexpr int kAntesDelSegundoBloque = 9;
        if (silencio) {
            for (int k = 0; k < kAntesDelSegundoBloque; ++k)
                m.pushFault(Fault::none());
            m.pushFault(Fault::silence());
        } else {
            servicios.enviar = [this, banco, envio = EnvioPropio()](const comms::PeticionMedidor& p) {
                // The user clicks the switch while the first sample block is out.
                if (p.datos.size() >= 2 && ((quint8(p.datos[0]) << 8) | quint8(p.datos[1])) == banco)
                    lectura->PararSolicitado = true;
                return envio(p);
            };
        }
        Ejecutar(Curva());

        EXPECT_TRUE(Estado(1).endsWith(QStringLiteral("e1c1011a111111"))) << Estado(1).toStdString();
        // The log line says why: no answer, or the run stopped.
        const QString linea = QStringLiteral("    T124 FAIL (T%1)\r\n").arg(silencio ? 385 : 465);
        EXPECT_TRUE(lectura->LogPantalla().contains(linea)) << lectura->LogPantalla().toStdString();
        // The log file takes the caption and the result as lines of their own.
        EXPECT_TRUE(QString::fromLatin1(Fichero()).contains(QStringLiteral("    T124\r\n") + linea.mid(8)))
            << Fichero().toStdString();
        EXPECT_EQ(Curvas(id, kMagnitud), (std::map<qint64, qint64>{{2701150900, 5}}));
        // Up to the first block, and the second one only when not stopped.
        EXPECT_EQ(Lecturas(m).size(), silencio ? kAntesDelSegundoBloque + 1 : kAntesDelSegundoBloque);
    }

    // How many times the meter was asked for each request of its daylight-saving
    // table: the times the table was read, -1 when its requests came unevenly.
    static int Cambios(const SimulatedMeter& m)
    {
        const QList<std::pair<int, int>> tabla = {{767, 1}, {768, 20}, {788, 20}, {808, 20}, {828, 20}, {848, 20}};
        const QList<std::pair<int, int>> pedidas = Lecturas(m);
        const auto veces = [&](const std::pair<int, int>& fila) {
            return static_cast<int>(std::count(pedidas.begin(), pedidas.end(), fila));
        };
        for (const auto& fila : tabla)
            if (veces(fila) != veces(tabla.front()))
                return -1;
        return veces(tabla.front());
    }

    // Start register and count of the function-4 requests the meter received.
    static QList<std::pair<int, int>> Lecturas(const SimulatedMeter& m)
    {
        QList<std::pair<int, int>> v;
        for (const QByteArray& f : m.requests())
            if (f.size() >= 6 && f[1] == 4)
                v.push_back({(quint8(f[2]) << 8) | quint8(f[3]), (quint8(f[4]) << 8) | quint8(f[5])});
        return v;
    }
};

TEST_F(CurvaAutomaticaTest, TheWholeCurveIsReadInBlocksOf25AndStoredWithItsTimes)
{
    SimulatedMeter m(1, 8423);
    const qint64 id = Medidor(m);
    // A row of the same time is replaced; another magnitude is left alone.
    ASSERT_TRUE(bd.anadirCurva(id, 2701150945, kMagnitud, 1));
    ASSERT_TRUE(bd.anadirCurva(id, 2701150945, 0, 2));
    Ejecutar(Curva());

    EXPECT_EQ(Estado(1).right(14), QStringLiteral("e8c1111a111111"));
    EXPECT_TRUE(lectura->LogPantalla().contains(QStringLiteral("    T124 OK\r\n")));
    const std::map<qint64, qint64> filas = Curvas(id, kMagnitud);
    ASSERT_EQ(filas.size(), static_cast<size_t>(kRegistradas));
    const QDateTime ultima(QDate(2027, 1, 15), QTime(9, 45));
    for (int i = 0; i < kRegistradas; ++i) {
        SCOPED_TRACE(i);
        const qint64 fecha =
            ultima.addSecs(-60LL * kPeriodo * (kRegistradas - 1 - i)).toString(QStringLiteral("yyMMddHHmm")).toLongLong();
        ASSERT_TRUE(filas.count(fecha));
        // The raw word is stored; a missing sample as 0, as the load-curve window stores it.
        EXPECT_EQ(filas.at(fecha), i == 3 ? 0 : 1000 + 7 * i);
    }
    EXPECT_EQ(Curvas(id, 0), (std::map<qint64, qint64>{{2701150945, 2}}));

    // Model check, header, the daylight-saving table as the load-curve window
    // reads it, then the bank from its start in blocks of at most 25.
    const int banco = SimulatedMeter::kCurveFirstSample + SimulatedMeter::kCurveBankSize * kMagnitud;
    const QList<std::pair<int, int>> pedidas = Lecturas(m);
    EXPECT_EQ(pedidas.mid(1), (QList<std::pair<int, int>>{{SimulatedMeter::kCurveHeader, 6},
                                                          {767, 1},
                                                          {768, 20},
                                                          {788, 20},
                                                          {808, 20},
                                                          {828, 20},
                                                          {848, 20},
                                                          {banco, 25},
                                                          {banco + 25, 25},
                                                          {banco + 50, 10}}));
}

// The four curves of two meters: each meter is asked for its daylight-saving
// table once, and each curve is stored whole, stamped from it.
TEST_F(CurvaAutomaticaTest, FourCurvesReadTheTableOncePerMeter)
{
    SimulatedMeter a(1, 8423);
    SimulatedMeter b(1, 8423);
    const qint64 idA = Medidor(a);
    const qint64 idB = Medidor(b);
    for (SimulatedMeter* m : {&a, &b})
        for (int banco = 0; banco < readings::kMagnitudesCurva; ++banco)
            m->setCurveBank(banco, QVector<quint16>(kRegistradas, static_cast<quint16>(100 + banco)));
    DatosSolicitados datos;
    datos.curvas = {true, true, true, true};
    datos.acumulados[0] = true;
    Ejecutar(datos);

    for (int nodo : {1, 2})
        EXPECT_EQ(Estado(nodo).right(14), QStringLiteral("e8c1111a111111")) << lectura->LogPantalla().toStdString();
    for (const SimulatedMeter* m : {&a, &b}) {
        EXPECT_EQ(Cambios(*m), 1);
        // The model check, two energy blocks, then per curve its header and three blocks.
        EXPECT_EQ(Lecturas(*m).size(), 1 + 2 + 6 + readings::kMagnitudesCurva * 4);
    }
    // The oldest sample 14 h 45 min before the newest, at 15/01/27 09:45.
    const qint64 primera = 2701141900;
    for (qint64 id : {idA, idB})
        for (int banco = 0; banco < readings::kMagnitudesCurva; ++banco) {
            SCOPED_TRACE(banco);
            const std::map<qint64, qint64> filas = Curvas(id, banco);
            ASSERT_EQ(filas.size(), static_cast<size_t>(kRegistradas));
            EXPECT_EQ(filas.begin()->first, primera);
            EXPECT_EQ(filas.rbegin()->first, 2701150945);
            EXPECT_EQ(filas.begin()->second, 100 + banco);
        }
}

TEST_F(CurvaAutomaticaTest, SamplesBefore2000AreLeftOutAndLoggedAndOlderRowsStay)
{
    SimulatedMeter m(1, 8423);
    const qint64 id = Medidor(m);
    // The clock restarted at 01/01/00: of 60 samples up to 01/01/00 00:30, three
    // fall in 2000 and 57 on 31/12/99.
    m.setCurveHeader(kPeriodo, 9000, kRegistradas, {0, 1, 1, 0, 30, 0});
    m.setDaylightSaving(2000, SimulatedMeter::europeanDaylightSaving(2000));
    for (qint64 k : {2301010000LL, 2306151200LL, 2312312345LL})
        ASSERT_TRUE(bd.anadirCurva(id, k, kMagnitud, 5));
    Ejecutar(Curva());

    EXPECT_EQ(Estado(1).right(14), QStringLiteral("e8c1111a111111"));
    EXPECT_TRUE(lectura->LogPantalla().contains(QStringLiteral("    T124 OK\r\n    T600: 57\r\n")))
        << lectura->LogPantalla().toStdString();
    EXPECT_EQ(Curvas(id, kMagnitud), (std::map<qint64, qint64>{{1010000, 1000 + 7 * 57},
                                                               {1010015, 1000 + 7 * 58},
                                                               {1010030, 1000 + 7 * 59},
                                                               {2301010000, 5},
                                                               {2306151200, 5},
                                                               {2312312345, 5}}));
}

TEST_F(CurvaAutomaticaTest, ASilentMeterMidReadStoresNothingAndLeavesTheFlag)
{
    Incompleta(true);
}

TEST_F(CurvaAutomaticaTest, AStopBetweenBlocksStoresNothingAndLeavesTheFlag)
{
    Incompleta(false);
}

TEST_F(CurvaAutomaticaTest, AnEmptyCurveIsReadWithNothingToStore)
{
    SimulatedMeter m(1, 8423);
    const qint64 id = Medidor(m);
    // Just cleared: no sample, nor a time of the newest one.
    m.setCurveHeader(kPeriodo, 9000, 0, {0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(bd.anadirCurva(id, 2701150900, kMagnitud, 5));
    DatosSolicitados datos = Curva();
    datos.acumulados[0] = true;
    Ejecutar(datos);

    EXPECT_EQ(Estado(1).right(14), QStringLiteral("e8c1111a111111"));
    const QString log = lectura->LogPantalla();
    EXPECT_TRUE(log.contains(QStringLiteral("    T124 OK\r\n    T131: 0\r\n    Lectura COMPLETA\r\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Equipos procesados CORRECTAMENTE: A,"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("INCOMPLET"))) << log.toStdString();
    EXPECT_TRUE(QString::fromLatin1(Fichero()).contains(QStringLiteral("    T124\r\n OK\r\n\r\n    T131: 0\r\n")))
        << Fichero().toStdString();
    // The header alone was asked for; what was stored stays.
    EXPECT_EQ(Lecturas(m).mid(3), (QList<std::pair<int, int>>{{SimulatedMeter::kCurveHeader, 6}}));
    EXPECT_EQ(Curvas(id, kMagnitud), (std::map<qint64, qint64>{{2701150900, 5}}));
}

TEST_F(CurvaAutomaticaTest, WithoutADaylightSavingRowForTheYearNothingIsStored)
{
    SimulatedMeter m(1, 8423);
    const qint64 id = Medidor(m);
    // The table holds the years 2000 to 2024; the newest sample lies in 2027.
    m.setDaylightSaving(2000, SimulatedMeter::europeanDaylightSaving(2000));
    ASSERT_TRUE(bd.anadirCurva(id, 2701150900, kMagnitud, 5));
    Ejecutar(Curva());

    EXPECT_EQ(Estado(1).right(14), QStringLiteral("e1c1011a111111"));
    EXPECT_TRUE(lectura->LogPantalla().contains(QStringLiteral("    T124 FAIL (ERROR T253)\r\n")))
        << lectura->LogPantalla().toStdString();
    EXPECT_EQ(Curvas(id, kMagnitud), (std::map<qint64, qint64>{{2701150900, 5}}));
    // No sample was asked for.
    EXPECT_EQ(Lecturas(m).size(), 8);
}

// A 3x1 meter of either model ticked beside a three-phase meter, a curve ticked,
// with and without an energy. The three-phase curve is read and stored. The 3x1
// meter holds a curve too, but is asked for neither it nor the daylight-saving
// table and gets none stored: with an energy it is read whole and listed among
// the complete ones; with the curve alone it has nothing to read, is skipped and
// listed nowhere. Never incomplete for want of a curve.
TEST_F(CurvaAutomaticaTest, No3x1MeterOfEitherModelIsReadForACurve)
{
    const struct {
        const char* caso;
        quint16 codigo;
        Modelo modelo;
        bool energia;
    } casos[] = {
        {"8422 with an energy", 8422, Modelo::TresPorUno8422, true},
        {"8422, curve alone", 8422, Modelo::TresPorUno8422, false},
        {"8421 with an energy", 8421, Modelo::TresPorUno8421, true},
        {"8421, curve alone", 8421, Modelo::TresPorUno8421, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(bd.ejecutar(QStringLiteral("DELETE FROM equipos")));
        ASSERT_TRUE(bd.ejecutar(QStringLiteral("DELETE FROM CURVACARGAS")));
        SimulatedMeter trifasico(1, 8423);
        const qint64 idTrifasico = Medidor(trifasico);
        SimulatedMeter tresPorUno(1, c.codigo);
        tresPorUno.setCurveHeader(kPeriodo, 9000, kRegistradas, {27, 1, 15, 9, 45, 30});
        tresPorUno.setDaylightSaving(2020, SimulatedMeter::europeanDaylightSaving(2020));
        tresPorUno.setCurveBank(kMagnitud, QVector<quint16>(kRegistradas, 500));
        const qint64 id3x1 = Anadir(QStringLiteral("B"), TipoConexion::Tcp, tresPorUno.listenTcpRtu(), kLocal,
                                    c.modelo);
        ASSERT_TRUE(Cargar());
        DatosSolicitados datos = Curva();
        datos.acumulados[0] = c.energia;
        Ejecutar(datos);
        const QString log = lectura->LogPantalla();

        EXPECT_EQ(Estado(1).right(14), QStringLiteral("e8c1111a111111")) << log.toStdString();
        EXPECT_EQ(Curvas(idTrifasico, kMagnitud).size(), static_cast<size_t>(kRegistradas));
        EXPECT_TRUE(Curvas(id3x1, kMagnitud).empty());
        const int finCambios = readings::kRegistroCambios + 5 * readings::kRegistrosGrupoCambios;
        for (const auto& [registro, cuenta] : Lecturas(tresPorUno))
            EXPECT_TRUE(registro < readings::kRegistroAnoBase ||
                        (registro >= finCambios && registro < SimulatedMeter::kCurveHeader))
                << registro;
        EXPECT_FALSE(log.contains(QStringLiteral("INCOMPLET"))) << log.toStdString();

        // Its meter node (and, for the 8421, each line node): read whole or skipped.
        QString completos = QStringLiteral("A,");
        for (int i = 2; i < arbol.Cuenta(); ++i) {
            SCOPED_TRACE(arbol.Nodo(i).texto.toStdString());
            const bool leido = c.energia && !arbol.Nodo(i).lineas();
            EXPECT_EQ(lectura->EstadosNodo()[i].Texto().right(14),
                      leido ? QStringLiteral("e8c1111a111111")
                            : QStringLiteral("e9c1111a%1").arg(c.energia ? "011111" : "111111"));
            EXPECT_EQ(arbol.Nodo(i).marcado, c.energia);
            if (leido)
                completos += arbol.Nodo(i).texto + u',';
        }
        EXPECT_TRUE(log.contains(QStringLiteral("Equipos procesados CORRECTAMENTE: ") + completos + core::kSaltoLinea))
            << log.toStdString();
        if (c.energia) {
            const bool lineas = c.modelo == Modelo::TresPorUno8421;
            EXPECT_EQ(Fila(id3x1, lineas ? 10 : 0, 2701), Esperado(tresPorUno, lineas ? 0 : -1, 0, 0));
        } else {
            EXPECT_TRUE(Lecturas(tresPorUno).isEmpty());
        }
    }
}

// ---- Load curves across the clock changes ---------------------------------------------

struct CurvaConCambios {
    const char* nombre;
    int periodo;
    int registradas;
    std::array<int, 6> ultima;
    int magnitud;
    QStringList filas;    // rows "FECHA=VALOR" worked out by hand from the table of changes
    const char* ausente;  // "yymmddhh" of a skipped hour, nullptr when the curve has none
};

void PrintTo(const CurvaConCambios& c, std::ostream* os)
{
    *os << c.nombre;
}

class CurvaConCambiosTest : public CurvaAutomaticaTest, public ::testing::WithParamInterface<CurvaConCambios> {
protected:
    // "FECHA=VALOR" of the stored curve, in time order, repeated times in the
    // order they were stored.
    QStringList Guardadas(qint64 id, int magnitud)
    {
        QSqlQuery q(bd.db());
        q.prepare(QStringLiteral(
            "SELECT FECHA, VALOR FROM CURVACARGAS WHERE IDEQUIPO=? AND MAGNITUD=? ORDER BY FECHA, rowid"));
        q.addBindValue(id);
        q.addBindValue(magnitud);
        QStringList v;
        if (q.exec())
            while (q.next())
                v << q.value(0).toString() + u'=' + q.value(1).toString();
        return v;
    }

    // The load-curve window's read by dates over the range its header read
    // leaves (every recorded sample): what it stored.
    QStringList LecturaDeLaVentana(quint16 puerto, qint64 id, int magnitud)
    {
        test::ScriptedDialogs dialogos;
        readings::ServiciosCurva s;
        s.base = &base;
        s.conNavegador = false;
        s.programa.equipo = [puerto, id] {
            return test::EquipoEnTcp(puerto, id, QStringLiteral("A"), core::IndiceModelo(Modelo::Trifasico8423), {});
        };
        s.programa.mostrarPrincipal = [] {};
        comms::ServiciosEnvio envio;
        envio.enviar = EnvioPropio();
        envio.pausa = [](int ms) { platform::pause(ms); };
        s.envio = envio;
        readings::FrmCurva w(s);
        w.show();
        EXPECT_TRUE(w.PedirInfoCurva(true));
        w.OpMagnitud[static_cast<std::size_t>(magnitud)]->setChecked(true);
        w.CmdFichaEquipo[0]->click();
        EXPECT_TRUE(dialogos.messages.empty()) << dialogos.texts().join(QStringLiteral(" | ")).toStdString();
        return Guardadas(id, magnitud);
    }
};

TEST_P(CurvaConCambiosTest, StoresTheRowsOfTheWindowsReadByDates)
{
    const CurvaConCambios& c = GetParam();
    // Hundreds of requests: each may take half a second of real time on a loaded machine.
    config.TCP1 = 10000;
    SimulatedMeter m(1, 8423);
    m.setCurveHeader(c.periodo, 9000, c.registradas, c.ultima);
    m.setDaylightSaving(2020, SimulatedMeter::europeanDaylightSaving(2020));
    for (int banco = 0; banco < readings::kMagnitudesCurva; ++banco) {
        QVector<quint16> muestras;
        for (int i = 0; i < c.registradas; ++i)
            muestras << SimulatedMeter::testCurveSample(i, banco);
        m.setCurveBank(banco, muestras);
    }
    const quint16 puerto = m.listenTcpRtu();
    const qint64 id = Anadir(QStringLiteral("A"), TipoConexion::Tcp, puerto, kLocal, Modelo::Trifasico8423);
    ASSERT_TRUE(Cargar());

    std::array<QStringList, readings::kMagnitudesCurva> ventana;
    for (int magnitud = 0; magnitud < readings::kMagnitudesCurva; ++magnitud) {
        ventana[magnitud] = LecturaDeLaVentana(puerto, id, magnitud);
        ASSERT_EQ(ventana[magnitud].size(), c.registradas);
    }
    ASSERT_TRUE(bd.ejecutar(QStringLiteral("DELETE FROM CURVACARGAS")));
    m.clearLog();
    DatosSolicitados datos;
    datos.curvas = {true, true, true, true};
    Ejecutar(datos);

    EXPECT_TRUE(Estado(1).endsWith(QStringLiteral("e8c1111a111111"))) << lectura->LogPantalla().toStdString();
    // Every curve stamped from the one reading of the meter's table, as the
    // window stamps each from a reading of its own.
    for (int magnitud = 0; magnitud < readings::kMagnitudesCurva; ++magnitud)
        EXPECT_EQ(Guardadas(id, magnitud), ventana[magnitud]) << magnitud;
    EXPECT_EQ(Cambios(m), 1);
    const QStringList guardadas = Guardadas(id, c.magnitud);
    // The hour lived twice is stored twice, in the meter's order; the skipped hour not at all.
    for (const QString& fila : c.filas)
        EXPECT_TRUE(guardadas.contains(fila)) << fila.toStdString();
    if (c.ausente) {
        const QString hora = QString::fromLatin1(c.ausente);
        EXPECT_FALSE(std::any_of(guardadas.begin(), guardadas.end(), [&](const QString& f) { return f.startsWith(hora); }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    AmbosCambios, CurvaConCambiosTest,
    ::testing::Values(
        // The simulated meter's --curve=2000: quarter hours up to just after the
        // October change. 06/10/24 08:30 is the oldest sample, one the meter did
        // not record: stamping back by plain steps put it an hour early and gave
        // 08:30 the next hour's 28.
        CurvaConCambios{"curve_2000",
                        15,
                        2000,
                        {24, 10, 27, 3, 15, 0},
                        0,
                        {QStringLiteral("2410060830=0"), QStringLiteral("2410270200=3930"),
                         QStringLiteral("2410270200=3958")},
                        nullptr},
        // Hourly samples from March to November 2024: the hour from 02:00 of
        // 31/03 does not exist, the one from 02:00 of 27/10 is lived twice.
        CurvaConCambios{"hourly_year",
                        60,
                        5400,
                        {24, 11, 5, 12, 0, 0},
                        2,
                        {QStringLiteral("2403251300=0"), QStringLiteral("2403310100=926"),
                         QStringLiteral("2403310300=933"), QStringLiteral("2410270200=1206"),
                         QStringLiteral("2410270200=1213"), QStringLiteral("2410270300=1220"),
                         QStringLiteral("2411051200=2795")},
                        "24033102"}),
    [](const ::testing::TestParamInfo<CurvaConCambios>& i) { return std::string(i.param.nombre); });
