#include "ui/glue/platform.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace korvid {

namespace {

std::shared_ptr<PlatformServices>& services_slot() {
    static std::shared_ptr<PlatformServices> s;
    return s;
}

constexpr int kRevealTimeoutMs = 5000;

}  // namespace

PlatformServices& platform_services() {
    auto& s = services_slot();
    if (!s) s = std::make_shared<DesktopServices>();
    return *s;
}

void set_platform_services(std::shared_ptr<PlatformServices> services) {
    services_slot() = std::move(services);
}

DesktopServices::DesktopServices(QDBusConnection bus, UrlOpener open)
    : bus_(std::move(bus)), open_(std::move(open)) {
    if (!open_) open_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

void DesktopServices::open_url(const QUrl& url) {
    open_(url);
}

QUrl DesktopServices::fallback_folder(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return QUrl::fromLocalFile(folder);
}

void DesktopServices::reveal_path(const QString& path) {
    if (path.isEmpty()) return;
    // The path travels as one file URI: spaces, a leading "-" and any letters stay data.
    const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    auto fallback = [open = open_, folder = fallback_folder(path)] { open(folder); };
    if (!bus_.isConnected()) {
        fallback();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{uri} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kRevealTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallback](QDBusPendingCallWatcher* w) {
                         if (w->isError()) fallback();
                         w->deleteLater();
                     });
}

void DesktopServices::prompt_folder(QWidget* parent, const QString& title,
                                    std::function<void(QString)> on_chosen) {
    // Asynchronous on purpose: a static dialog runs a nested loop in which timers fire.
    auto* dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setObjectName(QStringLiteral("folder-prompt"));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [fn = std::move(on_chosen)](const QString& folder) {
                         if (fn && !folder.isEmpty()) fn(folder);
                     });
    dialog->open();
}

}  // namespace korvid
