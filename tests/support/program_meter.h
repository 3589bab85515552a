#pragma once
// The program state a test around the simulated meter starts from: the settings
// file in the test's own folder, default communications, no modem call, and the
// meter's pseudo-terminal as serial port COM `com` of that file.
#include "core/database.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "simulated_meter.h"

#include <QTemporaryDir>

namespace quelvo::test {

// False when the pseudo-terminal or the settings file could not be made.
inline bool ProgramaConMedidorEnCom(const QTemporaryDir& dir, SimulatedMeter& meter, int com)
{
    core::Programa& p = core::programa();
    p.FicheroIni = dir.filePath(QStringLiteral("quelvo.INI"));
    p.Configuracion = core::ConfiguracionComunicaciones{};
    p.ModemConectado = false;
    const QString dev = meter.openPty();
    return !dev.isEmpty() && core::EscribirIni(QStringLiteral("PUERTOS"), QStringLiteral("COM%1").arg(com), dev);
}

// The selected equipment of a window test: record `id` named `descripcion`, the
// meter at address 1 reached over TCP (RTU framing) on the local `puerto` where the
// simulated meter listens, with model index `modelo` and lines named `lineas`.
inline core::EquipoMostrado EquipoEnTcp(quint16 puerto, qint64 id, const QString& descripcion, int modelo,
                                        const std::array<QString, 3>& lineas)
{
    core::EquipoMostrado e;
    e.IdEquipo = QString::number(id);
    e.Descripcion = descripcion;
    e.Direccion = QStringLiteral("1");
    e.Modelo = modelo;
    e.Conexion = 2;
    e.Puerto = QString::number(puerto);
    e.IP = QStringLiteral("127.0.0.1");
    e.Velopar = QStringLiteral("9600,N,8,1");
    e.Lineas = lineas;
    return e;
}

}  // namespace quelvo::test
