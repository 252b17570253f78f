#pragma once
// The world's UI: lays out every canvas's tree, routes mouse and touch
// presses to the topmost button under them, runs the immediate-mode GUI, and
// builds the 2D draw list the renderer puts on top of the frame.
//
// Drawing order: canvases by sort order, then each tree depth-first (a parent
// before its children, earlier siblings first); on one object its image, then
// its text. Later is on top, and presses go to the topmost button first.
#include "engine/core/WorldSystem.h"
#include "engine/render/DrawList2D.h"
#include "engine/ui/Font.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class GameObject;
class UiButton;
class World;

class UiSystem final : public WorldSystem {
public:
    explicit UiSystem(World& world) : world_(&world) {}

    // The font for texts that name none: found and loaded on first use. Null
    // (with one warning in the log) when the system has no TrueType font.
    std::shared_ptr<Font> defaultFont();
    void setDefaultFont(std::shared_ptr<Font> font) {
        font_ = std::move(font);
        fontTried_ = true;
    }

    // The immediate-mode GUI of the current frame.
    ImmediateGui& gui();

    // Pixel rectangle of a UI element this frame (empty if it is not under a
    // canvas or not active).
    Rect screenRect(const GameObject& element);

    // Buttons clicked by a pointer since the world began (a click sound
    // listens for it going up).
    std::uint64_t pointerClicks() const { return pointerClicks_; }

    // Presses and releases of this frame (frame step 6; runs with the clock
    // stopped too, so a paused game's dialogs still answer).
    void frameStep(float dt) override;
    int order() const override { return -100; }

    // The 2D pass for a screen of the input's size.
    void buildDrawList(DrawList2D& out);

    struct Element {
        GameObject* object;
        Rect rect;
        float scale;             // pixels per reference unit
        float alpha = 1.0f;      // product of the UiGroup alphas above and on it
        bool interactive = true; // no UiGroup on the way turns presses away
    };
    // Every active UI element in drawing order.
    std::vector<Element> elements() const;

    // Whether a press at `position` (pixels, y up) belongs to the UI: a control
    // of the immediate-mode GUI, or a button or blocking image that presses
    // can reach, is under it. Presses elsewhere go to the game.
    bool catchesPress(Vec2 position) const;

    // The topmost active, interactable button whose object has that name and
    // that presses can reach (no UiGroup above turns them away); null if none.
    UiButton* findButton(const std::string& name) const;

private:
    std::uint64_t pointerClicks_ = 0;
    // What catches presses, in drawing order, with this frame's rectangles.
    struct Target {
        UiButton* button; // null for a blocking image
        Rect rect;
    };
    static std::vector<Target> targets(const std::vector<Element>& elements);
    void handlePointers();

    World* world_;
    std::shared_ptr<Font> font_;
    bool fontTried_ = false;
    ImmediateGui gui_;
};

} // namespace qv
