/*
 * Checks Windows-1252 conversion both ways, how characters it cannot hold are written, and that
 * decodeText drops a UTF-8 byte order mark.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

using namespace quelvo::platform;

TEST(Codepage, Windows1252RoundTripAndUnmappable)
{
    const QString text = QString::fromUtf8("Ñandú € “x” Œ");
    const QByteArray bytes = toCp1252(text);
    EXPECT_EQ(bytes, QByteArray("\xD1" "and\xFA \x80 \x93x\x94 \x8C"));
    EXPECT_EQ(fromCp1252(bytes), text);
    // A character with no Windows-1252 byte becomes a single question mark, so it does not survive
    // a round trip.
    EXPECT_EQ(toCp1252(QString::fromUtf8("日")), QByteArray("?"));
    EXPECT_EQ(decodeText(QByteArray("\xEF\xBB\xBF" "abc")), "abc");
}
