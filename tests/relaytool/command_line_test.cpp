#include "relaytool/command_line.h"

#include <gtest/gtest.h>

#include <optional>

using namespace quelvo::relaytool;

namespace {

struct CasoAceptado {
    const char* linea;
    std::optional<QString> direccion;
    std::optional<int> conexion;
    std::optional<QString> ip;
    std::optional<QString> puerto;
    std::array<std::optional<int>, 3> reles;
    QString titulo;
    bool mostrar;
    bool finalizar;
    bool pausaActiva;
    int segundos;
};

const std::optional<int> kNo;

}  // namespace

TEST(ProcesarComandos, AcceptedLinesFillTheFieldsAndFlags)
{
    const QString serie = QStringLiteral("EQUIPMENT=5,CONNECTION=SERIAL,PORT=3");
    const CasoAceptado casos[] = {
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=3", QStringLiteral("5"), 0, std::nullopt, QStringLiteral("3"),
         {kNo, kNo, kNo}, QStringLiteral(" - NO CAPTION - "), false, true, false, 0},
        // Every key, blanks around items, the highest address and TCP port.
        {" CAPTION=  NIGHT RUN  , EQUIPMENT=999 ,CONNECTION= TCPIP ,IP= 10.0.0.7 ,PORT=65535,VISIBLE=SI,PAUSE=7,END=NO,"
         "DATA=L1:ON L2:OFF L3:ON",
         QStringLiteral("999"), 1, QStringLiteral("10.0.0.7"), QStringLiteral("65535"), {0, 1, 0},
         QStringLiteral("NIGHT RUN"), true, false, true, 7},
        {"CONNECTION=GATEWAY,IP=192.168.1.20,PORT=502,EQUIPMENT=12", QStringLiteral("12"), 2,
         QStringLiteral("192.168.1.20"), QStringLiteral("502"), {kNo, kNo, kNo}, QStringLiteral(" - NO CAPTION - "),
         false, true, false, 0},
        // A later item wins; CAPTION is cut to 30 characters.
        {"EQUIPMENT=5,EQUIPMENT=7,CONNECTION=SERIAL,PORT=3,PORT=15,CAPTION=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
         QStringLiteral("7"), 0, std::nullopt, QStringLiteral("15"), {kNo, kNo, kNo},
         QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), false, true, false, 0},
        // An empty CAPTION leaves an empty title (the start turns it into the automatic one).
        {"CAPTION=,EQUIPMENT=5,CONNECTION=SERIAL,PORT=3", QStringLiteral("5"), 0, std::nullopt, QStringLiteral("3"),
         {kNo, kNo, kNo}, QString(), false, true, false, 0},
        // OFF wins over ON for the same relay; tokens need a blank after them.
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=3,DATA=L1:ON L1:OFF L2:ON", QStringLiteral("5"), 0, std::nullopt,
         QStringLiteral("3"), {1, 0, kNo}, QStringLiteral(" - NO CAPTION - "), false, true, false, 0},
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=3,DATA=L1:ONL3:OFF", QStringLiteral("5"), 0, std::nullopt,
         QStringLiteral("3"), {kNo, kNo, 1}, QStringLiteral(" - NO CAPTION - "), false, true, false, 0},
        // Four characters without a token: no error, nothing ticked.
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=3,DATA=XXXX", QStringLiteral("5"), 0, std::nullopt, QStringLiteral("3"),
         {kNo, kNo, kNo}, QStringLiteral(" - NO CAPTION - "), false, true, false, 0},
        // Prefix test of keys; other VISIBLE and END values do nothing; unknown items are ignored.
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=3,VISIBLE=SIEMPRE,END=NOW,FOO=1", QStringLiteral("5"), 0, std::nullopt,
         QStringLiteral("3"), {kNo, kNo, kNo}, QStringLiteral(" - NO CAPTION - "), true, false, false, 0},
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=3,VISIBLE=NO,END=YES", QStringLiteral("5"), 0, std::nullopt,
         QStringLiteral("3"), {kNo, kNo, kNo}, QStringLiteral(" - NO CAPTION - "), false, true, false, 0},
        // With SERIAL an IP item is ignored, even an invalid one.
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=3,IP=999.1", QStringLiteral("5"), 0, std::nullopt, QStringLiteral("3"),
         {kNo, kNo, kNo}, QStringLiteral(" - NO CAPTION - "), false, true, false, 0},
        // Numbers: fractions rounded halves to even; the highest pause; a negative pause is no wait.
        {"EQUIPMENT=2.5,CONNECTION=SERIAL,PORT=3.5,PAUSE=1000", QStringLiteral("2"), 0, std::nullopt,
         QStringLiteral("4"), {kNo, kNo, kNo}, QStringLiteral(" - NO CAPTION - "), false, true, true, 1000},
        // A blank inside a number is skipped: meter 15 on COM15, not meter 1 on COM1.
        {"EQUIPMENT=1 5,CONNECTION=SERIAL,PORT=1 5,PAUSE=1 2", QStringLiteral("15"), 0, std::nullopt,
         QStringLiteral("15"), {kNo, kNo, kNo}, QStringLiteral(" - NO CAPTION - "), false, true, true, 12},
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=3,PAUSE=2.5", QStringLiteral("5"), 0, std::nullopt, QStringLiteral("3"),
         {kNo, kNo, kNo}, QStringLiteral(" - NO CAPTION - "), false, true, true, 2},
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=3,PAUSE=-4", QStringLiteral("5"), 0, std::nullopt, QStringLiteral("3"),
         {kNo, kNo, kNo}, QStringLiteral(" - NO CAPTION - "), false, true, true, -4},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linea);
        const ResultadoComandos r = ProcesarComandos(QString::fromLatin1(c.linea).trimmed());
        EXPECT_EQ(r.errores, QString());
        EXPECT_EQ(r.campos.direccion, c.direccion);
        EXPECT_EQ(r.campos.conexion, c.conexion);
        EXPECT_EQ(r.campos.ip, c.ip);
        EXPECT_EQ(r.campos.puerto, c.puerto);
        EXPECT_EQ(r.campos.reles, c.reles);
        EXPECT_EQ(r.titulo, c.titulo);
        EXPECT_EQ(r.mostrarVentana, c.mostrar);
        EXPECT_EQ(r.finalizarAlTerminar, c.finalizar);
        EXPECT_EQ(r.pausaActiva, c.pausaActiva);
        EXPECT_EQ(r.segundosPausa, c.segundos);
    }
}

TEST(ProcesarComandos, RefusedLinesGiveTheErrorListAndKeepRefusedValuesOut)
{
    struct Caso {
        const char* linea;
        const char* errores;
    };
    const Caso casos[] = {
        {"CAPTION=HELLO WORLD TEST", " EQUIPMENT  CONNECTION  PORT "},
        {"EQUIPMENT=1000,CONNECTION=SERIAL,PORT=3", " EQUIPMENT "},
        {"EQUIPMENT=0,CONNECTION=SERIAL,PORT=3", " EQUIPMENT "},
        {"EQUIPMENT=0.4,CONNECTION=SERIAL,PORT=3", " EQUIPMENT "},
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=17", " PORT "},
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=0", " PORT "},
        {"EQUIPMENT=5,CONNECTION=TCPIP,IP=10.0.0.1,PORT=65536", " PORT "},
        {"EQUIPMENT=5,CONNECTION=RS485,IP=10.0.0.1,PORT=3", " CONNECTION  PORT "},
        {"EQUIPMENT=5,IP=10.0.0.1,PORT=3", " CONNECTION  PORT "},
        {"EQUIPMENT=5,CONNECTION=TCPIP,IP=10.0.0.256,PORT=502", " IP "},
        {"EQUIPMENT=5,CONNECTION=GATEWAY,PORT=502", " IP "},
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=3,PAUSE=1001", " PAUSE "},
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=3,DATA=", " DATA "},
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=3,DATA=ABC", " DATA "},
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=3,DATA=L1:OFF L2:OFF L3:OFF L1:OFF L2:OFF L3:OFF L1:OFF L2:OFF L3:OFF L1:OFF",
         " DATA "},
        // Every check fails: address, IP, port, pause, data in that order.
        {"EQUIPMENT=0,CONNECTION=TCPIP,IP=1.2.3,PORT=0,PAUSE=5000,DATA=", " EQUIPMENT  IP  PORT  PAUSE  DATA "},
        // A number too large for its type replaces the whole list.
        {"EQUIPMENT=99999999999,CONNECTION=SERIAL,PORT=3", "PROCESS COMMAND "},
        {"EQUIPMENT=5,CONNECTION=SERIAL,PORT=3,PAUSE=99999999999", "PROCESS COMMAND "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linea);
        const ResultadoComandos r = ProcesarComandos(QString::fromLatin1(c.linea));
        EXPECT_EQ(r.errores, QStringLiteral("** ERROR COMMANDS  ") + QString::fromLatin1(c.errores));
    }

    // Refused values stay out of the window; a refused IP empties the IP box; a
    // refused pause waits 60 seconds.
    const ResultadoComandos r =
        ProcesarComandos(QStringLiteral("EQUIPMENT=1000,CONNECTION=TCPIP,IP=10.0.0.256,PORT=0,PAUSE=1001"));
    EXPECT_FALSE(r.campos.direccion.has_value());
    EXPECT_FALSE(r.campos.puerto.has_value());
    EXPECT_EQ(r.campos.conexion, 1);
    EXPECT_EQ(r.campos.ip, QString());
    EXPECT_TRUE(r.pausaActiva);
    EXPECT_EQ(r.segundosPausa, 60);
}

TEST(LineaDeComandos, JoinsArgumentsTrimsCapitalisesAndBlanksControlCharacters)
{
    EXPECT_EQ(LineaDeComandos({QStringLiteral("  caption=a\tb\r\nc,"), QStringLiteral("equipment=5 ")}),
              QStringLiteral("CAPTION=A B  C, EQUIPMENT=5"));
    EXPECT_EQ(LineaDeComandos({}), QString());
    // Control characters in a caption never reach the title.
    const QString caption = QStringLiteral("CAPTION=X") + QChar(0x1B) + QStringLiteral("Y") + QChar(0x7F) +
                            QStringLiteral("Z,EQUIPMENT=5,CONNECTION=SERIAL,PORT=3");
    EXPECT_EQ(ProcesarComandos(caption).titulo, QStringLiteral("X Y Z"));
}

TEST(PlataformaDesatendida, OnlyAnUnattendedStartWithNoChosenPlatformIsChosenFor)
{
    const QString linea = QStringLiteral("EQUIPMENT=1,CONNECTION=TCPIP,IP=127.0.0.1,PORT=502");
    struct Caso {
        const char* nombre;
        QStringList argumentos;
        QStringList entorno;  // NAME=value
        bool esperado;
    };
    const Caso casos[] = {
        {"unattended, nothing chosen", {linea}, {QStringLiteral("HOME=/root")}, true},
        {"unattended with displays named",
         {linea},
         {QStringLiteral("DISPLAY=:0"), QStringLiteral("WAYLAND_DISPLAY=w")},
         true},
        {"an empty platform variable chooses nothing", {linea}, {QStringLiteral("QT_QPA_PLATFORM=")}, true},
        {"a platform chosen in the environment", {linea}, {QStringLiteral("QT_QPA_PLATFORM=vnc")}, false},
        {"a platform chosen on the command line",
         {QStringLiteral("-platform"), QStringLiteral("vnc"), linea},
         {},
         false},
        {"the same, two dashes", {QStringLiteral("--platform"), QStringLiteral("vnc"), linea}, {}, false},
        // A start by hand needs its window: the window platform's own choice holds.
        {"by hand", {}, {}, false},
        {"20 characters start by hand", {QStringLiteral("  EQUIPMENT=1,PORT=123  ")}, {}, false},
        {"21 characters run unattended", {QStringLiteral("EQUIPMENT=1,PORT=123,")}, {}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QProcessEnvironment entorno;
        for (const QString& v : c.entorno)
            entorno.insert(v.section(QChar('='), 0, 0), v.section(QChar('='), 1));
        EXPECT_EQ(PlataformaPorElegir(c.argumentos, entorno), c.esperado);
    }
}

// Whatever the displays answer, the list ends on the platform that needs none, so a
// display that is missing or gone never ends an unattended run.
TEST(PlataformaDesatendida, DisplaysThatMayOpenAreTriedBeforeTheHiddenPlatform)
{
    using quelvo::platform::DisplayReach;
    struct Caso {
        const char* nombre;
        DisplayReach x11;
        DisplayReach wayland;
        QString esperado;
    };
    const Caso casos[] = {
        {"no display named", DisplayReach::None, DisplayReach::None, QStringLiteral("offscreen")},
        {"an X display gone", DisplayReach::Gone, DisplayReach::None, QStringLiteral("offscreen")},
        {"a Wayland display gone", DisplayReach::None, DisplayReach::Gone, QStringLiteral("offscreen")},
        {"both gone", DisplayReach::Gone, DisplayReach::Gone, QStringLiteral("offscreen")},
        {"an X display that answers", DisplayReach::Reachable, DisplayReach::None, QStringLiteral("xcb;offscreen")},
        {"the X display gone, Wayland answers", DisplayReach::Gone, DisplayReach::Reachable,
         QStringLiteral("wayland;offscreen")},
        {"Wayland gone, the X display answers", DisplayReach::Reachable, DisplayReach::Gone,
         QStringLiteral("xcb;offscreen")},
        // Both may open: the window platform's own preference between them holds.
        {"both answer", DisplayReach::Reachable, DisplayReach::Reachable, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(PlataformasDesatendidas(c.x11, c.wayland), c.esperado);
    }
}
