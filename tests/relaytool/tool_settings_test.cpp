/*
 * Tests the relay tool's settings file. CargarAjustes reads the CONFIG section into an AjustesRele
 * and gives any key its default when the file, the section or a usable value is missing.
 * GrabarAjustes writes the four values exactly as given and keeps the file's other sections. The
 * two helpers work on raw bytes, so each case fixes the file's exact contents and can compare
 * exact output, CR LF line ends included.
 */
#include "relaytool/tool_settings.h"

#include "platform/serial_device.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvo::relaytool;

namespace {

// Truncate makes each case start from exactly these bytes. An open failure records a fatal failure
// and returns from this helper with nothing written.
void Escribir(const QString& ruta, const QByteArray& texto)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto);
}

// Gives an empty array when the file cannot be opened, so a missing file compares as no bytes at
// all.
QByteArray Leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(AjustesRele, DefaultsWithoutAFile)
{
    QTemporaryDir dir;
    // No file at all: each of the four values takes its default.
    const AjustesRele a = CargarAjustes(dir.filePath(QStringLiteral("quelvorele.INI")));
    EXPECT_EQ(a.ip, QStringLiteral("192.168.0.1"));
    EXPECT_EQ(a.puerto, 2);
    EXPECT_EQ(a.conexion, 0);
    EXPECT_EQ(a.equipo, 1);
}

TEST(AjustesRele, OutOfRangeOrInvalidKeysTakeTheirDefaults)
{
    struct Caso {
        const char* contenido;
        const char* ip;
        int puerto, conexion, equipo;
    };
    // Each row pairs file bytes with the values they load. Section and key names match in either
    // case. Ports from 1 to 65535 and addresses up to 300 are kept, and anything else gives the
    // default. The leading number of a value is used, so "502abc" gives 502. Halves round to even:
    // 2.5 gives 2, 3.5 gives 4 and 1.5 gives 2. A connection of 7 loads as 2, while an empty or
    // non-numeric one gives 0. Keys under any other section are ignored.
    const Caso casos[] = {
        {"[CONFIG]\r\nIP=10.1.2.3\r\nPO=65535\r\nCO=1\r\nEQ=300\r\n", "10.1.2.3", 65535, 1, 300},
        {"[config]\nip = 10.0.0.256\npo=0\nco=7\neq=301\n", "192.168.0.1", 2, 2, 1},
        {"[CONFIG]\r\nIP=10.0.0\r\nPO=65536\r\nCO=\r\nEQ=99999999999\r\n", "192.168.0.1", 2, 0, 1},
        {"[CONFIG]\r\nPO=502abc\r\nCO=x\r\nEQ=2.5\r\n", "192.168.0.1", 502, 0, 2},
        {"[CONFIG]\r\nPO= 3.5\r\nCO=1.5\r\nEQ=-1\r\n", "192.168.0.1", 4, 2, 1},
        {"[OTRA]\r\nIP=10.1.2.3\r\nPO=7\r\n", "192.168.0.1", 2, 0, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.contenido);
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("quelvorele.INI"));
        Escribir(ruta, c.contenido);
        const AjustesRele a = CargarAjustes(ruta);
        EXPECT_EQ(a.ip, QString::fromLatin1(c.ip));
        EXPECT_EQ(a.puerto, c.puerto);
        EXPECT_EQ(a.conexion, c.conexion);
        EXPECT_EQ(a.equipo, c.equipo);
    }
}

TEST(AjustesRele, SavedUncheckedInTheOrderIpPortConnectionAddress)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("quelvorele.INI"));
    // Port and address are passed as text and written unchecked, so values that loading would
    // reject still reach the file.
    ASSERT_TRUE(GrabarAjustes(ruta, QStringLiteral("10.0.0.9"), QStringLiteral("40000"), 2, QStringLiteral("500")));
    EXPECT_EQ(Leer(ruta), QByteArray("[CONFIG]\r\nIP=10.0.0.9\r\nPO=40000\r\nCO=2\r\nEQ=500\r\n"));
    // The address 500 is kept in the file but loads as 1 next time.
    EXPECT_EQ(CargarAjustes(ruta).equipo, 1);
    EXPECT_EQ(CargarAjustes(ruta).puerto, 40000);

    // Other sections, such as the serial devices, stay as they were.
    Escribir(ruta, "[PUERTOS]\r\nCOM3=/dev/pts/9\r\n");
    // A file holding only a PUERTOS section is rewritten here. COM3 must keep its device, and
    // COM4, which has no entry, gets serialPortDevice's own fallback.
    ASSERT_TRUE(GrabarAjustes(ruta, QStringLiteral("1.2.3.4"), QStringLiteral("3"), 0, QStringLiteral("7")));
    EXPECT_EQ(quelvo::platform::serialPortDevice(ruta, 3), QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(quelvo::platform::serialPortDevice(ruta, 4), QStringLiteral("/dev/ttyUSB3"));
    EXPECT_EQ(CargarAjustes(ruta).equipo, 7);
}
