/*
 * Pure rules of the configuration window: a model's flags become the frames it shows, equipment
 * fields become the record stored after an address change, and a bitset records which day tables
 * and holiday months a read brought in.
 */
#include "config/window_rules.h"

#include "config/read_plans.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"

namespace quelvo::config {

namespace {

constexpr int kTextoEventosExtendidos = 522;
constexpr int kTextoEventosLineas = 536;
// Day table t's status text is this number plus t, as Faltan reads it.
constexpr int kTextoTablaDia = 499;

}  // namespace

Disposicion DisposicionModelo(int modelo)
{
    // Set before the model lookup, so an unknown index still gets this text and otherwise the
    // defaults.
    Disposicion d;
    d.textoEventosExtendidos = kTextoEventosExtendidos;
    const core::ModeloMedidor* m = core::ModeloPorIndice(modelo);
    if (!m)
        return d;
    d.eventosAntiguos = m->monofasico;
    // The first matching flag wins; a model with none of them keeps the Telon default.
    if (m->releUnico)
        d.derecho = FrenteDerecho::ReleUnico;
    else if (m->tresPorUno)
        d.derecho = FrenteDerecho::Reles3x1;
    else if (m->transformador)
        d.derecho = FrenteDerecho::Relaciones;
    d.centro = m->prepago ? FrenteCentro::Prepago : FrenteCentro::Curva;
    d.unidadDisplay = m->unidadDisplay;
    if (m->tresPorUno) {
        d.nombresLineas = true;
        d.textoEventosExtendidos = kTextoEventosLineas;
    }
    return d;
}

QString ConsejoLinea(const QString& nombre)
{
    // Example: "  L1" becomes " L1 ".
    return QChar(' ') + nombre.trimmed() + QChar(' ');
}

QString TituloLinea(const QString& nombre)
{
    return nombre.trimmed() + QStringLiteral(" :");
}

core::TipoEquipo FichaConDireccionNueva(const core::EquipoMostrado& e, int direccion)
{
    core::TipoEquipo f;
    f.IdEquipo = core::ValorEntero(e.IdEquipo);
    f.Descripcion = e.Descripcion.trimmed();
    f.Direccion = QString::number(direccion);
    f.Modelo = e.Modelo;
    f.Conexion = e.Conexion;
    // The port text is trimmed before its numeric value is taken.
    f.Puerto = static_cast<qint32>(core::ValorEntero(e.Puerto.trimmed()));
    f.IP = e.IP.trimmed();
    f.SetPort = e.SetPort;
    f.Telefono = e.Telefono;
    f.Cliente = e.Cliente.trimmed();
    f.Nombre = e.Nombre.trimmed();
    f.L1 = e.Lineas[0].trimmed();
    f.L2 = e.Lineas[1].trimmed();
    f.L3 = e.Lineas[2].trimmed();
    return f;
}

void TablasLeidas::MarcarTabla(int tabla)
{
    // Day table t is bit t; out-of-range numbers are ignored.
    if (tabla >= 0 && tabla < core::kNumTablasDia)
        leidas_.set(static_cast<size_t>(tabla));
}

void TablasLeidas::MarcarMes(int mes)
{
    // Month m sits after the day tables, at bit kNumTablasDia + m - 1; with eight tables, December
    // is bit 19.
    if (mes >= 1 && mes <= 12)
        leidas_.set(static_cast<size_t>(core::kNumTablasDia + mes - 1));
}

bool TablasLeidas::TablaLeida(int tabla) const
{
    // Out-of-range numbers read as not read.
    return tabla >= 0 && tabla < core::kNumTablasDia && leidas_.test(static_cast<size_t>(tabla));
}

bool TablasLeidas::MesLeido(int mes) const
{
    return mes >= 1 && mes <= 12 && leidas_.test(static_cast<size_t>(core::kNumTablasDia + mes - 1));
}

QStringList TablasLeidas::Faltan(const std::function<QString(int)>& textos) const
{
    QStringList faltan;
    for (int t = 0; t < core::kNumTablasDia; ++t)
        if (!TablaLeida(t))
            faltan << textos(kTextoTablaDia + t);
    for (int mes = 1; mes <= 12; ++mes)
        if (!MesLeido(mes))
            faltan << TextoFestivosMes(mes, textos);
    return faltan;
}

}  // namespace quelvo::config
