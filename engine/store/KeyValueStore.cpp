/*
 * Keeps named floats in memory and moves them to and from one text file through DataFolder.
 * Reading, setting and saving all pass through ensureLoaded(), which reads the file at the first
 * call and hands its text to parse(); save() sends the whole map through serialize() to an atomic
 * write. A file that fails to read or parse leaves the store empty, and if it cannot be moved
 * aside either, saveBlocked_ stops later saves from replacing it.
 */
#include "engine/store/KeyValueStore.h"

#include "engine/core/World.h"
#include "engine/store/DataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fmt/format.h>
#include <sstream>

namespace qv {

namespace {
// parse() compares the whole first line with this, so changing it turns existing files into
// damaged ones.
constexpr const char* kHeader = "quorvane-store 1";
}

// Blanks and line breaks must stay out of keys, because parse() cuts a line at its first space and
// an entry at its line end. The length limit is 200 characters.
bool KeyValueStore::validKey(const std::string& key) {
    if (key.empty() || key.size() > 200) return false;
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Entries come out in the map's key order. A map holding best = 0.5 gives the header, "best
// 0x1p-1" and "end 1".
std::string KeyValueStore::serialize(const std::map<std::string, float>& entries) {
    std::string out = std::string(kHeader) + "\n";
    for (const auto& [k, v] : entries)
        out += fmt::format("{} {:a}\n", k, v);
    out += fmt::format("end {}\n", entries.size());
    return out;
}

bool KeyValueStore::parse(const std::string& text, std::map<std::string, float>& out,
                          std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Lines end in LF or CRLF.
    auto next = [&in](std::string& l) {
        if (!std::getline(in, l)) return false;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        return true;
    };
    if (!next(line) || line != kHeader) {
        error = "line 1: not a records file (missing header)";
        return false;
    }
    ++lineNo;
    std::map<std::string, float> entries;
    while (next(line)) {
        ++lineNo;
        // Only the first space separates, so further ones fall to the value and are trimmed below.
        auto space = line.find(' ');
        if (space == std::string::npos) {
            error = fmt::format("line {}: expected 'key value'", lineNo);
            return false;
        }
        std::string key = line.substr(0, space), value = line.substr(space + 1);
        if (key == "end") {
            char* endp = nullptr;
            errno = 0;
            unsigned long n = std::strtoul(value.c_str(), &endp, 10);
            // The count shows up lines that were lost or added, and a cut in this line itself:
            // "end 12" shortened to "end 1" no longer matches twelve entries.
            if (errno || endp == value.c_str() || *endp != '\0' || n != entries.size()) {
                error = fmt::format("line {}: entry count does not match", lineNo);
                return false;
            }
            std::string rest;
            if (next(rest) && !rest.empty()) {
                error = fmt::format("line {}: text after the end line", lineNo + 1);
                return false;
            }
            // `out` is assigned only here, so a failed parse leaves the caller's map as it was.
            out = std::move(entries);
            return true;
        }
        if (!validKey(key)) {
            error = fmt::format("line {}: bad key", lineNo);
            return false;
        }
        // The game writes a value with nothing around it. Blanks on either
        // side of one (a hand-edited file) are read past alike, as they always
        // were before it: refusing them would cost the player the whole file.
        value.erase(0, value.find_first_not_of(" \t"));
        // With nothing but blanks the erase above has already emptied the value; npos + 1 wraps to
        // 0, and the empty check below refuses it.
        value.erase(value.find_last_not_of(" \t") + 1);
        char* endp = nullptr;
        float v = std::strtof(value.c_str(), &endp);
        if (value.empty() || endp == value.c_str() || *endp != '\0') {
            error = fmt::format("line {}: bad value for {}", lineNo, key);
            return false;
        }
        // emplace() keeps the first entry and reports the second, where operator[] would quietly
        // replace it.
        if (!entries.emplace(key, v).second) {
            error = fmt::format("line {}: {} appears twice", lineNo, key);
            return false;
        }
    }
    error = "the file ends early (no end line)";
    return false;
}

void KeyValueStore::ensureLoaded() {
    if (loaded_) return;
    // Set before the attempt, so a failed load is not repeated and its warning is logged once.
    loaded_ = true;
    DataFolder& folder = world_->system<DataFolder>();
    // A missing file is the normal first run: no warning, and saving stays allowed.
    if (!folder.exists(kFileName)) return;
    std::string text, error;
    bool readable = folder.readFile(kFileName, text, error, kMaxFileBytes);
    if (readable && parse(text, entries_, error)) return;
    entries_.clear();
    std::string aside, moveError;
    if (folder.savingOff()) {
        // The file may be another copy's, being written: leave it be.
        world_->log().warningf("records file {} cannot be read ({}); starting with no records",
                               folder.pathOf(kFileName), error);
        return;
    }
    if (folder.moveAside(kFileName, aside, moveError))
        world_->log().warningf(
            "records file {} is damaged ({}); kept as {}, starting with no records",
            folder.pathOf(kFileName), error, folder.pathOf(aside));
    else {
        // Never write over records we could neither read nor keep aside.
        saveBlocked_ = true;
        world_->log().errorf("records file {} is damaged ({}) and could not be moved aside ({}); "
                             "new records will not be saved",
                             folder.pathOf(kFileName), error, moveError);
    }
}

bool KeyValueStore::hasKey(const std::string& key) {
    ensureLoaded();
    return entries_.count(key) != 0;
}

float KeyValueStore::getFloat(const std::string& key, float fallback) {
    ensureLoaded();
    auto it = entries_.find(key);
    return it == entries_.end() ? fallback : it->second;
}

// Changes memory only; a refused key is logged and nothing is stored.
void KeyValueStore::setFloat(const std::string& key, float value) {
    ensureLoaded();
    if (!validKey(key)) {
        world_->log().errorf("record key '{}' is not allowed (letters, digits, _ - . only)", key);
        return;
    }
    entries_[key] = value;
}

bool KeyValueStore::save() {
    // Needed even when nothing was read or set before: otherwise an empty map would be written
    // over the existing records.
    ensureLoaded();
    if (saveBlocked_) {
        world_->log().error("records not saved: the old records file could not be kept aside");
        return false;
    }
    DataFolder& folder = world_->system<DataFolder>();
    if (folder.savingOff()) {
        // Said once at start-up; a copy with saving off never writes here.
        world_->log().info("records not saved: saving is off");
        return false;
    }
    std::string error;
    if (!folder.writeFileAtomic(kFileName, serialize(entries_), error)) {
        world_->log().errorf("records not saved: {}", error);
        return false;
    }
    return true;
}

} // namespace qv
