#pragma once
// The device of a serial port number (COM n), as both programs find it in their
// own settings file, named as the serial port class opens it.
#include <QString>

namespace quelvo::platform {

// The device the serial port class opens for the port name `name`: a name that
// starts with "/", "./" or "../" is a path, taken as it is; any other
// ("ttyUSB0", "pts/3", "serial/by-id/usb-…") names the device under /dev
// ("/dev/ttyUSB0"). Every check of a line goes by this path, so that it looks
// at the device the port opens and names it so.
QString serialDevicePath(const QString& name);

// The device of COM `n`: key COMn of section PUERTOS of `settingsFile` (trimmed)
// when present, else /dev/ttyUSB(n-1); as serialDevicePath makes it. Empty for
// n < 1.
QString serialPortDevice(const QString& settingsFile, int n);

}  // namespace quelvo::platform
