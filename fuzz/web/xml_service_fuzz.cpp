// The local XML service: up to four requests (separated by NUL bytes) as they
// come over a connection, to one service whose parameters carry over from one
// request to the next, against a small database of three meters with stored
// energies and a load curve; then the meter list and the order-6 list built from
// meters and rows of the input, and the price check of parameter 6.
// Asserts: an answer is the refusal text, the order error text, a price error,
// "-", or a well-formed XML document in which every value is escaped; a
// request that a page of another site marks is not local; the price check takes
// only prices it can read.
#include "core/database.h"
#include "core/program_state.h"
#include "platform/codepage.h"
#include "support/fixtures/test_database.h"
#include "support/fuzz_input.h"
#include "support/temp_file.h"
#include "web/xml_answers.h"
#include "web/xml_service.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <memory>

using namespace quelvo;
using quelvo::fuzz::FuzzInput;

namespace {

struct Mundo {
    test::BaseDatosPrueba bd;
    core::BaseDatosEquipos base{QStringLiteral("fuzz_web")};
    QStringList textosWeb;
};

Mundo* g_mundo = nullptr;

// The XML answers hold several lines and elements after one another: they are
// read inside an element of our own.
void ComprobarXml(const QString& texto, const QString& que)
{
    QXmlStreamReader xml(QStringLiteral("<r>") + texto + QStringLiteral("</r>"));
    while (!xml.atEnd())
        xml.readNext();
    FUZZ_CHECK(!xml.hasError(), que + QStringLiteral(" -> ") + texto + QStringLiteral(" : ") + xml.errorString());
}

void ComprobarRespuesta(const QString& texto, const QString& que)
{
    if (texto == web::kOrdenNoProcesable || texto.startsWith(web::kErrorOrden) || texto == QStringLiteral("-") ||
        texto.startsWith(web::kErrorPrecios) || texto.startsWith(web::kPrecioIncorrecto) || texto.isEmpty())
        return;
    ComprobarXml(texto, que);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Both live as long as the process: Qt's own clean-up at exit must not find
    // the application or the database already gone.
    static auto* app = new QCoreApplication(*argc, *argv);
    Q_UNUSED(app);
    // The databases and folders of the world go with this process's own folder
    // when the process ends, not left behind in TMPDIR.
    fuzz::TemporalesEnMemoria();
    g_mundo = new Mundo;
    test::BaseDatosPrueba& bd = g_mundo->bd;
    if (!bd.ok())
        qFatal("no database: %s", qPrintable(bd.error()));
    auto a = test::BaseDatosPrueba::equipo(QStringLiteral("Meter A"));
    a.Modelo = 3;
    auto b = test::BaseDatosPrueba::equipo(QStringLiteral("O'Brien <&> \"x\""));
    b.Modelo = 0;
    auto c = test::BaseDatosPrueba::equipo(QStringLiteral("  Trafo  "));
    c.Modelo = 6;
    const bool bien = bd.anadirEquipo(a, 1, 5) == 1 && bd.anadirEquipo(b, 2) == 2 && bd.anadirEquipo(c, 3, 0) == 3 &&
                      bd.anadirAcumulado(1, 2311, 0, 10000, 4000, 3000, 2000, 1000) &&
                      bd.anadirAcumulado(1, 2312, 0, 10125, 4050, 3035, 2025, 1015) &&
                      bd.anadirAcumulado(1, 2401, 0, 9000, 3000, 3000, 2000, 1000) &&
                      bd.anadirAcumulado(3, 2312, 2, 7, 7, 7, 7, 7) && bd.anadirCurva(1, 2401152345LL, 0, 250) &&
                      bd.anadirCurva(1, 2401160000LL, 0, 3) && bd.anadirCurva(1, 2401160015LL, 0, 65535) &&
                      bd.anadirCurva(3, 2401160000LL, 1, 1235);
    for (int i = 0; i <= 70; ++i)
        g_mundo->textosWeb << QStringLiteral("W%1").arg(i);
    if (!bien || !bd.abrirYCargar(g_mundo->base))
        qFatal("could not fill the database");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    std::array<float, 5> precios{0.0f, 0.15f, 0.15f, 0.15f, 0.15f};
    web::ServiciosWeb s;
    s.base = &g_mundo->base;
    s.textosWeb = [] { return g_mundo->textosWeb; };
    s.precios = [&precios] { return precios; };
    s.fijarPrecios = [&precios](const std::array<float, 5>& p) { precios = p; };
    s.separadores = [] { return web::SeparadoresCsv{u';', u',', u'/', u':'}; };
    web::ServicioXml servicio(s);

    for (int n = 0; n < 4 && !in.vacia(); ++n) {
        const QByteArray peticion = in.hasta('\0');
        const bool local = web::PeticionLocal(peticion, web::ServidorXml::kPuerto);
        // Header lines: up to the first blank line.
        QByteArray cabecera = peticion.toLower();
        for (const char* fin : {"\r\n\r\n", "\n\n"})
            if (const qsizetype i = cabecera.indexOf(fin); i >= 0)
                cabecera.truncate(i + 1);
        if (cabecera.contains("\nsec-fetch-site: cross-site") || cabecera.contains("\nhost: evil"))
            FUZZ_CHECK(!local, QString::fromLatin1(peticion));
        const QString texto = platform::fromCp1252(peticion);
        const web::RespuestaServicio r = servicio.procesa(texto);
        ComprobarRespuesta(r.texto, texto);
        for (int k = 1; k <= 4; ++k)
            FUZZ_CHECK(std::isfinite(precios[static_cast<size_t>(k)]), texto);
    }

    // The meter list and the order-6 list of values of the input's own.
    QVector<web::EquipoWeb> equipos;
    QVector<web::FilaCurvaLeida> filas;
    const QString parametro = in.texto(20);
    for (int n = static_cast<int>(in.entre(0, 3)); n > 0; --n) {
        web::EquipoWeb e;
        e.id = in.texto(6);
        e.modelo = in.texto(20);
        e.descripcion = in.texto(30);
        e.indiceModelo = static_cast<int>(in.entre(-1, 9));
        equipos << e;
        filas << web::FilaCurvaLeida{in.texto(16), in.texto(10)};
    }
    ComprobarRespuesta(web::Web_SolicitarEquipos(parametro, equipos), parametro);
    ComprobarRespuesta(web::Web_SolicitarCurvaCargasLeida(filas), parametro);
    std::array<float, 5> otros{};
    const QString lista = in.textoResto();
    const QString error = web::VerificarValoresPrecioTarifas(lista, otros);
    if (error.isEmpty())
        for (int k = 1; k <= 4; ++k)
            FUZZ_CHECK(std::isfinite(otros[static_cast<size_t>(k)]), lista);
    return 0;
}
