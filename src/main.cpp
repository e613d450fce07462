// korvid: a terminal workspace for Linux.
#include <QApplication>
#include <QWidget>

#include "core/version.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("korvid");
    QApplication::setApplicationVersion(korvid::kVersion);

    QWidget window;
    window.setObjectName("main-window");
    window.setWindowTitle("korvid");
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
