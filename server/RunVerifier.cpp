/*
 * Checks a submitted run by playing it again. verify() first turns away what can be judged from
 * the parsed file alone, then builds a private World, lets ReplayPlayer drive it, and reads the
 * outcome from the RunRecorder and GhostCtrl found in that world. The time and ghost come from the
 * re-play; the stage number comes from the file.
 */
#include "server/RunVerifier.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/DataFolder.h"
#include "game/content/GameContent.h"
#include "game/race/GhostCtrl.h"
#include "game/race/GhostFile.h"
#include "game/race/ReplayFile.h"
#include "game/race/ReplayPlayer.h"
#include "game/race/RunRecorder.h"

#include <chrono>
#include <fmt/format.h>
#include <regex>
#include <sstream>

namespace {

Verdict refused(std::string reason) {
    Verdict v;
    v.reason = std::move(reason);
    return v;
}

} // namespace

RunVerifier::RunVerifier(std::string stagesDir, Limits limits)
    : stagesDir_(std::move(stagesDir)), limits_(limits) {}

Verdict RunVerifier::verify(std::string_view bytes) const {
    ReplayFile file;
    std::string error;
    if (!ReplayFile::parse(bytes, file, error))
        return refused("the file is not a replay this server can check: " + error);
    if (file.frames.size() > limits_.maxFrames)
        return refused(fmt::format("the run is too long to check: {} frames, at most {}",
                                   file.frames.size(), limits_.maxFrames));
    if (!file.cleared) return refused("the run did not reach the goal");

    qv::World world;
    // Nothing of a re-play is kept, and nothing of the server's own files is read.
    qv::DataFolder& folder = world.system<qv::DataFolder>();
    folder.setRoot("/nonexistent/quorvane-server-replay");
    folder.setWritesDiscarded(true);
    world.system<qv::PhysicsWorld>().setThreadCount(1);
    world.input().setScreenSize(file.screenWidth, file.screenHeight);
    GameContentOptions content;
    content.stagesDir = stagesDir_;
    if (!registerGameContent(world, content, error))
        return refused("the server cannot build the game's stages");
    world.loadSceneNow(kGameSceneName);

    // Copied out first, because file is moved into the player below.
    const int stageIndex = file.stageIndex;
    std::ostringstream out;
    ReplayPlayer player(std::move(file), world);
    // The clock starts here, so building the world above does not count towards maxSeconds.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(limits_.maxSeconds));
    int code =
        player.run(1.0f / 60.0f, out, [&] { return std::chrono::steady_clock::now() > until; });
    // Code 2 is read as a stop by the time check passed to run(), so it is told apart from a run
    // that does not reproduce.
    if (code == 2)
        return refused(
            fmt::format("the run took too long to check (over {} s)", limits_.maxSeconds));

    RunRecorder* recorder = world.findObjectOfType<RunRecorder>();
    if (code != 0 || !recorder) {
        std::smatch m;
        std::string text = out.str();
        // Picks the frame and cause out of the player's own text, so this pattern must follow its
        // wording; without a match the plainer refusal below is used.
        if (std::regex_search(text, m, std::regex("diverges at frame (\\d+) of (\\d+): ([^\n]*)")))
            return refused(fmt::format("the run does not reproduce: it parts from the recording "
                                       "at frame {} of {} ({})",
                                       m[1].str(), m[2].str(), m[3].str()));
        return refused("the run does not reproduce");
    }
    const ReplayFile& played = recorder->run();
    // The earlier test was on the file's claim; this one is on what the re-play did.
    if (!played.cleared) return refused("the run did not reach the goal");

    Verdict v;
    v.verified = true;
    // Stages count from 1 here and from 0 in the ghost: index 0 gives v.stage 1 and run.stage 0.
    v.stage = stageIndex + 1;
    v.time = static_cast<double>(played.clearTime);
    if (GhostCtrl* ghost = world.findObjectOfType<GhostCtrl>();
        ghost && ghost->recordingComplete()) {
        GhostRun run = ghost->recording();
        run.stage = stageIndex;
        v.ghost = GhostFile::encode(run);
    }
    return v;
}
