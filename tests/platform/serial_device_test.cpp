// The device of a COM port number, named as the serial port class opens it.
#include "platform/serial_device.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvo::platform;

// A path ("/", "./", "../" first) stays as written; any other name is the
// device of that name under /dev, as the serial port class takes it.
TEST(SerialDevice, ANameWithoutAPathIsTheDeviceUnderDev)
{
    struct Caso {
        const char* nombre;
        const char* dispositivo;
    };
    const Caso casos[] = {
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"pts/3", "/dev/pts/3"},
        {"serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"},
        {"dev/ttyS0", "/dev/dev/ttyS0"},
        {".ttyS0", "/dev/.ttyS0"},
        {"..ttyS0", "/dev/..ttyS0"},
        {"tty USB0", "/dev/tty USB0"},
        {"/dev/ttyS0", "/dev/ttyS0"},
        {"/tmp/carpeta con blancos/ttyMeter", "/tmp/carpeta con blancos/ttyMeter"},
        {"//dev/ttyS0", "//dev/ttyS0"},
        {"./ttyMeter", "./ttyMeter"},
        {"../ttyMeter", "../ttyMeter"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(serialDevicePath(QString::fromUtf8(c.nombre)), QString::fromUtf8(c.dispositivo));
    }
}

TEST(SerialDevice, ComPortNumbersFromSectionPuertos)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fichero = dir.filePath(QStringLiteral("quelvo.INI"));
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[PUERTOS]\r\nCOM1= ttyACM0 \r\nCOM2=/dev/ttyS9\r\ncom3=serial/by-id/usb-X\r\nCOM5=\r\n");
    f.close();
    struct Caso {
        QString fichero;
        int n;
        const char* dispositivo;
    };
    const Caso casos[] = {
        {fichero, 1, "/dev/ttyACM0"},
        {fichero, 2, "/dev/ttyS9"},
        {fichero, 3, "/dev/serial/by-id/usb-X"},
        {fichero, 4, "/dev/ttyUSB3"},  // no key
        {fichero, 5, "/dev/ttyUSB4"},  // an empty one
        {QString(), 2, "/dev/ttyUSB1"},
        {dir.filePath(QStringLiteral("missing.INI")), 1, "/dev/ttyUSB0"},
        {fichero, 0, ""},
        {fichero, -1, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(serialPortDevice(c.fichero, c.n), QString::fromUtf8(c.dispositivo));
    }
}
