#pragma once
// Frames that share one place of a window, as the stacked frames of a form: one
// of them is in front at any time. A frame may also be hidden, and then the next
// one in the stacking order shows.
#include <QWidget>

#include <set>
#include <vector>

class QStackedLayout;

namespace quelvo::config {

class PilaMarcos : public QWidget {
public:
    // The frames in their stacking order, the first in front.
    explicit PilaMarcos(std::vector<QWidget*> marcos, QWidget* parent = nullptr);

    void AlFrente(QWidget* marco);
    void AlFondo(QWidget* marco);
    void Mostrar(QWidget* marco, bool visible);
    // The frame shown: the first of the stacking order that is not hidden.
    QWidget* Frente() const;

private:
    void mover(QWidget* marco, bool frente);
    void actualizar();

    std::vector<QWidget*> orden_;
    std::set<QWidget*> ocultos_;
    QStackedLayout* capa_ = nullptr;
    QWidget* vacio_ = nullptr;
};

}  // namespace quelvo::config
