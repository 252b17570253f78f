// App-event reporting and the attribution start, against the local services
// that record into the data folder.
#include "ServicesWorld.h"

#include "engine/data/JsonValue.h"
#include "engine/store/DataFolder.h"
#include "game/services/analytics/AdjustManager.h"
#include "game/services/analytics/AdjustToken.h"
#include "game/services/analytics/AppEventsService.h"
#include "game/services/analytics/AttributionService.h"
#include "game/services/analytics/EventFile.h"
#include "game/services/analytics/FacebookCtrl.h"
#include "support/TestProcess.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

constexpr const char* kEvents = AppEventsService::kEventsFile;

// A bad line fails the test here but still yields a default value, so a caller can go on reading
// members without a crash.
qv::JsonValue parse(const std::string& line) {
    std::string error;
    std::optional<qv::JsonValue> v = qv::JsonValue::parse(line, error);
    EXPECT_TRUE(v) << error << "\n" << line;
    return v ? *v : qv::JsonValue();
}

// Keeps the file's order and skips lines whose kind is absent or not a string. A missing file
// gives an empty list, because fileLines returns nothing for it, so a count of 0 does not tell a
// missing file from one without such records.
std::vector<qv::JsonValue> records(const ServicesWorld& w, const char* kind,
                                   const char* file = kEvents) {
    std::vector<qv::JsonValue> out;
    for (const std::string& line : w.fileLines(file)) {
        qv::JsonValue v = parse(line);
        const qv::JsonValue* k = v.find("kind");
        if (k && k->isString() && k->string() == kind) out.push_back(v);
    }
    return out;
}

// An absent member and one that is not a string both give "<missing>", so a comparison fails with
// readable text instead of going through a null pointer.
std::string member(const qv::JsonValue& v, const char* key) {
    const qv::JsonValue* m = v.find(key);
    return m && m->isString() ? m->string() : "<missing>";
}

// Adding the component is enough to start the reporting: callers find its first activation, or its
// failure message, straight after this call without a tick. The world owns the component, so the
// reference is good only while its object lives.
FacebookCtrl& addReporter(ServicesWorld& w) {
    return w.world.createObject("Services").addComponent<FacebookCtrl>();
}

// Makes the data folder impossible to create: its parent is a plain file.
void blockDataFolder(ServicesWorld& w) {
    // The ServicesWorld constructor only clears the folder's path, and an ofstream does not create
    // parent directories, so the folder has to be made before the blocker file.
    std::filesystem::create_directories(w.dataDir);
    std::ofstream(std::filesystem::path(w.dataDir) / "blocker") << "x";
    // With a plain file as a path component, creating the folder fails whatever the permissions
    // are, so this also works for a user who may write everywhere.
    w.world.system<qv::DataFolder>().setRoot(w.dataDir + "/blocker/data");
}

} // namespace

// Each case gets a world of its own, so exactly one app_event record may exist after one send. The
// activation written when the reporter is added has another kind and is filtered out by records().
TEST(AppEvents, EachSenderRecordsItsNameValueAndParameters) {
    struct Case {
        const char* what;
        std::function<void(qv::World&)> send;
        std::string name;
        // Unset means that the record must have no "value" member at all, which is different from
        // a value of 0.
        std::optional<double> value;
        std::string contentId, description;
    } cases[] = {
        {"stage clear",
         [](qv::World& w) {
             FacebookCtrl::SendEvent_StageClear(w, "Quorvane clear stage index", 2.0f);
         },
         "Quorvane clear stage index", 2.0, "stage_clear", "clear stage index."},
        {"test event", [](qv::World& w) { FacebookCtrl::SendEventFB_Test(w, "probe", 0.25f); },
         "probe", 0.25, "test_event", "First step in the tutorial, clicking the first button!"},
        {"tutorial: no value at all, not 0", [](qv::World& w) { FacebookCtrl::SendEventFB(w); },
         "fb_mobile_tutorial_completion", std::nullopt, "tutorial_step_1",
         "First step in the tutorial, clicking the first button!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServicesWorld w;
        addReporter(w);
        c.send(w.world);
        std::vector<qv::JsonValue> events = records(w, "app_event");
        ASSERT_EQ(events.size(), 1u);
        const qv::JsonValue& e = events[0];
        EXPECT_EQ(member(e, "name"), c.name);
        const qv::JsonValue* value = e.find("value");
        if (c.value) {
            ASSERT_TRUE(value && value->isNumber());
            EXPECT_DOUBLE_EQ(value->number(), *c.value);
        } else {
            EXPECT_EQ(value, nullptr);
        }
        const qv::JsonValue* p = e.find("parameters");
        ASSERT_TRUE(p && p->isObject());
        // The exact count makes an additional parameter fail as well as a missing one.
        EXPECT_EQ(p->members().size(), 3u);
        EXPECT_EQ(member(*p, "fb_content_id"), c.contentId);
        EXPECT_EQ(member(*p, "fb_description"), c.description);
        // The flag has to be the string "1": a JSON number would come back from member() as
        // "<missing>".
        EXPECT_EQ(member(*p, "fb_success"), "1");
    }
}

// Follows one reporter from its creation through a pause and a resume. Activations are counted in
// the event file and initialisation in the log, so a resume that initialised again would show up
// even if its activation record looked right.
TEST(AppEvents, StartUpAndResumesReportActivationsAndInitialiseOnce) {
    ServicesWorld w;
    addReporter(w);
    EXPECT_EQ(records(w, "activate_app").size(), 1u) << "created: one activation";
    w.world.setApplicationPaused(true);
    EXPECT_EQ(records(w, "activate_app").size(), 1u) << "nothing on the pause itself";
    w.world.setApplicationPaused(false);
    EXPECT_EQ(records(w, "activate_app").size(), 2u);
    EXPECT_EQ(w.countContaining("app events: ready"), 1) << "initialised once only";

    // Events go after the earlier lines; nothing already kept is lost.
    FacebookCtrl::SendEvent_StageClear(w.world, "Quorvane clear stage index", 0.0f);
    // The file should now hold two activations followed by two stage events, with values 0 and 1.
    // Different values let the check on lines[3] prove that the later event is the last line.
    FacebookCtrl::SendEvent_StageClear(w.world, "Quorvane clear stage index", 1.0f);
    std::vector<std::string> lines = w.fileLines(kEvents);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(member(parse(lines[0]), "kind"), "activate_app");
    EXPECT_EQ(parse(lines[3]).find("value")->number(), 1.0);
    EXPECT_TRUE(w.logged("info: app event Quorvane clear stage index 1 (fb_content_id=stage_clear, "
                         "fb_description=clear stage index., fb_success=1)"));
}

// The failure comes from an unusable data folder and ends when the root is moved. A resume is what
// tries again; changing the root does nothing by itself.
TEST(AppEvents, AFailedStartIsLoggedEventsAreRefusedAndAResumeTriesAgain) {
    ServicesWorld w;
    blockDataFolder(w);
    addReporter(w);
    EXPECT_TRUE(w.logged("info: Failed to Initialize the Facebook SDK"));
    FacebookCtrl::SendEvent_StageClear(w.world, "Quorvane clear stage index", 1.0f);
    // The event is dropped, not queued: after the recovery below, kept() finds activations and no
    // app_event.
    EXPECT_EQ(w.countContaining("warning: app events: not initialised; event 'Quorvane clear "
                                "stage index' dropped"),
              1);

    // The folder can be made again: the next resume initialises and reports.
    const std::string good = w.dataDir + "/data";
    w.world.system<qv::DataFolder>().setRoot(good);
    // Reads from the new root directly, because w.fileLines() looks in dataDir, which is now the
    // parent of the folder in use.
    auto kept = [&] {
        std::vector<std::string> out;
        std::ifstream in(good + "/" + kEvents);
        for (std::string l; std::getline(in, l);)
            out.push_back(member(parse(l), "kind"));
        return out;
    };
    w.world.setApplicationPaused(true);
    w.world.setApplicationPaused(false);
    // One entry, from the resume that succeeded; the failed start left no activation to be written
    // later.
    EXPECT_EQ(kept(), std::vector<std::string>{"activate_app"});
    // A second resume adds an activation but must not initialise again, which the count of ready
    // lines below checks.
    w.world.setApplicationPaused(true);
    w.world.setApplicationPaused(false);
    EXPECT_EQ(kept(), (std::vector<std::string>{"activate_app", "activate_app"}));
    EXPECT_EQ(w.countContaining("app events: ready"), 1) << "initialised once after the failure";
}

TEST(AppEvents, AnUnreadableEventFileIsNeverReplaced) {
    ServicesWorld w;
    addReporter(w);
    // Something that is not a readable file where the events go.
    std::filesystem::path file = std::filesystem::path(w.dataDir) / kEvents;
    // Adding the reporter has already written an activation, so the real file must go before a
    // directory can take its name.
    std::filesystem::remove(file);
    // A directory cannot be opened for appending. The nested one makes it non-empty, and its
    // survival shows that the path was not cleared to make room for a new file.
    std::filesystem::create_directories(file / "inside");
    FacebookCtrl::SendEvent_StageClear(w.world, "Quorvane clear stage index", 3.0f);
    EXPECT_EQ(w.countContaining("warning: app events: event 'Quorvane clear stage index' not "
                                "recorded"),
              1);
    EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
}

// The service reaches the time scale through a delegate that the reporter installed. The first
// half checks that delegate while the reporter lives, the second half calls it after the reporter
// has gone.
TEST(AppEvents, ShownGameRunsAtFullSpeedEvenWhenPausedAndAGoneReporterIsSafe) {
    ServicesWorld w;
    FacebookCtrl& reporter = addReporter(w);
    AppEventsService& events = w.world.system<AppEventsService>();
    w.world.setTimeScale(0.0f); // the back-to-title dialog's pause
    events.setGameShown(true);
    // Showing the game sets the scale to 1 outright; it does not bring back the 0 that was set
    // before.
    EXPECT_EQ(w.world.timeScale(), 1.0f);
    events.setGameShown(false);
    EXPECT_EQ(w.world.timeScale(), 0.0f);

    reporter.gameObject().destroy();
    // Gives the destroyed object a frame to go before the service calls the delegate again.
    w.world.tick(1.0f / 60.0f);
    events.setGameShown(true); // the service still holds the delegate
    // The scale stays at the 0 left by setGameShown(false), so the call had no effect without its
    // reporter.
    EXPECT_EQ(w.world.timeScale(), 0.0f);
}

// Checks the exact text and then parses it back. Quotes, backslashes and control characters must
// be escaped, while multi-byte UTF-8 text passes through unchanged.
TEST(EventFile, QuotesAsJsonStrings) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {"a\nb\tc\x01", "\"a\\nb\\tc\\u0001\""},
        {"時間", "\"時間\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EventFile::quote(c.in), c.out);
        std::string error;
        auto v = qv::JsonValue::parse(EventFile::quote(c.in), error);
        ASSERT_TRUE(v) << error;
        EXPECT_EQ(v->string(), c.in);
    }
}

// The last four characters show only from a length of eight: "abcdefgh" gives "****efgh", while
// the seven of "abcdefg" all become stars. A short token would otherwise be mostly readable.
TEST(Attribution, TokensAreCheckedAndNeverShownWhole) {
    struct Mask {
        std::string token, masked;
    } masks[] = {
        {"k4tr9ubm2xqe", "********2xqe"}, {"", ""}, {"abc", "***"}, {"abcdefg", "*******"},
        {"abcdefgh", "****efgh"},
    };
    for (const Mask& m : masks)
        EXPECT_EQ(AttributionService::maskToken(m.token), m.masked) << m.token;
    EXPECT_TRUE(AttributionService::validToken("k4tr9ubm2xqe"));
    // In order: empty, 11 characters, 13 characters, an upper-case letter, and a character that is
    // neither letter nor digit.
    for (const char* bad : {"", "k4tr9ubm2xq", "k4tr9ubm2xqe1", "K4tr9ubm2xqe", "k4tr9ubm2xq-"})
        EXPECT_FALSE(AttributionService::validToken(bad)) << bad;
    // The build's own setting is empty or well formed (CMake refuses others).
    EXPECT_TRUE(AdjustToken::AdjustAppToken.empty() ||
                AttributionService::validToken(AdjustToken::AdjustAppToken));
}

// A refused start must leave both started() false and the starts file without a record. The good
// token goes on to a second start on the same service.
TEST(Attribution, StartsOnceWithAGoodTokenAndSaysWhyNotOtherwise) {
    struct Case {
        std::string token;
        bool starts;
        std::string says;
    } cases[] = {
        {"k4tr9ubm2xqe", true, "[attribution] info: started in the production environment"},
        {"", false, "[attribution] error: no app token in this build; not started"},
        {"K4TR9UBM2XQE", false,
         "[attribution] error: app token '********2XQE' is not 12 lower-case letters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        ServicesWorld w;
        std::vector<std::string> messages;
        AttributionService::Config config(c.token, AttributionService::Environment::Production);
        // At the most talkative level the check for the raw token covers the detailed messages
        // too.
        config.setLogLevel(AttributionService::LogLevel::Verbose);
        config.setLogDelegate([&](const std::string& m) { messages.push_back(m); });
        AttributionService& service = w.world.system<AttributionService>();
        service.start(config);
        EXPECT_EQ(service.started(), c.starts);
        bool said = false;
        for (const std::string& m : messages) {
            // Matches the beginning only, since a message may go on after the expected text.
            said |= m.rfind(c.says, 0) == 0;
            // An empty token has to be left out, because find("") succeeds at position 0 of every
            // string and the check would fail for each message.
            if (!c.token.empty()) {
                EXPECT_EQ(m.find(c.token), std::string::npos) << m;
            }
        }
        EXPECT_TRUE(said) << c.says;
        std::vector<qv::JsonValue> starts = records(w, "start", AttributionService::kStartsFile);
        ASSERT_EQ(starts.size(), c.starts ? 1u : 0u);
        if (!c.starts) continue;
        EXPECT_EQ(member(starts[0], "app_token"), "********2xqe");
        EXPECT_EQ(member(starts[0], "environment"), "production");

        // Cleared so that the size and the index below count only the second start's messages; the
        // refusal is the second of the two.
        messages.clear();
        service.start(config);
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1], "[attribution] error: already started; the second start is ignored");
        // Still one record: the refused second start must not write to the file either.
        EXPECT_EQ(records(w, "start", AttributionService::kStartsFile).size(), 1u);
    }
}

TEST(Attribution, TheLogLevelFiltersItsMessages) {
    ServicesWorld w;
    std::vector<std::string> messages;
    AttributionService::Config config("k4tr9ubm2xqe", AttributionService::Environment::Sandbox);
    config.setLogLevel(AttributionService::LogLevel::Info);
    config.setLogDelegate([&](const std::string& m) { messages.push_back(m); });
    w.world.system<AttributionService>().start(config);
    ASSERT_EQ(messages.size(), 1u) << "the verbose config line is left out";
    EXPECT_EQ(messages[0].rfind("[attribution] info: started in the sandbox environment", 0), 0u);
}

TEST(Attribution, AdjustManagerStartsVerboseInProductionIntoTheLog) {
    ServicesWorld w;
    w.world.createObject("Services").addComponent<AdjustManager>();
    const std::string& token = AdjustToken::AdjustAppToken;
    // Holds for a build with or without a token, because maskToken gives an empty string for an
    // empty one.
    EXPECT_TRUE(w.logged("info: [attribution] verbose: config: app token '" +
                         AttributionService::maskToken(token) +
                         "', environment production, log level verbose"));
    EXPECT_EQ(w.world.system<AttributionService>().started(), !token.empty());
    // Without a token there is nothing to look for, and an empty search text would match each
    // line.
    if (!token.empty()) {
        for (const std::string& l : w.lines)
            EXPECT_EQ(l.find(token), std::string::npos) << l;
    }
}

// Each event is added to the file in place (not by rewriting it whole), and
// the file is rotated before it passes the cap.
TEST(EventFile, AppendsInPlaceAndRotatesAtTheCap) {
    ServicesWorld w;
    qv::DataFolder& folder = w.world.system<qv::DataFolder>();
    std::string path = folder.pathOf("events/test.jsonl"), error;
    // The last argument is the cap in bytes. Each record is 7 characters and a newline, so three
    // take 24 bytes and fit into 30; a fourth would make 32, so the file is first moved to ".1"
    // and the fourth record begins a new one.
    ASSERT_TRUE(EventFile::append(folder, "events/test.jsonl", "{\"n\":1}", error, 30)) << error;
    struct stat first {};
    ASSERT_EQ(::stat(path.c_str(), &first), 0);
    ASSERT_TRUE(EventFile::append(folder, "events/test.jsonl", "{\"n\":2}", error, 30)) << error;
    struct stat second {};
    ASSERT_EQ(::stat(path.c_str(), &second), 0);
    // Writing a new file and renaming it over the old one would give another inode, so an equal
    // number shows that the same file grew.
    EXPECT_EQ(first.st_ino, second.st_ino) << "the file was replaced, not appended to";
    ASSERT_TRUE(EventFile::append(folder, "events/test.jsonl", "{\"n\":3}", error, 30)) << error;
    ASSERT_TRUE(EventFile::append(folder, "events/test.jsonl", "{\"n\":4}", error, 30)) << error;
    EXPECT_EQ(test_support::readWholeFile(path + ".1"), "{\"n\":1}\n{\"n\":2}\n{\"n\":3}\n");
    EXPECT_EQ(test_support::readWholeFile(path), "{\"n\":4}\n");
}
