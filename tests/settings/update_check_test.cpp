/*
 * Tests the latest-version check. PeticionUltimaVersion builds the raw HTTP/1.0 POST and
 * TextoRespuestaVersion picks the version out of an answer block. VerificadorVersion runs the
 * exchange over TCP and returns the text and icon of the final box. The exchange tests talk to a
 * FakeUpdateServer on loopback whose answer is scripted per case. The fixture speeds the platform
 * clock by 4 and restores it after each test.
 */
#include "settings/update_check.h"
#include "settings/settings_dialog.h"

#include "platform/clock.h"
#include "support/scripted_dialogs.h"
#include "update_server/fake_update_server.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::settings;

namespace {

// An HTTP/1.1 200 status line and headers; the answer tests show that an HTTP/1.0 status line
// finds no version.
const QByteArray kOkHeaders = QByteArrayLiteral(
    "HTTP/1.1 200 OK\r\nServer: test\r\nContent-Type: text/html\r\n\r\n<html>");

TEST(UpdateCheckTexts, RequestBytes)
{
    // Content-Length 15 is the length of "software=quelvo": 8 + 1 + 6 characters.
    EXPECT_EQ(PeticionUltimaVersion(QStringLiteral("www.example.test")),
              QByteArrayLiteral("POST /infoversionessoftware.php HTTP/1.0\r\n"
                                "Host: www.example.test\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: 15\r\n"
                                "\r\n"
                                "software=quelvo"));
}

TEST(UpdateCheckTexts, AnswerBlocks)
{
    const QString found = QStringLiteral("\r\n\r\n- [%-L578-?]: 1.2.3\r\n\r\n");
    struct Case {
        const char* name;
        QByteArray block;
        QString expected;
    };
    // The version is the text between "***- ULTIMA VERSION: " and the next "---*" after it.
    // Markers are matched case-sensitively, and fewer than three characters between them count as
    // none. Any case without a version gives "*".
    const Case cases[] = {
        {"version between the markers", kOkHeaders + "***- ULTIMA VERSION: 1.2.3---*</html>", found},
        {"three characters are enough", kOkHeaders + "***- ULTIMA VERSION: 4.0---*",
         QStringLiteral("\r\n\r\n- [%-L578-?]: 4.0\r\n\r\n")},
        {"two characters are not", kOkHeaders + "***- ULTIMA VERSION: 40---*", QStringLiteral("*")},
        {"status line of HTTP/1.0", "HTTP/1.0 200 OK\r\n\r\n***- ULTIMA VERSION: 1.2.3---*", QStringLiteral("*")},
        {"no end marker", kOkHeaders + "***- ULTIMA VERSION: 1.2.3", QStringLiteral("*")},
        {"no start marker", kOkHeaders + "VERSION: 1.2.3---*", QStringLiteral("*")},
        {"end marker only before the start", kOkHeaders + "---* ***- ULTIMA VERSION: 1.2.3", QStringLiteral("*")},
        {"marker case matters", kOkHeaders + "***- ultima version: 1.2.3---*", QStringLiteral("*")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextoRespuestaVersion(c.block, QStringLiteral("[%-L578-?]")), c.expected);
    }
}

class UpdateCheckExchange : public ::testing::Test {
protected:
    // A quicker clock, but one that leaves a loaded machine room to answer.
    void SetUp() override { platform::setTimeScale(4); }
    void TearDown() override
    {
        platform::setTimeScale(1);
    }
    ResultadoVersion run(quint16 port)
    {
        // A new checker for each run, with the placeholder as the label text of the found version.
        VerificadorVersion v(QStringLiteral("[%-L578-?]"));
        return v.Verificar({QStringLiteral("127.0.0.1"), port});
    }
    test::ScriptedDialogs dialogs_;
    test::FakeUpdateServer server_;
};

TEST_F(UpdateCheckExchange, VersionFound)
{
    server_.answer = {{0, kOkHeaders + "***- ULTIMA VERSION: 1.2.3---*</html>"}};
    const auto r = run(server_.port());
    EXPECT_EQ(r.texto, QStringLiteral("\r\n\r\n- [%-L578-?]: 1.2.3\r\n\r\n"));
    EXPECT_EQ(r.icono, platform::BoxIcon::Information);
    EXPECT_EQ(server_.received, PeticionUltimaVersion(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(UpdateCheckExchange, AnswersWithoutVersionAndSilence)
{
    struct Case {
        const char* name;
        QList<std::pair<int, QByteArray>> answer;
        bool close;
    };
    // Only the first block received is examined, so markers that arrive in a later block give the
    // same error as no markers at all.
    const Case cases[] = {
        {"markers missing", {{0, kOkHeaders + "nothing here"}}, true},
        {"markers in a second block", {{0, kOkHeaders}, {100, "***- ULTIMA VERSION: 1.2.3---*"}}, true},
        {"server silent", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.answer = c.answer;
        server_.closeAfterAnswer = c.close;
        const qint64 start = platform::tickCount();
        const auto r = run(server_.port());
        EXPECT_EQ(r.texto, QStringLiteral("Error conexión: SendData"));
        EXPECT_EQ(r.icono, platform::BoxIcon::Critical);
        const qint64 spent = platform::tickCount() - start;
        // The silent server is the only case that must wait out nearly the whole limit, which is
        // 1900 ticks or more.
        EXPECT_LT(spent, 4000);  // gives up at its 2 s limit, not later
        if (c.answer.isEmpty()) {
            EXPECT_GE(spent, 1900);
        }
    }
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(UpdateCheckExchange, RefusedConnection)
{
    // Listening on port 0 takes a free port, and closing the server at the end of the block leaves
    // that port refusing connections.
    quint16 closedPort = 0;
    {
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
        closedPort = s.serverPort();
    }
    const qint64 start = platform::tickCount();
    const auto r = run(closedPort);
    EXPECT_EQ(r.texto, QStringLiteral("Error conextion Tcp/Ip "));
    EXPECT_EQ(r.icono, platform::BoxIcon::Critical);
    // The check waits out its time after the socket's own error box.
    EXPECT_GE(platform::tickCount() - start, 1900);
    // The socket's own error, shown with no icon, carries text after the prefix; the returned
    // result repeats the prefix with a critical icon.
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].text.startsWith(QStringLiteral("Error conextion Tcp/Ip ")));
    EXPECT_GT(dialogs_.messages[0].text.size(), QStringLiteral("Error conextion Tcp/Ip ").size());
    EXPECT_EQ(dialogs_.messages[0].icon, platform::BoxIcon::None);
}

TEST_F(UpdateCheckExchange, DestinationDefaultsToTheDeploymentHost)
{
    EXPECT_EQ(DestinoUltimaVersion().puerto, 80);
    EXPECT_FALSE(DestinoUltimaVersion().host.isEmpty());
    // The dialog's program services use the same host as the check's default destination.
    EXPECT_EQ(ServiciosConfigPro::Programa().destinoVersion.host, DestinoUltimaVersion().host);
}

}  // namespace
