// The settings-file reader and writer on any file: every section and key found
// in it is read, one key is written, and everything is read again.
// Asserts: the key written reads back as written (a value the documented reading
// keeps: no line breaks, no blanks around it, no quotation marks around it, at
// most 254 characters, characters that Windows-1252 holds); every other key of
// the file reads as it did before; the keys of other sections are unchanged; a
// read value is at most 254 characters, with no blank at either end but where
// the reading leaves one (inside quotation marks, or at the end where the cut at
// 254 characters fell).
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "support/fuzz_input.h"
#include "support/temp_file.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

using namespace quelvo::platform;
using quelvo::fuzz::FuzzInput;
using quelvo::fuzz::Hex;

namespace {

// A name or value the reader gives back as written: Windows-1252 characters
// without line breaks and without blanks around them.
QString Limpio(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (c != u'\r' && c != u'\n' && fromCp1252(toCp1252(QString(c))) == QString(c))
            r += c;
    return r.trimmed();
}

// Section names as the file's lines may be read (UTF-8 or Windows-1252).
QStringList Secciones(const QByteArray& bytes)
{
    QSet<QString> nombres;
    for (const QString& texto : {QString::fromUtf8(bytes), fromCp1252(bytes)}) {
        for (QString linea : texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
            linea = linea.trimmed();
            const qsizetype cierre = linea.indexOf(u']');
            if (linea.startsWith(u'[') && cierre > 0)
                nombres.insert(linea.mid(1, cierre - 1).trimmed());
        }
    }
    return QStringList(nombres.begin(), nombres.end());
}

using Lectura = QMap<QPair<QString, QString>, QString>;

// Whether a value read from a file with this text stands as the reading leaves
// it: the value's line trimmed, matching quotation marks around it taken off, cut
// at 254 characters. Blanks can then stand at its start only where it was
// quoted, and at its end only there or where the cut fell.
bool ComoLoDejaLaLectura(const QString& v, const QByteArray& bytes)
{
    if (v.size() > kIniValueMax)
        return false;
    if (v == v.trimmed())
        return true;
    for (const QString& texto : {QString::fromUtf8(bytes), fromCp1252(bytes)})
        for (const QChar comilla : {QChar(u'"'), QChar(u'\'')})
            if (texto.contains(comilla + v))
                return true;
    return v.size() == kIniValueMax && !v.front().isSpace();
}

// Every key of every section, read.
Lectura LeerTodo(const QString& ruta, const QStringList& secciones, QMap<QString, QStringList>& claves)
{
    Lectura r;
    const QByteArray bytes = quelvo::fuzz::LeerTemporal(ruta);
    for (const QString& s : secciones) {
        claves[s] = iniKeys(ruta, s);
        for (const QString& k : claves[s]) {
            const QString v = iniRead(ruta, s, k);
            FUZZ_CHECK(ComoLoDejaLaLectura(v, bytes), s + QStringLiteral("/") + k + QStringLiteral("=") + v);
            r[{s.toLower(), k.toLower()}] = v;
        }
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    QString seccion = Limpio(in.textoHasta('\0'));
    seccion.remove(u']');
    QString clave = Limpio(in.textoHasta('\0'));
    clave.remove(u'=');
    while (clave.startsWith(u'['))
        clave.remove(0, 1);
    QString valor = Limpio(in.textoHasta('\0')).left(kIniValueMax);
    if (valor.size() >= 2 && (valor.front() == u'"' || valor.front() == u'\'') && valor.back() == valor.front())
        valor.chop(1);
    const QByteArray fichero = in.resto();
    if (seccion.trimmed().isEmpty() || clave.trimmed().isEmpty())
        return 0;
    seccion = seccion.trimmed();
    clave = clave.trimmed();
    valor = valor.trimmed();

    const QString ruta = quelvo::fuzz::EscribirTemporal(QStringLiteral("settings.INI"), fichero);
    QStringList secciones = Secciones(fichero);
    secciones << seccion;
    QMap<QString, QStringList> clavesAntes;
    QMap<QString, QStringList> clavesDespues;
    const Lectura antes = LeerTodo(ruta, secciones, clavesAntes);

    FUZZ_CHECK(iniWrite(ruta, seccion, clave, valor), ruta);
    const QByteArray escrito = quelvo::fuzz::LeerTemporal(ruta);
    const QString que = Hex(fichero) + QStringLiteral(" [%1] %2=%3 -> ").arg(seccion, clave, valor) + Hex(escrito);
    FUZZ_CHECK(iniRead(ruta, seccion, clave) == valor, que);

    const Lectura despues = LeerTodo(ruta, secciones, clavesDespues);
    for (auto it = antes.begin(); it != antes.end(); ++it) {
        if (it.key() == qMakePair(seccion.toLower(), clave.toLower()))
            continue;
        FUZZ_CHECK(despues.value(it.key()) == it.value(), que + QStringLiteral(" changed ") + it.key().second);
    }
    for (const QString& s : secciones)
        if (s.compare(seccion, Qt::CaseInsensitive) != 0)
            FUZZ_CHECK(clavesAntes[s] == clavesDespues[s], que + QStringLiteral(" keys of ") + s);
    return 0;
}
