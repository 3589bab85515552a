/*
 * Writes and reads the tool's log file. Each entry is turned into code-page-1252 bytes with CR LF
 * appended and added to the end of the file. EscribirLogFichero wraps AnadirAlLog in a bounded
 * retry. LeerFinalLog reads only the file's tail and rebuilds its lines with uniform CR LF endings
 * for display. BorrarLog deletes the file.
 */
#include "relaytool/run_log.h"

#include "relaytool/tool_state.h"

#include "core/helpers.h"
#include "platform/codepage.h"
#include "platform/files.h"

#include <QFile>

namespace quelvo::relaytool {

bool AnadirAlLog(const QString& fichero, const QString& texto, QString* razon)
{
    // The CR LF is added before the conversion, so the line end goes into the file as the same
    // single bytes as the text.
    return platform::appendToFile(fichero, platform::toCp1252(texto + QStringLiteral("\r\n")), razon);
}

int EscribirLogFichero(const QString& fichero, const QString& texto, QString* razon)
{
    // Returns the number of the try that succeeded, 1..kIntentosLog. The pause comes only between
    // tries, so four failures cost three pauses, 300 ms in all.
    for (int intento = 1; intento <= kIntentosLog; ++intento) {
        if (AnadirAlLog(fichero, texto, razon))
            return intento;
        if (intento < kIntentosLog)
            core::Pausa(kPausaReintentoLog);
    }
    return 0;
}

QString TextoFalloLog(const QString& fichero, const QString& razon)
{
    // The reason goes through SinControles, so a system message with line breaks still makes one
    // line on standard error.
    return QStringLiteral("Error writing log ") + fichero + QStringLiteral(": ") + SinControles(razon) +
           QStringLiteral("; entries of this run are missing from it");
}

QString EntradaFueraDelLog(const QString& texto)
{
    // For example "a\r\n   b" becomes "a\n   b\n": every CR LF turns into '\n', and one more '\n'
    // ends the last line.
    QString lineas = texto;
    lineas.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return lineas + QChar('\n');
}

VistaLog LeerFinalLog(const QString& fichero)
{
    VistaLog v;
    // A missing file is not an error: the view is "Empty" with no text.
    if (!core::ExisteFichero(fichero)) {
        v.estado = QStringLiteral("Empty");
        return v;
    }
    QFile f(fichero);
    QByteArray bytes;
    bool ok = f.open(QIODevice::ReadOnly);
    if (ok) {
        // One byte is at least one character of the view, so its last characters
        // come from the file's last bytes: a long log is not read whole.
        const qint64 margen = 3 * static_cast<qint64>(kMaximoVistaLog);
        // The margin is 3 × 20000 = 60000 bytes. The read may then start in the middle of a line,
        // but the later trim to kMaximoVistaLog usually drops that partial start.
        if (f.size() > margen)
            ok = f.seek(f.size() - margen);
        if (ok) {
            bytes = f.readAll();
            ok = f.error() == QFileDevice::NoError;
        }
    }
    // Even after a failed read, whatever bytes were read are still shown below the "Error " state.
    v.estado = ok ? QStringLiteral("OK") : QStringLiteral("Error ");
    const QString todo = platform::fromCp1252(bytes);
    QString unido;
    unido.reserve(todo.size() + 16);
    qsizetype inicio = 0;
    const qsizetype n = todo.size();
    // Each CR, alone or followed by LF, ends a line, and a lone LF stays inside its line. For
    // example "a\rb\r\nc" gives "a\r\nb\r\nc\r\n". A text that already ends in CR LF gets no extra
    // empty line.
    while (inicio < n) {
        qsizetype fin = todo.indexOf(QChar('\r'), inicio);
        if (fin < 0) {
            unido += QStringView(todo).mid(inicio);
            unido += QStringLiteral("\r\n");
            break;
        }
        unido += QStringView(todo).mid(inicio, fin - inicio);
        unido += QStringLiteral("\r\n");
        inicio = fin + 1;
        if (inicio < n && todo.at(inicio) == QChar('\n'))
            ++inicio;
    }
    // Keeps only the last 20000 characters of the rebuilt text.
    v.texto = unido.size() > kMaximoVistaLog ? unido.right(kMaximoVistaLog) : unido;
    return v;
}

QString BorrarLog(const QString& fichero)
{
    if (!core::ExisteFichero(fichero))
        return QStringLiteral("Empty");
    // "FAIL" when the file exists but QFile::remove could not delete it.
    return QFile::remove(fichero) ? QStringLiteral("OK") : QStringLiteral("FAIL");
}

}  // namespace quelvo::relaytool
