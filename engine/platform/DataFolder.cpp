/*
 * Keeps files under one root folder, addressed by relative names that pathOf() checks and joins to
 * the root. An empty result from it means the name was refused, which the callers turn into false,
 * mostly with a message in `error`. Writing goes through a temporary file that is renamed over the
 * target, so a failure midway leaves the old content in place. Both writeFileAtomic() and
 * moveAside() end a success with BrowserStorage::save().
 */
#include "engine/platform/DataFolder.h"

#include "engine/platform/BrowserStorage.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace fs = std::filesystem;

std::string DataFolder::defaultRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is passed over in favour of HOME; with neither usable, the
    // data lands under the current directory.
    if (xdg && *xdg == '/') return std::string(xdg) + "/quorvane";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/quorvane";
    return "./quorvane-data";
}

// Absolute names are refused because joining one with `/` would discard the root. The check reads
// the name alone: "a/../b" is refused although it would stay inside, while "a..b" passes, since
// only a whole ".." part counts.
std::string DataFolder::pathOf(std::string_view relative) const {
    fs::path rel(relative);
    if (relative.empty() || rel.is_absolute()) return {};
    for (const auto& part : rel)
        if (part == "..") return {};
    return (fs::path(root_) / rel).string();
}

bool DataFolder::exists(std::string_view relative) const {
    std::string p = pathOf(relative);
    std::error_code ec;
    // The error_code overload does not throw; a failed lookup counts as absent.
    return !p.empty() && fs::exists(p, ec);
}

bool DataFolder::readFile(std::string_view relative, std::string& out, std::string& error) const {
    std::string p = pathOf(relative);
    if (p.empty()) {
        error = fmt::format("'{}' is not a path inside the data folder", relative);
        return false;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        error = fmt::format("cannot open {}: {}", p, std::strerror(errno));
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // Tests the input stream and not `ss`: copying an empty file sets the fail bit on `ss`, yet it
    // is a good read that gives an empty string. `out` is assigned only after this, so a failure
    // leaves it as it was.
    if (in.bad()) {
        error = fmt::format("cannot read {}", p);
        return false;
    }
    out = ss.str();
    return true;
}

bool DataFolder::ensureFolder(std::string_view relative, std::string& error) const {
    // An empty name stands for the root here, though pathOf() refuses it.
    std::string p = relative.empty() ? root_ : pathOf(relative);
    if (p.empty()) {
        error = fmt::format("'{}' is not a path inside the data folder", relative);
        return false;
    }
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec) {
        error = fmt::format("cannot create folder {}: {}", p, ec.message());
        return false;
    }
    return true;
}

bool DataFolder::writeFileAtomic(std::string_view relative, std::string_view bytes,
                                 std::string& error) const {
    std::string p = pathOf(relative);
    if (p.empty()) {
        error = fmt::format("'{}' is not a path inside the data folder", relative);
        return false;
    }
    std::error_code ec;
    fs::create_directories(fs::path(p).parent_path(), ec);
    if (ec) {
        error = fmt::format("cannot create folder for {}: {}", p, ec.message());
        return false;
    }
    // Beside the target, so the rename stays within one file system. O_TRUNC clears whatever an
    // interrupted write left under this name.
    std::string tmp = p + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = fmt::format("cannot write {}: {}", tmp, std::strerror(errno));
        return false;
    }
    size_t done = 0;
    // write() may take only part: if 4096 of 10000 bytes go out, the next turn offers the
    // remaining 5904 from there. Empty input skips the loop and yields an empty file.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = fmt::format("cannot write {}: {}", tmp, std::strerror(errno));
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Must come before the rename; otherwise a crash could leave the final name on content that
    // never reached the disk.
    if (::fsync(fd) != 0) {
        error = fmt::format("cannot flush {}: {}", tmp, std::strerror(errno));
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    ::close(fd);
    if (std::rename(tmp.c_str(), p.c_str()) != 0) {
        error = fmt::format("cannot replace {}: {}", p, std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(fs::path(p).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is no failure, as the new file is already in place by now.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    BrowserStorage::save();
    return true;
}

bool DataFolder::moveAside(std::string_view relative, std::string& newRelative,
                           std::string& error) const {
    std::string p = pathOf(relative);
    if (p.empty()) {
        error = fmt::format("'{}' is not a path inside the data folder", relative);
        return false;
    }
    // Takes the first free number: with ".damaged-1" and ".damaged-2" present the file becomes
    // ".damaged-3". Taken names are skipped because rename() would replace an earlier copy. A
    // missing source file fails at the rename, and `newRelative` is set only on success.
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = fmt::format("{}.damaged-{}", relative, n);
        std::string cp = pathOf(candidate);
        std::error_code ec;
        if (fs::exists(cp, ec)) continue;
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
