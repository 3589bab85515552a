#pragma once
// The program state a test around the simulated meter starts from: the settings
// file in the test's own folder, default communications, no modem call, and the
// meter's pseudo-terminal as serial port COM `com` of that file.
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

}  // namespace quelvo::test
