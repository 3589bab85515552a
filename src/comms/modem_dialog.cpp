/*
 * Builds the modem dialog and drives the connect and hang-up sequences from its buttons. Every
 * click goes through CmdFichaEquipo_Click. A sequence first disables the buttons and marks the
 * dialog busy. It then reads the selected equipment afresh and runs with mensa as its status
 * callback. Its closing text goes to a message box. While busy, CerrarVentana, reject and
 * closeEvent all refuse to close, and Cancel is the only enabled button. The call state and Cancel
 * are references to the program's own flags, so a call set up here stays up after the dialog
 * closes.
 */
#include "comms/modem_dialog.h"

#include "comms/modem.h"
#include "core/language.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::comms {

// ajustes_ keeps the getter, not a copy, so each sequence reads the modem settings current at its
// start. conectado_ and cancelar_ bind to the program's flags, which the request sender also
// reads.
FrmGSM::FrmGSM(EnlaceModem& enlace, std::function<EquipoGSM()> equipo, std::function<void(bool)> mostrarLblModem,
               QWidget* parent)
    : QDialog(parent)
    , equipo_(std::move(equipo))
    , mostrarLblModem_(std::move(mostrarLblModem))
    , enlace_(enlace)
    , ajustes_(AjustesModemPrograma)
    , conectado_(EstadoModemPrograma().conectado)
    , cancelar_(EstadoModemPrograma().cancelar)
{
    setObjectName(QStringLiteral("FrmGSM"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lblMensa = new QLabel(QStringLiteral("-"), this);
    lblMensa->setObjectName(QStringLiteral("lblMensa"));
    lblMensa->setAlignment(Qt::AlignCenter);
    lblMensa->setWordWrap(true);
    lblMensa->setMinimumSize(360, 120);
    QFont fuente = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fuente.setBold(true);
    lblMensa->setFont(fuente);

    // The indices are both the map keys and the values CmdFichaEquipo_Click switches on, so a new
    // button needs a matching case there.
    const std::pair<int, const char*> botones[] = {
        {0, "Realizar conexión"}, {1, "Finalizar conexión"}, {2, "Cancelar"}, {99, "Cerrar"}};
    auto* fila = new QHBoxLayout;
    for (const auto& [indice, titulo] : botones) {
        auto* b = new QPushButton(QString::fromUtf8(titulo), this);
        b->setObjectName(QStringLiteral("CmdFichaEquipo_%1").arg(indice));
        // With auto-default off, Enter in the dialog presses no button, so it cannot start a dial
        // by accident.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i = indice] { CmdFichaEquipo_Click(i); });
        CmdFichaEquipo[indice] = b;
        fila->addWidget(b);
    }
    // Cancel only means something while a sequence runs; BotonesOnOff turns it on and off from
    // then on.
    CmdFichaEquipo[2]->setEnabled(false);

    auto* columna = new QVBoxLayout(this);
    columna->addWidget(lblMensa, 1);
    columna->addLayout(fila);
    columna->setSizeConstraint(QLayout::SetFixedSize);

    // Form_Load
    Idiomas();
    Inicio();
}

void FrmGSM::Idiomas()
{
    // Only the connect and hang-up captions come from the language table; Cancel and Close keep
    // the captions set in the constructor.
    setWindowTitle(QStringLiteral("  ") + core::TextoIdioma(371));
    CmdFichaEquipo[0]->setText(core::TextoIdioma(372));
    CmdFichaEquipo[1]->setText(core::TextoIdioma(373));
}

void FrmGSM::Inicio()
{
    // When the dialog opens with a call already up, connecting again is blocked and only hang-up
    // remains.
    if (conectado_)
        CmdFichaEquipo[0]->setEnabled(false);
}

void FrmGSM::CmdFichaEquipo_Click(int index)
{
    switch (index) {
    case 0: ModemConectar(); break;
    case 1: ModemDesconectar(); break;
    case 2: cancelar_ = true; break;
    case 99: CerrarVentana(); break;
    default: break;
    }
}

void FrmGSM::mensa(const QString& texto, int pausa)
{
    QString visible = texto;
    // The countdown text uses CR LF; turning every CR form into a line feed makes the label break
    // lines instead of showing stray characters.
    visible.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    lblMensa->setText(visible);
    // The sequences block, so events are run here for the label to repaint and for the Cancel
    // click to be seen.
    platform::processEvents();
    if (pausa > 0) {
        platform::pause(pausa);
        lblMensa->clear();
        platform::processEvents();
    }
}

void FrmGSM::BotonesOnOff(bool h)
{
    CmdFichaEquipo[0]->setEnabled(h);
    CmdFichaEquipo[1]->setEnabled(h);
    CmdFichaEquipo[99]->setEnabled(h);
    CmdFichaEquipo[2]->setEnabled(!h);
    // Connect stays off while a call is up, whatever h says.
    if (conectado_)
        CmdFichaEquipo[0]->setEnabled(false);
}

void FrmGSM::CerrarVentana()
{
    // A close during a sequence is refused; the sequence ends first.
    if (ocupado_)
        return;
    hide();
    platform::processEvents();
    QDialog::done(QDialog::Rejected);
}

void FrmGSM::reject() { CerrarVentana(); }

void FrmGSM::closeEvent(QCloseEvent* event)
{
    if (ocupado_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FrmGSM::ModemConectar()
{
    BotonesOnOff(false);
    ocupado_ = true;
    // Without an equipment callback the sequence gets an empty EquipoGSM, port 0.
    const EquipoGSM e = equipo_ ? equipo_() : EquipoGSM{};
    const CierreModem cierre =
        comms::ModemConectar(enlace_, ajustes_(), {conectado_, cancelar_}, e.puerto, e.config, e.telefono,
                             [this](const QString& t) { mensa(t, 0); });
    platform::showMessage(cierre.exito ? platform::BoxIcon::Information : platform::BoxIcon::Critical,
                          QCoreApplication::applicationName(), cierre.texto, this);
    mensa(QString(), 0);
    BotonesOnOff(true);
    // ocupado_ must be cleared before CerrarVentana, which would otherwise refuse to close.
    ocupado_ = false;
    // Only a successful connect closes the dialog; a failure leaves it open for another try.
    if (conectado_) {
        if (mostrarLblModem_)
            mostrarLblModem_(true);
        CerrarVentana();
    }
}

void FrmGSM::ModemDesconectar()
{
    BotonesOnOff(false);
    ocupado_ = true;
    const EquipoGSM e = equipo_ ? equipo_() : EquipoGSM{};
    const CierreModem cierre =
        comms::ModemDesconectar(enlace_, ajustes_(), {conectado_, cancelar_}, e.puerto, e.config,
                                [this](const QString& t) { mensa(t, 0); });
    platform::showMessage(cierre.exito ? platform::BoxIcon::Information : platform::BoxIcon::Critical,
                          QCoreApplication::applicationName(), cierre.texto, this);
    mensa(QString(), 0);
    // The pure sequence has already cleared ModemConectado, whatever the outcome.
    if (mostrarLblModem_)
        mostrarLblModem_(false);
    BotonesOnOff(true);
    ocupado_ = false;
    // A failed hang-up keeps the dialog open, though the call state is already cleared.
    if (cierre.exito)
        CerrarVentana();
}

}  // namespace quelvo::comms
