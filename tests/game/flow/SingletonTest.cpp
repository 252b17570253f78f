/*
 * Checks a component of which each world keeps one registered instance, found with
 * Instance(world). Adding the component registers and enables it at once if the place is free; a
 * duplicate is never enabled and is gone after the next tick.
 */
#include "game/flow/SingletonMonoBehaviour.h"

#include "engine/core/World.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

// Counts its onEnable calls, which shows whether a component was accepted or turned away as a
// duplicate.
class Probe : public SingletonMonoBehaviour<Probe> {
public:
    int enables = 0;
    void onEnable() override { ++enables; }
};

struct Logged {
    explicit Logged(qv::World& w) {
        // The sink holds a pointer to this object, so a Logged must not be moved or copied while
        // its world can still log.
        w.log().addSink([this](qv::LogLevel level, const std::string& text) {
            lines.push_back(fmt::format("{}: {}", qv::Log::levelName(level), text));
        });
    }
    std::vector<std::string> lines;
};

TEST(Singleton, LookupWithoutAnInstanceLogsOnEveryLookupAndGivesNothing) {
    qv::World w;
    Logged log(w);
    EXPECT_EQ(Probe::Instance(w), nullptr);
    EXPECT_EQ(Probe::Instance(w), nullptr);
    const std::string line = "error: Probe がアタッチされているGameObjectはありません";
    EXPECT_EQ(log.lines, (std::vector<std::string>{line, line}));
}

TEST(Singleton, TheFirstStaysRegisteredAndADuplicateRemovesOnlyItselfBeforeItIsEnabled) {
    qv::World w;
    Logged log(w);
    Probe& first = w.createObject("First").addComponent<Probe>();
    qv::GameObject& other = w.createObject("Second");
    Probe& second = other.addComponent<Probe>();
    // These references turn empty once their target is destroyed. The plain reference second must
    // not be used after the tick below.
    qv::Ref<Probe> secondRef(&second);
    qv::Ref<qv::GameObject> otherRef(&other);

    EXPECT_EQ(Probe::Instance(w), &first);
    EXPECT_EQ(first.enables, 1);
    EXPECT_EQ(second.enables, 0);
    w.tick(1.0f / 60.0f);
    EXPECT_FALSE(secondRef);
    EXPECT_TRUE(otherRef) << "the duplicate's object must stay";
    EXPECT_EQ(Probe::Instance(w), &first);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST(Singleton, OnceTheRegisteredOneIsGoneTheNextOneTakesItsPlace) {
    qv::World w;
    qv::GameObject& firstObject = w.createObject("First");
    firstObject.addComponent<Probe>();
    firstObject.destroy();
    // The tick carries out the destroy, which frees the place before the next Probe is added.
    w.tick(1.0f / 60.0f);

    Probe& next = w.createObject("Next").addComponent<Probe>();
    EXPECT_EQ(next.enables, 1);
    EXPECT_EQ(Probe::Instance(w), &next);
}

TEST(Singleton, EachWorldFindsItsOwnInstance) {
    qv::World a;
    a.createObject("A").addComponent<Probe>();
    qv::World b;
    Probe& inB = b.createObject("B").addComponent<Probe>();
    Probe* inA = Probe::Instance(a);
    ASSERT_NE(inA, nullptr);
    EXPECT_EQ(&inA->world(), &a);
    EXPECT_EQ(Probe::Instance(b), &inB);
}

} // namespace
