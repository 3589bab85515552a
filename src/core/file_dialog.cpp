/*
 * Builds file-dialog filters from "description|pattern" strings, shows the platform dialog and
 * reports which file type the user chose. FiltroDialogoFichero picks the filter for each dialog
 * kind. DialogoFichero turns that filter into Qt's form, opens the dialog in save or open mode,
 * and returns the path with a 1-based filter index. When the dialog cannot tell which type was
 * picked, the index comes from matching the returned name against each type's patterns. On saves,
 * a name typed without an extension gets the chosen type's first extension.
 */
#include "core/file_dialog.h"

#include "core/language.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace quelvo::core {
namespace {

const QString kFiltroCsv = QStringLiteral("Csv/Excel (*.csv)|*.csv");
const QString kFiltroIni = QStringLiteral("Ini (*.ini)|*.ini");

struct Pareja {
    QString descripcion;
    QString patron;
};

// Pairs alternate parts as description and pattern, and an unpaired trailing part is dropped: "Ini
// (*.ini)|*.ini" gives one pair, and the curve filter gives two.
QList<Pareja> parejas(const QString& filtro)
{
    const QStringList partes = filtro.split(QChar('|'));
    QList<Pareja> r;
    for (qsizetype i = 0; i + 1 < partes.size(); i += 2)
        r.append({partes[i], partes[i + 1]});
    return r;
}

// The Qt form: "description (patterns)" entries joined by ";;".
QString filtroQt(const QList<Pareja>& lista)
{
    QStringList r;
    for (const auto& p : lista) {
        QString d = p.descripcion.trimmed();
        // A description that already shows its patterns in brackets, as the database one does, is
        // kept; otherwise "Csv" with "*.csv" becomes "Csv (*.csv)".
        if (!d.contains(QChar('(')))
            d += QStringLiteral(" (") + p.patron + QChar(')');
        r << d;
    }
    return r.join(QStringLiteral(";;"));
}

bool coincide(const QString& ruta, const QString& patrones)
{
    // Only the file name is matched, never its folders, against each ';'-separated wildcard
    // pattern, ignoring letter case.
    const QString nombre = QFileInfo(ruta).fileName();
    for (const QString& p : patrones.split(QChar(';'), Qt::SkipEmptyParts)) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p.trimmed()),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(nombre).hasMatch())
            return true;
    }
    return false;
}

// The number (from 1) of the file type: the one the user picked; only when the
// dialog cannot tell does the name's extension stand in for it (1 when none matches).
int indiceFiltroElegido(const QList<Pareja>& lista, const QString& ruta, int filtroElegido)
{
    if (filtroElegido >= 0 && filtroElegido < lista.size())
        return filtroElegido + 1;
    for (qsizetype i = 0; i < lista.size(); ++i)
        if (coincide(ruta, lista[i].patron))
            return static_cast<int>(i) + 1;
    return 1;
}

// A name typed without extension gets the first extension of the file type's
// patterns ("*.csv"); a name with one is kept as typed.
QString conExtension(const QString& ruta, const QString& patrones)
{
    const QString nombre = QFileInfo(ruta).fileName();
    if (nombre.isEmpty() || !QFileInfo(ruta).suffix().isEmpty())
        return ruta;
    const QString primero = patrones.split(QChar(';'), Qt::SkipEmptyParts).value(0).trimmed();
    const QString extension = primero.startsWith(QStringLiteral("*.")) ? primero.mid(2) : QString();
    // A pattern such as "*.*" or "*.c?v" gives no fixed extension, so the name is left as typed.
    if (extension.isEmpty() || extension.contains(QChar('*')) || extension.contains(QChar('?')))
        return ruta;
    // "datos." with "*.csv" gives "datos.csv", not "datos..csv"; "datos" gives "datos.csv".
    return nombre.endsWith(QChar('.')) ? ruta + extension : ruta + QChar('.') + extension;
}

}  // namespace

QString FiltroDialogoFichero(int tipo)
{
    return FiltroDialogoFichero(tipo, TextoIdioma);
}

QString FiltroDialogoFichero(int tipo, const std::function<QString(int)>& textos)
{
    switch (tipo) {
    case kDialogoGuardarCsv: return kFiltroCsv;
    case kDialogoAbrirTablas:
    case kDialogoGuardarTablas:
    case kDialogoAbrirDisplay:
    case kDialogoGuardarDisplay:
    case kDialogoAbrirCambioHora:
    case kDialogoGuardarCambioHora: return kFiltroIni;
    // The equipment database is an SQLite file.
    case kDialogoAbrirBaseDatos: return textos(561) + QStringLiteral("( *.db )|*.db");
    // The curve can be saved as CSV (index 1) or as a .tar file (index 2).
    case kDialogoGuardarCurva: return kFiltroCsv + QStringLiteral("|Tarificación (*.tar)|*.tar");
    default: return {};
    }
}

QString DialogoFichero(int tipo, int& indiceFiltro, QWidget* parent)
{
    return DialogoFichero(tipo, indiceFiltro, TextoIdioma, parent);
}

QString DialogoFichero(int tipo, int& indiceFiltro, const std::function<QString(int)>& textos, QWidget* parent)
{
    static constexpr int kTitulos[] = {26, 27, 28, 29, 30, 31, 32, 560, 26};
    // Set before any return, so a cancelled dialog or an out-of-range kind still leaves index 1.
    indiceFiltro = 1;
    if (tipo < 0 || tipo > kDialogoGuardarCurva)
        return {};
    const QList<Pareja> lista = parejas(FiltroDialogoFichero(tipo, textos));
    platform::FileRequest peticion;
    // Even kinds save and odd kinds open; kTitulos is indexed by the same kind number.
    peticion.mode = tipo % 2 == 0 ? platform::FileDialogMode::Save : platform::FileDialogMode::Open;
    peticion.title = textos(kTitulos[tipo]);
    peticion.filter = filtroQt(lista);
    int filtroElegido = -1;
    const std::optional<QString> elegido = platform::fileDialog(peticion, parent, &filtroElegido);
    platform::processEvents();
    if (!elegido || elegido->isEmpty())
        return {};
    indiceFiltro = indiceFiltroElegido(lista, *elegido, filtroElegido);
    // The bound keeps lista[indiceFiltro - 1] inside the list when the filter gave no pairs, in
    // which case the name is returned unchanged.
    if (peticion.mode == platform::FileDialogMode::Save && indiceFiltro <= lista.size())
        return conExtension(*elegido, lista[indiceFiltro - 1].patron);
    return *elegido;
}

}  // namespace quelvo::core
