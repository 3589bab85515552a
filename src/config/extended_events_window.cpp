/*
 * Builds the extended-events window and drives its reads and clears. Three line frames each hold
 * four rows (date box, value box, clear button) plus one line-clear button, and a caption column
 * for the kinds stands on the left. A read sends TablaLecturaEventos through the runner; each
 * answer comes back through presenta_Datos, which decodes it and fills the boxes at the record's
 * index. Clears build a plan and hand it to Programar on the same runner. The runner writes
 * ocupado_ through the pointer given at construction, and the close button and closeEvent both
 * check that flag.
 */
#include "config/extended_events_window.h"

#include "config/dialog_helpers.h"
#include "config/programming.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/steady_slot.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace quelvo::config {

namespace {

// Heading of the event date columns.
constexpr int kTextoCabeceraFecha = 641;

constexpr int kCodigoNombresLinea = 8421;
constexpr int kPausaLectura = 10;

}  // namespace

FrmEventosAmpliados::FrmEventosAmpliados(EscalaEventos escala, core::ServiciosVentana programa,
                                         comms::ServiciosEnvio servicios, std::function<void()> alCerrar,
                                         QWidget* owner, comms::DestinoImei* imei)
    : QWidget(owner, Qt::Tool), programa_(std::move(programa)), escala_(escala), alCerrar_(std::move(alCerrar))
{
    setObjectName(QStringLiteral("FrmEventosAmpliados"));
    // Closing does not delete the widget, so its lifetime stays with its owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* raiz = new QVBoxLayout(this);
    Frame1 = new QWidget(this);
    auto* lineas = new QHBoxLayout(Frame1);
    // The magnitude labels stand in a frame built as the line frames are (a
    // heading row, then one row per kind), so each sits level with its row.
    auto* columnaMagnitudes = new QGroupBox(QStringLiteral(" "), Frame1);
    auto* magnitudes = new QGridLayout(columnaMagnitudes);
    magnitudes->addWidget(new QLabel(QStringLiteral(" "), columnaMagnitudes), 0, 0);
    for (int clase = 0; clase < kClasesEventos; ++clase) {
        LblMag[clase] = new QLabel(clase == 0 ? QStringLiteral("V.") : QStringLiteral("A."), columnaMagnitudes);
        magnitudes->addWidget(LblMag[clase], 1 + clase, 0);
    }
    lineas->addWidget(columnaMagnitudes);
    // The caption grid goes into this list first, so the row-height pass below also lines up the
    // caption column with the line frames.
    std::vector<QGridLayout*> rejillas{magnitudes};
    for (int linea = 0; linea < kLineasEventos; ++linea) {
        FraLinea[linea] = new QGroupBox(QStringLiteral("L%1").arg(linea + 1), Frame1);
        auto* rejilla = new QGridLayout(FraLinea[linea]);
        rejillas.push_back(rejilla);
        LblfFecha[linea] = new QLabel(QStringLiteral("dd/mm/yy hh:mm:ss"), FraLinea[linea]);
        LblfFecha[kLineasEventos + linea] = new QLabel(QStringLiteral("Value"), FraLinea[linea]);
        rejilla->addWidget(LblfFecha[linea], 0, 0);
        rejilla->addWidget(LblfFecha[kLineasEventos + linea], 0, 1);
        for (int clase = 0; clase < kClasesEventos; ++clase) {
            // Record index as in the read table: for example L3 (linea 2) and kind 1 give 4 x 2 +
            // 1 = 9.
            const int n = kClasesEventos * linea + clase;
            TxtEventoNFecha[n] = new QLineEdit(FraLinea[linea]);
            TxtEventoNValor[n] = new QLineEdit(FraLinea[linea]);
            for (QLineEdit* caja : {TxtEventoNFecha[n], TxtEventoNValor[n]})
                caja->setReadOnly(true);
            TxtEventoNValor[n]->setAlignment(Qt::AlignRight);
            CmdFichaEquipo[n] = BotonSinDefecto(FraLinea[linea], QStringLiteral("CmdFichaEquipo%1").arg(n));
            rejilla->addWidget(TxtEventoNFecha[n], 1 + clase, 0);
            rejilla->addWidget(TxtEventoNValor[n], 1 + clase, 1);
            rejilla->addWidget(CmdFichaEquipo[n], 1 + clase, 2);
        }
        // The line-clear buttons follow the twelve record buttons: L1 is 12, L2 is 13, L3 is 14.
        // Each spans the four record rows in column 3.
        const int boton = kNumEventos + linea;
        CmdFichaEquipo[boton] = BotonSinDefecto(FraLinea[linea], QStringLiteral("CmdFichaEquipo%1").arg(boton));
        rejilla->addWidget(CmdFichaEquipo[boton], 1, 3, kClasesEventos, 1);
        lineas->addWidget(FraLinea[linea]);
    }
    // Every row as tall as its tallest control in any of the frames.
    int alto = 0;
    // The height is taken from the first record's date box and button only, as samples for every
    // row.
    for (QWidget* w : {static_cast<QWidget*>(TxtEventoNFecha[0]), static_cast<QWidget*>(CmdFichaEquipo[0])})
        alto = std::max(alto, w->sizeHint().height());
    // Rows 1..4 in each grid; row 0 is the heading and keeps its own height.
    for (QGridLayout* r : rejillas)
        for (int fila = 1; fila <= kClasesEventos; ++fila)
            r->setRowMinimumHeight(fila, alto);
    raiz->addWidget(Frame1);
    auto* ordenes = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        CmdFichaEventosExtendidos[i] =
            BotonSinDefecto(this, QStringLiteral("CmdFichaEventosExtendidos%1").arg(i));
        ordenes->addWidget(CmdFichaEventosExtendidos[i]);
    }
    raiz->addLayout(ordenes);
    LblMensa = new QLabel(this);
    raiz->addWidget(new platform::HuecoFijo(LblMensa));

    for (int n = 0; n < static_cast<int>(CmdFichaEquipo.size()); ++n)
        connect(CmdFichaEquipo[n], &QPushButton::clicked, this, [this, n] {
            // Indexes 12..14 go to the line clear with the button index itself; ResetEventosLinea
            // subtracts 12 to get the line.
            n >= kNumEventos ? ResetEventosLinea(n) : ResetEventosSuelto(n);
        });
    connect(CmdFichaEventosExtendidos[kLeer], &QPushButton::clicked, this, [this] { Solicitar(); });
    connect(CmdFichaEventosExtendidos[kBorrarTodos], &QPushButton::clicked, this, [this] { ResetearTodos(); });
    connect(CmdFichaEventosExtendidos[kCerrar], &QPushButton::clicked, this, [this] {
        // While a run is in progress the close button is ignored.
        if (!ocupado_)
            SalVentana();
    });
    BotonCancelar(this, CmdFichaEventosExtendidos[kCerrar]);
    // One event's clear, and a whole line's clear.
    for (int n = 0; n < static_cast<int>(CmdFichaEquipo.size()); ++n)
        PonerDibujo(CmdFichaEquipo[n], n >= kNumEventos ? Dibujo::BorrarTodo : Dibujo::Borrar);

    // The runner sets and clears ocupado_ through this pointer; the close checks read it.
    comms::ParametrosEnvio parametros;
    parametros.PausaLectura = kPausaLectura;
    parametros.Imei = imei;
    parametros.IndicadorOcupado = &ocupado_;
    ejecutor_ = std::make_unique<comms::EjecutorPeticiones>(parametros, *this, std::move(servicios));
    // The operation gets the runner only after it exists; a close waits on this runner.
    operacion_.FijarEjecutor(ejecutor_.get());
    // Runs last, after every label and button it writes has been created.
    Idioma();
}

FrmEventosAmpliados::~FrmEventosAmpliados() = default;

void FrmEventosAmpliados::Idioma()
{
    setWindowTitle(texto(522));
    for (int linea = 0; linea < kLineasEventos; ++linea) {
        LblfFecha[linea]->setText(texto(kTextoCabeceraFecha));
        LblfFecha[kLineasEventos + linea]->setText(texto(521));
    }
    CmdFichaEventosExtendidos[kLeer]->setText(texto(525));
    CmdFichaEventosExtendidos[kBorrarTodos]->setText(texto(524));
    // No picture here: the close button carries its tooltip as caption too.
    CmdFichaEventosExtendidos[kCerrar]->setText(texto(526));
    CmdFichaEventosExtendidos[kCerrar]->setToolTip(texto(526));
    // These captions are also read back by magnitudes() to build the status texts of reads and
    // clears, so they must be set before any run.
    for (int clase = 0; clase < kClasesEventos; ++clase)
        LblMag[clase]->setText(texto(527 + clase));
    for (int n = 0; n < kNumEventos; ++n)
        CmdFichaEquipo[n]->setToolTip(Consejo(texto(533)));
    for (int linea = 0; linea < kLineasEventos; ++linea)
        CmdFichaEquipo[kNumEventos + linea]->setToolTip(Consejo(texto(534)));
}

void FrmEventosAmpliados::CargarModeloNombres(const QString& codigo, const QString& nombre1, const QString& nombre2,
                                              const QString& nombre3)
{
    // A code that is not a number gives 0 from toInt and never matches, so the frames keep the
    // plain "L1".."L3" titles.
    if (codigo.trimmed().toInt() != kCodigoNombresLinea)
        return;
    const QString nombres[] = {nombre1, nombre2, nombre3};
    for (int linea = 0; linea < kLineasEventos; ++linea)
        FraLinea[linea]->setTitle(QStringLiteral("L%1 ").arg(linea + 1) + nombres[linea]);
}

void FrmEventosAmpliados::MuestraPide()
{
    show();
    // Lets the shown window paint before the read starts.
    platform::processEvents();
    Solicitar();
}

// Uses the captions on screen, so status texts follow the language Idioma set.
TextosMagnitud FrmEventosAmpliados::magnitudes() const
{
    TextosMagnitud m;
    for (int clase = 0; clase < kClasesEventos; ++clase)
        m[clase] = LblMag[clase]->text();
    return m;
}

void FrmEventosAmpliados::Solicitar()
{
    // A request while another run is in progress is dropped.
    if (ejecutor_->EnCurso())
        return;
    OnOffBotones(false);
    // Clearing first means a record that gets no answer stays blank instead of keeping the
    // previous read's value.
    ResetEtiquetas();
    ejecutor_->Enviando(TablaLecturaEventos(magnitudes()));
    // The buttons are enabled again once Enviando has returned.
    OnOffBotones(true);
}

void FrmEventosAmpliados::borrar(const PlanProgramacion& plan)
{
    ResetEtiquetas();
    OrdenProgramacion orden;
    // The plan is captured by value, so the order keeps its own copy after this call returns.
    orden.preparar = [plan] { return plan; };
    orden.estadoDesbloqueo = texto(108);
    orden.botones = [this](bool habilitar) { OnOffBotones(habilitar); };
    Programar(*ejecutor_, orden, programa_.titulo, this);
}

void FrmEventosAmpliados::ResetEventosSuelto(int indice)
{
    borrar(PlanBorrarEvento(indice, magnitudes()));
}

void FrmEventosAmpliados::ResetEventosLinea(int boton)
{
    borrar(PlanBorrarLinea(boton - kNumEventos, magnitudes()));
}

void FrmEventosAmpliados::ResetearTodos()
{
    borrar(PlanBorrarEventos(magnitudes()));
}

void FrmEventosAmpliados::OnOffBotones(bool habilitar)
{
    // Disabling the frame disables every record box and clear button inside it in one step.
    Frame1->setEnabled(habilitar);
    for (QPushButton* b : CmdFichaEventosExtendidos)
        b->setEnabled(habilitar);
}

void FrmEventosAmpliados::ResetEtiquetas()
{
    for (int n = 0; n < kNumEventos; ++n) {
        TxtEventoNFecha[n]->clear();
        TxtEventoNValor[n]->clear();
    }
}

void FrmEventosAmpliados::mensa(const QString& texto)
{
    LblMensa->setText(texto);
    platform::processEvents();
}

bool FrmEventosAmpliados::presenta_Datos(int IdRespuesta, const QByteArray& datos)
{
    // An empty result covers a tag that names no record, a short answer, or a current record with
    // a divisor of 0. The false return tells the runner the answer was not placed.
    const std::optional<EventoAmpliado> e = DecodificarEvento(IdRespuesta, datos, escala_);
    if (!e)
        return false;
    TxtEventoNFecha[e->indice]->setText(e->evento.fecha);
    TxtEventoNValor[e->indice]->setText(e->evento.valor);
    return true;
}

void FrmEventosAmpliados::SalVentana()
{
    OcultarYAvisar(this, cerrado_, alCerrar_);
}

void FrmEventosAmpliados::closeEvent(QCloseEvent* evento)
{
    // The user's close box, as the close button, does nothing while a read or a
    // clear runs: it goes on to its end. A close from the program, at its end,
    // stops a run in progress first and closes once it has ended.
    operacion_.AlCerrar(evento, [this] { SalVentana(); }, [this] {
        if (!ocupado_)
            SalVentana();
    });
}

}  // namespace quelvo::config
