// Arming an automatic run: the activation time as typed, node keys, a client's
// tree with the user's ticks, the configuration check, the states at a run's
// start and the switch with its waiting tick.
// Asserts: an activation text that is taken names that very instant (it formats
// back to itself); every node key reads back whole to its fields, and a text
// read as a key is the key its fields write; after the user's ticks the root of
// a client with meters is ticked exactly while another node is, and a 3x1 meter
// is ticked exactly while one of its lines is; the check answers one of its documented messages, and
// none only for a right configuration; every state at a run's start carries its
// node's key and the documented shape; the switch is on exactly while its tag
// says "ON" after a click armed it, and a tick once the clock reads the
// activation time or a later one starts the run.
#include "autoread/meter_tree.h"
#include "autoread/node_states.h"
#include "autoread/run_setup.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "support/fuzz_input.h"

#include <QRegularExpression>

using namespace quelvo;
using namespace quelvo::autoread;
using quelvo::fuzz::FuzzInput;

namespace {

QString TextoNodo(const ClaveNodo& c)
{
    return QStringLiteral("%1/%2/%3").arg(c.idEquipo).arg(c.modelo).arg(c.linea);
}

void Claves(FuzzInput& in)
{
    ClaveNodo c;
    c.idEquipo = static_cast<qint64>((static_cast<quint64>(in.u32()) << 32) | in.u32());
    c.modelo = static_cast<int>(in.entre(-1000, 1000));
    c.linea = static_cast<int>(in.entre(-5, 105));
    const QString clave = TextoClave(c);
    const std::optional<ClaveNodo> leida = LeerClave(clave);
    FUZZ_CHECK(leida && *leida == c, clave + QStringLiteral(" <- ") + TextoNodo(c));
    const QString texto = in.texto(40);
    if (const std::optional<ClaveNodo> k = LeerClave(texto))
        FUZZ_CHECK(TextoClave(*k) == texto, texto + QStringLiteral(" -> ") + TextoNodo(*k));
}

void Activacion(FuzzInput& in)
{
    const QString texto = in.texto(20);
    if (const std::optional<QDateTime> a = LeerActivacion(texto)) {
        FUZZ_CHECK(a->isValid() && a->toString(kFormatoActivacion) == texto,
                   texto + QStringLiteral(" -> ") + a->toString(kFormatoActivacion));
    }
}

// A client's tree of up to 12 records, the user's clicks on it, then the check,
// the states at a run's start and their summary.
void Arbol(FuzzInput& in)
{
    QVector<core::TipoEquipo> equipos;
    const int n = static_cast<int>(in.entre(0, 12));
    for (int i = 0; i < n; ++i) {
        core::TipoEquipo e;
        e.IdEquipo = static_cast<qint64>(in.u32()) - 100;
        e.Modelo = static_cast<int>(in.entre(0, 8));
        e.Descripcion = in.texto(8);
        e.L1 = in.texto(4);
        e.L2 = QStringLiteral("L2");
        e.L3 = QStringLiteral("L3");
        equipos.push_back(e);
    }
    ArbolMedidores arbol;
    arbol.Cargar(in.texto(8), equipos);
    const int clics = static_cast<int>(in.entre(0, 20));
    for (int k = 0; k < clics && arbol.Cuenta() > 0; ++k)
        arbol.MarcarUsuario(static_cast<int>(in.entre(0, arbol.Cuenta() - 1)), in.flag());
    if (clics > 0 && arbol.Cuenta() > 1) {
        bool alguno = false;
        for (int i = 1; i < arbol.Cuenta(); ++i)
            alguno = alguno || arbol.Nodo(i).marcado;
        FUZZ_CHECK(arbol.RaizMarcada() == alguno, QStringLiteral("root tick"));
        for (int i = 1; i < arbol.Cuenta(); ++i) {
            const NodoArbol& m = arbol.Nodo(i);
            if (!m.lineas())
                continue;
            bool linea = false;
            for (int j = 1; j < arbol.Cuenta(); ++j)
                linea = linea || (arbol.Nodo(j).padre == i && arbol.Nodo(j).marcado);
            FUZZ_CHECK(m.marcado == linea, QStringLiteral("3x1 meter tick at %1").arg(i));
        }
    }
    for (int i = 1; i < arbol.Cuenta(); ++i) {
        const std::optional<ClaveNodo> k = LeerClave(arbol.Nodo(i).clave);
        FUZZ_CHECK(k && *k == arbol.Nodo(i).datos, arbol.Nodo(i).clave);
    }

    DatosSolicitados datos;
    for (bool& c : datos.curvas)
        c = in.flag();
    for (bool& a : datos.acumulados)
        a = in.flag();
    EntradaConfiguracion e;
    e.fecha = in.texto(20);
    e.intentos = in.texto(3);
    e.arbol = in.flag() ? &arbol : nullptr;
    e.datos = datos;
    const QString m = ComprobarConfiguracion(e);
    const QStringList mensajes{QString(), core::TextoIdioma(460), QStringLiteral("No existen Instalaciones"),
                               core::TextoIdioma(456), core::TextoIdioma(535), core::TextoIdioma(464)};
    FUZZ_CHECK(mensajes.contains(m), m);
    if (m.isEmpty())
        FUZZ_CHECK(e.arbol && arbol.RaizMarcada() && datos.Alguno() && LeerActivacion(e.fecha), e.fecha);

    const QVector<EstadoLectura> estados = EstadoComuReset(arbol, datos);
    FUZZ_CHECK(estados.size() == arbol.Cuenta(), QStringLiteral("states"));
    static const QRegularExpression forma(QStringLiteral("e[0-9]c[01]{4}a[01]{6}$"));
    for (int i = 1; i < estados.size(); ++i) {
        const QString t = estados[i].Texto();
        FUZZ_CHECK(estados[i].clave == arbol.Nodo(i).clave && t.startsWith(estados[i].clave) &&
                       t.size() == estados[i].clave.size() + 14 && forma.match(t).hasMatch(),
                   t);
    }
    Resumen(arbol, estados);
}

void Interruptor(FuzzInput& in)
{
    InterruptorAutomatico s;
    const QDateTime base(QDate(2027, 1, 15), QTime(10, 0));
    const int pasos = static_cast<int>(in.entre(0, 30));
    for (int k = 0; k < pasos; ++k) {
        switch (in.entre(0, 4)) {
        case 0: {
            const bool correcta = in.flag();
            const bool armado = s.Pulsar(correcta);
            FUZZ_CHECK(!armado || (correcta && s.modo() == InterruptorAutomatico::Modo::Esperando &&
                                   s.Tag() == QStringLiteral("ON") && !s.PararSolicitado()),
                       QStringLiteral("click"));
            break;
        }
        case 1: {
            const QDateTime ahora = base.addSecs(in.entre(-3600, 3600));
            const QDateTime activacion = in.flag() ? base.addSecs(in.entre(-3600, 3600)) : QDateTime();
            const InterruptorAutomatico::Tic t = s.Tick(ahora, activacion);
            if (activacion.isValid() && RelojDePared(ahora) >= RelojDePared(activacion))
                FUZZ_CHECK(t == InterruptorAutomatico::Tic::Iniciar, QStringLiteral("tick at the time"));
            if (t == InterruptorAutomatico::Tic::Apagar)
                FUZZ_CHECK(s.modo() == InterruptorAutomatico::Modo::Apagado && s.Tag() == QStringLiteral("OFF") &&
                               !s.PararSolicitado(),
                           QStringLiteral("tick off"));
            FUZZ_CHECK(s.FaseAnimacion() >= 1 && s.FaseAnimacion() <= 5, QString::number(s.FaseAnimacion()));
            break;
        }
        case 2: s.ComenzarLectura(); FUZZ_CHECK(!s.PararSolicitado(), QStringLiteral("run start")); break;
        case 3: s.ModoOff(); break;
        default:
            s.PedirParada();
            FUZZ_CHECK(!s.EnMarcha() || s.PararSolicitado(), QStringLiteral("stop"));
            break;
        }
        // Armed and waiting only after a click turned it on.
        if (s.modo() == InterruptorAutomatico::Modo::Esperando)
            FUZZ_CHECK(s.Tag() == QStringLiteral("ON"), QStringLiteral("waiting while off"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    while (!in.vacia()) {
        switch (in.entre(0, 3)) {
        case 0: Claves(in); break;
        case 1: Activacion(in); break;
        case 2: Arbol(in); break;
        default: Interruptor(in); break;
        }
    }
    return 0;
}
