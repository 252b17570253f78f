#pragma once
// Base of the scene components the game wants exactly one of (MainCtrl,
// SyuchusenCtrl). Others reach the one instance through T::Instance(world):
//
//   MainCtrl::Instance(world())->inGameFlg
//
// The first T created registers itself; a later T destroys itself (the
// component only) before it is ever enabled. If the registered T is gone, the
// next lookup searches the loaded scenes again.
#include "engine/bus/TypeName.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

#include <fmt/format.h>

template <class T> class SingletonMonoBehaviour : public qv::Component {
public:
    // The registered T, or the first T found in the loaded scenes; null (with an
    // error line in the development log) when there is none.
    static T* Instance(qv::World& world) {
        if (T* t = registered(world)) return t;
        qv::Ref<T>& instance = slot();
        instance = qv::Ref<T>(world.findObjectOfType<T>());
        if (!instance)
            world.log().error(
                fmt::format("{} がアタッチされているGameObjectはありません", qv::typeName<T>()));
        return instance.get();
    }

protected:
    void awake() override { CheckInstance(); }

    // True when this component is (or has just become) the registered T; false
    // when it was a duplicate and has destroyed itself.
    bool CheckInstance() {
        if (!registered(world())) {
            slot() = qv::Ref<T>(static_cast<T*>(this));
            return true;
        }
        if (Instance(world()) == this) return true;
        destroy();
        return false;
    }

private:
    // The registered T if it is alive and belongs to `world`. One going away
    // this frame counts as gone already.
    static T* registered(const qv::World& world) {
        T* t = slot().get();
        if (!t || t->destroyRequested() || &t->world() != &world) return nullptr;
        return t;
    }

    // The registered T. One per thread: worlds re-played on several threads
    // at once (the race server) each find their own.
    static qv::Ref<T>& slot() {
        thread_local qv::Ref<T> instance;
        return instance;
    }
};
