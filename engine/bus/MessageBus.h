/*
 * Finds a message type's channel by its type_index, with channels of different types kept in one
 * map behind a common base. Subscribing, unsubscribing and sending all go through the same lookup,
 * so whichever comes first makes the entry. A send tells the observer before it runs the handlers,
 * so a send made inside a handler is reported after the one that caused it.
 */
#pragma once
// The typed publish/subscribe bus: one Channel per message type, made on
// first use. Sends are synchronous: every handler has run when send returns.
#include "engine/bus/Channel.h"
#include "engine/bus/TypeName.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace qv {

class MessageBus {
public:
    // Told of every send (message type name, and the int it carries, if any).
    using SendObserver = std::function<void(const std::string& type, std::optional<int> value)>;

    template <class M> Channel<M>& channel() {
        auto key = std::type_index(typeid(M));
        auto it = channels_.find(key);
        if (it == channels_.end()) {
            auto holder = std::make_unique<Holder<M>>();
            holder->name = typeName<M>();
            it = channels_.emplace(key, std::move(holder)).first;
        }
        // The cast holds because the entry under M's key is only ever made as a Holder<M>.
        return static_cast<Holder<M>&>(*it->second).channel;
    }

    template <class M, class R, class F> void subscribe(R* receiver, F fn) {
        channel<M>().subscribe(receiver, fn);
    }
    template <class M, class R, class F> void unsubscribe(R* receiver, F fn) {
        channel<M>().unsubscribe(receiver, fn);
    }

    template <class M> void send() {
        Holder<M>& h = holder<M>();
        if (observer_) observer_(h.name, std::nullopt);
        h.channel.send();
    }
    template <class M, class V> void send(V&& value) {
        Holder<M>& h = holder<M>();
        if (observer_) {
            // The argument's type decides, not the payload's: a bool true is reported as 1, an
            // enum or a struct as no value.
            if constexpr (std::is_integral_v<std::decay_t<V>>)
                observer_(h.name, static_cast<int>(value));
            else
                observer_(h.name, std::nullopt);
        }
        h.channel.send(std::forward<V>(value));
    }

    void setSendObserver(SendObserver o) { observer_ = std::move(o); }

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
        std::string name;
    };
    template <class M> struct Holder : HolderBase { Channel<M> channel; };
    template <class M> Holder<M>& holder() {
        // Called for its side effect: the entry exists afterwards, so at() cannot throw.
        channel<M>();
        return static_cast<Holder<M>&>(*channels_.at(std::type_index(typeid(M))));
    }

    // Entries are never erased, and map growth does not move a holder, so a handler may bring in a
    // new message type while a send is using its channel.
    std::unordered_map<std::type_index, std::unique_ptr<HolderBase>> channels_;
    SendObserver observer_;
};

} // namespace qv
