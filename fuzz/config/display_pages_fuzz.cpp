// The display pages: a model index, the bytes of a catalogue file (up to a NUL
// byte), the page bytes a meter answers (their length first) and the bytes of a
// display-program file.
// Asserts: the catalogue holds only items of the catalogue form; the pages of an
// answer and of a file are catalogue items, never more than the model's page
// limit; the page bytes of a list are exactly the limit long, a position whose
// code the table lacks is refused by its page and never sent as byte 0, and the
// bytes of a list read from a meter give the same list back; a written file
// holds one key per page and loads back as the same list.
#include "config/display_pages.h"
#include "core/display_codes.h"
#include "support/fuzz_input.h"
#include "support/temp_file.h"

#include "platform/ini_file.h"

using namespace quelvo::config;
using quelvo::fuzz::FuzzInput;

namespace {

void Paginas(const QStringList& paginas, const QStringList& catalogo, int limite, const QString& que)
{
    FUZZ_CHECK(paginas.size() <= limite, que);
    for (const QString& p : paginas)
        FUZZ_CHECK(catalogo.contains(p), que + p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const int modelo = static_cast<int>(in.entre(0, 8));
    const int limite = FormatoDisplayModelo(modelo).MaxRegistrosDisplay;
    const QByteArray fichero = in.hasta('\0');
    const QString que = quelvo::fuzz::Hex(fichero) + QStringLiteral(" ");
    const QStringList catalogo =
        CargarCatalogo(quelvo::fuzz::EscribirTemporal(QStringLiteral("DISPLAY01.TXT"), fichero), modelo);
    for (const QString& item : catalogo)
        FUZZ_CHECK(FormaItemCatalogo(item), que + item);

    const QByteArray respuesta = in.trozo(64);
    const QStringList leidas = PaginasDeBytes(respuesta, catalogo, modelo);
    Paginas(leidas, catalogo, limite, que);

    QString sinCodigo;
    const std::optional<QByteArray> bytes = BytesDePaginas(leidas, modelo, &sinCodigo);
    if (bytes) {
        FUZZ_CHECK(bytes->size() == limite, que);
        for (int k = 0; k < leidas.size(); ++k)
            FUZZ_CHECK(static_cast<unsigned char>(bytes->at(k)) != 0xFF, que);
        // The bytes read back give the same pages (one page a byte, also where the
        // catalogue holds a code twice).
        FUZZ_CHECK(PaginasDeBytes(*bytes, catalogo, modelo) == leidas, que);
    } else if (!leidas.isEmpty()) {
        FUZZ_CHECK(leidas.contains(sinCodigo) && quelvo::core::ByteCodigoDisplay(sinCodigo) < 0, que + sinCodigo);
    }

    const QStringList cargadas =
        LeerFicheroDisplay(quelvo::fuzz::EscribirTemporal(QStringLiteral("program.ini"), in.resto()), catalogo, modelo)
            .paginas;
    Paginas(cargadas, catalogo, limite, que);
    const QString copia = quelvo::fuzz::RutaTemporal(QStringLiteral("copy.ini"));
    FUZZ_CHECK(GrabarFicheroDisplay(copia, cargadas), copia);
    FUZZ_CHECK(quelvo::platform::iniKeys(copia, QStringLiteral("DISPLAY")).size() == cargadas.size(), que);
    FUZZ_CHECK(LeerFicheroDisplay(copia, catalogo, modelo).paginas == cargadas, que);
    return 0;
}
