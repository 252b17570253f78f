#pragma once
// The clear view's world line: where the run stands in the world
// ("WORLD #12 / 340"), or "checking…" while the server checks it, or
// "offline: sent later". Empty, with its plate hidden, when no server is in
// use or there is nothing to say. It sits above the clear card, so that none
// of the card's own lines moves.
//
// It lives on an object that stays active, as ClearResult does.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace qv {
class GameObject;
class UiText;
} // namespace qv

class WorldLine : public qv::Component {
public:
    // ---- Set in the scene
    qv::Ref<qv::UiText> text;
    qv::Ref<qv::GameObject> plate; // shown only with a text

    void onEnable() override;
    void onDisable() override;
    void update() override;

    void OnReceive_StageClear();

private:
    void show(const std::string& line);
    int stage_ = 0; // the stage (as on its button) of the clear shown; 0: none
};
