#pragma once
// korvid's dialogs and message boxes open where the user sees them. The pop-out
// windows stay on top of other windows by default, and the window manager keeps a
// window that stays on top above every ordinary one, a dialog of korvid included: a
// dialog opened while such a window is shown stays on top as well, and comes to the
// front above it.

class QWidget;

namespace korvid {

// Call before the dialog is shown: it stays on top when another visible window of
// korvid does.
void keep_above_own_windows(QWidget& dialog);

// Call after the dialog is shown: brings it to the front and gives it the keys.
void bring_to_front(QWidget& dialog);

}  // namespace korvid
