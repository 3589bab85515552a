#pragma once
// Windows that open within the screen. A window laid out for a large screen keeps
// its design size as the size it opens at, not as its minimum: on a smaller
// screen it opens within the screen's free area and its content scrolls, so every
// control stays reachable.
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace quelvo::core {

// Lays the window out as one scroll area that fills it and returns the layout of
// the content inside it, in place of a layout on the window itself. The window
// opens at the content's size where the screen allows (AjustarAPantalla).
QVBoxLayout* DisposicionDesplazable(QWidget* ventana);

// The scroll area of a window laid out by DisposicionDesplazable, else nullptr.
QScrollArea* AreaDesplazable(QWidget* ventana);

// Each time the window is shown, it is cut to the free area of its screen (less
// room for the window frame) and moved to lie within it; the first time it is
// also given its design size: its content's size hint, or the size it had.
void AjustarAPantalla(QWidget* ventana);

}  // namespace quelvo::core
