// The configuration window's answer decoders, one per answer tag: a run of
// answers (decoder, its parameters, data bytes of any length).
// Asserts: a decoder takes an answer once it holds its registers and gives the
// same value for every longer answer (bytes beyond are ignored), and nothing for
// a shorter one; a list decoder gives for a longer answer the items of a shorter
// one and perhaps more; list indexes stay within their lists; relay states and
// modes are of their lists; dates have the meter-date shape; the day-table and
// holiday lists stay within 8 and 25 items with tariffs 1..4; a daylight-saving
// row of two-digit fields reads back as a row of the window's list.
#include "config/answer_decoding.h"
#include "config/dst_dates.h"
#include "config/read_plans.h"
#include "config/status_word.h"
#include "config/table_summaries.h"
#include "support/fuzz_input.h"

#include <QDateTime>
#include <QRegularExpression>

#include <functional>

using namespace quelvo::config;
using quelvo::fuzz::FuzzInput;
using quelvo::fuzz::Hex;

namespace {

// Each Texto overload turns a decoded value into one string, so Prefijos can compare the value
// taken first with every later one whatever the decoder's type; a field left out of the string
// escapes that comparison.
QString Texto(const QString& s) { return s; }
QString Texto(int n) { return QString::number(n); }
QString Texto(quint32 n) { return QString::number(n); }
QString Texto(const Configuracion& c)
{
    // Joins all nine fields, so a change in any one of them between a shorter and a longer answer
    // fails the same-value check.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
        .arg(c.direccion).arg(c.velocidad).arg(c.trama).arg(c.conexionado).arg(c.tension).arg(c.intensidad)
        .arg(c.estado).arg(c.firmware).arg(c.modelo);
}
QString Texto(const InfoCurva& c) { return QStringLiteral("%1 %2 %3 %4").arg(c.periodo).arg(c.capacidad).arg(c.muestras).arg(c.fecha); }
QString Texto(const Rele& r) { return QStringLiteral("%1 %2 %3 %4").arg(r.estado).arg(r.modo).arg(r.tiempo).arg(r.intensidad); }
QString Texto(const Reles3x1& r)
{
    // Timer and current first, then one estado/modo pair per relay, for example "5 100 1/0 0/2
    // 1/1".
    QString t = QStringLiteral("%1 %2").arg(r.tiempo).arg(r.intensidad);
    for (int k = 0; k < 3; ++k)
        t += QStringLiteral(" %1/%2").arg(r.estado[static_cast<size_t>(k)]).arg(r.modo[static_cast<size_t>(k)]);
    return t;
}
QString Texto(const Relaciones& r) { return QStringLiteral("%1 %2").arg(r.tension).arg(r.intensidad); }
QString Texto(const Evento& e) { return e.valor + u'|' + e.fecha; }
QString Texto(const std::array<qint32, 3>& s) { return QStringLiteral("%1 %2 %3").arg(s[0]).arg(s[1]).arg(s[2]); }

bool FormaFecha(const QString& f)
{
    // "dd/mm/yy hh:mm:ss" with fields of two or three digits (a byte above 99).
    const QStringList partes = f.split(QRegularExpression(QStringLiteral("[/ :]")));
    // Splitting on '/', ' ' or ':' must give exactly six digit parts: "31/03/24 02:30:00" gives
    // six two-digit parts and passes, while "31/03/24" gives three and fails.
    return partes.size() == 6 && std::all_of(partes.begin(), partes.end(), [](const QString& p) {
               return p.size() >= 2 && p.size() <= 3 && std::all_of(p.begin(), p.end(), [](QChar c) { return c.isDigit(); });
           });
}

// The prefix rule of an optional decoder, and the value's own rules.
template <typename T>
void Prefijos(const QByteArray& datos, const std::function<std::optional<T>(const QByteArray&)>& f,
              const std::function<void(const T&)>& reglas, const QString& que)
{
    // Holds the text of the first value the decoder gave; it stays empty while every shorter
    // prefix decodes to nothing.
    std::optional<QString> tomado;
    // k runs from 0 through datos.size(), so both the empty answer and the whole answer are
    // judged.
    for (qsizetype k = 0; k <= datos.size(); ++k) {
        const std::optional<T> v = f(datos.left(k));
        // Once a value is taken, every longer prefix must decode as well and give the same text;
        // falling back to nothing or giving a different value fails here.
        if (tomado) {
            FUZZ_CHECK(v && Texto(*v) == *tomado, que + QStringLiteral(" at %1").arg(k));
        } else if (v) {
            tomado = Texto(*v);
        }
        // The value's own rules are checked on every prefix that decodes, not only on the first.
        if (v)
            reglas(*v);
    }
}

// A list decoder: the items of a shorter answer begin the items of a longer one.
void PrefijosLista(const QByteArray& datos, const std::function<QStringList(const QByteArray&)>& f,
                   const std::function<void(const QString&)>& regla, qsizetype maximo, const QString& que)
{
    // Items of the previous, one byte shorter, prefix; it starts empty, so at k = 0 only the bound
    // maximo is checked.
    QStringList antes;
    for (qsizetype k = 0; k <= datos.size(); ++k) {
        const QStringList items = f(datos.left(k));
        // A longer answer may only add items: the list never shrinks, its earlier items stay at
        // its front unchanged, and it never exceeds maximo.
        FUZZ_CHECK(items.size() >= antes.size() && items.mid(0, antes.size()) == antes && items.size() <= maximo,
                   que + QStringLiteral(" at %1: ").arg(k) + items.join(u','));
        for (const QString& i : items)
            regla(i);
        antes = items;
    }
}

// A rule that checks nothing, for decoders whose values have no rule beyond the prefix rule.
template <typename T>
std::function<void(const T&)> Nada()
{
    return [](const T&) {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    // At most 16 answers per input, fewer when the input runs out first.
    for (int n = 0; n < 16 && !in.vacia(); ++n) {
        // The remainder picks cases 0 through 20; 20 has no case of its own and falls to default.
        const int decodificador = in.byte() % 21;
        // Serves as event index, demand scale, month or model depending on the decoder; -1 and 13
        // lie outside some of those ranges, so refusals get exercised too.
        const int parametro = static_cast<int>(in.entre(-1, 13));
        const QByteArray datos = in.trozo(64);
        const QString que = QStringLiteral("decoder %1 (%2) ").arg(decodificador).arg(parametro) + Hex(datos);
        // Shared date rule for every decoder that yields a meter date.
        auto fecha = [&que](const QString& f) { FUZZ_CHECK(FormaFecha(f), que + QStringLiteral(" date ") + f); };
        switch (decodificador) {
        case 0:
            Prefijos<QString>(datos, DecodificarReloj, fecha, que);
            // Only checks that comparing a decoded clock against a fixed moment returns; its
            // result is not used.
            if (const auto reloj = DecodificarReloj(datos))
                RelojDesfasado(*reloj, QDateTime(QDate(2024, 3, 31), QTime(2, 30)));
            break;
        case 1:
            Prefijos<Configuracion>(datos, DecodificarConfiguracion, [&que](const Configuracion& c) {
                // Each index must point inside its own list, since the window uses these indexes
                // to select list items.
                FUZZ_CHECK(c.velocidad >= 0 && c.velocidad < ListaVelocidades().size() && c.trama >= 0 &&
                               c.trama < ListaTramas().size() && c.conexionado >= 0 &&
                               c.conexionado < ListaConexionado().size() && c.tension >= 0 &&
                               c.tension < ListaTensiones().size() && c.intensidad >= 0 &&
                               c.intensidad < ListaIntensidades().size(),
                           que);
                // The firmware text is five characters with a dot second, in the shape "1.234".
                FUZZ_CHECK(c.firmware.size() == 5 && c.firmware.at(1) == u'.', que + c.firmware);
                // The speed and frame indexes must together give a non-empty serial-settings text.
                FUZZ_CHECK(!TextoAjustesSerie(c.velocidad, c.trama).isEmpty(), que);
            }, que);
            break;
        case 2: Prefijos<int>(datos, DecodificarModelo, Nada<int>(), que); break;
        case 3:
            Prefijos<InfoCurva>(datos, DecodificarCurva, [&](const InfoCurva& c) {
                FUZZ_CHECK(c.periodo >= 0 && c.periodo < ListaPeriodosCurva().size(), que);
                fecha(c.fecha);
            }, que);
            break;
        case 4:
            Prefijos<Rele>(datos, DecodificarRele, [&que](const Rele& r) {
                FUZZ_CHECK((r.estado == kReleOn || r.estado == kReleOff) && r.modo >= 0 && r.modo <= 2, que);
            }, que);
            break;
        case 5:
            Prefijos<Reles3x1>(datos, DecodificarReles3x1, [&que](const Reles3x1& r) {
                for (int k = 0; k < 3; ++k)
                    FUZZ_CHECK((r.estado[static_cast<size_t>(k)] == kReleOn || r.estado[static_cast<size_t>(k)] == kReleOff) &&
                                   r.modo[static_cast<size_t>(k)] >= 0 && r.modo[static_cast<size_t>(k)] <= 2,
                               que);
            }, que);
            break;
        case 6: Prefijos<Relaciones>(datos, DecodificarRelaciones, Nada<Relaciones>(), que); break;
        case 7:
            Prefijos<int>(datos, DecodificarUnidadDisplay, [&que](int u) {
                FUZZ_CHECK(u >= 0 && u < ListaUnidadesDisplay().size(), que);
            }, que);
            break;
        case 8: Prefijos<quint32>(datos, DecodificarNumeroSerie, Nada<quint32>(), que); break;
        case 9: Prefijos<QString>(datos, DecodificarBorradoEnergia, fecha, que); break;
        case 10:
            Prefijos<Evento>(datos, [parametro](const QByteArray& d) { return DecodificarEventoMono(parametro, d); },
                             [&](const Evento& e) {
                                 // Any decoded event implies an index in 0..kEventosMono-1, so an
                                 // out-of-range parametro must decode to nothing.
                                 FUZZ_CHECK(parametro >= 0 && parametro < kEventosMono, que);
                                 fecha(e.fecha);
                             }, que);
            break;
        case 11:
            Prefijos<Evento>(datos, [parametro](const QByteArray& d) { return DecodificarDemanda(d, parametro * 100.0, 5); },
                             [&](const Evento& e) { fecha(e.fecha); }, que);
            break;
        case 12: Prefijos<Evento>(datos, DecodificarFalloTension, [&](const Evento& e) { fecha(e.fecha); }, que); break;
        case 13:
            Prefijos<QString>(datos, DecodificarInicioTemporada, [&que](const QString& t) {
                FUZZ_CHECK(t.contains(u'/'), que + t);
            }, que);
            break;
        case 14:
            PrefijosLista(datos, DecodificarTablaAntigua, [&que](const QString& p) {
                FUZZ_CHECK(p.contains(QStringLiteral(" - T")) && !p.endsWith(QStringLiteral("T0")), que + p);
            }, datos.size() / 3, que);
            break;
        case 15: {
            PrefijosLista(datos, DecodificarTablaDia, [&que](const QString& p) {
                // Takes what follows " - T"; if that marker is absent, indexOf gives -1 and the
                // text is taken from position 3, which the check then judges.
                const QString tarifa = p.mid(p.indexOf(QStringLiteral(" - T")) + 4);
                FUZZ_CHECK(tarifa.size() == 1 && tarifa.at(0) >= u'1' && tarifa.at(0) <= u'4', que + p);
            }, 8, que);
            // The summary shown beside the table.
            std::array<QString, quelvo::core::kPeriodosPorTabla> periodos;
            const QStringList leidos = DecodificarTablaDia(datos);
            std::copy(leidos.begin(), leidos.end(), periodos.begin());
            const ResumenTabla r = ResumenTablaDia(periodos);
            // The title may run at most three characters beyond kLongitudResumen.
            FUZZ_CHECK(r.titulo.size() <= kLongitudResumen + 3, que + r.titulo);
            break;
        }
        case 16: {
            // Clamps parametro into a month: -1 and 0 become 1, 13 becomes 12.
            const int mes = qBound(1, parametro, 12);
            PrefijosLista(datos, [mes](const QByteArray& d) { return DecodificarFestivosMes(mes, d); },
                          [&que, mes](const QString& f) {
                              // Characters 2..3 of every holiday hold the asked month,
                              // zero-padded: month 3 must show "03".
                              FUZZ_CHECK(f.size() >= 6 && f.mid(2, 2) == QStringLiteral("%1").arg(mes, 2, 10, QChar('0')),
                                         que + f);
                          }, 25, que);
            break;
        }
        case 17: Prefijos<int>(datos, DecodificarBaseCambios, Nada<int>(), que); break;
        case 18: {
            // Reads one more input byte after datos, so this case uses more of the input than the
            // others.
            const int base = static_cast<int>(in.entre(0, 99));
            PrefijosLista(datos, [base, parametro](const QByteArray& d) { return DecodificarFilasCambios(d, base, parametro); },
                          // 38 characters, unless a byte above 99 takes three digits.
                          [&que](const QString& f) { FUZZ_CHECK(f.size() >= 38 && (f.size() > 38 || LeerFilaConfig(f)), que + f); },
                          datos.size() / 8, que);
            break;
        }
        case 19: {
            // The status word: one text per set bit on models 1..5, between blanks.
            std::array<QString, 16> bits;
            // Distinct names B0..B15 make each bit's text traceable in a failure message.
            for (int b = 0; b < 16; ++b)
                bits[static_cast<size_t>(b)] = QStringLiteral("B%1").arg(b);
            Indicadores indicadores = IndicadoresIniciales();
            ResetIconosEventos(indicadores);
            // Big-endian from the first two bytes: 0x01 0x02 gives 258; with fewer than two bytes
            // the word is 0.
            const int palabra = datos.size() >= 2 ? static_cast<quint8>(datos.at(0)) * 256 + static_cast<quint8>(datos.at(1)) : 0;
            const QString texto = StatusTextos(parametro, palabra, bits, indicadores);
            // Expected number of ", " separators: the set-bit count for models 1..5, so 258
            // expects two, and zero for any other model.
            const int puestos = parametro >= 1 && parametro <= 5 ? qPopulationCount(static_cast<quint32>(palabra)) : 0;
            FUZZ_CHECK(texto.startsWith(u' ') && texto.endsWith(u' ') && texto.count(QStringLiteral(", ")) == puestos,
                       que + texto);
            // StatusTextos must also leave the same text as the information lamp's tip.
            FUZZ_CHECK(indicadores.lamparas[kLamparaInformacion].consejo == texto, que + texto);
            break;
        }
        default:
            // Decoder 20 runs two decoders on the same bytes.
            Prefijos<std::array<qint32, 3>>(datos, DecodificarSaldos, Nada<std::array<qint32, 3>>(), que);
            Prefijos<QString>(datos, DecodificarHistorial, [&que](const QString& h) {
                FUZZ_CHECK(h.startsWith(QStringLiteral("\r\n\r\n")), que);
            }, que);
            break;
        }
    }
    return 0;
}
