#include "engine/store/DataFolder.h"
#include "engine/core/World.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;
namespace fs = std::filesystem;

namespace {

struct FolderFixture : ::testing::Test {
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("qv-folder-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    DataFolder& folderAt(World& w, const fs::path& root) {
        DataFolder& f = w.system<DataFolder>();
        f.setRoot(root.string());
        return f;
    }
    std::string put(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    std::string slurp(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    fs::path dir;
};

} // namespace

// A folder, a FIFO (which would block a plain read) and a device (which never
// ends) are refused at once; so is a file past the cap.
TEST_F(FolderFixture, ReadsOnlyRegularFilesWithinTheCap) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_directories(dir / "folder");
    put("big", std::string(101, 'x'));
    put("ok", "hello");
    put("link-target", "via a link");
    fs::create_symlink(dir / "link-target", dir / "link");
    // A file named on the command line may be a link; inside the data folder
    // no link is followed.
    struct Case {
        const char* name;
        const char* says;     // nullptr: read fine
        const char* inFolder; // what the data folder's read says
    } cases[] = {
        {"fifo", "not a regular file", "not a regular file"},
        {"zero", "not a regular file", "a symbolic link"},
        {"folder", "a folder", "a folder"},
        {"big", "larger than 100 bytes", "larger than 100 bytes"},
        {"missing", "No such file", "No such file"},
        {"ok", nullptr, nullptr},
        {"link", nullptr, "it is a symbolic link, not a regular file"},
    };
    World w;
    DataFolder& f = folderAt(w, dir);
    for (const Case& c : cases) {
        std::string viaFolder, outside, error1, error2;
        bool a = f.readFile(c.name, viaFolder, error1, 100);
        bool b = DataFolder::readOutsideFile((dir / c.name).string(), outside, error2, 100);
        EXPECT_EQ(a, c.inFolder == nullptr) << c.name << ": " << error1;
        EXPECT_EQ(b, c.says == nullptr) << c.name << ": " << error2;
        if (c.inFolder) {
            EXPECT_NE(error1.find(c.inFolder), std::string::npos) << error1;
        }
        if (c.says) {
            EXPECT_NE(error2.find(c.says), std::string::npos) << error2;
        }
        if (!c.says && !c.inFolder) {
            EXPECT_EQ(viaFolder, outside);
            EXPECT_FALSE(outside.empty());
        }
    }
}

// Another writer (a second copy of the game) still holding its temporary file
// open must not be able to write into the file this save puts in place.
TEST_F(FolderFixture, EachSaveUsesItsOwnTemporaryFile) {
    World w;
    DataFolder& f = folderAt(w, dir);
    int other = ::open((dir / "records.txt.tmp").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(other, 0);
    std::string error;
    ASSERT_TRUE(f.writeFileAtomic("records.txt", "the new records\n", error)) << error;
    ASSERT_EQ(::pwrite(other, "TORN", 4, 0), 4);
    ::close(other);
    EXPECT_EQ(slurp("records.txt"), "the new records\n");
    // Saves leave no temporary files behind, whatever their names.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(f.writeFileAtomic("records.txt", "again\n", error)) << error;
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir))
        files += e.path().filename().string().rfind("records.txt", 0) == 0;
    EXPECT_EQ(files, 2); // records.txt and the other writer's records.txt.tmp
}

TEST_F(FolderFixture, ASecondClaimOnTheFolderTurnsSavingOffAndWritesNothing) {
    World first, second;
    DataFolder& a = folderAt(first, dir / "data");
    DataFolder& b = folderAt(second, dir / "data");
    std::string error;
    ASSERT_EQ(a.claim(error), DataFolder::Claim::Ready) << error;
    ASSERT_TRUE(a.writeFileAtomic("records.txt", "first copy\n", error)) << error;
    ASSERT_TRUE(a.writeFileAtomic("damaged", "keep\n", error)) << error;

    EXPECT_EQ(b.claim(error), DataFolder::Claim::InUse);
    EXPECT_TRUE(b.savingOff());
    EXPECT_FALSE(a.savingOff());
    EXPECT_NE(b.savingOffReason().find("another copy"), std::string::npos) << b.savingOffReason();
    std::string readBack, newName;
    EXPECT_TRUE(b.readFile("records.txt", readBack, error)) << error;
    EXPECT_FALSE(b.writeFileAtomic("records.txt", "second copy\n", error));
    EXPECT_NE(error.find("saving is off"), std::string::npos) << error;
    EXPECT_FALSE(b.moveAside("damaged", newName, error));
    EXPECT_FALSE(b.appendFile("events/e.jsonl", "{}\n", 1000, error));
    EXPECT_FALSE(b.ensureFolder("ScreenShots", error));
    EXPECT_EQ(slurp("data/records.txt"), "first copy\n");
    EXPECT_EQ(slurp("data/damaged"), "keep\n");
    EXPECT_FALSE(fs::exists(dir / "data" / "events"));
    EXPECT_FALSE(fs::exists(dir / "data" / "ScreenShots"));
}

TEST_F(FolderFixture, TheLockGoesWithTheFolderThatHeldIt) {
    std::string error;
    {
        World w;
        ASSERT_EQ(folderAt(w, dir).claim(error), DataFolder::Claim::Ready) << error;
    }
    World again;
    EXPECT_EQ(folderAt(again, dir).claim(error), DataFolder::Claim::Ready) << error;
}

// The folder is made and proved writable before play; what cannot be used says why.
TEST_F(FolderFixture, ClaimProvesTheFolderUsable) {
    put("a-file", "x");
    struct Case {
        fs::path root;
        DataFolder::Claim expect;
    } cases[] = {
        {dir / "new" / "nested", DataFolder::Claim::Ready},
        {dir / "a-file", DataFolder::Claim::Unusable},
        {dir / "a-file" / "below", DataFolder::Claim::Unusable},
        {"/proc/qv-no-such-folder", DataFolder::Claim::Unusable},
    };
    for (const Case& c : cases) {
        World w;
        DataFolder& f = folderAt(w, c.root);
        std::string error;
        EXPECT_EQ(f.claim(error), c.expect) << c.root << ": " << error;
        EXPECT_EQ(f.savingOff(), c.expect != DataFolder::Claim::Ready) << c.root;
        if (c.expect == DataFolder::Claim::Unusable) {
            EXPECT_NE(error.find(c.root.string()), std::string::npos) << error;
            std::string e2;
            EXPECT_FALSE(f.writeFileAtomic("records.txt", "x", e2));
        }
    }
    // Probing leaves nothing behind but the lock.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir / "new" / "nested"))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{".lock"});
}

// Temporary files of saves cut short (a crash between create and rename) are
// cleared by the next copy of the game that holds the folder.
TEST_F(FolderFixture, ClaimClearsTemporaryFilesOfInterruptedSaves) {
    fs::create_directories(dir / "events");
    put("records.txt.tmp-a1B2c3", "half");
    put("events/app-events.jsonl.tmp-XyZ123", "half");
    put("records.txt", "kept\n");
    put("notes.tmp-keep", "not one of ours");
    World w;
    std::string error;
    ASSERT_EQ(folderAt(w, dir).claim(error), DataFolder::Claim::Ready) << error;
    EXPECT_FALSE(fs::exists(dir / "records.txt.tmp-a1B2c3"));
    EXPECT_FALSE(fs::exists(dir / "events" / "app-events.jsonl.tmp-XyZ123"));
    EXPECT_TRUE(fs::exists(dir / "records.txt"));
    EXPECT_TRUE(fs::exists(dir / "notes.tmp-keep"));
}

TEST_F(FolderFixture, AppendAddsToTheEndAndRotatesAtTheCap) {
    World w;
    DataFolder& f = folderAt(w, dir);
    std::string error;
    ASSERT_TRUE(f.appendFile("events/e.jsonl", "one\n", 12, error)) << error;
    ASSERT_TRUE(f.appendFile("events/e.jsonl", "two\n", 12, error)) << error;
    EXPECT_EQ(slurp("events/e.jsonl"), "one\ntwo\n");
    // A third line would pass 12 bytes: the file so far becomes e.jsonl.1.
    ASSERT_TRUE(f.appendFile("events/e.jsonl", "three\n", 12, error)) << error;
    EXPECT_EQ(slurp("events/e.jsonl"), "three\n");
    EXPECT_EQ(slurp("events/e.jsonl.1"), "one\ntwo\n");
    ASSERT_TRUE(f.appendFile("events/e.jsonl", "four\n", 12, error)) << error;
    ASSERT_TRUE(f.appendFile("events/e.jsonl", "five\n", 12, error)) << error;
    EXPECT_EQ(slurp("events/e.jsonl"), "five\n");
    EXPECT_EQ(slurp("events/e.jsonl.1"), "three\nfour\n");
    // A last line cut short by a crash stays on a line of its own.
    put("events/cut.jsonl", "{\"whole\":1}\n{\"ha");
    ASSERT_TRUE(f.appendFile("events/cut.jsonl", "{\"next\":2}\n", 1000, error)) << error;
    EXPECT_EQ(slurp("events/cut.jsonl"), "{\"whole\":1}\n{\"ha\n{\"next\":2}\n");
}

// Nothing the game writes lands outside the folder: a sub-folder that is a
// link to elsewhere is refused (one warning each, saving off for it), a file
// that is a link is replaced as a name, never written through, a save under a
// name that must be new leaves a link of that name alone, and a lock file
// that is a link is not followed either.
TEST_F(FolderFixture, NothingIsWrittenOutsideTheFolder) {
    const fs::path data = dir / "data", outside = dir / "outside";
    fs::create_directories(data);
    fs::create_directories(outside);
    for (const char* sub : {"ghosts", "replays", "ScreenShots", "events"})
        fs::create_directory_symlink(outside, data / sub);
    fs::create_symlink(outside / "records-target", data / "records.txt");
    fs::create_symlink(outside / "shot-target.png", data / "shot.png");
    World w;
    std::vector<std::string> warnings;
    w.log().addSink([&](LogLevel level, const std::string& text) {
        if (level == LogLevel::Warning) warnings.push_back(text);
    });
    DataFolder& f = folderAt(w, data);
    std::string error;
    ASSERT_EQ(f.claim(error), DataFolder::Claim::Ready) << error;
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(f.writeFileAtomic("ghosts/stage-0.ghost", "ghost", error));
        EXPECT_NE(error.find("ghosts is a symbolic link"), std::string::npos) << error;
        EXPECT_FALSE(f.writeFileAtomic("replays/last-stage-0.qvreplay", "run", error));
        EXPECT_FALSE(f.appendFile("events/app-events.jsonl", "{}\n", 1000, error));
        EXPECT_FALSE(f.ensureFolder("ScreenShots", error));
        EXPECT_FALSE(f.writeFileAtomic("ScreenShots/a.png", "png", error, DataFolder::Replace::No));
        std::string text;
        EXPECT_FALSE(f.readFile("ghosts/stage-0.ghost", text, error));
        EXPECT_FALSE(f.exists("ghosts/stage-0.ghost"));
    }
    EXPECT_EQ(warnings.size(), 4u) << "one warning for each linked folder";
    EXPECT_FALSE(f.writeFileAtomic("shot.png", "png", error, DataFolder::Replace::No));
    EXPECT_NE(error.find("there is a file of that name already"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(data / "shot.png"));
    ASSERT_TRUE(f.writeFileAtomic("records.txt", "records\n", error)) << error;
    EXPECT_FALSE(fs::is_symlink(data / "records.txt"));
    EXPECT_EQ(slurp("data/records.txt"), "records\n");
    EXPECT_TRUE(fs::is_empty(outside)) << "a save landed outside the folder";

    const fs::path locked = dir / "locked";
    fs::create_directories(locked);
    fs::create_symlink(outside / "lock-target", locked / ".lock");
    World other;
    EXPECT_EQ(folderAt(other, locked).claim(error), DataFolder::Claim::Unusable);
    EXPECT_NE(error.find("its lock file .lock is a symbolic link"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(outside));
}

// A folder whose own path is close to the system's limit: every name in it
// is opened from the folder itself, so what the start-up check accepts, every
// save takes (the longest name the game writes included).
TEST_F(FolderFixture, AFolderWithAPathNearTheLimitTakesEverySave) {
    fs::path root = dir;
    while (root.string().size() < 4040)
        root /= std::string(std::min<size_t>(200, 4040 - root.string().size()), 'd');
    root /= "quorvane";
    ASSERT_GT(root.string().size(), 4040u);
    World w;
    DataFolder& f = folderAt(w, root);
    std::string error;
    ASSERT_EQ(f.claim(error), DataFolder::Claim::Ready) << error;
    const std::string longest(DataFolder::kLongestName - 11, 'n');
    for (const std::string& name :
         {std::string("records.txt"), std::string("replays/last-stage-0.qvreplay"),
          std::string("ghosts/stage-0.ghost"), "ScreenShots/" + longest})
        EXPECT_TRUE(f.writeFileAtomic(name, "saved", error)) << name << ": " << error;
    EXPECT_TRUE(f.appendFile("events/app-events.jsonl", "{}\n", 1000, error)) << error;
    std::string back;
    EXPECT_TRUE(f.readFile("ScreenShots/" + longest, back, error)) << error;
    EXPECT_FALSE(f.writeFileAtomic(longest + "n", "too long", error));
    EXPECT_NE(error.find("longer than the 96 characters"), std::string::npos) << error;
}

// The outbox's file moves: a listing holds the regular files alone (no
// save's temporary file, no link, no folder), a move never replaces a file,
// a secret is saved for the user alone.
TEST_F(FolderFixture, ListsMovesAndRemovesFilesWithoutFollowingLinks) {
    World w;
    DataFolder& f = folderAt(w, dir);
    std::string error;
    std::vector<std::string> names{"stale"};
    ASSERT_TRUE(f.listFiles("box", names, error)) << error;
    EXPECT_TRUE(names.empty()) << "a missing folder lists as empty";
    ASSERT_TRUE(f.writeFileAtomic("box/b", "2", error)) << error;
    ASSERT_TRUE(f.writeFileAtomic("box/a", "1", error)) << error;
    put("box/a.tmp-ABC123", "cut short");
    fs::create_directories(dir / "box" / "sub");
    fs::create_symlink(dir / "box" / "a", dir / "box" / "c-link");
    ASSERT_TRUE(f.listFiles("box", names, error)) << error;
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));

    EXPECT_FALSE(f.moveFile("box/a", "box/b", error));
    EXPECT_NE(error.find("already"), std::string::npos) << error;
    EXPECT_EQ(slurp("box/a"), "1");
    EXPECT_EQ(slurp("box/b"), "2");
    ASSERT_TRUE(f.moveFile("box/a", "aside/a", error)) << error;
    EXPECT_EQ(slurp("aside/a"), "1");
    EXPECT_FALSE(fs::exists(dir / "box" / "a"));
    ASSERT_TRUE(f.removeFile("box/b", error)) << error;
    ASSERT_TRUE(f.removeFile("box/b", error)) << "a missing file is no failure: " << error;
    EXPECT_FALSE(f.moveFile("../outside", "box/x", error));

    // A listed folder that is a link is refused, and nothing is read through it.
    fs::create_directories(dir.parent_path() / (dir.filename().string() + "-elsewhere"));
    fs::create_symlink(dir.parent_path() / (dir.filename().string() + "-elsewhere"),
                       dir / "linked");
    EXPECT_FALSE(f.listFiles("linked", names, error));
    EXPECT_TRUE(names.empty());
    fs::remove_all(dir.parent_path() / (dir.filename().string() + "-elsewhere"));

    ASSERT_TRUE(f.writeFileAtomic("secret", "token", error, DataFolder::Replace::Yes,
                                  DataFolder::Access::Owner))
        << error;
    struct stat st {};
    ASSERT_EQ(::stat((dir / "secret").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
