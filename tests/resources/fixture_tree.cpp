#include "fixture_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvid::testing {

FixtureTree::FixtureTree() {
    make_dir("proc");
    make_dir("sys");
}

std::string FixtureTree::root() const {
    return dir_.path().toStdString();
}

SystemRoots FixtureTree::roots() const {
    return {root() + "/proc", root() + "/sys"};
}

void FixtureTree::write(const std::string& path, const std::string& text) {
    const QString full = dir_.filePath(QString::fromStdString(path));
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    // qFatal ends the whole test program, since results from a half-written tree would mean
    // nothing.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write fixture %s", qPrintable(full));
    f.write(text.data(), qint64(text.size()));
}

void FixtureTree::make_dir(const std::string& path) {
    QDir().mkpath(dir_.filePath(QString::fromStdString(path)));
}

void FixtureTree::remove(const std::string& path) {
    const QString full = dir_.filePath(QString::fromStdString(path));
    if (QFileInfo(full).isDir())
        QDir(full).removeRecursively();
    else
        QFile::remove(full);
}

// The per-processor lines hold fixed ticks that do not add up to the first line; only their number
// follows cpus.
void FixtureTree::write_proc_stat(uint64_t user, uint64_t system, uint64_t idle, int cpus) {
    std::string text = "cpu  " + std::to_string(user) + " 0 " + std::to_string(system) + " " +
                       std::to_string(idle) + " 0 0 0 0 0 0\n";
    for (int i = 0; i < cpus; ++i) text += "cpu" + std::to_string(i) + " 1 0 1 1 0 0 0 0 0 0\n";
    text += "intr 1 2 3\nctxt 99\nbtime 1700000000\n";
    write("proc/stat", text);
}

void FixtureTree::write_process(uint32_t pid, const std::string& name, uint64_t utime, uint64_t stime,
                                uint64_t start, uint64_t resident_pages) {
    const std::string dir = "proc/" + std::to_string(pid);
    // Fields 3 .. 22 of the real line: state ppid pgrp session tty tpgid flags minflt cminflt majflt
    // cmajflt utime stime cutime cstime priority nice threads itrealvalue starttime, then more.
    write(dir + "/stat", std::to_string(pid) + " (" + name + ") S 1 1 1 0 -1 4194304 10 0 0 0 " +
                             std::to_string(utime) + " " + std::to_string(stime) + " 0 0 20 0 1 0 " +
                             std::to_string(start) + " 1000000 " + std::to_string(resident_pages) + " 0\n");
    // Resident pages appear here and in stat with the same value, so the two files agree.
    write(dir + "/statm", "2000 " + std::to_string(resident_pages) + " 100 10 0 500 0\n");
}

}  // namespace korvid::testing
