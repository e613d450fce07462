#pragma once
// The loopback HTTP server of the updater tests (serve.py) and small file helpers.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvid::testing {

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Standard padded Base64 of the SHA-512 of `bytes`.
inline std::string sha512_base64(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha512)
        .toBase64()
        .toStdString();
}

class TestServer {
public:
    TestServer() {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(KORVID_TEST_PYTHON, {KORVID_TEST_SERVER, root_.path()});
        if (!process_.waitForReadyRead(10000)) {
            ADD_FAILURE() << "the test server did not start";
            return;
        }
        const QByteArray line = process_.readLine().trimmed();
        port_ = line.mid(5).toInt();
    }
    ~TestServer() {
        process_.kill();
        process_.waitForFinished(5000);
    }

    int port() const { return port_; }
    std::string root() const { return root_.path().toStdString(); }
    // "http://127.0.0.1:{port}{path}"
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Places a file the server gives out at /<rel> (and under the modes).
    void put(const std::string& rel, const std::string& bytes) const {
        const std::string path = root() + "/" + rel;
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
        write_file(path, bytes);
    }
    // The paths asked for so far, in order.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        std::istringstream in(read_file(root() + "/requests.log"));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

private:
    QTemporaryDir root_;
    QProcess process_;
    int port_ = 0;
};

}  // namespace korvid::testing
