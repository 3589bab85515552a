#pragma once
// The automatic-reading window over the automatic-run bench: the window's texts
// are the program's, its manufacturer mode, trace and main window are the test's,
// and the attempts it keeps are noted.
#include "autoread/auto_window.h"

#include "core/language.h"
#include "run_fixture.h"
#include "support/scripted_dialogs.h"

#include <QPointer>

namespace quelvo::test {

class VentanaAutomaticaFixture : public EntornoAutomatico {
protected:
    // Loads the equipment list when still empty and shows the window; `enPantalla`
    // shows it on the test's screen as the program does, else off screen.
    void Abrir(bool enPantalla = false)
    {
        if (base.NumEquipos() == 0) {
            ASSERT_TRUE(Cargar());
        }
        autoread::ServiciosVentanaAutomatico s;
        s.lectura = Servicios();
        s.programa.textos = [](int n) { return core::TextoIdioma(n); };
        s.programa.modoFabricante = [this] { return fabricante; };
        s.programa.mostrarTraza = [this] { ++trazas; };
        s.programa.mostrarPrincipal = [this] { ++principal; };
        s.guardarIntentos = [this](const QString& t, QString* motivo) {
            intentos = t;
            if (!intentosGuardados && motivo)
                *motivo = QStringLiteral("No space left on device");
            return intentosGuardados;
        };
        s.ficheroIni = QStringLiteral("/srv/quelvo/quelvo.INI");
        ventana = new autoread::FrmAutomatico(std::move(s));
        if (!enPantalla)
            ventana->setAttribute(Qt::WA_DontShowOnScreen);
        ventana->show();
    }
    void TearDown() override
    {
        delete ventana.data();
        EntornoAutomatico::TearDown();
    }

    ScriptedDialogs cajas;
    QPointer<autoread::FrmAutomatico> ventana;
    bool fabricante = false;
    int trazas = 0;
    int principal = 0;
    QString intentos;
    bool intentosGuardados = true;
};

}  // namespace quelvo::test
