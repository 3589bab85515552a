#pragma once
// What the fuzz targets share: a reader that takes the fuzzer's bytes apart into
// the arguments of one call (numbers in a range, flags, byte strings, texts), and
// the check that stops the run when a documented rule does not hold (assert()
// is compiled out of the optimised builds the fuzzers run in).
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace quelvo::fuzz {

// Prints what failed and aborts, so libFuzzer (or the corpus driver) reports the
// input as a finding.
[[noreturn]] void Fallo(const char* condicion, const char* fichero, int linea, const QString& detalle);

#define FUZZ_CHECK(condicion, detalle)                                             \
    do {                                                                           \
        if (!(condicion))                                                          \
            ::quelvo::fuzz::Fallo(#condicion, __FILE__, __LINE__, (detalle));      \
    } while (0)

// Reads the input from the front; once it is used up every read gives zeros or
// empty strings, so a target never needs to check what is left.
class FuzzInput {
public:
    FuzzInput(const uint8_t* datos, size_t tamano);

    bool vacia() const { return pos_ >= bytes_.size(); }
    qsizetype restantes() const { return bytes_.size() - pos_; }

    quint8 byte();
    bool flag() { return byte() & 1; }
    quint16 u16();   // big-endian
    quint32 u32();   // big-endian
    // A whole number from lo to hi (both included), lo <= hi.
    qint64 entre(qint64 lo, qint64 hi);
    double real();   // any double, infinity and NaN included
    // Up to n bytes.
    QByteArray bytes(qsizetype n);
    // A byte string whose length (0..maximo) is read first.
    QByteArray trozo(qsizetype maximo);
    // The bytes up to the next `separador` (dropped) or to the end.
    QByteArray hasta(char separador);
    // Everything left.
    QByteArray resto();
    // A text from a byte string read as UTF-8 (invalid sequences replaced).
    QString texto(qsizetype maximo) { return QString::fromUtf8(trozo(maximo)); }
    QString textoHasta(char separador) { return QString::fromUtf8(hasta(separador)); }
    QString textoResto() { return QString::fromUtf8(resto()); }

private:
    QByteArray bytes_;
    qsizetype pos_ = 0;
};

// The bytes as the fuzzer gave them.
inline QByteArray Bytes(const uint8_t* datos, size_t tamano)
{
    return QByteArray(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(tamano));
}

// Hex text of bytes for failure details.
QString Hex(const QByteArray& bytes);

}  // namespace quelvo::fuzz
