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

// A start by hand keeps the window platform's own choice; only a command line of
// 21 characters or more, counted once the window platform has taken its
// -platform NAME, starts an unattended run whose platform the program checks.
// The platform named is read as the window platform reads it: the last -platform
// value wins over the environment's.
TEST(PlataformaDesatendida, TheArgumentsTellAnUnattendedStartAndThePlatformNamed)
{
    const QString linea = QStringLiteral("EQUIPMENT=1,CONNECTION=TCPIP,IP=127.0.0.1,PORT=502");
    const QString plataforma = QStringLiteral("-platform");
    struct Caso {
        const char* nombre;
        QStringList argumentos;
        QStringList entorno;  // NAME=value
        bool desatendido;
        std::optional<QString> lista;
        int valor;
    };
    const Caso casos[] = {
        {"unattended, nothing named", {linea}, {QStringLiteral("DISPLAY=:0")}, true, std::nullopt, -1},
        {"by hand", {}, {}, false, std::nullopt, -1},
        {"20 characters start by hand", {QStringLiteral("  EQUIPMENT=1,PORT=123  ")}, {}, false, std::nullopt, -1},
        {"21 characters run unattended", {QStringLiteral("EQUIPMENT=1,PORT=123,")}, {}, true, std::nullopt, -1},
        {"an empty variable names nothing", {linea}, {QStringLiteral("QT_QPA_PLATFORM=")}, true, std::nullopt, -1},
        {"the environment", {linea}, {QStringLiteral("QT_QPA_PLATFORM=xcb")}, true, QStringLiteral("xcb"), -1},
        {"a list in the environment",
         {linea},
         {QStringLiteral("QT_QPA_PLATFORM=xcb;offscreen")},
         true,
         QStringLiteral("xcb;offscreen"),
         -1},
        {"the command line", {plataforma, QStringLiteral("vnc"), linea}, {}, true, QStringLiteral("vnc"), 1},
        {"the command line over the environment, two dashes, after the line",
         {linea, QStringLiteral("--platform"), QStringLiteral("eglfs")},
         {QStringLiteral("QT_QPA_PLATFORM=xcb")},
         true,
         QStringLiteral("eglfs"),
         2},
        {"the last of two",
         {plataforma, QStringLiteral("vnc"), linea, plataforma, QStringLiteral("xcb")},
         {},
         true,
         QStringLiteral("xcb"),
         4},
        {"an empty value names an empty list", {plataforma, QString(), linea}, {}, true, QString(), 1},
        // The option and its value are the window platform's, not the command line's.
        {"a platform named by hand",
         {plataforma, QStringLiteral("offscreen;xcb"), QStringLiteral("EQUIPMENT=1")},
         {},
         false,
         QStringLiteral("offscreen;xcb"),
         1},
        {"an option without its value",
         {QStringLiteral("EQUIPMENT=1,PORT=123"), plataforma},
         {QStringLiteral("QT_QPA_PLATFORM=wayland")},
         false,
         QStringLiteral("wayland"),
         -1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QProcessEnvironment entorno;
        for (const QString& v : c.entorno)
            entorno.insert(v.section(QChar('='), 0, 0), v.section(QChar('='), 1));
        EXPECT_EQ(ArranqueDesatendido(c.argumentos), c.desatendido);
        const PlataformaNombrada r = PlataformaDeArranque(c.argumentos, entorno);
        EXPECT_EQ(r.lista, c.lista);
        EXPECT_EQ(r.valor, c.valor);
    }
}

// Whatever the displays answer and whatever was named, the list ends on the
// platform that needs none, so a display that is missing or gone, or a platform
// that cannot start, never ends an unattended run. A display is asked only when
// a platform in question needs it.
TEST(PlataformaDesatendida, OnlyPlatformsSureToStartAreTriedBeforeTheHiddenOne)
{
    using quelvo::platform::DisplayReach;
    const auto no = DisplayReach::None;
    const auto ida = DisplayReach::Gone;
    const auto si = DisplayReach::Reachable;
    struct Caso {
        const char* nombre;
        std::optional<QString> nombradas;
        DisplayReach x11;
        DisplayReach wayland;
        QString esperado;
        bool x11Preguntada;
        bool waylandPreguntada;
    };
    const QString oculta = QStringLiteral("offscreen");
    const Caso casos[] = {
        // Nothing named: the displays that may open.
        {"no display named", std::nullopt, no, no, oculta, true, true},
        {"an X display gone", std::nullopt, ida, no, oculta, true, true},
        {"a Wayland display gone", std::nullopt, no, ida, oculta, true, true},
        {"both gone", std::nullopt, ida, ida, oculta, true, true},
        {"an X display that answers", std::nullopt, si, no, QStringLiteral("xcb;offscreen"), true, true},
        {"the X display gone, Wayland answers", std::nullopt, ida, si, QStringLiteral("wayland;offscreen"), true, true},
        {"Wayland gone, the X display answers", std::nullopt, si, ida, QStringLiteral("xcb;offscreen"), true, true},
        // Both may open: the window platform's own preference between them holds.
        {"both answer", std::nullopt, si, si, QString(), true, true},
        // Named by a desktop's environment or the command line.
        {"X named, no display", QStringLiteral("xcb"), no, no, oculta, true, false},
        {"X named, its display gone", QStringLiteral("xcb"), ida, si, oculta, true, false},
        {"X named, its display answers", QStringLiteral("xcb"), si, no, QStringLiteral("xcb;offscreen"), true, false},
        {"X named in capitals, with an option", QStringLiteral("XCB:nograb"), si, no,
         QStringLiteral("XCB:nograb;offscreen"), true, false},
        {"X then hidden, no display", QStringLiteral("xcb;offscreen"), no, no, oculta, true, false},
        {"Wayland named, its display gone", QStringLiteral("wayland"), si, ida, oculta, false, true},
        {"a Wayland variant, its display answers", QStringLiteral("wayland-egl"), no, si,
         QStringLiteral("wayland-egl;offscreen"), false, true},
        {"both named, only X answers", QStringLiteral("wayland;xcb"), si, ida, QStringLiteral("xcb;offscreen"), true,
         true},
        // The machine's own screen devices cannot be tried beforehand.
        {"eglfs", QStringLiteral("eglfs"), si, si, oculta, false, false},
        {"linuxfb with its device", QStringLiteral("linuxfb:fb=/dev/fb0"), no, no, oculta, false, false},
        {"minimalegl", QStringLiteral("minimalegl"), no, no, oculta, false, false},
        {"a platform not known here", QStringLiteral("cocoa"), no, no, oculta, false, false},
        {"eglfs, then X that answers", QStringLiteral("eglfs;xcb"), si, no, QStringLiteral("xcb;offscreen"), true,
         false},
        // Those that need no display are kept, in their order.
        {"minimal", QStringLiteral("minimal"), no, no, QStringLiteral("minimal;offscreen"), false, false},
        {"vnc with its options", QStringLiteral("vnc:size=800x600"), no, no,
         QStringLiteral("vnc:size=800x600;offscreen"), false, false},
        {"the hidden one", QStringLiteral("offscreen"), ida, ida, oculta, false, false},
        {"the hidden one first", QStringLiteral("Offscreen;xcb"), si, no, QStringLiteral("Offscreen;xcb"), true, false},
        {"an empty list", QString(), si, si, oculta, false, false},
        {"a list of separators", QStringLiteral(";;"), si, si, oculta, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        int x11 = 0;
        int wayland = 0;
        const Pantallas pantallas{[&] {
                                      ++x11;
                                      return c.x11;
                                  },
                                  [&] {
                                      ++wayland;
                                      return c.wayland;
                                  }};
        EXPECT_EQ(PlataformasDesatendidas(c.nombradas, pantallas), c.esperado);
        // Each display asked at most once: a silent one costs its whole wait.
        EXPECT_EQ(x11, c.x11Preguntada ? 1 : 0);
        EXPECT_EQ(wayland, c.waylandPreguntada ? 1 : 0);
    }
}

// The run says it is hidden only when it ended on the hidden platform without
// having asked for it first.
TEST(PlataformaDesatendida, ARunIsHiddenForWantOfADisplayOnlyWhenItAskedForOne)
{
    struct Caso {
        const char* nombre;
        std::optional<QString> nombradas;
        QString plataforma;
        bool esperado;
    };
    const Caso casos[] = {
        {"nothing named, hidden", std::nullopt, QStringLiteral("offscreen"), true},
        {"nothing named, on X", std::nullopt, QStringLiteral("xcb"), false},
        {"X named, hidden", QStringLiteral("xcb"), QStringLiteral("offscreen"), true},
        {"X then hidden named, hidden", QStringLiteral("xcb;offscreen"), QStringLiteral("offscreen"), true},
        {"eglfs named, hidden", QStringLiteral("eglfs"), QStringLiteral("offscreen"), true},
        {"an empty list, hidden", QString(), QStringLiteral("offscreen"), true},
        {"the hidden one named", QStringLiteral("offscreen"), QStringLiteral("offscreen"), false},
        {"the hidden one named with an option", QStringLiteral("OFFSCREEN:x=1;xcb"), QStringLiteral("offscreen"),
         false},
        {"minimal named and started", QStringLiteral("minimal"), QStringLiteral("minimal"), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(SinPantalla(c.nombradas, c.plataforma), c.esperado);
    }
}
