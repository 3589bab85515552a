#pragma once
// The meter tree of the automatic reading: one client's meters under a root
// node, the three lines of each 3x1 meter (model index 5) under their meter,
// the node keys, how a tick spreads through the tree, and the two queries that
// fill the client list and the tree. Plain data: the window draws it.
//
// A node key reads "Eq", the record id (four digits at least, more when the id
// needs them), "Mo", the model index (two digits), "En" and the line (two
// digits, 00 for a whole meter): "Eq0012Mo05En03". Keys are read from their end,
// so ids of any size stay apart, and read back whole: a text that TextoClave
// would not write is no key.
#include "core/database.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace quelvo::autoread {

inline const QString kClaveRaiz = QStringLiteral("T");
inline constexpr int kLineaEquipo = 0;  // a whole meter; lines are 1..3

struct ClaveNodo {
    qint64 idEquipo = 0;
    int modelo = 0;
    int linea = kLineaEquipo;
    bool operator==(const ClaveNodo&) const = default;
};

QString TextoClave(const ClaveNodo& clave);
// The fields of a meter or line key; nullopt for the root or any other text.
std::optional<ClaveNodo> LeerClave(const QString& clave);

struct NodoArbol {
    QString clave;
    QString texto;
    ClaveNodo datos;        // empty for the root
    int padre = -1;         // index of the parent node; -1 for the root
    bool marcado = false;
    bool raiz() const { return padre < 0; }
    bool lineas() const;    // a meter node of model index 5 (its lines carry the reading)
};

class ArbolMedidores {
public:
    // The root (the client) and, in the given order, each record's node with the
    // three line nodes of a model-index-5 meter ("description L1name").
    void Cargar(const QString& cliente, const QVector<core::TipoEquipo>& equipos);
    void Vaciar() { nodos_.clear(); }

    const QVector<NodoArbol>& Nodos() const { return nodos_; }
    const NodoArbol& Nodo(int i) const { return nodos_[i]; }
    int Cuenta() const { return static_cast<int>(nodos_.size()); }
    bool Vacio() const { return nodos_.isEmpty(); }
    bool SoloRaiz() const { return nodos_.size() == 1; }
    int Indice(const QString& clave) const;

    // A tick set or cleared by the user, spread: the root to every node; a 3x1
    // meter to its lines; a line to its meter (ticked while one line is); then
    // the root ticked while any other node is.
    void MarcarUsuario(int indice, bool marcado);
    // A tick set by the program: nothing spreads.
    void Marcar(int indice, bool marcado);
    bool RaizMarcada() const { return !nodos_.isEmpty() && nodos_[0].marcado; }

private:
    void AjustarRaiz();
    QVector<NodoArbol> nodos_;
};

// The clients of the records, grouped and sorted by name; nullopt when the query
// failed (`error` gets the database's words).
std::optional<QStringList> ClientesEquipos(QSqlDatabase db, QString* error = nullptr);

// The records of one client, for the tree: id, description, connection kind,
// phone, address, model and the line names, ordered by connection kind, phone,
// address and description so that meters sharing a link stand together. The
// client's name is a bound value. nullopt when the query failed.
std::optional<QVector<core::TipoEquipo>> EquiposDelCliente(QSqlDatabase db, const QString& cliente,
                                                           QString* error = nullptr);

}  // namespace quelvo::autoread
