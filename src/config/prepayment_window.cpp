/*
 * Shows the three lines' prepaid balances and histories as the configuration window last read
 * them, and lets the user add credit to one line. Every value and action goes through the
 * callbacks in enlace_: PasarReg fills the labels, ProgramarPrepagos writes and reads back, and
 * alCerrar takes the balances back. Inicio must be called after construction to fill in the texts
 * and the values. operacion_ wraps each increment, so clicks and closes are held off until the
 * programming returns, and cerrada_ makes sure the balances are handed back only once.
 */
#include "config/prepayment_window.h"

#include "config/dialog_helpers.h"
#include "config/prepayment.h"
#include "core/key_filter.h"
#include "core/numbers.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo::config {

FrmPepago::FrmPepago(EnlacePepago enlace, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      enlace_(std::move(enlace))
{
    setObjectName(QStringLiteral("FrmPepago"));
    // The increments run through the configuration window's runner.
    operacion_.FijarParada(enlace_.detener);
    auto* raiz = new QVBoxLayout(this);
    auto* rejilla = new QGridLayout;
    for (int i = 0; i < kLineasPepago; ++i) {
        LblC[i] = new QLabel(this);
        LblC[i]->setAlignment(Qt::AlignCenter);
        LblReg[i] = new QLabel(this);
        LblReg[i]->setFont(FuenteFija());
        LblReg[i]->setFrameShape(QFrame::Box);
        LblReg[i]->setAutoFillBackground(true);
        LblReg[i]->setStyleSheet(QStringLiteral("background-color: #c0c0c0;"));
        LblReg[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        LblEnergiaActualPrepago[i] = new QLabel(this);
        LblEnergiaActualPrepago[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont negrita = FuenteFija();
        negrita.setBold(true);
        LblEnergiaActualPrepago[i]->setFont(negrita);
        // Captions live at indices 3..5 of LblC, so line i's caption is LblC[i + 3].
        LblC[i + kLineasPepago] = new QLabel(this);
        Txt[i] = new QLineEdit(this);
        Txt[i]->setAlignment(Qt::AlignRight);
        Txt[i]->setToolTip(QStringLiteral(" 0 ~ 10000000 W. "));
        // The box takes at most eight characters through the signed key filter; IncrementoTecleado
        // still checks the whole text when the button is clicked.
        core::FijarLimiteTecleo(Txt[i], kCaracteresIncremento);
        core::AplicarFiltroTeclas(Txt[i], core::kFiltroConSigno);
        CmdFichaEquipo[i] = BotonSinDefecto(this, QStringLiteral("CmdFichaEquipo%1").arg(i));
        CmdFichaEquipo[i]->setText(QStringLiteral(">"));
        rejilla->addWidget(LblC[i], 0, 2 * i, 1, 2);
        rejilla->addWidget(LblReg[i], 1, 2 * i, 1, 2);
        rejilla->addWidget(LblEnergiaActualPrepago[i], 2, 2 * i, 1, 2);
        rejilla->addWidget(LblC[i + kLineasPepago], 3, 2 * i, 1, 2);
        rejilla->addWidget(Txt[i], 4, 2 * i);
        rejilla->addWidget(CmdFichaEquipo[i], 4, 2 * i + 1);
        // i is captured by value, so each button reports its own line.
        connect(CmdFichaEquipo[i], &QPushButton::clicked, this, [this, i] { CmdFichaEquipo_Click(i); });
    }
    raiz->addLayout(rejilla);
    LblInfo = new QLabel(this);
    LblInfo->setVisible(false);
    raiz->addWidget(LblInfo);
    // The close button stands outside the window; it is there for Escape.
    Command1 = BotonSinDefecto(this, QStringLiteral("Command1"));
    Command1->setShortcut(Qt::Key_Escape);
    Command1->setFixedSize(0, 0);
    // cerrar does nothing while an increment is running, so Escape is ignored at that time.
    connect(Command1, &QPushButton::clicked, this, [this] { cerrar(); });
}

void FrmPepago::Inicio()
{
    // Texts come first, then an event pass, so the window repaints with them before the values are
    // fetched.
    Idioma();
    platform::processEvents();
    presentaRegistros();
}

void FrmPepago::Idioma()
{
    setWindowTitle(enlace_.titulo + QStringLiteral("  "));
    LblInfo->setText(texto(552));
    for (int i = 0; i < kLineasPepago; ++i) {
        LblC[i]->setText(enlace_.nombres[static_cast<size_t>(i)].trimmed());
        LblC[i + kLineasPepago]->setText(texto(548) + QStringLiteral(": "));
        CmdFichaEquipo[i]->setToolTip(Consejo(texto(549)));
        LblEnergiaActualPrepago[i]->setToolTip(Consejo(texto(551)));
        LblReg[i]->setToolTip(Consejo(texto(553)));
    }
}

void FrmPepago::presentaRegistros()
{
    for (int i = 0; i < kLineasPepago; ++i) {
        LblReg[i]->setText(enlace_.PasarReg(i, 1));
        // A balance cell that does not parse as an integer is shown as a formatted 0 rather than
        // left blank.
        const std::optional<int> saldo = core::EnteroDeTexto(enlace_.PasarReg(i, 0));
        LblEnergiaActualPrepago[i]->setText(TextoSaldo(saldo.value_or(0)));
    }
    platform::processEvents();
}

void FrmPepago::BotonesOnOff(bool activar)
{
    // The info label (text 552) is visible exactly while the buttons are off, that is, during a
    // programming; the boxes stay editable.
    LblInfo->setVisible(!activar);
    for (QPushButton* b : CmdFichaEquipo)
        b->setEnabled(activar);
}

void FrmPepago::CmdFichaEquipo_Click(int index)
{
    // The busy check keeps a second click, delivered by the event passes during a run, from
    // starting another; an index outside 0..2 is ignored.
    if (Ocupado() || index < 0 || index >= kLineasPepago)
        return;
    const QString tecleado = Txt[index]->text();
    const std::optional<qint32> incremento = IncrementoTecleado(tecleado);
    // A refused text shows the error box and sends nothing; the box keeps what was typed.
    if (!incremento) {
        platform::showMessage(platform::BoxIcon::Critical, enlace_.programa.titulo,
                              TextoIncrementoNoValido(enlace_.programa.textos, tecleado), this);
        return;
    }
    // A close asked for meanwhile happens once the programming has returned.
    operacion_.Ejecutar([&] {
        BotonesOnOff(false);
        // Only a programming that both wrote and read back refreshes the labels. On false the
        // earlier values stay, and the buttons come back on either way.
        if (enlace_.ProgramarPrepagos(index, *incremento))
            presentaRegistros();
        BotonesOnOff(true);
    });
}

void FrmPepago::cerrar()
{
    // cerrada_ makes the hand-back happen once, even if Escape and the close box both arrive.
    if (Ocupado() || cerrada_)
        return;
    cerrada_ = true;
    hide();
    platform::processEvents();
    // The balances handed back are the label texts as formatted by TextoSaldo, not the raw
    // numbers.
    std::array<QString, kLineasPepago> saldos;
    for (int i = 0; i < kLineasPepago; ++i)
        saldos[static_cast<size_t>(i)] = LblEnergiaActualPrepago[i]->text();
    if (enlace_.alCerrar)
        enlace_.alCerrar(saldos);
}

void FrmPepago::closeEvent(QCloseEvent* evento)
{
    // The dialog hides itself (cerrar). The user's close box does nothing while an
    // increment is being programmed. A close from the program, at its end, stops
    // that run first and the dialog closes when the programming returns.
    evento->ignore();
    // A spontaneous event comes from the window system, such as the user's close box; cerrar
    // refuses it while busy.
    if (evento->spontaneous()) {
        cerrar();
        return;
    }
    // On true, cerrar runs here; otherwise the callback passed in is what closes the dialog once
    // the running programming has ended.
    if (operacion_.PedirCierre([this] { cerrar(); }))
        cerrar();
}

}  // namespace quelvo::config
