#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using namespace quelvo::platform;

namespace {

QByteArray readAll(const QString& p)
{
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString& p, const QByteArray& b)
{
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(b);
}

}  // namespace

TEST(IniFile, ReadsLikeThePrivateProfileFunctions)
{
    QTemporaryDir dir;
    const QString p = dir.filePath("a.ini");
    writeAll(p, "; comment\r\n[Config]\r\n  Asdu0 =  1500  \r\nEMPTY=\r\nQ=\"quoted value\"\r\n"
                "LONG=" + QByteArray(300, 'x') + "\r\n[other]\r\nASDU0=9\r\n");
    struct Case { const char* section; const char* key; QString expected; };
    const Case cases[] = {
        {"CONFIG", "ASDU0", "1500"},        // names without regard to case, blanks trimmed
        {"config", "asdu0", "1500"},
        {"OTHER", "ASDU0", "9"},            // same key in another section
        {"CONFIG", "EMPTY", ""},
        {"CONFIG", "MISSING", ""},
        {"NOSECTION", "ASDU0", ""},
        {"CONFIG", "Q", "quoted value"},
        {"CONFIG", "LONG", QString(254, 'x')},  // cut at 254 characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(iniRead(p, c.section, c.key), c.expected);
    }
    EXPECT_EQ(iniRead(dir.filePath("missing.ini"), "A", "B"), "");
}

// Every read reads the file as it is now: a file changed behind the reader's
// back, to the same size, or to another file's bytes, reads anew.
TEST(IniFile, EveryReadSeesTheFileAsItIsNow)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.ini"), b = dir.filePath("b.ini");
    writeAll(a, "[S]\r\nK=1\r\n");
    writeAll(b, "[S]\r\nK=2\r\n");
    EXPECT_EQ(iniRead(a, "S", "K"), "1");
    EXPECT_EQ(iniRead(b, "S", "K"), "2");
    EXPECT_EQ(iniRead(a, "S", "K"), "1");
    writeAll(a, "[S]\r\nK=3\r\n");
    EXPECT_EQ(iniRead(a, "S", "K"), "3");
    EXPECT_EQ(iniKeys(a, "S"), QStringList{"K"});
    QFile::remove(a);
    EXPECT_EQ(iniRead(a, "S", "K"), "");
    writeAll(a, "");
    EXPECT_EQ(iniRead(a, "S", "K"), "");
}

TEST(IniFile, WriteCreatesReplacesAndKeepsOtherLines)
{
    QTemporaryDir dir;
    const QString p = dir.filePath("b.ini");
    ASSERT_TRUE(iniWrite(p, "CONFIG", "SET", "9600,N,8,1"));  // creates file and section
    EXPECT_EQ(readAll(p), "[CONFIG]\r\nSET=9600,N,8,1\r\n");
    EXPECT_EQ(iniRead(p, "config", "set"), "9600,N,8,1");     // a comma survives the round trip

    writeAll(p, "; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    ASSERT_TRUE(iniWrite(p, "a", "X", "5"));      // replaces in place
    ASSERT_TRUE(iniWrite(p, "A", "z", "3"));      // new key after the section's last line
    ASSERT_TRUE(iniWrite(p, "C", "w", "4"));      // new section at the end
    EXPECT_EQ(readAll(p), "; keep me\r\n[A]\r\nX=5\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n");
}

TEST(IniFile, WholeFileWriteReplacesEveryOldLine)
{
    QTemporaryDir dir;
    const QString p = dir.filePath("whole.ini");
    writeAll(p, "[T0]\r\nC0=old\r\nC9=stale\r\n[X]\r\nk=v\r\n");
    ASSERT_TRUE(iniWriteFile(p, {{"T0", {{"C0", "08:00 - T1"}, {"C1", "-"}}},
                                 {"F", {{"N", "1"}, {"F000", QString::fromUtf8("01/01/** ñ")}}}}));
    EXPECT_EQ(readAll(p), "[T0]\r\nC0=08:00 - T1\r\nC1=-\r\n[F]\r\nN=1\r\nF000=01/01/** \xF1\r\n");
    EXPECT_EQ(iniRead(p, "f", "f000"), QString::fromUtf8("01/01/** ñ"));

    EXPECT_FALSE(iniWriteFile(dir.filePath("missing-folder/y.ini"), {{"A", {{"B", "C"}}}}));
}

TEST(IniFile, WriteFailureIsReported)
{
    EXPECT_FALSE(iniWrite("/nonexistent-folder/x/y.ini", "A", "B", "C"));
}

// A settings file close to the most the reader takes (kSmallFileMax), 10 bytes
// short of it: a write that would carry it past that bound is refused with the
// system's words for it and leaves the file byte for byte as it was, so every
// key still reads and the next start takes it; a write that brings it to the
// bound exactly is made and reads back.
TEST(IniFile, NeverWritesASettingsFileTooLargeToReadBack)
{
    QTemporaryDir dir;
    const QString p = dir.filePath("big.ini");
    const QByteArray cabeza = "[A]\r\nK=1\r\n[B]\r\nPAD=";
    const QByteArray antes = cabeza + QByteArray(kSmallFileMax - 10 - cabeza.size() - 2, 'x') + "\r\n";
    ASSERT_EQ(antes.size(), kSmallFileMax - 10);
    const std::string demasiado = std::strerror(EFBIG);
    struct Caso {
        const char* nombre;
        const char* seccion;
        const char* clave;
        QString valor;
        bool cabe;
    };
    const Caso casos[] = {
        {"a new key to the last byte", "A", "Z", "123456", true},         // "Z=123456\r\n": 10 bytes
        {"a new key one byte past", "A", "Z", "1234567", false},
        {"a longer value to the last byte", "A", "K", "12345678901", true},  // 10 bytes more than "1"
        {"a longer value one byte past", "A", "K", "123456789012", false},
        {"a new section to the last byte", "C", "Z", "1", true},           // "[C]\r\nZ=1\r\n"
        {"a new section one byte past", "C", "Z", "12", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        writeAll(p, antes);
        QString motivo;
        EXPECT_EQ(iniWrite(p, c.seccion, c.clave, c.valor, &motivo), c.cabe) << motivo.toStdString();
        if (c.cabe) {
            EXPECT_EQ(QFileInfo(p).size(), kSmallFileMax);
            EXPECT_EQ(iniFileFault(p), QString());
            EXPECT_EQ(iniRead(p, c.seccion, c.clave), c.valor);
        } else {
            EXPECT_EQ(motivo.toStdString(), demasiado);
            EXPECT_EQ(readAll(p), antes);
            EXPECT_EQ(iniRead(p, "A", "K"), "1");
        }
        EXPECT_EQ(iniRead(p, "B", "PAD"), QString(kIniValueMax, 'x'));
    }

    // A whole file: the same bound, the old file kept when past it.
    const auto secciones = [](qsizetype largo) {
        // "[S]\r\nK=" and "\r\n" around the value: 9 bytes.
        return std::vector<IniSection>{{"S", {{"K", QString(largo - 9, 'y')}}}};
    };
    writeAll(p, antes);
    QString motivo;
    EXPECT_FALSE(iniWriteFile(p, secciones(kSmallFileMax + 1), &motivo));
    EXPECT_EQ(motivo.toStdString(), demasiado);
    EXPECT_EQ(readAll(p), antes);
    ASSERT_TRUE(iniWriteFile(p, secciones(kSmallFileMax), &motivo)) << motivo.toStdString();
    EXPECT_EQ(QFileInfo(p).size(), kSmallFileMax);
    EXPECT_EQ(iniRead(p, "S", "K"), QString(kIniValueMax, 'y'));
}

TEST(IniFile, Windows1252AndUtf8ReadAlike)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("ansi.ini"), u = dir.filePath("utf8.ini");
    writeAll(a, "[I]\r\nL0=Espa\xF1ol \x80\r\n");
    writeAll(u, "[I]\r\nL0=Espa\xC3\xB1ol \xE2\x82\xAC\r\n");
    EXPECT_EQ(iniRead(a, "I", "L0"), QString::fromUtf8("Español €"));
    EXPECT_EQ(iniRead(u, "I", "L0"), QString::fromUtf8("Español €"));
    // A written line takes the file's own encoding.
    ASSERT_TRUE(iniWrite(u, "I", "L1", QString::fromUtf8("Français")));
    EXPECT_TRUE(readAll(u).contains("L1=Fran\xC3\xA7" "ais\r\n"));
    ASSERT_TRUE(iniWrite(a, "I", "L1", QString::fromUtf8("Français")));
    EXPECT_TRUE(readAll(a).contains("L1=Fran\xE7" "ais\r\n"));
    EXPECT_EQ(iniRead(u, "I", "L0"), QString::fromUtf8("Español €"));
    EXPECT_EQ(iniRead(a, "I", "L0"), QString::fromUtf8("Español €"));
}

// Whether a file reads as UTF-8 is told by its bytes; a write into a Windows-1252
// file must not make them tell otherwise, or the value written and the other keys
// would read as something else. Such a file is then written in UTF-8 as a whole.
TEST(IniFile, WriteNeverChangesHowAWindows1252FileReads)
{
    struct Case {
        const char* name;
        QByteArray before;
        const char* key;
        QString value;
        QByteArray after;
    };
    const Case cases[] = {
        {"plain ASCII file, a value whose Windows-1252 bytes are UTF-8",
         "[A]\r\nk=1\r\n", "k", QString::fromUtf8("Ã©"), "[A]\r\nk=\xC3\x83\xC2\xA9\r\n"},
        {"the line replaced held the only bytes that were not UTF-8",
         "[A]\r\nk=\xE9t\xE9\r\nx=\xC3\xA9\r\n", "k", "plain", "[A]\r\nk=plain\r\nx=\xC3\x83\xC2\xA9\r\n"},
        {"other bytes that are not UTF-8 remain: nothing to do",
         "[A]\r\nk=\xE9\r\nx=\xC3\xA9\r\n", "y", "plain", "[A]\r\nk=\xE9\r\nx=\xC3\xA9\r\ny=plain\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString p = dir.filePath("a.ini");
        writeAll(p, c.before);
        const QString x = iniRead(p, "A", "x");
        ASSERT_TRUE(iniWrite(p, "A", c.key, c.value));
        EXPECT_EQ(readAll(p), c.after);
        EXPECT_EQ(iniRead(p, "A", c.key), c.value);
        EXPECT_EQ(iniRead(p, "A", "x"), x);
    }
}

// A write changes the one line of its key: every other line keeps its bytes, its
// characters and its line end, whatever the file holds.
TEST(IniFile, WriteKeepsEveryOtherLineByteForByte)
{
    struct Case {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        QString value;
        QByteArray after;
    };
    const QString nuevo = QString::fromUtf8("Ελληνικά Ñ");
    const Case cases[] = {
        {"UTF-8 with Cyrillic and Greek in other lines",
         "[I]\r\nN=00\r\nL0=\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9\r\n"
         "L1=\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC\r\n",
         "I", "N", "06",
         "[I]\r\nN=06\r\nL0=\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9\r\n"
         "L1=\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC\r\n"},
        {"UTF-8 file: the new line in UTF-8",
         "[I]\r\nL0=\xD0\xA0\r\n", "I", "L2", nuevo,
         "[I]\r\nL0=\xD0\xA0\r\nL2=\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC \xC3\x91\r\n"},
        {"UTF-8 with a BOM and ASCII only",
         "\xEF\xBB\xBF[I]\r\nN=00\r\n", "I", "L0", QString::fromUtf8("Ñ"),
         "\xEF\xBB\xBF[I]\r\nN=00\r\nL0=\xC3\x91\r\n"},
        {"Windows-1252 file: its other bytes stay, the new line in Windows-1252",
         "[I]\r\nL0=Espa\xF1ol \x80\r\nN=00\r\n", "I", "N", QString::fromUtf8("Ñ€"),
         "[I]\r\nL0=Espa\xF1ol \x80\r\nN=\xD1\x80\r\n"},
        {"plain ASCII file is written as Windows-1252",
         "[I]\r\nN=00\r\n", "I", "L0", QString::fromUtf8("Français"),
         "[I]\r\nN=00\r\nL0=Fran\xE7" "ais\r\n"},
        {"line ends of every kind and odd blanks stay",
         "; note  \n[A]\rx = 1 \n\n[B]\r\ny=2", "A", "x", "5",
         "; note  \n[A]\rx=5\n\n[B]\r\ny=2"},
        {"a last line without an end gets one before a new line",
         "[A]\r\nx=1", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
        {"new section after a last line without an end",
         "[A]\nx=1", "B", "y", "2", "[A]\nx=1\r\n[B]\r\ny=2\r\n"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = dir.filePath("c.ini");
        writeAll(p, c.before);
        ASSERT_TRUE(iniWrite(p, c.section, c.key, c.value));
        EXPECT_EQ(readAll(p), c.after);
        EXPECT_EQ(iniRead(p, c.section, c.key), c.value.trimmed());
    }
}
