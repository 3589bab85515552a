// The meter tree: node keys of any record id, the nodes of a client's records,
// how ticks spread, the two queries (the client's name bound, never spliced),
// the node states at a run's start and the summary.
#include "autoread/meter_tree.h"
#include "autoread/node_states.h"

#include "core/meter_kinds.h"
#include "support/fixtures/test_database.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quelvo;
using namespace quelvo::autoread;

namespace {

// Builds a record with padded text. The description " A " and the line name "Norte " come back
// trimmed in the node texts. The model is stored as the index IndiceModelo gives.
core::TipoEquipo Ficha(qint64 id, const QString& descripcion, core::Modelo modelo)
{
    core::TipoEquipo e;
    e.IdEquipo = id;
    e.Descripcion = descripcion;
    e.Modelo = core::IndiceModelo(modelo);
    e.L1 = QStringLiteral("Norte ");
    e.L2 = QStringLiteral("Sur");
    e.L3 = QStringLiteral("Este");
    return e;
}

// Root, meter A (model 2), 3x1 meter B with its three lines, meter C (model 6).
ArbolMedidores ArbolPrueba()
{
    // The keys show the model indexes the three models map to: 2, 5 and 6.
    ArbolMedidores a;
    a.Cargar(QStringLiteral("Cliente"), {Ficha(12, QStringLiteral(" A "), core::Modelo::Trifasico8423),
                                         Ficha(13, QStringLiteral("B"), core::Modelo::TresPorUno8421),
                                         Ficha(14, QStringLiteral("C"), core::Modelo::Transformador917)});
    return a;
}

// One character per node in the tree's storage order: 'x' for ticked, '.' otherwise.
QString Marcas(const ArbolMedidores& a)
{
    QString s;
    for (const NodoArbol& n : a.Nodos())
        s += n.marcado ? QLatin1Char('x') : QLatin1Char('.');
    return s;
}

}  // namespace

TEST(ClaveNodo, KeysOfEveryRecordIdReadBackWhole)
{
    // TextoClave pads the id to at least four digits, with a leading minus counted in that width,
    // so -7 becomes "-007". The model and line take two digits each. LeerClave must give back
    // exactly the key it was written from. The second loop shows it rejects any text TextoClave
    // would not write: unpadded or over-padded numbers, a plus sign, "-0007", a three-digit line,
    // and ids past the 64-bit range, such as max plus one.
    const struct {
        ClaveNodo clave;
        QString texto;
    } casos[] = {
        {{12, 5, 0}, QStringLiteral("Eq0012Mo05En00")},
        {{12, 5, 3}, QStringLiteral("Eq0012Mo05En03")},
        {{9999, 2, 0}, QStringLiteral("Eq9999Mo02En00")},
        // Ids beyond four digits widen the key and stay apart from each other.
        {{10000, 2, 0}, QStringLiteral("Eq10000Mo02En00")},
        {{123456789, 5, 2}, QStringLiteral("Eq123456789Mo05En02")},
        // Every id the record field holds, 19 digits and a sign included.
        {{1234567890123456789, 3, 0}, QStringLiteral("Eq1234567890123456789Mo03En00")},
        {{std::numeric_limits<qint64>::max(), 5, 1}, QStringLiteral("Eq9223372036854775807Mo05En01")},
        {{-7, 1, 0}, QStringLiteral("Eq-007Mo01En00")},
        {{std::numeric_limits<qint64>::min(), 1, 0}, QStringLiteral("Eq-9223372036854775808Mo01En00")},
        // A model index out of the table, as a record may hold one.
        {{12, -5, 0}, QStringLiteral("Eq0012Mo-5En00")},
        {{12, 123, 0}, QStringLiteral("Eq0012Mo123En00")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(TextoClave(c.clave), c.texto);
        const std::optional<ClaveNodo> leida = LeerClave(c.texto);
        ASSERT_TRUE(leida);
        // Reading the text back gives the same id, model and line, even at both ends of qint64.
        EXPECT_EQ(*leida, c.clave);
    }
    // Texts no key is written as: too short, cut or padded numbers, an id beyond
    // the field (20 digits), signs where none is written.
    for (const QString& malo :
         {QStringLiteral("T"), QStringLiteral("Eq12Mo05En00"), QStringLiteral("Eq0012Mo5En00"),
          QStringLiteral("Eq0012Mo05En00x"), QString(), QStringLiteral("Eq00012Mo05En00"),
          QStringLiteral("Eq12345678901234567890Mo05En00"), QStringLiteral("Eq9223372036854775808Mo05En00"),
          QStringLiteral("Eq+012Mo05En00"), QStringLiteral("Eq-0007Mo05En00"), QStringLiteral("Eq0012Mo-05En00"),
          QStringLiteral("Eq0012Mo05En003"), QStringLiteral("Eq0012Mo99999999999En00")})
        EXPECT_FALSE(LeerClave(malo)) << malo.toStdString();
}

TEST(ArbolMedidores, NodesOfAClientWithTheLinesOf3x1Meters)
{
    const ArbolMedidores a = ArbolPrueba();
    // Seven nodes: the root, A, B with its three lines, and C.
    ASSERT_EQ(a.Cuenta(), 7);
    EXPECT_TRUE(a.Nodo(0).raiz());
    // The root's key is "T" and its text is the client's name.
    EXPECT_EQ(a.Nodo(0).clave, QStringLiteral("T"));
    EXPECT_EQ(a.Nodo(0).texto, QStringLiteral("Cliente"));
    const QStringList claves = {QStringLiteral("Eq0012Mo02En00"), QStringLiteral("Eq0013Mo05En00"),
                                QStringLiteral("Eq0013Mo05En01"), QStringLiteral("Eq0013Mo05En02"),
                                QStringLiteral("Eq0013Mo05En03"), QStringLiteral("Eq0014Mo06En00")};
    for (int i = 1; i < a.Cuenta(); ++i)
        EXPECT_EQ(a.Nodo(i).clave, claves[i - 1]);
    EXPECT_EQ(a.Nodo(1).texto, QStringLiteral("A"));
    // A line's text is its meter's description followed by the trimmed line name.
    EXPECT_EQ(a.Nodo(3).texto, QStringLiteral("B Norte"));
    EXPECT_EQ(a.Nodo(5).texto, QStringLiteral("B Este"));
    // Line nodes point at their meter's index as parent. Only the 3x1 meter reports lines.
    EXPECT_EQ(a.Nodo(3).padre, 2);
    EXPECT_TRUE(a.Nodo(2).lineas());
    EXPECT_FALSE(a.Nodo(1).lineas());
    EXPECT_EQ(a.Indice(QStringLiteral("Eq0014Mo06En00")), 6);

    ArbolMedidores vacio;
    vacio.Cargar(QStringLiteral("Nadie"), {});
    // A client with no records gives a tree holding only the root.
    EXPECT_TRUE(vacio.SoloRaiz());
}

TEST(ArbolMedidores, TicksSpreadAsTheUserExpects)
{
    // Steps on the tree of ArbolPrueba; marks read root, A, B, B1, B2, B3, C.
    const struct {
        // Each case starts from a fresh tree and applies its ticks in order. For example, ticking
        // index 4 (B's second line) ticks B and the root, which reads "x.x.x..".
        const char* paso;
        std::vector<std::pair<int, bool>> marcas;
        QString esperado;
    } casos[] = {
        {"ticking the root ticks every node", {{0, true}}, QStringLiteral("xxxxxxx")},
        {"unticking the root unticks every node", {{0, true}, {0, false}}, QStringLiteral(".......")},
        {"ticking any node ticks the root", {{6, true}}, QStringLiteral("x.....x")},
        {"a 3x1 meter ticks its three lines", {{2, true}}, QStringLiteral("x.xxxx.")},
        {"one line ticks its meter", {{4, true}}, QStringLiteral("x.x.x..")},
        {"unticking the last line unticks its meter and the root",
         {{3, true}, {5, true}, {3, false}, {5, false}},
         QStringLiteral(".......")},
        {"a line unticked while another stays", {{2, true}, {4, false}}, QStringLiteral("x.xx.x.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.paso);
        ArbolMedidores a = ArbolPrueba();
        for (const auto& [i, m] : c.marcas)
            a.MarcarUsuario(i, m);
        EXPECT_EQ(Marcas(a), c.esperado);
    }
    ArbolMedidores a = ArbolPrueba();
    // Marcar sets a single node and leaves every other node as it was.
    a.Marcar(4, true);  // the program's own tick spreads nothing
    EXPECT_EQ(Marcas(a), QStringLiteral("....x.."));
}

TEST(ConsultasArbol, ClientNamesAreBoundValues)
{
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    // The name holds quotes and an SQL statement. If it were spliced into the query text, it would
    // break the query or delete rows.
    const QString raro = QStringLiteral("O'Brien'; DELETE FROM equipos; --");
    for (const auto& [descripcion, cliente, conexion, ip] :
         std::vector<std::tuple<QString, QString, int, QString>>{{QStringLiteral("Z red"), raro, 2, QStringLiteral("10.0.0.2")},
                                                                 {QStringLiteral("A serie"), raro, 1, QString()},
                                                                 {QStringLiteral("B red"), raro, 2, QStringLiteral("10.0.0.1")},
                                                                 {QStringLiteral("Otro"), QStringLiteral("Ana"), 1, QString()}}) {
        core::TipoEquipo e = test::BaseDatosPrueba::equipo(descripcion);
        e.Cliente = cliente;
        e.Conexion = conexion;
        e.IP = ip;
        // Three records share the odd client. The fourth belongs to "Ana", which sorts first in
        // the client list.
        ASSERT_NE(bd.anadirEquipo(e), 0);
    }
    const std::optional<QStringList> clientes = ClientesEquipos(bd.db());
    ASSERT_TRUE(clientes);
    EXPECT_EQ(*clientes, (QStringList{QStringLiteral("Ana"), raro}));

    QString error;
    const auto equipos = EquiposDelCliente(bd.db(), raro, &error);
    ASSERT_TRUE(equipos) << error.toStdString();
    // Only the odd client's three records come back, so the bound name matched exactly.
    ASSERT_EQ(equipos->size(), 3);
    // Ordered by connection kind, then phone, address and description.
    EXPECT_EQ((*equipos)[0].Descripcion.trimmed(), QStringLiteral("A serie"));
    EXPECT_EQ((*equipos)[1].Descripcion.trimmed(), QStringLiteral("B red"));
    EXPECT_EQ((*equipos)[2].Descripcion.trimmed(), QStringLiteral("Z red"));
    // All four rows remain, so the name was never run as SQL.
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT COUNT(*) FROM equipos")).toInt(), 4);
}

TEST(EstadosNodo, StatesAtTheStartOfARun)
{
    ArbolMedidores a = ArbolPrueba();
    // Ticks A and B's first and third lines. Through spreading, B and the root are ticked too.
    a.MarcarUsuario(1, true);
    a.MarcarUsuario(3, true);
    a.MarcarUsuario(5, true);
    DatosSolicitados d;
    d.acumulados = {true, false, false, true, false, false};
    d.curvas = {false, true, false, false};
    const QVector<EstadoLectura> e = EstadoComuReset(a, d);
    ASSERT_EQ(e.size(), 7);
    // The text is the key, then 'e' and a state digit, 'c' with four curve digits and 'a' with six
    // accumulated digits. A requested item shows 0 and the rest show 1: curvas
    // {false,true,false,false} gives c1011. A ticked node starts at e0.
    EXPECT_EQ(e[1].Texto(), QStringLiteral("Eq0012Mo02En00e0c1011a011011"));
    // The meter node of a 3x1 meter is skipped; its lines read no curve.
    EXPECT_EQ(e[2].Texto(), QStringLiteral("Eq0013Mo05En00e9c1111a011011"));
    EXPECT_EQ(e[3].Texto(), QStringLiteral("Eq0013Mo05En01e0c1111a011011"));
    EXPECT_EQ(e[4].Texto(), QStringLiteral("Eq0013Mo05En02e9c1111a011011"));
    EXPECT_EQ(e[6].Texto(), QStringLiteral("Eq0014Mo06En00e9c1011a011011"));

    // Only curves asked for: the 3x1 nodes are unticked and skipped.
    ArbolMedidores b = ArbolPrueba();
    // Ticking the root ticks every node, but with only a curve asked for, the 3x1 nodes have
    // nothing to read.
    b.MarcarUsuario(0, true);
    DatosSolicitados soloCurvas;
    soloCurvas.curvas[0] = true;
    const QVector<EstadoLectura> f = EstadoComuReset(b, soloCurvas);
    for (int i : {2, 3, 4, 5}) {
        EXPECT_FALSE(b.Nodo(i).marcado) << i;
        EXPECT_EQ(f[i].estado, EstadoNodo::Omitido) << i;
    }
    // A is left to read: curve 0 asked gives c0111, and no accumulated data gives a111111.
    EXPECT_EQ(f[1].Texto(), QStringLiteral("Eq0012Mo02En00e0c0111a111111"));
}

// Both 3x1 models alike: no curve to read; unticked when no energy is asked for.
TEST(EstadosNodo, No3x1ModelGetsACurveToRead)
{
    // Tree: root, A, D, B and B's three lines, seven nodes. D's model adds no line nodes.
    const auto arbol = [] {
        ArbolMedidores a;
        a.Cargar(QStringLiteral("Cliente"), {Ficha(12, QStringLiteral("A"), core::Modelo::Trifasico8423),
                                             Ficha(15, QStringLiteral("D"), core::Modelo::TresPorUno8422),
                                             Ficha(13, QStringLiteral("B"), core::Modelo::TresPorUno8421)});
        a.MarcarUsuario(0, true);
        return a;
    };
    DatosSolicitados conEnergia;
    conEnergia.curvas = {true, false, true, true};
    conEnergia.acumulados[2] = true;
    ArbolMedidores a = arbol();
    const QVector<EstadoLectura> e = EstadoComuReset(a, conEnergia);
    ASSERT_EQ(e.size(), 7);
    // curvas {true,false,true,true} gives A c0100. Accumulated item 2 gives a110111.
    EXPECT_EQ(e[1].Texto(), QStringLiteral("Eq0012Mo02En00e0c0100a110111"));
    // D still reads no curve, c1111, although energy is asked for.
    EXPECT_EQ(e[2].Texto(), QStringLiteral("Eq0015Mo04En00e0c1111a110111"));
    EXPECT_EQ(e[4].Texto(), QStringLiteral("Eq0013Mo05En01e0c1111a110111"));

    DatosSolicitados soloCurvas;
    soloCurvas.curvas[0] = true;
    ArbolMedidores b = arbol();
    const QVector<EstadoLectura> f = EstadoComuReset(b, soloCurvas);
    // With no energy asked for, both 3x1 meters and B's lines are unticked. Only the root and A
    // stay ticked.
    EXPECT_EQ(Marcas(b), QStringLiteral("xx....."));
    EXPECT_EQ(f[1].estado, EstadoNodo::NoProcesado);
    for (int i = 2; i < b.Cuenta(); ++i)
        EXPECT_EQ(f[i].estado, EstadoNodo::Omitido) << i;
    // D is skipped and reads neither curves nor accumulated data.
    EXPECT_EQ(f[2].Texto(), QStringLiteral("Eq0015Mo04En00e9c1111a111111"));
}

TEST(EstadosNodo, SummaryGroupsNodesByState)
{
    ArbolMedidores a = ArbolPrueba();
    QVector<EstadoLectura> e(a.Cuenta());
    const EstadoNodo estados[] = {EstadoNodo::Omitido, EstadoNodo::Completo, EstadoNodo::Omitido,
                                  EstadoNodo::SinConexion, EstadoNodo::NoProcesado, EstadoNodo::SinFicha,
                                  EstadoNodo::Completo};
    for (int i = 0; i < a.Cuenta(); ++i)
        e[i].estado = estados[i];
    // Names are grouped by state, each followed by a comma. Lines end in CRLF: completed A and C;
    // B Sur not processed; SinFicha listed as badly configured (B Este); SinConexion as a
    // connection error (B Norte). Skipped nodes, the root and B's meter node here, are not listed.
    EXPECT_EQ(Resumen(a, e), QStringLiteral("Equipos procesados CORRECTAMENTE: A,C,\r\n"
                                            "Equipos no procesados: B Sur,\r\n"
                                            "Equipos MAL CONFIGURADOS: B Este,\r\n"
                                            "Equipos Error conexión: B Norte,\r\n"));
    e[1].estado = e[6].estado = EstadoNodo::Omitido;
    e[3].estado = e[4].estado = e[5].estado = EstadoNodo::Omitido;
    // When every node is skipped, the summary is empty.
    EXPECT_EQ(Resumen(a, e), QString());

    const struct {
        EstadoNodo estado;
        const char* linea;
    } lineas[] = {
        {EstadoNodo::Completo, "Lectura COMPLETA"},
        {EstadoNodo::Incompleto, "Lectura INCOMPLETA"},
        {EstadoNodo::SinConexion, "Conexión FAIL"},
        {EstadoNodo::SinRespuesta, "Conexión con Dispositivo FAIL"},
        {EstadoNodo::ModeloIncorrecto, "Conexión con Dispositivo FAIL, modelo incorrecto"},
        {EstadoNodo::SinFicha, "Conexión con Dispositivo FAIL, B.D. Error"},
        {EstadoNodo::NoProcesado, ""},
    };
    // Each state maps to its log line. NoProcesado writes nothing.
    for (const auto& l : lineas)
        EXPECT_EQ(LineaNodo(l.estado), QString::fromUtf8(l.linea));
}
