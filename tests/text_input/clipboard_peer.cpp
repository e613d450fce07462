// Another X client for the clipboard test: "--get" prints the clipboard's text,
// "--set TEXT" owns the clipboard with TEXT until it is killed.

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--get") == 0) {
        std::fputs(QGuiApplication::clipboard()->text().toUtf8().constData(), stdout);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--set") == 0) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(argv[2]));
        std::puts("ready");
        std::fflush(stdout);
        return app.exec();
    }
    std::fputs("usage: clipboard_peer --get | --set TEXT\n", stderr);
    return 2;
}
