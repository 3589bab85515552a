// The factory decoder: a model index, then a run of answers (tag 0..600, data
// bytes of any length up to 64) decoded one after another into one window's
// values, lists and day tables.
// Asserts: an answer shorter than its registers changes nothing; the model index
// is of the model table; the curve type is of its list; the clock is grey only
// for a valid date within 20 s of the PC; day-table entries are empty or periods
// with tariff 1..4 and the two lists stay sorted; holidays are six-character
// keys; a change row of two-digit fields and a four-digit year is a factory row
// that reads back; display pages are catalogue items within the model's limit.
#include "config/answer_decoding.h"
#include "config/day_tables.h"
#include "config/display_pages.h"
#include "config/dst_dates.h"
#include "core/display_codes.h"
#include "factory/answer_decoder.h"
#include "support/fuzz_input.h"

#include <algorithm>

using namespace quelvo;
using namespace quelvo::factory;
using quelvo::fuzz::FuzzInput;

namespace {

QStringList Catalogo()
{
    QStringList c;
    for (int i = 0; i <= core::kUltimoIndiceDisplay; ++i)
        if (core::CodigosDisplay()[static_cast<std::size_t>(i)] != core::kSinCodigoDisplay)
            c << core::CodigosDisplay()[static_cast<std::size_t>(i)] + QStringLiteral(" - page");
    c << QStringLiteral("005B - page");
    return c;
}

QString Texto(int n)
{
    return QStringLiteral("T%1").arg(n);
}

// Everything the decoder writes, as one text, to see whether an answer changed it.
QString Estado(const ResultadoLectura& r, const ListasFabrica& l, const core::TablasDia& t, const core::Festivos& f)
{
    QStringList s{QString::number(r.IndiceModeloLeido), QString::number(r.AnoBaseCambios),
                  QString::number(r.LstTipoCurva),      r.TxtFechaEquipo,
                  QString::number(r.ColorFechaEquipo), r.TxtFechaclear,
                  r.TxtFirmware,                        r.TxtSerialNumber,
                  r.LblEstacion,                        r.LblDiaSemana};
    s << l.LstTou[0] << l.LstTou[1] << l.LstCambiosFecha << l.LstDisplayProgramados;
    for (const auto& tabla : t)
        for (const QString& p : tabla)
            s << p;
    for (const auto& mes : f)
        for (const QString& k : mes)
            s << k;
    return s.join(QChar('|'));
}

bool Periodo(const QString& p)
{
    return p.isEmpty() || (config::FormaPeriodo(p) && p.at(9) >= QLatin1Char('1') && p.at(9) <= QLatin1Char('4'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QStringList catalogo = Catalogo();
    FuzzInput in(data, size);
    ContextoDecodificador c;
    c.indiceModelo = static_cast<int>(in.entre(0, 8));
    c.catalogo = &catalogo;
    c.ahora = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    ResultadoLectura r;
    ListasFabrica l;
    core::TablasDia tablas{};
    core::Festivos festivos{};
    DestinoLectura d{r, l, tablas, festivos};

    while (!in.vacia()) {
        const int tag = static_cast<int>(in.entre(0, 600));
        const QByteArray datos = in.trozo(64);
        const QString antes = Estado(r, l, tablas, festivos);
        const bool tomado = presenta_Datos(tag, datos, c, Texto, d);
        const QString que = QStringLiteral("tag %1 data %2").arg(tag).arg(quelvo::fuzz::Hex(datos));
        if (!tomado)
            FUZZ_CHECK(Estado(r, l, tablas, festivos) == antes, que);

        FUZZ_CHECK(r.IndiceModeloLeido >= 0 && r.IndiceModeloLeido <= core::kModeloMaximo, que);
        FUZZ_CHECK(r.LstTipoCurva >= 0 && r.LstTipoCurva < static_cast<int>(kPeriodosCurvaFabrica.size()), que);
        FUZZ_CHECK(r.ColorFechaEquipo == kColorFechaNormal || r.ColorFechaEquipo == kColorFechaDesfasada, que);
        if (!r.TxtFechaEquipo.isEmpty() && r.ColorFechaEquipo == kColorFechaNormal)
            FUZZ_CHECK(!config::RelojDesfasado(r.TxtFechaEquipo, c.ahora), que + r.TxtFechaEquipo);
        for (const auto& tabla : tablas)
            for (const QString& p : tabla)
                FUZZ_CHECK(Periodo(p), que + p);
        for (const QStringList& lista : l.LstTou) {
            FUZZ_CHECK(std::is_sorted(lista.begin(), lista.end()), que);
            for (const QString& p : lista)
                FUZZ_CHECK(Periodo(p) && !p.isEmpty(), que + p);
        }
        for (const auto& mes : festivos)
            for (const QString& k : mes)
                FUZZ_CHECK(k.isEmpty() || k.size() == 6, que + k);
        for (const QString& fila : l.LstCambiosFecha) {
            const bool corta = fila.size() == 35;
            if (corta)
                FUZZ_CHECK(config::LeerFilaFabrica(fila) && config::FilaFabrica(*config::LeerFilaFabrica(fila)) == fila,
                           que + fila);
        }
        FUZZ_CHECK(l.LstDisplayProgramados.size() <= config::FormatoDisplayModelo(c.indiceModelo).MaxRegistrosDisplay,
                   que);
        for (const QString& p : l.LstDisplayProgramados)
            FUZZ_CHECK(catalogo.contains(p), que + p);
    }
    return 0;
}
