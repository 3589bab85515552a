/*
 * One static Programa, built at first call and kept for the program's life.
 */
#include "core/program_state.h"

namespace quelvo::core {

Programa& programa()
{
    static Programa p;
    return p;
}

}  // namespace quelvo::core
