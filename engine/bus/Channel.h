#pragma once
// One message type's list of subscribed handlers. A handler is a member
// function of a receiving object; the pair (object, function) identifies it, so
// unsubscribing with a handler made anew for the same pair removes the earlier
// subscription. A receiver that is owned by a shared pointer (every scene
// object and component) is watched through its weak_from_this: once it is
// gone, its handlers are skipped even if it never unsubscribed.
#include "engine/bus/Message.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace qv {

template <class M> class Channel {
public:
    using Payload = typename M::Payload;

    template <class R> void subscribe(R* receiver, void (R::*fn)()) {
        static_assert(std::is_same_v<Payload, NoPayload>, "this message carries a value");
        add(std::make_shared<Bound<R, void (R::*)()>>(receiver, fn));
    }
    template <class R, class P> void subscribe(R* receiver, void (R::*fn)(P)) {
        static_assert(!std::is_same_v<Payload, NoPayload>, "this message carries no value");
        add(std::make_shared<Bound<R, void (R::*)(P)>>(receiver, fn));
    }
    template <class R> void unsubscribe(R* receiver, void (R::*fn)()) {
        remove(Bound<R, void (R::*)()>(receiver, fn));
    }
    template <class R, class P> void unsubscribe(R* receiver, void (R::*fn)(P)) {
        remove(Bound<R, void (R::*)(P)>(receiver, fn));
    }

    // Every handler subscribed when send begins runs once, in subscription order.
    void send(const Payload& value = Payload{}) {
        auto snapshot = handlers_;
        for (auto& h : snapshot)
            h->call(value);
    }

    size_t handlerCount() const { return handlers_.size(); }

private:
    struct Handler {
        virtual ~Handler() = default;
        virtual void call(const Payload& value) = 0;
        virtual bool same(const Handler& other) const = 0;
    };

    template <class R, class F> struct Bound final : Handler {
        Bound(R* r, F f) : receiver(r), fn(f) {
            if constexpr (kWatched) watch = r->weak_from_this();
        }
        void call(const Payload& value) override {
            // A receiver that is gone without unsubscribing is skipped, never called.
            if constexpr (kWatched)
                if (watch.expired()) return;
            if constexpr (std::is_same_v<F, void (R::*)()>) {
                (void)value;
                (receiver->*fn)();
            } else {
                (receiver->*fn)(value);
            }
        }
        bool same(const Handler& other) const override {
            auto* o = dynamic_cast<const Bound*>(&other);
            return o && o->receiver == receiver && o->fn == fn;
        }
        static constexpr bool kWatched = requires(R * r) { r->weak_from_this(); };
        R* receiver;
        F fn;
        std::weak_ptr<const void> watch;
    };

    void add(std::shared_ptr<Handler> h) { handlers_.push_back(std::move(h)); }
    void remove(const Handler& h) {
        handlers_.erase(
            std::remove_if(handlers_.begin(), handlers_.end(),
                           [&](const std::shared_ptr<Handler>& x) { return x->same(h); }),
            handlers_.end());
    }

    std::vector<std::shared_ptr<Handler>> handlers_;
};

} // namespace qv
