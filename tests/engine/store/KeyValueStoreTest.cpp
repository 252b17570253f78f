#include "engine/store/KeyValueStore.h"
#include "engine/core/World.h"
#include "engine/store/DataFolder.h"

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;
namespace fs = std::filesystem;

namespace {

// Gives every test its own folder, named from the process id and the test name so that test
// processes running side by side do not share files. SetUp clears the folder first because a
// crashed run with the same process id may have left one.
struct StoreFixture : ::testing::Test {
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("qv-store-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The root is set before the caller gets the world, so the store cannot be used on another
    // folder first. The sink captures the fixture, so a world must not outlive the test that made
    // it.
    std::unique_ptr<World> newWorld() {
        auto w = std::make_unique<World>();
        w->system<DataFolder>().setRoot(dir.string());
        w->log().addSink([this](LogLevel l, const std::string& t) {
            lines.push_back(std::string(Log::levelName(l)) + ": " + t);
        });
        return w;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk on return.
    // Binary mode keeps line ends exactly as given.
    void writeRaw(const std::string& text) {
        std::ofstream(dir / KeyValueStore::kFileName, std::ios::binary) << text;
    }
    fs::path dir;
    // Collects from every world made by newWorld in the test, not just the latest; loops that
    // count lines clear it first.
    std::vector<std::string> lines;
};

} // namespace

TEST_F(StoreFixture, FloatsRoundTripBitForBitAcrossRuns) {
    const float values[] = {65.43f,
                            0.1f,
                            1e-30f,
                            3600.0f,
                            -0.0f,
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::denorm_min()};
    {
        auto w = newWorld();
        auto& s = w->system<KeyValueStore>();
        EXPECT_FALSE(s.hasKey("time_0"));
        EXPECT_EQ(s.getFloat("time_0"), 0.0f);
        EXPECT_EQ(s.getFloat("time_0", 7.0f), 7.0f);
        for (size_t i = 0; i < std::size(values); ++i)
            s.setFloat("k" + std::to_string(i), values[i]);
        // NaN stays out of the array because only its being a NaN is promised, not its exact bits.
        s.setFloat("nan", std::nanf(""));
        ASSERT_TRUE(s.save());
    }
    auto w = newWorld();
    auto& s = w->system<KeyValueStore>();
    for (size_t i = 0; i < std::size(values); ++i) {
        float got = s.getFloat("k" + std::to_string(i));
        // Compares bytes because -0.0f == 0.0f is true, so a plain comparison would miss a lost
        // sign.
        EXPECT_EQ(std::memcmp(&got, &values[i], sizeof got), 0) << i;
    }
    EXPECT_TRUE(std::isnan(s.getFloat("nan")));
    EXPECT_TRUE(lines.empty());
}

TEST_F(StoreFixture, DamagedFilesAreKeptAsideAndTheGameStartsEmpty) {
    const char* damaged[] = {
        "",                                                // empty
        "garbage\n",                                       // no header
        "quorvane-store 1\ntime_0 0x1.05b852p+6\n",        // truncated before the end line
        "quorvane-store 1\ntime_0 0x1.05b852p+6\nend 2\n", // count does not match
        "quorvane-store 1\ntime_0 nonsense\nend 1\n",      // bad value
        "quorvane-store 1\ntime_0 1\ntime_0 2\nend 2\n",   // duplicate key
        "quorvane-store 1\nti me 1\nend 1\n",              // bad key
    };
    for (const char* text : damaged) {
        // An empty folder for each text makes the kept copy number 1 every time.
        fs::remove_all(dir);
        fs::create_directories(dir);
        lines.clear();
        writeRaw(text);
        auto w = newWorld();
        auto& s = w->system<KeyValueStore>();
        EXPECT_FALSE(s.hasKey("time_0")) << text;
        ASSERT_EQ(lines.size(), 1u) << text;
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(lines[0].rfind("warning: records file", 0), 0u) << lines[0];
        EXPECT_TRUE(fs::exists(dir / (std::string(KeyValueStore::kFileName) + ".damaged-1")));
        // The kept copy is the damaged file itself, and a new save does not touch it.
        s.setFloat("time_0", 1);
        ASSERT_TRUE(s.save());
        std::ifstream aside(dir / (std::string(KeyValueStore::kFileName) + ".damaged-1"));
        std::string kept((std::istreambuf_iterator<char>(aside)), {});
        EXPECT_EQ(kept, text);
    }
}

TEST_F(StoreFixture, FailedSaveIsReportedAndKeepsThePreviousFile) {
    {
        auto w = newWorld();
        auto& s = w->system<KeyValueStore>();
        s.setFloat("time_0", 60);
        ASSERT_TRUE(s.save());
    }
    auto w = newWorld();
    auto& s = w->system<KeyValueStore>();
    // Changes only this world's memory; the file still says 60.
    s.setFloat("time_0", 50);
    // A file-size limit below the file's size makes the write fail, even for root.
    struct rlimit before {};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // The default action of SIGXFSZ ends the process. Once ignored, the oversized write returns an
    // error that save can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = before;
    // The header line alone takes 17 bytes, so 8 is too few for any records file. Only the soft
    // limit drops, which lets the process raise it again afterwards.
    tiny.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    // The result is held until the limit is restored, since a test message written to a log file
    // would run into the same limit.
    bool saved = s.save();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    // The records file must be the only entry, so a partly written temporary file would show up
    // here.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename(), KeyValueStore::kFileName) << "left behind: " << e.path();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("error: records not saved", 0), 0u);
    // Reads the disk afresh: 60 from the first save, not the 50 that failed.
    auto again = newWorld();
    EXPECT_EQ(again->system<KeyValueStore>().getFloat("time_0"), 60);
}

TEST_F(StoreFixture, WriteFailureLeavesNoHalfFile) {
    auto w = newWorld();
    DataFolder& f = w->system<DataFolder>();
    std::string err;
    // A folder standing where the file should go: the rename fails cleanly.
    fs::create_directories(dir / "blocked");
    // With something inside, the folder cannot be cleared away by a plain remove either.
    fs::create_directories(dir / "blocked" / "inner");
    EXPECT_FALSE(f.writeFileAtomic("blocked", "data", err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(fs::exists(dir / "blocked.tmp"));
    // Names that would leave the root give an empty path. The absolute one needs its own check
    // because joining an absolute path with the filesystem "/" operator drops the root altogether.
    EXPECT_TRUE(f.pathOf("../escape").empty());
    EXPECT_TRUE(f.pathOf("/etc/passwd").empty());
    EXPECT_FALSE(f.writeFileAtomic("../escape", "x", err));
}

// A records file that is not a regular file (a FIFO would block the read for
// ever) or is far too large is damaged like any other.
TEST_F(StoreFixture, RecordsThatAreNotAPlainSmallFileAreKeptAside) {
    // Kind 0 is a pipe, kind 1 a regular file one byte over the limit.
    for (int kind = 0; kind < 2; ++kind) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        lines.clear();
        fs::path file = dir / KeyValueStore::kFileName;
        if (kind == 0)
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        else
            writeRaw(std::string(KeyValueStore::kMaxFileBytes + 1, '\n'));
        auto w = newWorld();
        EXPECT_FALSE(w->system<KeyValueStore>().hasKey("time_0"));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(kind == 0 ? "it is a pipe" : "larger than 1 MiB"),
                  std::string::npos)
            << lines[0];
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / "records.txt.damaged-1")));
    }
}

// Another copy of the game holds the folder: a damaged-looking file there may
// be that copy's, so it is neither moved nor replaced.
TEST_F(StoreFixture, WithSavingOffNothingIsMovedOrWritten) {
    writeRaw("garbage\n");
    // Must claim first and live to the end of the test, so that the second world finds the folder
    // taken. It is built without newWorld, so its log stays out of lines.
    World holder;
    holder.system<DataFolder>().setRoot(dir.string());
    std::string error;
    ASSERT_EQ(holder.system<DataFolder>().claim(error), DataFolder::Claim::Ready) << error;
    auto w = newWorld();
    EXPECT_EQ(w->system<DataFolder>().claim(error), DataFolder::Claim::InUse);
    auto& s = w->system<KeyValueStore>();
    EXPECT_FALSE(s.hasKey("time_0"));
    s.setFloat("time_0", 10);
    // A save that cannot happen is reported as false, unlike discarded writes, where save returns
    // true.
    EXPECT_FALSE(s.save());
    EXPECT_FALSE(fs::exists(dir / "records.txt.damaged-1"));
    std::ifstream in(dir / KeyValueStore::kFileName);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "garbage\n");
}

// A records file copied through a tool that writes CRLF line ends is still
// the same records.
TEST_F(StoreFixture, CrlfLineEndsAreRead) {
    // Values are hexadecimal floats: 0x1.4p+6 is 1.25 x 64 = 80. The number after "end" is the
    // count of records, here 2.
    writeRaw("quorvane-store 1\r\ntime_0 0x1.05b852p+6\r\ntime_1 0x1.4p+6\r\nend 2\r\n");
    auto w = newWorld();
    auto& s = w->system<KeyValueStore>();
    EXPECT_EQ(s.getFloat("time_0"), 65.43f);
    EXPECT_EQ(s.getFloat("time_1"), 80.0f);
    EXPECT_TRUE(lines.empty()) << lines.front();
}

// A hand-edited value with blanks around it: read past on either side alike
// (a blank before one always loaded; one after it made the whole file count
// as damaged, and the player lost every record).
TEST_F(StoreFixture, BlanksAroundAValueAreReadPastOnEitherSide) {
    writeRaw("quorvane-store 1\ntime_0  0x1.4p+6\ntime_1 0x1.4p+6 \ntime_2 45.5\t\nend 3\n");
    auto w = newWorld();
    auto& s = w->system<KeyValueStore>();
    EXPECT_EQ(s.getFloat("time_0"), 80.0f);
    EXPECT_EQ(s.getFloat("time_1"), 80.0f);
    EXPECT_EQ(s.getFloat("time_2"), 45.5f);
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(StoreFixture, WithWritesDiscardedTheFolderStaysAsItWas) {
    // Watching a replay reads the player's records and changes nothing there,
    // not even a damaged file.
    writeRaw("garbage\n");
    auto w = newWorld();
    w->system<DataFolder>().setWritesDiscarded(true);
    auto& s = w->system<KeyValueStore>();
    EXPECT_FALSE(s.hasKey("time_0"));
    s.setFloat("time_0", 42);
    // Discarding counts as success, so the caller sees no error to show to the player.
    EXPECT_TRUE(s.save());
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // Comparing the whole listing catches a moved copy, a temporary file or anything else added.
    EXPECT_EQ(names, std::vector<std::string>{KeyValueStore::kFileName});
    std::ifstream in(dir / KeyValueStore::kFileName);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "garbage\n");
    // emplace_back returns the new empty string, which serves as the error output. The call
    // succeeds although no folder is made.
    EXPECT_TRUE(w->system<DataFolder>().ensureFolder("replays", lines.emplace_back()));
    EXPECT_FALSE(fs::exists(dir / "replays"));
}
