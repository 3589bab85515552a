#pragma once
// Windows that open within the screen. A window laid out for a large screen keeps
// its design size as the size it opens at, not as its minimum: on a smaller
// screen it opens within the screen's free area and its content scrolls, so every
// control stays reachable.
class QComboBox;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace quelvo::core {

// Lays the window out as one scroll area that fills it and returns the layout of
// the content inside it, in place of a layout on the window itself. The window
// opens at the content's size where the screen allows (AjustarAPantalla).
// With `pie`, a strip under the scroll area, outside it, receives its layout
// there: what the strip holds (status line, progress bar, stop button) stays in
// view whatever part of the content is scrolled to.
QVBoxLayout* DisposicionDesplazable(QWidget* ventana, QHBoxLayout** pie = nullptr);

// The scroll area of a window laid out by DisposicionDesplazable, else nullptr.
QScrollArea* AreaDesplazable(QWidget* ventana);

// Each time the window is shown, it is cut to the free area of its screen (less
// room for the window frame) and moved to lie within it; the first time it is
// also given its design size: its content's size hint, or the size it had.
// A window laid out by DisposicionDesplazable also follows its content while
// shown: when the content asks for more room than it asked before (a read fills
// its fields, a wider panel comes up), the window grows to the content's new
// size on that side, where its screen allows (AmpliarAlContenido, by itself).
void AjustarAPantalla(QWidget* ventana);

// A shown window whose content asks for more room than it has (a wider list
// after a new choice) grows to the content's size where its screen allows, and
// stays within the screen; it never shrinks. The content is the scrolled one and
// its strip for a window laid out by DisposicionDesplazable, else the window's own
// layout.
void AmpliarAlContenido(QWidget* ventana);

// A drop-down list at least as wide as its longest item, in the texts it holds
// now: a layout short of room, or a list that worked out its size while it was
// still empty, never cuts an item. Call it once the items (and font) are set, and
// again when they change.
void AnchoSegunContenido(QComboBox* lista);

}  // namespace quelvo::core
