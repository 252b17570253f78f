#pragma once
// Fills the help view's text and picture slots once, before the view's
// first frame: every text slot gets "Help Text No." and its 1-based number,
// and every picture slot with a sprite of its own takes it. Slots the scene
// left empty are skipped, and later changes to the lists are not followed.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {
class UiImage;
class UiText;
} // namespace qv

class UIView_Help : public qv::Component {
public:
    std::vector<qv::Ref<qv::UiText>> helpTextObj;
    std::vector<std::string> helpText; // made anew before the first frame
    std::vector<qv::Ref<qv::UiImage>> helpImageObj;
    std::vector<std::shared_ptr<const qv::Image>> helpImage; // one per picture slot; null: keep

    void start() override;

private:
    void CreateHelpText();
    void SetHelpText();
    void SetHelpImage();
};
