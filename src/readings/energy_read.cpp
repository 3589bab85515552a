/*
 * Builds the request tables of an energy read and takes their answers into a LecturaEnergias. The
 * model check goes first. For models that need it, the ratio row comes next, and then the thirteen
 * block rows of one magnitude and line. Decodificar sorts each answer by its tag. Blocks are
 * multiplied by the relacion held when they arrive, so the ratio must be decoded before them.
 */
#include "readings/energy_read.h"

#include "core/language.h"
#include "core/meter_kinds.h"

namespace quelvo::readings {

comms::TablaPeticiones TablaModeloEnergias()
{
    return {comms::FilaLectura(kRegistroModelo, kRegistrosModelo, kIdRespuestaModelo, core::TextoIdioma(279))};
}

int LineaDeLectura(int modelo, int lineaElegida)
{
    const core::ModeloMedidor* m = core::ModeloPorIndice(modelo);
    // An unknown model index counts as a whole meter.
    if (!m || !m->tresPorUno)
        return kEquipoCompleto;
    // A line outside 0..2, such as -1 when no line is chosen, falls back to L1.
    return lineaElegida >= 0 && lineaElegida < kLineas3x1 ? lineaElegida : 0;
}

QString TextoFilaEnergia(const QString& textoLinea, const QString& textoMagnitud, int mes)
{
    QString s = core::TextoIdioma(375) + QLatin1Char(' ');
    // With an empty line text no extra blank is added, so a whole meter reads "L375 magnitude L163
    // period".
    if (!textoLinea.isEmpty())
        s += textoLinea + QLatin1Char(' ');
    s += textoMagnitud + QLatin1Char(' ') + core::TextoIdioma(163) + QLatin1Char(' ');
    s += mes == 0 ? core::TextoIdioma(150) : QString::number(mes);
    return s;
}

comms::TablaPeticiones TablaEnergias(int magnitud, int linea, const QString& textoLinea,
                                     const QString& textoMagnitud)
{
    comms::TablaPeticiones tabla;
    // Row order is month 0 first, so the current period is asked before the closures.
    for (int mes = 0; mes < kMesesEnergia; ++mes)
        tabla.push_back(comms::FilaLectura(RegistroBloqueEnergia(magnitud, linea, mes), kRegistrosBloqueEnergia,
                                           IdRespuestaBloqueEnergia(mes),
                                           TextoFilaEnergia(textoLinea, textoMagnitud, mes)));
    return tabla;
}

std::optional<comms::FilaPeticion> FilaRelacionEnergias(int modelo)
{
    const core::ModeloMedidor* m = core::ModeloPorIndice(modelo);
    // An unknown model index reads no ratio either.
    if (!m || !m->relacionEnergias)
        return std::nullopt;
    return comms::FilaLectura(kRegistroRelacion, 1, kIdRespuestaRelacion);
}

bool LecturaEnergias::Decodificar(int IdRespuesta, const QByteArray& datos)
{
    if (IdRespuesta == kIdRespuestaModelo || IdRespuesta == kIdRespuestaRelacion) {
        // The model and ratio answers take only their first register. An answer under two bytes
        // marks the read incomplete.
        const std::optional<quint16> v = PrimerRegistro(datos);
        if (!v) {
            incompleta = true;
            return false;
        }
        if (IdRespuesta == kIdRespuestaModelo) {
            modelo = v;
        } else {
            relacionLeida = v;
            // A ratio register of 0 becomes 1 here, while relacionLeida keeps the raw 0.
            relacion = RelacionEnergias(*v);
        }
        return true;
    }
    const std::optional<int> mes = MesDeIdRespuesta(IdRespuesta);
    // A tag outside 201..213 is refused without marking the read incomplete.
    if (!mes)
        return false;
    const BloqueEnergia bloque = DecodificarBloqueEnergia(datos);
    // Values present in a short block are still written before the read is marked incomplete.
    AnotarBloque(filas, *mes, bloque, relacion);
    if (!bloque.completo())
        incompleta = true;
    return bloque.completo();
}

}  // namespace quelvo::readings
