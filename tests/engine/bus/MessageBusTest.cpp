/*
 * Checks the message bus of a World: which handlers a message reaches, in what order, and how
 * changes to the subscriptions count during and after a send. Handlers run inside send and write
 * into their receiver, so each test can read that record as soon as send returns.
 */
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

struct Hello : Message<Hello> {};
struct Number : MessageWith<Number, int> {};

struct Receiver : Component {
    std::vector<std::string> got;
    void onHello() { got.push_back("hello"); }
    void onOther() { got.push_back("other"); }
    void onNumber(int n) { got.push_back("n" + std::to_string(n)); }
    // Sends again from inside a handler, and unsubscribes a later handler.
    void onHelloResend() {
        got.push_back("resend");
        if (!resent) {
            resent = true;
            // Nested send from within the Hello handler; the flag limits it to one.
            world().bus().send<Number>(7);
        }
    }
    bool resent = false;
};

} // namespace

TEST(MessageBus, HandlersAreIdentifiedByReceiverAndFunction) {
    World w;
    Receiver& r = w.createObject("r").addComponent<Receiver>();
    Receiver& r2 = w.createObject("r2").addComponent<Receiver>();
    auto& bus = w.bus();
    bus.subscribe<Hello>(&r, &Receiver::onHello);
    bus.subscribe<Hello>(&r, &Receiver::onOther);
    bus.subscribe<Hello>(&r2, &Receiver::onHello);
    // A handler made anew for the same pair removes the earlier subscription only.
    bus.unsubscribe<Hello>(&r, &Receiver::onHello);
    bus.send<Hello>();
    EXPECT_EQ(r.got, (std::vector<std::string>{"other"}));
    EXPECT_EQ(r2.got, (std::vector<std::string>{"hello"}));
    // Three subscriptions less one: onOther on r and onHello on r2 are left.
    EXPECT_EQ(bus.channel<Hello>().handlerCount(), 2u);
}

TEST(MessageBus, CarriesAnIntAndNestedSendsCompleteInOrder) {
    World w;
    Receiver& r = w.createObject("r").addComponent<Receiver>();
    w.bus().subscribe<Hello>(&r, &Receiver::onHelloResend);
    w.bus().subscribe<Number>(&r, &Receiver::onNumber);
    w.bus().subscribe<Hello>(&r, &Receiver::onHello);
    w.bus().send<Hello>();
    // n7 stands in the middle because the nested send runs to its end before the outer one goes on
    // to onHello.
    EXPECT_EQ(r.got, (std::vector<std::string>{"resend", "n7", "hello"}));
}

TEST(MessageBus, SendWithoutSubscribersDoesNothingAndGoneReceiversAreSkipped) {
    World w;
    w.bus().send<Hello>();
    GameObject& g = w.createObject("r");
    Receiver& r = g.addComponent<Receiver>();
    w.bus().subscribe<Hello>(&r, &Receiver::onHello);
    g.destroy();
    // Destruction takes effect at the end of a frame, so this tick frees the receiver while its
    // subscription was never removed by hand.
    w.tick(0.016f);
    w.bus().send<Hello>(); // must not touch the freed receiver
    SUCCEED();
}

TEST(MessageBus, HandlersSubscribedDuringSendWaitForTheNextSend) {
    World w;
    struct Late : Component {
        int calls = 0;
        void first() {
            world().bus().subscribe<Hello>(this, &Late::second);
            ++calls;
        }
        void second() { calls += 10; }
    };
    Late& l = w.createObject("l").addComponent<Late>();
    w.bus().subscribe<Hello>(&l, &Late::first);
    w.bus().send<Hello>();
    EXPECT_EQ(l.calls, 1);
    w.bus().unsubscribe<Hello>(&l, &Late::first);
    w.bus().send<Hello>();
    // 1 from first plus 10 from second. Had first stayed subscribed, it would have added 1 more.
    EXPECT_EQ(l.calls, 11);
}
