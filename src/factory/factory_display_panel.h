#pragma once
// The factory window's display panel (Frame1(5)): the page catalogue of the
// model chosen in the factory window and the display program composed from it
// (copy, drag and drop, delete under the model's page limit). It has no read or
// program button of its own: the factory read and write plans read and write the
// program.
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

namespace quelvo::factory {

class PanelDisplayFabrica : public QObject {
    Q_OBJECT
public:
    // Buttons of CmdDisplay, by action.
    enum Boton : int { kCopiar = 0, kGrabar = 1, kCargar = 2, kVaciar = 3 };

    PanelDisplayFabrica(std::function<QString(int)> textos, QString titulo, QWidget* padre);

    QGroupBox* Marco = nullptr;               // Frame1(5)
    QLabel* LblTodos = nullptr;               // LblC(10)
    QLabel* LblProgramados = nullptr;         // LblC(9)
    QListWidget* LstDisplayTodos = nullptr;   // the catalogue, sorted
    QListWidget* LstDisplayProgramados = nullptr;  // display order; takes dropped pages
    std::array<QPushButton*, 4> CmdDisplay{};
    QPushButton* CmdTonto0 = nullptr;         // a disabled bar without caption

    // The file buttons' action (the window's): kGrabar or kCargar.
    std::function<void(int boton)> fichero;

    void Idiomas();

    // Empties both lists and loads the catalogue of the model index from the
    // catalogue file, with the model's page limit; no model (0) leaves the
    // catalogue empty and the limit 0.
    void CargarTodosRegistrosDisplay(int modelo, const QString& ficheroCatalogo);
    int MaxRegistrosDisplay() const { return limite_; }
    int Modelo() const { return modelo_; }

    QStringList Catalogo() const;
    QStringList Programadas() const;
    void PonerProgramadas(const QStringList& paginas);

    // Handlers, callable as the controls call them.
    void CmdDisplay_Click(int indice);
    void CopiarRegistro();
    // A page dropped onto the programmed list (also what a drag from the
    // catalogue drops): appended under the page limit, else refused.
    void SoltarPagina(const QString& pagina);
    void BorrarPagina();  // Delete key on the programmed list

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void error(const QString& texto);
    QString textoLimite() const;
    std::function<QString(int)> textos_;
    QString titulo_;
    QWidget* padre_;
    int modelo_ = 0;
    int limite_ = 0;
};

}  // namespace quelvo::factory
