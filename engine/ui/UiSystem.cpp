/*
 * Flattens the canvases into one list of elements, back to front, and derives the rest from it:
 * presses search the list from its end and painting goes through it from its start, so what looks
 * topmost is also what gets pressed. The list is not stored; elements() lays everything out again
 * on each call. frameStep first brings the immediate-mode GUI to the current frame, then turns
 * mouse and touches into held buttons and clicks. A hold lives on the button itself, in held_ and
 * pointer_, and so carries over from frame to frame.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Painter.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

#include <algorithm>

namespace qv {

namespace {

// The mouse's id in a button's pointer_, where a touch leaves its fingerId.
constexpr long long kMousePointer = -1;

// A canvas below another one is reached by the outer canvas's walk; starting a second walk at it
// would list its elements twice.
bool hasCanvasAbove(const GameObject& g) {
    for (Transform* t = g.transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<UiCanvas>()) return true;
    return false;
}

// Adds g, then its subtree; an inactive object takes its whole subtree out. alpha and interactive
// are passed by value, so a group affects its own object and what lies below it but not its
// siblings: an alpha of 0.5 on a parent and 0.5 on a child give 0.25, and one non-interactable
// group turns off everything beneath it.
void walk(GameObject& g, const Rect& parent, float scale, float alpha, bool interactive,
          std::vector<UiSystem::Element>& out) {
    if (!g.activeSelf() || g.destroyRequested()) return;
    // Without a UiRect the object takes its parent's rectangle unchanged, so its children are laid
    // out as if it were not there.
    Rect r = parent;
    if (UiRect* rt = g.getComponent<UiRect>()) r = rt->resolve(parent, scale);
    if (UiGroup* group = g.getComponent<UiGroup>(); group && group->enabled()) {
        alpha *= group->alpha;
        interactive = interactive && group->interactable;
    }
    out.push_back({&g, r, scale, alpha, interactive});
    for (Transform* c : g.transform().children())
        walk(c->gameObject(), r, scale, alpha, interactive, out);
}

Color faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

Color multiply(Color a, Color b) {
    return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

} // namespace

std::shared_ptr<Font> UiSystem::defaultFont() {
    if (!fontTried_) {
        // Set before the load, so a failed load is not tried again for every text in every frame.
        fontTried_ = true;
        std::string error;
        font_ = Font::loadDefault(error);
        if (!font_) world_->log().warningf("ui: {}; texts are not drawn", error);
    }
    return font_;
}

ImmediateGui& UiSystem::gui() {
    // The first call of a frame starts the frame's controls afresh.
    if (gui_.frame() != world_->time().frameCount)
        gui_.beginFrame(world_->input(), world_->time().frameCount);
    return gui_;
}

std::vector<UiSystem::Element> UiSystem::elements() const {
    std::vector<Element> out;
    const Input& in = world_->input();
    const auto w = static_cast<float>(in.screenWidth()), h = static_cast<float>(in.screenHeight());
    std::vector<UiCanvas*> canvases;
    for (UiCanvas* c : world_->findObjectsOfType<UiCanvas>())
        if (c->enabled() && !hasCanvasAbove(c->gameObject())) canvases.push_back(c);
    // Stable, so canvases with equal sortOrder keep the order in which they were found.
    std::stable_sort(canvases.begin(), canvases.end(), [](const UiCanvas* a, const UiCanvas* b) {
        return a->sortOrder < b->sortOrder;
    });
    for (UiCanvas* c : canvases)
        walk(c->gameObject(), Rect{0, 0, w, h}, c->scaleFor(w, h), 1.0f, true, out);
    return out;
}

UiButton* UiSystem::findButton(const std::string& name) const {
    UiButton* found = nullptr;
    for (const Element& e : elements()) {
        if (!e.interactive || e.object->name() != name) continue;
        UiButton* b = e.object->getComponent<UiButton>();
        // Later elements are on top, so the loop runs to the end and the last match wins.
        if (b && b->interactable && b->enabled()) found = b;
    }
    return found;
}

Rect UiSystem::screenRect(const GameObject& element) {
    for (const Element& e : elements())
        if (e.object == &element) return e.rect;
    return Rect{};
}

void UiSystem::frameStep(float) {
    // Controls asked for this frame are known by now; a frame without any
    // still starts the GUI's frame so that its press state moves on.
    gui();
    handlePointers();
}

// A button that is enabled but not interactable stays a target: it swallows the press instead of
// letting it fall to what lies behind. A disabled button counts as absent, though a blocking image
// on the same object still catches.
std::vector<UiSystem::Target> UiSystem::targets(const std::vector<Element>& elems) {
    std::vector<Target> out;
    for (const Element& e : elems) {
        if (!e.interactive) continue; // presses pass through a view that is going away
        UiButton* b = e.object->getComponent<UiButton>();
        if (b && !b->enabled()) b = nullptr;
        UiImage* img = e.object->getComponent<UiImage>();
        if (b || (img && img->enabled() && img->blocksInput)) out.push_back({b, e.rect});
    }
    return out;
}

bool UiSystem::catchesPress(Vec2 position) const {
    // The GUI's controls as last drawn: this frame's if drawn yet, else the last frame's.
    if (gui_.covers(position)) return true;
    for (const Target& t : targets(elements()))
        if (t.rect.contains(position)) return true;
    return false;
}

// The order matters: presses assign holds, holds are then followed, and clicks run last. With
// presses handled before releases, a mouse button that goes down and up within one frame still
// clicks.
void UiSystem::handlePointers() {
    const Input& in = world_->input();
    struct Pointer {
        long long id;
        Vec2 position;
        bool down, up, present;
    };
    std::vector<Pointer> pointers;
    // The release frame must yield a pointer too; otherwise the hold would end below as a lost
    // pointer, without a click.
    if (in.mouseButtonDown(0) || in.mouseButtonUp(0) || in.mouseButton(0)) {
        pointers.push_back(
            {kMousePointer, in.mousePosition(), in.mouseButtonDown(0), in.mouseButtonUp(0), true});
    }
    for (const Touch& t : in.touches()) {
        pointers.push_back({t.fingerId, t.position, t.phase == TouchPhase::Began,
                            t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled, true});
    }

    struct Catcher {
        Ref<UiButton> button; // empty for a blocking image
        Rect rect;
    };
    // Without a pointer nothing is pressed and every held button lets go,
    // so the layout is not needed (most frames of play).
    std::vector<Catcher> catchers;
    if (!pointers.empty())
        for (const Target& t : targets(elements()))
            catchers.push_back({Ref<UiButton>(t.button), t.rect});
    auto rectOf = [&](const UiButton* b, Rect& r) {
        for (const Catcher& t : catchers)
            if (t.button.get() == b) {
                r = t.rect;
                return true;
            }
        return false;
    };

    // Presses: the topmost target under the pointer takes it.
    for (const Pointer& p : pointers) {
        if (!p.down || gui_.covers(p.position)) continue;
        for (auto it = catchers.rbegin(); it != catchers.rend(); ++it) {
            if (!it->rect.contains(p.position)) continue;
            UiButton* b = it->button.get();
            // A button already held keeps its first pointer; a second finger cannot take it over.
            if (b && b->interactable && !b->held_) {
                b->held_ = true;
                b->pointer_ = p.id;
            }
            // Ends the search even when nothing took the press, so a blocking image or a
            // non-interactable button shields what is below.
            break;
        }
    }

    // Held buttons follow their pointer; a release over the button clicks it.
    std::vector<Ref<UiButton>> clicked;
    for (UiButton* b : world_->findObjectsOfType<UiButton>()) {
        if (!b->held_) {
            b->pressedLook_ = false;
            continue;
        }
        const Pointer* p = nullptr;
        for (const Pointer& q : pointers)
            if (q.id == b->pointer_) p = &q;
        Rect r;
        // False when the button is no longer among the catchers, for instance because its view
        // began to hide while it was held; a release then clicks nothing.
        bool laidOut = rectOf(b, r);
        if (!p) {
            // The pointer went away without a release we saw (focus lost).
            b->held_ = false;
            b->pressedLook_ = false;
            continue;
        }
        bool inside = laidOut && r.contains(p->position);
        if (p->up) {
            b->held_ = false;
            b->pressedLook_ = false;
            if (inside && b->interactable && b->enabled()) clicked.emplace_back(b);
        } else {
            // Dragging off the button drops the pressed look but keeps the hold; dragging back
            // restores it.
            b->pressedLook_ = inside && b->interactable;
        }
    }
    // Listeners may change the UI, so clicks wait until the button loop is over, and each Ref is
    // tested in case an earlier click destroyed its button.
    for (Ref<UiButton>& b : clicked)
        if (b) {
            ++pointerClicks_;
            b->click();
        }
}

void UiSystem::buildDrawList(DrawList2D& out) {
    Painter painter(out);
    std::shared_ptr<Font> font;
    for (const Element& e : elements()) {
        GameObject& g = *e.object;
        if (UiImage* img = g.getComponent<UiImage>(); img && img->enabled()) {
            Color c = faded(img->color, e.alpha);
            // The tint reaches the image only; a text on the same object keeps its own colour.
            if (UiButton* b = g.getComponent<UiButton>(); b && b->enabled())
                c = multiply(c, b->currentTint());
            if (img->sprite) {
                painter.image(e.rect, img->sprite, c);
            } else if (img->cornerRadius > 0.0f) {
                painter.roundedRect(e.rect, img->cornerRadius * e.scale, c);
            } else {
                painter.rect(e.rect, c);
            }
        }
        if (UiText* t = g.getComponent<UiText>(); t && t->enabled() && !t->text.empty()) {
            Font* f = t->font.get();
            if (!f) {
                if (!font) font = defaultFont();
                f = font.get();
            }
            if (f) {
                TextStyle s;
                // A fontSize of 32 at a scale of 1.5 is drawn at 48 pixels.
                s.size = t->fontSize * e.scale;
                s.color = faded(t->color, e.alpha);
                s.align = t->alignment;
                s.verticalAlign = t->verticalAlignment;
                s.lineSpacing = t->lineSpacing;
                painter.text(*f, t->text, e.rect, s);
            }
        }
    }
    // The immediate-mode GUI of this frame, on top of everything.
    if (gui_.frame() == world_->time().frameCount) {
        // Reached only when gui() was called this frame, so controls left from an earlier frame
        // are not drawn.
        if (!font) font = defaultFont();
        gui_.draw(painter, font.get());
    }
}

} // namespace qv
