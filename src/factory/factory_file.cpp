/*
 * Saves and loads the factory settings file as INI sections. GrabarFicheroFabrica turns the chosen
 * lists of a ListasFabrica into sections and writes them as the whole file. LeerFicheroFabrica
 * reads the file the user picked and refills only the chosen lists, keeping just the values that
 * pass each part's check. MensajeGrabacion and MensajeLectura then turn either result into the
 * text and kind of the closing message box.
 */
#include "factory/factory_file.h"

#include "config/day_tables.h"
#include "config/dialog_helpers.h"
#include "config/display_pages.h"
#include "config/dst_dates.h"
#include "config/two_tables.h"
#include "core/helpers.h"
#include "core/program_state.h"
#include "platform/ini_file.h"

#include <algorithm>

namespace quelvo::factory {
namespace {

// Written for each key past a list's last row, so every key of a section is present; on load it
// fails cambioFabrica's check and is skipped.
const QString kSinFila = QStringLiteral("-");
inline constexpr int kFilasTabla = core::kPeriodosPorTabla;

const std::array<QString, 2>& seccionesTablas()
{
    static const std::array<QString, 2> s{kSeccionTabla0, kSeccionTabla1};
    return s;
}

QString claveTabla(int r)
{
    return QStringLiteral("R%1").arg(r);
}

// Change keys are padded to two digits, unlike the table and display keys: r = 3 gives "R03" here
// but "R3" from claveTabla.
QString claveCambio(int r)
{
    return QStringLiteral("R%1").arg(r, 2, 10, QChar('0'));
}

QString claveDisplay(int r)
{
    return QStringLiteral("D%1").arg(r);
}

// Example: a list of 5 rows gives its rows for r = 0..4 and "-" for every higher r.
QString filaO(const QStringList& lista, int r)
{
    return r < lista.size() ? lista[r] : kSinFila;
}

// Accepts a row only if parsing it and formatting it again gives back the very same text, so a row
// in any other form is refused.
bool cambioFabrica(const QString& v)
{
    const auto f = config::LeerFilaFabrica(v);
    return f && config::FilaFabrica(*f) == v;
}

}  // namespace

GrabacionFabrica GrabarFicheroFabrica(const QString& ruta, const ListasFabrica& listas, PartesFichero partes)
{
    GrabacionFabrica g;
    std::vector<platform::IniSection> secciones;
    if (partes.tablas) {
        // Each list goes to the section name at the same index in seccionesTablas, which holds two
        // names.
        for (std::size_t t = 0; t < listas.LstTou.size(); ++t) {
            platform::IniSection s{seccionesTablas()[t], {}};
            for (int r = 0; r < kFilasTabla; ++r)
                s.entries.emplace_back(claveTabla(r), filaO(listas.LstTou[t], r));
            secciones.push_back(std::move(s));
        }
    }
    if (partes.cambios) {
        platform::IniSection s{config::kSeccionCambios, {}};
        for (int r = 0; r < config::kFilasCambio; ++r)
            s.entries.emplace_back(claveCambio(r), filaO(listas.LstCambiosFecha, r));
        secciones.push_back(std::move(s));
    }
    if (partes.display) {
        // No DISPLAY section is written at all, yet the save below still goes ahead with the other
        // chosen parts.
        if (listas.LstDisplayProgramados.isEmpty()) {
            g.sinPaginas = true;
        } else {
            platform::IniSection s{kSeccionDisplay, {}};
            for (int r = 0; r < listas.LstDisplayProgramados.size(); ++r)
                s.entries.emplace_back(claveDisplay(r), listas.LstDisplayProgramados[r].left(4));
            secciones.push_back(std::move(s));
        }
    }
    // fallo reflects only the write itself; sinPaginas is reported separately.
    g.fallo = !platform::iniWriteFile(ruta, secciones);
    return g;
}

LecturaFabrica LeerFicheroFabrica(const QString& ruta, PartesFichero partes, const QStringList& catalogo,
                                  int limitePaginas, ListasFabrica& listas)
{
    LecturaFabrica l;
    // A null result means the file was not read; leido and motivo are already filled, and every
    // list is left as it was.
    const auto fichero = platform::readPickedIni(ruta, l.leido, l.motivo);
    if (!fichero)
        return l;
    auto valor = [&](const QString& seccion, const QString& clave) { return fichero->read(seccion, clave).trimmed(); };
    if (partes.tablas) {
        // The sections and keys of the two-table file, read by the same rules.
        const config::LecturaDosTablas tablas = config::DosTablasDeFichero(*fichero);
        // Copies only as many tables as both the lists and the file's reading hold.
        for (std::size_t t = 0; t < listas.LstTou.size() && t < tablas.tablas.size(); ++t)
            listas.LstTou[t] = tablas.tablas[t];
    }
    if (partes.cambios) {
        listas.LstCambiosFecha.clear();
        for (int r = 0; r < config::kFilasCambio; ++r) {
            const QString v = valor(config::kSeccionCambios, claveCambio(r));
            if (cambioFabrica(v))
                listas.LstCambiosFecha << v;
        }
    }
    if (partes.display) {
        listas.LstDisplayProgramados.clear();
        // One key is one page, as the save writes them (config::PaginaDeCodigo).
        for (int r = 0; r < limitePaginas; ++r) {
            const QString v = valor(kSeccionDisplay, claveDisplay(r));
            // A code in the wrong form gives a null QString; this null is what the test below
            // skips.
            const QString pagina = config::FormaCodigoPagina(v) ? config::PaginaDeCodigo(catalogo, v) : QString();
            if (!pagina.isNull())
                listas.LstDisplayProgramados << pagina;
        }
    }
    return l;
}

MensajeFichero MensajeGrabacion(const GrabacionFabrica& g, const QString& ruta, const config::Textos& textos)
{
    if (!g.fallo && !g.sinPaginas)
        return {false, textos(kTextoGrabado)};
    // A missing display program is reported as an error even when the file was written.
    const QString nota = g.sinPaginas ? textos(kTextoSinPaginas) + QStringLiteral(" Display") : QString();
    return {true, textos(kTextoErrorGrabar) + QChar(' ') + ruta + core::kSaltoLinea + nota};
}

MensajeFichero MensajeLectura(const LecturaFabrica& l, const QString& ruta, const config::Textos& textos)
{
    if (l.leido)
        return {false, textos(kTextoLeido)};
    return {true, config::TextoFicheroNoLeido(textos(kTextoErrorLeer), ruta, l.motivo)};
}

}  // namespace quelvo::factory
