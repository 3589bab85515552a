#pragma once
// What an exchange of the modem or of the address lookup needs from the link it
// runs over: write, the shared receive buffer and the answer timer.
#include <QByteArray>

namespace quelvo::comms {

class CanalRespuesta {
public:
    virtual ~CanalRespuesta() = default;
    virtual void Escribir(const QByteArray& bytes) = 0;
    virtual void VaciarRecepcion() = 0;
    virtual QByteArray Recepcion() = 0;
    // Switches the answer timer on with this interval and clears the time-out flag.
    virtual void ArrancarTemporizador(int ms) = 0;
    virtual void PararTemporizador() = 0;
    virtual bool TiempoAgotado() = 0;
};

}  // namespace quelvo::comms
