#pragma once
// What the RTU and Modbus TCP answer targets share: an answer is judged the way a
// sender judges it, after every arrival, so every prefix of it is checked.
#include "comms/modbus_codec.h"
#include "comms/rtu_frame.h"
#include "support/fuzz_input.h"

#include <functional>
#include <optional>

namespace quelvo::fuzz {

// A request of the input: a read of 0..125 registers, a write, or any other
// function with a few data bytes.
struct PeticionModbus {
    int eq = comms::kDireccionMinima;
    int ord = comms::kFuncionLectura;
    QByteArray datos;
    int registros = -1;  // function 4: registers asked
};

inline PeticionModbus LeerPeticionModbus(FuzzInput& in)
{
    PeticionModbus p;
    p.eq = static_cast<int>(in.entre(comms::kDireccionMinima, comms::kDireccionMaxima));
    switch (in.byte() % 3) {
    case 0:
        p.registros = static_cast<int>(in.entre(0, 125));  // what one answer can hold
        p.datos = comms::DatosLectura(in.u16(), p.registros);
        break;
    case 1:
        p.ord = comms::kFuncionEscritura;
        p.datos = comms::DatosEscritura(in.u16(), in.trozo(24));
        break;
    default:
        // Any function but 16, whose answers are echoes of a write request.
        p.ord = static_cast<int>(in.entre(1, 126));
        if (p.ord >= comms::kFuncionEscritura)
            ++p.ord;
        p.datos = in.trozo(8);
        if (p.ord == comms::kFuncionLectura && p.datos.size() == 4)
            p.datos.chop(1);  // a well-formed read request is case 0
        break;
    }
    return p;
}

using Comprobador = comms::ComprobacionRespuesta (*)(const QByteArray& enviada, const QByteArray& recibido);

// A well-formed answer is accepted (or an exception) when whole, and no strict
// prefix of it is judged at all.
inline void ComprobarBienFormada(Comprobador comprobar, const QByteArray& trama, const QByteArray& respuesta)
{
    using comms::Veredicto;
    const QString que = Hex(trama) + QStringLiteral(" <- ") + Hex(respuesta);
    const comms::ComprobacionRespuesta c = comprobar(trama, respuesta);
    FUZZ_CHECK(c.veredicto == Veredicto::Valida || c.veredicto == Veredicto::Excepcion, que);
    for (qsizetype k = 0; k < respuesta.size(); ++k)
        FUZZ_CHECK(comprobar(trama, respuesta.left(k)).veredicto == Veredicto::Incompleta,
                   que + QStringLiteral(" cut at %1").arg(k));
}

// Perhaps one byte of the answer changed.
inline void CambiarUnByte(FuzzInput& in, QByteArray& respuesta)
{
    if (in.flag() && !respuesta.isEmpty()) {
        const qsizetype i = in.entre(0, respuesta.size() - 1);
        respuesta[i] = static_cast<char>(respuesta[i] ^ (in.byte() | 1));
    }
}

// Judges every prefix; `reglas` checks each verdict against the request. Once a
// prefix is accepted (or, with `excepcionFinal`, an exception), every longer one
// gives the same verdict and data: the bytes after an answer are ignored.
inline void ComprobarPrefijos(Comprobador comprobar, const QByteArray& trama, const QByteArray& respuesta,
                              const std::function<void(const QByteArray&, const comms::ComprobacionRespuesta&)>& reglas,
                              bool excepcionFinal)
{
    using comms::Veredicto;
    std::optional<comms::ComprobacionRespuesta> decidida;
    for (qsizetype k = 0; k <= respuesta.size(); ++k) {
        const QByteArray recibido = respuesta.left(k);
        const comms::ComprobacionRespuesta c = comprobar(trama, recibido);
        reglas(recibido, c);
        if (decidida) {
            FUZZ_CHECK(c.veredicto == decidida->veredicto && c.datos == decidida->datos &&
                           c.excepcion == decidida->excepcion,
                       Hex(trama) + QStringLiteral(" <- ") + Hex(recibido));
        } else if (c.veredicto == Veredicto::Valida || (excepcionFinal && c.veredicto == Veredicto::Excepcion)) {
            decidida = c;
        }
    }
}

}  // namespace quelvo::fuzz
