#pragma once
// Settings files in INI syntax with the behaviour of the classic private-profile
// functions: section and key names match without regard to letter case, a value is
// read without the blanks around it and cut at 254 characters, a missing file,
// section or key reads as empty, and a write creates the file, section or key when
// missing and leaves every other line as it was, byte for byte (one exception
// below). A file is read as
// UTF-8 when it holds valid UTF-8 beyond plain ASCII (or starts with a BOM), else as
// Windows-1252; a written line takes the file's own encoding (a new or plain ASCII
// file: Windows-1252) and ends with CR LF. Only when a Windows-1252 file would
// then read as UTF-8, and so change what its keys read as, is it written in UTF-8
// as a whole (every value kept).
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quelvo::platform {

inline constexpr int kIniValueMax = 254;

// Value of key in section of the file at path; empty when missing, also when
// the file cannot be read (iniFileFault tells why).
QString iniRead(const QString& path, const QString& section, const QString& key);

// Why the entry at the file's name cannot be read as a settings file
// (readSmallFile: a link in a folder others may write, a pipe, a device, a
// folder, a file too large or this user may not read); empty when it can, or
// when nothing is there.
QString iniFileFault(const QString& path);

// Writes key=value in section; true on success. The old file is replaced only
// once the new text is completely written; a file that is there but cannot be
// read (iniFileFault) is not written at all, nor one that the write would make
// too large to read (over kSmallFileMax: "File too large"). On a failure,
// reason (when given) receives the system's words for it.
bool iniWrite(const QString& path, const QString& section, const QString& key, const QString& value,
              QString* reason = nullptr);

// One section of a whole file: its name and its keys with their values, in order.
struct IniSection {
    QString name;
    std::vector<std::pair<QString, QString>> entries;
};

// Replaces the whole file by these sections in one write, so no key of the old
// file survives and a failed write leaves the old file as it was; written as a new
// file is, in Windows-1252. Sections too large to read back (over
// kSmallFileMax) are not written: "File too large". True on success; on a
// failure, reason (when given) receives the system's words for it.
bool iniWriteFile(const QString& path, const std::vector<IniSection>& sections, QString* reason = nullptr);

// Keys of a section in file order (empty when the section is missing).
QStringList iniKeys(const QString& path, const QString& section);

// A settings text already read whole (a file the user picked, read once with
// readPickedFile): its keys read by the rules of iniRead and iniKeys, from the
// bytes given, without reading any file again.
class IniText {
public:
    explicit IniText(const QByteArray& bytes);
    // As iniRead: the value, or empty when the section or key is missing.
    QString read(const QString& section, const QString& key) const;
    // As iniKeys.
    QStringList keys(const QString& section) const;

private:
    QStringList lines_;
};

// A file the user picked, read once (readPickedFile) as a settings text: the
// text, or nothing when it was not read. `read` tells whether it was, `reason`
// why not (empty where nothing is at its name: a missing file is told in the
// caller's own words).
std::optional<IniText> readPickedIni(const QString& path, bool& read, QString& reason);

}  // namespace quelvo::platform
