#pragma once
// What the targets that feed answers to a window share: the application its
// controls need (offscreen), the marked program texts "Tnnn", the program's side
// of the window, and the answer tag of one answer: mostly a tag of the window's read plans, plus a step within its
// range, sometimes any tag at all.
#include "config/window_link.h"
#include "core/language.h"
#include "core/program_state.h"
#include "support/fixtures/test_database.h"
#include "support/fuzz_input.h"
#include "support/temp_file.h"

#include <QApplication>

#include <span>

namespace quelvo::fuzz {

inline QString TextoMarcado(int n)
{
    return QStringLiteral("T%1").arg(n, 3, 10, QChar('0'));
}

// For LLVMFuzzerInitialize. The application lives as long as the process: Qt's
// own clean-up at exit must not find it already gone.
inline void IniciarVentanas(int* argc, char*** argv)
{
    // What the window platform makes in the temporary folder (a runtime folder
    // where XDG_RUNTIME_DIR is not set) goes with this process's own folder.
    TemporalesEnMemoria();
    static auto* app = new QApplication(*argc, *argv);
    (void)app;
    QStringList t;
    for (int n = 0; n <= core::kUltimoTextoIdioma; ++n)
        t << TextoMarcado(n);
    core::programa().TextosIdioma = t;
}

// The program's side of a window with nothing behind it: no main window or
// trace to show, the delivered display catalogue, a fixed clock, marked texts.
inline void ProgramaFijo(config::EnlaceVentanaPrograma& e, const QDateTime& ahora, bool fabricante)
{
    e.programa.mostrarPrincipal = [] {};
    e.programa.mostrarTraza = [] {};
    e.programa.modoFabricante = [fabricante] { return fabricante; };
    e.ficheroCatalogo = [] { return test::CarpetaFuentes() + QStringLiteral("/data/LANG/DISPLAY01.TXT"); };
    e.programa.ahora = [ahora] { return ahora; };
    e.programa.textos = TextoMarcado;
    e.programa.titulo = QStringLiteral("Q");
}

// One of `etiquetas` plus 0..11, or (two choices in n+2) any tag from -2 to 3000.
inline int EtiquetaRespuesta(FuzzInput& in, std::span<const int> etiquetas)
{
    const int n = static_cast<int>(etiquetas.size());
    const int elegida = static_cast<int>(in.entre(0, n + 1));
    return elegida < n ? etiquetas[static_cast<size_t>(elegida)] + static_cast<int>(in.entre(0, 11))
                       : static_cast<int>(in.entre(-2, 3000));
}

}  // namespace quelvo::fuzz
