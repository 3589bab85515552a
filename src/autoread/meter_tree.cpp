/*
 * Builds the meter tree as one flat vector, spreads ticks through it and runs the two queries that
 * fill the client list and the tree. Index 0 is the root and each meter follows in load order. The
 * three lines of an 8421 3x1 meter come straight after their meter, and their padre points back to
 * it. Every tick rule walks that vector by index. TextoClave writes the keys, and LeerClave
 * accepts only what TextoClave would write.
 */
#include "autoread/meter_tree.h"

#include "core/meter_kinds.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quelvo::autoread {

QString TextoClave(const ClaveNodo& c)
{
    return QStringLiteral("Eq%1Mo%2En%3")
        .arg(c.idEquipo, 4, 10, QChar('0'))
        .arg(c.modelo, 2, 10, QChar('0'))
        .arg(c.linea, 2, 10, QChar('0'));
}

std::optional<ClaveNodo> LeerClave(const QString& clave)
{
    // The pattern is looser than the writer: "Eq12Mo5En3" matches here but is rejected below,
    // because TextoClave would write it padded.
    static const QRegularExpression forma(QStringLiteral("^Eq(-?\\d+)Mo(-?\\d+)En(-?\\d+)$"));
    const QRegularExpressionMatch m = forma.match(clave);
    if (!m.hasMatch())
        return std::nullopt;
    ClaveNodo c;
    bool ok[3] = {};
    c.idEquipo = m.captured(1).toLongLong(&ok[0]);
    c.modelo = m.captured(2).toInt(&ok[1]);
    c.linea = m.captured(3).toInt(&ok[2]);
    // Only a key that reads back whole, as TextoClave writes it, names a node: any
    // id of the record field (19 digits and a sign at most), any model and line
    // the record holds, no number cut short.
    if (!ok[0] || !ok[1] || !ok[2] || TextoClave(c) != clave)
        return std::nullopt;
    return c;
}

bool NodoArbol::lineas() const
{
    // Only the meter node of an 8421 meter counts: its line nodes have linea 1..3, and the root is
    // excluded by its padre.
    return !raiz() && datos.linea == kLineaEquipo && core::EsModelo(datos.modelo, core::Modelo::TresPorUno8421);
}

void ArbolMedidores::Cargar(const QString& cliente, const QVector<core::TipoEquipo>& equipos)
{
    nodos_.clear();
    NodoArbol raiz;
    raiz.clave = kClaveRaiz;
    raiz.texto = cliente;
    nodos_.push_back(raiz);
    for (const core::TipoEquipo& e : equipos) {
        NodoArbol n;
        n.datos = {e.IdEquipo, e.Modelo, kLineaEquipo};
        n.clave = TextoClave(n.datos);
        n.texto = e.Descripcion.trimmed();
        n.padre = 0;
        // This is the index the meter node is about to get, so its three lines can point back to
        // it as padre.
        const int indiceEquipo = Cuenta();
        nodos_.push_back(n);
        if (!n.lineas())
            continue;
        const QString nombres[] = {e.L1, e.L2, e.L3};
        for (int l = 1; l <= 3; ++l) {
            NodoArbol linea;
            linea.datos = {e.IdEquipo, e.Modelo, l};
            linea.clave = TextoClave(linea.datos);
            linea.texto = e.Descripcion.trimmed() + QLatin1Char(' ') + nombres[l - 1].trimmed();
            linea.padre = indiceEquipo;
            nodos_.push_back(linea);
        }
    }
}

int ArbolMedidores::Indice(const QString& clave) const
{
    // A linear search that returns the first match. An unknown key gives -1.
    for (int i = 0; i < Cuenta(); ++i)
        if (nodos_[i].clave == clave)
            return i;
    return -1;
}

void ArbolMedidores::Marcar(int indice, bool marcado)
{
    if (indice >= 0 && indice < Cuenta())
        nodos_[indice].marcado = marcado;
}

void ArbolMedidores::MarcarUsuario(int indice, bool marcado)
{
    if (indice < 0 || indice >= Cuenta())
        return;
    NodoArbol& n = nodos_[indice];
    n.marcado = marcado;
    // The root sets every node, itself included, so no root adjustment follows.
    if (n.raiz()) {
        for (NodoArbol& otro : nodos_)
            otro.marcado = marcado;
        return;
    }
    if (n.lineas()) {
        for (NodoArbol& hijo : nodos_)
            if (hijo.padre == indice)
                hijo.marcado = marcado;
    } else if (n.padre > 0) {
        bool alguna = false;
        for (const NodoArbol& hermano : nodos_)
            alguna = alguna || (hermano.padre == n.padre && hermano.marcado);
        nodos_[n.padre].marcado = alguna;
    }
    AjustarRaiz();
}

void ArbolMedidores::AjustarRaiz()
{
    bool alguno = false;
    for (int i = 1; i < Cuenta(); ++i)
        alguno = alguno || nodos_[i].marcado;
    // With only the root present the loop is empty, so the root ends unticked.
    nodos_[0].marcado = alguno;
}

std::optional<QStringList> ClientesEquipos(QSqlDatabase db, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Grouping by client makes each name appear once.
    if (!q.exec(QStringLiteral("SELECT cliente FROM equipos GROUP BY cliente ORDER BY CLIENTE;"))) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    QStringList clientes;
    while (q.next())
        clientes << q.value(0).toString();
    return clientes;
}

std::optional<QVector<core::TipoEquipo>> EquiposDelCliente(QSqlDatabase db, const QString& cliente, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT IdEquipo, DESCRIPCION, CONEXION, TELEFONO, IP, MODELO, L1, L2, L3 FROM equipos "
                             "WHERE CLIENTE=? ORDER BY CONEXION, TELEFONO, IP, DESCRIPCION;"));
    // The name is bound, not put into the SQL text, so it is matched exactly as given.
    q.addBindValue(cliente);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    QVector<core::TipoEquipo> equipos;
    while (q.next()) {
        core::TipoEquipo e;
        e.IdEquipo = q.value(0).toLongLong();
        e.Descripcion = q.value(1).toString();
        e.Conexion = q.value(2).toInt();
        e.Telefono = q.value(3).toString();
        e.IP = q.value(4).toString();
        e.Modelo = q.value(5).toInt();
        e.L1 = q.value(6).toString();
        e.L2 = q.value(7).toString();
        e.L3 = q.value(8).toString();
        // The query does not select the client, so the name the caller passed is copied in.
        e.Cliente = cliente;
        equipos.push_back(e);
    }
    return equipos;
}

}  // namespace quelvo::autoread
