// Throughput of an update: download from a loopback server with SHA-512 while
// writing, then the install copy beside a fake AppImage (without the relaunch).
//
// Usage: update_download [MEGABYTES=256] [ROUNDS=3]
// Prints MB/s and CPU milliseconds per MB of the client thread for each phase.
// The server is a thread of this process that sends the body from memory.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "updater/download.h"
#include "updater/install.h"

namespace {

using Clock = std::chrono::steady_clock;

// RUSAGE_THREAD counts the calling thread alone, so the server thread's sending is left out. User
// and system time are added: 2 s and 500000 us give 2500 ms.
double thread_cpu_ms() {
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
           (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

// Serves `body` to each connection, `count` times, then ends.
void serve(int listener, const std::string& body, int count) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    for (int i = 0; i < count; ++i) {
        const int c = accept(listener, nullptr, nullptr);
        if (c < 0) return;
        char request[4096];
        std::string got;
        // The blank line that ends the request can be split across two reads, so the search runs
        // over all bytes received so far. The request itself is not interpreted: whatever path is
        // asked for, the answer is the body.
        while (got.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = read(c, request, sizeof request);
            if (n <= 0) break;
            got.append(request, static_cast<std::size_t>(n));
        }
        // send() may take only part of the buffer, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error return; without it SIGPIPE would end the whole
        // process.
        auto send_all = [c](const char* p, std::size_t n) {
            while (n > 0) {
                const ssize_t w = send(c, p, n, MSG_NOSIGNAL);
                if (w <= 0) return;
                p += w;
                n -= static_cast<std::size_t>(w);
            }
        };
        send_all(head.data(), head.size());
        send_all(body.data(), body.size());
        close(c);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const double mb = static_cast<double>(megabytes);

    // The shift makes a megabyte 2^20 bytes, so the size is a multiple of 8 and the loop below
    // fills the string to its last byte.
    std::string body(megabytes << 20, '\0');
    // The seed must not be zero, because xorshift maps zero to zero. Being fixed, it gives the
    // same body in every run.
    std::uint64_t x = 88172645463325252ull;
    for (std::size_t i = 0; i + 8 <= body.size(); i += 8) {  // xorshift: incompressible bytes
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(&body[i], &x, 8);
    }
    const std::string sha = QCryptographicHash::hash(QByteArrayView(body.data(), qsizetype(body.size())),
                                                     QCryptographicHash::Sha512)
                                .toBase64()
                                .toStdString();

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the kernel picks a free one; getsockname() below reads it back for the
    // URL.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener, 4);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/korvid.AppImage";
    // Without std::cref the thread would copy the body. The thread ends after `rounds`
    // connections, so the join at the end relies on one connection per download. Listening has
    // already begun, so a client that connects before accept() waits in the backlog.
    std::thread server(serve, listener, std::cref(body), rounds);

    QTemporaryDir tmp;
    setenv("TMPDIR", (tmp.path() + "/tmp").toLocal8Bit().constData(), 1);
    const std::string appimage = (tmp.path() + "/korvid.AppImage").toStdString();
    setenv("APPIMAGE", appimage.c_str(), 1);

    std::printf("%zu MB over loopback, %d rounds\n", megabytes, rounds);
    std::printf("%-6s %14s %14s %14s %14s\n", "round", "download MB/s", "CPU ms/MB", "install MB/s",
                "CPU ms/MB");
    for (int r = 0; r < rounds; ++r) {
        auto progress = std::make_shared<std::atomic<std::uint8_t>>(0);
        // CPU time is read outside the wall-clock interval at both ends, so getrusage() does not
        // add to the measured seconds.
        double cpu0 = thread_cpu_ms();
        auto t0 = Clock::now();
        auto downloaded = korvid::updater::download_update(korvid::UpdateInfo{"9", "", url, sha}, progress);
        const double download_s = std::chrono::duration<double>(Clock::now() - t0).count();
        const double download_cpu = thread_cpu_ms() - cpu0;
        if (!downloaded) {
            std::fprintf(stderr, "download failed: %s\n", downloaded.error().format_chain().c_str());
            return 1;
        }
        cpu0 = thread_cpu_ms();
        t0 = Clock::now();
        korvid::Status installed = korvid::updater::install_over_appimage(*downloaded);
        const double install_s = std::chrono::duration<double>(Clock::now() - t0).count();
        const double install_cpu = thread_cpu_ms() - cpu0;
        if (!installed) {
            std::fprintf(stderr, "install failed: %s\n", installed.error().format_chain().c_str());
            return 1;
        }
        // 256 MB in 0.5 s prints 512.0 MB/s, and 128 ms of CPU for them prints 0.50 ms/MB.
        std::printf("%-6d %14.1f %14.2f %14.1f %14.2f\n", r + 1, mb / download_s, download_cpu / mb,
                    mb / install_s, install_cpu / mb);
        // Removes the directory that holds the download, so the rounds do not pile up copies on
        // disk.
        std::filesystem::remove_all(downloaded->path.parent_path());
    }
    // The listener is closed only after the join, because the server thread accepts on it until
    // its last round.
    server.join();
    close(listener);
    return 0;
}
