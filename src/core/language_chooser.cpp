/*
 * Builds the start-up language chooser: a fixed-size gradient panel with a shadowed title, a
 * version line, the language list and the Continuar button. The constructor lays out the widgets,
 * centres the window and runs Form_Load. Only afterwards does it connect the list's index change
 * to Idiomas. Idiomas writes CodigoIdioma and FicheroIdioma into the shared program state and
 * reads the start texts from that file. Command1_Click sets Tag to "1" for start-up to see.
 * Closing is refused until PermitirCierre, and Esc acts as the button.
 */
#include "core/language_chooser.h"

#include "core/language.h"
#include "core/numbers.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/clock.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quelvo::core {

frmLogin::frmLogin(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setFixedSize(418, 141);  // 6270 x 2115 twips

    auto* fondo = new QVBoxLayout(this);
    fondo->setContentsMargins(0, 0, 0, 0);
    picIcon = new QFrame(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setStyleSheet(QStringLiteral(
        "#picIcon { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1d3f6e, stop:1 #5b8cc4); }"));
    fondo->addWidget(picIcon);

    auto* capas = new QVBoxLayout(picIcon);
    capas->setContentsMargins(10, 6, 10, 8);

    // The title twice, grey on light grey and offset, as a shadowed title.
    auto* titulo = new QGridLayout;
    QFont fuente(QStringLiteral("Rockwell Extra Bold"));
    fuente.setPointSizeF(20.25);
    fuente.setBold(true);
    fuente.setItalic(true);
    // Both labels share grid cell (0,0). The light one is created second and lies over the grey
    // one, and their opposite paddings leave the grey showing as an offset shadow.
    for (int i = 0; i < 2; ++i) {
        lblEspecial[i] = new QLabel(picIcon);
        lblEspecial[i]->setAlignment(Qt::AlignCenter);
        lblEspecial[i]->setFont(fuente);
        lblEspecial[i]->setStyleSheet(i == 0 ? QStringLiteral("color: #808080; padding-left: 3px; padding-top: 3px;")
                                             : QStringLiteral("color: #d3d3d3; padding-right: 3px; padding-bottom: 3px;"));
        titulo->addWidget(lblEspecial[i], 0, 0);
    }
    capas->addLayout(titulo);

    LblVersion = new QLabel(picIcon);
    LblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblVersion->setStyleSheet(QStringLiteral("color: white;"));
    capas->addWidget(LblVersion);

    auto* fila = new QHBoxLayout;
    Label1 = new QLabel(picIcon);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setStyleSheet(QStringLiteral("color: white;"));
    CboIdioma = new QComboBox(picIcon);
    CboIdioma->setObjectName(QStringLiteral("CboIdioma"));
    Command1 = new QPushButton(picIcon);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    fila->addWidget(Label1, 1);
    fila->addWidget(CboIdioma);
    fila->addWidget(Command1);
    capas->addLayout(fila);

    LblCargando = new QLabel(picIcon);
    LblCargando->setStyleSheet(QStringLiteral("color: white;"));
    LblCargando->hide();
    capas->addWidget(LblCargando);

    connect(Command1, &QPushButton::clicked, this, &frmLogin::Command1_Click);

    // The window is centred on the primary screen's available area. With no screen it keeps its
    // default position.
    if (const QScreen* pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());

    Form_Load();
    connect(CboIdioma, &QComboBox::currentIndexChanged, this, [this](int) { Idiomas(); });
}

void frmLogin::Form_Load()
{
    auto& p = programa();
    const QSignalBlocker bloqueo(CboIdioma);
    CboIdioma->clear();
    CboIdioma->addItems({QStringLiteral("Español"), QStringLiteral("English"), QStringLiteral("Français"),
                         QStringLiteral("Português"), QStringLiteral("Deutsch"), QStringLiteral("Italiano")});
    // Extra names are appended after the six built-in entries, so their positions 6 and up become
    // codes "06" and up in Idiomas.
    for (int n = 0; n <= 5; ++n) {
        const QString nombre = LeerIniFichero(QStringLiteral("I"), QStringLiteral("L%1").arg(n), p.FicheroIni);
        if (nombre.size() > 3)
            CboIdioma->addItem(nombre);
    }
    LblVersion->setText(p.TextoVersion + QStringLiteral("    ") + p.FechaVersion);
    lblEspecial[0]->setText(p.TituloPrograma);
    lblEspecial[1]->setText(p.TituloPrograma);
    setWindowTitle(p.TituloPrograma);
    // A stored code past the last entry, say "09" with eight entries, falls back to "00" before
    // the index is set.
    if (ValorNumerico(p.CodigoIdioma) >= CboIdioma->count())
        p.CodigoIdioma = QStringLiteral("00");
    CboIdioma->setCurrentIndex(static_cast<int>(ValorNumerico(p.CodigoIdioma)));
    // Idiomas is called directly, since the signal blocker suppressed the index-change signal.
    Idiomas();
}

void frmLogin::Idiomas()
{
    auto& p = programa();
    // currentIndex is -1 on an empty list, and clamping to 0 gives code "00".
    const int posicion = std::max(0, CboIdioma->currentIndex());
    p.CodigoIdioma = QStringLiteral("%1").arg(posicion, 2, 10, QChar('0'));
    // Index 3 gives code "03", so the file becomes RutaIdiomas + "IDIOMA03.TXT".
    p.FicheroIdioma = p.RutaIdiomas + QStringLiteral("IDIOMA") + p.CodigoIdioma + QStringLiteral(".TXT");
    LblCargando->setText(LeerTextoIdioma(QStringLiteral("A"), QStringLiteral("L0")));
    Label1->setText(LeerTextoIdioma(QStringLiteral("A"), QStringLiteral("L1")));
    Command1->setText(LeerTextoIdioma(QStringLiteral("A"), QStringLiteral("L2")));
}

void frmLogin::Command1_Click()
{
    LblCargando->show();
    // Events are processed so that the loading label is painted before start-up goes on.
    platform::processEvents();
    Tag = QStringLiteral("1");
    // Tag is set before waits are woken, so a woken wait already sees "1".
    platform::wakeWaits();
}

void frmLogin::closeEvent(QCloseEvent* event)
{
    // Until PermitirCierre is called, every close request, including the title bar's, is ignored.
    if (permitirCierre_)
        event->accept();
    else
        event->ignore();
}

void frmLogin::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // click() emits clicked, so Esc runs Command1_Click exactly as pressing the button does.
        Command1->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quelvo::core
