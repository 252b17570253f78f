#pragma once
// On the root of the runner's model: the model's effect objects. Entries 0
// and 1 are the shock effects, inactive until a shock switches them on.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <vector>

class PlayerPrefabCtrl : public qv::Component {
public:
    std::vector<qv::Ref<qv::GameObject>> effectPrefab;
    qv::Ref<qv::GameObject> Geometry; // the visible figure; kept for tools
};
