#pragma once
// The demo's behaviour: the beep button plays a synthesised beep and lights
// the lamp; immediate-mode buttons start and stop the turning meshes and swap
// the sky between day and dusk (light, ambient colour and fog follow).
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <vector>

namespace qv {

class AudioSource;
class DemoSpinner;
class UiImage;
class UiText;

class DemoController : public Component {
public:
    Ref<AudioSource> speaker;
    Ref<UiImage> lamp;
    Ref<UiText> counter;
    std::vector<Ref<DemoSpinner>> spinners;

    void beep();
    int beeps() const { return beeps_; }
    bool spinning() const { return spinning_; }
    bool dusk() const { return dusk_; }
    void setDusk(bool dusk);

    void update() override;

private:
    int beeps_ = 0;
    bool spinning_ = true;
    bool dusk_ = false;
};

} // namespace qv
