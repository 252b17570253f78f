#pragma once
// A bare world for the services' tests: a fresh data folder of its own and
// every log line kept as "<level>: <text>".
#include "engine/core/World.h"

#include <string>
#include <vector>

class ServicesWorld {
public:
    ServicesWorld();
    ~ServicesWorld();

    qv::World world;
    std::string dataDir;
    std::vector<std::string> lines;

    int countOf(const std::string& line) const;
    bool logged(const std::string& line) const { return countOf(line) > 0; }
    // Lines that contain `text`.
    int countContaining(const std::string& text) const;
    // The lines of a file in the data folder (none if it is missing).
    std::vector<std::string> fileLines(const std::string& relative) const;
};
