/*
 * Turns a serial port name or a COM number into the device path to open; a number uses the
 * settings file's PUERTOS entry when it is set.
 */
#include "platform/serial_device.h"

#include "platform/ini_file.h"

namespace quelvo::platform {

QString serialDevicePath(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("./")) ||
        name.startsWith(QLatin1String("../")))
        return name;
    return QStringLiteral("/dev/") + name;
}

QString serialPortDevice(const QString& settingsFile, int n)
{
    if (n < 1)
        return {};
    const QString configurado =
        settingsFile.isEmpty()
            ? QString()
            : iniRead(settingsFile, QStringLiteral("PUERTOS"), QStringLiteral("COM%1").arg(n)).trimmed();
    // For example, n = 2 with no COM2 key gives "ttyUSB1" and then "/dev/ttyUSB1", while a
    // configured "./fake" is returned unchanged.
    return serialDevicePath(configurado.isEmpty() ? QStringLiteral("ttyUSB%1").arg(n - 1) : configurado);
}

}  // namespace quelvo::platform
