// korvid: a terminal workspace for Linux.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("korvid");
    QApplication::setApplicationVersion(KORVID_VERSION);

    QWidget window;
    window.setObjectName("main-window");
    window.setWindowTitle("korvid");
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
