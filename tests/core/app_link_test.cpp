// The real main program's link to the meters from start to end: a port it
// opened is let go when the serial line's settings change and when the program
// ends (no lock file left, no exclusive mode kept), so another opener of the
// same device (the relay tool, the next copy of the program) gets it.
#include "app/program_hooks.h"
#include "comms/meter_link.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/serial_port_cause.h"
#include "records/main_window.h"
#include "settings/settings_dialog.h"
#include "simulated_meter.h"
#include "support/fixtures/program_folder.h"
#include "support/fixtures/test_database.h"
#include "support/program_run.h"
#include "support/scripted_dialogs.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSerialPort>
#include <gtest/gtest.h>

using namespace quelvo;

namespace {

// Another program's opening of the device: true when it got the port.
bool OtroAbre(const QString& dispositivo)
{
    QSerialPort otro(dispositivo);
    const bool abierto = otro.open(QIODevice::ReadWrite);
    otro.close();
    return abierto;
}

}  // namespace

TEST(ProgramLink, PortAndSocketAreLetGoWhenTheSerialSettingsChangeAndAtTheEnd)
{
    constexpr int kCom = 7;
    test::SimulatedMeter meter(1, 7315);
    const quint16 puertoTcp = meter.listenTcpRtu();
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    test::CarpetaPrograma carpeta(bd.fichero(), {QStringLiteral("IDIOMA01.TXT")});
    ASSERT_TRUE(carpeta.ok()) << carpeta.error().toStdString();
    const QString pty = meter.openPty();
    ASSERT_TRUE(carpeta.AjustesConMedidor(pty, kCom));

    test::ScriptedDialogs dialogs;
    ASSERT_TRUE(test::ArrancarPrograma(carpeta.raiz(), QStringLiteral("quelvo_core_link")))
        << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    platform::setTimeScale(50);
    comms::Enlace& enlace = comms::enlace();

    // The program holds the port: nobody else gets it.
    ASSERT_TRUE(enlace.ABRE_PUERTO_Serie(kCom, QStringLiteral("9600,N,8,1")));
    EXPECT_FALSE(OtroAbre(pty));

    // The serial line's settings change in the program's settings dialog: the
    // port is let go, and the next exchange opens it afresh.
    {
        settings::FrmConfigPro ajustes;
        ajustes.ChkDTR->setChecked(!ajustes.ChkDTR->isChecked());
        ajustes.CmdFichaEquipo[1]->click();
    }
    EXPECT_FALSE(enlace.SerieAbierta());
    EXPECT_EQ(platform::liveSerialLock(pty).pid, 0);
    EXPECT_TRUE(OtroAbre(pty));
    ASSERT_TRUE(enlace.ABRE_PUERTO_Serie(kCom, QStringLiteral("9600,N,8,1")));
    EXPECT_FALSE(OtroAbre(pty));
    ASSERT_TRUE(enlace.ABRE_PUERTO_IP(QStringLiteral("127.0.0.1"), puertoTcp, false));

    // The user closes the main window: the program ends, and with it the link.
    auto* principal = test::VentanaAbierta<records::FrmFichas>();
    ASSERT_NE(principal, nullptr);
    principal->close();
    EXPECT_EQ(core::programa().Saliendo, 1);
    EXPECT_FALSE(enlace.SerieAbierta());
    EXPECT_FALSE(enlace.SocketConectado());
    EXPECT_EQ(platform::liveSerialLock(pty).pid, 0);  // no lock file left behind
    EXPECT_TRUE(OtroAbre(pty));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();

    test::TerminarPrograma();
}
