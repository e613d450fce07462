#pragma once
// Where the store file lives, and how it is read at start-up and written.
//
// Writing never endangers the existing store: the text goes to a fresh
// temporary file that is synced and then renamed over the store, and the
// folder is synced after the rename. A store that cannot be read is moved
// aside to a name that never replaces an earlier moved-aside store; if it
// cannot be moved, saving stays off for the run so the file is not lost.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/task.h"
#include "model/store_data.h"

class QObject;

namespace korvid {

inline constexpr const char* kStoreFileName = "korvid-native.json";
inline constexpr const char* kLegacyStoreFileName = "korvid.json";
inline constexpr const char* kTempFilePrefix = "korvid-native.json.tmp";
inline constexpr const char* kBrokenFileName = "korvid-native.json.broken";
// A store file is read only when it is a regular file of at most this size.
inline constexpr std::size_t kMaxStoreBytes = std::size_t(64) << 20;
// A burst of changes is written once, this long after the last of them.
inline constexpr int kSaveDelayMs = 400;

// The user's home folder: HOME when set and not empty, else the password database's entry;
// empty when neither is known.
std::string user_home_dir();

// The user's configuration folder: XDG_CONFIG_HOME when absolute, else
// ".config" in the home folder (HOME, else the password database); empty when
// none can be found.
std::filesystem::path config_dir();
// "korvid" in the configuration folder, else "korvid" below the current folder.
std::filesystem::path state_dir();

// Why saving stays off for a run, so that a store korvid cannot use is never
// written over.
struct SaveBlock {
    // The store as the state folder names it (a link, when it is one).
    std::filesystem::path file;
    // The words that follow the file's name in a sentence for the user:
    // "is larger than 64 MiB", "is a link to /dev/zero, which is a character
    // device, not a regular file", "is damaged and could not be moved aside
    // (Permission denied)".
    std::string reason;
    // For a damaged store, what reading it found ("unexpected end of input ...").
    std::string detail;
    // The whole account, for standard error.
    Error error;
};

// A damaged store the start-up read moved aside, for the notice that says where it went.
struct MovedAside {
    // The store as the state folder names it.
    std::filesystem::path file;
    // Where the damaged file is now ("korvid-native.json.broken" beside it, or
    // beside the link's target).
    std::filesystem::path now;
    // What reading it found ("syntax error ... at line 1 column 17").
    std::string why;
    // Its permission bits: the next store is made with them, so a private store stays private.
    unsigned mode = 0;
};

// Why the last save failed; cleared by the next good one.
struct SaveFailure {
    // The store as the state folder names it.
    std::filesystem::path file;
    // The file a link at `file` ends at, when it is a link and its end is known.
    std::optional<std::filesystem::path> link_target;
    // The first cause, as the system says it ("No space left on device").
    std::string reason;
    Error error;

    bool operator==(const SaveFailure& o) const {
        return file == o.file && link_target == o.link_target && reason == o.reason;
    }
};

struct LoadedStore {
    StoreData data;
    // Set when a damaged store could not be moved aside, or when the store is
    // not a file korvid reads (not a regular file, or too large): saving must
    // stay off so the file is not overwritten.
    std::optional<SaveBlock> save_blocked;
    // The reason was already told on standard error.
    bool save_blocked_reported = false;
    // Set when a damaged store was moved aside and the defaults are used.
    std::optional<MovedAside> moved_aside = std::nullopt;
};

// Reads one store file (a regular file of at most kMaxStoreBytes), normalises
// its settings and cuts names and notes to what typing allows.
Result<StoreData> read_store(const std::filesystem::path& path);

// Where the store at `path` really is: the end of its chain of symbolic links
// (which need not exist yet), or `path` itself when it is no link.
Result<std::filesystem::path> resolve_store_path(const std::filesystem::path& path);

// Removes the temporary files a save killed half-way left in `dir`: only
// regular files named like the ones write_store makes, and only when the
// process that made them is gone (or is this one). Returns how many went.
int remove_stale_temp_files(const std::filesystem::path& dir);

// The start-up read in `dir`: the store, else the older edition's file, else
// the defaults. A damaged store is moved aside (one line on standard error);
// behind a link, the file the link ends at is moved aside beside itself and
// the link stays; `moved_aside` says where it went.
// Temporary files of killed saves are removed first.
LoadedStore load_store_in(const std::filesystem::path& dir);
inline LoadedStore load_store() {
    return load_store_in(state_dir());
}

// Writes `data` as the store in `dir` (created when missing), replacing the
// old store in one rename after the new text is safely on disk. A store that
// is a symbolic link is written through it: the temporary file is made beside
// the link's final target and renamed over that, so the link stays. The new
// file keeps the permission bits of the one it replaces; a first store gets
// `first_mode` (always readable by its owner) when given, else follows the umask.
Status write_store(const std::filesystem::path& dir, const StoreData& data,
                   std::optional<unsigned> first_mode = std::nullopt);

// Saving for the application: writes now, reporting a failure as one
// "could not save: {}" line on standard error and keeping it (failure()) until
// a later save succeeds.
class StoreSaver {
public:
    StoreSaver(std::filesystem::path dir, std::optional<SaveBlock> blocked = std::nullopt,
               bool blocked_reported = false);
    // The mode a first store gets (that of a damaged store moved aside at start-up).
    void set_first_mode(std::optional<unsigned> mode) { first_mode_ = mode; }

    const std::filesystem::path& dir() const { return dir_; }
    bool blocked() const { return blocked_.has_value(); }
    // Why saving is off, when it is.
    const std::optional<SaveBlock>& block() const { return blocked_; }

    // Why the last save failed, while saves fail.
    const std::optional<SaveFailure>& failure() const { return failure_; }

    // Writes at once; returns whether the store was written.
    bool save_now(const StoreData& data);

private:
    std::filesystem::path dir_;
    std::optional<SaveBlock> blocked_;
    bool blocked_reported_ = false;
    std::optional<unsigned> first_mode_;
    std::optional<SaveFailure> failure_;
};

// The lock that lets one korvid run per store: an flock on the state folder,
// released by the kernel when the process ends however it ends, and never
// inherited by the shells.
class StoreLock {
public:
    StoreLock() = default;
    ~StoreLock();
    StoreLock(StoreLock&& other) noexcept;
    StoreLock& operator=(StoreLock&& other) noexcept;
    bool held() const { return fd_ >= 0; }

    struct Outcome;
    // Takes the lock of `dir` (created when missing), trying for up to
    // `wait_ms` while another process holds it.
    static Outcome acquire(const std::filesystem::path& dir, int wait_ms = 0);

private:
    int fd_ = -1;
};

struct StoreLock::Outcome {
    enum Kind {
        Held,         // this process holds the lock
        Busy,         // another process holds it
        Unavailable,  // no lock can be taken here (no folder, no locks on this file system)
    } kind;
    Error why;
    StoreLock lock;
};

// The debounce: a task that runs `save` kSaveDelayMs from now on `context`'s
// thread unless it is replaced (store the new task over the old one), dropped,
// or `context` dies first. A burst of changes thus ends in one write.
Task debounced_save(QObject* context, std::function<void()> save);

}  // namespace korvid
