#pragma once
// The world list of the stage-select view's WORLD button: a stage's ten
// fastest players (rank, name, time) and the player's own place, fetched
// fresh each time the view comes up or another stage is chosen; "checking…"
// while the answers are on their way, and a short line when the server is
// out of reach or answers nonsense. Pressing a row (its RACE) fetches that
// run's ghost, checks it (damaged, or of another stage: refused with a line
// here and a warning in the log, the choice made before kept) and starts the
// stage racing it, as the stage's button does.
//
// In the browser the view also carries the player's name in a text field of
// the page over the canvas (the phone's own keyboard comes up): what is
// entered there is sent to the server as the new name.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "game/online/WorldReplies.h"

#include <optional>
#include <string>
#include <vector>

namespace qv {
class GameObject;
class UiButton;
class UiImage;
class UiText;
} // namespace qv

class WorldListView : public qv::Component {
public:
    // Rows 0-9 the top ten; the last the player's own place when it is below them.
    static constexpr int kTopRows = 10;
    static constexpr int kRows = kTopRows + 1;

    struct Row {
        qv::Ref<qv::GameObject> object;
        qv::Ref<qv::UiButton> button;
        qv::Ref<qv::UiImage> image;
        qv::Ref<qv::UiText> rank, name, time;
    };

    // ---- Set in the scene
    std::vector<Row> rows;                        // kRows of them, top to bottom
    std::vector<qv::Ref<qv::UiButton>> stageTabs; // stage 1, 2, 3
    qv::Ref<qv::UiText> status;
    qv::Ref<qv::GameObject> nameBox; // where the page's name field goes
    qv::Ref<qv::UiText> nameText;    // the name, in the box (the Linux build shows it so)
    qv::Color rowColor{1, 1, 1, 1};
    qv::Color ownColor{1, 1, 1, 1};
    qv::Color tabColor{1, 1, 1, 1};
    qv::Color chosenTabColor{1, 1, 1, 1};

    // The stage shown (1-based); the view opens on the stage played last.
    int stage = 1;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    // Shows stage `k` (1-based) and fetches its list.
    void showStage(int k);
    // RACE on row `i`.
    void race(int i);

private:
    void fetch();
    void fill();
    void tookAnswer();
    void logList(const WorldReplies::Board& board);
    void showRow(int i, const WorldReplies::Entry& entry, bool own);
    void say(const std::string& text);
    void placeNameField();

    int generation_ = 0; // answers of an older fetch are dropped
    int waiting_ = 0;    // answers still to come
    std::optional<WorldReplies::Board> top_, around_;
    std::string failed_; // what went wrong with the last fetch
    bool racing_ = false;
    std::vector<WorldReplies::Entry> shown_; // by row; rank 0: empty row
    std::string shownName_;
    std::string fieldShown_; // where and with what the page's field was last shown
};
