#include "platform/ini_file.h"

#include "platform/codepage.h"
#include "platform/files.h"

#include <QList>
#include <QStringDecoder>

#include <cerrno>

namespace quelvo::platform {
namespace {

const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kFinLinea = QByteArrayLiteral("\r\n");

// One line of a file as stored: its bytes and the line end after them (empty for a
// last line without one).
struct Linea {
    QByteArray texto;
    QByteArray fin;
};

// A settings file as bytes, split into lines, with the encoding it is read in.
struct Fichero {
    bool utf8 = false;  // a BOM, or bytes beyond ASCII that form valid UTF-8
    QByteArray bom;
    QList<Linea> lineas;

    QString texto(qsizetype i) const
    {
        return utf8 ? QString::fromUtf8(lineas[i].texto) : fromCp1252(lineas[i].texto);
    }
    QByteArray codificar(const QString& texto) const { return utf8 ? texto.toUtf8() : toCp1252(texto); }
    QByteArray bytes() const
    {
        QByteArray b = bom;
        for (const Linea& l : lineas)
            b += l.texto + l.fin;
        return b;
    }
};

bool esUtf8(const QByteArray& cuerpo)
{
    bool soloAscii = true;
    for (char c : cuerpo)
        if (static_cast<unsigned char>(c) >= 0x80) {
            soloAscii = false;
            break;
        }
    if (soloAscii)
        return false;  // nothing tells: a plain ASCII file is written as Windows-1252
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8.decode(cuerpo);  // the decoding runs when the result is taken
    return !utf8.hasError();
}

// Lines end at CR LF, LF or a lone CR; each keeps the end it had.
QList<Linea> partirLineas(const QByteArray& cuerpo)
{
    QList<Linea> lineas;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < cuerpo.size(); ++i) {
        const char c = cuerpo[i];
        if (c != '\n' && c != '\r')
            continue;
        const qsizetype largoFin = (c == '\r' && i + 1 < cuerpo.size() && cuerpo[i + 1] == '\n') ? 2 : 1;
        lineas.append({cuerpo.mid(inicio, i - inicio), cuerpo.mid(i, largoFin)});
        i += largoFin - 1;
        inicio = i + 1;
    }
    if (inicio < cuerpo.size())
        lineas.append({cuerpo.mid(inicio), {}});
    return lineas;
}

// The bytes of a file; empty when it cannot be read (readSmallFile: never
// waiting on what stands at its name, nor reading more than a settings file holds).
QByteArray leerBytes(const QString& path) { return readSmallFile(path).bytes; }

Fichero ficheroDeBytes(QByteArray cuerpo)
{
    Fichero f;
    if (cuerpo.startsWith(kBom)) {
        f.bom = kBom;
        cuerpo.remove(0, kBom.size());
    }
    f.utf8 = !f.bom.isEmpty() || esUtf8(cuerpo);
    f.lineas = partirLineas(cuerpo);
    return f;
}

// The lines of a file's bytes as text.
QStringList lineasDeBytes(const QByteArray& bytes)
{
    const Fichero f = ficheroDeBytes(bytes);
    QStringList lines;
    lines.reserve(f.lineas.size());
    for (qsizetype i = 0; i < f.lineas.size(); ++i)
        lines << f.texto(i);
    return lines;
}

// The lines of a file as text. Catalogues and language files are read a key at
// a time, each read reading the file again: the lines of the last bytes decoded
// are kept with those bytes, and bytes equal to them are not decoded again (the
// file is still read every time, so a change to it is always seen).
QStringList readLines(const QString& path)
{
    struct Decodificado {
        QByteArray bytes;
        QStringList lines;
    };
    thread_local Decodificado ultimo;
    const QByteArray bytes = leerBytes(path);
    if (bytes.isEmpty())
        return {};
    if (bytes == ultimo.bytes)
        return ultimo.lines;
    const QStringList lines = lineasDeBytes(bytes);
    ultimo = {bytes, lines};
    return lines;
}

// Section name of a "[name]" line, or a null string.
QString sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QChar('[')))
        return {};
    const qsizetype close = t.indexOf(QChar(']'));
    if (close < 0)
        return {};
    return t.mid(1, close - 1).trimmed();
}

bool keyMatches(const QString& line, const QString& key, QString* value)
{
    const qsizetype eq = line.indexOf(QChar('='));
    if (eq < 0)
        return false;
    if (QStringView(line).left(eq).trimmed().compare(QStringView(key).trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = line.mid(eq + 1);
    return true;
}

QString cleanValue(QString v)
{
    v = v.trimmed();
    // Matching quotes around the whole value are removed, as the classic reader does.
    if (v.size() >= 2 && (v.front() == QChar('"') || v.front() == QChar('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.left(kIniValueMax);
}

// Where a key stands in a file: its line, or the line after which it goes.
struct Lugar {
    qsizetype linea = -1;         // the key's line, -1 when missing
    qsizetype ultimaSeccion = -1; // last non-blank line of the section, -1 when the section is missing
};

Lugar buscarClave(const Fichero& f, const QString& section, const QString& key)
{
    Lugar lugar;
    for (qsizetype i = 0; i < f.lineas.size(); ++i) {
        const QString linea = f.texto(i);
        const QString s = sectionOf(linea);
        if (!s.isNull()) {
            if (lugar.ultimaSeccion >= 0)
                break;  // left the section without finding the key
            if (s.compare(section.trimmed(), Qt::CaseInsensitive) == 0)
                lugar.ultimaSeccion = i;
            continue;
        }
        if (lugar.ultimaSeccion < 0)
            continue;
        if (keyMatches(linea, key, nullptr)) {
            lugar.linea = i;
            break;
        }
        if (!linea.trimmed().isEmpty())
            lugar.ultimaSeccion = i;
    }
    return lugar;
}

// Inserts a line after line `despues` (-1: at the start), giving that line an end if it had none.
void insertarLinea(Fichero& f, qsizetype despues, const QByteArray& texto)
{
    if (despues >= 0 && f.lineas[despues].fin.isEmpty())
        f.lineas[despues].fin = kFinLinea;
    f.lineas.insert(despues + 1, {texto, kFinLinea});
}

// Writes a settings file's bytes (writeFileReplacing), but never bytes the
// reader would refuse (readSmallFile's bound): such a write is refused with the
// system's words for it and the file stays as it was.
bool escribirLegible(const QString& path, const QByteArray& bytes, QString* reason)
{
    if (bytes.size() > kSmallFileMax) {
        if (reason)
            *reason = qt_error_string(EFBIG);
        return false;
    }
    return writeFileReplacing(path, bytes, reason);
}

}  // namespace

namespace {

// The value of a key among the lines of a file: the first line of the key in
// any of the section's places.
QString valorEnLineas(const QStringList& lines, const QString& section, const QString& key)
{
    bool inSection = false;
    for (const QString& line : lines) {
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            inSection = s.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && keyMatches(line, key, &value))
            return cleanValue(value);
    }
    return {};
}

QStringList clavesEnLineas(const QStringList& lines, const QString& section)
{
    QStringList keys;
    bool inSection = false;
    for (const QString& line : lines) {
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            inSection = s.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QChar('='));
        if (inSection && eq > 0)
            keys << line.left(eq).trimmed();
    }
    return keys;
}

}  // namespace

QString iniRead(const QString& path, const QString& section, const QString& key)
{
    return valorEnLineas(readLines(path), section, key);
}

QStringList iniKeys(const QString& path, const QString& section)
{
    return clavesEnLineas(readLines(path), section);
}

IniText::IniText(const QByteArray& bytes) : lines_(lineasDeBytes(bytes)) {}

QString IniText::read(const QString& section, const QString& key) const
{
    return valorEnLineas(lines_, section, key);
}

QStringList IniText::keys(const QString& section) const
{
    return clavesEnLineas(lines_, section);
}

std::optional<IniText> readPickedIni(const QString& path, bool& read, QString& reason)
{
    const PickedFile leido = readPickedFile(path);
    read = leido.read();
    reason = leido.missing ? QString() : leido.fault;
    if (!read)
        return std::nullopt;
    return IniText(leido.bytes);
}

QString iniFileFault(const QString& path) { return readSmallFile(path).fault; }

bool iniWrite(const QString& path, const QString& section, const QString& key, const QString& value, QString* reason)
{
    // A file that is there but cannot be read is never replaced by one that
    // would hold only the key written: every other key would be lost.
    const SmallFile leido = readSmallFile(path);
    if (!leido.usable()) {
        if (reason)
            *reason = leido.fault;
        return false;
    }
    Fichero f = ficheroDeBytes(leido.bytes);
    const QByteArray entrada = f.codificar(key.trimmed() + QChar('=') + value);
    const Lugar lugar = buscarClave(f, section, key);
    if (lugar.linea >= 0) {
        f.lineas[lugar.linea].texto = entrada;
    } else if (lugar.ultimaSeccion >= 0) {
        insertarLinea(f, lugar.ultimaSeccion, entrada);
    } else {
        insertarLinea(f, f.lineas.size() - 1, f.codificar(QChar('[') + section.trimmed() + QChar(']')));
        insertarLinea(f, f.lineas.size() - 1, entrada);
    }
    // A file read as Windows-1252 whose new bytes would read as UTF-8 (the new
    // line's bytes happen to be UTF-8, or the line replaced held the only bytes
    // that were not) would change what its keys read as: it is written in UTF-8
    // as a whole instead, so every key keeps its value and the new one reads back.
    if (!f.utf8 && esUtf8(f.bytes())) {
        for (Linea& l : f.lineas)
            l.texto = fromCp1252(l.texto).toUtf8();
        f.utf8 = true;
    }
    return escribirLegible(path, f.bytes(), reason);
}

bool iniWriteFile(const QString& path, const std::vector<IniSection>& sections, QString* reason)
{
    QString text;
    for (const IniSection& section : sections) {
        text += QChar('[') + section.name.trimmed() + QStringLiteral("]\r\n");
        for (const auto& [key, value] : section.entries)
            text += key.trimmed() + QChar('=') + value + QStringLiteral("\r\n");
    }
    return escribirLegible(path, toCp1252(text), reason);
}

}  // namespace quelvo::platform
