// The factory settings file: the parts to load (three flags), the display page
// limit (0..30), a catalogue of items one a line (up to a NUL byte), then the
// bytes of the file.
// Asserts: an existing file always reads; each day-table list holds at most 8
// periods of the period form, sorted; the change list at most 25 factory rows
// that read back; the programmed pages are within the limit, each the first
// catalogue item of its code; lists of parts not chosen are left as they were;
// the lists read, saved and read again are the same lists.
#include "config/day_tables.h"
#include "config/display_pages.h"
#include "config/dst_dates.h"
#include "factory/factory_file.h"
#include "support/fuzz_input.h"
#include "support/temp_file.h"

#include <algorithm>

using namespace quelvo;
using namespace quelvo::factory;
using quelvo::fuzz::FuzzInput;

namespace {

const QStringList kSinTocar{QStringLiteral("untouched")};

void Reglas(const ListasFabrica& l, const PartesFichero& p, const QStringList& catalogo, int limite, const QString& que)
{
    for (const QStringList& lista : l.LstTou) {
        if (!p.tablas) {
            FUZZ_CHECK(lista == kSinTocar, que);
            continue;
        }
        FUZZ_CHECK(lista.size() <= 8 && std::is_sorted(lista.begin(), lista.end()), que);
        for (const QString& v : lista)
            FUZZ_CHECK(config::FormaPeriodo(v), que + v);
    }
    if (p.cambios) {
        FUZZ_CHECK(l.LstCambiosFecha.size() <= config::kFilasCambio, que);
        for (const QString& v : l.LstCambiosFecha) {
            const auto f = config::LeerFilaFabrica(v);
            FUZZ_CHECK(f && config::FilaFabrica(*f) == v, que + v);
        }
    } else {
        FUZZ_CHECK(l.LstCambiosFecha == kSinTocar, que);
    }
    if (p.display) {
        FUZZ_CHECK(l.LstDisplayProgramados.size() <= limite, que);
        for (const QString& v : l.LstDisplayProgramados)
            FUZZ_CHECK(config::PaginaDeCodigo(catalogo, v.left(4)) == v, que + v);
    } else {
        FUZZ_CHECK(l.LstDisplayProgramados == kSinTocar, que);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    PartesFichero p;
    p.tablas = in.flag();
    p.cambios = in.flag();
    p.display = in.flag();
    const int limite = static_cast<int>(in.entre(0, 30));
    const QStringList catalogo = in.textoHasta('\0').split(QChar('\n'), Qt::SkipEmptyParts);
    const QByteArray bytes = in.resto();
    const QString que = quelvo::fuzz::Hex(bytes) + QStringLiteral(" ");

    ListasFabrica l;
    l.LstTou = {kSinTocar, kSinTocar};
    l.LstCambiosFecha = kSinTocar;
    l.LstDisplayProgramados = kSinTocar;
    const QString ruta = quelvo::fuzz::EscribirTemporal(QStringLiteral("fabrica.ini"), bytes);
    FUZZ_CHECK(LeerFicheroFabrica(ruta, p, catalogo, limite, l).leido, que);
    Reglas(l, p, catalogo, limite, que);

    // Saved and read again.
    const QString otra = quelvo::fuzz::RutaTemporal(QStringLiteral("otra.ini"));
    const GrabacionFabrica g = GrabarFicheroFabrica(otra, l, p);
    FUZZ_CHECK(!g.fallo && g.sinPaginas == (p.display && l.LstDisplayProgramados.isEmpty()), que);
    ListasFabrica again;
    again.LstTou = {kSinTocar, kSinTocar};
    again.LstCambiosFecha = kSinTocar;
    again.LstDisplayProgramados = kSinTocar;
    FUZZ_CHECK(LeerFicheroFabrica(otra, p, catalogo, limite, again).leido, que);
    FUZZ_CHECK(again.LstTou == l.LstTou && again.LstCambiosFecha == l.LstCambiosFecha, que);
    FUZZ_CHECK(
        again.LstDisplayProgramados == l.LstDisplayProgramados,
        que + again.LstDisplayProgramados.join(u',') + QStringLiteral(" / ") + l.LstDisplayProgramados.join(u','));
    return 0;
}
