// A ghost save killed at any moment: a child process saves ghosts one after
// another and is killed with SIGKILL after a random short while, again and
// again. Whatever moment the kill hits, the ghost file is either absent (no
// save finished yet), the whole of one of the two runs it writes, never a
// torn mix, and the next start reads it.
//
// The child tells the parent through a pipe each time a save has finished.
// Most rounds wait for one or two finished saves before the random delay, so
// the kill lands inside a later save however slowly a busy machine runs the
// child; the others kill it at a random moment from its start.
#include "engine/core/World.h"
#include "engine/store/DataFolder.h"
#include "game/race/GhostFile.h"
#include "support/TestProcess.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A run long enough that writing it takes a while: more time for a kill to
// land inside a save.
GhostRun longRun(float clearTime, size_t samples) {
    GhostRun run;
    run.stage = 0;
    run.clearTime = clearTime;
    for (size_t i = 0; i < samples; ++i) {
        GhostSample s;
        s.time = clearTime * static_cast<float>(i) / static_cast<float>(samples);
        s.distance = s.time * 3.0f;
        s.hipsPosition = qv::Vec3(0, 10, s.distance);
        run.samples.push_back(s);
    }
    return run;
}

// Saves `a` and `b` in turn until killed; a byte down `doneFd` after every
// save that finished.
[[noreturn]] void saveForever(const std::string& root, const GhostRun& a, const GhostRun& b,
                              int doneFd) {
    qv::World world;
    world.system<qv::DataFolder>().setRoot(root);
    for (unsigned n = 0;; ++n) {
        if (!GhostFile::save(world, n % 2 ? b : a)) ::_exit(3);
        const char done = 1;
        if (::write(doneFd, &done, 1) != 1) ::_exit(4);
    }
}

// Blocks until the child has finished `count` saves; false if it ended first.
bool waitForSaves(int fd, int count) {
    for (int n = 0; n < count;) {
        char done;
        ssize_t got = ::read(fd, &done, 1);
        if (got == 1)
            ++n;
        else if (got == 0 || errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

TEST(GhostSaveKill, AKilledSaveNeverLeavesATornFile) {
    test_support::TempDir dir("qv-ghost-kill");
    const GhostRun a = longRun(61.5f, GhostRun::kMaxSamples);
    const GhostRun b = longRun(47.25f, GhostRun::kMaxSamples / 2);
    const fs::path file = dir.path() / GhostFile::relativePath(0);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicros(0, 40000);

    int whole = 0, midSave = 0;
    for (int round = 0; round < 120; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            saveForever(dir.path().string(), a, b, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        const bool saved = waitForSaves(pipeFds[0], round % 3);
        if (saved) usleep(static_cast<useconds_t>(delayMicros(random)));
        ::kill(child, SIGKILL);
        ::close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(saved) << "round " << round << ": the saving child ended with status "
                           << status;
        ASSERT_TRUE(WIFSIGNALED(status));

        // Killed before the first save made the folder: nothing to look at.
        if (!fs::exists(file.parent_path())) continue;
        // A temporary file left beside it: the kill came inside a save.
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().find(".tmp") != std::string::npos) {
                ++midSave;
                break;
            }
        if (!fs::exists(file)) continue;
        GhostRun back;
        std::string error;
        ASSERT_TRUE(GhostFile::decode(test_support::readWholeFile(file), 0, back, error))
            << "round " << round << ": " << error;
        ASSERT_TRUE(back.clearTime == a.clearTime || back.clearTime == b.clearTime);
        ASSERT_EQ(back.samples.size(), (back.clearTime == a.clearTime ? a : b).samples.size());
        ++whole;
    }
    EXPECT_GT(whole, 0) << "no save ever finished";
    // How often the kill fell inside a save, for whoever reads the output.
    std::printf("%d of 120 kills came inside a save; %d left a whole ghost\n", midSave, whole);

    // The next start cleans up what the killed saves left and reads the ghost.
    qv::World world;
    qv::DataFolder& folder = world.system<qv::DataFolder>();
    folder.setRoot(dir.path().string());
    std::string error;
    EXPECT_EQ(folder.claim(error), qv::DataFolder::Claim::Ready) << error;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    GhostRun last, loaded;
    ASSERT_TRUE(GhostFile::decode(test_support::readWholeFile(file), 0, last, error)) << error;
    EXPECT_TRUE(GhostFile::load(world, 0, last.clearTime, loaded));
}
