#pragma once
// The language chooser shown at start-up when the command line is empty: the
// user picks a language and presses Continuar (or Esc); start-up waits for the
// window's Tag to become "1".
#include <QString>
#include <QWidget>

#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace quelvo::core {

class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    // Fills the list (six built-in languages, then the names of keys L0..L5 of
    // section I longer than 3 characters), sets the title and version labels and
    // selects the language of CodigoIdioma ("00" when beyond the list).
    void Form_Load();
    // Applies the selected language: CodigoIdioma, FicheroIdioma and start texts
    // L0, L1 and L2 of its file.
    void Idiomas();
    void Command1_Click();

    // Lets the window close (start-up closes it; the user cannot).
    void PermitirCierre() { permitirCierre_ = true; }

    // "1" once Continuar was pressed.
    QString Tag;

    QFrame* picIcon;
    std::array<QLabel*, 2> lblEspecial{};
    QLabel* LblVersion;
    QLabel* Label1;
    QComboBox* CboIdioma;
    QPushButton* Command1;
    QLabel* LblCargando;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool permitirCierre_ = false;
};

}  // namespace quelvo::core
