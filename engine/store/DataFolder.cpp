#include "engine/store/DataFolder.h"

#include "engine/store/BrowserStorage.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLockName = ".lock";
// Temporary files are "<name>.tmp-XXXXXX" (mkstemp fills in the six characters).
constexpr const char* kTempMark = ".tmp-";
constexpr size_t kTempSuffix = 6;

std::string sizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return fmt::format("{} MiB", bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0) return fmt::format("{} KiB", bytes >> 10);
    return fmt::format("{} bytes", bytes);
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// Reads a regular file through an open that cannot block (a FIFO would wait
// for a writer) and a size check before and during the read.
bool readRegular(const std::string& path, std::string& out, std::string& error, size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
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
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return tooBig();
    std::string text;
    text.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    char extra[4096];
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
            if (done + static_cast<size_t>(n) > maxBytes) return tooBig();
            text.append(extra, static_cast<size_t>(n));
        }
        done += static_cast<size_t>(n);
    }
    text.resize(done);
    ::close(fd);
    out = std::move(text);
    return true;
}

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

void syncFolderOf(const std::string& path) {
    int dfd = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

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
    if (xdg && *xdg == '/') return std::string(xdg) + "/quorvane";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/quorvane";
    return "./quorvane-data";
}

std::string DataFolder::pathOf(std::string_view relative) const {
    fs::path rel(relative);
    if (relative.empty() || rel.is_absolute()) return {};
    for (const auto& part : rel)
        if (part == "..") return {};
    return (fs::path(root_) / rel).string();
}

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
    if (!fs::is_directory(root_, ec)) return unusable("it is not a folder");
    // Prove a file can be made, written and removed there.
    std::string probe = (fs::path(root_) / ".probe.tmp-XXXXXX").string();
    int pfd = ::mkstemp(probe.data());
    if (pfd < 0) return unusable(std::strerror(errno));
    bool wrote = writeAll(pfd, "probe\n") && ::fsync(pfd) == 0;
    int writeErrno = errno;
    ::close(pfd);
    ::unlink(probe.c_str());
    if (!wrote) return unusable(std::strerror(writeErrno));

    std::string lockPath = (fs::path(root_) / kLockName).string();
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return unusable(std::strerror(errno));
#ifndef __EMSCRIPTEN__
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
    savingOffReason_.clear();
    claimed_ = Claim::Ready;
    removeStaleTemporaries();
    return Claim::Ready;
}

void DataFolder::removeStaleTemporaries() const {
    // Only the lock's holder writes here, so every temporary file left is a
    // save that was cut short. The folder itself and its direct sub-folders.
    std::error_code ec;
    auto sweep = [](const fs::path& folder) {
        std::error_code e;
        for (fs::directory_iterator it(folder, e), end; !e && it != end; it.increment(e))
            if (it->is_regular_file(e) && isOurTemporary(it->path().filename().string()))
                fs::remove(it->path(), e);
    };
    sweep(root_);
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec)) sweep(it->path());
}

bool DataFolder::mayWrite(std::string& error) const {
    if (!savingOff()) return true;
    error = fmt::format("saving is off: {}", savingOffReason_);
    return false;
}

bool DataFolder::exists(std::string_view relative) const {
    std::string p = pathOf(relative);
    std::error_code ec;
    return !p.empty() && fs::exists(p, ec);
}

bool DataFolder::readOutsideFile(const std::string& path, std::string& out, std::string& error,
                                 std::size_t maxBytes) {
    return readRegular(path, out, error, maxBytes);
}

bool DataFolder::readFile(std::string_view relative, std::string& out, std::string& error,
                          std::size_t maxBytes) const {
    std::string p = pathOf(relative);
    if (p.empty()) {
        error = fmt::format("'{}' is not a path inside the data folder", relative);
        return false;
    }
    std::string why;
    if (!readRegular(p, out, why, maxBytes)) {
        error = fmt::format("cannot read {}: {}", p, why);
        return false;
    }
    return true;
}

bool DataFolder::ensureFolder(std::string_view relative, std::string& error) const {
    if (writesDiscarded_) return true;
    std::string p = relative.empty() ? root_ : pathOf(relative);
    if (p.empty()) {
        error = fmt::format("'{}' is not a path inside the data folder", relative);
        return false;
    }
    if (!mayWrite(error)) return false;
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec) {
        error = fmt::format("cannot create folder {}: {}", p, ec.message());
        return false;
    }
    return true;
}

bool DataFolder::prepareWrite(std::string_view relative, std::string& path,
                              std::string& error) const {
    path = pathOf(relative);
    if (path.empty()) {
        error = fmt::format("'{}' is not a path inside the data folder", relative);
        return false;
    }
    if (writesDiscarded_) {
        path.clear(); // a replay: the caller writes nothing
        return true;
    }
    if (!mayWrite(error)) return false;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec) {
        error = fmt::format("cannot create folder for {}: {}", path, ec.message());
        return false;
    }
    return true;
}

bool DataFolder::writeFileAtomic(std::string_view relative, std::string_view bytes,
                                 std::string& error) const {
    std::string p;
    if (!prepareWrite(relative, p, error)) return false;
    if (p.empty()) return true;
    std::string tmp = p + kTempMark + std::string(kTempSuffix, 'X');
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = fmt::format("cannot write a temporary file for {}: {}", p, std::strerror(errno));
        return false;
    }
    auto failed = [&](const char* what) {
        error = fmt::format("cannot {} {}: {}", what, tmp, std::strerror(errno));
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    if (::fchmod(fd, 0644) != 0) return failed("set the mode of");
    if (!writeAll(fd, bytes)) return failed("write");
    if (::fsync(fd) != 0) return failed("flush");
    ::close(fd);
    if (std::rename(tmp.c_str(), p.c_str()) != 0) {
        error = fmt::format("cannot replace {}: {}", p, std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    syncFolderOf(p);
    BrowserStorage::save();
    return true;
}

bool DataFolder::appendFile(std::string_view relative, std::string_view bytes,
                            std::size_t rotateAtBytes, std::string& error) const {
    std::string p;
    if (!prepareWrite(relative, p, error)) return false;
    if (p.empty()) return true;
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            error = fmt::format("cannot append to {}: it is {}, not a regular file", p,
                                kindOf(st.st_mode));
            return false;
        }
        if (st.st_size > 0 &&
            static_cast<unsigned long long>(st.st_size) + bytes.size() > rotateAtBytes) {
            std::string older = p + ".1";
            if (std::rename(p.c_str(), older.c_str()) != 0) {
                error = fmt::format("cannot rotate {}: {}", p, std::strerror(errno));
                return false;
            }
            syncFolderOf(p);
        }
    }
    int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = fmt::format("cannot append to {}: {}", p, std::strerror(errno));
        return false;
    }
    std::string chunk;
    off_t size = ::lseek(fd, 0, SEEK_END);
    char last = '\n';
    if (size > 0 && ::pread(fd, &last, 1, size - 1) != 1) last = '\n';
    if (last != '\n') chunk += '\n';
    chunk.append(bytes.data(), bytes.size());
    // One write: a crash keeps every earlier line whole.
    bool ok = writeAll(fd, chunk) && ::fsync(fd) == 0;
    if (!ok) error = fmt::format("cannot append to {}: {}", p, std::strerror(errno));
    ::close(fd);
    if (ok && size <= 0) syncFolderOf(p);
    if (ok) BrowserStorage::save();
    return ok;
}

bool DataFolder::moveAside(std::string_view relative, std::string& newRelative,
                           std::string& error) const {
    if (writesDiscarded_) {
        newRelative = std::string(relative);
        return true;
    }
    std::string p = pathOf(relative);
    if (p.empty()) {
        error = fmt::format("'{}' is not a path inside the data folder", relative);
        return false;
    }
    if (!mayWrite(error)) return false;
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = fmt::format("{}.damaged-{}", relative, n);
        std::string cp = pathOf(candidate);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(cp, ec))) continue;
        if (std::rename(p.c_str(), cp.c_str()) != 0) {
            error = fmt::format("cannot move {} aside: {}", p, std::strerror(errno));
            return false;
        }
        newRelative = candidate;
        BrowserStorage::save();
        return true;
    }
    error = fmt::format("too many damaged copies of {}", p);
    return false;
}

} // namespace qv
