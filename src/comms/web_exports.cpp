/*
 * Writes exported web data to a file the user picks. guardar shows the save dialog of the given
 * kind and asks before replacing a file that can be opened. It then writes either the CSV text or,
 * for the curve dialog's second filter, the tariff bytes. Both go through escribir, which commits
 * the file only when every byte was written. CrearRegistroTarificacion builds a 13-byte record: a
 * checksum byte, then three big-endian 32-bit fields.
 */
#include "comms/web_exports.h"

#include "core/file_dialog.h"
#include "core/helpers.h"
#include "core/language.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"

#include <QSaveFile>
#include <QtEndian>

#include <cstring>

namespace quelvo::comms {
namespace {

void anadirBigEndian(QByteArray& destino, quint32 valor)
{
    char b[4];
    qToBigEndian(valor, b);
    destino.append(b, 4);
}

bool escribir(const QString& ruta, const QByteArray& bytes)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file as
    // it was.
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// Save dialog of the kind, overwrite question, then the write; L081 on failure.
bool guardar(int tipoDialogo, const QString& csv, const QByteArray& tar, QWidget* parent)
{
    // filtro is read after the dialog, and the binary form is chosen only for the curve dialog.
    int filtro = 1;
    const QString ruta = core::DialogoFichero(tipoDialogo, filtro, parent);
    if (ruta.isEmpty())
        return false;
    if (core::PuedeAbrirseFichero(ruta) &&
        !platform::askYesNo(core::TextoIdioma(165), core::TextoIdioma(80), parent))
        return false;
    const bool binario = tipoDialogo == core::kDialogoGuardarCurva && filtro == 2;
    const bool bien = binario ? EscribirFicheroBinario(ruta, tar) : EscribirCsvWeb(ruta, csv);
    if (!bien)
        platform::showMessage(platform::BoxIcon::None, QString(), core::TextoIdioma(81), parent);
    return bien;
}

}  // namespace

quint8 SumaControl(const QByteArray& bytes)
{
    // The sum starts at 7. For example, bytes 0x10 and 0x20 give 7 + 16 + 32 = 55; only the low
    // byte is kept.
    quint32 suma = 7;
    for (char c : bytes)
        suma += static_cast<quint8>(c);
    return static_cast<quint8>(suma % 256);
}

QByteArray CrearRegistroTarificacion(qint32 fecha, qint32 hora, float valor)
{
    QByteArray cuerpo;
    cuerpo.reserve(12);
    anadirBigEndian(cuerpo, static_cast<quint32>(fecha));
    anadirBigEndian(cuerpo, static_cast<quint32>(hora));
    quint32 bits = 0;
    static_assert(sizeof(bits) == sizeof(valor));
    // The float's bit pattern is copied as it is, with no numeric conversion.
    std::memcpy(&bits, &valor, sizeof bits);
    anadirBigEndian(cuerpo, bits);
    // The checksum covers the 12 body bytes only and is placed before them.
    return QByteArray(1, static_cast<char>(SumaControl(cuerpo))) + cuerpo;
}

bool EscribirCsvWeb(const QString& ruta, const QString& csv)
{
    // The text gets a final CR LF and is written as CP1252.
    return escribir(ruta, platform::toCp1252(csv + QStringLiteral("\r\n")));
}

bool EscribirFicheroBinario(const QString& ruta, const QByteArray& bytes)
{
    return escribir(ruta, bytes);
}

bool ExportarDatosWebFlash(const QString& csv, QWidget* parent)
{
    return guardar(core::kDialogoGuardarCsv, csv, {}, parent);
}

bool ExportarDatosWebFlash2(const QString& csv, const QByteArray& tar, QWidget* parent)
{
    return guardar(core::kDialogoGuardarCurva, csv, tar, parent);
}

bool EjecutarExportacion(const TrabajoExportacion& trabajo, QWidget* parent)
{
    // An empty CSV opens no dialog and returns false.
    if (trabajo.csv.isEmpty())
        return false;
    return trabajo.conTarificacion ? ExportarDatosWebFlash2(trabajo.csv, trabajo.tar, parent)
                                   : ExportarDatosWebFlash(trabajo.csv, parent);
}

}  // namespace quelvo::comms
