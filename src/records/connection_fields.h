#pragma once
// Which fields of a record a connection kind uses. The windows that show or
// edit a record hide and disable the others.
//
// Kinds: 0 none, 1 RS485 (COM port, serial settings), 2 TCP/IP and 4 gateway
// (TCP port, IP address), 3 GSM (COM port, serial settings, phone number),
// 5 IMEI lookup (the port, and the modem's IMEI kept in the IP field).
namespace quelvo::records {

struct CamposConexion {
    bool puerto = false;    // the port box and its label
    bool ip = false;        // the IP box and its label
    bool ajustes = false;   // the serial settings list and its label
    bool telefono = false;  // the phone box and its label
    // The kind reaches the meter through the IMEI lookup. Only a window that can
    // edit such a record shows its port and IMEI; elsewhere it shows none of the
    // fields above.
    bool imei = false;
};

// The fields of kind `conexion`; an index outside 0..5 (no kind chosen) uses none.
constexpr CamposConexion CamposDeConexion(int conexion)
{
    CamposConexion c;
    c.puerto = conexion >= 1 && conexion <= 4;
    c.ip = conexion == 2 || conexion == 4;
    c.ajustes = conexion == 1 || conexion == 3;
    c.telefono = conexion == 3;
    c.imei = conexion == 5;
    return c;
}

}  // namespace quelvo::records
