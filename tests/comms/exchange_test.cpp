// The exchange core with a transport of its own: how tries end, what the result
// code becomes, and the one cause-to-text function.
#include "comms/crc16.h"
#include "comms/exchange.h"
#include "comms/modbus_codec.h"
#include "comms/rtu_frame.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

using namespace quelvo::comms;

namespace {

QByteArray hex(const char* s) { return QByteArray::fromHex(s); }

// A transport whose answers are scripted, one per try; it counts what it is asked.
struct TransportePrueba {
    // Each wait pops one scripted answer; an empty queue or an empty entry gives an empty answer,
    // which the cases treat as silence.
    std::deque<QByteArray> respuestas;
    bool listo = true;
    // When set, the pause between tries switches the interruption to Cancelada, so the exchange
    // sees a stop afterwards.
    bool cancelarEnPausa = false;
    bool fallarAlEsperar = false;
    Interrupcion interrupcion = Interrupcion::Ninguna;
    // The counters let each case check how many sends, pauses and per-try ends took place, and
    // that the final hook ran.
    int enviadas = 0, pausas = 0, terminadas = 0, finalizadas = 0;

    // The hooks capture this, so the TransportePrueba must outlive both the returned hooks and the
    // exchange that uses them.
    TransporteEnvio Hooks()
    {
        TransporteEnvio t;
        t.comenzar = [](int) {};
        t.enviar = [this](const QByteArray&) {
            // A send counts only while listo is true; otherwise it reports failure without
            // counting.
            enviadas += listo ? 1 : 0;
            return listo;
        };
        // The answer goes to the decision callback before it is returned. fallarAlEsperar throws
        // instead, and the exchange reports the error text after the error prefix: "error link
        // gone".
        t.esperar = [this](const std::function<bool(const QByteArray&)>& decidido) {
            if (fallarAlEsperar)
                throw std::runtime_error("link gone");
            QByteArray b = respuestas.empty() ? QByteArray() : respuestas.front();
            if (!respuestas.empty())
                respuestas.pop_front();
            decidido(b);
            return b;
        };
        t.interrupcion = [this] { return interrupcion; };
        t.terminar = [this] { ++terminadas; };
        t.pausa = [this](int) {
            ++pausas;
            if (cancelarEnPausa)
                interrupcion = Interrupcion::Cancelada;
        };
        t.finalizar = [this] { ++finalizadas; };
        return t;
    }
};

// Short marker texts make results easy to compare. Only the busy code has its own exception text;
// other codes get excepcionOtra plus the code, with "= " before it for writes ("exception= 9") and
// a space for reads.
TextosEnvio Textos()
{
    TextosEnvio t;
    t.exito = QStringLiteral("ok");
    t.silencio = QStringLiteral("silence");
    t.crc = QStringLiteral("crc");
    t.excepciones = {{kExcepcionOcupado, QStringLiteral("busy")}};
    t.excepcionOtra = QStringLiteral("exception");
    t.separadorEscritura = QStringLiteral("= ");
    t.cancelada = QStringLiteral("stopped");
    t.puertoPerdido = QStringLiteral("lost");
    t.error = QStringLiteral("error ");
    return t;
}

// A read of one register at 537, from slave eq; 256 is used below because it does not fit a byte.
PeticionEnvio Lectura(int eq = 1)
{
    PeticionEnvio p;
    p.eq = eq;
    p.ord = kFuncionLectura;
    p.datos = DatosLectura(537, 1);
    return p;
}

// With these timings the cases end after at most three tries.
const TiemposEnlace kTiempos{100, 10, 3};

}  // namespace

TEST(Exchange, TriesEndAsTheirCausesSay)
{
    const QByteArray buena = hex("01040220E5617B");  // 8421, CRC low byte first
    const QByteArray ocupado = hex("018406C302");
    const QByteArray malCrc = hex("01040220E5617C");
    struct Caso {
        const char* que;
        std::vector<QByteArray> respuestas;
        int codigo;
        Causa causa;
        int intentos;
        QString texto;
    };
    // Busy then silence keeps the busy result code but ends with the Silencio cause. A later reply
    // that yields no text keeps the earlier crc text, and exception 4 stops after the first try.
    const std::vector<Caso> casos = {
        {"answered", {buena}, kResultadoExito, Causa::Ninguna, 1, "ok"},
        {"silence, busy, then answered", {{}, ocupado, buena}, kResultadoExito, Causa::Ninguna, 3, "ok"},
        {"busy then silence keeps busy", {ocupado, {}, {}}, kResultadoOcupado, Causa::Silencio, 3, "silence"},
        {"a text left empty keeps the earlier one", {malCrc, hex("0104"), hex("0104")}, kResultadoFallo,
         Causa::Basura, 3, "crc"},
        {"exception 4 ends at once", {hex("01840442C3")}, kResultadoFallo, Causa::Excepcion, 1, "exception 4"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        TransportePrueba t;
        t.respuestas.assign(c.respuestas.begin(), c.respuestas.end());
        const ResultadoEnvio r = EnviarConIntentos(Lectura(), kTiempos, t.Hooks(), Textos());
        EXPECT_EQ(r.codigo, c.codigo);
        EXPECT_EQ(r.causa, c.causa);
        EXPECT_EQ(r.intentos, c.intentos);
        EXPECT_EQ(r.TxtRespuesta, c.texto);
        // There is one send and one per-try end for each try, a pause only between tries, and a
        // single final call.
        EXPECT_EQ(t.enviadas, c.intentos);
        EXPECT_EQ(t.terminadas, c.intentos);
        EXPECT_EQ(t.pausas, c.intentos - 1);
        EXPECT_EQ(t.finalizadas, 1);
        // Received data is the payload after the byte count, 20E5, and only on success.
        EXPECT_EQ(r.DatosRecib, r.exito() ? hex("20E5") : QByteArray());
    }
}

TEST(Exchange, StopsLossesAndErrorsEndTheCall)
{
    {
        SCOPED_TRACE("stopped during the pause");
        TransportePrueba t;
        t.cancelarEnPausa = true;
        const ResultadoEnvio r = EnviarConIntentos(Lectura(), kTiempos, t.Hooks(), Textos());
        EXPECT_EQ(r.causa, Causa::Cancelada);
        EXPECT_EQ(r.TxtRespuesta, "stopped");
        EXPECT_EQ(t.enviadas, 1);
        EXPECT_EQ(t.finalizadas, 1);
    }
    {
        // A lost port is seen before the first send, so nothing is sent and the result is a
        // failure.
        SCOPED_TRACE("port lost: a failure whatever came before");
        TransportePrueba t;
        t.interrupcion = Interrupcion::PuertoPerdido;
        const ResultadoEnvio r = EnviarConIntentos(Lectura(), kTiempos, t.Hooks(), Textos());
        EXPECT_EQ(r.codigo, kResultadoFallo);
        EXPECT_EQ(r.causa, Causa::PuertoPerdido);
        EXPECT_EQ(r.TxtRespuesta, "lost");
        EXPECT_EQ(t.enviadas, 0);
    }
    {
        SCOPED_TRACE("run-time error");
        TransportePrueba t;
        t.fallarAlEsperar = true;
        const ResultadoEnvio r = EnviarConIntentos(Lectura(), kTiempos, t.Hooks(), Textos());
        EXPECT_EQ(r.causa, Causa::ErrorEjecucion);
        EXPECT_EQ(r.TxtRespuesta, "error link gone");
        EXPECT_EQ(t.finalizadas, 1);
    }
    {
        SCOPED_TRACE("address that does not fit");
        TransportePrueba t;
        // An address of 256 is refused before any try, so the attempt count is 0.
        const ResultadoEnvio r = EnviarConIntentos(Lectura(256), kTiempos, t.Hooks(), Textos());
        EXPECT_EQ(r.causa, Causa::PeticionRechazada);
        EXPECT_EQ(r.intentos, 0);
        EXPECT_TRUE(r.TxtRespuesta.startsWith("error "));
        EXPECT_EQ(t.enviadas, 0);
    }
    {
        // A gateway that is not ready ends each try at once without a wait, and each of the three
        // tries still calls siguienteId.
        SCOPED_TRACE("gateway whose connection is down: no wait");
        TransportePrueba t;
        t.listo = false;
        PeticionEnvio p = Lectura();
        p.entramado = Entramado::ModbusTcp;
        int id = 0;
        p.siguienteId = [&id] { return ++id; };
        const ResultadoEnvio r = EnviarConIntentos(p, kTiempos, t.Hooks(), Textos());
        EXPECT_EQ(r.causa, Causa::EnlaceNoListo);
        EXPECT_EQ(r.TxtRespuesta, QString());
        EXPECT_EQ(id, 3);  // every try took its own identifier
    }
}

TEST(Exchange, CauseToText)
{
    const TextosEnvio t = Textos();
    EXPECT_EQ(TextoCausa(Causa::Excepcion, 9, {}, kFuncionLectura, t), QStringLiteral("exception 9"));
    EXPECT_EQ(TextoCausa(Causa::Excepcion, 9, {}, kFuncionEscritura, t), QStringLiteral("exception= 9"));
    EXPECT_EQ(TextoCausa(Causa::Ocupado, kExcepcionOcupado, {}, kFuncionLectura, t), QStringLiteral("busy"));
    EXPECT_EQ(TextoCausa(Causa::ErrorEjecucion, 0, QStringLiteral("why"), kFuncionLectura, t),
              QStringLiteral("error why"));
    // OtraTransaccion yields no text at all rather than an empty one.
    EXPECT_FALSE(TextoCausa(Causa::OtraTransaccion, 0, {}, kFuncionLectura, t).has_value());
}

TEST(Exchange, TraceMasksTheValuesAndTheCrcOfAWrite)
{
    struct Caso {
        const char* nombre;
        Entramado entramado;
        QByteArray trama;
        QByteArray mostrados;  // the bytes the trace shows as sent
        bool oculta;           // a masked part follows them
    };
    // The enable row with its real CRC: from the header and the CRC alone the two
    // value bytes would follow at once, so neither is shown.
    const QByteArray clave = QByteArray::fromHex("011002010001025A3C");
    const QByteArray crcClave = QByteArray::fromHex("BEF0");  // CRC-16/MODBUS of the bytes above (0xF0BE), low byte first
    // A write shows only the bytes up to and including its byte count, and hides the values and
    // the CRC. For the gateway, those are the first 13 bytes. Reads are shown whole, a byte count
    // larger than the frame still hides the rest, and a frame too short to hold a byte count is
    // shown whole.
    const Caso casos[] = {
        {"rtu write", Entramado::Rtu, QByteArray::fromHex("0110020200010200 2A ABCD"),
         QByteArray::fromHex("01100202000102"), true},
        {"rtu enable row", Entramado::Rtu, clave + crcClave, clave.left(7), true},
        {"rtu two registers", Entramado::Rtu, QByteArray::fromHex("011002010002045A3C0009 ABCD"),
         QByteArray::fromHex("01100201000204"), true},
        {"gateway write", Entramado::ModbusTcp, QByteArray::fromHex("000500000009011002020001020042"),
         QByteArray::fromHex("0005000000090110020200010200").left(13), true},
        {"rtu read", Entramado::Rtu, QByteArray::fromHex("010402200003ABCD"), QByteArray::fromHex("010402200003ABCD"),
         false},
        {"gateway read", Entramado::ModbusTcp, QByteArray::fromHex("00050000000601040220 0003"),
         QByteArray::fromHex("000500000006010402200003"), false},
        {"byte count beyond the frame", Entramado::Rtu, QByteArray::fromHex("0110020200010400"),
         QByteArray::fromHex("01100202000104"), true},
        {"too short", Entramado::Rtu, QByteArray::fromHex("011002020001"), QByteArray::fromHex("011002020001"), false},
        {"nothing", Entramado::ModbusTcp, QByteArray(), QByteArray(), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const TramaTrazable t = TramaConValoresOcultos(c.trama, c.entramado);
        EXPECT_EQ(t.bytes.toHex(), c.mostrados.toHex());
        EXPECT_EQ(t.oculta, c.oculta);
    }
    // The CRC above is the frame's real one (checked against the sum itself, not
    // the masking), so the case shows what a trace would otherwise give away.
    EXPECT_EQ(AnadirCRC(clave).toHex(), (clave + crcClave).toHex());
}

TEST(Exchange, WhatWaitsAtTheLinkIsDroppedBeforeEveryRequest)
{
    // A late answer to an earlier request, or noise a meter left on a link kept
    // for the next one, must be gone before a try starts its wait.
    TransportePrueba t;
    // The first try gets silence and the second the good answer, so the step sequence repeats
    // once.
    t.respuestas = {QByteArray(), hex("01040220E5617B")};
    QStringList pasos;
    TransporteEnvio hooks = t.Hooks();
    hooks.abrir = [&pasos] {
        pasos << QStringLiteral("open");
        return Apertura{true, {}};
    };
    hooks.descartar = [&pasos] { pasos << QStringLiteral("drop"); };
    hooks.comenzar = [&pasos](int) { pasos << QStringLiteral("start"); };
    // The new send wraps the original one, so the transport's own counting still runs.
    const auto enviar = hooks.enviar;
    hooks.enviar = [&pasos, enviar](const QByteArray& trama) {
        pasos << QStringLiteral("send");
        return enviar(trama);
    };
    const ResultadoEnvio r = EnviarConIntentos(Lectura(), kTiempos, hooks, Textos());
    EXPECT_TRUE(r.exito());
    // Each try opens, then drops what waits at the link, starts and only then sends.
    EXPECT_EQ(pasos, (QStringList{"open", "drop", "start", "send", "open", "drop", "start", "send"}));
}
