#pragma once
// The one rule both programs apply to their serial port's errors.
#include <QSerialPort>

namespace quelvo::comms {

// True when the error means the device is gone (an unplugged adapter, a hung-up
// or closed pseudo-terminal): a read that fails or meets end-of-file keeps
// failing at every readiness signal, so the port must be closed at once and the
// running exchange ended rather than left to spin until its time-out.
inline bool DispositivoPerdido(QSerialPort::SerialPortError error)
{
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
}

}  // namespace quelvo::comms
