// The daylight-saving change dates: a row text of each of the three layouts, a
// start year of the automatic fill, and the bytes of a table file (section
// CAMBIOS_F), after a NUL byte.
// Asserts: a row that reads is made of ASCII digits and reads back to the same
// text; the file gives only rows of the dialog's layout that pass the typed-row
// ranges, and writing them and reading them back gives the same rows; the
// automatic table is 25 consecutive years of last Sundays; the frames of 25
// consecutive valid rows carry exactly their fields.
#include "config/dst_dates.h"
#include "support/reference_frames.h"
#include "support/fuzz_input.h"
#include "support/temp_file.h"

#include <QDate>

using namespace quelvo::config;
using quelvo::fuzz::FuzzInput;

namespace {

bool Ascii(const QString& t)
{
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 128; });
}

void Fila(const QString& texto, std::optional<FechaCambio> (*leer)(const QString&), QString (*escribir)(const FechaCambio&))
{
    const std::optional<FechaCambio> f = leer(texto);
    if (f)
        FUZZ_CHECK(Ascii(texto) && escribir(*f) == texto, texto);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const QString fila = in.textoHasta('\0');
    Fila(fila, LeerFilaConfig, FilaConfig);
    Fila(fila, LeerFilaDialogo, FilaDialogo);
    Fila(fila, LeerFilaFabrica, FilaFabrica);
    QStringList lista;
    for (int n = static_cast<int>(in.entre(0, 3)); n > 0; --n)
        InsertarFilaPorAnio(lista, in.textoHasta('\0'));
    const int donde = InsertarFilaPorAnio(lista, fila);
    FUZZ_CHECK(donde >= 0 && donde < lista.size() && lista[donde] == fila, fila);

    const int inicio = static_cast<int>(in.entre(1990, 2060));
    const std::vector<FechaCambio> automaticas = FechasAutomaticas(inicio);
    FUZZ_CHECK(automaticas.empty() == (inicio < kAnioMinimo || inicio > kAnioInicioMaximo), QString::number(inicio));
    for (size_t i = 0; i < automaticas.size(); ++i) {
        const FechaCambio& f = automaticas[i];
        FUZZ_CHECK(f.anio == inicio + static_cast<int>(i) && FechaCambioValida(f), QString::number(f.anio));
        const QDate marzo(f.anio, 3, f.verano.dia);
        const QDate octubre(f.anio, 10, f.invierno.dia);
        FUZZ_CHECK(marzo.dayOfWeek() == Qt::Sunday && marzo.addDays(7).month() == 4, QString::number(f.anio));
        FUZZ_CHECK(octubre.dayOfWeek() == Qt::Sunday && octubre.addDays(7).month() == 11, QString::number(f.anio));
        FUZZ_CHECK(LeerFilaDialogo(FilaDialogo(f)) == f, FilaDialogo(f));
    }

    const QByteArray bytes = in.resto();
    const QString ruta = quelvo::fuzz::EscribirTemporal(QStringLiteral("dst.TXT"), bytes);
    const LecturaCambios l = LeerFicheroCambios(ruta);
    const QString que = quelvo::fuzz::Hex(bytes) + QStringLiteral(" ");
    FUZZ_CHECK(l.leido && l.filas.size() <= kFilasCambio, que);
    std::vector<FechaCambio> filas;
    for (const QString& f : l.filas) {
        const std::optional<FechaCambio> leida = LeerFilaDialogo(f);
        FUZZ_CHECK(leida && FechaCambioValida(*leida) && FilaDialogo(*leida) == f, que + f);
        filas.push_back(*leida);
    }
    const QString copia = quelvo::fuzz::RutaTemporal(QStringLiteral("copy.TXT"));
    FUZZ_CHECK(GrabarFicheroCambios(copia, l.filas), copia);
    const LecturaCambios otra = LeerFicheroCambios(copia);
    FUZZ_CHECK(otra.filas == l.filas && otra.rechazadas.isEmpty(), que);

    // Frames: of the file's rows when they are 25 consecutive years, else of the automatic table.
    const std::vector<FechaCambio>& fuente = filas.size() == kFilasCambio ? filas : automaticas;
    const ResultadoTramasCambio r = CrearTramasFechasCambio(fuente);
    FUZZ_CHECK(r.filas == static_cast<int>(fuente.size()), que);
    if (r.tramas) {
        const TramasFechasCambio& t = *r.tramas;
        FUZZ_CHECK(t[0].size() == 2 && t[0].at(0) == 0 && t[0].at(1) == fuente.front().anio % 100, que);
        for (size_t i = 0; i < fuente.size(); ++i) {
            FUZZ_CHECK(i == 0 || fuente[i].anio == fuente[i - 1].anio + 1, que);
            const FechaCambio& f = fuente[i];
            const QByteArray esperado = quelvo::test::Bytes({f.verano.dia, f.verano.mes, f.verano.hora, f.verano.minuto,
                                                             f.invierno.dia, f.invierno.mes, f.invierno.hora,
                                                             f.invierno.minuto});
            FUZZ_CHECK(t[1 + i / 5].mid(static_cast<qsizetype>(8 * (i % 5)), 8) == esperado, que);
        }
        for (size_t k = 1; k < t.size(); ++k)
            FUZZ_CHECK(t[k].size() == 40, que);
    } else {
        FUZZ_CHECK(fuente.size() != kFilasCambio || r.anioEsperado != 0, que);
    }
    return 0;
}
