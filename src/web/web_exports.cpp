/*
 * Builds binary tariff records and saves export files. EjecutarExportacion uses the request's flag
 * to choose between the CSV-only dialog and the CSV-or-tariff dialog. Both go through guardar,
 * which asks for a path, confirms replacing an existing file and then writes either the CSV text
 * or the binary bytes.
 */
#include "web/web_exports.h"

#include "comms/modbus_codec.h"
#include "core/file_dialog.h"
#include "core/helpers.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace quelvo::web {
namespace {

// The second file type of the load-curve save dialog: "Tarificación".
constexpr int kFiltroTarificacion = 2;

// Save dialog of the kind, overwrite question, then the write; L081 on failure.
bool guardar(int tipoDialogo, const QString& csv, const QByteArray& tar, const std::function<QString(int)>& textos,
             QWidget* parent)
{
    // Starts at the first file type. The binary bytes are written only when, after the load-curve
    // dialog, this holds kFiltroTarificacion.
    int filtro = 1;
    const QString ruta = core::DialogoFichero(tipoDialogo, filtro, textos, parent);
    if (ruta.isEmpty())
        return false;
    // A No to replacing an existing file returns false, like a cancelled dialog, with no write and
    // no box.
    if (core::PuedeAbrirseFichero(ruta) &&
        !platform::askYesNo(textos(165), textos(80), parent))
        return false;
    const bool binario = tipoDialogo == core::kDialogoGuardarCurva && filtro == kFiltroTarificacion;
    const bool bien = binario ? EscribirFicheroBinario(ruta, tar) : EscribirCsvWeb(ruta, csv);
    if (!bien)
        platform::showMessage(platform::BoxIcon::None, QString(), textos(81), parent);
    return bien;
}

}  // namespace

quint8 SumaControl(const QByteArray& bytes)
{
    // For example, the bytes 0x01 and 0xFF give (7 + 1 + 255) % 256 = 7, and an empty array gives
    // 7.
    quint32 suma = 7;
    for (char c : bytes)
        suma += static_cast<quint8>(c);
    return static_cast<quint8>(suma % 256);
}

QByteArray CrearRegistroTarificacion(qint32 fecha, qint32 hora, float valor)
{
    const QByteArray cuerpo = comms::LongABytes(fecha) + comms::LongABytes(hora) + comms::SingleABytes(valor);
    // The checksum covers only the 12 body bytes and goes in front of them, making the 13-byte
    // record.
    return QByteArray(1, static_cast<char>(SumaControl(cuerpo))) + cuerpo;
}

bool EscribirCsvWeb(const QString& ruta, const QString& csv)
{
    return platform::writeFileReplacing(ruta, platform::toCp1252(csv + QStringLiteral("\r\n")));
}

bool EscribirFicheroBinario(const QString& ruta, const QByteArray& bytes)
{
    return platform::writeFileReplacing(ruta, bytes);
}

bool ExportarDatosWebFlash(const QString& csv, const std::function<QString(int)>& textos, QWidget* parent)
{
    return guardar(core::kDialogoGuardarCsv, csv, {}, textos, parent);
}

bool ExportarDatosWebFlash2(const QString& csv, const QByteArray& tar, const std::function<QString(int)>& textos,
                            QWidget* parent)
{
    return guardar(core::kDialogoGuardarCurva, csv, tar, textos, parent);
}

bool EjecutarExportacion(const TrabajoExportacion& trabajo, const std::function<QString(int)>& textos,
                         QWidget* parent)
{
    // An empty CSV text ends the request without any dialog, even when tariff bytes were given.
    if (trabajo.csv.isEmpty())
        return false;
    return trabajo.conTarificacion ? ExportarDatosWebFlash2(trabajo.csv, trabajo.tar, textos, parent)
                                   : ExportarDatosWebFlash(trabajo.csv, textos, parent);
}

}  // namespace quelvo::web
