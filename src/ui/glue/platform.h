#pragma once
// What the views ask of the desktop, behind one small interface so tests can
// record the asks instead of opening browsers and file managers:
//   open_url       an address with the user's default handler (web pages, mail);
//   reveal_path    a file or folder shown in the file manager;
//   prompt_folder  one folder chosen by the user, answered asynchronously.
//
// Revealing never runs a command and never opens the item itself (a .desktop
// file or a script would run): it asks the freedesktop FileManager1 service over
// D-Bus to show the item, and when that fails it opens the folder.
//
// korvid runs with a raised limit of open files (shell/descriptors.h). What it
// opens through the desktop gets the limit korvid was started with, as its shells
// do: the opener is started here, not by Qt, which would hand down the raised one.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace korvid {

class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    virtual void open_url(const QUrl& url) = 0;
    virtual void reveal_path(const QString& path) = 0;
    // Shows a folder prompt with the title and returns at once; on_chosen runs later with
    // the chosen folder, and not at all when the user cancels.
    virtual void prompt_folder(QWidget* parent, const QString& title,
                               std::function<void(QString)> on_chosen) = 0;
};

// The services the program uses (the desktop ones unless replaced).
PlatformServices& platform_services();
void set_platform_services(std::shared_ptr<PlatformServices> services);

// The desktop: addresses open with the desktop's opener (open_with_desktop_opener),
// reveals go to FileManager1 on the session bus, folders are chosen in an
// asynchronous QFileDialog.
class DesktopServices : public PlatformServices {
public:
    using UrlOpener = std::function<void(const QUrl&)>;
    // bus: where FileManager1 is asked; open: how addresses (and the fallback folder) open,
    // open_with_desktop_opener when empty.
    explicit DesktopServices(QDBusConnection bus = QDBusConnection::sessionBus(), UrlOpener open = {});

    void open_url(const QUrl& url) override;
    void reveal_path(const QString& path) override;
    void prompt_folder(QWidget* parent, const QString& title,
                       std::function<void(QString)> on_chosen) override;

    // The folder opened when the file manager cannot show the item: the path itself when it
    // is a folder, else the folder holding it.
    static QUrl fallback_folder(const QString& path);

private:
    QDBusConnection bus_;
    UrlOpener open_;
};

// Opens an address with the desktop's opener: xdg-open, else for web and mail addresses
// the program named by DEFAULT_BROWSER or BROWSER. It runs as a process of its own (its
// own session, default signal handling, korvid's environment) with the soft limit of open
// files korvid was started with. A failure is one line on standard error.
void open_with_desktop_opener(const QUrl& url);

// While it lives, QDesktopServices::openUrl of web, mail and file addresses comes here and
// goes on to platform_services(): what asks Qt directly (a terminal's link click, the
// product page) opens the way the glue does. The application holds one.
class DesktopUrlRoute : public QObject {
    Q_OBJECT
public:
    explicit DesktopUrlRoute(QObject* parent = nullptr);
    ~DesktopUrlRoute() override;

public slots:
    void open(const QUrl& url);
};

// Records every ask; prompts are answered by the test.
class RecordingPlatformServices : public PlatformServices {
public:
    void open_url(const QUrl& url) override { opened.push_back(url); }
    void reveal_path(const QString& path) override { revealed.push_back(path); }
    void prompt_folder(QWidget*, const QString& title, std::function<void(QString)> on_chosen) override {
        prompts.push_back(title);
        pending_prompt = std::move(on_chosen);
    }
    // Answers the latest prompt with a folder (as the user choosing it).
    void answer_prompt(const QString& folder) {
        if (auto fn = std::exchange(pending_prompt, {})) fn(folder);
    }

    std::vector<QUrl> opened;
    QStringList revealed;
    QStringList prompts;
    std::function<void(QString)> pending_prompt;
};

}  // namespace korvid
