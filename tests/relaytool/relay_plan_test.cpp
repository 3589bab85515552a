/*
 * Tests the relay tool's pure planning steps, with no connection made: checking a connection's
 * address, port and IP, building the ordered request rows a run sends, and decoding each answer
 * into accepted or refused plus log text. The first and last tests are table-driven, and
 * SCOPED_TRACE names the row that fails.
 */
#include "relaytool/relay_plan.h"

#include "support/reference_frames.h"

#include <gtest/gtest.h>

using namespace quelvo::relaytool;
using quelvo::test::Bytes;

TEST(VerificarDatos, ChecksAddressPortAndIpByConnection)
{
    // An empty error means the row is accepted; otherwise it is the suffix after "** ERROR data
    // connection ". puertoPeticion is the port expected back even when the row is refused.
    struct Caso {
        const char* direccion;
        const char* puerto;
        const char* ip;
        int conexion;
        const char* error;
        int puertoPeticion;
    };
    // Failing fields are listed in the order Equipment, Ip, Port. For example, "1001" with port 0
    // and IP "1.2.3.4.5" fails all three. Empty address and port give port 0.
    const Caso casos[] = {
        {"1", "15", "", 0, "", 15},
        {"1000", "1", "garbage", 0, "", 1},  // the IP is not checked for the serial line
        {"2.5", "3", "", 0, "", 3},
        {"1001", "3", "", 0, "Equipment ", 3},
        {"0", "16", "", 0, "Equipment Port ", 16},
        {"", "", "", 0, "Equipment Port ", 0},
        {"1", "65535", "10.0.0.1", 1, "Port ", 65535},
        // TCP ports above 32767 are carried whole to the link.
        {"1", "65534", "10.0.0.1", 2, "", 65534},
        {"1", "40000", "10.0.0.1", 1, "", 40000},
        {"1", "502", "10.0.0", 1, "Ip ", 502},
        {"1", "502", "", 2, "Ip ", 502},
        {"1001", "0", "1.2.3.4.5", 2, "Equipment Ip Port ", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.direccion + std::string("/") + c.puerto + "/" + c.ip);
        const DatosVerificados d = VerificarDatos(QString::fromLatin1(c.direccion), QString::fromLatin1(c.puerto),
                                                  QString::fromLatin1(c.ip), c.conexion);
        const QString esperado =
            *c.error ? QStringLiteral("** ERROR data connection ") + QString::fromLatin1(c.error) : QString();
        EXPECT_EQ(d.error, esperado);
        EXPECT_EQ(d.puerto, c.puertoPeticion);
        EXPECT_EQ(d.ip, QString::fromLatin1(c.ip));
    }
    // 2.5 gives 2 and 3.5 gives 4, so a half rounds to the even neighbour.
    EXPECT_EQ(DireccionPeticion(QStringLiteral("2.5")), 2);
    EXPECT_EQ(DireccionPeticion(QStringLiteral("3.5")), 4);
    EXPECT_EQ(DireccionPeticion(QStringLiteral("1000")), 1000);
}

TEST(PlanReles, RowsInOrderWithTheirRequestData)
{
    // The key ends the enable row high byte first: 0x1234 becomes 0x12, 0x34.
    const quint16 clave = 0x1234;
    // No relay ticked: enable, model check, read-back.
    auto plan = PlanReles({}, clave);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].funcion, 16);
    // The bytes are register 0x0201, count 1, byte count 2, then the two key bytes.
    EXPECT_EQ(plan[0].datos, Bytes({0x02, 0x01, 0x00, 0x01, 0x02, 0x12, 0x34}));
    EXPECT_EQ(plan[0].etiqueta, QStringLiteral("0"));
    EXPECT_EQ(plan[0].texto, QStringLiteral("Verifying access"));
    EXPECT_EQ(plan[1].funcion, 4);
    EXPECT_EQ(plan[1].datos, Bytes({0x02, 0x19, 0x00, 0x01}));
    EXPECT_EQ(plan[1].etiqueta, QStringLiteral("1"));
    EXPECT_EQ(plan[1].texto, QStringLiteral("Model checking"));
    EXPECT_EQ(plan[2].funcion, 4);
    EXPECT_EQ(plan[2].datos, Bytes({0x02, 0x75, 0x00, 0x03}));
    EXPECT_EQ(plan[2].etiqueta, QStringLiteral("3"));
    EXPECT_EQ(plan[2].texto, QStringLiteral("Reading State Relay"));

    // All three ticked: writes in the order L1, L2, L3 between the model check and the read-back.
    plan = PlanReles({EleccionRele{true, 0}, EleccionRele{true, 1}, EleccionRele{true, 0}}, clave);
    ASSERT_EQ(plan.size(), 6u);
    const QByteArray escrituras[] = {Bytes({0x02, 0x75, 0x00, 0x01, 0x02, 0xFF, 0x00}),
                                     Bytes({0x02, 0x76, 0x00, 0x01, 0x02, 0x00, 0x00}),
                                     Bytes({0x02, 0x77, 0x00, 0x01, 0x02, 0xFF, 0x00})};
    const char* textos[] = {"Relay L1: ON", "Relay L2: OFF", "Relay L3: ON"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan[2 + i].funcion, 16);
        EXPECT_EQ(plan[2 + i].datos, escrituras[i]);
        EXPECT_EQ(plan[2 + i].etiqueta, QStringLiteral("2"));
        EXPECT_EQ(plan[2 + i].texto, QString::fromLatin1(textos[i]));
    }
    EXPECT_EQ(plan[5].etiqueta, QStringLiteral("3"));

    // Only L2 ticked.
    plan = PlanReles({EleccionRele{false, 0}, EleccionRele{true, 0}, EleccionRele{false, 1}}, clave);
    ASSERT_EQ(plan.size(), 4u);
    EXPECT_EQ(plan[2].datos, Bytes({0x02, 0x76, 0x00, 0x01, 0x02, 0xFF, 0x00}));
}

TEST(DecodificarRespuesta, ModelAndRelayStates)
{
    struct Caso {
        const char* etiqueta;
        QByteArray datos;
        bool rechazada;
        const char* texto;
    };
    // The label picks the decoding. "0" and "2" accept any data with empty text. "1" accepts
    // models 8421 and 8422; any other model is refused with its number, and one byte is refused
    // with "?". "3" reads three words, where 0xFF00 is ON, 0x0000 is OFF, and any other or missing
    // word is "? Error". An unknown label is refused.
    const Caso casos[] = {
        {"0", {}, false, ""},
        {"2", {}, false, ""},
        {"1", Bytes({0x20, 0xE5}), false, ""},  // 8421
        {"1", Bytes({0x20, 0xE6}), false, ""},  // 8422
        {"1", Bytes({0x1C, 0x93}), true, " (  7315 ) "},
        {"1", Bytes({0x00}), true, " (  ?  ) "},
        {"3", Bytes({0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}), false, " L1:ON  L2:OFF  L3:OFF "},
        {"3", Bytes({0x00, 0x01, 0xFF, 0x00, 0xFF, 0xFF}), false, " L1:? Error  L2:ON  L3:? Error "},
        {"3", Bytes({0xFF, 0x00}), false, " L1:ON  L2:? Error  L3:? Error "},
        {"9", Bytes({0x20, 0xE5}), true, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.etiqueta) + " " + c.datos.toHex().toStdString());
        const RespuestaDecodificada r = DecodificarRespuesta(QString::fromLatin1(c.etiqueta), c.datos);
        EXPECT_EQ(r.rechazada, c.rechazada);
        EXPECT_EQ(r.texto, QString::fromLatin1(c.texto));
    }
}
