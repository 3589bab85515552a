#include "core/answer_bytes.h"

#include <gtest/gtest.h>

using namespace quelvo::core;

TEST(AnswerBytes, ValuesAreBigEndianAndBoundedByTheData)
{
    const QByteArray d = QByteArray::fromHex("01ff80000a0bfffffffe");
    struct Caso {
        const char* que;
        qsizetype desde;
        quint8 byte;
        quint16 palabra;
        quint32 doble;
    } casos[] = {
        {"first bytes", 0, 0x01, 0x01FF, 0x01FF8000},
        {"high bit set", 2, 0x80, 0x8000, 0x80000A0B},
        {"largest values", 6, 0xFF, 0xFFFF, 0xFFFFFFFE},
        // Bytes outside the data read as 0: never past the end, never before the start.
        {"word cut by the end", 9, 0xFE, 0xFE00, 0xFE000000},
        {"at the end", 10, 0, 0, 0},
        {"far beyond", 1000, 0, 0, 0},
        {"before the start", -1, 0, 0x0001, 0x0001FF80},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_EQ(ByteEn(d, c.desde), c.byte);
        EXPECT_EQ(PalabraEn(d, c.desde), c.palabra);
        EXPECT_EQ(PalabraDobleEn(d, c.desde), c.doble);
    }
    EXPECT_EQ(PalabraEn(QByteArray(), 0), 0);
    // The word only when both its bytes are there.
    EXPECT_EQ(PalabraSiHay(d, 8), std::optional<quint16>(0xFFFE));
    EXPECT_EQ(PalabraSiHay(d, 9), std::nullopt);
    EXPECT_EQ(PalabraSiHay(d, -1), std::nullopt);
    EXPECT_EQ(PalabraSiHay(QByteArray(), 0), std::nullopt);
}

TEST(AnswerBytes, ContieneTellsWhetherTheBytesAreThere)
{
    const QByteArray d(6, '\0');
    EXPECT_TRUE(Contiene(d, 0, 6));
    EXPECT_TRUE(Contiene(d, 4, 2));
    EXPECT_TRUE(Contiene(d, 6, 0));
    EXPECT_FALSE(Contiene(d, 5, 2));
    EXPECT_FALSE(Contiene(d, 0, 7));
    EXPECT_FALSE(Contiene(d, -1, 2));
    EXPECT_FALSE(Contiene(d, 7, 0));
    EXPECT_FALSE(Contiene(QByteArray(), 0, 1));
}

TEST(AnswerBytes, MeterDate)
{
    const QByteArray frame = QByteArray::fromHex("aa110c19080500ff") + QByteArray::fromHex("6401020304");
    int pos = 2;
    EXPECT_EQ(FechaHoraTrama(frame, pos), QStringLiteral("25/12/17 08:05:00"));
    EXPECT_EQ(pos, 8);
    // A byte above 99 shows with three digits; missing bytes count as 0.
    EXPECT_EQ(FechaHoraTrama(frame, pos), QStringLiteral("01/100/255 02:03:04"));
    EXPECT_EQ(pos, 14);
    pos = 10;
    EXPECT_EQ(FechaHoraTrama(frame, pos), QStringLiteral("03/02/01 04:00:00"));
    EXPECT_EQ(pos, 16);
    // The same text by offset from 0, and of the fields, with or without seconds.
    EXPECT_EQ(FechaMedidorEn(frame, 1), QStringLiteral("25/12/17 08:05:00"));
    EXPECT_EQ(TextoFechaMedidor(25, 12, 17, 8, 5, 0), QStringLiteral("25/12/17 08:05:00"));
    EXPECT_EQ(TextoFechaMedidor(1, 2, 3, 4, 5, std::nullopt), QStringLiteral("01/02/03 04:05"));
}
