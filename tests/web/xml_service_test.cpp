// Request parsing of the local XML service: what is answered and which stored
// parameters change.
#include "web/web_fixture.h"

using namespace quelvo;
using namespace quelvo::web;
using quelvo::test::WebMundo;

namespace {

class XmlService : public WebMundo {
protected:
    // Each test gets a fresh service built from the fixture's services, so stored parameters never
    // carry over between tests.
    ServicioXml servicio_{servicios()};
};

TEST_F(XmlService, RequestTable)
{
    // Known parameters before each case: "P0".."P7".
    const ParametrosWeb antes{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
                              QStringLiteral("P4"), QStringLiteral("P5"), QStringLiteral("P6"), QStringLiteral("P7")};
    // This reload has no space before "HTTP", yet the check below expects parameter 7 to read
    // "P7", so the last value ends where "HTTP" begins.
    const QString cargar = QStringLiteral("GET /XML.PHP?a0=P0&a1=P1&a2=P2&a3=P3&a4=P4&a5=P5&a6=P6&a7=P7HTTP");
    // One row per request: the expected answer text and the expected stored value of each of the
    // eight parameters afterwards.
    struct Caso {
        const char* peticion;
        const char* respuesta;       // "" = the meter list
        std::array<const char*, 8> despues;  // nullptr = unchanged
    };
    // All eight entries are nullptr, so rows using it expect every parameter to keep its
    // "P0".."P7" value.
    const auto igual = std::array<const char*, 8>{};
    // Values are stored upper-cased, and the last one keeps its trailing space ("z " becomes "Z
    // "). Requests answered "ORDEN NO PROCESABLE" change nothing: a short request, a method other
    // than GET, a missing a7, an extra parameter, digits 8 or 9, or "HTTP" before the parameters.
    // Orders 11, -1 and 1.5 are stored and answered "ERROR ORDEN" plus the value, while "05"
    // answers "-".
    const Caso casos[] = {
        {"GET /XML.PHP?a0=x&a1=2&a2=&a3=&a4=&a5=&a6=&a7=z HTTP/1.1\r\n", "", {"X", "2", "", "", "", "", "", "Z "}},
        {"get /xml.php?a0=x&a1=2&a2=&a3=&a4=&a5=&a6=&a7=z http/1.1\r\n", "", {"X", "2", "", "", "", "", "", "Z "}},
        // The letter and the third character of a parameter play no part.
        {"GET /XML.PHP?Q0:a&X1?2&B2=&C3=&D4=&E5=&F6=&G7= HTTP", "", {"A", "2", "", "", "", "", "", " "}},
        // The later of two parameters with one digit counts; a digit nobody names keeps its value.
        {"GET /XML.PHP?a1=7&a1=2&a2=&a3=&a4=&a5=&a6=&a6=q HTTP", "", {nullptr, "2", "", "", "", "", "Q ", nullptr}},
        // A non-digit or missing digit counts as 0.
        {"GET /XML.PHP?aX=1&a1=5&a2=&a3=&a4=&a5=&a6=&a HTTP", "-", {"", "5", "", "", "", "", "", nullptr}},
        {"GET /XML.PHP?1234567", "ORDEN NO PROCESABLE", igual},  // 20 characters
        {"POST /XML.PHP?a0=&a1=5&a2=&a3=&a4=&a5=&a6=&a7= HTTP", "ORDEN NO PROCESABLE", igual},
        {"HTTP GET /XML.PHP?a0=&a1=5&a2=&a3=&a4=&a5=&a6=&a7= ", "ORDEN NO PROCESABLE", igual},
        {"GET /XML.PHP?a0=&a1=5&a2=&a3=&a4=&a5=&a6= HTTP", "ORDEN NO PROCESABLE", igual},
        {"GET /XML.PHP?a0=&a1=5&a2=&a3=&a4=&a5=&a6=&a7=&a7= HTTP", "ORDEN NO PROCESABLE", igual},
        {"GET /XML.PHP?a0=&a1=5&a2=&a3=&a4=&a5=&a6=&a8= HTTP", "ORDEN NO PROCESABLE", igual},
        {"GET /XML.PHP?a0=&a1=5&a2=&a9=&a4=&a5=&a6=&a7= HTTP", "ORDEN NO PROCESABLE", igual},
        {"GET /XML.PHP?HTTP/1.1 a0=&a1=5&a2=&a3=&a4=&a5=&a6=&a7=", "ORDEN NO PROCESABLE", igual},
        {"GET /XML.PHP?a0=&a1=11&a2=&a3=&a4=&a5=&a6=&a7= HTTP", "ERROR ORDEN 11", {"", "11", "", "", "", "", "", " "}},
        {"GET /XML.PHP?a0=&a1=-1&a2=&a3=&a4=&a5=&a6=&a7= HTTP", "ERROR ORDEN -1", {"", "-1", "", "", "", "", "", " "}},
        {"GET /XML.PHP?a0=&a1=1.5&a2=&a3=&a4=&a5=&a6=&a7= HTTP", "ERROR ORDEN 1.5", {"", "1.5", "", "", "", "", "", " "}},
        {"GET /XML.PHP?a0=&a1=abc&a2=&a3=&a4=&a5=&a6=&a7= HTTP", "<respuesta>\r   <id>ABC</id>\r"
                                                               "   <mal>Error al procesar los precios de tarifas</mal>\r"
                                                               "   <datos>\r   </datos>\r </respuesta>\r",
         {"", "ABC", "", "", "", "", "", " "}},
        {"GET /XML.PHP?a0=&a1=05&a2=&a3=&a4=&a5=&a6=&a7= HTTP", "-", {"", "05", "", "", "", "", "", " "}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.peticion);
        // Reloading before every row makes each case start from "P0".."P7" whatever the previous
        // row stored. The assert stops the loop if that reload failed.
        servicio_.procesa(cargar);
        ASSERT_EQ(servicio_.parametros()[7], QStringLiteral("P7"));
        const auto r = servicio_.procesa(QString::fromLatin1(c.peticion));
        // An empty expected answer is detected by its first character being the terminator, and
        // selects the fixture's meter list instead.
        const QString esperada = *c.respuesta ? QString::fromLatin1(c.respuesta)
                                              : test::kEquiposEsperados;
        EXPECT_EQ(r.texto, esperada);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(servicio_.parametros()[i], c.despues[i] ? QString::fromLatin1(c.despues[i]) : antes[i])
                << "parameter " << i;
    }
}

// An empty order still produces an XML answer and fills the CSV export, while order 5 answers "-",
// sets the return flag and carries no export.
TEST_F(XmlService, EmptyOrderIsIncrementsWithExportAndOrderFiveReturnsToTheMainWindow)
{
    const auto r = servicio_.procesa(peticion(QString(), QStringLiteral("1"), QStringLiteral("202311"),
                                              QStringLiteral("202312"), QStringLiteral("0"),
                                              QStringLiteral("1%2D1%2D1%2D1")));
    EXPECT_TRUE(r.texto.startsWith(QStringLiteral("<respuesta>\r   <id></id>\r   <datos>\r     <r f='2'")));
    // Only the start of the CSV is checked, so the remaining columns may change without breaking
    // this test.
    EXPECT_TRUE(r.exportacion.csv.startsWith(QStringLiteral("W16;W23 €;")));
    EXPECT_FALSE(r.volverPrincipal);

    const auto cinco = servicio_.procesa(peticion(QStringLiteral("5")));
    EXPECT_EQ(cinco.texto, QStringLiteral("-"));
    EXPECT_TRUE(cinco.volverPrincipal);
    EXPECT_TRUE(cinco.exportacion.csv.isEmpty());
}

// The export text lives in each returned result: a later request must not alter an earlier
// result's CSV, and a request without export yields an empty one.
TEST_F(XmlService, EachRequestCarriesItsOwnExportTexts)
{
    const auto primera = servicio_.procesa(peticion(QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("20240115"),
                                                    QStringLiteral("20240116"), QStringLiteral("0")));
    const QString csv = primera.exportacion.csv;
    ASSERT_FALSE(csv.isEmpty());
    const auto segunda = servicio_.procesa(peticion(QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("202311"),
                                                    QStringLiteral("202401"), QStringLiteral("0")));
    EXPECT_NE(segunda.exportacion.csv, csv);
    // This comparison fails if the second call changed the text held by the first result.
    EXPECT_EQ(primera.exportacion.csv, csv);
    // A request without export leaves nothing to save.
    EXPECT_TRUE(servicio_.procesa(peticion(QStringLiteral("3"))).exportacion.csv.isEmpty());
}

TEST_F(XmlService, LogShowsRequestAndAnswer)
{
    QStringList lineas;
    // The log callback is called three times per request: once with the receive marker, once with
    // the raw request and once with the answer after its prefix.
    servicio_.registro = [&](const QString& t) { lineas << t; };
    // This request lacks parameters a0 and a2..a7, so it is rejected and the log shows the
    // rejection text.
    servicio_.procesa(QStringLiteral("GET /XML.PHP?a1=5 HTTP"));
    EXPECT_EQ(lineas, (QStringList{QStringLiteral("\r\nRX:"), QStringLiteral("GET /XML.PHP?a1=5 HTTP"),
                                   QStringLiteral("Respondiendo:\r\nTX:ORDEN NO PROCESABLE")}));
}

TEST(LocalRequest, BrowserMarksAndHostDecide)
{
    struct Caso {
        const char* cabeceras;
        bool local;
    };
    const Caso casos[] = {
        {"", true},
        {"Host: 127.0.0.1:6060\r\n", true},
        {"Host: localhost:6060\r\nSec-Fetch-Site: same-origin\r\n", true},
        {"host:LOCALHOST:6060\r\nsec-fetch-site: None\r\n", true},
        {"User-Agent: x\r\nAccept: */*\r\n", true},
        {"Sec-Fetch-Site: cross-site\r\n", false},
        {"Sec-Fetch-Site: same-site\r\n", false},
        {"Sec-Fetch-Site:\r\n", false},
        {"Host: localhost\r\n", false},
        {"Host: 127.0.0.1:6061\r\n", false},
        {"Host: [::1]:6060\r\n", false},
        {"Host: attacker.example:6060\r\n", false},
        {"Host: 127.0.0.1:6060\r\nHost: attacker.example:6060\r\n", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cabeceras);
        const QByteArray peticion = QByteArray("GET /XML.PHP?a0=&a1=2&a2=&a3=&a4=&a5=&a6=&a7= HTTP/1.1\r\n") + c.cabeceras + "\r\n";
        EXPECT_EQ(PeticionLocal(peticion, 6060), c.local);
        // The same with bare line feeds.
        EXPECT_EQ(PeticionLocal(QByteArray(peticion).replace("\r\n", "\n"), 6060), c.local);
    }
    // What follows the header's end is no header.
    EXPECT_TRUE(PeticionLocal("GET /XML.PHP?a1=2 HTTP/1.1\r\n\r\nSec-Fetch-Site: cross-site\r\n", 6060));
}

}  // namespace
