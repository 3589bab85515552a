/*
 * Builds what the load-curve list gives out, all from EstadoCurva: the CSV text and the tariff
 * bytes of an export, the ascending rows handed to the store and the rows of the XML order.
 * ExportarCurva takes the format from the dialog's filter, sorts the list first for a tariff file,
 * and writes the bytes in one call.
 */
#include "readings/curve_export.h"

#include "core/file_dialog.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/numbers.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "web/web_exports.h"

namespace quelvo::readings {
namespace {

// CR LF ends every CSV line, including the description line and the empty line after it.
const QString kFinLinea = QStringLiteral("\r\n");
// Field, decimal, date and time separators of the 3x1 window's CSV.
constexpr web::SeparadoresCsv kSeparadores3x1{u';', u'.', u'/', u':'};

// Overwrites positions 2 and 5 with the date separator and 11 with the time separator; a text
// shorter than 14 characters passes unchanged.
QString conSeparadores(const QString& fecha, const web::SeparadoresCsv& s)
{
    // dd/mm/yy hh:nn
    QString t = fecha;
    if (t.size() >= 14) {
        t[2] = s.fecha;
        t[5] = s.fecha;
        t[11] = s.hora;
    }
    return t;
}

}  // namespace

QString CsvCurva(const EstadoCurva& e, const QString& descripcion, const web::SeparadoresCsv& separadores)
{
    // The 3x1 file keeps the list's texts: a fixed ";" and the separators they hold.
    const web::SeparadoresCsv s = e.tresPorUno() ? kSeparadores3x1 : separadores;
    QString csv = core::TextoIdioma(177) + u' ' + descripcion + kFinLinea + kFinLinea;
    // The title line ends with a field separator after the mark title, which the data lines do not
    // have.
    csv += e.titulos[kColumnaFecha] + s.campo + e.titulos[kColumnaValor] + s.campo + e.titulos[kColumnaMarca] + s.campo +
           kFinLinea;
    for (const FilaMuestra& f : e.lista) {
        QString valor = f.valor;
        // Values are built with '.', so only that character is swapped; with the 3x1 separators it
        // becomes '.' again and the text stays as listed.
        valor.replace(u'.', s.decimal);
        csv += conSeparadores(f.fecha, s) + s.campo + valor + s.campo + f.marca + kFinLinea;
    }
    return csv;
}

QByteArray TarCurva(const EstadoCurva& e)
{
    // The fixed header bytes come first, then one record per row; the reserve counts the header as
    // one more 13-byte record.
    QByteArray tar = web::kCabeceraTarificacion;
    tar.reserve(static_cast<int>(13 * (e.lista.size() + 1)));
    for (const FilaMuestra& f : e.lista) {
        // The key's first six characters are read as the date number and the next four as the time
        // number; a part that does not parse gives 0, as QString::toInt returns on failure.
        const qint32 fecha = f.clave.left(6).toInt();
        const qint32 hora = f.clave.mid(6, 4).toInt();
        tar += web::CrearRegistroTarificacion(fecha, hora, static_cast<float>(core::ValorNumerico(f.valor)));
    }
    return tar;
}

MuestrasParaAlmacen MuestrasAlmacen(const EstadoCurva& e)
{
    MuestrasParaAlmacen m;
    // FilasAscendentes sorts pointers, so building the store rows leaves the list's shown order as
    // it was.
    const auto filas = e.FilasAscendentes();
    m.muestras.reserve(static_cast<int>(filas.size()));
    for (const FilaMuestra* f : filas) {
        // Samples before 2000 are only counted; each later sample keeps its raw word and its key.
        if (f->hora.anio() < 2000)
            ++m.anterioresA2000;
        else
            m.muestras.push_back({f->bruto, f->clave});
    }
    return m;
}

QString TextoMuestrasOmitidas(int anterioresA2000)
{
    // Zero or a negative count gives an empty note, so a caller can show the text only when it is
    // not empty.
    if (anterioresA2000 <= 0)
        return {};
    return core::TextoIdioma(600) + QStringLiteral(": ") + QString::number(anterioresA2000);
}

QVector<web::FilaCurvaLeida> FilasCurvaLeida(const EstadoCurva& e)
{
    QVector<web::FilaCurvaLeida> v;
    v.reserve(static_cast<int>(e.lista.size()));
    for (const FilaMuestra& f : e.lista)
        v.push_back({f.fecha, f.valor});
    return v;
}

bool ExportarCurva(EstadoCurva& e, const QString& descripcion, const web::SeparadoresCsv& s, QWidget* parent,
                   const std::function<void(int, int)>& progreso, const std::function<void()>& ordenarPorFecha)
{
    // filtro is passed to the dialog and read afterwards: 2 means the tariff file, any other value
    // the CSV.
    int filtro = 1;
    const QString ruta = core::DialogoFichero(core::kDialogoGuardarCurva, filtro, parent);
    // An empty path returns false without writing anything.
    if (ruta.isEmpty())
        return false;
    // For an existing file, any answer but Yes returns false and leaves the file untouched.
    if (core::PuedeAbrirseFichero(ruta)) {
        const platform::BoxAnswer r = platform::messageBox(
            {platform::BoxIcon::Question, platform::BoxButtons::YesNo, core::TextoIdioma(176), core::TextoIdioma(80),
             platform::BoxAnswer::Yes},
            parent);
        if (r != platform::BoxAnswer::Yes)
            return false;
    }
    QByteArray bytes;
    if (filtro == 2) {
        // The caller's sort hook is used when given, otherwise the state sorts itself; either way
        // the list stays ascending after the export.
        if (ordenarPorFecha)
            ordenarPorFecha();
        else
            e.OrdenarPorFecha();
        const int filas = static_cast<int>(e.lista.size());
        if (progreso)
            progreso(0, filas);
        // Events are processed once after the first progress call, so it can be drawn before the
        // tariff build, which runs with no update until it ends.
        platform::processEvents();
        bytes = TarCurva(e);
        if (progreso)
            progreso(filas, filas);
    } else {
        // The CSV text is encoded as code page 1252 before writing.
        bytes = platform::toCp1252(CsvCurva(e, descripcion, s));
    }
    if (!platform::writeFileReplacing(ruta, bytes)) {
        platform::showMessage(platform::BoxIcon::None, QString(), core::TextoIdioma(81), parent);
        return false;
    }
    return true;
}

}  // namespace quelvo::readings
