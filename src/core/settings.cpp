/*
 * Reads and writes keys of INI-syntax files through the platform layer, the program's own file
 * being whatever path programa().FicheroIni holds at call time. LeerConfiguracion gathers every
 * communication key into a local ConfiguracionComunicaciones, swapping out-of-range numbers for
 * defaults and padding text keys to fixed widths. It copies that set into programa().Configuracion
 * only at the end, while tariff prices go straight into programa().PreciosTarifa.
 */
#include "core/settings.h"

#include "core/database.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "platform/ini_file.h"

#include <quelvo_deploy.h>

namespace quelvo::core {

QString LeerIni(const QString& section, const QString& key)
{
    return platform::iniRead(programa().FicheroIni, section, key);
}

bool EscribirIni(const QString& section, const QString& key, const QString& value, QString* motivo)
{
    return platform::iniWrite(programa().FicheroIni, section, key, value, motivo);
}

QString TextoAjustesNoGrabados(const QString& aviso, const QString& fichero, const QString& motivo)
{
    const QString texto = aviso + kSaltoLinea + fichero;
    // The reason is laid out as a database failure's reason would be, with an empty error number.
    return motivo.isEmpty() ? texto : TextoConMotivo(texto, ErrorBaseDatos{QString(), motivo});
}

QString LeerIniFichero(const QString& section, const QString& key, const QString& path)
{
    return platform::iniRead(path, section, key);
}

bool EscribirIniFichero(const QString& section, const QString& key, const QString& value, const QString& path,
                        QString* motivo)
{
    return platform::iniWrite(path, section, key, value, motivo);
}

bool EscribirClaves(const EscritorIni& escribir, const std::vector<ClaveIni>& claves, QString* motivo)
{
    bool todo = true;
    for (const ClaveIni& c : claves) {
        QString m;
        if (escribir(c.seccion, c.clave, c.valor, &m))
            continue;
        if (todo && motivo)
            *motivo = m;
        todo = false;
    }
    return todo;
}

QString TextoAncho(const QString& texto, int ancho)
{
    // Cut first, then pad: "ATZ" at width 10 gains seven blanks, and a 12-character text keeps its
    // first 10.
    return texto.left(ancho).leftJustified(ancho, QChar(' '));
}

QString DireccionDnsPorDefecto() { return QString::fromUtf8(deploy::kLookupHost); }

namespace {

// A numeric key: out of range takes the default, then halves round to even.
int numero(const QString& section, const QString& key, double minimo, double maximo, int porDefecto)
{
    // A key that is missing or starts with no number reads as 0, so ASDU2 (range 1 to 9) missing
    // gives 0 and then the default 2.
    double v = ValorNumerico(LeerIni(section, key));
    // Both bounds are inclusive and are checked before rounding: "9.4" for a 1 to 9 key lies
    // outside and takes the default.
    if (v < minimo || v > maximo)
        v = porDefecto;
    return static_cast<int>(RedondeoPar(v));
}

}  // namespace

void LeerConfiguracion()
{
    ConfiguracionComunicaciones c;
    const QString s = QStringLiteral("CONFIG");
    c.ASDU0 = numero(s, QStringLiteral("ASDU0"), 1000, 9000, 2000);
    c.ASDU1 = numero(s, QStringLiteral("ASDU1"), 100, 5000, 500);
    c.ASDU2 = numero(s, QStringLiteral("ASDU2"), 1, 9, 2);
    c.ASDUDTR = numero(s, QStringLiteral("ASDUDTR"), 0, 1, 1);
    c.ASDURTS = numero(s, QStringLiteral("ASDURTS"), 0, 1, 1);
    c.TCP0 = numero(s, QStringLiteral("TCP0"), 1, 9, 5);
    c.TCP1 = numero(s, QStringLiteral("TCP1"), 1000, 9000, 2000);
    c.TCP2 = numero(s, QStringLiteral("TCP2"), 100, 5000, 500);
    c.TCP3 = numero(s, QStringLiteral("TCP3"), 1, 9, 2);
    c.MODEMTIEMPO = numero(s, QStringLiteral("MODEMTIEMPO"), 1, 60, 40);
    c.MODEMMARCACION = numero(s, QStringLiteral("MODEMMARCACION"), 0, 2, 0);

    QString reset = LeerIni(s, QStringLiteral("MODEMRESET")).trimmed();
    QString colgar = LeerIni(s, QStringLiteral("MODEMCOLGAR")).trimmed();
    if (reset.isEmpty())
        reset = QStringLiteral("ATZ");
    if (colgar.isEmpty())
        colgar = QStringLiteral("ATH");
    QString config1 = LeerIni(s, QStringLiteral("MODEMCONFIG1")).trimmed();
    const QString config2 = LeerIni(s, QStringLiteral("MODEMCONFIG2")).trimmed();
    // The default first string is filled in only when a second string is set, so a set second
    // string never follows an empty first.
    if (config1.isEmpty() && !config2.isEmpty())
        config1 = QStringLiteral("E0 Q0 V1 X1");
    c.MODEMRESET = TextoAncho(reset, 10);
    c.MODEMCOLGAR = TextoAncho(colgar, 10);
    c.MODEMCONFIG1 = TextoAncho(config1, 20);
    c.MODEMCONFIG2 = TextoAncho(config2, 20);

    c.MODEMASDU0 = numero(s, QStringLiteral("MODEMASDU0"), 1000, 9000, 2000);
    c.MODEMASDU1 = numero(s, QStringLiteral("MODEMASDU1"), 100, 5000, 500);
    c.MODEMASDU2 = numero(s, QStringLiteral("MODEMASDU2"), 1, 9, 2);

    auto& p = programa();
    for (int n = 1; n <= 4; ++n) {
        // A price of 0 (an empty or non-numeric key) or one above 10 falls back to 0.25.
        float precio = static_cast<float>(ValorNumerico(LeerIni(QStringLiteral("TARIFASP"), QStringLiteral("T%1").arg(n))));
        if (precio == 0.0f || precio > 10.0f)
            precio = 0.25f;
        p.PreciosTarifa[n] = precio;
    }

    const int separadores = static_cast<int>(kSeparadores.size());
    c.CSV0 = numero(s, QStringLiteral("CSV0"), 0, separadores - 1, 0);
    c.CSV1 = numero(s, QStringLiteral("CSV1"), 0, separadores - 1, 0);
    c.CSV2 = numero(s, QStringLiteral("CSV2"), 0, separadores - 1, 0);
    c.CSV3 = numero(s, QStringLiteral("CSV3"), 0, separadores - 1, 0);

    QString dir = LeerIni(QStringLiteral("DNS"), QStringLiteral("DIR"));
    // The length is checked before padding, so a 4- or 41-character address gives way to the
    // default host.
    if (dir.size() < 5 || dir.size() > 40)
        dir = DireccionDnsPorDefecto();
    c.DNSDIR = TextoAncho(dir, 40);
    c.DNSPORT = numero(QStringLiteral("DNS"), QStringLiteral("PORT"), 1, 65535, 9115);

    p.Configuracion = c;
}

}  // namespace quelvo::core
