#pragma once
// Runs waiting to be sent to the race server: one replay file per run in
// kFolder of the data folder ("run-<ms since 1970>-stage-<n>.qvreplay",
// written atomically), oldest first. A sent run's file is removed; one the
// server refuses is moved to kRefusedFolder, so that it is never sent again.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {
class DataFolder;
}

class RunOutbox {
public:
    static constexpr const char* kFolder = "online/outbox";
    static constexpr const char* kRefusedFolder = "online/refused";
    // A replay larger than the server takes is never put in.
    static constexpr std::size_t kMaxRunBytes = 256u << 10;

    // Keeps the run; gives the file's name (in the folder).
    static bool put(const qv::DataFolder& folder, int stage, std::string_view bytes,
                    std::int64_t nowMs, std::string& name, std::string& error);
    // The runs' file names, oldest first (files of other names are left alone).
    static bool list(const qv::DataFolder& folder, std::vector<std::string>& names,
                     std::string& error);
    static bool read(const qv::DataFolder& folder, const std::string& name, std::string& bytes,
                     std::string& error);
    static bool remove(const qv::DataFolder& folder, const std::string& name, std::string& error);
    // Moves the run to the refused folder; gives where it went (a path in the data folder).
    static bool refuse(const qv::DataFolder& folder, const std::string& name, std::string& movedTo,
                       std::string& error);
    // The stage a run's name says (0 for a name that is not a run's).
    static int stageOf(const std::string& name);
};
