#include "assets/assets.h"

#include <QResource>
#include <QString>
#include <algorithm>

// Q_INIT_RESOURCE must be used outside any namespace. Calling it pulls the
// resource object out of the static library even when nothing else refers to it.
static void init_assets_resource() {
    Q_INIT_RESOURCE(assets);
}

namespace korvid {

namespace {

constexpr std::array<std::string_view, Assets::count> kPaths = {
    "icons/sidebar.svg",
    "icons/plus.svg",
    "icons/minus.svg",
    "icons/gear.svg",
    "icons/dots.svg",
    "icons/folder-open.svg",
    "icons/x.svg",
    "icons/play.svg",
    "icons/caret-down.svg",
    "icons/caret-right.svg",
    "icons/prohibit.svg",
    "icons/arrow-square-out.svg",
    "icons/terminal-window.svg",
    "icons/squares-four.svg",
    "icons/arrow-left.svg",
    "brand/icon-front.svg",
    "brand/icon-back.svg",
    "brand/wordmark.svg",
};

}  // namespace

void init_embedded_resources() {
    static const bool done = [] {
        init_assets_resource();
        return true;
    }();
    (void)done;
}

std::optional<QByteArray> embedded_resource(std::string_view name) {
    init_embedded_resources();
    QResource res(QStringLiteral(":/") + QString::fromUtf8(name.data(), qsizetype(name.size())));
    if (!res.isValid() || res.data() == nullptr) return std::nullopt;
    // Stored uncompressed (see assets/assets.qrc), so the data can be handed out in place.
    if (res.compressionAlgorithm() != QResource::NoCompression) return res.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char*>(res.data()), qsizetype(res.size()));
}

const std::array<std::string_view, Assets::count>& Assets::paths() {
    return kPaths;
}

std::optional<QByteArray> Assets::load(std::string_view path) {
    // Only the exact table entries are served: the resource system itself would also
    // accept other spellings (a leading slash, "./", folders), which must find nothing.
    if (std::find(kPaths.begin(), kPaths.end(), path) == kPaths.end()) return std::nullopt;
    return embedded_resource(path);
}

std::vector<std::string> Assets::list(std::string_view) {
    return {};
}

}  // namespace korvid
