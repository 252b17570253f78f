#pragma once
// Three dots that light up one after another under the loading caption, on
// unscaled time, so they keep going whatever the game clock does.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace qv {
class UiImage;
}

class LoadingDots : public qv::Component {
public:
    std::vector<qv::Ref<qv::UiImage>> dots;
    float period = 0.9f; // seconds for the light to run along all of them

    void update() override;
};
