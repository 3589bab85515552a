/*
 * Converts between the display page list the user edits and the meter's display bytes, per meter
 * model. Each page list item is a catalog line: a four-character code, " - " and a text.
 * FormatoDisplayModelo gives a model's INI section, key range and page limit, which every other
 * function reads. CargarCatalogo loads the catalog, PaginasDeBytes maps bytes read from the meter
 * to catalog items, and BytesDePaginas goes the other way. LeerFicheroDisplay and
 * GrabarFicheroDisplay keep just the codes in a file. The Plan functions and TablaLecturaDisplay
 * build the rows sent to the meter. Single-phase models map code 005B to byte 36 in both
 * directions.
 */
#include "config/display_pages.h"

#include "comms/modbus_codec.h"
#include "config/read_plans.h"
#include "core/display_codes.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/settings.h"
#include "platform/ini_file.h"

namespace quelvo::config {

namespace {

const QString kSeccionFichero = QStringLiteral("DISPLAY");
// A single-phase meter shows register 005B through the entry of 005E.
const QString kCodigoMonofasico = QStringLiteral("005B");
constexpr int kByteMonofasico = 36;

bool monofasico(int indiceModelo)
{
    return core::EsModelo(indiceModelo, core::Modelo::Monofasico7315) ||
           core::EsModelo(indiceModelo, core::Modelo::Monofasico4906);
}

// Only upper-case hex digits and the comma pass, so "00a1" is not a code.
bool caracterCodigo(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           c == QLatin1Char(',');
}

bool empiezaPorCodigo(const QString& texto)
{
    // Texts shorter than four characters are refused before at() is reached.
    if (texto.size() < 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (!caracterCodigo(texto.at(i)))
            return false;
    return true;
}

}  // namespace

FormatoDisplay FormatoDisplayModelo(int indiceModelo)
{
    if (monofasico(indiceModelo))
        return {QStringLiteral("DISPLAY00"), 2, 0, 99, 14};
    if (core::EsModelo(indiceModelo, core::Modelo::TresPorUno8421))
        return {QStringLiteral("DISPLAY02"), 3, 1, 140, 30};
    if (core::EsModelo(indiceModelo, core::Modelo::TresPorUno8422))
        return {QStringLiteral("DISPLAY03"), 3, 1, 140, 30};
    // Any model not named above falls back to DISPLAY01.
    return {QStringLiteral("DISPLAY01"), 2, 0, 99, 30};
}

int RegistrosDisplay(int indiceModelo)
{
    // Two pages per register: a limit of 30 pages reads 15 registers.
    return FormatoDisplayModelo(indiceModelo).MaxRegistrosDisplay / 2;
}

bool FormaItemCatalogo(const QString& texto)
{
    // The item form, for example "0A1F - text": four code characters and then " - ".
    return empiezaPorCodigo(texto) && texto.mid(4, 3) == QStringLiteral(" - ");
}

bool FormaCodigoPagina(const QString& texto)
{
    return texto.size() == 4 && empiezaPorCodigo(texto);
}

QString AvisoCatalogoIlegible(const QString& fichero, const std::function<QString(int)>& textos)
{
    const QString fallo = platform::iniFileFault(fichero);
    // An empty fault means the file could be read, so there is no warning.
    if (fallo.isEmpty())
        return {};
    return textos(kTextoCatalogoIlegible) + QStringLiteral("\r\n") + fichero + QStringLiteral(": ") + fallo;
}

QStringList CargarCatalogo(const QString& fichero, int indiceModelo)
{
    const FormatoDisplay formato = FormatoDisplayModelo(indiceModelo);
    QStringList catalogo;
    for (int k = formato.primeraClave; k <= formato.ultimaClave; ++k) {
        // For example, k = 7 with three digits gives the key "R007".
        const QString clave = QStringLiteral("R%1").arg(k, formato.digitosClave, 10, QLatin1Char('0'));
        const QString item = core::LeerIniFichero(formato.seccion, clave, fichero);
        // The catalog ends at the first missing or malformed key, so entries after a gap are never
        // loaded.
        if (!FormaItemCatalogo(item))
            break;
        catalogo.append(item);
    }
    return catalogo;
}

QString PaginaDeCodigo(const QStringList& catalogo, const QString& codigo)
{
    // When codes repeat, the first matching item wins.
    for (const QString& item : catalogo)
        if (item.left(4) == codigo)
            return item;
    return {};
}

bool AnadirPaginas(QStringList& programadas, const QStringList& items, int limite)
{
    for (const QString& item : items) {
        // The limit is checked before each append, so the items that fit stay added even when
        // false is returned. With 29 of 30 pages and 3 items, one item is added.
        if (programadas.size() >= limite)
            return false;
        programadas.append(item);
    }
    return true;
}

QStringList PaginasDeBytes(const QByteArray& bytes, const QStringList& catalogo, int indiceModelo)
{
    const int limite = FormatoDisplayModelo(indiceModelo).MaxRegistrosDisplay;
    QStringList programadas;
    // Bytes past the limit are ignored. A byte with no code, or a code the catalog lacks, is
    // skipped, so later pages move up.
    for (const char b : bytes.left(limite)) {
        const int byte = static_cast<unsigned char>(b);
        const QString codigo = monofasico(indiceModelo) && byte == kByteMonofasico ? kCodigoMonofasico
                                                                                    : core::CodigoByteDisplay(byte);
        const QString pagina = codigo == core::kSinCodigoDisplay ? QString() : PaginaDeCodigo(catalogo, codigo);
        if (!pagina.isNull())
            programadas.append(pagina);
    }
    return programadas;
}

std::optional<QByteArray> BytesDePaginas(const QStringList& programadas, int indiceModelo, QString* pagina)
{
    const int limite = FormatoDisplayModelo(indiceModelo).MaxRegistrosDisplay;
    // These two refusals leave *pagina untouched. PlanDisplay checks them first, so only the code
    // refusal reaches its page message.
    if (programadas.isEmpty() || programadas.size() > limite)
        return std::nullopt;
    QByteArray bytes;
    for (const QString& item : programadas) {
        const QString codigo = item.left(4);
        int byte = monofasico(indiceModelo) && codigo == kCodigoMonofasico ? kByteMonofasico
                                                                            : core::ByteCodigoDisplay(codigo);
        if (byte < 0) {
            // Byte 0 is a real page: a page without a code is refused, never sent as it.
            if (pagina)
                *pagina = item;
            return std::nullopt;
        }
        bytes.append(static_cast<char>(byte));
    }
    // The bytes are padded to the limit: 5 pages with a limit of 30 become 30 bytes.
    bytes.append(QByteArray(limite - bytes.size(), kByteDisplayVacio));
    return bytes;
}

LecturaDisplay LeerFicheroDisplay(const QString& fichero, const QStringList& catalogo, int indiceModelo)
{
    LecturaDisplay l;
    const auto texto = platform::readPickedIni(fichero, l.leido, l.motivo);
    // When the file cannot be read, the result carries only leido and motivo, and no pages.
    if (!texto)
        return l;
    const int limite = FormatoDisplayModelo(indiceModelo).MaxRegistrosDisplay;
    for (int k = 0; k < limite; ++k) {
        // Keys D0 up to the limit minus one are read. Values that are not a code, or are missing
        // from the catalog, are skipped, so the list closes up.
        const QString codigo = texto->read(kSeccionFichero, QStringLiteral("D%1").arg(k)).trimmed();
        const QString pagina = FormaCodigoPagina(codigo) ? PaginaDeCodigo(catalogo, codigo) : QString();
        if (!pagina.isNull())
            l.paginas.append(pagina);
    }
    return l;
}

bool GrabarFicheroDisplay(const QString& fichero, const QStringList& programadas)
{
    platform::IniSection seccion{kSeccionFichero, {}};
    for (int k = 0; k < programadas.size(); ++k)
        seccion.entries.emplace_back(QStringLiteral("D%1").arg(k), programadas.at(k).left(4));
    return platform::iniWriteFile(fichero, {seccion});
}

comms::TablaPeticiones TablaLecturaDisplay(int indiceModelo, const QString& estado)
{
    return {comms::FilaLectura(kRegistroDisplay, RegistrosDisplay(indiceModelo), kIdRespuestaDisplay, estado)};
}

PlanProgramacion PlanDisplay(const QStringList& programadas, int indiceModelo, const QString& estadoEscritura)
{
    PlanProgramacion plan;
    const int limite = FormatoDisplayModelo(indiceModelo).MaxRegistrosDisplay;
    // The checks run in this order: empty list, too many pages, then a page without a code.
    if (programadas.isEmpty()) {
        plan.error = core::TextoIdioma(kTextoListaVacia);
        return plan;
    }
    if (programadas.size() > limite) {
        plan.error = core::TextoIdioma(kTextoLimitePaginas) + QLatin1Char(' ') + QString::number(limite);
        return plan;
    }
    QString pagina;
    const std::optional<QByteArray> bytes = BytesDePaginas(programadas, indiceModelo, &pagina);
    if (!bytes) {
        plan.error = core::TextoIdioma(kTextoPaginaSinCodigo) + QLatin1Char('\n') + pagina;
        return plan;
    }
    plan.escrituras = {comms::FilaEscritura(kRegistroDisplay, *bytes, comms::kIdRespuestaSinDatos, estadoEscritura)};
    return plan;
}

PlanProgramacion PlanUnidadDisplay(int unidad, const QString& estado)
{
    PlanProgramacion plan;
    plan.escrituras = {comms::FilaEscritura(kRegistroUnidadDisplay, comms::EnteroABytes(unidad),
                                            comms::kIdRespuestaEspera, estado)};
    return plan;
}

}  // namespace quelvo::config
