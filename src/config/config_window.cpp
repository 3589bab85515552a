#include "config/config_window.h"

#include "config/frame_stack.h"
#include "config/table_summaries.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/numbers.h"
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

namespace quelvo::config {

namespace {

using core::kSaltoLinea;

// Language texts of the window.
constexpr int kTextoOtroModelo1 = 467;
constexpr int kTextoOtroModelo2 = 468;
constexpr int kTextoModeloDesconocido1 = 469;
constexpr int kTextoModeloDesconocido2 = 470;
constexpr int kTextoFalloIdentidad = 471;
constexpr int kTextoTablasSinLeer = 181;
constexpr int kTextoEnviarTablas = 182;

const QString kErrorActualizacion = QStringLiteral("Error ACTUALIZACION FICHA B.D.");

void seleccionar(QComboBox* c, int i)
{
    c->setCurrentIndex(i);
}

}  // namespace

EnlaceConfig EnlaceConfig::Programa()
{
    EnlaceConfig e;
    static_cast<EnlaceVentanaPrograma&>(e) = EnlaceVentanaPrograma::Programa();
    e.servicios = comms::ServiciosEnvio::Programa();
    e.consultaDns = comms::ConsultaDnsPrograma();
    e.tablas = &core::TablasTou();
    e.festivos = &core::TablaFestivos();
    return e;
}

// ---------------------------------------------------------------- the window

namespace {

comms::ParametrosEnvio parametrosVentana(FrmConfig* v, comms::DestinoImei* imei)
{
    comms::ParametrosEnvio p;
    p.PausaLectura = 10;
    p.PausaEscritura = 1000;
    p.DireccionForzada = [v]() -> std::optional<int> {
        if (v->TagDireccion == QStringLiteral("0"))
            return std::nullopt;
        return core::EnteroDeTexto(v->TagDireccion).value_or(0);
    };
    p.Imei = imei;
    return p;
}

}  // namespace

comms::ServiciosEnvio ServiciosVentana(const EnlaceConfig& e)
{
    comms::ServiciosEnvio s = e.servicios;
    auto equipo = e.equipo;
    if (equipo)
        s.conexion = [equipo] { return comms::ConexionDeEquipo(equipo()); };
    if (!e.titulo.isEmpty())
        s.titulo = e.titulo;
    return s;
}

FrmConfig::FrmConfig(EnlaceConfig enlace, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      enlace_(std::move(enlace)),
      imei_(enlace_.consultaDns),
      ejecutor_(parametrosVentana(this, &imei_), *this, ServiciosVentana(enlace_)),
      indicadores_(IndicadoresIniciales())
{
    setObjectName(QStringLiteral("FrmConfig"));
    if (!enlace_.textos)
        enlace_.textos = [](int n) { return core::PlaceholderIdioma(QStringLiteral("L%1").arg(n, 3, 10, QChar('0'))); };
    if (!enlace_.ahora)
        enlace_.ahora = [] { return QDateTime::currentDateTime(); };
    if (!enlace_.tablas)
        enlace_.tablas = &tablasPropias_;
    if (!enlace_.festivos)
        enlace_.festivos = &festivosPropios_;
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
    equipo_ = enlace_.equipo ? enlace_.equipo() : core::EquipoMostrado{};
    imei_.Reiniciar();
    OnOffBotonesEtiquetas(false, true, true);
    PicFichaEquipoImagen->setPixmap(rutaImagen.isEmpty() ? QPixmap() : QPixmap(rutaImagen));
    LblFichaEquipoDescripcion->setText(descripcionModelo);
    setWindowTitle(QStringLiteral("  ") + texto(474) + QChar(' ') + equipo_.Descripcion);
    TxtStatus->clear();
    Txt[0]->clear();
    ponerRelojDesfasado(false);
    LblMensa->clear();
    TagDireccion = QStringLiteral("0");

    PilaMarcos* centro = pilas_[Lugar::CentroDerecha];
    centro->AlFondo(Frame2[10]);
    centro->AlFondo(Frame2[8]);
    for (int n = 0; n < 3; ++n)
        LblC[43 + n]->setToolTip(QStringLiteral("-"));
    PilaMarcos* eventos = pilas_[Lugar::EventosArriba];
    const Disposicion d = DisposicionModelo(equipo_.Modelo);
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
    if (operacion_.EnCurso())
        return;
    PrepararApertura(rutaImagen, descripcionModelo);
    show();
    raise();
    platform::processEvents();
    if (enlace_.ocultarPrincipal)
        enlace_.ocultarPrincipal();
    operacion_.Ejecutar([this] { Intro(); });
}

QWidget* FrmConfig::Frente(Lugar lugar) const
{
    auto it = pilas_.find(lugar);
    return it == pilas_.end() ? nullptr : it->second->Frente();
}

// ---------------------------------------------------------------- reading

comms::FinEnvio FrmConfig::EnviarTabla(const comms::TablaPeticiones& tabla)
{
    if (Detenido())
        return comms::FinEnvio::Cancelado;
    if (enlace_.equipo)
        equipo_ = enlace_.equipo();
    ejecutor_.Enviando(tabla);
    return Detenido() ? comms::FinEnvio::Cancelado : ejecutor_.Fin();
}

bool FrmConfig::Enviando(const comms::TablaPeticiones& tabla)
{
    return EnviarTabla(tabla) == comms::FinEnvio::Completo;
}

void FrmConfig::Intro()
{
    RelacionIntensidad = 1;
    DivisorEscala = 100;
    equipo_ = enlace_.equipo ? enlace_.equipo() : equipo_;
    CmdFichaEquipo[kBotonLeer]->setEnabled(false);
    OnOffBotonesEtiquetas(false, true, false);
    if (core::BorrarTablasTarifas(true, *enlace_.tablas, *enlace_.festivos)) {
        for (QLabel* l : LblTablas) {
            l->setText(core::kEtiquetaTablaBorrada);
            l->setToolTip(QString());
        }
    }
    leidas_.Reiniciar();
    Presenta_Tablas();

    const bool ok = Enviando(PlanIdentidad(enlace_.textos));
    if (Detenido())
        return;
    int verificacion = 2;
    if (ok) {
        verificacion = core::VerificarModelo(ModeloLeido, equipo_.Modelo);
        if (ModeloLeido == core::ModeloPorIndice(core::Modelo::Transformador917)->codigo &&
            core::EsModelo(equipo_.Modelo, core::Modelo::Transformador917))
            DivisorEscala = core::ModeloPorIndice(core::Modelo::Transformador917)->divisor;
        pilas_[Lugar::EventosArriba]->AlFrente(Frame2[9]);
        const QString codigo = QStringLiteral("  ") + QString::number(ModeloLeido);
        if (verificacion == 1)
            IntroX(ModeloLeido);
        else if (verificacion == 0)
            caja(platform::BoxIcon::Critical,
                 texto(kTextoOtroModelo1) + codigo + texto(kTextoOtroModelo2));
        else
            caja(platform::BoxIcon::Critical,
                 texto(kTextoModeloDesconocido1) + codigo + texto(kTextoModeloDesconocido2));
        if (Detenido())
            return;
    } else {
        caja(platform::BoxIcon::Critical, texto(kTextoFalloIdentidad));
    }
    OnOffBotonesEtiquetas(ok, false, true);
    CmdFichaEquipo[kBotonLeer]->setEnabled(true);
    if (verificacion != 1)
        CerrarVentana();
}

void FrmConfig::IntroX(int codigoModelo)
{
    leerPlan(PlanLecturaConfig(codigoModelo, enlace_.textos));
}

void FrmConfig::leerPlan(const comms::TablaPeticiones& plan)
{
    CmdFichaEquipo[kBotonLeer]->setEnabled(false);
    OnOffBotonesEtiquetas(false, true, false);
    const bool ok = Enviando(plan);
    if (Detenido())
        return;
    Presenta_Tablas();
    OnOffBotonesEtiquetas(ok, false, true);
    CmdFichaEquipo[kBotonLeer]->setEnabled(true);
}

// ---------------------------------------------------------------- decoding

void FrmConfig::ponerRelojDesfasado(bool desfasado)
{
    QPalette p = Txt[0]->palette();
    p.setColor(QPalette::Base, desfasado ? QColor(255, 128, 128) : QColor(Qt::white));
    Txt[0]->setPalette(p);
}

void FrmConfig::decodificarConfiguracion(const QByteArray& datos)
{
    const std::optional<Configuracion> c = DecodificarConfiguracion(datos);
    if (!c)
        return;
    Txt[1]->setText(QString::number(c->direccion));
    Txt[9]->setText(c->firmware);
    Txt[10]->setText(QString::number(c->modelo));
    TxtStatus->setPlainText(StatusTextos(equipo_.Modelo, c->estado));
    seleccionar(CboVel, c->velocidad);
    seleccionar(CboSet, c->trama);
    seleccionar(CbowMode, c->conexionado);
    seleccionar(CbovMode, c->tension);
    seleccionar(CboiMode, c->intensidad);
    Txt[11]->setText(CboVel->currentText() + QChar(',') + CboSet->currentText());
}

bool FrmConfig::presenta_Datos(int etiqueta, const QByteArray& datos)
{
    const int id = etiqueta;
    auto evento = [](QLineEdit* fecha, QLineEdit* valor, const std::optional<Evento>& e) {
        if (!e)
            return;
        fecha->setText(e->fecha);
        valor->setText(e->valor);
    };
    if (id >= Numero(IdRespuesta::TablaDia) && id < Numero(IdTablaDia(core::kNumTablasDia))) {
        const int t = id - Numero(IdRespuesta::TablaDia);
        const QStringList periodos = DecodificarTablaDia(datos);
        for (int p = 0; p < periodos.size(); ++p)
            (*enlace_.tablas)[static_cast<size_t>(t)][static_cast<size_t>(p)] = periodos[p];
        leidas_.MarcarTabla(t);
        return true;
    }
    if (id >= Numero(IdRespuesta::Festivos) && id <= Numero(IdFestivos(12))) {
        const int mes = id - Numero(IdRespuesta::Festivos) + 1;
        const QStringList festivos = DecodificarFestivosMes(mes, datos);
        for (int e = 0; e < festivos.size(); ++e)
            (*enlace_.festivos)[static_cast<size_t>(mes)][static_cast<size_t>(e)] = festivos[e];
        leidas_.MarcarMes(mes);
        return true;
    }
    if (id >= Numero(IdRespuesta::EventoMono) && id < Numero(IdEventoMono(kEventosMono))) {
        evento(TxtEventoFecha[id], TxtEventoValor[id], DecodificarEventoMono(id - Numero(IdRespuesta::EventoMono), datos));
        return true;
    }
    if (id >= Numero(IdRespuesta::CambiosFilas) && id < Numero(IdFilasCambios(kBloquesCambios))) {
        LstCambiosFecha->addItems(DecodificarFilasCambios(datos, AnoBaseCambios, LstCambiosFecha->count()));
        return true;
    }
    if (id >= Numero(IdRespuesta::Historial) && id <= Numero(IdHistorial(2))) {
        if (const auto h = DecodificarHistorial(datos))
            DatosPrepago[static_cast<size_t>(id - Numero(IdRespuesta::Historial))][1] = *h;
        return true;
    }

    switch (static_cast<IdRespuesta>(id)) {
    case IdRespuesta::Reloj:
        if (const auto r = DecodificarReloj(datos)) {
            Txt[0]->setText(*r);
            ponerRelojDesfasado(RelojDesfasado(*r, enlace_.ahora()));
            platform::processEvents();
        }
        break;
    case IdRespuesta::Configuracion:
        decodificarConfiguracion(datos);
        break;
    case IdRespuesta::Modelo:
        if (const auto m = DecodificarModelo(datos)) {
            ModeloLeido = *m;
            Txt[10]->setText(QString::number(*m));
        }
        break;
    case IdRespuesta::Curva:
        if (const auto c = DecodificarCurva(datos)) {
            seleccionar(LstTipoCurva, c->periodo);
            Txt[2]->setText(QString::number(c->capacidad));
            Txt[5]->setText(QString::number(c->muestras));
            Txt[6]->setText(c->fecha);
        }
        break;
    case IdRespuesta::Rele:
        if (const auto r = DecodificarRele(datos)) {
            seleccionar(LstReleEstado, r->estado);
            seleccionar(LstReleModoReposicion, r->modo);
            Txt[7]->setText(QString::number(r->tiempo));
            Txt[8]->setText(QString::number(r->intensidad));
        }
        break;
    case IdRespuesta::Reles3x1:
        if (const auto r = DecodificarReles3x1(datos)) {
            Txt[15]->setText(QString::number(r->tiempo));
            Txt[14]->setText(QString::number(r->intensidad));
            for (size_t k = 0; k < 3; ++k) {
                seleccionar(LstReleEstado8421[k], r->estado[k]);
                seleccionar(LstReleModoReposicion8421[k], r->modo[k]);
            }
        }
        break;
    case IdRespuesta::Relaciones:
        if (const auto r = DecodificarRelaciones(datos)) {
            Txt[12]->setText(QString::number(r->tension));
            Txt[13]->setText(QString::number(r->intensidad));
            RelacionIntensidad = r->intensidad;
        }
        break;
    case IdRespuesta::UnidadDisplay:
        if (const auto u = DecodificarUnidadDisplay(datos))
            seleccionar(CboMagni917Display, *u);
        break;
    case IdRespuesta::NumeroSerie:
        if (const auto n = DecodificarNumeroSerie(datos))
            TxtSerialNumber->setText(QString::number(*n));
        break;
    case IdRespuesta::BorradoEnergiaMono:
        if (const auto f = DecodificarBorradoEnergia(datos)) {
            TxtEventoFecha[8]->setText(*f);
            TxtEventoValor[8]->clear();
        }
        break;
    case IdRespuesta::BorradoEnergia:
        if (const auto f = DecodificarBorradoEnergia(datos))
            TxtEventoNFecha[0]->setText(*f);
        break;
    case IdRespuesta::DemandaActiva:
    case IdRespuesta::DemandaReactiva: {
        const int n = id - Numero(IdRespuesta::BorradoEnergia);
        evento(TxtEventoNFecha[n], TxtEventoNValor[n], DecodificarDemanda(datos, DivisorEscala, RelacionIntensidad));
        break;
    }
    case IdRespuesta::FalloTension:
        evento(TxtEventoNFecha[3], TxtEventoNValor[3], DecodificarFalloTension(datos));
        break;
    case IdRespuesta::InicioTemporada1:
    case IdRespuesta::InicioTemporada2:
        if (const auto f = DecodificarInicioTemporada(datos))
            Txt[id]->setText(*f);
        break;
    case IdRespuesta::TablaAntigua1:
    case IdRespuesta::TablaAntigua2:
        LstTou[static_cast<size_t>(id - Numero(IdRespuesta::TablaAntigua1))]->addItems(DecodificarTablaAntigua(datos));
        break;
    case IdRespuesta::CambiosBase:
        if (const auto b = DecodificarBaseCambios(datos)) {
            AnoBaseCambios = *b;
            LstCambiosFecha->clear();
        }
        break;
    case IdRespuesta::Saldos:
        if (const auto s = DecodificarSaldos(datos)) {
            for (size_t l = 0; l < 3; ++l) {
                DatosPrepago[l][0] = QString::number((*s)[l]);
                Txt[16 + static_cast<int>(l)]->setText(DatosPrepago[l][0]);
            }
        }
        break;
    default:
        break;
    }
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
    const QString fichero = enlace_.ficheroCatalogo ? enlace_.ficheroCatalogo() : QString();
    for (int bit = 0; bit < 16; ++bit)
        textos[static_cast<size_t>(bit)] =
            fichero.isEmpty() ? QString() : core::LeerIniFichero(SeccionModeloEstado(modelo), ClaveBitEstado(bit), fichero);
    const QString t = config::StatusTextos(modelo, palabra, textos, indicadores_);
    aplicarIndicadores();
    return t;
}

void FrmConfig::Presenta_Tablas()
{
    for (int t = 0; t < core::kNumTablasDia; ++t) {
        const ResumenTabla r = ResumenTablaDia((*enlace_.tablas)[static_cast<size_t>(t)]);
        LblTablas[static_cast<size_t>(t)]->setText(r.titulo);
        LblTablas[static_cast<size_t>(t)]->setToolTip(r.consejo);
    }
}

bool FrmConfig::ConfirmarTablasIncompletas()
{
    if (leidas_.Completas())
        return true;
    const QString mensaje = texto(kTextoTablasSinLeer) + kSaltoLinea + leidas_.Faltan(enlace_.textos).join(QStringLiteral(", ")) +
                            kSaltoLinea + kSaltoLinea + texto(kTextoEnviarTablas);
    const platform::BoxAnswer r = platform::messageBox(
        {platform::BoxIcon::Question, platform::BoxButtons::YesNo, enlace_.titulo, mensaje, platform::BoxAnswer::No},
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
    if (indice == kBotonLeer || indice == kBotonCerrar || indice == kBotonNada)
        return true;
    auto it = comandos_.find(indice);
    return it != comandos_.end() && it->second;
}

void FrmConfig::habilitarComandos(bool habilitar)
{
    habilitado_ = habilitar;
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
    const bool fabricante = enlace_.modoFabricante && enlace_.modoFabricante();
    for (int i : {kBotonBorrarEnergia, kBotonCambiosHora}) {
        CmdFichaEquipo[i]->setVisible(fabricante);
        if (!fabricante)
            CmdFichaEquipo[i]->setEnabled(false);
    }
}

void FrmConfig::OnOffBotonesEtiquetas(bool habilitar, bool limpiar, bool principal)
{
    CmdFichaEquipo[kBotonLeer]->setEnabled(habilitar);
    habilitarComandos(habilitar);
    if (limpiar) {
        for (QListWidget* l : LstTou)
            l->clear();
        LstCambiosFecha->clear();
        TxtStatus->clear();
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
    if (indice == kBotonLeer || indice == kBotonCerrar || indice == kBotonNada || indice < 0 || indice > kUltimoBoton)
        return;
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
    if (enlace_.modoFabricante && enlace_.modoFabricante() && enlace_.mostrarTraza)
        enlace_.mostrarTraza();
}

void FrmConfig::mensa(const QString& t, int ms)
{
    LblMensa->setText(t);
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
    platform::showMessage(icono, enlace_.titulo, mensaje, this);
}

// ---------------------------------------------------------------- closing

void FrmConfig::CerrarVentana()
{
    // During a command its run stops after the row in progress and the window
    // closes once the command has returned.
    if (operacion_.PedirCierre([this] { cerrar(); }))
        cerrar();
}

void FrmConfig::cerrar()
{
    hide();
    if (TagDireccion != QStringLiteral("0") && enlace_.equipo && enlace_.guardarEquipo) {
        const int direccion = core::EnteroDeTexto(TagDireccion).value_or(0);
        const core::TipoEquipo ficha = FichaConDireccionNueva(enlace_.equipo(), direccion);
        const qint64 id = enlace_.guardarEquipo(ficha);
        if (id == 0) {
            caja(platform::BoxIcon::None, kErrorActualizacion);
        } else if (enlace_.recargarYMostrar) {
            enlace_.recargarYMostrar(QString::number(id));
        }
    }
    if (enlace_.mostrarPrincipal)
        enlace_.mostrarPrincipal();
}

void FrmConfig::closeEvent(QCloseEvent* event)
{
    // The user's close runs CerrarVentana (the window only hides); a close from
    // the program, at exit, goes ahead.
    if (event->spontaneous()) {
        event->ignore();
        CerrarVentana();
        return;
    }
    if (operacion_.EnCurso())
        ejecutor_.PedirParada();
    QWidget::closeEvent(event);
}

bool FrmConfig::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PicFichaEquipoImagen && event->type() == QEvent::MouseButtonDblClick) {
        PicFichaEquipoImagen_DblClick();
        return true;
    }
    if (watched == Txt[0] && event->type() == QEvent::KeyPress)
        ponerRelojDesfasado(false);
    return QWidget::eventFilter(watched, event);
}

}  // namespace quelvo::config
