// The answers of the extended-events and prepayment reads: an answer tag, a
// divisor and ratio, then the answer bytes.
// Asserts: an event answer decodes only for the tags of the twelve records and
// only when it holds a whole record; its index is 4 x line + kind, its date
// "dd/mm/yy hh:mm:ss" (each field at least two digits) and its value a fixed two-decimal text with a point. The
// balances decode only from twelve bytes or more, a history only from its 25
// registers; a history text starts with two line breaks and holds one line for
// each of its five entries whose year is not 255.
#include "config/answer_decoding.h"
#include "config/extended_events.h"
#include "config/prepayment.h"
#include "support/fuzz_input.h"

#include <QRegularExpression>

using namespace quelvo::config;
using quelvo::fuzz::FuzzInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const int tag = static_cast<int>(in.entre(-1, 40));
    EscalaEventos escala;
    escala.divisor = static_cast<double>(in.entre(1, 1000));
    escala.relacion = static_cast<double>(in.entre(0, 65535));
    const QByteArray datos = in.resto();
    const QString que = QString::number(tag) + QStringLiteral(" ") + quelvo::fuzz::Hex(datos);

    const std::optional<EventoAmpliado> e = DecodificarEvento(tag, datos, escala);
    const bool registro = tag >= 0 && tag / 10 < kClasesEventos && tag % 10 < kLineasEventos;
    FUZZ_CHECK(e.has_value() == (registro && datos.size() >= 2 * kRegistrosEvento), que);
    if (e) {
        FUZZ_CHECK(e->indice == kClasesEventos * (tag % 10) + tag / 10, que);
        // Each field of the date in at least two digits (a byte of 100 or more in three).
        static const QRegularExpression fecha(
            QStringLiteral("^\\d{2,3}/\\d{2,3}/\\d{2,3} \\d{2,3}:\\d{2,3}:\\d{2,3}$"));
        static const QRegularExpression valor(QStringLiteral("^\\d+\\.\\d\\d$"));
        FUZZ_CHECK(fecha.match(e->evento.fecha).hasMatch(), que + e->evento.fecha);
        FUZZ_CHECK(valor.match(e->evento.valor).hasMatch(), que + e->evento.valor);
    }

    FUZZ_CHECK(DecodificarSaldos(datos).has_value() == (datos.size() >= 4 * kLineasPrepago), que);
    const std::optional<QString> historial = DecodificarHistorial(datos);
    FUZZ_CHECK(historial.has_value() == (datos.size() >= 2 * kRegistrosHistorial), que);
    if (historial) {
        FUZZ_CHECK(historial->startsWith(QStringLiteral("\r\n\r\n")), que);
        int llenas = 0;
        for (int k = 0; k < 5; ++k)
            llenas += static_cast<unsigned char>(datos.at(10 * k + 4)) != 255;
        FUZZ_CHECK(historial->count(QStringLiteral("  W.")) == llenas, que + *historial);
    }
    return 0;
}
