// The game binary's engine demo in a real X window: Xvfb (Mesa's software
// GL), a real mouse click from xdotool on the demo's button, and screen
// captures of the window checked region by region.
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

using namespace qv;
namespace fs = std::filesystem;

namespace {

bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process with extra environment variables and its output in a file.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& outputFile) {
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e)
            envs.emplace_back(*e);
        for (const std::string& e : env)
            envs.push_back(e);
        std::vector<char*> args, envp;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : envs)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        if (posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Process() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Process(Process&& o) noexcept
        : pid_(std::exchange(o.pid_, -1)), exited_(std::exchange(o.exited_, true)) {}
    Process& operator=(Process&&) = delete;
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The exit code once it ended within `timeout`, else -1.
    int waitExit(std::chrono::milliseconds timeout) {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Average colour of a rectangle given from the top left, as a person reads a picture.
Color region(const Image& img, int x, int y, int w, int h) {
    return img.average(x, y, w, h);
}

bool isSky(Color c) {
    return c.b > 0.6f && c.b > c.r + 0.1f;
}
bool isGround(Color c) {
    return c.g > c.r + 0.05f && c.g > c.b + 0.05f;
}
bool isOrange(Color c) {
    return c.r > 0.85f && c.g > 0.35f && c.g < 0.7f && c.b < 0.3f;
}
bool isLampOn(Color c) {
    return c.g > 0.7f && c.r < 0.5f && c.b < 0.6f;
}

// Xvfb on a free display it picks itself; `display` is its name once it is
// ready (empty if it never was). Every wait in these tests ends as soon as
// what it waits for shows; its limit is for a busy two-core machine that runs
// the sanitizer build.
Process startXvfb(const fs::path& dir, std::string& display) {
    const std::string out = (dir / "xvfb.txt").string();
    Process xvfb({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x1024x24", "-nolisten", "tcp"},
                 {}, out);
    display.clear();
    for (int i = 0; i < 1200 && display.empty() && xvfb.started(); ++i) {
        std::istringstream lines(readFile(out));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                display = ":" + line;
        if (display.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return xvfb;
}

} // namespace

TEST(WindowSmoke, DemoRunsInARealWindowTheButtonBeepsAndQuitIsClean) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh)";

    const fs::path dir = fs::temp_directory_path() / ("qv-smoke-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string display;
    Process xvfb = startXvfb(dir, display);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: "
                                  << readFile((dir / "xvfb.txt").string());
    const std::string x = "DISPLAY=" + display + " ";

    const std::string log = (dir / "demo.log").string();
    Process game({QV_GAME_BINARY, "--demo", "--window", "540x960", "--log", log},
                 {"DISPLAY=" + display, "XDG_DATA_HOME=" + dir.string()},
                 (dir / "game.txt").string());
    ASSERT_TRUE(game.started());

    const std::string wid =
        run(x + "timeout 90 xdotool search --sync --onlyvisible --name '^Quorvane$' | head -n1");
    ASSERT_FALSE(wid.empty()) << "no window titled Quorvane appeared\n"
                              << readFile((dir / "game.txt").string());
    EXPECT_EQ(run(x + "xdotool getwindowgeometry " + wid + " | grep -o '[0-9]*x[0-9]*$'"),
              "540x960");

    // Screen captures of the window until it shows the scene.
    int shots = 0;
    auto capture = [&](Image& img) {
        std::string path = (dir / ("shot" + std::to_string(shots++) + ".png")).string();
        std::string error;
        run(x + "import -window " + wid + " " + path + " 2>/dev/null");
        return Image::readPng(path, img, error);
    };
    Image img;
    bool ready = false;
    for (int i = 0; i < 900 && !ready; ++i) {
        ready = capture(img) && img.width() == 540 && isOrange(region(img, 150, 810, 30, 40));
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(ready) << "the demo never showed its button";

    // Sky above, ground below, the title's white letters over the sky.
    EXPECT_TRUE(isSky(region(img, 380, 180, 140, 60)));
    EXPECT_TRUE(isSky(region(img, 20, 200, 100, 40)));
    EXPECT_TRUE(isGround(region(img, 5, 860, 60, 90)));
    EXPECT_TRUE(isGround(region(img, 475, 860, 60, 90)));
    int white = 0, sky = 0;
    for (int py = 70; py < 120; ++py)
        for (int px = 40; px < 500; ++px) {
            Color c = img.pixel(px, py);
            if (std::min({c.r, c.g, c.b}) > 0.92f) ++white;
            if (isSky(c)) ++sky;
        }
    EXPECT_GT(white, 800) << "no title text";
    EXPECT_GT(sky, 8000) << "the title should sit on the sky";
    EXPECT_FALSE(isLampOn(region(img, 150, 700, 20, 20)));

    // A real X mouse click on the button: it beeps and lights the lamp.
    run(x + "xdotool mousemove --window " + wid + " 270 830 click 1");
    bool lit = false;
    for (int i = 0; i < 300 && !lit; ++i) {
        lit = capture(img) && isLampOn(region(img, 150, 700, 20, 20));
        if (!lit) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(lit) << "the lamp did not light after the click";
    EXPECT_NE(readFile(log).find("demo: beep 1"), std::string::npos) << readFile(log);

    // The platform's quit request (SIGTERM becomes SDL_QUIT) ends the program cleanly.
    kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.waitExit(std::chrono::seconds(60)), 0) << readFile((dir / "game.txt").string());
    kill(xvfb.pid(), SIGTERM);
    xvfb.waitExit(std::chrono::seconds(5));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// A run in a real window whose size changes on the way (dragged wider than
// tall, then narrow, then back): the replay keeps each new size with its
// frame, and the headless playback reproduces the run.
TEST(WindowSmoke, AWindowRunWithResizesReproducesHeadless) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    const fs::path dir = fs::temp_directory_path() / ("qv-resize-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string display;
    Process xvfb = startXvfb(dir, display);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: "
                                  << readFile((dir / "xvfb.txt").string());
    const std::string script = (dir / "script.txt").string(), data = (dir / "data").string();
    std::ofstream(script) << "0 wait-log play starts\n"
                             "0.5 drag 0.5 0.7 0.3 0.5 0.1\n"
                             "0.5 screen 900x500\n"
                             "0.5 drag 0.5 0.7 0.7 0.5 0.1\n"
                             "1 screen 300x900\n"
                             "0.5 touch-drag 0.5 0.5 0.5 0.7 0.1\n"
                             "1 screen 540x960\n"
                             "0 wait-log replay saved\n"
                             "0.5 quit\n";
    Process game({QV_GAME_BINARY, "--trace", "--stage", "1", "--script", script, "--data-dir", data,
                  "--log", (dir / "window.log").string()},
                 {"DISPLAY=" + display}, (dir / "game.txt").string());
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.waitExit(std::chrono::seconds(600)), 0) << readFile((dir / "game.txt").string());
    const std::string window = readFile((dir / "window.log").string());
    EXPECT_NE(window.find("window: 540x960"), std::string::npos) << window.substr(0, 400);

    const std::string verdict = run(std::string(QV_GAME_BINARY) + " --headless --replay " + data +
                                    "/replays/last-stage-0.qvreplay --data-dir " + data +
                                    "-playback 2>/dev/null; echo \"exit $?\"");
    EXPECT_NE(verdict.find("replay: reproduced"), std::string::npos) << verdict;
    EXPECT_NE(verdict.find("exit 0"), std::string::npos) << verdict;
    kill(xvfb.pid(), SIGTERM);
    xvfb.waitExit(std::chrono::seconds(5));
    std::error_code ec;
    fs::remove_all(dir, ec);
}
