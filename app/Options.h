#pragma once
// Command-line options of the game binary.
#include <optional>
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    float dt = 1.0f / 60.0f; // frame time of a headless run
    bool dtGiven = false;
    std::optional<float> maxSeconds;           // unscaled seconds; headless default 600
    std::optional<int> seed;                   // shared random generator at start-up
    std::string dataDir;                       // records, screenshots, events
    std::string logFile;                       // development log, one entry per line
    bool trace = false;                        // frame/time prefix and engine events
    std::string scriptFile;                    // input script
    std::string replayFile;                    // a run to play back
    int screenWidth = 540, screenHeight = 960; // headless screen size
    bool screenGiven = false;
    int windowWidth = 540, windowHeight = 960; // window size
    bool windowGiven = false;
    bool fullscreen = false;
    bool demo = false;        // the engine demo scene instead of the game
    std::optional<int> stage; // start this stage after start-up (1-based)
    std::string challenge;    // a challenge link's code to race (needs a race server)
    bool autopilot = false;   // the game plays --stage by itself, searching for its best run
    int autopilotRuns = 60;   // whole runs the autopilot's search may play
    bool autopilotRunsGiven = false;
    std::string autopilotWav; // the autopilot's best run's sound, as a WAV file
    std::string server;       // the race server's origin; empty: the setting file's, or none
    std::string playerName;   // the name to take on the race server
    bool help = false;
};

// Parses argv. false with a message naming the bad option or value.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

// The usage text, made from the option table.
const char* optionsUsage();
// Every option as the usage text and the README show it ("--dt SECONDS",
// "--headless"), in the table's order.
std::vector<std::string> optionForms();

// One line for each option given that does nothing in the chosen mode.
std::vector<std::string> optionWarnings(const Options& o);

// The shortest headless frame time: below it a run of any length takes for ever.
inline constexpr float kMinFrameTime = 1e-4f;
// The largest headless screen side: a capture holds 4 bytes per pixel.
inline constexpr int kMaxScreenSide = 4096;
