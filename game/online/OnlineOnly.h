#pragma once
// Keeps the objects of the online side (the WORLD button, CHALLENGE) shown
// only while the game has a race server: a game without one looks and plays
// as it always did. It sits on an object that stays active (a view's root).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace qv {
class GameObject;
}

class OnlineOnly : public qv::Component {
public:
    std::vector<qv::Ref<qv::GameObject>> objects;

    void onEnable() override { show(); }
    void update() override { show(); }

private:
    void show();
};
