/*
 * Turns the tool's arguments into a command line, reads its comma-separated items into window
 * fields, run flags and an error text, and picks the window platforms an unattended run starts on.
 * LineaDeComandos builds the capitalised line that ArranqueDesatendido measures and
 * ProcesarComandos parses. PlataformaDeArranque finds the named platform list.
 * PlataformasDesatendidas filters that list against the display probes before the application
 * exists. SinPantalla then checks the platform the application actually opened against it.
 */
#include "relaytool/command_line.h"

#include "core/helpers.h"
#include "relaytool/relay_plan.h"
#include "relaytool/tool_state.h"
#include "core/numbers.h"

#include <QStringList>

#include <algorithm>

namespace quelvo::relaytool {
namespace {

// A whole number item: its value, or nothing when it does not fit (a conversion failure).
std::optional<int> Entero(const QString& valor, bool& fallo)
{
    // An empty result goes back to the caller as well, so its range check refuses the item too.
    const auto v = core::EnteroDeTexto(valor);
    if (!v)
        fallo = true;
    return v;
}

}  // namespace

ResultadoComandos ProcesarComandos(const QString& comando)
{
    ResultadoComandos r;
    bool fallo = false;
    // EQUIPMENT and PORT start as a present zero, so leaving either item out fails its range check
    // below and is reported like a bad value.
    std::optional<int> equipo = 0;
    std::optional<int> puerto = 0;
    std::optional<int> pausa;
    QString conexion;
    QString ip;
    std::optional<QString> datos;

    // Items are matched by prefix in any order. A key given twice keeps its last value, and an
    // item that names no key is ignored.
    const QStringList items = comando.split(QChar(','));
    for (const QString& bruto : items) {
        const QString item = bruto.trimmed();
        auto valor = [&item](const QString& clave) -> std::optional<QString> {
            if (item.startsWith(clave))
                return item.mid(clave.size());
            return std::nullopt;
        };
        if (auto v = valor(QStringLiteral("CAPTION=")))
            r.titulo = SinControles(v->trimmed().left(30));
        if (auto v = valor(QStringLiteral("EQUIPMENT=")))
            equipo = Entero(*v, fallo);
        if (auto v = valor(QStringLiteral("CONNECTION=")))
            conexion = v->trimmed();
        if (auto v = valor(QStringLiteral("IP=")))
            ip = v->trimmed();
        if (auto v = valor(QStringLiteral("PORT=")))
            puerto = Entero(*v, fallo);
        // The appended blank lets the last token match with its separator: DATA=L1:OFF becomes
        // "L1:OFF ", which contains the OFF token.
        if (auto v = valor(QStringLiteral("DATA=")))
            datos = *v + QChar(' ');
        if (valor(QStringLiteral("VISIBLE=SI")))
            r.mostrarVentana = true;
        // PAUSE both switches the pause on and reads its length, so a bad value still leaves
        // pausaActiva set.
        if (auto v = valor(QStringLiteral("PAUSE="))) {
            r.pausaActiva = true;
            pausa = Entero(*v, fallo);
        }
        if (valor(QStringLiteral("END=NO")))
            r.finalizarAlTerminar = false;
    }

    QString errores;
    if (equipo && *equipo > 0 && *equipo < 1000)
        r.campos.direccion = QString::number(*equipo);
    else
        errores += QStringLiteral(" EQUIPMENT ");

    // An unrecognised CONNECTION keeps this limit at 0, so the port is refused too:
    // CONNECTION=USB,PORT=3 reports " CONNECTION  PORT ".
    int limitePuerto = 0;
    if (conexion == QStringLiteral("SERIAL")) {
        r.campos.conexion = kConexionSerie;
        limitePuerto = 16;
    } else if (conexion == QStringLiteral("TCPIP") || conexion == QStringLiteral("GATEWAY")) {
        r.campos.conexion = conexion == QStringLiteral("TCPIP") ? kConexionTcp : kConexionPasarela;
        limitePuerto = 65535;
        // Only a result of 0 accepts the IP. Otherwise the IP box is given an empty text rather
        // than left alone.
        if (core::DireccionIPNoValida(ip) == 0) {
            r.campos.ip = ip;
        } else {
            errores += QStringLiteral(" IP ");
            r.campos.ip = QString();
        }
    } else {
        errores += QStringLiteral(" CONNECTION ");
    }

    if (puerto && *puerto > 0 && *puerto <= limitePuerto)
        r.campos.puerto = QString::number(*puerto);
    else
        errores += QStringLiteral(" PORT ");

    if (r.pausaActiva) {
        if (pausa && *pausa <= 1000) {
            r.segundosPausa = *pausa;
        } else {
            errores += QStringLiteral(" PAUSE ");
            // A refused pause still gives a 60-second wait.
            r.segundosPausa = 60;
        }
    }

    if (datos) {
        // The length counts the appended blank, so the shortest accepted DATA has four characters
        // before it.
        if (datos->size() >= 5 && datos->size() <= kLongitudMaximaDatos) {
            static const char* const kFichas[] = {"L1:ON ", "L2:ON ", "L3:ON ", "L1:OFF ", "L2:OFF ", "L3:OFF "};
            for (int i = 0; i < 6; ++i)
                if (datos->contains(QLatin1String(kFichas[i])))
                    r.campos.reles[i % 3] = i < 3 ? 0 : 1;  // later OFF tokens win over ON
        } else {
            errores += QStringLiteral(" DATA ");
        }
    }

    // A failed number conversion replaces the whole list of refused items with the conversion
    // message.
    if (fallo)
        errores = kErrorConversion;
    if (!errores.isEmpty())
        r.errores = kErrorComandos + errores;
    return r;
}

QString LineaDeComandos(const QStringList& argumentos)
{
    // The capitals are why ProcesarComandos can compare keys such as "CAPTION=" case-sensitively.
    return SinControles(argumentos.join(QChar(' '))).trimmed().toUpper();
}

namespace {

bool OpcionPlataforma(const QString& argumento)
{
    return argumento == QStringLiteral("-platform") || argumento == QStringLiteral("--platform");
}

// The platforms of a list, as the window platform reads it: entries separated by
// ";", each a name (in any letter case) and its options after ":".
QStringList Entradas(const QString& lista)
{
    return lista.split(QChar(';'), Qt::SkipEmptyParts);
}

QString NombreDe(const QString& entrada)
{
    return entrada.split(QChar(':'), Qt::SkipEmptyParts).value(0).toLower();
}

}  // namespace

PlataformaNombrada PlataformaDeArranque(const QStringList& argumentos, const QProcessEnvironment& entorno)
{
    PlataformaNombrada r;
    for (int i = 0; i < argumentos.size(); ++i) {
        if (OpcionPlataforma(argumentos[i]) && i + 1 < argumentos.size()) {
            // The pre-increment makes valor the index of the value and skips it in the scan. With
            // "-platform a -platform b" the result is "b" at index 3.
            r.valor = ++i;
            r.lista = argumentos[i];
        }
    }
    const QString variable = entorno.value(QStringLiteral("QT_QPA_PLATFORM"));
    // The environment counts only when no argument named a list, and an empty variable counts as
    // none.
    if (!r.lista && !variable.isEmpty())
        r.lista = variable;
    return r;
}

bool ArranqueDesatendido(const QStringList& argumentos)
{
    QStringList propios;
    for (int i = 0; i < argumentos.size(); ++i) {
        // A trailing -platform with no value is dropped on its own, since the increment just ends
        // the loop.
        if (OpcionPlataforma(argumentos[i]))
            ++i;  // the window platform takes the option and its value
        else
            propios << argumentos[i];
    }
    return LineaDeComandos(propios).size() >= kLongitudMinimaComando;
}

QString PlataformasDesatendidas(const std::optional<QString>& nombradas, const Pantallas& pantallas)
{
    using platform::DisplayReach;
    // Each display is probed at most once, and only when a branch needs its answer. The cache
    // keeps repeated xcb or wayland entries from probing again.
    std::optional<bool> conX11, conWayland;
    const auto x11 = [&] {
        if (!conX11)
            conX11 = pantallas.x11() == DisplayReach::Reachable;
        return *conX11;
    };
    const auto wayland = [&] {
        if (!conWayland)
            conWayland = pantallas.wayland() == DisplayReach::Reachable;
        return *conWayland;
    };
    QStringList lista;
    if (!nombradas) {
        // Both may open: the window platform's own preference between them holds.
        if (wayland() && x11())
            return {};
        if (wayland())
            lista << QStringLiteral("wayland");
        if (x11())
            lista << QStringLiteral("xcb");
    } else {
        // Entries are kept as written, options and letter case included. With X answering,
        // "eglfs;XCB:x" gives "XCB:x;offscreen".
        for (const QString& entrada : Entradas(*nombradas)) {
            const QString nombre = NombreDe(entrada);
            const bool segura = nombre == kPlataformaOculta || nombre == QStringLiteral("minimal") ||
                                nombre == QStringLiteral("vnc") || (nombre == QStringLiteral("xcb") && x11()) ||
                                (nombre.startsWith(QStringLiteral("wayland")) && wayland());
            if (segura)
                lista << entrada;
        }
    }
    // Offscreen goes last unless an entry already names it, so with no display answering and none
    // named the result is just "offscreen".
    if (std::none_of(lista.cbegin(), lista.cend(), [](const QString& e) { return NombreDe(e) == kPlataformaOculta; }))
        lista << kPlataformaOculta;
    return lista.join(QChar(';'));
}

bool SinPantalla(const std::optional<QString>& nombradas, const QString& plataforma)
{
    if (plataforma != kPlataformaOculta)
        return false;
    // Named "offscreen;xcb" and started on offscreen gives false, because it was asked for first.
    // Named "xcb" with X gone gives true.
    return !nombradas || Entradas(*nombradas).isEmpty() || NombreDe(Entradas(*nombradas).first()) != kPlataformaOculta;
}

}  // namespace quelvo::relaytool
