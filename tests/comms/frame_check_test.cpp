// Answer checks of the RTU and Modbus TCP framing, fed the bytes received so far.
#include "comms/crc16.h"
#include "comms/modbus_codec.h"
#include "comms/rtu_frame.h"
#include "comms/tcp_frame.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quelvo::comms;

namespace {

// Hex text to bytes for expected frames; QByteArray::fromHex skips characters that are not hex
// digits, so strings with a space such as "123456 78" still give four contiguous bytes.
QByteArray hex(const char* s) { return QByteArray::fromHex(s); }

// Turns a verdict into its name so that EXPECT_STREQ prints readable names on failure; any value
// outside the listed ones prints "?".
const char* nombre(Veredicto v)
{
    switch (v) {
    case Veredicto::Incompleta: return "Incompleta";
    case Veredicto::Valida: return "Valida";
    case Veredicto::Excepcion: return "Excepcion";
    case Veredicto::CrcErroneo: return "CrcErroneo";
    case Veredicto::EcoErroneo: return "EcoErroneo";
    case Veredicto::Invalida: return "Invalida";
    case Veredicto::OtraTransaccion: return "OtraTransaccion";
    }
    return "?";
}

}  // namespace

// Covers the address range at both ends: 247 with function 16 is accepted, while 0, 248 and above,
// and negatives throw ErrorCodec for RTU and Modbus TCP alike.
TEST(RtuFrame, BuildsAndRefusesAddressesThatDoNotFit)
{
    // 537 is 0x0219 and the count 1 is 0x0001; the last two bytes, E1B5, are the frame's CRC.
    EXPECT_EQ(TramaRTU(1, 4, DatosLectura(537, 1)), hex("010402190001E1B5"));
    for (int eq : {0, 248, 255, 256, 257, -1}) {
        SCOPED_TRACE(eq);
        EXPECT_THROW(TramaRTU(eq, 4, DatosLectura(537, 1)), ErrorCodec);
        EXPECT_THROW(TramaTCP(1, eq, 4, DatosLectura(537, 1)), ErrorCodec);
    }
    // 0x84 is function 4 with the high bit set, the form of an exception answer, and a request may
    // not use it.
    EXPECT_THROW(TramaRTU(1, 0x84, DatosLectura(537, 1)), ErrorCodec);
    EXPECT_NO_THROW(TramaRTU(247, 16, DatosEscritura(513, hex("5A3C"))));
}

TEST(RtuFrame, AnswerChecksAgainstTheRequest)
{
    // Read of 2 registers at 537 from address 1; write of one register at 513.
    const QByteArray lectura = TramaRTU(1, 4, DatosLectura(537, 2));
    const QByteArray escritura = TramaRTU(1, 16, DatosEscritura(513, hex("5A3C")));
    // A normal read answer: address 1, function 4, byte count 4 (twice the 2 registers asked),
    // data 12345678, then the CRC.
    const QByteArray buena = AnadirCRC(hex("010404123456 78"));
    // The echo a write of one register at 513 (0x0201) expects: address, function 16, start, count
    // 1.
    const QByteArray eco = AnadirCRC(hex("011002010001"));

    // comenzada is expected true only once a normal answer to this request has begun: exceptions
    // and another address leave it false, and so do four bytes.
    struct Caso {
        const char* que;
        QByteArray enviada;
        QByteArray recibido;
        Veredicto veredicto;
        bool comenzada;
    };
    // Some cases decide before the frame is whole: a byte count of 0xFF is Invalida after five
    // bytes. An exception answer is exactly five bytes, so a sixth byte makes it Invalida, while
    // bytes after a whole normal answer are ignored.
    const std::vector<Caso> casos = {
        {"nothing yet", lectura, {}, Veredicto::Incompleta, false},
        {"four bytes never decide", lectura, buena.left(4), Veredicto::Incompleta, false},
        {"header then truncated", lectura, buena.left(7), Veredicto::Incompleta, true},
        {"complete read", lectura, buena, Veredicto::Valida, true},
        {"trailing bytes ignored", lectura, buena + hex("0000AA"), Veredicto::Valida, true},
        {"bad crc", lectura, buena.left(7) + hex("0000"), Veredicto::CrcErroneo, true},
        {"byte count not twice the registers", lectura, AnadirCRC(hex("010402 1234")), Veredicto::Invalida,
         true},
        {"byte count too large", lectura, hex("0104FF0102"), Veredicto::Invalida, true},
        {"other address", lectura, AnadirCRC(hex("020404123456 78")), Veredicto::Invalida, false},
        {"exception 2", lectura, AnadirCRC(hex("018402")), Veredicto::Excepcion, false},
        {"exception with bad crc", lectura, hex("0184020000"), Veredicto::CrcErroneo, false},
        {"exception plus a sixth byte", lectura, AnadirCRC(hex("018406")) + hex("00"), Veredicto::Invalida,
         false},
        {"write echoed", escritura, eco, Veredicto::Valida, true},
        {"write echo with other count", escritura, AnadirCRC(hex("011002010002")), Veredicto::EcoErroneo, true},
        {"write echo with bad crc", escritura, hex("0110020100010000"), Veredicto::CrcErroneo, true},
        {"write echo stops after 6", escritura, eco.left(6), Veredicto::Incompleta, true},
        {"write exception 4", escritura, AnadirCRC(hex("019004")), Veredicto::Excepcion, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        const auto r = ComprobarRespuestaRTU(c.enviada, c.recibido);
        EXPECT_STREQ(nombre(r.veredicto), nombre(c.veredicto));
        EXPECT_EQ(r.comenzada, c.comenzada);
    }
    // datos holds only the register bytes, without address, function, byte count or CRC.
    EXPECT_EQ(ComprobarRespuestaRTU(lectura, buena).datos, hex("12345678"));
    EXPECT_EQ(ComprobarRespuestaRTU(lectura, AnadirCRC(hex("018402"))).excepcion, 2);
    EXPECT_TRUE(ComprobarRespuestaRTU(escritura, eco).datos.isEmpty());
}

// Three registers give byte count 6, so the answer is 3 + 6 + 2 = 11 bytes; each prefix of 0 to 10
// bytes must stay Incompleta.
TEST(RtuFrame, SplitAnswerDecidesOnlyWhenComplete)
{
    const QByteArray lectura = TramaRTU(7, 4, DatosLectura(1000, 3));
    const QByteArray buena = AnadirCRC(hex("070406000100020003"));
    for (int corte = 0; corte < buena.size(); ++corte) {
        SCOPED_TRACE(corte);
        EXPECT_EQ(ComprobarRespuestaRTU(lectura, buena.left(corte)).veredicto, Veredicto::Incompleta);
    }
    EXPECT_EQ(ComprobarRespuestaRTU(lectura, buena).veredicto, Veredicto::Valida);
}

// The identifier runs from 1 to 255 and never gives 0: after 255 it starts again at 1.
TEST(TcpFrame, TransactionIdsRunOneTo255)
{
    EXPECT_EQ(SiguienteIdTransaccion(0), 1);
    EXPECT_EQ(SiguienteIdTransaccion(1), 2);
    EXPECT_EQ(SiguienteIdTransaccion(254), 255);
    EXPECT_EQ(SiguienteIdTransaccion(255), 1);
    int id = 0;
    for (int i = 0; i < 600; ++i) {
        id = SiguienteIdTransaccion(id);
        ASSERT_GE(id, 1);
        ASSERT_LE(id, 255);
    }
    // Any value, even one at the limit of its type, is taken within 16 bits.
    EXPECT_EQ(SiguienteIdTransaccion(std::numeric_limits<int>::max()), 1);
    EXPECT_EQ(SiguienteIdTransaccion(std::numeric_limits<int>::min()), 1);
    EXPECT_EQ(SiguienteIdTransaccion(-1), 1);
    EXPECT_EQ(SiguienteIdTransaccion(0xFFFF), 1);
    EXPECT_EQ(SiguienteIdTransaccion(0x10000 + 7), 8);
}

// The request carries transaction 2; an answer with another identifier is skipped by its length
// field (6 header bytes + 5 = 11 bytes), and ajena reports that only such foreign bytes have
// arrived so far.
TEST(TcpFrame, AnswersOfOtherTransactionsAreSkipped)
{
    const QByteArray lectura = TramaTCP(2, 5, 4, DatosLectura(537, 1));
    // Header 0001 0000 0005, then unit 05, function 04, byte count 02 and data 1234.
    const QByteArray tarde = hex("0001000000050504021234");  // the answer to try 1
    const QByteArray propia = hex("0002000000050504025678");
    struct Caso {
        const char* que;
        QByteArray recibido;
        Veredicto veredicto;
        bool ajena;
    };
    const std::vector<Caso> casos = {
        {"a late answer alone", tarde, Veredicto::Incompleta, true},
        {"part of a late answer", tarde.left(8), Veredicto::Incompleta, true},
        {"a late answer and the own one", tarde + propia, Veredicto::Valida, false},
        {"two late answers and the own one", tarde + tarde + propia, Veredicto::Valida, false},
        {"a late answer and part of the own", tarde + propia.left(9), Veredicto::Incompleta, false},
        {"a late answer and a few bytes", tarde + propia.left(3), Veredicto::Incompleta, false},
        {"a foreign header with no length to skip by", hex("0001000000000504021234"), Veredicto::OtraTransaccion,
         false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        const ComprobacionRespuesta r = ComprobarRespuestaTCP(lectura, c.recibido);
        EXPECT_STREQ(nombre(r.veredicto), nombre(c.veredicto));
        EXPECT_EQ(r.ajena, c.ajena);
    }
    // The skipped answer's data 1234 must not leak into the result; only the own answer's 5678 is
    // returned.
    EXPECT_EQ(ComprobarRespuestaTCP(lectura, tarde + propia).datos, hex("5678"));
    // Fed in pieces, it decides only once the own answer is whole.
    const QByteArray todo = tarde + propia;
    // Every cut that ends inside either frame, the late one included, must give Incompleta.
    for (int corte = 0; corte < todo.size(); ++corte) {
        SCOPED_TRACE(corte);
        EXPECT_EQ(ComprobarRespuestaTCP(lectura, todo.left(corte)).veredicto, Veredicto::Incompleta);
    }
}

TEST(TcpFrame, BuildsAndChecksGatewayAnswers)
{
    const QByteArray lectura = TramaTCP(1, 5, 4, DatosLectura(537, 1));
    // Length 6 counts the unit, the function and the 4 bytes of start and count.
    EXPECT_EQ(lectura, hex("000100000006050402190001"));
    const QByteArray escritura = TramaTCP(1, 5, 16, DatosEscritura(513, hex("5A3C")));
    // Length 9: unit, function, start, count, byte count 02 and the 2 data bytes.
    EXPECT_EQ(escritura, hex("000100000009051002010001025A3C"));

    struct Caso {
        const char* que;
        QByteArray enviada;
        QByteArray recibido;
        Veredicto veredicto;
    };
    // An answer from another unit is not skipped like another transaction but ends as
    // OtraTransaccion. With the own identifier, length 0 and length 0x0100 are Invalida at once.
    const std::vector<Caso> casos = {
        {"six bytes never decide", lectura, hex("000100000005"), Veredicto::Incompleta},
        {"read answer", lectura, hex("0001000000050504021234"), Veredicto::Valida},
        {"read answer plus trailing", lectura, hex("0001000000050504021234FFFF"), Veredicto::Valida},
        {"truncated", lectura, hex("00010000000505040212"), Veredicto::Incompleta},
        // Whole answers of another transaction or protocol are skipped: wait on.
        {"other transaction", lectura, hex("0002000000050504021234"), Veredicto::Incompleta},
        {"other protocol", lectura, hex("0001000100050504021234"), Veredicto::Incompleta},
        {"other unit", lectura, hex("0001000000050604021234"), Veredicto::OtraTransaccion},
        {"byte count not the length", lectura, hex("0001000000050504041234"), Veredicto::Invalida},
        {"byte count not twice the registers", lectura, hex("000100000007050404123456 78"), Veredicto::Invalida},
        {"other function", lectura, hex("0001000000050503021234"), Veredicto::Invalida},
        {"exception 2", lectura, hex("000100000003058402"), Veredicto::Excepcion},
        {"length zero", lectura, hex("0001000000000504"), Veredicto::Invalida},
        {"length too large", lectura, hex("0001000001000504"), Veredicto::Invalida},
        {"write echoed", escritura, hex("000100000006051002010001"), Veredicto::Valida},
        {"write echo other start", escritura, hex("000100000006051002020001"), Veredicto::EcoErroneo},
        {"write exception 6", escritura, hex("000100000003059006"), Veredicto::Excepcion},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        // Only the verdict is checked here; datos and excepcion are checked for two cases after
        // the loop.
        EXPECT_STREQ(nombre(ComprobarRespuestaTCP(c.enviada, c.recibido).veredicto), nombre(c.veredicto));
    }
    EXPECT_EQ(ComprobarRespuestaTCP(lectura, hex("0001000000050504021234")).datos, hex("1234"));
    EXPECT_EQ(ComprobarRespuestaTCP(lectura, hex("000100000003058402")).excepcion, 2);
}
