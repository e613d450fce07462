/*
 * Looks at a program file from outside, with stat, access and a few positioned reads, to put into
 * words why it cannot be run. A failed exec enters with its error number; if that number can come
 * from the file, the path is checked, then the interpreter named in its first bytes is looked up
 * and put through the same check. Nothing is kept between calls, so an answer describes the file
 * as it is now, not as it was when exec failed.
 */
#include "terminal-view/pty/program_check.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "terminal-view/pty/unique_fd.h"

namespace korvid {

namespace {

// How much of a "#!" line the kernel reads; a longer line is cut there.
constexpr std::size_t kShebangBytes = 256;
// No program names more program headers than this; a file that claims more is not read.
constexpr unsigned kMaxProgramHeaders = 512;
// Longer than any loader path.
constexpr std::size_t kMaxLoaderPath = 4096;

// A short read is carried on from where it stopped; the end of the file before `size` bytes counts
// as failure. pread leaves the descriptor's own position alone.
bool read_exactly(int fd, void* buf, std::size_t size, off_t at) {
    auto* out = static_cast<char*>(buf);
    while (size > 0) {
        const ssize_t n = ::pread(fd, out, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        size -= std::size_t(n);
        at += n;
    }
    return true;
}

std::optional<std::string> shebang_interpreter(std::string_view head) {
    if (!head.starts_with("#!")) return std::nullopt;
    head.remove_prefix(2);
    head = head.substr(0, head.find('\n'));
    const std::size_t from = head.find_first_not_of(" \t");
    if (from == std::string_view::npos) return std::nullopt;
    head.remove_prefix(from);
    // The explicit length 3 keeps the NUL in the set. "#! /bin/sh -e" gives "/bin/sh", while
    // "#!/bin/sh\r" keeps its carriage return.
    const std::size_t end = head.find_first_of(std::string_view(" \t\0", 3));
    return std::string(head.substr(0, end));
}

template <class Header, class ProgramHeader>
std::optional<std::string> elf_loader(int fd) {
    Header h{};
    if (!read_exactly(fd, &h, sizeof h, 0)) return std::nullopt;
    // The loop below steps by the size of our own struct, so the file's entry size must equal it.
    if (h.e_phentsize != sizeof(ProgramHeader) || h.e_phnum > kMaxProgramHeaders) return std::nullopt;
    for (unsigned i = 0; i < h.e_phnum; ++i) {
        ProgramHeader ph{};
        if (!read_exactly(fd, &ph, sizeof ph, off_t(h.e_phoff + i * sizeof ph))) return std::nullopt;
        if (ph.p_type != PT_INTERP) continue;
        // The stored size counts the closing NUL, so 2 is the least that holds a name; the upper
        // limit bounds the allocation below.
        if (ph.p_filesz < 2 || ph.p_filesz > kMaxLoaderPath) return std::nullopt;
        std::string path(std::size_t(ph.p_filesz), '\0');
        if (!read_exactly(fd, path.data(), path.size(), off_t(ph.p_offset))) return std::nullopt;
        // Cuts at the first NUL: 11 stored bytes of "/lib/ld.so" become 10.
        path.resize(std::strlen(path.c_str()));
        if (path.empty()) return std::nullopt;
        return path;
    }
    return std::nullopt;  // a static program: no loader
}

// What stands in the way of running the file at `path` itself.
std::optional<std::string> file_reason(const std::string& path, const std::string& subject) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Only an interpreter gets these words; for the file itself ("it") the system's own are
        // returned.
        if (errno == ENOENT && subject != "it") return subject + " was not found";
        return std::string(std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) return subject + " is a folder";
    if (!S_ISREG(st.st_mode)) return subject + " is not a regular file";
    if (::access(path.c_str(), X_OK) != 0) {
        if (errno == EACCES) return subject + " is not executable";
        return std::string(std::strerror(errno));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> program_interpreter(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the type is
    // checked only afterwards, on the open descriptor.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    char head[kShebangBytes];
    ssize_t n;
    do {
        n = ::pread(fd.get(), head, sizeof head, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return std::nullopt;
    const std::string_view text(head, std::size_t(n));
    if (text.starts_with("#!")) return shebang_interpreter(text);
    if (n < EI_NIDENT || std::memcmp(head, ELFMAG, SELFMAG) != 0) return std::nullopt;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The headers are read straight into structs without swapping bytes, so only this machine's
    // byte order can be understood.
    if (head[EI_DATA] != ELFDATA2LSB) return std::nullopt;
#else
    if (head[EI_DATA] != ELFDATA2MSB) return std::nullopt;
#endif
    if (head[EI_CLASS] == ELFCLASS64) return elf_loader<Elf64_Ehdr, Elf64_Phdr>(fd.get());
    if (head[EI_CLASS] == ELFCLASS32) return elf_loader<Elf32_Ehdr, Elf32_Phdr>(fd.get());
    return std::nullopt;
}

std::optional<std::string> unrunnable_reason(const std::string& path) {
    if (auto reason = file_reason(path, "it")) return reason;
    const std::optional<std::string> interpreter = program_interpreter(path);
    if (!interpreter) return std::nullopt;
    std::string subject = "its interpreter " + printable_name(*interpreter);
    // Looked up by its raw name; only the message carries the printable one.
    std::optional<std::string> reason = file_reason(*interpreter, subject);
    if (!reason) return std::nullopt;
    // A reason without the subject in front is the system's bare wording, so it needs a sentence
    // around it.
    if (!reason->starts_with(subject)) return subject + " cannot be used: " + *reason;
    // The usual cause of a name that ends in a carriage return.
    if (interpreter->ends_with('\r')) *reason += " (the file has Windows line ends)";
    return reason;
}

std::string exec_failure_reason(const std::string& path, int err) {
    // Only the errors that come from the file or its interpreter are looked into.
    const bool about_the_file = err == EACCES || err == ENOENT || err == ENOEXEC || err == ENOTDIR ||
                                err == EISDIR || err == ELIBBAD || err == ELOOP;
    if (about_the_file) {
        if (auto reason = unrunnable_reason(path)) return *reason;
    }
    return std::strerror(err);
}

std::string printable_name(std::string_view name) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        // Where char is signed, UTF-8 bytes would be negative and pass for control characters
        // below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            // High half first: 0x1b becomes \x1b.
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace korvid
