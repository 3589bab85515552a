/*
 * Checks the fields of an equipment record as a window holds them and turns them into the values
 * that are stored. VerificarFicha trims the texts and reads address and port as numbers. It then
 * appends one error line per failed check, in a fixed order: client, installation, description,
 * address, model, then connection. The ReglasFicha passed in decides which models keep their line
 * names and how the IP text is judged. The smaller helpers map model and kind indexes to pictures,
 * texts and list rows.
 */
#include "records/record_rules.h"

#include "core/helpers.h"
#include "core/language.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "records/connection_fields.h"

namespace quelvo::records {

using core::kSaltoLinea;
using core::TextoIdioma;
using core::TipoConexion;

namespace {

// Each error line is " - ", the text and a line break, so lines appended in order read as a list.
QString Linea(const QString& texto) { return QStringLiteral(" - ") + texto + kSaltoLinea; }

// The numeric value of a box; both the check and the value stored start from it.
double ValorDeCaja(const QString& texto) { return core::ValorNumerico(texto.trimmed()); }

// Both bounds count as inside: with 1 and 247, 247 passes and 248 fails.
bool FueraDe(double valor, int minimo, int maximo) { return valor < minimo || valor > maximo; }

void VerificarModelo(FichaVerificada& f, const ReglasFicha& reglas)
{
    if (f.modelo < core::kModeloMinimo) {
        f.errores += Linea(TextoIdioma(56));
    } else if (GuardaLineas(reglas, f.modelo)) {
        // Each empty name adds its own line, so an empty L2 gives " - L2 " followed by text 519.
        for (int i = 0; i < 3; ++i)
            if (f.lineas[i].isEmpty())
                f.errores += QStringLiteral(" - L%1 ").arg(i + 1) + TextoIdioma(519) + kSaltoLinea;
    } else {
        // Models that don't keep line names store "-" in all three, whatever was typed.
        f.lineas = {kSinValor, kSinValor, kSinValor};
    }
}

void VerificarConexion(FichaVerificada& f, double puerto, const ReglasFicha& reglas)
{
    const TipoConexion tipo = ConexionDeIndice(f.conexion);
    if (tipo == TipoConexion::Ninguna) {
        // Kind 0, and no kind chosen at all: the record has no usable link.
        f.errores += Linea(TextoIdioma(57));
        return;
    }
    // The port is checked against the kind's own maximum before the kind-specific checks, so a bad
    // port and a bad IP are both reported. Serial kinds use text 58, the others 59.
    const int maximo = PuertoMaximo(tipo);
    if (FueraDe(puerto, 1, maximo))
        f.errores += Linea(TextoIdioma(core::ConexionSerie(tipo) ? 58 : 59));
    switch (tipo) {
    case TipoConexion::Tcp:
    case TipoConexion::Pasarela: {
        // With ipConPuntos, any nonzero answer from DireccionIPNoValida refuses the text.
        // Otherwise any host text of 1 to 40 characters passes, a name included.
        const bool mala = reglas.ipConPuntos ? core::DireccionIPNoValida(f.ip) != 0
                                             : f.ip.isEmpty() || f.ip.size() > 40;
        if (mala)
            f.errores += Linea(TextoIdioma(60));
        break;
    }
    case TipoConexion::Modem:
        // Under the editor's rules a phone of just "-" is also missing, so a value already blanked
        // to "-" cannot pass.
        if (f.telefono.isEmpty() || (reglas.guionSinTelefono && f.telefono == kSinValor))
            f.errores += Linea(TextoIdioma(374));
        break;
    case TipoConexion::Imei:
        // The IMEI is kept in the IP field: 15 characters, not checked for digits.
        if (f.ip.size() != 15)
            f.errores += Linea(TextoIdioma(581));
        break;
    case TipoConexion::Serie:
    case TipoConexion::Ninguna:
        break;
    }
    // Reached whether or not a check failed, so unused fields become "-" either way.
    QuitarCamposSinUso(tipo, f.ip, f.telefono);
}

}  // namespace

bool GuardaLineas(const ReglasFicha& reglas, int modelo)
{
    // An index with no model gives a null pointer and so false.
    const core::ModeloMedidor* m = core::ModeloPorIndice(modelo);
    return m && reglas.guardaLineas(*m);
}

bool MuestraLineas(int modelo)
{
    const core::ModeloMedidor* m = core::ModeloPorIndice(modelo);
    return m && m->tresPorUno;
}

QString RutaImagenModelo(const QString& rutaImagenes, int modelo)
{
    // Model 7 looks for "07.jpg". No separator is added, so rutaImagenes must already end with
    // one.
    const QString propia = rutaImagenes + QStringLiteral("%1.jpg").arg(modelo, 2, 10, QLatin1Char('0'));
    if (core::ExisteFichero(propia))
        return propia;
    const QString comun = rutaImagenes + QStringLiteral("00.jpg");
    if (core::ExisteFichero(comun))
        return comun;
    return {};
}

QStringList TextosConexion()
{
    return {TextoIdioma(409), TextoIdioma(410), TextoIdioma(411), TextoIdioma(412), TextoIdioma(413),
            TextoIdioma(579)};
}

TipoConexion ConexionDeIndice(int indice) { return core::ConexionDe(indice); }

void QuitarCamposSinUso(TipoConexion tipo, QString& ip, QString& telefono)
{
    // Returns before CamposDeConexion is asked, so these kinds keep both texts as typed.
    if (tipo == TipoConexion::Ninguna || tipo == TipoConexion::Imei)
        return;
    const CamposConexion campos = CamposDeConexion(tipo);
    if (!campos.ip)
        ip = kSinValor;
    if (!campos.telefono)
        telefono = kSinValor;
}

FichaVerificada VerificarFicha(const CamposFicha& c, const ReglasFicha& reglas)
{
    FichaVerificada f;
    f.descripcion = c.descripcion.trimmed();
    f.cliente = c.cliente.trimmed();
    f.instalacion = c.instalacion.trimmed();
    f.ip = c.ip.trimmed();
    f.telefono = c.telefono.trimmed();
    for (int i = 0; i < 3; ++i)
        f.lineas[i] = c.lineas[i].trimmed();
    // Each box is read twice: the double drives the range checks, and NumeroDeCaja gives the whole
    // number stored.
    const double direccion = ValorDeCaja(c.direccion);
    const double puerto = ValorDeCaja(c.puerto);
    f.direccion = NumeroDeCaja(c.direccion);
    f.puerto = NumeroDeCaja(c.puerto);
    f.modelo = c.modelo;
    f.conexion = c.conexion;
    f.setting = c.setting;

    if (f.cliente.isEmpty())
        f.errores += Linea(TextoIdioma(446));
    if (f.instalacion.isEmpty())
        f.errores += Linea(TextoIdioma(447));
    if (f.descripcion.isEmpty())
        f.errores += Linea(TextoIdioma(54));
    if (FueraDe(direccion, 1, 247))
        f.errores += Linea(TextoIdioma(55));
    VerificarModelo(f, reglas);
    VerificarConexion(f, puerto, reglas);
    return f;
}

QString TextoErroresFicha(const QString& errores) { return TextoIdioma(61) + kSaltoLinea + errores; }

int IndiceEnLista(const QString& texto, int entradas)
{
    const double v = core::ValorNumerico(texto);
    // With 6 entries, "3" gives row 3, while "6" and "-1" give row 0. A fraction is cut off, so
    // "2.7" gives 2.
    return v < 0 || v >= entradas ? 0 : static_cast<int>(v);
}

// Any text that EnteroPar cannot turn into a whole number is stored as 0.
int NumeroDeCaja(const QString& texto) { return core::EnteroPar(ValorDeCaja(texto)).value_or(0); }

}  // namespace quelvo::records
