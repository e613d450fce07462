// Files dropped on a terminal view are pasted as shell-quoted paths.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "terminal-view/input/text_rules.h"
#include "terminal-view/widgets/view.h"

namespace korvid {

namespace {

// Gives the paths in the order of the drag's URLs and leaves out those that are not local files. A
// missing mime object or one without URLs gives an empty list, which the handlers below take as
// nothing to accept.
QStringList local_paths(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile());
    return paths;
}

}  // namespace

void TerminalView::on_file_drop(const QStringList& paths) {
    if (paths.isEmpty()) return;
    setFocus(Qt::OtherFocusReason);
    std::vector<std::string> names;
    names.reserve(size_t(paths.size()));
    for (const QString& p : paths) names.push_back(p.toStdString());
    // However many paths there are, they go out as one paste, converted to UTF-8 first.
    paste_text(QString::fromStdString(drop_text(names)));
    notify();
}

// Qt sends the later move and drop events only to a widget that accepted the enter event.
void TerminalView::dragEnterEvent(QDragEnterEvent* e) {
    if (!local_paths(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TerminalView::dragMoveEvent(QDragMoveEvent* e) {
    if (!local_paths(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TerminalView::dropEvent(QDropEvent* e) {
    const QStringList paths = local_paths(e->mimeData());
    if (paths.isEmpty()) return;
    on_file_drop(paths);
    e->acceptProposedAction();
}

}  // namespace korvid
