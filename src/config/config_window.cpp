/*
 * The meter configuration window. On opening it reads the meter's identity, checks the model
 * against the record it was opened for, then runs the model's full read plan and shows each
 * answer. presenta_Datos decodes an answer by its tag with DecodificarRespuesta, passing a
 * ContextoRespuesta built from what earlier answers left (DivisorEscala, RelacionIntensidad,
 * AnoBaseCambios, the rows in LstCambiosFecha). It then writes each decoded kind into its controls
 * or into the shared tariff and holiday tables. Commands other than read and close are plugged in
 * from outside through PonerComando and its siblings, and run one at a time through operacion_.
 * Closing waits for a running command, then saves the record with the address left in
 * TagDireccion.
 */
#include "config/config_window.h"

#include "config/display_pages.h"
#include "config/frame_stack.h"
#include "config/table_summaries.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"
#include "core/overloaded.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <utility>
#include <variant>

namespace quelvo::config {

namespace {

using core::kSaltoLinea;

// Language texts of the window.
constexpr int kTextoFalloIdentidad = 471;
constexpr int kTextoTablasSinLeer = 181;
constexpr int kTextoEnviarTablas = 182;

// Shown when saving the record returns id 0.
const QString kErrorActualizacion = QStringLiteral("Error ACTUALIZACION FICHA B.D.");

void seleccionar(QComboBox* c, int i)
{
    c->setCurrentIndex(i);
}

}  // namespace

// Builds the links to the running program. The window part is assigned through a base-class
// reference so only that part is replaced; then come the send services, the DNS lookup, and the
// program's own TOU and holiday tables, which presenta_Datos fills directly.
EnlaceConfig EnlaceConfig::Programa()
{
    EnlaceConfig e;
    static_cast<EnlaceVentanaPrograma&>(e) = EnlaceVentanaPrograma::Programa();
    e.servicios = comms::ServiciosEnvio::Programa();
    e.consultaDns = comms::ConsultaDnsPrograma();
    e.tablas = &core::programa().TablasTou;
    e.festivos = &core::programa().TablaFestivos;
    return e;
}

// ---------------------------------------------------------------- the window

namespace {

comms::ParametrosEnvio parametrosVentana(FrmConfig* v, comms::DestinoImei* imei)
{
    comms::ParametrosEnvio p;
    p.PausaLectura = 10;
    p.PausaEscritura = 1000;
    // The address is read from TagDireccion at each call, not copied now, so an address set by a
    // command applies to the sends after it. "0" means no forced address, and text that does not
    // parse gives 0.
    p.DireccionForzada = [v]() -> std::optional<int> {
        if (v->TagDireccion == QStringLiteral("0"))
            return std::nullopt;
        return core::EnteroDeTexto(v->TagDireccion).value_or(0);
    };
    p.Imei = imei;
    return p;
}

}  // namespace

// The connection is rebuilt from the record at each call, through equipo, so it follows the record
// PrepararApertura takes at each opening. Without a program record or an equipo function, the
// given connection stays.
comms::ServiciosEnvio EnvioDeEnlace(const EnlaceConfig& e, std::function<core::EquipoMostrado()> equipo)
{
    comms::ServiciosEnvio s = e.servicios;
    if (e.programa.equipo && equipo)
        s.conexion = [equipo = std::move(equipo)] { return comms::ConexionDeEquipo(equipo()); };
    // An empty program title keeps the services' own title.
    if (!e.programa.titulo.isEmpty())
        s.titulo = e.programa.titulo;
    return s;
}

// The initializers read enlace_ and imei_ after enlace is moved in. Members are built in
// declaration order, so this relies on enlace_ and imei_ being declared before imei_ and
// ejecutor_.
FrmConfig::FrmConfig(EnlaceConfig enlace, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      enlace_(std::move(enlace)),
      imei_(enlace_.consultaDns),
      ejecutor_(parametrosVentana(this, &imei_), *this, EnvioDeEnlace(enlace_, [this] { return equipo_; })),
      indicadores_(IndicadoresIniciales())
{
    setObjectName(QStringLiteral("FrmConfig"));
    // Missing links get defaults so later code can call them without checks. Texts become a
    // placeholder built from "L" and the three-digit number ("L007" for 7), and the clock becomes
    // the PC's current time.
    if (!enlace_.programa.textos)
        enlace_.programa.textos = [](int n) {
            return core::PlaceholderIdioma(QStringLiteral("L%1").arg(n, 3, 10, QChar('0')));
        };
    if (!enlace_.programa.ahora)
        enlace_.programa.ahora = [] { return QDateTime::currentDateTime(); };
    // Without the program's tables the window fills its own, so neither pointer is null after
    // this.
    if (!enlace_.tablas)
        enlace_.tablas = &tablasPropias_;
    if (!enlace_.festivos)
        enlace_.festivos = &festivosPropios_;
    // construir must run before aplicarIndicadores, Idiomas and the enabling, which all touch its
    // widgets. The last call disables the commands, clears every field and re-enables read.
    operacion_.FijarTurno(enlace_.turno);
    construir();
    aplicarIndicadores();
    // Form_Load: the language texts, once.
    Idiomas();
    ConectarComandos();
    OnOffBotonesEtiquetas(false, true, true);
}

FrmConfig::~FrmConfig()
{
    CerrarVentanasAbiertas();
}

// ---------------------------------------------------------------- opening

void FrmConfig::PrepararApertura(const QString& rutaImagen, const QString& descripcionModelo)
{
    // The record is taken once per opening; the connection and the model checks use this copy.
    equipo_ = enlace_.programa.equipo ? enlace_.programa.equipo() : core::EquipoMostrado{};
    imei_.Reiniciar();
    OnOffBotonesEtiquetas(false, true, true);
    PicFichaEquipoImagen->setPixmap(rutaImagen.isEmpty() ? QPixmap() : QPixmap(rutaImagen));
    LblFichaEquipoDescripcion->setText(descripcionModelo);
    setWindowTitle(QStringLiteral("  ") + texto(474) + QChar(' ') + equipo_.Descripcion);
    TxtStatus->clear();
    Txt[0]->clear();
    ponerRelojDesfasado(false);
    LblMensa->clear();
    // "0" means no forced address for sends, and cerrar saves nothing unless a command sets
    // another address.
    TagDireccion = QStringLiteral("0");

    PilaMarcos* centro = pilas_[Lugar::CentroDerecha];
    // Both optional centre frames go to the back first, so for a model with neither line names nor
    // prepayment the front is Frame2[1], set below.
    centro->AlFondo(Frame2[10]);
    centro->AlFondo(Frame2[8]);
    for (int n = 0; n < 3; ++n)
        LblC[43 + n]->setToolTip(QStringLiteral("-"));
    PilaMarcos* eventos = pilas_[Lugar::EventosArriba];
    const Disposicion d = DisposicionModelo(equipo_.Modelo);
    // Exactly one of the two event frames is shown and enabled, depending on whether the model
    // uses the old events.
    eventos->Mostrar(Frame2[9], !d.eventosAntiguos);
    Frame2[9]->setEnabled(!d.eventosAntiguos);
    eventos->Mostrar(Frame2[4], d.eventosAntiguos);
    Frame2[4]->setEnabled(d.eventosAntiguos);
    CmdFichaEventosExtendidos->setText(texto(d.textoEventosExtendidos));
    for (QWidget* w : std::initializer_list<QWidget*>{LblC[57], CboMagni917Display, CmdFichaEquipo[kBotonUnidadDisplay]})
        w->setVisible(d.unidadDisplay);

    PilaMarcos* derecha = pilas_[Lugar::Derecha];
    switch (d.derecho) {
    case FrenteDerecho::ReleUnico: derecha->AlFrente(Frame2[3]); break;
    case FrenteDerecho::Reles3x1: derecha->AlFrente(Frame2[7]); break;
    case FrenteDerecho::Relaciones: derecha->AlFrente(FrameRelacion); break;
    case FrenteDerecho::Telon: derecha->AlFrente(FrameTelon); break;
    }
    if (d.nombresLineas) {
        centro->AlFrente(Frame2[8]);
        const int titulos[3] = {55, 51, 50};
        for (int n = 0; n < 3; ++n) {
            LblC[43 + n]->setToolTip(ConsejoLinea(equipo_.Lineas[static_cast<size_t>(n)]));
            LblC[titulos[n]]->setText(TituloLinea(equipo_.Lineas[static_cast<size_t>(n)]));
        }
    }
    centro->AlFrente(d.centro == FrenteCentro::Prepago ? Frame2[10] : Frame2[1]);
}

void FrmConfig::Abrir(const QString& rutaImagen, const QString& descripcionModelo)
{
    // A second opening while a command runs is ignored, since the link is shared.
    if (operacion_.EnCurso())
        return;
    PrepararApertura(rutaImagen, descripcionModelo);
    show();
    raise();
    // Pending events run so the window is drawn before the read starts.
    platform::processEvents();
    // The status bits' texts come from the display catalogue: one that cannot
    // be read leaves them empty at every read, said once in the window, as it
    // first opens on it.
    if (!catalogoAvisado_) {
        const QString catalogo = enlace_.ficheroCatalogo ? enlace_.ficheroCatalogo() : QString();
        if (const QString aviso = AvisoCatalogoIlegible(catalogo, enlace_.programa.textos); !aviso.isEmpty()) {
            // The flag is set only when a warning is shown, so an unreadable catalogue is reported
            // once per window, while a readable one is checked again at each opening.
            catalogoAvisado_ = true;
            caja(platform::BoxIcon::Critical, aviso);
        }
    }
    if (enlace_.ocultarPrincipal)
        enlace_.ocultarPrincipal();
    // The read runs through operacion_, so it counts as the operation in course and other commands
    // are refused until it ends.
    operacion_.Ejecutar([this] { Intro(); });
}

QWidget* FrmConfig::Frente(Lugar lugar) const
{
    auto it = pilas_.find(lugar);
    // Returns nullptr for a place without a pile.
    return it == pilas_.end() ? nullptr : it->second->Frente();
}

// ---------------------------------------------------------------- reading

comms::FinEnvio FrmConfig::EnviarTabla(const comms::TablaPeticiones& tabla)
{
    ejecutor_.Enviando(tabla);
    // Enviando is true only for a table that ran to FinEnvio::Completo; any other end gives false.
    return ejecutor_.Fin();
}

bool FrmConfig::Enviando(const comms::TablaPeticiones& tabla)
{
    return EnviarTabla(tabla) == comms::FinEnvio::Completo;
}

void FrmConfig::Intro()
{
    // Closed meanwhile (a read after a programming): nothing more to show.
    if (Detenido())
        return;
    // The scaling values of a previous read are reset, so a demand answer that comes before this
    // read's ratio answer uses ratio 1 and divisor 100.
    RelacionIntensidad = 1;
    DivisorEscala = 100;
    CmdFichaEquipo[kBotonLeer]->setEnabled(false);
    OnOffBotonesEtiquetas(false, true, false);
    // The labels show as erased only when BorrarTablasTarifas reports that it erased the tables;
    // Presenta_Tablas below then redraws them from the tables.
    if (core::BorrarTablasTarifas(true, *enlace_.tablas, *enlace_.festivos)) {
        for (QLabel* l : LblTablas) {
            l->setText(core::kEtiquetaTablaBorrada);
            l->setToolTip(QString());
        }
    }
    // The read-table record starts over, so ConfirmarTablasIncompletas judges this read only.
    leidas_.Reiniciar();
    Presenta_Tablas();

    const bool ok = Enviando(PlanIdentidad(enlace_.programa.textos));
    // Closed during the identity read: that run has ended, no full read follows.
    if (Detenido())
        return;
    core::VeredictoModelo verificacion = core::VeredictoModelo::Desconocido;
    if (ok) {
        verificacion = core::VerificarModelo(ModeloLeido, equipo_.Modelo);
        // The 917 divisor applies only when both the read code and the record's model are the 917;
        // any other pair keeps 100.
        if (ModeloLeido == core::ModeloPorIndice(core::Modelo::Transformador917)->codigo &&
            core::EsModelo(equipo_.Modelo, core::Modelo::Transformador917))
            DivisorEscala = core::ModeloPorIndice(core::Modelo::Transformador917)->divisor;
        pilas_[Lugar::EventosArriba]->AlFrente(Frame2[9]);
        // The full read runs only for a matching model; a mismatch or an unknown model shows the
        // verdict text instead.
        if (verificacion == core::VeredictoModelo::Coincide)
            IntroX(ModeloLeido);
        else
            caja(platform::BoxIcon::Critical, core::TextoVeredictoModelo(verificacion, ModeloLeido, 2, enlace_.programa.textos));
    } else {
        caja(platform::BoxIcon::Critical, texto(kTextoFalloIdentidad));
    }
    // Commands follow the identity read's success alone. The window then closes for any verdict
    // but Coincide, which includes a failed identity read (Desconocido).
    OnOffBotonesEtiquetas(ok, false, true);
    CmdFichaEquipo[kBotonLeer]->setEnabled(true);
    if (verificacion != core::VeredictoModelo::Coincide)
        CerrarVentana();
}

void FrmConfig::IntroX(int codigoModelo)
{
    leerPlan(PlanLecturaConfig(codigoModelo, enlace_.programa.textos));
}

void FrmConfig::leerPlan(const comms::TablaPeticiones& plan)
{
    // Read and commands stay disabled during the plan and the fields are cleared. Commands come
    // back only when the plan ran to completion; read always comes back.
    CmdFichaEquipo[kBotonLeer]->setEnabled(false);
    OnOffBotonesEtiquetas(false, true, false);
    const bool ok = Enviando(plan);
    // Day tables that presenta_Datos filled during the plan are redrawn once at the end.
    Presenta_Tablas();
    OnOffBotonesEtiquetas(ok, false, true);
    CmdFichaEquipo[kBotonLeer]->setEnabled(true);
}

// ---------------------------------------------------------------- decoding

namespace {

// The places of Txt and of the single-phase event rows that answers fill.
enum CampoTxt : int {
    kTxtReloj = 0,
    kTxtDireccion = 1,
    kTxtCapacidadCurva = 2,
    kTxtInicioTemporada1 = 3,  // 4 for the second season
    kTxtMuestrasCurva = 5,
    kTxtUltimaMuestra = 6,
    kTxtTiempoRele = 7,
    kTxtIntensidadRele = 8,
    kTxtFirmware = 9,
    kTxtModelo = 10,
    kTxtAjustesSerie = 11,
    kTxtRelacionTension = 12,
    kTxtRelacionIntensidad = 13,
    kTxtIntensidadReles3x1 = 14,
    kTxtTiempoReles3x1 = 15,
    kTxtSaldo1 = 16,           // 17 and 18 for L2 and L3
};
constexpr int kFilaBorradoMono = 8;   // TxtEventoFecha / TxtEventoValor
constexpr int kFilaEventoMono0 = 9;   // event n in row 9 + n

void ponerEvento(QLineEdit* fecha, QLineEdit* valor, const Evento& e)
{
    fecha->setText(e.fecha);
    valor->setText(e.valor);
}

}  // namespace

void FrmConfig::ponerRelojDesfasado(bool desfasado)
{
    QPalette p = Txt[kTxtReloj]->palette();
    // The clock field turns red when out of step and white otherwise; a key press in the field
    // clears the mark through eventFilter.
    p.setColor(QPalette::Base, desfasado ? QColor(255, 128, 128) : QColor(Qt::white));
    Txt[kTxtReloj]->setPalette(p);
}

void FrmConfig::mostrarConfiguracion(const Configuracion& c)
{
    Txt[kTxtDireccion]->setText(QString::number(c.direccion));
    Txt[kTxtFirmware]->setText(c.firmware);
    Txt[kTxtModelo]->setText(QString::number(c.modelo));
    // StatusTextos also updates the lamps from the status word.
    TxtStatus->setPlainText(StatusTextos(equipo_.Modelo, c.estado));
    seleccionar(CboVel, c.velocidad);
    seleccionar(CboSet, c.trama);
    seleccionar(CbowMode, c.conexionado);
    seleccionar(CbovMode, c.tension);
    seleccionar(CboiMode, c.intensidad);
    // Built from the combos after selecting, so the text always matches what they show, including
    // codes that fell back to index 0.
    Txt[kTxtAjustesSerie]->setText(CboVel->currentText() + QChar(',') + CboSet->currentText());
}

bool FrmConfig::presenta_Datos(int etiqueta, const QByteArray& datos)
{
    ContextoRespuesta contexto;
    contexto.divisorEscala = DivisorEscala;
    contexto.relacionIntensidad = RelacionIntensidad;
    contexto.anoBaseCambios = AnoBaseCambios;
    // The rows already listed set the year of the next daylight-saving rows, so the tag 16..20
    // answers continue one another.
    contexto.filasCambiosPrevias = LstCambiosFecha->count();
    contexto.ahora = enlace_.programa.ahora;
    std::visit(
        core::Sobrecarga{
            [](std::monostate) {},
            [this](const RelojLeido& r) {
                Txt[kTxtReloj]->setText(r.texto);
                ponerRelojDesfasado(r.desfasado);
                platform::processEvents();  // the clock check ends by letting pending events run
            },
            [this](const Configuracion& c) { mostrarConfiguracion(c); },
            [this](const CodigoModeloLeido& m) {
                ModeloLeido = m.codigo;
                Txt[kTxtModelo]->setText(QString::number(m.codigo));
            },
            [this](const InfoCurva& c) {
                seleccionar(LstTipoCurva, c.periodo);
                Txt[kTxtCapacidadCurva]->setText(QString::number(c.capacidad));
                Txt[kTxtMuestrasCurva]->setText(QString::number(c.muestras));
                Txt[kTxtUltimaMuestra]->setText(c.fecha);
            },
            [this](const Rele& r) {
                seleccionar(LstReleEstado, r.estado);
                seleccionar(LstReleModoReposicion, r.modo);
                Txt[kTxtTiempoRele]->setText(QString::number(r.tiempo));
                Txt[kTxtIntensidadRele]->setText(QString::number(r.intensidad));
            },
            [this](const Reles3x1& r) {
                Txt[kTxtTiempoReles3x1]->setText(QString::number(r.tiempo));
                Txt[kTxtIntensidadReles3x1]->setText(QString::number(r.intensidad));
                for (size_t k = 0; k < 3; ++k) {
                    seleccionar(LstReleEstado8421[k], r.estado[k]);
                    seleccionar(LstReleModoReposicion8421[k], r.modo[k]);
                }
            },
            [this](const Relaciones& r) {
                Txt[kTxtRelacionTension]->setText(QString::number(r.tension));
                Txt[kTxtRelacionIntensidad]->setText(QString::number(r.intensidad));
                // Kept for the demand answers that follow in the same read; a demand read before
                // this answer uses the ratio then in force.
                RelacionIntensidad = r.intensidad;
            },
            [this](const UnidadDisplayLeida& u) { seleccionar(CboMagni917Display, u.indice); },
            [this](const NumeroSerieLeido& n) { TxtSerialNumber->setText(QString::number(n.numero)); },
            [this](const BorradoEnergiaMonoLeido& b) {
                TxtEventoFecha[kFilaBorradoMono]->setText(b.fecha);
                // The single-phase clear row has a date only, so its value is emptied.
                TxtEventoValor[kFilaBorradoMono]->clear();
            },
            [this](const BorradoEnergiaLeido& b) {
                TxtEventoNFecha[static_cast<int>(FilaEventoN::BorradoEnergia)]->setText(b.fecha);
            },
            [this](const EventoMonoLeido& e) {
                ponerEvento(TxtEventoFecha[kFilaEventoMono0 + e.n], TxtEventoValor[kFilaEventoMono0 + e.n], e.evento);
            },
            [this](const EventoNLeido& e) {
                const int fila = static_cast<int>(e.fila);
                ponerEvento(TxtEventoNFecha[fila], TxtEventoNValor[fila], e.evento);
            },
            [this](const InicioTemporadaLeido& t) { Txt[kTxtInicioTemporada1 + t.temporada]->setText(t.inicio); },
            [this](const TablaAntiguaLeida& t) { LstTou[static_cast<size_t>(t.tabla)]->addItems(t.periodos); },
            [this](const BaseCambiosLeida& b) {
                // A tag 15 answer restarts the rows with a new base and an empty list, so the next
                // rows' years start at base + 2000.
                AnoBaseCambios = b.base;
                LstCambiosFecha->clear();
            },
            [this](const FilasCambiosLeidas& f) { LstCambiosFecha->addItems(f.filas); },
            [this](const SaldosLeidos& s) {
                for (size_t l = 0; l < 3; ++l) {
                    // Column 0 of DatosPrepago holds the balance text and column 1 the history
                    // text; PasarReg reads both.
                    DatosPrepago[l][0] = QString::number(s.saldos[l]);
                    Txt[kTxtSaldo1 + static_cast<int>(l)]->setText(DatosPrepago[l][0]);
                }
            },
            [this](const HistorialLeido& h) { DatosPrepago[static_cast<size_t>(h.linea)][1] = h.texto; },
            [this](const TablaDiaLeida& t) {
                // Periods are written from index 0 over the shared table. Slots past the decoded
                // count keep what they held, and the table counts as read even when empty.
                auto& fila = (*enlace_.tablas)[static_cast<size_t>(t.tabla)];
                for (int p = 0; p < t.periodos.size(); ++p)
                    fila[static_cast<size_t>(p)] = t.periodos[p];
                leidas_.MarcarTabla(t.tabla);
            },
            [this](const FestivosLeidos& f) {
                // Holidays are indexed by the month, 1..12, itself; the month counts as read even
                // with no holiday.
                auto& fila = (*enlace_.festivos)[static_cast<size_t>(f.mes)];
                for (int e = 0; e < f.claves.size(); ++e)
                    fila[static_cast<size_t>(e)] = f.claves[e];
                leidas_.MarcarMes(f.mes);
            },
        },
        DecodificarRespuesta(etiqueta, datos, contexto));
    // Every answer counts as handled, whether it decoded or not.
    return true;
}

QString FrmConfig::PasarReg(int linea, int tipo) const
{
    if (linea < 0 || linea > 2 || tipo < 0 || tipo > 1)
        return {};
    return DatosPrepago[static_cast<size_t>(linea)][static_cast<size_t>(tipo)];
}

// ---------------------------------------------------------------- status word and tables

void FrmConfig::aplicarIndicadores()
{
    // Redraws the lamps and the line labels from indicadores_; this file calls it after each
    // change to that state.
    for (int i = 0; i < kNumLamparas; ++i) {
        const Lampara& l = indicadores_.lamparas[static_cast<size_t>(i)];
        QLabel* img = imgLedError[static_cast<size_t>(i)];
        img->setPixmap(PixmapLampara(l.imagen));
        img->adjustSize();
        img->setToolTip(l.consejo);
        img->setVisible(l.visible);
    }
    for (int k = 0; k < 3; ++k) {
        LblC[31 + k]->setVisible(indicadores_.etiquetaVisible[static_cast<size_t>(k)]);
        LblC[34 + k]->setText(indicadores_.etiquetaLinea[static_cast<size_t>(k)]);
        LblC[34 + k]->setVisible(EtiquetaLineaVisible(indicadores_, k));
        // Placed by hand over the picture: sized to the text each time.
        LblC[34 + k]->adjustSize();
    }
}

void FrmConfig::ResetIconosEventos()
{
    config::ResetIconosEventos(indicadores_);
    aplicarIndicadores();
}

QString FrmConfig::StatusTextos(int modelo, int palabra)
{
    std::array<QString, 16> textos;
    // Each of the 16 bits' texts comes from the catalogue file, in the model's section under the
    // bit's key. With no catalogue all texts are empty, which Abrir reports once.
    const QString fichero = enlace_.ficheroCatalogo ? enlace_.ficheroCatalogo() : QString();
    for (int bit = 0; bit < 16; ++bit)
        textos[static_cast<size_t>(bit)] =
            fichero.isEmpty() ? QString() : core::LeerIniFichero(SeccionModeloEstado(modelo), ClaveBitEstado(bit), fichero);
    // The lamps are redrawn after the texts are built from the word.
    const QString t = config::StatusTextos(modelo, palabra, textos, indicadores_);
    aplicarIndicadores();
    return t;
}

void FrmConfig::Presenta_Tablas()
{
    for (int t = 0; t < core::kNumTablasDia; ++t) {
        // Title and tooltip come from the shared table as it now stands, read or erased.
        const ResumenTabla r = ResumenTablaDia((*enlace_.tablas)[static_cast<size_t>(t)]);
        LblTablas[static_cast<size_t>(t)]->setText(r.titulo);
        LblTablas[static_cast<size_t>(t)]->setToolTip(r.consejo);
    }
}

bool FrmConfig::ConfirmarTablasIncompletas()
{
    // When all tables were read, no question is asked.
    if (leidas_.Completas())
        return true;
    const QString faltan = leidas_.Faltan(enlace_.programa.textos).join(QStringLiteral(", "));
    const QString mensaje = texto(kTextoTablasSinLeer) + kSaltoLinea + faltan +
                            kSaltoLinea + kSaltoLinea + texto(kTextoEnviarTablas);
    // No is the default answer, so only an explicit Yes sends incomplete tables.
    const platform::BoxAnswer r = platform::messageBox(
        {platform::BoxIcon::Question, platform::BoxButtons::YesNo, enlace_.programa.titulo, mensaje,
         platform::BoxAnswer::No},
        this);
    return r == platform::BoxAnswer::Yes;
}

// ---------------------------------------------------------------- enabling

void FrmConfig::habilitar(QWidget* control, bool habilitado)
{
    control->setEnabled(habilitado);
}

bool FrmConfig::ComandoConectado(int indice) const
{
    // Read, close and the empty index are always usable; other buttons only with a non-empty
    // action.
    if (indice == kBotonLeer || indice == kBotonCerrar || indice == kBotonNada)
        return true;
    auto it = comandos_.find(indice);
    return it != comandos_.end() && it->second;
}

void FrmConfig::habilitarComandos(bool habilitar)
{
    // Stored so each Poner* call can reapply the last state once a new action is plugged in.
    habilitado_ = habilitar;
    // Buttons 2..25 and the three further ones are enabled only when an action is plugged in.
    for (int i = 2; i <= 25; ++i)
        this->habilitar(CmdFichaEquipo[i], habilitar && ComandoConectado(i));
    for (int i : {kBotonProgramarTablas, kBotonPrepago, kBotonUnidadDisplay})
        this->habilitar(CmdFichaEquipo[i], habilitar && ComandoConectado(i));
    this->habilitar(CmdTonto[kTontoTablas], habilitar && static_cast<bool>(accionTablasDias_));
    for (auto& [i, b] : CmdFichaEquipoReset)
        this->habilitar(b, habilitar && static_cast<bool>(borradoEventos_));
    this->habilitar(CmdFichaEventosExtendidos, habilitar && static_cast<bool>(eventosExtendidos_));
    this->habilitar(CboMagni917Display, habilitar);
    // The energy clear and the daylight-saving dates are manufacturer commands.
    const bool fabricante = enlace_.programa.modoFabricante && enlace_.programa.modoFabricante();
    for (int i : {kBotonBorrarEnergia, kBotonCambiosHora}) {
        CmdFichaEquipo[i]->setVisible(fabricante);
        // Outside manufacturer mode, or with no mode link, the two buttons are hidden and disabled
        // even if the loops above enabled them.
        if (!fabricante)
            CmdFichaEquipo[i]->setEnabled(false);
    }
}

void FrmConfig::OnOffBotonesEtiquetas(bool habilitar, bool limpiar, bool principal)
{
    // habilitar sets read and the commands, limpiar resets the fields, and principal re-enables
    // read whatever habilitar was.
    CmdFichaEquipo[kBotonLeer]->setEnabled(habilitar);
    habilitarComandos(habilitar);
    if (limpiar) {
        for (QListWidget* l : LstTou)
            l->clear();
        LstCambiosFecha->clear();
        TxtStatus->clear();
        // Speed goes back to 9600 and every other combo to its first entry.
        seleccionar(CboVel, kIndiceVelocidad9600);
        for (QComboBox* c : {CboSet, CbowMode, CbovMode, CboiMode, LstTipoCurva, LstReleModoReposicion, LstReleEstado})
            seleccionar(c, 0);
        for (size_t n = 0; n < 3; ++n) {
            seleccionar(LstReleModoReposicion8421[n], 0);
            seleccionar(LstReleEstado8421[n], 0);
        }
        for (auto& [i, t] : Txt)
            t->clear();
        for (auto* m : {&TxtEventoFecha, &TxtEventoValor, &TxtEventoNFecha, &TxtEventoNValor})
            for (auto& [i, t] : *m)
                t->clear();
        TxtSerialNumber->clear();
        ResetIconosEventos();
    }
    if (principal)
        CmdFichaEquipo[kBotonLeer]->setEnabled(true);
}

// ---------------------------------------------------------------- commands

void FrmConfig::PonerComando(int indice, std::function<void()> accion)
{
    // Reserved and out-of-range indexes are ignored, so read and close keep their own handling.
    if (indice == kBotonLeer || indice == kBotonCerrar || indice == kBotonNada || indice < 0 || indice > kUltimoBoton)
        return;
    // A second call for the same index replaces the action.
    comandos_[indice] = std::move(accion);
    habilitarComandos(habilitado_);
}

void FrmConfig::PonerBorradoEventos(std::function<void(int)> accion)
{
    borradoEventos_ = std::move(accion);
    habilitarComandos(habilitado_);
}

void FrmConfig::PonerTablasDias(std::function<void()> accion)
{
    accionTablasDias_ = std::move(accion);
    habilitarComandos(habilitado_);
}

void FrmConfig::PonerEventosExtendidos(std::function<void()> accion)
{
    eventosExtendidos_ = std::move(accion);
    habilitarComandos(habilitado_);
}

void FrmConfig::CmdFichaEquipo_Click(int index)
{
    // Close is honoured even during an operation; CerrarVentana then holds the save until the run
    // ends.
    if (index == kBotonCerrar) {
        CerrarVentana();
        return;
    }
    // One operation at a time: the link is shared.
    if (operacion_.EnCurso())
        return;
    if (index == kBotonLeer) {
        operacion_.Ejecutar([this] { Intro(); });
        return;
    }
    auto it = comandos_.find(index);
    if (it == comandos_.end() || !it->second)
        return;
    // The action is copied before running, so the run keeps its own copy even if comandos_ changes
    // meanwhile.
    const std::function<void()> accion = it->second;
    operacion_.Ejecutar(accion);
}

void FrmConfig::CmdFichaEquipoReset_Click(int index)
{
    if (operacion_.EnCurso() || !borradoEventos_)
        return;
    const auto accion = borradoEventos_;
    operacion_.Ejecutar([accion, index] { accion(index); });
}

void FrmConfig::CmdTonto_Click(int index)
{
    if (index != kTontoTablas || operacion_.EnCurso() || !accionTablasDias_)
        return;
    const auto accion = accionTablasDias_;
    operacion_.Ejecutar([this, accion] {
        // The day-table labels are redrawn after the action, which may have changed the tables.
        accion();
        Presenta_Tablas();
    });
}

void FrmConfig::CmdFichaEventosExtendidos_Click()
{
    if (operacion_.EnCurso() || !eventosExtendidos_)
        return;
    const auto accion = eventosExtendidos_;
    operacion_.Ejecutar([accion] { accion(); });
}

void FrmConfig::PicFichaEquipoImagen_DblClick()
{
    // The trace opens on double-click only in manufacturer mode, and only when a trace link
    // exists.
    if (enlace_.programa.modoFabricante && enlace_.programa.modoFabricante() && enlace_.programa.mostrarTraza)
        enlace_.programa.mostrarTraza();
}

void FrmConfig::mensa(const QString& t, int ms)
{
    LblMensa->setText(t);
    // With ms above 0 the text shows for that pause, through the services' pausa when set, and is
    // then cleared; with 0 or less it stays.
    if (ms > 0) {
        if (enlace_.servicios.pausa)
            enlace_.servicios.pausa(ms);
        else
            platform::pause(ms);
        LblMensa->clear();
    }
    platform::processEvents();
}

void FrmConfig::Progreso(int valor, int maximo, bool visible)
{
    ProgressBar1->setMaximum(maximo);
    ProgressBar1->setValue(valor);
    ProgressBar1->setVisible(visible);
}

void FrmConfig::caja(platform::BoxIcon icono, const QString& mensaje)
{
    platform::showMessage(icono, enlace_.programa.titulo, mensaje, this);
}

// ---------------------------------------------------------------- closing

void FrmConfig::CerrarVentana()
{
    // PedirCierre is given cerrar; when it returns true, no run holds the window and the close
    // happens at once.
    if (operacion_.PedirCierre([this] { cerrar(); })) {
        cerrar();
        return;
    }
    // During a command its run goes on to its end and may still show its boxes: a
    // programming the user confirmed is never dropped. The window hides and the
    // main window shows now; the record is rewritten once the command has returned.
    if (isVisible()) {
        hide();
        // Records that the main window is already shown, so cerrar does not show it again.
        ocultaAlCerrar_ = true;
        if (enlace_.programa.mostrarPrincipal)
            enlace_.programa.mostrarPrincipal();
    }
}

void FrmConfig::cerrar()
{
    // Read and reset in one step, so a later close starts from false.
    const bool principalMostrado = std::exchange(ocultaAlCerrar_, false);
    hide();
    // The record is saved only when an address other than "0" was set and both a program record
    // and a saver exist.
    if (TagDireccion != QStringLiteral("0") && enlace_.programa.equipo && enlace_.guardarEquipo) {
        // The record the window was opened for, which the main window may no
        // longer show after a close during the run.
        const int direccion = core::EnteroDeTexto(TagDireccion).value_or(0);
        const core::TipoEquipo ficha = FichaConDireccionNueva(equipo_, direccion);
        const qint64 id = enlace_.guardarEquipo(ficha);
        // An id of 0 means the save failed; otherwise the main window reloads and shows the record
        // by its id.
        if (id == 0) {
            caja(platform::BoxIcon::None, kErrorActualizacion);
        } else if (enlace_.recargarYMostrar) {
            enlace_.recargarYMostrar(QString::number(id));
        }
    }
    if (enlace_.programa.mostrarPrincipal && !principalMostrado)
        enlace_.programa.mostrarPrincipal();
}

void FrmConfig::closeEvent(QCloseEvent* event)
{
    // The user's close runs CerrarVentana (the window only hides, a run goes on to
    // its end); a close from the program, at exit, goes ahead and stops the run.
    if (event->spontaneous()) {
        event->ignore();
        CerrarVentana();
        return;
    }
    // A program close during a run asks the executor to stop.
    if (operacion_.EnCurso())
        ejecutor_.PedirParada();
    QWidget::closeEvent(event);
}

bool FrmConfig::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PicFichaEquipoImagen && event->type() == QEvent::MouseButtonDblClick) {
        PicFichaEquipoImagen_DblClick();
        // The double-click is consumed here.
        return true;
    }
    // Typing in the clock field drops its out-of-step mark; the key still reaches the field.
    if (watched == Txt[0] && event->type() == QEvent::KeyPress)
        ponerRelojDesfasado(false);
    return QWidget::eventFilter(watched, event);
}

}  // namespace quelvo::config
