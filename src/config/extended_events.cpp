/*
 * Builds the register tables for the extended events, laid out as classes by lines, and decodes
 * their answers. Each clear plan writes 0 to the first register of each event it names, followed
 * by the read of every class and line. A read carries the answer id 10 * class + line, which
 * DecodificarEvento splits back. It returns the event under the index class + kClasesEventos *
 * line, the index PlanBorrarEvento also takes.
 */
#include "config/extended_events.h"

#include "comms/modbus_codec.h"

namespace quelvo::config {

namespace {

constexpr int kDivisorTension = 10;

QString estadoLinea(const TextosMagnitud& magnitudes, int clase, int linea)
{
    return magnitudes[static_cast<size_t>(clase)] + QStringLiteral(" L") + QString::number(linea + 1);
}

comms::FilaPeticion filaBorrado(int clase, int linea, const QString& estado)
{
    return comms::FilaEscritura(RegistroEvento(clase, linea), comms::EnteroABytes(0), comms::kIdRespuestaSinDatos,
                                estado);
}

PlanProgramacion conLectura(comms::TablaPeticiones escrituras, const TextosMagnitud& magnitudes)
{
    PlanProgramacion plan;
    plan.escrituras = std::move(escrituras);
    plan.lectura = TablaLecturaEventos(magnitudes);
    return plan;
}

}  // namespace

int RegistroEvento(int clase, int linea)
{
    return kBaseEventos[static_cast<size_t>(clase)] + kSaltoLineaEventos * linea;
}

comms::TablaPeticiones TablaLecturaEventos(const TextosMagnitud& magnitudes)
{
    comms::TablaPeticiones tabla;
    for (int clase = 0; clase < kClasesEventos; ++clase)
        for (int linea = 0; linea < kLineasEventos; ++linea)
            tabla.push_back(comms::FilaLectura(RegistroEvento(clase, linea), kRegistrosEvento, 10 * clase + linea,
                                               estadoLinea(magnitudes, clase, linea)));
    return tabla;
}

PlanProgramacion PlanBorrarEvento(int indice, const TextosMagnitud& magnitudes)
{
    // The index runs class first: indice = class + kClasesEventos * line, the same index
    // DecodificarEvento returns.
    const int clase = indice % kClasesEventos;
    const int linea = indice / kClasesEventos;
    return conLectura({filaBorrado(clase, linea, magnitudes[static_cast<size_t>(clase)])}, magnitudes);
}

PlanProgramacion PlanBorrarLinea(int linea, const TextosMagnitud& magnitudes)
{
    comms::TablaPeticiones filas;
    for (int clase = 0; clase < kClasesEventos; ++clase)
        filas.push_back(filaBorrado(clase, linea, magnitudes[static_cast<size_t>(clase)]));
    return conLectura(std::move(filas), magnitudes);
}

PlanProgramacion PlanBorrarEventos(const TextosMagnitud& magnitudes)
{
    // The full clear labels each row with its line; the single and the line clears use the bare
    // magnitude text.
    comms::TablaPeticiones filas;
    for (int clase = 0; clase < kClasesEventos; ++clase)
        for (int linea = 0; linea < kLineasEventos; ++linea)
            filas.push_back(filaBorrado(clase, linea, estadoLinea(magnitudes, clase, linea)));
    return conLectura(std::move(filas), magnitudes);
}

std::optional<EventoAmpliado> DecodificarEvento(int IdRespuesta, const QByteArray& datos,
                                                const EscalaEventos& escala)
{
    const int clase = IdRespuesta / 10;
    const int linea = IdRespuesta % 10;
    if (IdRespuesta < 0 || clase >= kClasesEventos || linea >= kLineasEventos)
        return std::nullopt;
    // Class 0 is decoded with divisor 10 and ratio 1; every other class uses the divisor and ratio
    // of the given scale.
    const std::optional<Evento> e = clase == 0 ? DecodificarDemanda(datos, kDivisorTension, 1)
                                               : DecodificarDemanda(datos, escala.divisor, escala.relacion);
    if (!e)
        return std::nullopt;
    return EventoAmpliado{kClasesEventos * linea + clase, *e};
}

}  // namespace quelvo::config
