/*
 * Streams an update over HTTP into a new file, hashing as it goes, and hands back the open file
 * only if the digest equals the one in the feed. download_update passes two callbacks to http_get:
 * on_start creates the folder and file once a final response begins, and on_data then hashes,
 * writes and reports progress for each piece. Both work on the locals of download_update, which is
 * sound because http_get blocks until the transfer is over.
 */
#include "updater/download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include "updater/http_client.h"

namespace korvid::updater {

namespace {

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// write may take fewer bytes than it was given, so the loop drops what was taken and offers the
// rest. A call interrupted by a signal is simply repeated.
Status write_all(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno_error("could not write " + path.string(), errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace

std::string download_extension(std::string_view url) {
    // The query and fragment go first, since they may hold "/" or "." themselves:
    // "a.b/korvid-1.2.AppImage?v=3.4" gives "AppImage", while "a.b/file" gives "bin" because the
    // dot before the slash is cut away.
    url = url.substr(0, url.find_first_of("?#"));
    if (const auto slash = url.rfind('/'); slash != std::string_view::npos) url.remove_prefix(slash + 1);
    const auto dot = url.rfind('.');
    if (dot == std::string_view::npos) return "bin";
    const std::string_view ext = url.substr(dot + 1);
    if (ext.empty() || ext.size() > 12) return "bin";
    for (char c : ext)
        if (!is_ascii_alnum(c)) return "bin";
    return std::string(ext);
}

std::filesystem::path temp_folder() {
    const char* tmp = std::getenv("TMPDIR");
    return (tmp && *tmp) ? std::filesystem::path(tmp) : std::filesystem::path("/tmp");
}

Result<DownloadedUpdate> download_update(const UpdateInfo& info, const ProgressCell& progress,
                                         const DownloadOptions& options) {
    HttpOptions http;
    http.connect_timeout_ms = options.connect_timeout_ms;
    http.low_speed_bytes = options.low_speed_bytes;
    http.low_speed_seconds = options.low_speed_seconds;
    http.cancel = options.cancel;

    DownloadedUpdate out;
    UniqueFd folder_fd;
    std::string file_name;
    std::uint64_t total = 0, written = 0;
    QCryptographicHash digest(QCryptographicHash::Sha512);

    // The folder and the file are made once the response has begun, so a
    // refused request leaves nothing behind.
    auto on_start = [&](const HttpResponse& response) -> Status {
        // 0 stands for an unknown length, and on_data then leaves the progress alone.
        total = response.content_length.value_or(0);
        const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
        if (since_epoch.count() < 0) return Error("the system clock is set before 1970");
        const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();

        const std::filesystem::path parent = temp_folder();
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) return Error(ec.message()).context("could not create the folder " + parent.string());
        // A folder of our own: created here and now (never an existing one or a
        // planted link), readable by the user alone.
        const std::filesystem::path folder =
            parent / ("korvid-update-" + std::to_string(::getpid()) + "-" + std::to_string(nanos));
        if (::mkdir(folder.c_str(), 0700) != 0)
            return errno_error("could not create the download folder " + folder.string(), errno);
        // From here the folder is reached through this descriptor, so the file is created in, and
        // removed from, the folder made above even if its path is renamed.
        folder_fd.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder_fd) return errno_error("could not open the download folder " + folder.string(), errno);

        file_name = "update." + download_extension(info.url);
        out.path = folder / file_name;
        out.fd.reset(::openat(folder_fd.get(), file_name.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.fd) return errno_error("could not create " + out.path.string(), errno);
        return {};
    };

    auto on_data = [&](std::string_view bytes) -> Status {
        digest.addData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        if (Status s = write_all(out.fd.get(), bytes, out.path); !s) return s;
        written += bytes.size();
        // With 1536 of 4096 bytes written this stores 37. The cap is applied before the narrowing
        // to 8 bits, in case more arrives than was announced.
        if (total > 0)
            progress->store(static_cast<std::uint8_t>(std::min<std::uint64_t>(100, written * 100 / total)));
        return {};
    };

    if (auto failure = http_get(info.url, http, on_start, on_data)) {
        // Errors from on_start and on_data already say which step failed, so they pass through
        // without the download context.
        if (failure->stage == HttpFailure::Stage::Consumer) return std::move(failure->error);
        return std::move(failure->error).context("could not download the update");
    }

    const QByteArray actual = digest.result().toBase64();
    // The comparison is on Base64 text, character by character: the 64-byte digest becomes 88
    // characters with padding, so a hexadecimal checksum in the feed would never match.
    if (std::string_view(actual.constData(), static_cast<std::size_t>(actual.size())) != info.sha512) {
        out.fd.reset();
        ::unlinkat(folder_fd.get(), file_name.c_str(), 0);
        return Error("the downloaded update does not match its checksum, so it was not installed");
    }
    // The descriptor's offset is at the end of the written bytes, so whoever reads from it must
    // rewind first or use positioned reads.
    return out;
}

}  // namespace korvid::updater
