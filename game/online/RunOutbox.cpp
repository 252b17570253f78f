/*
 * Keeps runs as files until they are sent, with the file name as the only record of time and
 * stage: put() writes both into it, list() and stageOf() read them back. Nothing is held in
 * memory, so each call works on the folder handed in. Callers pass bare file names, and the outbox
 * folder is put in front here.
 */
#include "game/online/RunOutbox.h"

#include "engine/store/DataFolder.h"

#include <cctype>
#include <fmt/format.h>

namespace {

std::string inFolder(const std::string& name) {
    return std::string(RunOutbox::kFolder) + "/" + name;
}

} // namespace

bool RunOutbox::put(const qv::DataFolder& folder, int stage, std::string_view bytes,
                    std::int64_t nowMs, std::string& name, std::string& error) {
    if (bytes.size() > kMaxRunBytes) {
        error = fmt::format("the run has {} bytes, more than the server takes", bytes.size());
        return false;
    }
    // Two runs in one millisecond: the second takes the next free name.
    for (std::int64_t ms = nowMs; ms < nowMs + 1000; ++ms) {
        // Thirteen digits with leading zeros make the order of names the order of times; stageOf()
        // accepts no other width.
        name = fmt::format("run-{:013d}-stage-{}.qvreplay", ms, stage);
        if (folder.exists(inFolder(name))) continue;
        // A failed write ends the search with its error; only a taken name moves on to the next
        // millisecond.
        return folder.writeFileAtomic(inFolder(name), bytes, error, qv::DataFolder::Replace::No);
    }
    error = "too many runs at once";
    return false;
}

bool RunOutbox::list(const qv::DataFolder& folder, std::vector<std::string>& names,
                     std::string& error) {
    std::vector<std::string> all;
    if (!folder.listFiles(kFolder, all, error)) return false;
    // Cleared only after the folder was read, so a failed call leaves the caller's list as it was.
    names.clear();
    for (const std::string& n : all)
        if (stageOf(n) > 0) names.push_back(n); // sorted by the time in the name
    return true;
}

bool RunOutbox::read(const qv::DataFolder& folder, const std::string& name, std::string& bytes,
                     std::string& error) {
    return folder.readFile(inFolder(name), bytes, error, kMaxRunBytes);
}

bool RunOutbox::remove(const qv::DataFolder& folder, const std::string& name, std::string& error) {
    return folder.removeFile(inFolder(name), error);
}

bool RunOutbox::refuse(const qv::DataFolder& folder, const std::string& name, std::string& movedTo,
                       std::string& error) {
    std::string to = std::string(kRefusedFolder) + "/" + name;
    // A taken name gets "-2", then "-3" and so on after its ending, a form that stageOf() no
    // longer takes for a run.
    for (int n = 2; folder.exists(to) && n < 1000; ++n)
        to = fmt::format("{}/{}-{}", kRefusedFolder, name, n);
    if (!folder.moveFile(inFolder(name), to, error)) return false;
    movedTo = folder.pathOf(to);
    return true;
}

int RunOutbox::stageOf(const std::string& name) {
    // run-DDDDDDDDDDDDD-stage-N.qvreplay
    const std::string head = "run-", middle = "-stage-", tail = ".qvreplay";
    // 34 characters for a stage of one digit, 35 for two. Checked first, so that the fixed
    // positions used below all lie inside the name.
    if (name.size() != head.size() + 13 + middle.size() + 1 + tail.size() &&
        name.size() != head.size() + 13 + middle.size() + 2 + tail.size())
        return 0;
    if (name.compare(0, head.size(), head) != 0) return 0;
    for (std::size_t i = head.size(); i < head.size() + 13; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    std::size_t at = head.size() + 13;
    if (name.compare(at, middle.size(), middle) != 0) return 0;
    at += middle.size();
    std::size_t end = name.size() - tail.size();
    if (name.compare(end, tail.size(), tail) != 0) return 0;
    int stage = 0;
    for (std::size_t i = at; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
        // "-stage-12" gives 1, then 1 * 10 + 2 = 12; "-stage-0" gives 0 and so counts as no run.
        stage = stage * 10 + (name[i] - '0');
    }
    return stage;
}
