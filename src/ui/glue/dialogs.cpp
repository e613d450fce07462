#include "ui/glue/dialogs.h"

#include <QApplication>
#include <QWidget>

namespace korvid {

void keep_above_own_windows(QWidget& dialog) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == &dialog || !w->isVisible() || !(w->windowFlags() & Qt::WindowStaysOnTopHint)) continue;
        // Before the dialog's platform window exists, so that the flag does not recreate it.
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        return;
    }
}

void bring_to_front(QWidget& dialog) {
    dialog.raise();
    dialog.activateWindow();
}

}  // namespace korvid
