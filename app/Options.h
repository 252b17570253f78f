#pragma once
// Command-line options of the game binary.
#include <optional>
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    float dt = 1.0f / 60.0f;                   // frame time of a headless run
    std::optional<float> maxSeconds;           // unscaled seconds; headless default 600
    std::optional<int> seed;                   // shared random generator at start-up
    std::string dataDir;                       // records, screenshots, events
    std::string logFile;                       // development log, one entry per line
    bool trace = false;                        // frame/time prefix and engine events
    std::string scriptFile;                    // input script
    int screenWidth = 540, screenHeight = 960; // headless screen size
    bool screenGiven = false;
    int windowWidth = 540, windowHeight = 960; // window size
    bool fullscreen = false;
    bool demo = false;        // the engine demo scene instead of the game
    std::optional<int> stage; // start this stage after start-up (1-based)
    bool help = false;
};

// Parses argv. false with a message naming the bad option or value.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

const char* optionsUsage();
