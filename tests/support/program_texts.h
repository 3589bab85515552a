#pragma once
// The program-wide state of one test: saved when the object is made and given
// back when it goes, so no test leaks settings or texts into the next. The
// language texts become "G0" to "G699": a test reads which key was shown.
#include "core/program_state.h"
#include "support/marked_texts.h"

namespace quelvo::test {

class ProgramaDePrueba {
public:
    ProgramaDePrueba() : guardado_(core::programa())
    {
        core::programa().TextosIdioma = TextosMarcados(u'G', 0);
    }
    ~ProgramaDePrueba() { core::programa() = guardado_; }
    ProgramaDePrueba(const ProgramaDePrueba&) = delete;
    ProgramaDePrueba& operator=(const ProgramaDePrueba&) = delete;

private:
    core::Programa guardado_;
};

}  // namespace quelvo::test
