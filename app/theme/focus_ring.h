#pragma once

// The keyboard focus made visible in the dark theme. The style sheet gives no widget a focus
// look, and Fusion's own frame is lost under the sheet's borders, so a ring is drawn on top of
// the focused widget instead: an accent line with a dark line inside it, visible on dark controls
// and on accent-coloured ones alike (a primary button, the chosen chip, the selected tab). It is
// shown when the focus arrives by keyboard or by the program, not after a click.

class QApplication;
class QWidget;

namespace theme {

// Once per application; `apply` calls it.
void install_focus_ring(QApplication &app);

// The ring's widget while `widget` shows it, else null (tests look at it).
QWidget *focus_ring_of(const QWidget *widget);

} // namespace theme
