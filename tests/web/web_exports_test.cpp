// Binary tariff records and the save dialogs of the web exports.
#include "core/language.h"
#include "web/web_exports.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::web;

namespace {

// An unreadable file yields "<missing>", so a comparison fails with a visible value and not with
// an empty one.
QByteArray leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// On a failed open, ASSERT_TRUE returns from this helper only; the calling test goes on.
void escribirPrevio(const QString& ruta, const QByteArray& bytes)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(TariffRecord, KnownRecords)
{
    struct Caso {
        qint32 fecha, hora;
        float valor;
        const char* hex;
    };
    // Each record is 13 bytes: a checksum byte, then date, time and the float value, each as four
    // big-endian bytes (240115 is 00 03 a9 f3, 12.5f is 41 48 00 00).
    const Caso casos[] = {
        // 15 January 2024 13:45, 12.5: bytes sum 622, (7 + 622) mod 256 = 0x75.
        {240115, 1345, 12.5f, "75 00 03 a9 f3 00 00 05 41 41 48 00 00"},
        // A value of 0: the checksum covers date and time alone, plus 7.
        {240115, 1345, 0.0f, "ec 00 03 a9 f3 00 00 05 41 00 00 00 00"},
        // Negative numbers are two's complement; the sum wraps modulo 256.
        {-1, 2359, -2.0f, "03 ff ff ff ff 00 00 09 37 c0 00 00 00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(CrearRegistroTarificacion(c.fecha, c.hora, c.valor).toHex(' '), QByteArray(c.hex));
    }
    // The checksum starts at 7: two 0xff bytes give (7 + 510) mod 256 = 5.
    EXPECT_EQ(SumaControl({}), 7);
    EXPECT_EQ(SumaControl(QByteArray(2, '\xff')), (7 + 510) % 256);
}

// File paths and answers pushed onto dialogos_ are returned, in order, by the save dialog and the
// questions; each dialog shown is recorded in `files` or `messages`. Each test gets a fresh
// temporary folder.
class WebSave : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString ruta(const QString& nombre) const { return dir_.filePath(nombre); }

    QTemporaryDir dir_;
    // Program texts that name themselves ("G80" for text 80).
    std::function<QString(int)> textos_ = [](int n) { return QStringLiteral("G%1").arg(n); };
    test::ScriptedDialogs dialogos_;
};

TEST_F(WebSave, CsvIsWindows1252WithOneMoreLineEnd)
{
    dialogos_.filePaths.push_back(ruta(QStringLiteral("a.csv")));
    EXPECT_TRUE(ExportarDatosWebFlash(QStringLiteral("Total €;1,5\r\n"), textos_));
    // "€" is written as the single byte 0x80, and one CRLF follows the text's own.
    EXPECT_EQ(leer(ruta(QStringLiteral("a.csv"))), QByteArray("Total \x80;1,5\r\n\r\n"));
    ASSERT_EQ(dialogos_.files.size(), 1u);
    EXPECT_EQ(dialogos_.files[0].mode, platform::FileDialogMode::Save);
    EXPECT_TRUE(dialogos_.messages.empty());  // new file: no question
}

TEST_F(WebSave, CancelAndNoLeaveFilesAlone)
{
    // No path is queued, so the dialog returns none and nothing is written.
    EXPECT_FALSE(ExportarDatosWebFlash(QStringLiteral("x\r\n"), textos_));  // dialog cancelled
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());

    escribirPrevio(ruta(QStringLiteral("old.csv")), "old");
    dialogos_.filePaths.push_back(ruta(QStringLiteral("old.csv")));
    // The file exists, so the overwrite question (title text 165, text 80, Yes/No) comes first; No
    // keeps "old".
    dialogos_.answers.push_back(platform::BoxAnswer::No);
    EXPECT_FALSE(ExportarDatosWebFlash(QStringLiteral("new\r\n"), textos_));
    EXPECT_EQ(leer(ruta(QStringLiteral("old.csv"))), QByteArray("old"));
    ASSERT_EQ(dialogos_.messages.size(), 1u);
    EXPECT_EQ(dialogos_.messages[0].title, QStringLiteral("G165"));
    EXPECT_EQ(dialogos_.messages[0].text, QStringLiteral("G80"));
    EXPECT_EQ(dialogos_.messages[0].buttons, platform::BoxButtons::YesNo);

    dialogos_.filePaths.push_back(ruta(QStringLiteral("old.csv")));
    dialogos_.answers.push_back(platform::BoxAnswer::Yes);
    EXPECT_TRUE(ExportarDatosWebFlash(QStringLiteral("new\r\n"), textos_));
    EXPECT_EQ(leer(ruta(QStringLiteral("old.csv"))), QByteArray("new\r\n\r\n"));
}

TEST_F(WebSave, ChoiceWritesTariffFileOrCsvByFileType)
{
    // The 13-byte header and two 13-byte records give the 39 bytes checked below.
    const QByteArray tar = QByteArray("ZELMOQUELVODB") + CrearRegistroTarificacion(240115, 1345, 12.5f) +
                           CrearRegistroTarificacion(240115, 1400, 1.0f);
    TrabajoExportacion trabajo{QStringLiteral("a;b\r\n"), tar, true};

    dialogos_.filePaths.push_back(ruta(QStringLiteral("c.tar")));
    EXPECT_TRUE(EjecutarExportacion(trabajo, textos_));
    const QByteArray escrito = leer(ruta(QStringLiteral("c.tar")));
    EXPECT_EQ(escrito.size(), 13 + 13 * 2);
    EXPECT_EQ(escrito, tar);

    dialogos_.filePaths.push_back(ruta(QStringLiteral("c.csv")));
    EXPECT_TRUE(EjecutarExportacion(trabajo, textos_));
    EXPECT_EQ(leer(ruta(QStringLiteral("c.csv"))), QByteArray("a;b\r\n\r\n"));

    // Without CSV text nothing is offered.
    EXPECT_FALSE(EjecutarExportacion(TrabajoExportacion{QString(), tar, true}, textos_));
    // The call without CSV text opened no dialog: only the two earlier ones are recorded.
    EXPECT_EQ(dialogos_.files.size(), 2u);
}

TEST_F(WebSave, NameWithoutExtensionTakesTheChosenTypesAndOnlyTheProgramAsks)
{
    dialogos_.filePaths.push_back(ruta(QStringLiteral("datos")));
    EXPECT_TRUE(ExportarDatosWebFlash(QStringLiteral("a;b\r\n"), textos_));
    EXPECT_EQ(leer(ruta(QStringLiteral("datos.csv"))), QByteArray("a;b\r\n\r\n"));
    EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("datos"))));
    EXPECT_TRUE(dialogos_.messages.empty());

    // The same name again names the file just written: the program's own question,
    // once, and No keeps it.
    dialogos_.filePaths.push_back(ruta(QStringLiteral("datos")));
    // "datos" now resolves to the existing datos.csv, so text 80 is asked once; No keeps the first
    // content.
    dialogos_.answers.push_back(platform::BoxAnswer::No);
    EXPECT_FALSE(ExportarDatosWebFlash(QStringLiteral("x\r\n"), textos_));
    EXPECT_EQ(dialogos_.texts(), QStringList{QStringLiteral("G80")});
    EXPECT_EQ(leer(ruta(QStringLiteral("datos.csv"))), QByteArray("a;b\r\n\r\n"));

    // The tariff file type gives ".tar"; a name with an extension keeps it.
    const QByteArray tar = QByteArray("ZELMOQUELVODB") + CrearRegistroTarificacion(240115, 1345, 12.5f);
    const TrabajoExportacion trabajo{QStringLiteral("a;b\r\n"), tar, true};
    // Paths pair with filters: filter 1 writes the tariff bytes ("curva" becomes curva.tar, while
    // curva.csv keeps its name but still holds them); filter 0 writes CSV to otra.csv.
    dialogos_.filePaths = {ruta(QStringLiteral("curva")), ruta(QStringLiteral("curva.csv")), ruta(QStringLiteral("otra"))};
    dialogos_.fileFilters = {1, 1, 0};
    EXPECT_TRUE(EjecutarExportacion(trabajo, textos_));
    EXPECT_TRUE(EjecutarExportacion(trabajo, textos_));
    EXPECT_TRUE(EjecutarExportacion(trabajo, textos_));
    EXPECT_EQ(leer(ruta(QStringLiteral("curva.tar"))), tar);
    EXPECT_EQ(leer(ruta(QStringLiteral("curva.csv"))), tar);
    EXPECT_EQ(leer(ruta(QStringLiteral("otra.csv"))), QByteArray("a;b\r\n\r\n"));
}

TEST_F(WebSave, FailedWriteShowsTheMessage)
{
    // The folder does not exist, so the write fails: the call returns false and text 81 is shown.
    dialogos_.filePaths.push_back(ruta(QStringLiteral("missing/folder/x.csv")));
    EXPECT_FALSE(ExportarDatosWebFlash(QStringLiteral("x\r\n"), textos_));
    EXPECT_EQ(dialogos_.texts(), QStringList{QStringLiteral("G81")});
}

}  // namespace
