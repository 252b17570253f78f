#pragma once
// The navigation graph of a UI: named nodes, each bringing up a view (or no
// view at all), and edges that buttons travel along. Entering a node hides
// every other node's view and shows its own; once that view has come up (a
// node without a view: on the next frame) the node's came-up hooks run, once
// per entering. Entering the node that is already current enters it again:
// its view stays, and its hooks run again when it is up.
//
//   nav.addNode("Title", &titleView);
//   nav.addEdge("Title", "Help", helpButton);  // the press enters "Help"
//   nav.addCameUpHook("Loading", [&] { ... });
//   nav.startNode = "Loading";                 // entered before the first frame
//
// With tracing on, entering logs "view entered <name>".
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class UiButton;
class UiView;

class UiNavigation : public Component {
public:
    std::string startNode;

    // A node named `name`, bringing up `view` (none: a node with nothing to
    // show). Adding a name again replaces its view.
    void addNode(const std::string& name, UiView* view = nullptr);
    bool hasNode(const std::string& name) const;
    UiView* viewOf(const std::string& name) const;
    // Pressing `button` while `from` is current enters `to`. The edge's
    // listener goes after the ones the button already has.
    void addEdge(const std::string& from, const std::string& to, UiButton& button);
    // Runs every time `node` has come up after being entered.
    void addCameUpHook(const std::string& node, std::function<void()> hook);

    // Enters a node by name; false (and a warning) when there is none.
    bool enter(const std::string& name);
    // Enters the start node unless some node was entered already.
    void enterStart();
    // The node entered last; empty before the first.
    const std::string& current() const { return current_; }
    // The current node has come up.
    bool currentIsUp() const { return upReported_; }

    void start() override;
    // Hooks run after every update, so a view that finished its show
    // transition this frame reports this frame.
    void lateUpdate() override;

private:
    struct Node {
        std::string name;
        Ref<UiView> view;
        std::vector<std::function<void()>> hooks;
    };
    Node* find(const std::string& name);
    const Node* find(const std::string& name) const;

    std::vector<Node> nodes_;
    std::string current_;
    uint64_t enteredFrame_ = 0;
    bool upReported_ = false;
};

} // namespace qv
