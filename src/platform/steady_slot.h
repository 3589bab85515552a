#pragma once
// A place in a layout whose size does not follow its control. A status line that
// changes its text, or a progress bar shown and hidden, before every request of a
// run would otherwise have the whole window laid out again each time, between the
// end of a pause and the request. The place keeps the control's own height (for a
// label, one line of text or its minimum height, whatever its text) and the width
// the layout gives it; the control fills it, and a hidden control leaves it empty.
#include <QWidget>

namespace quelvo::platform {

class HuecoFijo : public QWidget {
public:
    // Takes `control` as its child; put the place in the layout instead.
    explicit HuecoFijo(QWidget* control, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* control_;
};

}  // namespace quelvo::platform
