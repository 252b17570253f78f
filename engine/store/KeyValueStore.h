#pragma once
// Persistent key-value store of floats (the game's records), one file in the
// data folder. Loaded on first use; saved only when asked.
//
// The file is text: a header line, one "key value" line per entry with the
// value as a hexadecimal float (so every float, NaN included, comes back
// bit for bit), and a closing line with the entry count. A file that does not
// read back whole is damaged: it is moved aside with a warning and the store
// starts empty; it is never silently overwritten.
#include "engine/core/WorldSystem.h"

#include <cstddef>
#include <map>
#include <string>

namespace qv {

class World;

class KeyValueStore final : public WorldSystem {
public:
    static constexpr const char* kFileName = "records.txt";
    // A records file larger than this is damaged (a real one takes a few hundred bytes).
    static constexpr std::size_t kMaxFileBytes = 1u << 20;

    explicit KeyValueStore(World& world) : world_(&world) {}

    bool hasKey(const std::string& key);
    float getFloat(const std::string& key, float fallback = 0.0f);
    void setFloat(const std::string& key, float value);
    // Writes the file atomically. On failure: an error line, false, and the
    // previous file untouched.
    bool save();

    // Parses file content; false with a reason when it is not a whole, valid file.
    static bool parse(const std::string& text, std::map<std::string, float>& out,
                      std::string& error);
    static std::string serialize(const std::map<std::string, float>& entries);
    static bool validKey(const std::string& key);

private:
    void ensureLoaded();

    World* world_;
    bool loaded_ = false;
    bool saveBlocked_ = false;
    std::map<std::string, float> entries_;
};

} // namespace qv
