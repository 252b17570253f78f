/*
 * Keeps named files under one root folder so that a crash or a second running copy does not spoil
 * them. claim() proves the folder takes writes, locks it and clears away leftovers; a refusal
 * leaves a reason in savingOffReason_, which mayWrite() puts into the errors of later writes.
 * Paths are walked by openFolder() one part at a time from an open descriptor, refusing links, and
 * the caller then works on the last name relative to that folder. Whole-file saves go through a
 * temporary file and appends go straight to the file; both flush before BrowserStorage::save() is
 * asked to carry the folder over.
 */
#include "engine/store/DataFolder.h"

#include "engine/core/World.h"
#include "engine/store/BrowserStorage.h"
#include "engine/store/UniqueFd.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLockName = ".lock";
// Temporary files are "<name>.tmp-XXXXXX" (six letters or digits).
constexpr const char* kTempMark = ".tmp-";
// tempSuffix(), isOurTemporary() and the name length checks in claim() and prepareWrite() all
// count on this length, so they change together.
constexpr size_t kTempSuffix = 6;

// Uses a larger unit only when it divides exactly, so the limit in a message is never rounded:
// 1048576 gives "1 MiB", 1572864 gives "1536 KiB" and 1500 gives "1500 bytes".
std::string sizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return fmt::format("{} MiB", bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0) return fmt::format("{} KiB", bytes >> 10);
    return fmt::format("{} bytes", bytes);
}

// A symbolic link has no case of its own and would come out as "not a plain file", so callers
// whose mode comes from a stat that does not follow links test S_ISLNK first.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// O_NONBLOCK makes opening a pipe return at once, and O_NOCTTY keeps a terminal device from
// becoming the controlling terminal. O_NOFOLLOW is left out because readOutsideFile() may go
// through links; readFile() adds it.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Reads a regular file through an open that cannot block (a FIFO would wait
// for a writer) and a size check before and during the read. Takes `fd` over.
bool readRegularFd(int fd, std::string& out, std::string& error, size_t maxBytes) {
    // A negative `fd` is the caller's failed open, passed straight in so that errno still belongs
    // to it. ELOOP is how an open with O_NOFOLLOW reports a link.
    if (fd < 0) {
        error = errno == ELOOP ? "it is a symbolic link, not a regular file" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Asking the open descriptor rather than the path means the type and size belong to the very
    // file that is read, even if the name is given to another file meanwhile.
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = fmt::format("it is {}, not a regular file", kindOf(st.st_mode));
        ::close(fd);
        return false;
    }
    auto tooBig = [&] {
        error = fmt::format("it is larger than {}", sizeText(maxBytes));
        ::close(fd);
        return false;
    };
    // A file of exactly `maxBytes` passes. The check comes before the resize, so an oversized file
    // never costs its size in memory.
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return tooBig();
    std::string text;
    text.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    char extra[4096];
    // The size from fstat is only a first guess. If it said 10 bytes and the file has grown to 15,
    // the first read fills the string, the next puts 5 bytes into `extra`, which are appended, and
    // a read of 0 ends the loop.
    while (true) {
        // Read into the string while it has room, then probe for growth.
        char* dst = done < text.size() ? &text[done] : extra;
        size_t room = done < text.size() ? text.size() - done : sizeof extra;
        ssize_t n = ::read(fd, dst, room);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        if (dst == extra) {
            // Growth is held to the same limit, before the bytes are appended, so a file that
            // keeps growing cannot fill the memory.
            if (done + static_cast<size_t>(n) > maxBytes) return tooBig();
            text.append(extra, static_cast<size_t>(n));
        }
        done += static_cast<size_t>(n);
    }
    // Drops the unfilled tail when the file shrank after fstat: sized for 10 with 7 read, the text
    // ends up 7 long. `out` is assigned only after this, so a failed read leaves the caller's
    // string as it was.
    text.resize(done);
    ::close(fd);
    out = std::move(text);
    return true;
}

// write() may take only part of the bytes, so the loop goes on from where it stopped. On failure
// errno is left for the caller's message, and part of the bytes may already be in the file. Empty
// input succeeds without a write.
bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool readRegular(const std::string& path, std::string& out, std::string& error, size_t maxBytes) {
    return readRegularFd(::open(path.c_str(), kReadFlags), out, error, maxBytes);
}

// Whether `name` is there in the folder `dir`, as itself (a link is not followed).
bool present(int dir, const std::string& name) {
    struct stat st {};
    // A link whose target is gone still counts as present, so callers do not take its name for a
    // free one.
    return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Six letters or digits for a temporary file's name: different for every
// save of this process and, through the clock and the process id, of others.
std::string tempSuffix() {
    // Atomic, so that saves from two threads get different counts even at the same clock reading.
    static std::atomic<unsigned long long> counter{0};
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long long x = static_cast<unsigned long long>(
                               std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           (static_cast<unsigned long long>(::getpid()) << 32) ^
                           (++counter * 0x9E3779B97F4A7C15ull);
    // Spreads the differences in clock, process id and counter over the whole number, since the
    // digits taken below come from only part of it.
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    std::string s;
    for (size_t i = 0; i < kTempSuffix; ++i) {
        // Each step takes one base 62 digit: 26 capitals, 26 small letters and 10 numerals. Six of
        // them give about 57 billion suffixes, and the O_EXCL open in writeFileAtomic() catches a
        // clash and tries another.
        s += kLetters[x % 62];
        x /= 62;
    }
    return s;
}

// Goes by the mark's place and the length alone: "scores.txt.tmp-a1B2c3" has the mark at 10, and
// 10 + 5 + 6 is its whole length of 21. The six characters themselves are not checked, so no data
// file may be given a name of this shape: claim() would delete it and listFiles() would hide it.
bool isOurTemporary(const std::string& name) {
    auto mark = name.rfind(kTempMark);
    return mark != std::string::npos && mark > 0 &&
           name.size() == mark + std::strlen(kTempMark) + kTempSuffix;
}

} // namespace

DataFolder::~DataFolder() {
    if (lockFd_ >= 0) ::close(lockFd_); // closing drops the lock
}

std::string DataFolder::defaultRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME counts; a relative or empty one falls through to HOME. With
    // "/data" the result is "/data/quorvane"; with neither variable usable the folder is relative
    // to the working directory.
    if (xdg && *xdg == '/') return std::string(xdg) + "/quorvane";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/quorvane";
    return "./quorvane-data";
}

// An empty result means the path is refused, and callers test for that. The check is on the text
// alone: any ".." part is refused, even in "a/../b", while a name such as "a..b" is fine. Links
// are dealt with in openFolder(), so the result serves for checks and messages, not for opening
// files.
std::string DataFolder::pathOf(std::string_view relative) const {
    fs::path rel(relative);
    if (relative.empty() || rel.is_absolute()) return {};
    for (const auto& part : rel)
        if (part == "..") return {};
    return (fs::path(root_) / rel).string();
}

// With `whole` false the last part is handed back in `name` unopened: "a/b/c.txt" opens "a/b" and
// gives "c.txt". With `whole` true every part is a folder to open, and an empty path means the
// data folder itself. On success the caller owns `dirFd` and must close it; on failure it is -1.
bool DataFolder::openFolder(std::string_view relative, bool create, bool whole, int& dirFd,
                            std::string& name, std::string& error) const {
    dirFd = -1;
    name.clear();
    if (!relative.empty() && pathOf(relative).empty()) {
        error = fmt::format("'{}' is not a path inside the data folder", relative);
        return false;
    }
    // Empty parts and "." are dropped, so "a/./b/" is walked as "a" and "b", and a trailing slash
    // does not produce an empty file name.
    std::vector<std::string> parts;
    for (const auto& part : fs::path(relative))
        if (!part.empty() && part != ".") parts.push_back(part.string());
    if (!whole) {
        if (parts.empty()) {
            error = fmt::format("'{}' names no file in the data folder", relative);
            return false;
        }
        name = parts.back();
        parts.pop_back();
    }
    // The data folder itself is where the player or --data-dir says, links and
    // all; nothing inside it is reached through a link.
    UniqueFd dir(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir && create && errno == ENOENT) {
        std::error_code ec;
        fs::create_directories(root_, ec);
        dir.reset(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!dir) {
        error = fmt::format("cannot open the data folder {}: {}", root_, std::strerror(errno));
        return false;
    }
    std::string walked;
    for (const std::string& part : parts) {
        walked += walked.empty() ? part : "/" + part;
        // Each step opens one name relative to the folder already held. O_NOFOLLOW covers only the
        // last part of a path, so opening the joined path at once would follow links in the middle
        // of it.
        int next =
            ::openat(dir.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            // EEXIST is no failure: something else may have made the folder since the open above,
            // and the second open decides whether it is usable.
            if (::mkdirat(dir.get(), part.c_str(), 0755) != 0 && errno != EEXIST) {
                error = fmt::format("cannot create folder {}: {}", pathOf(walked),
                                    std::strerror(errno));
                return false;
            }
            next =
                ::openat(dir.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            // Kept because the fstatat below may change errno. That call is needed since the
            // failed open can give ENOTDIR for a link as well as for a plain file, and the two get
            // different messages.
            int why = errno;
            struct stat st {};
            if (::fstatat(dir.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode)) {
                error = fmt::format("the folder {} is a symbolic link: nothing is read from or "
                                    "saved there",
                                    pathOf(walked));
                // The insert succeeds only the first time for a path, so a link that is met on
                // every save is logged once, while each caller still gets the error.
                if (world_ && refusedLinks_.insert(walked).second) world_->log().warning(error);
            } else {
                error = fmt::format("cannot open folder {}: {}", pathOf(walked),
                                    why == ENOTDIR ? "it is not a folder" : std::strerror(why));
            }
            return false;
        }
        dir.reset(next);
    }
    dirFd = dir.release();
    return true;
}

// The order matters: make the folder, prove it takes writes, take the lock, then clean up. Once
// the lock is held, further calls return Ready at once; after a refusal lockFd_ is still unset, so
// a later call runs every step again.
DataFolder::Claim DataFolder::claim(std::string& error) {
    if (lockFd_ >= 0) return Claim::Ready;
    auto unusable = [&](const std::string& why) {
        error = fmt::format("the data folder {} cannot be used: {}", root_, why);
        savingOffReason_ = fmt::format("the data folder {} cannot be used ({})", root_, why);
        claimed_ = Claim::Unusable;
        return Claim::Unusable;
    };
    std::error_code ec;
    fs::create_directories(root_, ec);
    if (ec) return unusable(ec.message());
    UniqueFd dir(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return unusable(errno == ENOTDIR ? "it is not a folder" : std::strerror(errno));
    // Prove a file can be made, written and removed there, under a name as
    // long as the longest the game writes (with its temporary suffix).
    std::string probe = ".probe";
    // Pads the probe so that its parts, 6 characters of ".probe", the p's, 5 of the mark and 6 of
    // the suffix, add up to exactly kLongestName. prepareWrite() relies on this when it refuses
    // longer names. The temporary ending also means a probe left by a crash is swept up by a later
    // claim.
    probe += std::string(kLongestName - probe.size() - std::strlen(kTempMark) - kTempSuffix, 'p');
    probe += kTempMark + tempSuffix();
    int pfd = ::openat(dir.get(), probe.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (pfd < 0) return unusable(std::strerror(errno));
    // The fsync is part of the proof, since some write errors, such as a full disk, may show only
    // when the data is flushed.
    bool wrote = writeAll(pfd, "probe\n") && ::fsync(pfd) == 0;
    // Saved before the close and unlink, either of which may overwrite it.
    int writeErrno = errno;
    ::close(pfd);
    ::unlinkat(dir.get(), probe.c_str(), 0);
    if (!wrote) return unusable(std::strerror(writeErrno));

    // The file stays in the folder after the lock is dropped; it is the lock on it that counts,
    // not its presence.
    int fd = ::openat(dir.get(), kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return unusable(errno == ELOOP
                            ? fmt::format("its lock file {} is a symbolic link", kLockName)
                            : std::strerror(errno));
#ifndef __EMSCRIPTEN__
    // LOCK_NB gives EWOULDBLOCK instead of waiting for the other holder. The system drops the lock
    // when the process ends, however it ends, so a crash leaves nothing to clear by hand.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int why = errno;
        ::close(fd);
        if (why != EWOULDBLOCK) return unusable(std::strerror(why));
        error = fmt::format("another copy of the game is using the data folder {}", root_);
        savingOffReason_ = error;
        claimed_ = Claim::InUse;
        return Claim::InUse;
    }
#else
    // The page's own lock stands in for flock here. Its outcome is known only once
    // BrowserStorage::load() has called `ready`, so claim() must come after that.
    if (BrowserStorage::heldByAnotherPage()) {
        ::close(fd);
        error = fmt::format("another copy of the game, in another tab, is using the data folder {}",
                            root_);
        savingOffReason_ = error;
        claimed_ = Claim::InUse;
        return Claim::InUse;
    }
#endif
    lockFd_ = fd;
    // An earlier refused claim may have left a reason here.
    savingOffReason_.clear();
    claimed_ = Claim::Ready;
    // Runs only with the lock held; before that, a temporary file could be a save another copy is
    // in the middle of.
    removeStaleTemporaries(dir.get());
    return Claim::Ready;
}

void DataFolder::removeStaleTemporaries(int rootFd) const {
    // Only the lock's holder writes here, so every temporary file left is a
    // save that was cut short. The folder itself and its direct sub-folders
    // (not through links).
    auto sweep = [](int folderFd, bool intoFolders, auto& self) -> void {
        // fdopendir takes its descriptor over and closedir closes it, so it gets a duplicate;
        // `folderFd` is still needed for the unlinks and belongs to the caller.
        int own = ::dup(folderFd);
        if (own < 0) return;
        DIR* d = ::fdopendir(own);
        if (!d) {
            ::close(own);
            return;
        }
        // Names are gathered first and acted on after closedir, so the folder does not change
        // while it is being read.
        std::vector<std::string> temporaries, folders;
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st {};
            if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            // Only regular files are removed; a folder or link that happens to have such a name
            // stays.
            if (S_ISREG(st.st_mode) && isOurTemporary(name)) temporaries.push_back(name);
            if (S_ISDIR(st.st_mode) && intoFolders) folders.push_back(name);
        }
        ::closedir(d);
        for (const std::string& t : temporaries)
            ::unlinkat(folderFd, t.c_str(), 0);
        for (const std::string& f : folders) {
            UniqueFd sub(
                ::openat(folderFd, f.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            // Passing false stops the walk one level down. The lambda is handed to itself because
            // it cannot name itself in its own body.
            if (sub) self(sub.get(), false, self);
        }
    };
    sweep(rootFd, true, sweep);
}

bool DataFolder::mayWrite(std::string& error) const {
    if (!savingOff()) return true;
    error = fmt::format("saving is off: {}", savingOffReason_);
    return false;
}

bool DataFolder::exists(std::string_view relative) const {
    int dirFd = -1;
    std::string name, error;
    // A path that is refused or cannot be opened counts as not there, and the reason is dropped. A
    // folder or a link at the name counts as existing.
    if (!openFolder(relative, false, false, dirFd, name, error)) return false;
    UniqueFd dir(dirFd);
    return present(dir.get(), name);
}

// Takes the path as given, links included, with none of the data folder's path rules; the regular
// file and size checks still apply.
bool DataFolder::readOutsideFile(const std::string& path, std::string& out, std::string& error,
                                 std::size_t maxBytes) {
    return readRegular(path, out, error, maxBytes);
}

// Does not ask mayWrite(), so reading goes on working while saving is off.
bool DataFolder::readFile(std::string_view relative, std::string& out, std::string& error,
                          std::size_t maxBytes) const {
    int dirFd = -1;
    std::string name;
    if (!openFolder(relative, false, false, dirFd, name, error)) return false;
    UniqueFd dir(dirFd);
    std::string why;
    // openFolder() has refused links among the folders; O_NOFOLLOW here does the same for the file
    // itself.
    if (!readRegularFd(::openat(dir.get(), name.c_str(), kReadFlags | O_NOFOLLOW), out, why,
                       maxBytes)) {
        error = fmt::format("cannot read {}: {}", pathOf(relative), why);
        return false;
    }
    return true;
}

bool DataFolder::ensureFolder(std::string_view relative, std::string& error) const {
    // When writes are discarded this reports success before anything touches the disk, so the
    // caller carries on as if the folder had been made.
    if (writesDiscarded_) return true;
    if (!mayWrite(error)) return false;
    int dirFd = -1;
    std::string name;
    if (!openFolder(relative, true, true, dirFd, name, error)) return false;
    ::close(dirFd);
    return true;
}

// The shared first step of the writers, with three outcomes: false with an error, true with `dir`
// open, or true with `dir` empty, which means the write is to be dropped. Callers must test `dir`
// before using it.
bool DataFolder::prepareWrite(std::string_view relative, UniqueFd& dir, std::string& name,
                              std::string& error) const {
    dir.reset();
    // Comes before the discard test, so a bad path fails the same way whether or not writes are
    // discarded.
    if (pathOf(relative).empty()) {
        error = fmt::format("'{}' is not a path inside the data folder", relative);
        return false;
    }
    if (writesDiscarded_) return true; // a replay: the caller writes nothing
    if (!mayWrite(error)) return false;
    int dirFd = -1;
    if (!openFolder(relative, true, false, dirFd, name, error)) return false;
    // The temporary name is 11 characters longer than the final one, so the longest name accepted
    // is kLongestName - 11. Checking here gives a clear message instead of a failed open later.
    if (name.size() + std::strlen(kTempMark) + kTempSuffix > kLongestName) {
        ::close(dirFd);
        error = fmt::format("cannot write {}: the name is longer than the {} characters the data "
                            "folder was proved to take",
                            pathOf(relative), kLongestName);
        return false;
    }
    dir.reset(dirFd);
    return true;
}

// Writes everything to a temporary file in the same folder, flushes it and only then gives it the
// real name, so a reader finds either the old content or the whole new one.
bool DataFolder::writeFileAtomic(std::string_view relative, std::string_view bytes,
                                 std::string& error, Replace replace, Access access) const {
    UniqueFd dir;
    std::string name;
    if (!prepareWrite(relative, dir, name, error)) return false;
    if (!dir) return true;
    const std::string p = pathOf(relative);
    std::string tmp;
    UniqueFd file;
    // Only a name clash is worth another suffix; any other error would come back the same, so the
    // loop stops and errno goes into the message.
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        tmp = name + kTempMark + tempSuffix();
        file.reset(::openat(dir.get(), tmp.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!file && errno != EEXIST) break;
    }
    if (!file) {
        error = fmt::format("cannot write a temporary file for {}: {}", p, std::strerror(errno));
        return false;
    }
    // The message is built first, because closing and unlinking may change errno.
    auto failed = [&](const char* what) {
        error =
            fmt::format("cannot {} the temporary file for {}: {}", what, p, std::strerror(errno));
        file.reset();
        ::unlinkat(dir.get(), tmp.c_str(), 0);
        return false;
    };
    // The mode given to open is cut down by the process's umask; fchmod sets it exactly, and does
    // so before any content is written.
    if (::fchmod(file.get(), access == Access::Owner ? 0600 : 0644) != 0)
        return failed("set the mode of");
    if (!writeAll(file.get(), bytes)) return failed("write");
    // Must come before the rename: otherwise a crash could leave the real name pointing at data
    // that never reached the disk.
    if (::fsync(file.get()) != 0) return failed("flush");
    file.reset();
    if (replace == Replace::No) {
        // The name must be new: a file or a link already there is left alone.
        bool taken = present(dir.get(), name);
#ifndef __EMSCRIPTEN__
        // A link is made only where nothing is, atomically; no link is followed.
        if (!taken && ::linkat(dir.get(), tmp.c_str(), dir.get(), name.c_str(), 0) != 0) {
            // Something took the name between the check and the link; that is reported like a name
            // that was taken from the start.
            taken = errno == EEXIST;
            if (!taken) {
                error = fmt::format("cannot save {}: {}", p, std::strerror(errno));
                ::unlinkat(dir.get(), tmp.c_str(), 0);
                return false;
            }
        }
        ::unlinkat(dir.get(), tmp.c_str(), 0);
#else
        if (!taken && ::renameat(dir.get(), tmp.c_str(), dir.get(), name.c_str()) != 0) {
            error = fmt::format("cannot save {}: {}", p, std::strerror(errno));
            ::unlinkat(dir.get(), tmp.c_str(), 0);
            return false;
        }
        if (taken) ::unlinkat(dir.get(), tmp.c_str(), 0);
#endif
        if (taken) {
            error = fmt::format("cannot save {}: there is a file of that name already", p);
            // Set last, after calls that may have changed errno, so a caller can tell a taken name
            // from other failures.
            errno = EEXIST;
            return false;
        }
    } else if (::renameat(dir.get(), tmp.c_str(), dir.get(), name.c_str()) != 0) {
        error = fmt::format("cannot replace {}: {}", p, std::strerror(errno));
        ::unlinkat(dir.get(), tmp.c_str(), 0);
        return false;
    }
    // Make the rename itself durable.
    ::fsync(dir.get());
    BrowserStorage::save();
    return true;
}

bool DataFolder::appendFile(std::string_view relative, std::string_view bytes,
                            std::size_t rotateAtBytes, std::string& error) const {
    UniqueFd dir;
    std::string name;
    if (!prepareWrite(relative, dir, name, error)) return false;
    if (!dir) return true;
    const std::string p = pathOf(relative);
    struct stat st {};
    if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode)) {
            error = fmt::format("cannot append to {}: it is {}, not a regular file", p,
                                S_ISLNK(st.st_mode) ? "a symbolic link" : kindOf(st.st_mode));
            return false;
        }
        // With a limit of 1000 and 900 bytes in the file, adding 100 stays and adding 150 rotates
        // first. An empty file is not rotated, so a chunk larger than the limit is still written,
        // to a file of its own.
        if (st.st_size > 0 &&
            static_cast<unsigned long long>(st.st_size) + bytes.size() > rotateAtBytes) {
            // One older file is kept: the rename replaces any earlier ".1".
            std::string older = name + ".1";
            if (::renameat(dir.get(), name.c_str(), dir.get(), older.c_str()) != 0) {
                error = fmt::format("cannot rotate {}: {}", p, std::strerror(errno));
                return false;
            }
            ::fsync(dir.get());
        }
    }
    // Opened for reading too, because the last byte is looked at below.
    UniqueFd file(::openat(dir.get(), name.c_str(),
                           O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!file) {
        error = fmt::format("cannot append to {}: {}", p, std::strerror(errno));
        return false;
    }
    std::string chunk;
    off_t size = ::lseek(file.get(), 0, SEEK_END);
    char last = '\n';
    // If that byte cannot be read, the file is treated as ending in a newline and nothing is
    // added.
    if (size > 0 && ::pread(file.get(), &last, 1, size - 1) != 1) last = '\n';
    // Ends a line that an earlier append left cut short, so the new text starts on its own: "abc"
    // followed by "def\n" becomes "abc\ndef\n".
    if (last != '\n') chunk += '\n';
    chunk.append(bytes.data(), bytes.size());
    // One write: a crash keeps every earlier line whole.
    bool ok = writeAll(file.get(), chunk) && ::fsync(file.get()) == 0;
    if (!ok) error = fmt::format("cannot append to {}: {}", p, std::strerror(errno));
    file.reset();
    // A file that was empty may have just been created, and its entry in the folder needs a flush
    // of its own.
    if (ok && size <= 0) ::fsync(dir.get());
    if (ok) BrowserStorage::save();
    return ok;
}

bool DataFolder::listFiles(std::string_view folder, std::vector<std::string>& names,
                           std::string& error) const {
    names.clear();
    // An empty path is refused here as well, so the data folder itself cannot be listed, only
    // folders inside it.
    if (pathOf(folder).empty()) {
        error = fmt::format("'{}' is not a path inside the data folder", folder);
        return false;
    }
    int parentFd = -1;
    std::string name;
    if (!openFolder(folder, false, false, parentFd, name, error)) return !exists(folder);
    UniqueFd parent(parentFd);
    struct stat st {};
    if (::fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // A folder that was never made is an empty list, not an error.
        if (errno == ENOENT) return true;
        error = fmt::format("cannot list {}: {}", pathOf(folder), std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = fmt::format("cannot list {}: it is {}", pathOf(folder),
                            S_ISLNK(st.st_mode) ? "a symbolic link" : kindOf(st.st_mode));
        return false;
    }
    // Refuses links again, since the entry may have changed after the check above.
    int own = ::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* d = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!d) {
        if (own >= 0) ::close(own);
        error = fmt::format("cannot list {}: {}", pathOf(folder), std::strerror(errno));
        return false;
    }
    while (dirent* e = ::readdir(d)) {
        std::string entry = e->d_name;
        // Skips saves still in progress or cut short, which are not data files yet.
        if (entry == "." || entry == ".." || isOurTemporary(entry)) continue;
        struct stat es {};
        if (::fstatat(::dirfd(d), entry.c_str(), &es, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(es.st_mode))
            names.push_back(entry);
    }
    ::closedir(d);
    // readdir gives no particular order; sorting makes the result the same on each run.
    std::sort(names.begin(), names.end());
    return true;
}

bool DataFolder::removeFile(std::string_view relative, std::string& error) const {
    if (writesDiscarded_) return true;
    if (!mayWrite(error)) return false;
    int dirFd = -1;
    std::string name;
    if (!openFolder(relative, false, false, dirFd, name, error)) return !exists(relative);
    UniqueFd dir(dirFd);
    // A file that is already gone counts as removed, so removing twice does no harm. A link at the
    // name is itself removed, not its target.
    if (::unlinkat(dir.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
        error = fmt::format("cannot remove {}: {}", pathOf(relative), std::strerror(errno));
        return false;
    }
    ::fsync(dir.get());
    BrowserStorage::save();
    return true;
}

bool DataFolder::moveFile(std::string_view from, std::string_view to, std::string& error) const {
    UniqueFd toDir;
    std::string toName;
    // The destination is prepared first, which creates its missing folders; they stay even if the
    // source then turns out not to open.
    if (!prepareWrite(to, toDir, toName, error)) return false;
    if (!toDir) return true;
    int fromFd = -1;
    std::string fromName;
    if (!openFolder(from, false, false, fromFd, fromName, error)) return false;
    UniqueFd fromDir(fromFd);
    // renameat would silently replace a file at the destination, so a taken name is refused
    // beforehand.
    if (present(toDir.get(), toName)) {
        error = fmt::format("cannot move {} to {}: there is a file of that name already",
                            pathOf(from), pathOf(to));
        return false;
    }
    if (::renameat(fromDir.get(), fromName.c_str(), toDir.get(), toName.c_str()) != 0) {
        error =
            fmt::format("cannot move {} to {}: {}", pathOf(from), pathOf(to), std::strerror(errno));
        return false;
    }
    ::fsync(toDir.get());
    ::fsync(fromDir.get());
    BrowserStorage::save();
    return true;
}

bool DataFolder::moveAside(std::string_view relative, std::string& newRelative,
                           std::string& error) const {
    if (writesDiscarded_) {
        // Nothing is moved when writes are discarded, so the caller gets back the name the file
        // still has.
        newRelative = std::string(relative);
        return true;
    }
    if (!mayWrite(error)) return false;
    int dirFd = -1;
    std::string name;
    if (!openFolder(relative, false, false, dirFd, name, error)) return false;
    UniqueFd dir(dirFd);
    const std::string p = pathOf(relative);
    // Takes the first free number, so earlier damaged copies are kept: with "scores.txt.damaged-1"
    // there, the next is "scores.txt.damaged-2". The numbers run to 9999.
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = fmt::format("{}.damaged-{}", name, n);
        if (present(dir.get(), candidate)) continue;
        if (::renameat(dir.get(), name.c_str(), dir.get(), candidate.c_str()) != 0) {
            error = fmt::format("cannot move {} aside: {}", p, std::strerror(errno));
            return false;
        }
        // Built from `relative`, not `name`, so the sub-folder is kept: "a/b.txt" gives
        // "a/b.txt.damaged-1".
        newRelative = fmt::format("{}.damaged-{}", relative, n);
        BrowserStorage::save();
        return true;
    }
    error = fmt::format("too many damaged copies of {}", p);
    return false;
}

} // namespace qv
