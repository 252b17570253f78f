#pragma once
// Text on the UI, set inside the element's rectangle. The size is in
// reference units; "\n" breaks lines. With no font given, the UI's default
// font (found at run time) is used.
#include "engine/core/Component.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextStyle.h"

#include <memory>
#include <string>

namespace qv {

class UiText : public Component {
public:
    UiText() = default;
    explicit UiText(std::string t) : text(std::move(t)) {}

    std::string text;
    float fontSize = 32.0f;
    Color color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::Center;
    TextVerticalAlign verticalAlignment = TextVerticalAlign::Middle;
    float lineSpacing = 1.0f;
    std::shared_ptr<Font> font;
};

} // namespace qv
