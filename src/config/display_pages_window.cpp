/*
 * Builds and drives the display-page window: a sorted catalogue that can only be dragged from, a
 * programmed list that only takes dropped text, and buttons to copy, load, save, clear, program,
 * read and exit. Every addition to the programmed list goes through anadir, which applies the
 * model's page limit. Reading and programming run request tables through one EjecutorPeticiones,
 * which is given ocupado_ as its busy indicator; programming, the read and Salir check that flag
 * before starting. Read bytes come back through presenta_Datos and become pages by way of
 * catalogo_, so CargarRegistros has to fill catalogo_ before any read.
 */
#include "config/display_pages_window.h"

#include "config/dialog_helpers.h"
#include "config/display_pages.h"
#include "config/programming.h"
#include "core/file_dialog.h"
#include "core/helpers.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/steady_slot.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::config {

namespace {

// Passed to the runner as its PausaLectura.
constexpr int kPausaLectura = 50;

// Language texts of the window.
constexpr int kTextoBorrarPagina = 318;
constexpr int kTextoProgramar = 421;
constexpr int kTextoLeyendo = 422;
constexpr int kTextoLeido = 423;
constexpr int kTextoNoLeido = 424;
constexpr int kTextoEscribiendo = 215;
constexpr int kTextoProgramado = 216;
constexpr int kTextoNoProgramado = 217;
constexpr int kTextoDesbloqueo = 108;
constexpr int kTextoErrorLeerFichero = 78;

// The catalogue: a drag carries the selected item's text.
class ListaCatalogo : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // Only text/plain is offered, which is what ListaProgramada::copia tests with hasText.
    QStringList mimeTypes() const override { return {QStringLiteral("text/plain")}; }
    // Only the first selected item travels. An empty selection gives data with no text, and the
    // programmed list refuses that drop.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        auto* datos = new QMimeData;
        if (!items.isEmpty())
            datos->setText(items.first()->text());
        return datos;
    }
};

// The programmed list: takes dropped text, nothing else.
class ListaProgramada : public QListWidget {
public:
    // `soltar` receives the text of each accepted drop. DropOnly means this list never starts a
    // drag and cannot be reordered by dragging.
    ListaProgramada(QWidget* padre, std::function<void(const QString&)> soltar)
        : QListWidget(padre), soltar_(std::move(soltar))
    {
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DropOnly);
    }

protected:
    // A drop copies: the catalogue keeps its item (a move would take it out).
    void dragEnterEvent(QDragEnterEvent* e) override { copia(e); }
    // The move events must be accepted as well, or the drop is refused while the cursor passes
    // over the list.
    void dragMoveEvent(QDragMoveEvent* e) override { copia(e); }
    void dropEvent(QDropEvent* e) override
    {
        // Only a drop that carries text reaches the window's callback.
        if (copia(e))
            soltar_(e->mimeData()->text());
    }

private:
    // Leaves an event without text unaccepted, so it is refused. Otherwise it forces a copy, so
    // the source item stays in the catalogue.
    static bool copia(QDropEvent* e)
    {
        if (!e->mimeData()->hasText())
            return false;
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return true;
    }

    std::function<void(const QString&)> soltar_;
};

}  // namespace

FrmRegDisplay::FrmRegDisplay(core::ServiciosVentana programa, comms::ServiciosEnvio servicios,
                             QString ficheroCatalogo, int indiceModelo, std::function<void()> alCerrar,
                             QWidget* owner, comms::DestinoImei* imei)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      programa_(std::move(programa)),
      ficheroCatalogo_(std::move(ficheroCatalogo)),
      indiceModelo_(indiceModelo),
      alCerrar_(std::move(alCerrar))
{
    setObjectName(QStringLiteral("FrmRegDisplay"));
    auto* raiz = new QVBoxLayout(this);
    Frame2[0] = new QGroupBox(this);
    auto* listas = new QGridLayout(Frame2[0]);
    LblC[2] = new QLabel(Frame2[0]);
    LblC[0] = new QLabel(Frame2[0]);
    auto* catalogo = new ListaCatalogo(Frame2[0]);
    // The list shows the catalogue sorted, while catalogo_ keeps the file's order for the page
    // lookups of PaginasDeBytes and LeerFicheroDisplay.
    catalogo->setSortingEnabled(true);
    catalogo->setDragEnabled(true);
    catalogo->setDragDropMode(QAbstractItemView::DragOnly);
    catalogo->setDefaultDropAction(Qt::CopyAction);
    LstDisplayTodos = catalogo;
    LstDisplayProgramados = new ListaProgramada(Frame2[0], [this](const QString& t) { SoltarTexto(t); });
    for (QListWidget* l : {LstDisplayTodos, LstDisplayProgramados})
        l->setFont(FuenteFija());
    // kSalir is 99 and not next in sequence, so CmdDisplay is a map keyed by the Boton values.
    for (int b : {kCopiar, kGrabarFichero, kLeerFichero, kVaciar, kProgramar, kLeer, kSalir})
        CmdDisplay[b] = BotonSinDefecto(this, QStringLiteral("CmdDisplay%1").arg(b));
    CmdDisplay[kCopiar]->setText(QStringLiteral(">>"));
    listas->addWidget(LblC[2], 0, 0);
    listas->addWidget(LblC[0], 0, 2);
    listas->addWidget(LstDisplayTodos, 1, 0);
    // The copy button sits in the middle column, between the two lists. The row below holds the
    // other buttons in a different order from their creation.
    listas->addWidget(CmdDisplay[kCopiar], 1, 1);
    listas->addWidget(LstDisplayProgramados, 1, 2);
    raiz->addWidget(Frame2[0]);
    auto* ordenes = new QHBoxLayout;
    for (int b : {kProgramar, kLeer, kLeerFichero, kGrabarFichero, kVaciar, kSalir})
        ordenes->addWidget(CmdDisplay[b]);
    raiz->addLayout(ordenes);
    LblMensa = new QLabel(this);
    raiz->addWidget(new platform::HuecoFijo(LblMensa));

    connect(CmdDisplay[kCopiar], &QPushButton::clicked, this, [this] { CopiarRegistro(); });
    connect(CmdDisplay[kGrabarFichero], &QPushButton::clicked, this, [this] { LeerGrabarFicheroDisplay(kModoGrabar); });
    connect(CmdDisplay[kLeerFichero], &QPushButton::clicked, this, [this] { LeerGrabarFicheroDisplay(kModoLeer); });
    connect(CmdDisplay[kVaciar], &QPushButton::clicked, this, [this] { LstDisplayProgramados->clear(); });
    connect(CmdDisplay[kProgramar], &QPushButton::clicked, this, [this] { VerificarDisplay(); });
    connect(CmdDisplay[kLeer], &QPushButton::clicked, this, [this] { LecturaParamDisplay(false); });
    connect(CmdDisplay[kSalir], &QPushButton::clicked, this, [this] { Salir(); });
    BotonCancelar(this, CmdDisplay[kSalir]);
    PonerDibujo(CmdDisplay[kLeerFichero], Dibujo::AbrirFichero);
    PonerDibujo(CmdDisplay[kGrabarFichero], Dibujo::GrabarFichero);
    PonerDibujo(CmdDisplay[kVaciar], Dibujo::Vaciar);
    // Lets eventFilter catch the delete key on the programmed list.
    LstDisplayProgramados->installEventFilter(this);

    comms::ParametrosEnvio parametros;
    parametros.PausaLectura = kPausaLectura;
    parametros.Imei = imei;
    parametros.IndicadorOcupado = &ocupado_;
    // The window is the runner's view: the runner reports through mensa and hands data back
    // through presenta_Datos.
    ejecutor_ = std::make_unique<comms::EjecutorPeticiones>(parametros, *this, std::move(servicios));
    // closeEvent needs the runner through operacion_ to stop a run in progress.
    operacion_.FijarEjecutor(ejecutor_.get());
    // Runs last, because it sets texts on widgets that must already exist.
    Idiomas();
}

FrmRegDisplay::~FrmRegDisplay() = default;

void FrmRegDisplay::Idiomas()
{
    setWindowTitle(QStringLiteral("  ") + texto(307));
    LblC[2]->setText(texto(308));
    LblC[0]->setText(texto(309));
    LstDisplayTodos->setToolTip(Consejo(texto(310)));
    LstDisplayProgramados->setToolTip(Consejo(texto(322)));
    const std::pair<int, int> consejos[] = {{kCopiar, 312}, {kVaciar, 314}, {kLeerFichero, 315},
                                            {kGrabarFichero, 316}, {kSalir, 317}};
    for (const auto& [boton, n] : consejos)
        CmdDisplay[boton]->setToolTip(Consejo(texto(n)));
    // Programar and Leer get their language text as the button text, while the other buttons get
    // it as a tooltip.
    CmdDisplay[kProgramar]->setText(Consejo(texto(313)));
    CmdDisplay[kLeer]->setText(Consejo(texto(420)));
    CmdDisplay[kSalir]->setText(texto(317));
}

void FrmRegDisplay::Cargar()
{
    // The window is shown before the first read so the read runs with it visible. `true` keeps the
    // success box from appearing on load.
    platform::processEvents();
    CargarRegistros();
    platform::processEvents();
    show();
    LecturaParamDisplay(true);
}

void FrmRegDisplay::CargarRegistros()
{
    LstDisplayTodos->clear();
    // Sets the limit that anadir applies to every copy, drop and later addition.
    MaxRegistrosDisplay = FormatoDisplayModelo(indiceModelo_).MaxRegistrosDisplay;
    // A catalogue that cannot be read leaves the list empty: said once, as the
    // window loads.
    if (const QString aviso = AvisoCatalogoIlegible(ficheroCatalogo_, programa_.textos); !aviso.isEmpty())
        error(aviso);
    // Keys are taken in file order up to the first missing or malformed one. An unreadable file
    // leaves this empty, and so the list is empty too.
    catalogo_ = CargarCatalogo(ficheroCatalogo_, indiceModelo_);
    LstDisplayTodos->addItems(catalogo_);
}

void FrmRegDisplay::error(const QString& texto)
{
    platform::showMessage(platform::BoxIcon::Critical, programa_.titulo, texto, this);
}

void FrmRegDisplay::anadir(const QStringList& items)
{
    // The list is rewritten even when some items did not fit, so those that fitted stay. Example:
    // with a limit of 30 and 30 pages already listed, nothing is appended and the box reads text
    // 319, a blank and 30.
    QStringList programadas = TextosLista(LstDisplayProgramados);
    const bool caben = AnadirPaginas(programadas, items, MaxRegistrosDisplay);
    PonerTextosLista(LstDisplayProgramados, programadas);
    if (!caben)
        error(texto(kTextoLimitePaginas) + QChar(' ') + QString::number(MaxRegistrosDisplay));
}

void FrmRegDisplay::CopiarRegistro()
{
    const QListWidgetItem* item = LstDisplayTodos->currentItem();
    // A current item can exist without being selected. Both that case and no item at all are
    // refused with text 320.
    if (!item || !item->isSelected()) {
        error(texto(kTextoSinSeleccion));
        return;
    }
    anadir({item->text()});
}

void FrmRegDisplay::SoltarTexto(const QString& texto)
{
    // The dropped text goes in as received, under the same limit as the copy button.
    anadir({texto});
}

void FrmRegDisplay::LeerGrabarFicheroDisplay(int modo)
{
    int filtro = 0;
    if (modo == kModoLeer) {
        const QString ruta = core::DialogoFichero(core::kDialogoAbrirDisplay, filtro, programa_.textos, this);
        if (ruta.isEmpty())
            return;
        const LecturaDisplay l = LeerFicheroDisplay(ruta, catalogo_, indiceModelo_);
        if (!l.leido) {
            // The list stays as it was.
            error(TextoFicheroNoLeido(texto(kTextoErrorLeerFichero), ruta, l.motivo));
            return;
        }
        // A successful load replaces the whole programmed list with the pages found.
        PonerTextosLista(LstDisplayProgramados, l.paginas);
        InformarLectura(programa_, QString(), this);
        return;
    }
    // Any mode other than the two constants does nothing.
    if (modo != kModoGrabar)
        return;
    const QString ruta = core::DialogoFichero(core::kDialogoGuardarDisplay, filtro, programa_.textos, this);
    if (ruta.isEmpty())
        return;
    const QStringList programadas = TextosLista(LstDisplayProgramados);
    // The path is asked for first; an empty list is refused only after it has been picked.
    if (programadas.isEmpty()) {
        error(texto(kTextoListaVacia));
        return;
    }
    // When the file already exists, text 80 is asked first, and "no" leaves the file untouched.
    if (core::PuedeAbrirseFichero(ruta) && !PreguntarSi(programa_.titulo, texto(80), this))
        return;
    InformarGrabacion(programa_, GrabarFicheroDisplay(ruta, programadas), ruta, this);
}

void FrmRegDisplay::VerificarDisplay()
{
    // Nothing happens while a table runs.
    if (ocupado_)
        return;
    // Checked before the question: an empty list, one past the limit or a page
    // without a code is refused by its text and nothing is asked or sent.
    const PlanProgramacion plan =
        PlanDisplay(TextosLista(LstDisplayProgramados), indiceModelo_, texto(kTextoEscribiendo));
    if (!plan.error.isEmpty()) {
        error(plan.error);
        return;
    }
    OrdenProgramacion orden;
    orden.pregunta = texto(kTextoProgramar);
    // The plan checked above is copied into the lambda, so what is sent is the list as it stood
    // when the button was pressed.
    orden.preparar = [plan] { return plan; };
    orden.estadoDesbloqueo = texto(kTextoDesbloqueo);
    orden.textoExito = texto(kTextoProgramado);
    orden.textoFallo = texto(kTextoNoProgramado);
    // Lets Programar disable and re-enable the controls around its run.
    orden.botones = [this](bool habilitar) { OnOffBotonesEtiquetas(habilitar); };
    Programar(*ejecutor_, orden, programa_.titulo, this);
}

void FrmRegDisplay::LecturaParamDisplay(bool inicial)
{
    if (ocupado_)
        return;
    // The list is emptied before the read, and presenta_Datos fills it. A failed or cancelled read
    // leaves it empty.
    LstDisplayProgramados->clear();
    OnOffBotonesEtiquetas(false);
    ejecutor_->Enviando(TablaLecturaDisplay(indiceModelo_, texto(kTextoLeyendo)));
    // The controls are re-enabled before any result box is shown. Fin is read right after
    // Enviando.
    OnOffBotonesEtiquetas(true);
    switch (ejecutor_->Fin()) {
    case comms::FinEnvio::Fallo:
        error(texto(kTextoNoLeido));
        break;
    case comms::FinEnvio::Completo:
        // On load (`inicial`) a successful read shows no box; only the button's read confirms with
        // text 423.
        if (!inicial)
            platform::showMessage(platform::BoxIcon::Information, programa_.titulo,
                                  texto(kTextoLeido), this);
        break;
    // A cancelled read shows nothing.
    case comms::FinEnvio::Cancelado:
        break;
    }
}

void FrmRegDisplay::OnOffBotonesEtiquetas(bool habilitar)
{
    // Covers values 0 to 5, every button except kSalir (99), so the exit button stays enabled.
    // Disabling Frame2[0] also disables both lists, including drag and drop.
    for (int b = kCopiar; b <= kLeer; ++b)
        CmdDisplay[b]->setEnabled(habilitar);
    Frame2[0]->setEnabled(habilitar);
}

void FrmRegDisplay::mensa(const QString& texto)
{
    // Processes events so the label repaints while the runner is still working.
    LblMensa->setText(texto);
    platform::processEvents();
}

bool FrmRegDisplay::presenta_Datos(int IdRespuesta, const QByteArray& datos)
{
    // Any other response id is ignored, and the answer is true for every id.
    if (IdRespuesta != kIdRespuestaDisplay)
        return true;
    // Replaces the list with the pages of the bytes, as far as the catalogue knows their codes.
    PonerTextosLista(LstDisplayProgramados, PaginasDeBytes(datos, catalogo_, indiceModelo_));
    return true;
}

void FrmRegDisplay::Salir()
{
    // While a table runs the window stays: a read or a programming goes on to its
    // end with its boxes.
    if (ocupado_)
        return;
    OcultarYAvisar(this, cerrada_, alCerrar_);
}

void FrmRegDisplay::closeEvent(QCloseEvent* evento)
{
    // The user's close box does what the exit button does. A close from the
    // program, at its end, stops a run in progress first and closes once it has
    // ended.
    operacion_.AlCerrar(evento, [this] { Salir(); }, [this] { Salir(); });
}

bool FrmRegDisplay::eventFilter(QObject* objeto, QEvent* evento)
{
    // Only a delete key on the programmed list is handled here; anything else goes to the base
    // class.
    if (objeto == LstDisplayProgramados && evento->type() == QEvent::KeyPress &&
        EsTeclaBorrar(*static_cast<QKeyEvent*>(evento))) {
        // Asks with the row's text, a line break and text 318 before removing the selected row.
        BorrarSeleccionada(
            programa_.titulo, LstDisplayProgramados,
            [this](const QString& fila) { return fila + core::kSaltoLinea + texto(kTextoBorrarPagina); }, this);
        // Consumes the key so the list does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

}  // namespace quelvo::config
