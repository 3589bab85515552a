// The controls of the factory window, their places and their language texts.
#include "factory/factory_window.h"

#include "config/dialog_helpers.h"
#include "core/key_filter.h"
#include "core/window_fit.h"
#include "factory/factory_display_panel.h"
#include "factory/factory_dst_panel.h"
#include "factory/factory_tables_panel.h"
#include "platform/steady_slot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace quelvo::factory {

namespace {

// Numbers of the language texts that Idiomas asks for.
constexpr int kTextoCaption = 90;
constexpr int kTextoConexion = 91;
constexpr int kTextoLectura = 425;
constexpr int kTextoProgramacion = 426;
constexpr int kTextoResultados = 255;
// One text number per check box, in group order; each array's length is its group count.
constexpr int kTextosLectura[kGruposLectura] = {4, 258, 253, 252, 589};
constexpr int kTextosEscritura[kGruposEscritura] = {97, 258, 253, 252, 98, 99, 100, 101, 427, 95, 589};
// Labels and their texts: address, port, serial settings, model; curve type,
// clock, last clear, firmware, serial number.
constexpr std::pair<int, int> kEtiquetas[] = {{1, 93}, {5, 94}, {4, 95}, {15, 13}, {13, kTextoTipoCurva}, {17, kTextoUltimoBorrado}, {29, kTextoEtiquetaFirmware}};
// Typing limits, in characters, of the connection, password and result boxes.
constexpr int kLongitudDireccion = 3;
constexpr int kLongitudPuerto = 2;
constexpr int kLongitudPassword = 5;
constexpr int kLongitudFirmware = 6;
constexpr int kLongitudNumeroSerie = 10;
// Shown only as a caption above each date box; nothing here parses with it.
const QString kFormatoFecha = QStringLiteral("dd/mm/yy hh:mm:ss");

// A named line edit with a typing limit; the result fields pass true so they cannot be typed into.
QLineEdit* cajaTexto(const QString& nombre, int limite, bool soloLectura = false)
{
    auto* c = new QLineEdit;
    c->setObjectName(nombre);
    core::FijarLimiteTecleo(c, limite);
    c->setReadOnly(soloLectura);
    return c;
}

QString consejo(const QString& t)
{
    // Pads a tooltip with one space on each side.
    return QChar(' ') + t + QChar(' ');
}

}  // namespace

void FrmFabrica::construir()
{
    setObjectName(QStringLiteral("FrmFabrica"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Every label index that is placed or given a text later on is created here, before the areas
    // are built.
    for (int i : {1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 15, 17, 18, 29}) {
        LblC[i] = new QLabel;
        LblC[i]->setObjectName(QStringLiteral("LblC_%1").arg(i));
    }
    tablasPanel_ = new PanelTablasFabrica(*enlace_.tablas, enlace_.programa.textos, enlace_.programa.titulo, this);
    cambiosPanel_ = new PanelCambiosFabrica(enlace_.programa.textos, enlace_.programa.titulo, this);
    displayPanel_ = new PanelDisplayFabrica(enlace_.programa.textos, enlace_.programa.titulo, this);
    // The panels' group boxes take their places in Frame1, so construirDerecha lays them out by
    // index like the window's own frames.
    Frame1[7] = tablasPanel_->Resumen;
    Frame1[4] = tablasPanel_->DosTablas;
    Frame1[3] = cambiosPanel_->Marco;
    Frame1[5] = displayPanel_->Marco;

    auto* areas = new QHBoxLayout;
    areas->addWidget(construirIzquierda());
    // The left area keeps its natural width; the right area takes any extra.
    areas->addWidget(construirDerecha(), 1);

    // The stop button belongs to the window itself: it stays usable while a run
    // has both areas disabled, and Escape presses it.
    CmdFabrica[kBotonParar] = config::BotonSinDefecto(this, QStringLiteral("CmdFabrica_2"));
    config::PonerDibujo(CmdFabrica[kBotonParar], config::Dibujo::Parar);
    connect(CmdFabrica[kBotonParar], &QPushButton::clicked, this, [this] { CmdFabrica_Click(kBotonParar); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { CmdFabrica_Click(kBotonParar); });

    // The run buttons, the run's progress, its status and the stop button lie
    // under the scrolled content: in view from the opening on, and during a run,
    // wherever the content was scrolled to.
    QHBoxLayout* pie = nullptr;
    auto* todo = core::DisposicionDesplazable(this, &pie);
    todo->addLayout(areas, 1);
    // The run buttons were created in construirIzquierda, called above. Read comes before program,
    // and load before save.
    for (int i : {kBotonLeer, kBotonProgramar})
        pie->addWidget(CmdProgramarLeer[static_cast<size_t>(i)]);
    for (int i : {kBotonCargarFichero, kBotonGrabarFichero})
        pie->addWidget(CmdFabrica[static_cast<size_t>(i)]);
    // The status text gets twice the extra width that the progress bar gets.
    pie->addWidget(new platform::HuecoFijo(LblMensa), 2);
    pie->addWidget(new platform::HuecoFijo(ProgressBar1), 1);
    pie->addWidget(CmdFabrica[kBotonParar]);
}

QWidget* FrmFabrica::construirIzquierda()
{
    Picture1 = new QWidget;
    Picture1->setObjectName(QStringLiteral("Picture1"));
    auto* col = new QVBoxLayout(Picture1);

    Frame1[0] = new QGroupBox;
    Frame1[0]->setObjectName(QStringLiteral("Frame1_0"));
    // Lets eventFilter see double-clicks on the connection frame.
    Frame1[0]->installEventFilter(this);
    auto* g = new QGridLayout(Frame1[0]);
    Txt[1] = cajaTexto(QStringLiteral("Txt_1"), kLongitudDireccion);
    core::AplicarFiltroTeclas(Txt[1], core::kFiltroDigitos);
    TxtFichaEquipoPuerto = cajaTexto(QStringLiteral("TxtFichaEquipoPuerto"), kLongitudPuerto);
    core::AplicarFiltroTeclas(TxtFichaEquipoPuerto, core::kFiltroDigitos);
    CboSetting = new QComboBox;
    CboSetting->setObjectName(QStringLiteral("CboSetting"));
    CboSetting->addItems(ListaAjustesSerie());
    core::AnchoSegunContenido(CboSetting);
    CboFichaEquipoModelos = new QComboBox;
    CboFichaEquipoModelos->setObjectName(QStringLiteral("CboFichaEquipoModelos"));
    // activated fires only on a user's choice, not on setCurrentIndex.
    connect(CboFichaEquipoModelos, qOverload<int>(&QComboBox::activated), this, [this] { CboFichaEquipoModelos_Click(); });
    g->addWidget(LblC[1], 0, 0);
    g->addWidget(Txt[1], 0, 1);
    g->addWidget(LblC[5], 1, 0);
    g->addWidget(TxtFichaEquipoPuerto, 1, 1);
    g->addWidget(LblC[4], 2, 0);
    g->addWidget(CboSetting, 2, 1);
    g->addWidget(LblC[15], 3, 0);
    g->addWidget(CboFichaEquipoModelos, 3, 1);
    col->addWidget(Frame1[0]);

    Frame1[2] = new QGroupBox;
    Frame1[2]->setObjectName(QStringLiteral("Frame1_2"));
    auto* lectura = new QVBoxLayout(Frame1[2]);
    for (int i = 0; i < kGruposLectura; ++i) {
        auto* c = new QCheckBox;
        c->setObjectName(QStringLiteral("ChkkLectura_%1").arg(i));
        // The read groups start from kLecturaInicial; the write check boxes below are left
        // unchecked.
        c->setChecked(kLecturaInicial[static_cast<size_t>(i)]);
        ChkkLectura[static_cast<size_t>(i)] = c;
        lectura->addWidget(c);
    }
    col->addWidget(Frame1[2]);

    Frame1[1] = new QGroupBox;
    Frame1[1]->setObjectName(QStringLiteral("Frame1_1"));
    auto* programacion = new QGridLayout(Frame1[1]);
    for (int i = 0; i < kGruposEscritura; ++i) {
        auto* c = new QCheckBox;
        c->setObjectName(QStringLiteral("Check1_%1").arg(i));
        Check1[static_cast<size_t>(i)] = c;
        // The grid row is the group index, so the password box and CboSetting2 sit beside their
        // own groups' check boxes.
        programacion->addWidget(c, i, 0);
    }
    // No password is proposed: the box starts empty.
    TxtNuevoPassword = cajaTexto(QStringLiteral("TxtNuevoPassword"), kLongitudPassword);
    TxtNuevoPassword->setAlignment(Qt::AlignCenter);
    core::AplicarFiltroTeclas(TxtNuevoPassword, core::kFiltroDigitos);
    programacion->addWidget(TxtNuevoPassword, static_cast<int>(GrupoEscritura::Password), 1);
    CboSetting2 = new QComboBox;
    CboSetting2->setObjectName(QStringLiteral("CboSetting2"));
    CboSetting2->addItems(ListaAjustesSerie());
    core::AnchoSegunContenido(CboSetting2);
    programacion->addWidget(CboSetting2, static_cast<int>(GrupoEscritura::FormatoTrama), 1);
    col->addWidget(Frame1[1]);

    // The run buttons belong to this area (a run disables them with it) but are
    // placed under the scrolled content, with the status line, the progress bar
    // and the stop button (construir).
    for (int i : {kBotonLeer, kBotonProgramar}) {
        auto* b = config::BotonSinDefecto(this, QStringLiteral("CmdProgramarLeer_%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { CmdProgramarLeer_Click(i); });
        CmdProgramarLeer[static_cast<size_t>(i)] = b;
    }
    for (int i : {kBotonCargarFichero, kBotonGrabarFichero}) {
        auto* b = config::BotonSinDefecto(this, QStringLiteral("CmdFabrica_%1").arg(i));
        config::PonerDibujo(b, i == kBotonCargarFichero ? config::Dibujo::AbrirFichero : config::Dibujo::GrabarFichero);
        connect(b, &QPushButton::clicked, this, [this, i] { CmdFabrica_Click(i); });
        CmdFabrica[static_cast<size_t>(i)] = b;
    }
    // Created here but placed in the row under the scrolled content by construir.
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    LblMensa = new QLabel;
    LblMensa->setObjectName(QStringLiteral("LblMensa"));
    // The stretch keeps the frames at the top of the column.
    col->addStretch(1);
    return Picture1;
}

void FrmFabrica::construirResultados()
{
    Frame1[6] = new QGroupBox;
    Frame1[6]->setObjectName(QStringLiteral("Frame1_6"));
    auto* g = new QGridLayout(Frame1[6]);
    LstTipoCurva = new QComboBox;
    LstTipoCurva->setObjectName(QStringLiteral("LstTipoCurva"));
    LstTipoCurva->addItems(ListaTiposCurva());
    core::AnchoSegunContenido(LstTipoCurva);
    // 17 is the length of "dd/mm/yy hh:mm:ss": 8 for the date, 1 space and 8 for the time.
    TxtFechaEquipo = cajaTexto(QStringLiteral("TxtFechaEquipo"), 17, true);
    TxtFechaclear = cajaTexto(QStringLiteral("TxtFechaclear"), 17, true);
    TxtFirmware = cajaTexto(QStringLiteral("TxtFirmware"), kLongitudFirmware, true);
    // Unlike the date and firmware boxes, the serial number can be typed into.
    TxtSerialNumber = cajaTexto(QStringLiteral("TxtSerialNumber"), kLongitudNumeroSerie);
    // A serial number is a whole number: only digits can be typed.
    core::AplicarFiltroTeclas(TxtSerialNumber, core::kFiltroDigitos);
    LblEstacion = new QLabel;
    LblEstacion->setObjectName(QStringLiteral("LblEstacion"));
    LblDiaSemana = new QLabel;
    LblDiaSemana->setObjectName(QStringLiteral("LblDiaSemana"));
    // A new label on each call, since a widget can be placed in only one spot.
    auto formato = [] { return new QLabel(kFormatoFecha); };
    g->addWidget(LblC[13], 0, 0);
    g->addWidget(LstTipoCurva, 0, 1);
    g->addWidget(LblC[11], 1, 0);
    g->addWidget(formato(), 1, 1);
    g->addWidget(TxtFechaEquipo, 2, 1);
    g->addWidget(LblEstacion, 3, 0);
    g->addWidget(LblDiaSemana, 3, 1);
    g->addWidget(LblC[17], 4, 0);
    g->addWidget(formato(), 4, 1);
    g->addWidget(TxtFechaclear, 5, 1);
    g->addWidget(LblC[29], 6, 0);
    g->addWidget(TxtFirmware, 6, 1);
    g->addWidget(LblC[18], 7, 0);
    g->addWidget(TxtSerialNumber, 7, 1);
}

QWidget* FrmFabrica::construirDerecha()
{
    Picture2 = new QWidget;
    Picture2->setObjectName(QStringLiteral("Picture2"));
    // Must come first: it creates Frame1[6], placed below.
    construirResultados();
    // Two columns, so that the window fits a laptop screen's width: the results
    // beside the eight-table summaries, the display panel across both, then the
    // two-table panel beside the change dates.
    auto* g = new QGridLayout(Picture2);
    g->addWidget(Frame1[6], 0, 0);
    g->addWidget(Frame1[7], 0, 1);
    // The display panel spans both columns.
    g->addWidget(Frame1[5], 1, 0, 1, 2);
    g->addWidget(Frame1[4], 2, 0);
    g->addWidget(Frame1[3], 2, 1);
    return Picture2;
}

void FrmFabrica::Idiomas()
{
    setWindowTitle(QChar(' ') + texto(kTextoCaption));
    Frame1[0]->setTitle(QChar(' ') + texto(kTextoConexion));
    // Each pair is a label index and the number of its text.
    for (auto [etiqueta, n] : kEtiquetas)
        LblC[etiqueta]->setText(texto(n));
    Frame1[2]->setTitle(QChar(' ') + texto(kTextoLectura));
    for (int i = 0; i < kGruposLectura; ++i)
        ChkkLectura[static_cast<size_t>(i)]->setText(texto(kTextosLectura[i]));
    Frame1[1]->setTitle(QChar(' ') + texto(kTextoProgramacion));
    for (int i = 0; i < kGruposEscritura; ++i)
        Check1[static_cast<size_t>(i)]->setText(texto(kTextosEscritura[i]));
    CmdProgramarLeer[kBotonLeer]->setText(texto(428));
    CmdProgramarLeer[kBotonProgramar]->setText(texto(429));
    CmdFabrica[kBotonGrabarFichero]->setToolTip(consejo(texto(430)));
    CmdFabrica[kBotonCargarFichero]->setToolTip(consejo(texto(431)));
    CmdFabrica[kBotonParar]->setToolTip(consejo(texto(140)));
    Frame1[6]->setTitle(QChar(' ') + texto(kTextoResultados));
    // Labels 11 and 18 get a text with " :" appended; the other labels come from kEtiquetas.
    LblC[11]->setText(texto(97) + QStringLiteral(" :"));
    LblC[18]->setText(texto(589) + QStringLiteral(" :"));
    // Each panel sets its own texts.
    tablasPanel_->Idiomas();
    cambiosPanel_->Idiomas();
    displayPanel_->Idiomas();
}

}  // namespace quelvo::factory
