/*
 * Checks how the query part of a page address turns into game options, and how a refusal is worded
 * for the page. The query first becomes a list of command-line style arguments, which the ordinary
 * option parser then reads into Options; both steps report through one error string. The first
 * test compares the argument list alone, the later ones run both steps through optionsOfQuery, and
 * the last also passes the error to pageRefusal.
 */
#include "app/UrlOptions.h"
#include "app/Options.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

struct QueryCase {
    const char* query;
    // Compared as a whole, so order and count matter: a flag such as --trace stands alone, while a
    // key with a value gives two entries.
    std::vector<std::string> args;
};

struct BadQuery {
    const char* query;
    const char* messagePart; // what the refusal must name
};

// The page's address options all the way to the game's options, as the page starts it.
bool optionsOfQuery(const std::string& query, Options& o, std::string& error) {
    std::vector<std::string> args;
    // The parser runs only if the query was accepted, so on failure the error comes from the step
    // that refused.
    return argumentsFromQuery(query, args, error) && parseOptions(args, o, error);
}

} // namespace

TEST(UrlOptions, BecomeTheCommandLineOptions) {
    // Values are decoded on the way: %33 becomes 3, a plus becomes a space, and the empty pieces
    // left by && add no argument. Nothing is range-checked here, since the option parser isn't
    // called.
    const QueryCase cases[] = {
        {"", {}},
        {"?", {}},
        {"?stage=2", {"--stage", "2"}},
        {"stage=2", {"--stage", "2"}},
        {"?seed=-7&stage=1", {"--seed", "-7", "--stage", "1"}},
        {"?trace=1", {"--trace"}},
        {"?trace", {"--trace"}},
        {"?trace=0", {}},
        {"?stage=%33&&", {"--stage", "3"}},
        {"?seed=+5", {"--seed", " 5"}},
        // A key without a value is kept so the option parser can say it needs one.
        {"?stage", {"--stage"}},
        {"?stage=", {"--stage", ""}},
        {"?server=https%3A%2F%2Frace.example.org%3A8443",
         {"--server", "https://race.example.org:8443"}},
    };
    for (const QueryCase& c : cases) {
        std::vector<std::string> args;
        std::string error;
        EXPECT_TRUE(argumentsFromQuery(c.query, args, error)) << c.query << ": " << error;
        EXPECT_EQ(args, c.args) << c.query;
    }
}

TEST(UrlOptions, AChallengeLinksCodeIsTakenInAnyCase) {
    Options o;
    std::string error;
    ASSERT_TRUE(optionsOfQuery("?challenge=k7q2mx&trace=1", o, error)) << error;
    EXPECT_EQ(o.challenge, "K7Q2MX");
}

TEST(UrlOptions, StartAStageWithASeedAndTracing) {
    Options o;
    std::string error;
    ASSERT_TRUE(optionsOfQuery("?stage=3&seed=42&trace=1", o, error)) << error;
    EXPECT_EQ(o.stage, 3);
    EXPECT_EQ(o.seed, 42);
    EXPECT_TRUE(o.trace);
    EXPECT_FALSE(o.headless);
    // The same Options object is parsed into again, so only the server field is checked after this
    // call. The trailing slash is expected to be gone.
    ASSERT_TRUE(optionsOfQuery("?server=http://127.0.0.1:8080/", o, error)) << error;
    EXPECT_EQ(o.server, "http://127.0.0.1:8080");
}

TEST(UrlOptions, RefusesBadOrMissingValuesAndOtherOptions) {
    // Stage has two separate refusals: 0 and 11 are quoted back as bad values, while 4 gets the
    // message about a button that cannot be pressed.
    const BadQuery cases[] = {
        {"?stage=0", "--stage '0'"},
        {"?stage=11", "--stage '11'"},
        {"?stage=4", "stage button 4 cannot be pressed"},
        {"?stage=two", "--stage 'two'"},
        {"?stage", "--stage needs a value"},
        {"?stage=", "--stage ''"},
        {"?seed=1.5", "--seed '1.5'"},
        {"?seed=%zz", "--seed '%zz'"},
        {"?trace=yes", "trace"},
        // Only the page's own options: nothing that reads or writes files or drops the window.
        {"?headless=1", "headless"},
        {"?data-dir=/tmp", "data-dir"},
        {"?script=a.txt", "script"},
        {"?Stage=1", "Stage"},
        {"?server=javascript:alert(1)", "--server 'javascript:alert(1)'"},
        {"?server=http://race.example.org/page", "no path or query"},
    };
    for (const BadQuery& c : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(optionsOfQuery(c.query, o, error)) << c.query;
        EXPECT_NE(error.find(c.messagePart), std::string::npos) << c.query << " -> " << error;
    }
}

// The page names what its address said, not the command-line option it became.
TEST(UrlOptions, RefusalsOnThePageNameTheAddressKeys) {
    const std::pair<const char*, const char*> cases[] = {
        {"?stage=0", "?stage=0: expected a stage button number from 1 to 10"},
        {"?stage=7", "?stage=7: stage button 7 cannot be pressed yet (buttons 1 to 3 can)"},
        {"?stage", "?stage needs a value (?stage=N)"},
        {"?seed=", "?seed=: expected a whole number"},
        {"?trace=yes", "?trace=yes: expected ?trace=1 or ?trace=0"},
        {"?data-dir=/tmp", "?data-dir is not an option of the page address"},
        {"?server=ftp://x", "?server=ftp://x: it has no http:// or https:// in front"},
        {"?server", "?server needs a value (?server=URL)"},
        {"?challenge=%2E%2E%2Fx1", "?challenge: expected a challenge code, 6 letters and digits"},
        {"?challenge", "?challenge needs a value (?challenge=CODE)"},
    };
    for (const auto& [query, says] : cases) {
        Options o;
        std::string error;
        // Stops the test on an accepted query, because there would be no refusal to reword.
        ASSERT_FALSE(optionsOfQuery(query, o, error)) << query;
        const std::string shown = pageRefusal(error);
        // A position of 0 means the text must start with the expected words; more may follow them.
        EXPECT_EQ(shown.rfind(says, 0), 0u) << query << " -> " << shown;
        EXPECT_EQ(shown.find("--"), std::string::npos) << query << " -> " << shown;
    }
}
