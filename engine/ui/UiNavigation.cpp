/*
 * Moves between named nodes, each with an optional view, keeping one current. A button edge or the
 * start leads to enter(), which switches views and notes the frame; lateUpdate() later runs the
 * node's hooks once its view is up. A node must be added before it is entered or given hooks,
 * while an edge looks its target up only on a click.
 */
#include "engine/ui/UiNavigation.h"

#include "engine/core/TraceLines.h"
#include "engine/core/World.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiView.h"

namespace qv {

UiNavigation::Node* UiNavigation::find(const std::string& name) {
    for (Node& n : nodes_)
        if (n.name == name) return &n;
    return nullptr;
}

const UiNavigation::Node* UiNavigation::find(const std::string& name) const {
    for (const Node& n : nodes_)
        if (n.name == name) return &n;
    return nullptr;
}

void UiNavigation::addNode(const std::string& name, UiView* view) {
    if (Node* n = find(name)) {
        // A repeated name swaps the view and keeps the hooks already added.
        n->view = Ref<UiView>(view);
        return;
    }
    nodes_.push_back(Node{name, Ref<UiView>(view), {}});
}

bool UiNavigation::hasNode(const std::string& name) const {
    return find(name) != nullptr;
}

UiView* UiNavigation::viewOf(const std::string& name) const {
    const Node* n = find(name);
    return n ? n->view.get() : nullptr;
}

void UiNavigation::addEdge(const std::string& from, const std::string& to, UiButton& button) {
    Ref<UiNavigation> self(this);
    button.addListener([self, from, to] {
        // Clicks count only while `from` is current: after a first tap moves A to B, a second tap
        // on A's button does nothing.
        if (self && self->current_ == from) self->enter(to);
    });
}

void UiNavigation::addCameUpHook(const std::string& node, std::function<void()> hook) {
    if (Node* n = find(node)) {
        n->hooks.push_back(std::move(hook));
        return;
    }
    world().log().warningf("ui: no navigation node named '{}' for a came-up hook", node);
}

bool UiNavigation::enter(const std::string& name) {
    Node* node = find(name);
    if (!node) {
        world().log().warningf("ui: no navigation node named '{}'", name);
        return false;
    }
    world().log().tracef("{} {}", kLineViewEntered, name);
    current_ = name;
    enteredFrame_ = world().time().frameCount;
    // Entering the current node again also resets this, so its hooks run again.
    upReported_ = false;
    UiView* shown = node->view.get();
    // Everything else goes, whatever was current: a view still fading out from
    // an earlier move must not stay behind.
    for (Node& n : nodes_)
        if (UiView* v = n.view.get(); v && v != shown) v->hide();
    if (shown) shown->show();
    return true;
}

void UiNavigation::enterStart() {
    // A node entered before start() is kept.
    if (current_.empty() && !startNode.empty()) enter(startNode);
}

void UiNavigation::start() {
    enterStart();
}

void UiNavigation::lateUpdate() {
    if (upReported_ || current_.empty()) return;
    // Entered in frame 10, a node reports in frame 11 at the earliest, even if its view is already
    // up.
    if (world().time().frameCount <= enteredFrame_) return;
    Node* node = find(current_);
    if (!node) return;
    // A node without a view counts as up.
    if (UiView* v = node->view.get(); v && !v->isUp()) return;
    // Set before the hooks run, so that an enter() from a hook can clear it and be noticed below.
    upReported_ = true;
    // A hook may enter another node; run the ones there were, and stop if it did.
    const std::string entered = current_;
    const uint64_t frame = enteredFrame_;
    // Copied because a hook may add hooks or nodes, which can reallocate the vectors being read.
    auto hooks = node->hooks;
    for (auto& h : hooks) {
        if (h) h();
        if (current_ != entered || enteredFrame_ != frame || !upReported_) break;
    }
}

} // namespace qv
