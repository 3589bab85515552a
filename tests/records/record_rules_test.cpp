// The record rules shared by the editor, the command line and the main window:
// each field's limits, the composed error text, what is stored for each
// connection kind, where the editor's and the command line's checks differ, and
// the rows that stored numbers select.
#include "records/connection_fields.h"
#include "records/record_rules.h"

#include "core/program_state.h"
#include "support/marked_texts.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quelvo;
using records::CamposFicha;
using records::FichaVerificada;
using core::TipoConexion;

namespace {

// Language texts "T000".."T699", so the expected messages read plainly.
using Textos = test::ConTextosMarcados;

// A record that passes every check as serial kind 1: address 12 within 1..247, port 3 within
// 1..16, model 2 outside the 3x1 models, and setting 1.
CamposFicha Valida()
{
    CamposFicha c;
    c.descripcion = QStringLiteral("Meter A");
    c.cliente = QStringLiteral("Client");
    c.instalacion = QStringLiteral("Plant");
    c.direccion = QStringLiteral("12");
    c.puerto = QStringLiteral("3");
    c.ip = QStringLiteral("10.0.0.5");
    c.telefono = QStringLiteral("600111222");
    c.lineas = {QStringLiteral("North"), QStringLiteral("South"), QStringLiteral("East")};
    c.modelo = 2;
    c.conexion = 1;
    c.setting = 1;
    return c;
}

// A passing record for any model and kind. The port is 2 where ConexionSerie holds for the kind
// and 502 otherwise, so it fits either port limit.
CamposFicha Valida(int modelo, int conexion)
{
    CamposFicha c;
    c.descripcion = QStringLiteral("Meter");
    c.cliente = QStringLiteral("Client");
    c.instalacion = QStringLiteral("Plant");
    c.direccion = QStringLiteral("7");
    c.puerto = core::ConexionSerie(core::ConexionDe(conexion)) ? QStringLiteral("2") : QStringLiteral("502");
    c.ip = QStringLiteral("10.0.0.5");
    c.telefono = QStringLiteral("600");
    c.lineas = {QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("E")};
    c.modelo = modelo;
    c.conexion = conexion;
    c.setting = 0;
    return c;
}

}  // namespace

using ValidacionFicha = Textos;

TEST_F(ValidacionFicha, EveryFailureListedInOrder)
{
    // Default fields with a blank description give six failures in a fixed order: client,
    // installation, description, address, model, kind. No port failure appears while the kind is
    // unset.
    CamposFicha c;  // nothing filled, nothing selected
    c.descripcion = QStringLiteral("   ");
    const FichaVerificada f = records::VerificarFicha(c);
    EXPECT_EQ(f.errores, QStringLiteral(" - T446\r\n - T447\r\n - T054\r\n - T055\r\n - T056\r\n - T057\r\n"));
    // TextoErroresFicha puts the T061 heading and a line break before the list.
    EXPECT_EQ(records::TextoErroresFicha(f.errores),
              QStringLiteral("T061\r\n - T446\r\n - T447\r\n - T054\r\n - T055\r\n - T056\r\n - T057\r\n"));
}

TEST_F(ValidacionFicha, FieldLimits)
{
    struct Caso {
        const char* nombre;
        std::function<void(CamposFicha&)> cambio;
        const char* errores;
    };
    // Fifteen characters, the only IMEI length accepted.
    const QString imei15 = QStringLiteral("356938035643809");
    // Each case changes Valida() and lists only what that change makes fail. The address must be
    // 1..247 after trimming. Under serial or GSM the port is 1..16, and an empty box counts as 0;
    // under TCP or IMEI it goes up to 65535. A TCP or gateway address must be non-blank and at
    // most 40 characters. Each blank line name of the 3x1 models 4 and 5 gives its own L1..L3
    // line.
    const Caso casos[] = {
        {"valid serial record", [](CamposFicha&) {}, ""},
        {"client blanks", [](CamposFicha& c) { c.cliente = QStringLiteral("  "); }, " - T446\r\n"},
        {"installation blanks", [](CamposFicha& c) { c.instalacion = QStringLiteral(" "); }, " - T447\r\n"},
        {"description empty", [](CamposFicha& c) { c.descripcion.clear(); }, " - T054\r\n"},
        {"address 0", [](CamposFicha& c) { c.direccion = QStringLiteral("0"); }, " - T055\r\n"},
        {"address 248", [](CamposFicha& c) { c.direccion = QStringLiteral("248"); }, " - T055\r\n"},
        {"address 1", [](CamposFicha& c) { c.direccion = QStringLiteral("1"); }, ""},
        {"address 247 with blanks", [](CamposFicha& c) { c.direccion = QStringLiteral(" 247 "); }, ""},
        {"address not a number", [](CamposFicha& c) { c.direccion = QStringLiteral("x1"); }, " - T055\r\n"},
        {"placeholder model", [](CamposFicha& c) { c.modelo = 0; }, " - T056\r\n"},
        {"no model chosen", [](CamposFicha& c) { c.modelo = -1; }, " - T056\r\n"},
        {"3x1 model, no line names",
         [](CamposFicha& c) {
             c.modelo = 4;
             c.lineas = {QString(), QStringLiteral("  "), QString()};
         },
         " - L1 T519\r\n - L2 T519\r\n - L3 T519\r\n"},
        {"3x1 model, L2 missing",
         [](CamposFicha& c) {
             c.modelo = 5;
             c.lineas[1].clear();
         },
         " - L2 T519\r\n"},
        {"kind not set", [](CamposFicha& c) { c.conexion = 0; }, " - T057\r\n"},
        {"no kind chosen", [](CamposFicha& c) { c.conexion = -1; }, " - T057\r\n"},
        {"serial port 17", [](CamposFicha& c) { c.puerto = QStringLiteral("17"); }, " - T058\r\n"},
        {"serial port 0", [](CamposFicha& c) { c.puerto = QString(); }, " - T058\r\n"},
        {"serial port 16", [](CamposFicha& c) { c.puerto = QStringLiteral("16"); }, ""},
        {"TCP port 65536",
         [](CamposFicha& c) {
             c.conexion = 2;
             c.puerto = QStringLiteral("65536");
         },
         " - T059\r\n"},
        {"TCP port 65535",
         [](CamposFicha& c) {
             c.conexion = 2;
             c.puerto = QStringLiteral("65535");
         },
         ""},
        {"TCP without address",
         [](CamposFicha& c) {
             c.conexion = 2;
             c.ip = QStringLiteral("   ");
         },
         " - T060\r\n"},
        {"gateway address of 41 characters",
         [](CamposFicha& c) {
             c.conexion = 4;
             c.ip = QString(41, u'a');
         },
         " - T060\r\n"},
        {"GSM port 17",
         [](CamposFicha& c) {
             c.conexion = 3;
             c.puerto = QStringLiteral("17");
         },
         " - T058\r\n"},
        {"GSM phone is a hyphen",
         [](CamposFicha& c) {
             c.conexion = 3;
             // Trimmed, " - " is a single hyphen, the value stored when the phone is unused, so it
             // counts as missing.
             c.telefono = QStringLiteral(" - ");
         },
         " - T374\r\n"},
        {"GSM phone empty",
         [](CamposFicha& c) {
             c.conexion = 3;
             c.telefono.clear();
         },
         " - T374\r\n"},
        {"IMEI of 14",
         [&](CamposFicha& c) {
             c.conexion = 5;
             c.ip = imei15.left(14);
         },
         " - T581\r\n"},
        {"IMEI of 16",
         [&](CamposFicha& c) {
             c.conexion = 5;
             c.ip = imei15 + u'1';
         },
         " - T581\r\n"},
        {"IMEI of 15 any characters",
         [&](CamposFicha& c) {
             c.conexion = 5;
             // Only the length is checked, not which characters make it up.
             c.ip = QStringLiteral("ABCDEFGHIJKLMNO");
         },
         ""},
        {"IMEI port 65536",
         [&](CamposFicha& c) {
             c.conexion = 5;
             c.ip = imei15;
             c.puerto = QStringLiteral("65536");
         },
         " - T059\r\n"},
        {"several failures keep the order",
         [](CamposFicha& c) {
             // Failures come in the order of the checks, client, address, port, phone, and not in
             // the order the fields were changed.
             c.conexion = 3;
             c.telefono.clear();
             c.puerto = QStringLiteral("99");
             c.direccion = QStringLiteral("300");
             c.cliente.clear();
         },
         " - T446\r\n - T055\r\n - T058\r\n - T374\r\n"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        CamposFicha c = Valida();
        caso.cambio(c);
        const FichaVerificada f = records::VerificarFicha(c);
        EXPECT_EQ(f.errores, QString::fromLatin1(caso.errores));
        // valida() holds exactly when the error text is empty.
        EXPECT_EQ(f.valida(), QByteArray(caso.errores).isEmpty());
    }
}

TEST_F(ValidacionFicha, StoredValuesByKind)
{
    struct Caso {
        int conexion;
        int modelo;
        const char* ip;
        const char* telefono;
        const char* lineas;  // the three stored names joined by ","
    };
    // Serial and GSM store the IP as "-", and TCP and gateway store the phone as "-"; IMEI keeps
    // both. Line names are kept only for the 3x1 models 4 and 5; otherwise all three become "-".
    const Caso casos[] = {
        {1, 2, "-", "-", "-,-,-"},                               // serial
        {2, 2, "10.0.0.5", "-", "-,-,-"},                        // TCP/IP
        {3, 2, "-", "600111222", "-,-,-"},                       // GSM
        {4, 5, "10.0.0.5", "-", "North,South,East"},             // gateway, 3x1 model
        {5, 4, "356938035643809", "600111222", "North,South,East"},  // IMEI: phone kept
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.conexion);
        CamposFicha c = Valida();
        c.conexion = caso.conexion;
        c.modelo = caso.modelo;
        // Blanks around the port and the IMEI are trimmed, so " 5020 " is stored as 5020. Serial
        // and GSM get 4 instead, inside their 1..16 limit.
        c.puerto = QStringLiteral(" 5020 ");
        if (caso.conexion == 1 || caso.conexion == 3)
            c.puerto = QStringLiteral("4");
        if (caso.conexion == 5)
            c.ip = QStringLiteral(" 356938035643809 ");
        // The description is stored trimmed.
        c.descripcion = QStringLiteral("  Meter A  ");
        const FichaVerificada f = records::VerificarFicha(c);
        ASSERT_TRUE(f.valida()) << f.errores.toStdString();
        EXPECT_EQ(f.ip, QString::fromLatin1(caso.ip));
        EXPECT_EQ(f.telefono, QString::fromLatin1(caso.telefono));
        EXPECT_EQ(QStringList(f.lineas.begin(), f.lineas.end()).join(u','), QString::fromLatin1(caso.lineas));
        EXPECT_EQ(f.descripcion, QStringLiteral("Meter A"));
        EXPECT_EQ(f.direccion, 12);
        EXPECT_EQ(f.puerto, (caso.conexion == 1 || caso.conexion == 3) ? 4 : 5020);
        EXPECT_EQ(f.setting, 1);
    }
}

TEST_F(ValidacionFicha, FailedCheckStillSubstitutesUnusedFields)
{
    // Valida() is serial kind, which uses neither the IP nor the phone.
    CamposFicha c = Valida();
    c.puerto = QStringLiteral("40");  // refused, yet IP and phone become "-"
    const FichaVerificada f = records::VerificarFicha(c);
    EXPECT_EQ(f.errores, QStringLiteral(" - T058\r\n"));
    EXPECT_EQ(f.ip, QStringLiteral("-"));
    EXPECT_EQ(f.telefono, QStringLiteral("-"));
}

TEST(CamposPorConexion, EachKindUsesItsFields)
{
    struct Caso {
        TipoConexion tipo;
        bool puerto, ip, ajustes, telefono, imei;
        int puertoMaximo;
    };
    // IMEI shows no port or IP box here, yet its port limit is 65535, and the none kind has limit
    // 0. Serial and modem share the limit of 16 and the settings box.
    const Caso casos[] = {
        {TipoConexion::Ninguna, false, false, false, false, false, 0},
        {TipoConexion::Serie, true, false, true, false, false, 16},
        {TipoConexion::Tcp, true, true, false, false, false, 65535},
        {TipoConexion::Modem, true, false, true, true, false, 16},
        {TipoConexion::Pasarela, true, true, false, false, false, 65535},
        {TipoConexion::Imei, false, false, false, false, true, 65535},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(core::NumeroConexion(c.tipo));
        const records::CamposConexion f = records::CamposDeConexion(c.tipo);
        EXPECT_EQ(f.puerto, c.puerto);
        EXPECT_EQ(f.ip, c.ip);
        EXPECT_EQ(f.ajustes, c.ajustes);
        EXPECT_EQ(f.telefono, c.telefono);
        EXPECT_EQ(f.imei, c.imei);
        EXPECT_EQ(records::PuertoMaximo(c.tipo), c.puertoMaximo);
    }
}

TEST(CamposPorConexion, UnusedValuesBecomeAHyphen)
{
    struct Caso {
        int conexion;
        const char* ip;
        const char* telefono;
    };
    // Kinds 0 and 5 keep both values, and so do the indexes -1 and 9, which lie outside the list
    // of kinds.
    const Caso casos[] = {
        {0, "10.0.0.5", "600"}, {1, "-", "-"}, {2, "10.0.0.5", "-"}, {3, "-", "600"},
        {4, "10.0.0.5", "-"},   {5, "10.0.0.5", "600"}, {-1, "10.0.0.5", "600"}, {9, "10.0.0.5", "600"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.conexion);
        QString ip = QStringLiteral("10.0.0.5");
        QString telefono = QStringLiteral("600");
        // Changes both strings in place.
        records::QuitarCamposSinUso(records::ConexionDeIndice(c.conexion), ip, telefono);
        EXPECT_EQ(ip, QString::fromLatin1(c.ip));
        EXPECT_EQ(telefono, QString::fromLatin1(c.telefono));
    }
}

TEST(CamposPorConexion, RowSelectedByAStoredNumber)
{
    // IndiceEnLista reads the text's numeric value, trimming blanks and dropping a fraction ("2.7"
    // gives 2). It falls back to row 0 for anything outside rows 0..5 of the 6, such as "6", "-1",
    // "99", an empty text or a non-numeric one.
    const std::pair<const char*, int> casos[] = {
        {"0", 0}, {"3", 3}, {" 5 ", 5}, {"5", 5}, {"6", 0}, {"-1", 0}, {"", 0}, {"x", 0}, {"2.7", 2}, {"99", 0},
    };
    for (const auto& [texto, fila] : casos) {
        SCOPED_TRACE(texto);
        EXPECT_EQ(records::IndiceEnLista(QString::fromLatin1(texto), 6), fila);
    }
}

TEST(CamposPorConexion, ModelsThatShowAndKeepLineNames)
{
    // Across models -1..9, both 3x1 models 4 and 5 show line names, and the editor keeps them for
    // both. The command line keeps them only for model 5, the one with a load curve.
    for (int m = -1; m <= 9; ++m) {
        SCOPED_TRACE(m);
        const bool tresPorUno = m == 4 || m == 5;
        EXPECT_EQ(records::MuestraLineas(m), tresPorUno);
        EXPECT_EQ(records::GuardaLineas(records::kReglasEditor, m), tresPorUno);
        EXPECT_EQ(records::GuardaLineas(records::kReglasLineaComando, m), m == 5);
    }
}

TEST_F(ValidacionFicha, EditorAndCommandLineDifferOnlyWhereTheirRulesDo)
{
    struct Caso {
        const char* nombre;
        CamposFicha campos;
        const char* editor;       // errors under the editor's rules
        const char* lineaComando; // under the command line's
    };
    // Under the editor, model 4 needs line names; the command line keeps none for it, so it asks
    // for none.
    CamposFicha lineas4 = Valida(4, 1);
    lineas4.lineas = {QString(), QString(), QString()};
    CamposFicha pasarela = Valida(2, 4);
    // The command line refuses a gateway address with a part beyond 255 and a TCP host name; the
    // editor takes both.
    pasarela.ip = QStringLiteral("300.1.1.1");
    CamposFicha host = Valida(2, 2);
    host.ip = QStringLiteral("meter.example");
    CamposFicha guion = Valida(2, 3);
    // A phone of "-" counts as missing to the editor but passes the command line.
    guion.telefono = QStringLiteral("-");
    CamposFicha lineas5 = Valida(5, 1);
    lineas5.lineas[2].clear();
    CamposFicha direccion = Valida(2, 1);
    // Read with its fraction, 247.5 lies past 247, so both rules refuse it.
    direccion.direccion = QStringLiteral("247.5");
    const Caso casos[] = {
        {"3x1 without a load curve, no line names", lineas4, " - L1 T519\r\n - L2 T519\r\n - L3 T519\r\n", ""},
        {"3x1 with a load curve, L3 missing", lineas5, " - L3 T519\r\n", " - L3 T519\r\n"},
        {"gateway address beyond 255", pasarela, "", " - T060\r\n"},
        {"TCP/IP host name", host, "", " - T060\r\n"},
        {"GSM phone of a hyphen", guion, " - T374\r\n", ""},
        {"address past 247", direccion, " - T055\r\n", " - T055\r\n"},
        {"valid serial record", Valida(1, 1), "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(records::VerificarFicha(c.campos).errores, QString::fromLatin1(c.editor));
        EXPECT_EQ(records::VerificarFicha(c.campos, records::kReglasLineaComando).errores,
                  QString::fromLatin1(c.lineaComando));
    }
    // What each stores for a 3x1 meter without a load curve.
    CamposFicha nombres = Valida(4, 1);
    // Editor rules store model 4's names as typed; the command line stores "-" for each.
    EXPECT_EQ(records::VerificarFicha(nombres).lineas[0], QStringLiteral("N"));
    EXPECT_EQ(records::VerificarFicha(nombres, records::kReglasLineaComando).lineas[0], QStringLiteral("-"));
}

TEST_F(ValidacionFicha, AddressAndPortAreTheNumericValuesOfTheirBoxes)
{
    CamposFicha c = Valida(2, 2);
    // Leading blanks are skipped and the number ends at the first character that is not a digit,
    // so " 12abc" gives 12 and "502.4" gives 502 under TCP kind 2.
    c.direccion = QStringLiteral(" 12abc");
    c.puerto = QStringLiteral("502.4");
    const FichaVerificada f = records::VerificarFicha(c);
    EXPECT_TRUE(f.valida()) << f.errores.toStdString();
    EXPECT_EQ(f.direccion, 12);
    EXPECT_EQ(f.puerto, 502);
    // Twenty digits overflow, so NumeroDeCaja yields 0, and port 0 fails the TCP limit.
    c.puerto = QStringLiteral("99999999999999999999");
    EXPECT_EQ(records::VerificarFicha(c).errores, QStringLiteral(" - T059\r\n"));
    EXPECT_EQ(records::NumeroDeCaja(QStringLiteral("99999999999999999999")), 0);
}
