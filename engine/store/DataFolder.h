#pragma once
// The application's data folder (records, screenshots, event files):
// $XDG_DATA_HOME/quorvane, else ~/.local/share/quorvane, or what --data-dir
// sets. Every file the game keeps goes through here, by a path relative to
// the folder; a path that would leave the folder is refused. In a browser
// the folder lives in IndexedDB (BrowserStorage), saved after every write.
//
// Only one copy of the game writes to a folder: claim() takes an advisory lock
// on it, held as long as this object lives. A copy that cannot take it, or
// whose folder cannot be used, runs with saving off: every write, move and
// folder creation is refused with "saving is off", and nothing of the other
// copy's files is touched. Reads still work.
//
// Nothing the game writes lands outside the folder: every file and
// sub-folder is opened relative to the folder's own descriptor, and no
// symbolic link inside it is followed. A sub-folder that is a link is
// refused, with one warning, and nothing is read from or saved there; a file
// that is a link is not read, and a save replaces the link itself.
//
// Files from outside the folder (stage files, input scripts, replays) are
// read with readOutsideFile, under the same rules as the folder's own files:
// regular files only, and no more than a cap.
#include "engine/core/WorldSystem.h"

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class UniqueFd;
class World;

class DataFolder final : public WorldSystem {
public:
    // What a read takes at most unless the caller says otherwise.
    static constexpr std::size_t kDefaultMaxBytes = 16u << 20;

    // The longest file name the game writes in the folder, its temporary
    // suffix included: claim() proves that a name this long can be made, and
    // a save under a longer one is refused.
    static constexpr std::size_t kLongestName = 96;

    explicit DataFolder(World& world) : root_(defaultRoot()), world_(&world) {}
    ~DataFolder() override;
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    static std::string defaultRoot();

    void setRoot(std::string root) { root_ = std::move(root); }
    const std::string& root() const { return root_; }

    // Watching or checking a replay must leave the player's folder as it was:
    // with writes discarded, files are still read, while writes, folders and
    // moves aside report success and touch nothing.
    void setWritesDiscarded(bool discarded) { writesDiscarded_ = discarded; }
    bool writesDiscarded() const { return writesDiscarded_; }

    // Absolute path of a relative one; empty if `relative` is absolute or climbs out ("..").
    std::string pathOf(std::string_view relative) const;

    enum class Claim {
        Ready,    // the folder exists, takes files, and is ours
        Unusable, // it cannot be made or written: saving is off
        InUse,    // another copy of the game holds it: saving is off
    };
    // Makes the folder if missing, proves that a file can be written in it and
    // takes its lock. Anything but Ready turns saving off, with the reason in
    // `error` (it names the folder). Holding the lock, it also removes the
    // temporary files of saves that a crash cut short.
    Claim claim(std::string& error);
    // What the last claim() found (Ready before any).
    Claim claimed() const { return claimed_; }
    bool savingOff() const { return !savingOffReason_.empty(); }
    // Why saving is off, for the player ("another copy of the game ..."); empty when on.
    const std::string& savingOffReason() const { return savingOffReason_; }

    bool exists(std::string_view relative) const;
    // Reads the whole file. false with a reason if it is missing, not a
    // regular file, larger than `maxBytes` or unreadable.
    bool readFile(std::string_view relative, std::string& out, std::string& error,
                  std::size_t maxBytes = kDefaultMaxBytes) const;
    // The same for any path; `error` gets the reason alone ("it is a folder,
    // not a regular file"), the caller names the file.
    static bool readOutsideFile(const std::string& path, std::string& out, std::string& error,
                                std::size_t maxBytes = kDefaultMaxBytes);
    // Writes through a temporary file of its own (a unique name per save),
    // flushed to disk, then renamed over the old one: a crash leaves either
    // the old file or the new one, never half.
    // With Replace::No the name must be new: a file or link already there is
    // left as it is and the save fails (screen captures, never one over another).
    enum class Replace { Yes, No };
    // Access::Owner: only the user may read the file (0600), for secrets.
    enum class Access { Shared, Owner };
    bool writeFileAtomic(std::string_view relative, std::string_view bytes, std::string& error,
                         Replace replace = Replace::Yes, Access access = Access::Shared) const;
    // Adds `bytes` at the end of the file, making it and its folder if missing.
    // When the file would grow past `rotateAtBytes`, it is first renamed to
    // "<name>.1" (replacing an older one) and a new file begins. A last line
    // that a crash cut short is ended before the new bytes.
    bool appendFile(std::string_view relative, std::string_view bytes, std::size_t rotateAtBytes,
                    std::string& error) const;
    // Renames a file to "<name>.damaged-<n>" beside it; gives the new relative name.
    bool moveAside(std::string_view relative, std::string& newRelative, std::string& error) const;
    // Makes a sub-folder (and the data folder itself) if missing.
    bool ensureFolder(std::string_view relative, std::string& error) const;
    // The names of the regular files in a sub-folder, sorted (temporary
    // files of saves left out); none when it is missing. Links are not listed.
    bool listFiles(std::string_view folder, std::vector<std::string>& names,
                   std::string& error) const;
    // Removes a file (a missing one is no failure).
    bool removeFile(std::string_view relative, std::string& error) const;
    // Moves a file to a new name in the data folder (its folder made if
    // missing); a file already at `to` is left alone and the move fails.
    bool moveFile(std::string_view from, std::string_view to, std::string& error) const;

private:
    // false with "saving is off (...)" in `error` when it is.
    bool mayWrite(std::string& error) const;
    // Opens the folder that holds `relative` (or, `whole`, the folder it names)
    // step by step from the data folder's own, never through a link, making
    // missing folders when `create`; gives its descriptor (the caller closes
    // it) and the file's name in it.
    bool openFolder(std::string_view relative, bool create, bool whole, int& dirFd,
                    std::string& name, std::string& error) const;
    // The folder for a write, made if missing; false with the reason. No
    // descriptor with writes discarded: the caller writes nothing.
    bool prepareWrite(std::string_view relative, UniqueFd& dir, std::string& name,
                      std::string& error) const;
    void removeStaleTemporaries(int rootFd) const;

    std::string root_;
    std::string savingOffReason_;
    Claim claimed_ = Claim::Ready;
    int lockFd_ = -1;
    bool writesDiscarded_ = false;
    World* world_;
    // Sub-folders found to be links, warned about once each.
    mutable std::set<std::string> refusedLinks_;
};

} // namespace qv
