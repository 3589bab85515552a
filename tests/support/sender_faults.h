#pragma once
// One table of meter faults for the senders of both programs: each row gives
// the faults of the simulated meter, the request, how many requests the meter
// sees, and what each program makes of it (result code and status text). The
// main program's texts are language keys (the tests read the loaded texts); the
// relay tool's are its fixed English texts. Frames with a CRC are written out
// with their CRC computed apart from the code under test.
#include "comms/exchange.h"
#include "meter/simulated_meter.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <vector>

namespace quelvo::test {

// The main program's status text: language key `clave` followed by `resto`;
// clave 0 is "Enviando Datos".
struct TextoPrograma {
    int clave = 0;
    const char* resto = "";
};
inline constexpr TextoPrograma kEnviandoDatos{};

struct CasoFallo {
    const char* que;
    std::vector<Fault> fallos;
    int ord;          // 4 read 537..538, 16 write 513
    int peticiones;   // requests the meter sees
    comms::Causa causa;  // of the last try, the same in both programs
    int resultadoPrograma;
    TextoPrograma textoPrograma;
    int resultadoRele;
    const char* textoRele;
};

inline QByteArray DatosCaso(int ord)
{
    return ord == 4 ? QByteArray::fromHex("02190002") : QByteArray::fromHex("02010001025A3C");
}

// Exception 6 whose CRC is wrong: not taken for a busy meter.
inline Fault OcupadoSinCrc()
{
    Fault f = Fault::busy();
    f.badCrc = true;
    return f;
}

// RTU frames to meter 1: over a serial line or TCP.
inline std::vector<CasoFallo> FallosRtu()
{
    using F = Fault;
    using C = comms::Causa;
    // Echo of a write with another register count (01 10 0201 0002).
    const F otroEco = F::rawAnswer(QByteArray::fromHex("01100201000211B0"));
    // Exception 2 with a wrong CRC, and with its right CRC and one byte more.
    const F excepcionSinCrc = F::rawAnswer(QByteArray::fromHex("0184020000"));
    const F excepcionLarga = F::rawAnswer(QByteArray::fromHex("018402C2C100"));
    return {
        {"answered at once", {}, 4, 1, C::Ninguna, 0, kEnviandoDatos, 0, ""},
        {"silence then answer", {F::silence()}, 4, 2, C::Ninguna, 0, kEnviandoDatos, 0, "Unanswered"},
        {"busy then answer", {F::busy()}, 4, 2, C::Ninguna, 0, kEnviandoDatos, 0, "ERROR Busy module"},
        {"busy then silence", {F::busy(), F::silence()}, 4, 2, C::Silencio, 2, {385}, 2, "Unanswered"},
        {"busy twice", {F::busy(), F::busy()}, 4, 2, C::Ocupado, 2, {382}, 2, "ERROR Busy module"},
        {"busy then bad crc keeps busy", {F::busy(), F::crc()}, 4, 2, C::CrcErroneo, 2, {376}, 2, "Wrong Crc"},
        {"busy then address exception", {F::busy(), F::exceptionCode(2)}, 4, 2, C::Excepcion, 2, {380}, 2,
         "ERROR Incorrect address value"},
        {"exception 2 ends at once", {F::exceptionCode(2)}, 4, 1, C::Excepcion, 1, {380}, 1, "ERROR Incorrect address value"},
        {"exception 1", {F::exceptionCode(1)}, 16, 1, C::Excepcion, 1, {379}, 1, "ERROR Incorrect function value"},
        {"exception 3", {F::exceptionCode(3)}, 4, 1, C::Excepcion, 1, {381}, 1, "ERROR Incorrect data value"},
        {"exception 4 to a read", {F::exceptionCode(4)}, 4, 1, C::Excepcion, 1, {383, " 4"}, 1, "ERROR Unknown value 4"},
        {"exception 5 to a write", {F::exceptionCode(5)}, 16, 1, C::Excepcion, 1, {383, "= 5"}, 1, "ERROR Unknown value= 5"},
        {"bad crc every time", {F::crc(), F::crc()}, 4, 2, C::CrcErroneo, 1, {376}, 1, "Wrong Crc"},
        {"busy with bad crc", {OcupadoSinCrc(), OcupadoSinCrc()}, 4, 2, C::CrcErroneo, 1, {376}, 1, "Wrong Crc"},
        {"exception with a wrong crc", {excepcionSinCrc, excepcionSinCrc}, 4, 2, C::CrcErroneo, 1, {376}, 1, "Wrong Crc"},
        {"exception with one byte more", {excepcionLarga, excepcionLarga}, 4, 2, C::Invalida, 1, {384}, 1, "Failed Response"},
        {"answer cut after its header", {F::truncated(7), F::truncated(7)}, 4, 2, C::Cortada, 1, {378}, 1, "Incorrect length"},
        {"three bytes only", {F::truncated(3), F::truncated(3)}, 4, 2, C::Basura, 1, {384}, 1, "Failed Response"},
        {"trailing bytes ignored", {F::trailingBytes(QByteArray::fromHex("0102"))}, 4, 1, C::Ninguna, 0, kEnviandoDatos, 0, ""},
        {"answer split over several writes", {F::split(4, 5)}, 4, 1, C::Ninguna, 0, kEnviandoDatos, 0, ""},
        {"byte count not what was asked", {F::byteCount(), F::byteCount()}, 4, 2, C::ConteoErroneo, 1, {384}, 1, "Incorrect length"},
        {"answer from another address", {F::otherUnit(), F::otherUnit()}, 4, 2, C::Invalida, 1, {384}, 1, "Failed Response"},
        {"silence every time", {F::silence(), F::silence()}, 4, 2, C::Silencio, 1, {385}, 1, "Unanswered"},
        {"write echoed", {}, 16, 1, C::Ninguna, 0, kEnviandoDatos, 0, ""},
        {"write echo stops after 6 bytes", {F::truncated(6), F::truncated(6)}, 16, 2, C::Cortada, 1, {378}, 1,
         "Incorrect length"},
        {"write echo with other count", {otroEco, otroEco}, 16, 2, C::EcoErroneo, 1, {377}, 1, "Incorrect header"},
    };
}

// Modbus TCP frames to unit 5 behind a gateway.
inline std::vector<CasoFallo> FallosPasarela()
{
    using F = Fault;
    using C = comms::Causa;
    return {
        {"read", {}, 4, 1, C::Ninguna, 0, kEnviandoDatos, 0, ""},
        {"write", {}, 16, 1, C::Ninguna, 0, kEnviandoDatos, 0, ""},
        {"exception 2", {F::exceptionCode(2)}, 4, 1, C::Excepcion, 1, {380}, 1, "ERROR Incorrect address value"},
        {"exception 7 to a write", {F::exceptionCode(7)}, 16, 1, C::Excepcion, 1, {383, " 7"}, 1, "ERROR Unknown value 7"},
        {"busy on every try", {F::busy(), F::busy()}, 4, 2, C::Ocupado, 2, {382}, 2, "ERROR Busy module"},
        {"busy then answer", {F::busy()}, 16, 2, C::Ninguna, 0, kEnviandoDatos, 0, "ERROR Busy module"},
        {"other transaction every time", {F::otherTransaction(), F::otherTransaction()}, 4, 2, C::OtraTransaccion, 1, kEnviandoDatos,
         1, ""},
        {"other transaction then answer", {F::otherTransaction()}, 4, 2, C::Ninguna, 0, kEnviandoDatos, 0, ""},
        {"other unit", {F::otherUnit(), F::otherUnit()}, 4, 2, C::OtraTransaccion, 1, kEnviandoDatos, 1, ""},
        {"missing tail", {F::truncated(9), F::truncated(9)}, 4, 2, C::Cortada, 1, kEnviandoDatos, 1, ""},
        {"silence", {F::silence(), F::silence()}, 4, 2, C::Silencio, 1, {385}, 1, "Unanswered"},
        {"header cut short", {F::truncated(4), F::truncated(4)}, 4, 2, C::Basura, 1, {384}, 1, "Failed Response"},
        {"byte count not what was asked", {F::byteCount(), F::byteCount()}, 4, 2, C::ConteoErroneo, 1, {384}, 1, "Failed Response"},
        {"split answer", {F::split(3)}, 4, 1, C::Ninguna, 0, kEnviandoDatos, 0, ""},
        {"trailing bytes", {F::trailingBytes(QByteArray::fromHex("AABB"))}, 4, 1, C::Ninguna, 0, kEnviandoDatos, 0, ""},
    };
}

// Runs `probar(row)` for every row, with the row's faults queued at the meter and
// its log emptied first.
template <typename Probar>
void RecorrerFallos(SimulatedMeter& meter, const std::vector<CasoFallo>& casos, Probar probar)
{
    for (const CasoFallo& c : casos) {
        SCOPED_TRACE(c.que);
        meter.clearFaults();
        meter.clearLog();
        for (const auto& f : c.fallos)
            meter.pushFault(f);
        probar(c);
    }
}

}  // namespace quelvo::test
