// The display register codes: any page text and any byte read from a meter.
// Asserts: a page text maps to a byte only when its first four characters are
// the code of that byte, and a byte maps back to that code; any other byte gives
// "****" and never reads outside the table.
#include "core/display_codes.h"
#include "support/fuzz_input.h"

using namespace quelvo::core;
using quelvo::fuzz::FuzzInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const int byte = static_cast<int>(static_cast<qint32>(in.u32()));
    const QString codigo = CodigoByteDisplay(byte);
    FUZZ_CHECK(codigo.size() == 4, codigo);
    if (byte < 0 || byte > kUltimoIndiceDisplay)
        FUZZ_CHECK(codigo == kSinCodigoDisplay, QString::number(byte));
    else
        FUZZ_CHECK(codigo == CodigosDisplay()[static_cast<size_t>(byte)], QString::number(byte));

    const QString pagina = in.textoResto();
    const int b = ByteCodigoDisplay(pagina);
    FUZZ_CHECK(b >= -1 && b <= kUltimoIndiceDisplay, pagina);
    if (b >= 0)
        FUZZ_CHECK(CodigoByteDisplay(b) == pagina.left(4) && pagina.left(4) != kSinCodigoDisplay, pagina);
    return 0;
}
