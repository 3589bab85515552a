#pragma once
// Rules both programs apply to the device under their link (serial port or TCP
// socket), so the main program's link and the relay tool's behave alike.
#include "platform/clock.h"

#include <QIODevice>
#include <QSerialPort>

#include <sys/ioctl.h>

namespace quelvo::comms {

// True when the error means the device is gone (an unplugged adapter, a hung-up
// or closed pseudo-terminal): a read that fails or meets end-of-file keeps
// failing at every readiness signal, so the port must be closed at once and the
// running exchange ended rather than left to spin until its time-out.
inline bool DispositivoPerdido(QSerialPort::SerialPortError error)
{
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
}

// True when bytes wait to be read, in the device's buffer or at its descriptor.
inline bool BytesPendientes(const QIODevice* dispositivo, qintptr fd)
{
    if (dispositivo->bytesAvailable() > 0)
        return true;
    int n = 0;
    return fd >= 0 && ::ioctl(static_cast<int>(fd), FIONREAD, &n) == 0 && n > 0;
}

// On a link kept open from one request to the next, bytes that came after the
// last exchange ended (a late answer, a stray echo, another meter's noise) are
// delivered here by one event pass, before the next request is written: the
// link drops them (no exchange waits) or the try's start empties them away, so
// they cannot be taken for the next answer. With nothing waiting, the event pass
// is left to the answer wait, which follows at once and keeps the windows alive.
inline void PasarPendientes(const QIODevice* dispositivo, qintptr fd)
{
    if (BytesPendientes(dispositivo, fd))
        platform::processEvents();
}

}  // namespace quelvo::comms
