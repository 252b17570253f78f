/*
 * Gives each test world a folder of its own under the temporary directory and collects its log as
 * text. The constructor points the data folder there before it starts listening to the log, and
 * the destructor deletes the folder again.
 */
#include "ServicesWorld.h"

#include "engine/store/DataFolder.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

ServicesWorld::ServicesWorld() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running side by side, the counter the worlds within
    // one.
    auto dir = std::filesystem::path(testing::TempDir()) /
               fmt::format("qv_services_{}_{}", getpid(), counter++);
    std::filesystem::remove_all(dir);
    dataDir = dir.string();
    world.system<qv::DataFolder>().setRoot(dataDir);
    world.log().addSink([this](qv::LogLevel level, const std::string& text) {
        lines.push_back(fmt::format("{}: {}", qv::Log::levelName(level), text));
    });
}

ServicesWorld::~ServicesWorld() {
    std::error_code ec;
    // A test may have taken away access rights, which would stop the removal. Errors go to ec, so
    // the destructor does not throw.
    std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dataDir, ec);
}

int ServicesWorld::countOf(const std::string& line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

int ServicesWorld::countContaining(const std::string& text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

std::vector<std::string> ServicesWorld::fileLines(const std::string& relative) const {
    std::vector<std::string> out;
    std::ifstream in(std::filesystem::path(dataDir) / relative);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}
