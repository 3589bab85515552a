/*
 * Converts between bytes and QString with Windows-1252, trying UTF-8 first when decoding. Both
 * directions share one 32-entry table for bytes 0x80..0x9F. Every other byte maps to the Unicode
 * code point of equal value, as Windows-1252 matches Latin-1 there.
 */
#include "platform/codepage.h"

#include <QStringDecoder>

namespace quelvo::platform {
namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes (kept as C1 controls).
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

QString fromCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // A byte in 0x80..0x9F with a nonzero table entry takes that entry. Any other byte,
        // including the five unassigned ones, becomes the code point of equal value.
        if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0)
            out.append(QChar(kHigh[b - 0x80]));
        else
            out.append(QChar(static_cast<char16_t>(b)));
    }
    return out;
}

QString decodeText(const QByteArray& bytes)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    // Any invalid sequence sends the whole input, not the stripped body, to the Windows-1252 path.
    if (!utf8.hasError())
        return text;
    return fromCp1252(bytes);
}

QByteArray toCp1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        // These ranges are the same in both encodings, so the byte is the code point itself.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        // Linear search of the table: a character found at entry i becomes byte 0x80 + i.
        for (int i = 0; i < 32; ++i) {
            if (kHigh[i] == u && u != 0) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        // Keeps the C1 fallback of fromCp1252 reversible.
        if (mapped == '?' && u >= 0x80 && u <= 0x9F)
            mapped = static_cast<char>(u);  // unassigned C1 bytes round-trip
        out.append(mapped);
    }
    return out;
}

}  // namespace quelvo::platform
