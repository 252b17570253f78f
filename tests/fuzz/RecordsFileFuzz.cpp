// Fuzz driver: the records file parser. Whatever the bytes, it either refuses
// them with a reason, or gives records that write out and read back the same,
// bit for bit (NaN included), so a save never changes what was loaded.
#include "engine/store/KeyValueStore.h"
#include "fuzz/FuzzCheck.h"

#include <cstring>

namespace {

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, float> loaded;
    std::string error;
    if (!qv::KeyValueStore::parse(fuzzText(data, size), loaded, error)) {
        FUZZ_CHECK(!error.empty(), "a refusal gives a reason");
        return 0;
    }
    for (const auto& entry : loaded)
        FUZZ_CHECK(qv::KeyValueStore::validKey(entry.first), "a loaded key is one a save writes");
    const std::string saved = qv::KeyValueStore::serialize(loaded);
    std::map<std::string, float> again;
    FUZZ_CHECK(qv::KeyValueStore::parse(saved, again, error), "a saved file reads back");
    FUZZ_CHECK(again.size() == loaded.size(), "a saved file keeps every record");
    for (const auto& [key, value] : loaded) {
        auto it = again.find(key);
        FUZZ_CHECK(it != again.end() && sameBits(it->second, value),
                   "a saved record reads back bit for bit");
    }
    FUZZ_CHECK(qv::KeyValueStore::serialize(again) == saved, "saving twice writes the same file");
    return 0;
}
