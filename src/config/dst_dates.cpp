/*
 * Converts daylight-saving change dates between FechaCambio values and fixed-width text rows in
 * three layouts. It also computes default dates on the last Sundays of March and October, builds
 * the frames that program kFilasCambio consecutive years, and reads and writes the change-date
 * file. Each layout is a template whose letter runs fila fills and leer checks, so a row written
 * with one template reads back with the same template. The file uses the dialog layout. anioDeFila
 * and InsertarFilaPorAnio take the year from characters 6 to 9, which is where yyyy lies in the
 * dialog and factory layouts.
 */
#include "config/dst_dates.h"

#include "core/helpers.h"
#include "core/numbers.h"
#include "platform/ini_file.h"

#include <QDate>

#include <cmath>

namespace quelvo::config {
namespace {

// Row layouts: letters stand for digits (d day, o month, y year, h hour, n
// minute), lower case of the summer change, upper case of the winter change;
// every other character stands as it is.
const QString kPlantillaConfig = QStringLiteral(" dd/oo/yyyy hh:nn  -  DD/OO/YYYY HH:NN");
// The layout of the change-date file's rows and of LeerFilaDialogo.
const QString kPlantillaDialogo = QStringLiteral("dd/oo/yyyy  hh:nn   -   DD/OO/YYYY  HH:NN");
const QString kPlantillaFabrica = QStringLiteral("dd/oo/yyyy hh:nn - DD/OO/YYYY HH:NN");

// The value of a file key that holds no row.
const QString kSinFila = QStringLiteral("-");

// Value of each field letter of a change row.
int campo(const FechaCambio& f, QChar letra)
{
    // An upper-case letter selects the winter change and a lower-case one the summer change. The
    // year is shared by both.
    const CambioHora& c = letra.isUpper() ? f.invierno : f.verano;
    switch (letra.toLower().unicode()) {
    case 'd': return c.dia;
    case 'o': return c.mes;
    case 'y': return f.anio;
    case 'h': return c.hora;
    // Covers 'n', and any other letter as well.
    default: return c.minuto;
    }
}

QString fila(const QString& plantilla, const FechaCambio& f)
{
    QString texto;
    for (qsizetype i = 0; i < plantilla.size();) {
        const QChar letra = plantilla[i];
        if (!letra.isLetter()) {
            texto += letra;
            ++i;
            continue;
        }
        // The length of the letter run is the field width, and the value is zero-padded to it. For
        // example, day 5 under "dd" gives "05". The width is a minimum, so a wider value is not
        // cut.
        qsizetype ancho = 0;
        while (i + ancho < plantilla.size() && plantilla[i + ancho] == letra)
            ++ancho;
        texto += QStringLiteral("%1").arg(campo(f, letra), static_cast<int>(ancho), 10, QChar('0'));
        i += ancho;
    }
    return texto;
}

std::optional<FechaCambio> leer(const QString& plantilla, const QString& texto)
{
    // The length must match exactly, every letter position must be a digit, and every other
    // character must equal the template's.
    if (texto.size() != plantilla.size())
        return std::nullopt;
    for (qsizetype i = 0; i < plantilla.size(); ++i) {
        if (plantilla[i].isLetter() ? !core::CifraAscii(texto[i]) : texto[i] != plantilla[i])
            return std::nullopt;
    }
    auto numero = [&](QChar letra) {
        // Takes the span from the letter's first to its last occurrence, which relies on each
        // letter forming one run. For example, "yyyy" at 6..9 gives mid(6, 4).
        const qsizetype desde = plantilla.indexOf(letra);
        const qsizetype hasta = plantilla.lastIndexOf(letra);
        return texto.mid(desde, hasta - desde + 1).toInt();
    };
    FechaCambio f;
    f.anio = numero(QChar('y'));
    // The two years in a row must agree, because FechaCambio holds only one.
    if (numero(QChar('Y')) != f.anio)
        return std::nullopt;
    f.verano = {numero(QChar('d')), numero(QChar('o')), numero(QChar('h')), numero(QChar('n'))};
    f.invierno = {numero(QChar('D')), numero(QChar('O')), numero(QChar('H')), numero(QChar('N'))};
    return f;
}

int entero(const QString& texto)
{
    // Truncates toward lower values: "7.9" gives 7.
    return static_cast<int>(std::floor(core::ValorNumerico(texto)));
}

bool cambioValido(const CambioHora& c)
{
    // The day is checked against 1–31 only, the hour against 1–23, and the minute against 0–59.
    return c.dia >= 1 && c.dia <= 31 && c.mes >= 1 && c.mes <= 12 && c.hora >= 1 && c.hora <= 23 && c.minuto >= 0 &&
           c.minuto <= 59;
}

int anioDeFila(const QString& fila)
{
    return entero(fila.mid(6, 4));
}

QString claveFila(int i)
{
    // Two-digit keys: row 3 is "R03".
    return QStringLiteral("R%1").arg(i, 2, 10, QChar('0'));
}

int ultimoDomingo(int anio, int mes)
{
    // Counts down from 31. Days past the month's end make an invalid QDate and are skipped, and 0
    // comes back if no Sunday is found.
    for (int dia = 31; dia > 0; --dia) {
        const QDate d(anio, mes, dia);
        if (d.isValid() && d.dayOfWeek() == Qt::Sunday)
            return dia;
    }
    return 0;
}

}  // namespace

QString FilaConfig(const FechaCambio& f)
{
    return fila(kPlantillaConfig, f);
}

QString FilaDialogo(const FechaCambio& f)
{
    return fila(kPlantillaDialogo, f);
}

QString FilaFabrica(const FechaCambio& f)
{
    return fila(kPlantillaFabrica, f);
}

std::optional<FechaCambio> LeerFilaConfig(const QString& fila)
{
    return leer(kPlantillaConfig, fila);
}

std::optional<FechaCambio> LeerFilaDialogo(const QString& fila)
{
    return leer(kPlantillaDialogo, fila);
}

std::optional<FechaCambio> LeerFilaFabrica(const QString& fila)
{
    return leer(kPlantillaFabrica, fila);
}

bool FechaCambioValida(const FechaCambio& f)
{
    return f.anio >= kAnioMinimo && f.anio <= kAnioMaximo && cambioValido(f.verano) && cambioValido(f.invierno);
}

std::optional<FechaCambio> FechaCambioTecleada(const CamposFechaCambio& c)
{
    const QString textos[] = {c.anio,        c.diaVerano,   c.mesVerano,   c.horaVerano,    c.minutoVerano,
                              c.diaInvierno, c.mesInvierno, c.horaInvierno, c.minutoInvierno};
    // A blank field rejects the input before any conversion.
    for (const QString& t : textos)
        if (t.trimmed().isEmpty())
            return std::nullopt;
    FechaCambio f;
    f.anio = entero(c.anio.trimmed());
    f.verano = {entero(c.diaVerano.trimmed()), entero(c.mesVerano.trimmed()), entero(c.horaVerano.trimmed()),
                entero(c.minutoVerano.trimmed())};
    f.invierno = {entero(c.diaInvierno.trimmed()), entero(c.mesInvierno.trimmed()), entero(c.horaInvierno.trimmed()),
                  entero(c.minutoInvierno.trimmed())};
    if (!FechaCambioValida(f))
        return std::nullopt;
    return f;
}

UltimosDomingos CalcularUltimosDomingos(int anio)
{
    return {ultimoDomingo(anio, 3), ultimoDomingo(anio, 10)};
}

std::vector<FechaCambio> FechasAutomaticas(int anioInicio)
{
    std::vector<FechaCambio> filas;
    // A start year out of range gives no rows.
    if (anioInicio < kAnioMinimo || anioInicio > kAnioInicioMaximo)
        return filas;
    for (int anio = anioInicio; anio < anioInicio + kFilasCambio; ++anio) {
        const UltimosDomingos d = CalcularUltimosDomingos(anio);
        // The summer change is at 02:00 on March's last Sunday, and the winter change at 03:00 on
        // October's last Sunday.
        filas.push_back({anio, {d.marzo, 3, 2, 0}, {d.octubre, 10, 3, 0}});
    }
    return filas;
}

int InsertarFilaPorAnio(QStringList& filas, const QString& fila)
{
    // A row with the same year text is removed first. The new row then goes before the first row
    // with a later year, keeping an ascending list ascending. Example: with years 2024 and 2026,
    // adding 2025 returns 1.
    const QString anio = fila.mid(6, 4);
    for (qsizetype i = 0; i < filas.size(); ++i) {
        if (filas[i].mid(6, 4) == anio) {
            filas.removeAt(i);
            break;
        }
    }
    const int nuevo = anioDeFila(fila);
    qsizetype donde = filas.size();
    for (qsizetype i = 0; i < filas.size(); ++i) {
        if (anioDeFila(filas[i]) > nuevo) {
            donde = i;
            break;
        }
    }
    filas.insert(donde, fila);
    return static_cast<int>(donde);
}

ResultadoTramasCambio CrearTramasFechasCambio(const std::vector<FechaCambio>& filas)
{
    ResultadoTramasCambio r;
    r.filas = static_cast<int>(filas.size());
    // A count other than kFilasCambio gives no frames, and r.filas tells the count.
    if (r.filas != kFilasCambio)
        return r;
    for (size_t i = 1; i < filas.size(); ++i) {
        // The first gap between years stops the build, and anioEsperado tells the year that should
        // have followed.
        if (filas[i].anio != filas[i - 1].anio + 1) {
            r.anioEsperado = filas[i - 1].anio + 1;
            return r;
        }
    }
    TramasFechasCambio t;
    t[0].append('\0');
    // Frame 0 is a zero byte and then the first year modulo 100: 2024 gives 24.
    t[0].append(static_cast<char>(filas.front().anio % 100));
    for (size_t i = 0; i < filas.size(); ++i) {
        const FechaCambio& f = filas[i];
        for (const CambioHora& c : {f.verano, f.invierno})
            for (int v : {c.dia, c.mes, c.hora, c.minuto})
                t[1 + i / 5].append(static_cast<char>(v));
    }
    r.tramas = t;
    return r;
}

LecturaCambios LeerFicheroCambios(const QString& ruta)
{
    LecturaCambios l;
    // A file that cannot be read returns with leido and motivo as readPickedIni set them, and no
    // rows.
    const auto fichero = platform::readPickedIni(ruta, l.leido, l.motivo);
    if (!fichero)
        return l;
    for (int i = 0; i < kFilasCambio; ++i) {
        const QString v = fichero->read(kSeccionCambios, claveFila(i)).trimmed();
        // Blank keys and "-" keys are skipped silently. A valid row goes to filas, and anything
        // else goes to rechazadas as "Rnn=value".
        if (v.isEmpty() || v == kSinFila)
            continue;
        const auto f = LeerFilaDialogo(v);
        if (f && FechaCambioValida(*f))
            l.filas << v;
        else
            l.rechazadas << claveFila(i) + QChar('=') + v;
    }
    return l;
}

bool GrabarFicheroCambios(const QString& ruta, const QStringList& filas)
{
    platform::IniSection s{kSeccionCambios, {}};
    // Always writes kFilasCambio keys, with "-" where there is no row; rows past that count are
    // not written.
    for (int i = 0; i < kFilasCambio; ++i)
        s.entries.emplace_back(claveFila(i), i < filas.size() ? filas[i] : kSinFila);
    return platform::iniWriteFile(ruta, {s});
}

}  // namespace quelvo::config
