/*
 * Builds the per-node state records of an automatic run and turns them into text. EstadoComuReset
 * makes one record per tree node from the ticked boxes, and it may untick nodes in the tree it is
 * given. Texto, LineaNodo and Resumen render the records. A pending flag is true while that
 * quantity is still to read.
 */
#include "autoread/node_states.h"

#include "core/meter_kinds.h"
#include "core/program_state.h"

#include <algorithm>
#include <vector>

namespace quelvo::autoread {
namespace {

QString Banderas(const auto& pendientes)
{
    QString s;
    // A pending flag prints as '0': {true,false,true,true} gives "0100".
    for (bool p : pendientes)
        s += p ? QLatin1Char('0') : QLatin1Char('1');
    return s;
}

bool Alguna(const auto& banderas)
{
    return std::ranges::any_of(banderas, [](bool b) { return b; });
}

}  // namespace

QString EstadoLectura::Texto() const
{
    return clave + QLatin1Char('e') + QString::number(static_cast<int>(estado)) + QLatin1Char('c') +
           Banderas(curvaPendiente) + QLatin1Char('a') + Banderas(energiaPendiente);
}

bool EstadoLectura::NadaPendiente() const
{
    return !Alguna(curvaPendiente) && !Alguna(energiaPendiente);
}

bool DatosSolicitados::Alguno() const
{
    return Alguna(curvas) || Alguna(acumulados);
}

bool SinCurvasAutomaticas(int modelo)
{
    const core::ModeloMedidor* m = core::ModeloPorIndice(modelo);
    // An index with no known model counts as a meter whose curves are read.
    return m && m->tresPorUno;
}

QVector<EstadoLectura> EstadoComuReset(ArbolMedidores& arbol, const DatosSolicitados& datos)
{
    const bool algunaEnergia = Alguna(datos.acumulados);

    // Index 0, the root, keeps the default record: an empty key and Omitido.
    QVector<EstadoLectura> estados(arbol.Cuenta());
    for (int i = 1; i < arbol.Cuenta(); ++i) {
        const NodoArbol& n = arbol.Nodo(i);
        EstadoLectura& e = estados[i];
        e.clave = n.clave;
        e.datos = n.datos;
        const bool sinCurvas = SinCurvasAutomaticas(n.datos.modelo);
        // A 3x1 node keeps all four curve flags false, so it never waits for a curve.
        if (!sinCurvas)
            e.curvaPendiente = datos.curvas;
        e.energiaPendiente = datos.acumulados;
        // Nothing to read on such a meter without an energy.
        if (sinCurvas && !algunaEnergia)
            arbol.Marcar(i, false);
        const bool marcado = arbol.Nodo(i).marcado;
        // A ticked 8421 meter node still ends Omitido, because its line nodes are read instead.
        e.estado = marcado && !n.lineas() ? EstadoNodo::NoProcesado : EstadoNodo::Omitido;
    }
    return estados;
}

QString LineaNodo(EstadoNodo estado)
{
    switch (estado) {
    case EstadoNodo::Completo: return QStringLiteral("Lectura COMPLETA");
    case EstadoNodo::Incompleto: return QStringLiteral("Lectura INCOMPLETA");
    case EstadoNodo::SinConexion: return QStringLiteral("Conexión FAIL");
    case EstadoNodo::SinRespuesta: return QStringLiteral("Conexión con Dispositivo FAIL");
    case EstadoNodo::ModeloIncorrecto: return QStringLiteral("Conexión con Dispositivo FAIL, modelo incorrecto");
    case EstadoNodo::SinFicha: return QStringLiteral("Conexión con Dispositivo FAIL, B.D. Error");
    case EstadoNodo::NoProcesado:
    case EstadoNodo::Omitido: break;
    }
    // NoProcesado, Omitido and any value outside the enumerators give an empty line.
    return {};
}

QString Resumen(const ArbolMedidores& arbol, const QVector<EstadoLectura>& estados)
{
    struct Grupo {
        QString titulo;
        std::vector<EstadoNodo> estados;
        QString lista;
    };
    Grupo grupos[] = {
        {QStringLiteral("Equipos procesados CORRECTAMENTE:"), {EstadoNodo::Completo}, {}},
        {QStringLiteral("Equipos procesados INCOMPLETOS:"), {EstadoNodo::Incompleto}, {}},
        {QStringLiteral("Equipos no procesados:"), {EstadoNodo::NoProcesado}, {}},
        {QStringLiteral("Equipos MAL CONFIGURADOS:"), {EstadoNodo::ModeloIncorrecto, EstadoNodo::SinFicha}, {}},
        {QStringLiteral("Equipos Error lectura:"), {EstadoNodo::SinRespuesta}, {}},
        {QStringLiteral("Equipos Error conexión:"), {EstadoNodo::SinConexion}, {}},
    };
    // The loop is bounded by both sizes, so a shorter states vector is never read past its end.
    // The root at index 0 is never listed.
    for (int i = 1; i < arbol.Cuenta() && i < estados.size(); ++i)
        for (Grupo& g : grupos)
            for (EstadoNodo e : g.estados)
                if (estados[i].estado == e)
                    g.lista += arbol.Nodo(i).texto + QLatin1Char(',');
    QString resumen;
    for (const Grupo& g : grupos)
        if (!g.lista.isEmpty())
            resumen += g.titulo + QLatin1Char(' ') + g.lista + core::kSaltoLinea;
    return resumen;
}

}  // namespace quelvo::autoread
