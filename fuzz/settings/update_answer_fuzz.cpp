// The update check's answer: one block of bytes from the maker's web server.
// Asserts: without "HTTP/1.1 200 OK" and a version of three or more characters
// between "***- ULTIMA VERSION: " and the first "---*" the text is "*";
// otherwise it shows exactly those characters.
#include "platform/codepage.h"
#include "settings/update_check.h"
#include "support/fuzz_input.h"

using namespace quelvo::settings;
using quelvo::fuzz::Hex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bloque = quelvo::fuzz::Bytes(data, size);
    const QString texto = TextoRespuestaVersion(bloque, QStringLiteral("Version"));
    const QByteArray inicio = QByteArrayLiteral("***- ULTIMA VERSION: ");
    const qsizetype i = bloque.indexOf(inicio);
    const qsizetype j = bloque.indexOf(QByteArrayLiteral("---*"));
    const bool conVersion = bloque.contains(QByteArrayLiteral("HTTP/1.1 200 OK")) && i >= 0 && j >= i + inicio.size() + 3;
    if (!conVersion) {
        FUZZ_CHECK(texto == QStringLiteral("*"), Hex(bloque));
        return 0;
    }
    const QString version = quelvo::platform::fromCp1252(bloque.mid(i + inicio.size(), j - i - inicio.size()));
    FUZZ_CHECK(texto == QStringLiteral("\r\n\r\n- Version: ") + version + QStringLiteral("\r\n\r\n"), Hex(bloque));
    return 0;
}
