#include "game/content/ui/UiScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/store/DataFolder.h"
#include "engine/ui/Sprites.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiButtonHighlight.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/UiPopup.h"
#include "engine/ui/UiPopupRegistry.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiView.h"
#include "game/content/sound/CueSounds.h"
#include "game/content/sound/GameMusic.h"
#include "game/content/sound/SoundEffects.h"
#include "game/content/ui/HelpPictures.h"
#include "game/content/ui/StageButtonTemplate.h"
#include "game/content/ui/UiLook.h"
#include "game/flow/MainCtrl.h"
#include "game/online/ChallengeButton.h"
#include "game/online/OnlineNotice.h"
#include "game/online/OnlineOnly.h"
#include "game/online/WorldLine.h"
#include "game/online/WorldListView.h"
#include "game/race/GhostCtrl.h"
#include "game/ui/AudioCtrl.h"
#include "game/ui/BackKeyCtrl.h"
#include "game/ui/ClearResult.h"
#include "game/ui/GhostSwitch.h"
#include "game/ui/InterruptionCtrl.h"
#include "game/ui/LoadingDots.h"
#include "game/ui/SoundCues.h"
#include "game/ui/StoreToggle.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIView_Help.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using qv::Color;
using qv::GameObject;
using qv::Vec2;

const Vec2 kTop(0.5f, 1.0f), kBottom(0.5f, 0.0f), kCentre(0.5f, 0.5f), kTopLeft(0.0f, 1.0f);

// Builds the scene's objects with the look's fonts.
struct Builder {
    qv::World& world;
    UiLook look;

    GameObject& element(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 position,
                        Vec2 size) {
        GameObject& g = parent.createChild(name);
        g.addComponent<qv::UiRect>().place(anchor, position, size);
        return g;
    }

    GameObject& fill(GameObject& parent, const std::string& name) {
        GameObject& g = parent.createChild(name);
        g.addComponent<qv::UiRect>().stretch();
        return g;
    }

    qv::UiImage& panel(GameObject& g, Color color, float radius = UiLook::kRadius) {
        qv::UiImage& img = g.addComponent<qv::UiImage>();
        img.color = color;
        img.cornerRadius = radius;
        return img;
    }

    qv::UiText& text(GameObject& g, const std::string& value, float size, Color color, bool bold) {
        qv::UiText& t = g.addComponent<qv::UiText>(value);
        t.fontSize = size;
        t.color = color;
        if (bold) t.font = look.bold;
        return t;
    }

    // A line of bold text with a soft drop shadow under it.
    qv::UiText& heading(GameObject& parent, const std::string& name, const std::string& value,
                        Vec2 anchor, Vec2 position, Vec2 size, float fontSize, Color color) {
        GameObject& shadow =
            element(parent, name + " Shadow", anchor, position + Vec2(2.5f, -3.5f), size);
        text(shadow, value, fontSize, UiLook::kShadow, true);
        GameObject& g = element(parent, name, anchor, position, size);
        return text(g, value, fontSize, color, true);
    }

    // A rounded button with a darker lip under it and a bold centred label.
    qv::UiButton& button(GameObject& parent, const std::string& name, const std::string& label,
                         Vec2 anchor, Vec2 position, Vec2 size, Color color, float fontSize) {
        GameObject& lip = element(parent, name + " Lip", anchor, position + Vec2(0, -5), size);
        panel(lip, Color{color.r * 0.55f, color.g * 0.55f, color.b * 0.6f, 1.0f}, 22);
        GameObject& g = element(parent, name, anchor, position, size);
        panel(g, color, 22);
        qv::UiButton& b = g.addComponent<qv::UiButton>();
        b.pressedColor = Color{0.82f, 0.86f, 0.9f, 1};
        GameObject& t = fill(g, "Text");
        text(t, label, fontSize, UiLook::kCream, true);
        return b;
    }

    // An on/off setting kept in the store under `key`: a button whose label
    // and colour say which it is, flipped by every click.
    StoreToggle& toggle(GameObject& parent, const std::string& name, const std::string& caption,
                        const std::string& key, Vec2 anchor, Vec2 position, Vec2 size) {
        qv::UiButton& b = button(parent, name, caption, anchor, position, size, UiLook::kSky, 22);
        GameObject& g = b.gameObject();
        StoreToggle& t = g.addComponent<StoreToggle>();
        t.storeKey = key;
        t.caption = caption;
        t.onColor = UiLook::kSky;
        t.offColor = UiLook::kDusk;
        t.button = qv::Ref<qv::UiButton>(&b);
        t.image = qv::Ref<qv::UiImage>(g.getComponent<qv::UiImage>());
        for (qv::Transform* c : g.transform().children())
            if (auto* label = c->gameObject().getComponent<qv::UiText>())
                t.label = qv::Ref<qv::UiText>(label);
        return t;
    }

    // The small round-cornered back button of the top-left corner.
    qv::UiButton& backButton(GameObject& parent) {
        return button(parent, "Back Button", "\xE2\x97\x80", kTopLeft, Vec2(60, -64), Vec2(88, 70),
                      UiLook::kDusk, 30);
    }

    // A view root filling the canvas, hidden until its node is entered.
    qv::UiView& view(GameObject& canvas, const std::string& name) {
        GameObject& g = fill(canvas, name);
        qv::UiView& v = g.addComponent<qv::UiView>();
        g.setActive(false);
        return v;
    }
};

using Handler = void (UIManager::*)();

// Adds a listener that calls the manager's handler while the manager lives.
void bind(qv::UiButton& button, UIManager& manager, Handler handler) {
    qv::Ref<UIManager> ui(&manager);
    button.addListener([ui, handler] {
        if (ui) (ui.get()->*handler)();
    });
}

void remember(qv::UiButton& button, UIManager& manager, const std::string& view) {
    qv::Ref<UIManager> ui(&manager);
    button.addListener([ui, view] {
        if (ui) ui->TransitionLoadingScreen(view);
    });
}

qv::UiView& buildTitle(Builder& b, GameObject& canvas, UIManager& ui, qv::UiNavigation& nav) {
    qv::UiView& v = b.view(canvas, "Title");
    v.showTransition = qv::UiTransitionStyle{qv::UiTransitionKind::Fade, 0.4f};
    // Gone as fast as the loading view comes up over it (START), so that the
    // menu does not show through the LOADING card.
    v.hideTransition = qv::UiTransitionStyle{qv::UiTransitionKind::Fade, 0.1f};
    GameObject& root = v.gameObject();
    // The name itself is the game scene's 3D logo, in this gap above the tagline.
    GameObject& pill = b.element(root, "Tagline Panel", kTop, Vec2(0, -296), Vec2(410, 44));
    b.panel(pill, UiLook::kPanel, 22); // dark enough for 4.5:1 on a white sky
    GameObject& tag = b.fill(pill, "Tagline");
    b.text(tag, "Leap the wires. Beat the clock.", 23, UiLook::kCream, false);

    GameObject& menu = b.element(root, "Menu Panel", kBottom, Vec2(0, 236), Vec2(400, 372));
    b.panel(menu, UiLook::kPanelMenu, 28);
    qv::UiButton& start = b.button(root, "Start Button", "START", kBottom, Vec2(0, 344),
                                   Vec2(340, 100), UiLook::kSun, 40);
    bind(start, ui, &UIManager::PushStartButton);
    nav.addEdge("Title", "Loading", start);
    remember(start, ui, "MainGame");

    qv::UiButton& select = b.button(root, "Stage Select Button", "STAGE SELECT", kBottom,
                                    Vec2(0, 224), Vec2(340, 82), UiLook::kSky, 28);
    bind(select, ui, &UIManager::PushStageSelect);
    nav.addEdge("Title", "StageSelect", select);

    qv::UiButton& help = b.button(root, "Help Button", "HOW TO PLAY", kBottom, Vec2(0, 122),
                                  Vec2(340, 82), UiLook::kSky, 28);
    bind(help, ui, &UIManager::PushHelp);
    nav.addEdge("Title", "Help", help);

    StoreToggle& sound = b.toggle(root, "Sound Button", "SOUND", AudioCtrl::kSoundKey,
                                  Vec2(1.0f, 1.0f), Vec2(-104, -62), Vec2(176, 68));
    sound.onChanged = [](bool on) {
        if (AudioCtrl* audio = AudioCtrl::instance.get()) audio->setSoundOn(on);
    };

    // What the online side has to say (a challenge link that led nowhere),
    // under the tagline, for a few seconds.
    GameObject& notice =
        b.element(root, OnlineNotice::kObjectName, kTop, Vec2(0, -360), Vec2(460, 40));
    b.panel(notice, UiLook::kPanel, 20);
    b.text(b.fill(notice, "Online Notice Text"), "", 20, UiLook::kGold, true);
    notice.setActive(false);

    // A copy of the game that cannot keep records says so where the player
    // starts, in one line under the menu.
    const qv::DataFolder& folder = b.world.system<qv::DataFolder>();
    if (folder.savingOff()) {
        GameObject& pill = b.element(root, "Saving Off", kBottom, Vec2(0, 26), Vec2(420, 34));
        b.panel(pill, UiLook::kPanel, 17);
        b.text(b.fill(pill, "Saving Off Text"),
               folder.claimed() == qv::DataFolder::Claim::InUse
                   ? "Saving is off: another copy is open"
                   : "Saving is off: no usable data folder",
               18, UiLook::kGold, true);
    }
    return v;
}

// A screen reached from the title: it slides up, fades out, and carries a
// heading and a back button that returns to the title.
qv::UiView& subScreen(Builder& b, GameObject& canvas, UIManager& ui, qv::UiNavigation& nav,
                      const char* name, const char* title) {
    qv::UiView& v = b.view(canvas, name);
    v.showTransition =
        qv::UiTransitionStyle{qv::UiTransitionKind::SlideUp, 0.3f, qv::Ease::OutCubic, 60.0f};
    v.hideTransition = qv::UiTransitionStyle{qv::UiTransitionKind::Fade, 0.1f};
    GameObject& root = v.gameObject();
    b.heading(root, "Header", title, kTop, Vec2(30, -64), Vec2(380, 60), 38, UiLook::kCream);
    qv::UiButton& back = b.backButton(root);
    bind(back, ui, &UIManager::PushBackButtonGoTitle);
    nav.addEdge(name, "Title", back);
    return v;
}

qv::UiView& buildStageSelect(Builder& b, GameObject& canvas, UIManager& ui, qv::UiNavigation& nav) {
    qv::UiView& v = subScreen(b, canvas, ui, nav, "StageSelect", "SELECT STAGE");
    GameObject& root = v.gameObject();

    // The panel keeps its top where it was and leaves room under it for the ghost switch.
    GameObject& panel = b.element(root, "Stage Panel", kCentre, Vec2(0, -17), Vec2(504, 660));
    b.panel(panel, UiLook::kPanel, 26);
    GameObject& hint = b.element(panel, "Hint", kTop, Vec2(0, -30), Vec2(480, 30));
    b.text(hint, "Clear a stage to unlock it here", 19, UiLook::kMuted, false);
    GameObject& grid = panel.createChild("Stage Buttons");
    grid.addComponent<qv::UiRect>().stretch(Vec2(14, 14), Vec2(14, 54));
    qv::UiGridLayout& layout = grid.addComponent<qv::UiGridLayout>();
    layout.columns = 2;
    layout.cellSize = Vec2(222, 106);
    layout.spacing = Vec2(18, 12);
    ui.stageButtonParent = qv::Ref<GameObject>(&grid);
    ui.stageButtonPrefab = stageButtonTemplate(b.look);

    // The ghost of the best run (or of a rival's run) and its splits, for the
    // stages started from here on.
    qv::UiButton& ghostButton = b.button(root, "Ghost Toggle", "GHOST", kBottom, Vec2(0, 70),
                                         Vec2(300, 68), UiLook::kSky, 22);
    GameObject& g = ghostButton.gameObject();
    GhostSwitch& ghost = g.addComponent<GhostSwitch>();
    ghost.onColor = UiLook::kSky;
    ghost.offColor = UiLook::kDusk;
    ghost.rivalColor = UiLook::kSun;
    ghost.button = qv::Ref<qv::UiButton>(&ghostButton);
    ghost.image = qv::Ref<qv::UiImage>(g.getComponent<qv::UiImage>());
    for (qv::Transform* c : g.transform().children())
        if (auto* label = c->gameObject().getComponent<qv::UiText>())
            ghost.label = qv::Ref<qv::UiText>(label);

    // The world list, beside the ghost switch, while there is a race server.
    qv::UiButton& worldButton = b.button(root, "World Button", "WORLD", kBottom, Vec2(208, 70),
                                         Vec2(112, 68), UiLook::kSun, 22);
    nav.addEdge("StageSelect", UIManager::kWorldView, worldButton);
    OnlineOnly& online = root.addComponent<OnlineOnly>();
    for (qv::Transform* c : root.transform().children())
        if (c->gameObject().name().rfind("World Button", 0) == 0)
            online.objects.emplace_back(&c->gameObject());
    return v;
}

// The world list: the stage's ten fastest and the player's place, a row's
// press races that run; the stage tabs at the top right, the player's name
// under the heading (in a browser, a text field of the page lies over it).
qv::UiView& buildWorld(Builder& b, GameObject& canvas, qv::UiNavigation& nav) {
    qv::UiView& v = b.view(canvas, UIManager::kWorldView);
    v.showTransition =
        qv::UiTransitionStyle{qv::UiTransitionKind::SlideUp, 0.3f, qv::Ease::OutCubic, 60.0f};
    v.hideTransition = qv::UiTransitionStyle{qv::UiTransitionKind::Fade, 0.1f};
    GameObject& root = v.gameObject();
    WorldListView& list = root.addComponent<WorldListView>();
    b.heading(root, "Header", "WORLD", kTop, Vec2(-74, -64), Vec2(160, 60), 34, UiLook::kCream);
    qv::UiButton& back = b.backButton(root);
    nav.addEdge(UIManager::kWorldView, "StageSelect", back);
    for (int k = 1; k <= UIManager::kSelectableStages; ++k) {
        qv::UiButton& tab = b.button(root, "World Stage " + std::to_string(k), std::to_string(k),
                                     kTop, Vec2(60.0f + 80.0f * static_cast<float>(k - 1), -64),
                                     Vec2(70, 70), UiLook::kSky, 28);
        list.stageTabs.emplace_back(&tab);
    }
    list.tabColor = UiLook::kDusk;
    list.chosenTabColor = UiLook::kSky;

    GameObject& nameBox = b.element(root, "Name Box", kTop, Vec2(60, -136), Vec2(380, 52));
    b.panel(nameBox, UiLook::kPanel, 12);
    list.nameText =
        qv::Ref<qv::UiText>(&b.text(b.fill(nameBox, "Name"), "", 22, UiLook::kCream, true));
    list.nameBox = qv::Ref<GameObject>(&nameBox);
    GameObject& nameCaption =
        b.element(root, "Name Caption", kTop, Vec2(-200, -136), Vec2(110, 52));
    b.text(nameCaption, "NAME", 20, UiLook::kCream, true);

    // The list's own panel, so the rows read over any scene.
    GameObject& panel = b.element(root, "World Panel", kTop, Vec2(0, -550), Vec2(524, 782));
    b.panel(panel, UiLook::kPanelMenu, 22);
    list.rowColor = UiLook::kPanel;
    list.ownColor = Color{0.42f, 0.3f, 0.1f, 0.92f};
    for (int i = 0; i < WorldListView::kRows; ++i) {
        // As tall as the game's other small buttons (68 units: 45 CSS px on a 360-px phone).
        float y = -200.0f - 70.0f * static_cast<float>(i);
        GameObject& row =
            b.element(root, "World Row " + std::to_string(i + 1), kTop, Vec2(0, y), Vec2(504, 68));
        WorldListView::Row r;
        r.image = qv::Ref<qv::UiImage>(&b.panel(row, UiLook::kPanel, 14));
        qv::UiButton& press = row.addComponent<qv::UiButton>();
        press.pressedColor = Color{0.82f, 0.86f, 0.9f, 1};
        r.button = qv::Ref<qv::UiButton>(&press);
        auto cell = [&](const char* name, float x, float width, float size, Color color,
                        qv::TextAlign align) {
            GameObject& g = row.createChild(name);
            qv::UiRect& rect = g.addComponent<qv::UiRect>();
            rect.anchorMin = rect.anchorMax = rect.pivot = Vec2(0.0f, 0.5f);
            rect.anchoredPosition = Vec2(x, 0);
            rect.sizeDelta = Vec2(width, 60);
            qv::UiText& t = b.text(g, "", size, color, true);
            t.alignment = align;
            return qv::Ref<qv::UiText>(&t);
        };
        r.rank = cell("Rank", 12, 66, 22, UiLook::kGold, qv::TextAlign::Left);
        r.name = cell("Name", 80, 220, 22, UiLook::kCream, qv::TextAlign::Left);
        r.time = cell("Time", 296, 104, 22, UiLook::kCream, qv::TextAlign::Right);
        GameObject& pill = row.createChild("Race");
        qv::UiRect& pr = pill.addComponent<qv::UiRect>();
        pr.anchorMin = pr.anchorMax = pr.pivot = Vec2(1.0f, 0.5f);
        pr.anchoredPosition = Vec2(-8, 0);
        pr.sizeDelta = Vec2(86, 46);
        b.panel(pill, UiLook::kSun, 14);
        b.text(b.fill(pill, "Text"), "RACE", 20, UiLook::kCream, true);
        r.object = qv::Ref<GameObject>(&row);
        row.setActive(false);
        list.rows.push_back(r);
    }
    // On a plate of its own: it lies over the scene under the list.
    GameObject& status = b.element(root, "World Status", kBottom, Vec2(0, 28), Vec2(460, 34));
    b.panel(status, UiLook::kPanel, 17);
    list.status = qv::Ref<qv::UiText>(
        &b.text(b.fill(status, "World Status Text"), "", 20, UiLook::kGold, true));
    return v;
}

struct HelpPage {
    const char* title;
    const char* body;
    std::shared_ptr<qv::Image> picture;
};

qv::UiView& buildHelp(Builder& b, GameObject& canvas, UIManager& ui, qv::UiNavigation& nav) {
    qv::UiView& v = subScreen(b, canvas, ui, nav, "Help", "HOW TO PLAY");
    GameObject& root = v.gameObject();

    const HelpPage pages[] = {
        {"Flick to jump",
         "Swipe quickly in one of eight\ndirections to hop to the cable\nthat way. A longer "
         "flick leaps\nfurther. Keys: arrows or 1-9.",
         HelpPictures::flick()},
        {"Mind the walkers",
         "People walk along the cables.\nRun into one and you are\nknocked off, then put back "
         "on\nthe same cable 3 s later.",
         HelpPictures::walker()},
        {"Dodge the sparks",
         "Electric pulses ride the wires.\nTouch one and you get a shock:\na flash, then half "
         "speed for\na few seconds.",
         HelpPictures::pulse()},
        {"Reach the goal",
         "The run ends at the goal tower.\nClear a stage to unlock it in\nStage Select, then "
         "beat\nyour best time.",
         HelpPictures::goal()},
    };
    UIView_Help& help = root.addComponent<UIView_Help>();
    for (int i = 0; i < 4; ++i) {
        const HelpPage& page = pages[i];
        GameObject& card =
            b.element(root, "Page " + std::to_string(i + 1), kTop,
                      Vec2(0, -246.0f - 174.0f * static_cast<float>(i)), Vec2(504, 160));
        b.panel(card, UiLook::kPanel, 22);
        GameObject& picture =
            b.element(card, "Picture", Vec2(0, 0.5f), Vec2(76, 0), Vec2(120, 120));
        help.helpImageObj.emplace_back(&picture.addComponent<qv::UiImage>());
        help.helpImage.push_back(page.picture);

        GameObject& title = card.createChild("Title");
        qv::UiRect& tr = title.addComponent<qv::UiRect>();
        tr.anchorMin = tr.anchorMax = tr.pivot = kTopLeft;
        tr.anchoredPosition = Vec2(150, -14);
        tr.sizeDelta = Vec2(340, 34);
        qv::UiText& tt = b.text(title, page.title, 25, UiLook::kGold, true);
        tt.alignment = qv::TextAlign::Left;

        GameObject& body = card.createChild("Body");
        qv::UiRect& br = body.addComponent<qv::UiRect>();
        br.anchorMin = br.anchorMax = br.pivot = kTopLeft;
        br.anchoredPosition = Vec2(150, -52);
        br.sizeDelta = Vec2(340, 104);
        qv::UiText& bt = b.text(body, page.body, 18, UiLook::kCream, false);
        bt.alignment = qv::TextAlign::Left;
        bt.verticalAlignment = qv::TextVerticalAlign::Top;
        bt.lineSpacing = 1.05f;
    }
    // The pages carry their own words; no text slot takes the numbered
    // placeholders the help component writes.
    return v;
}

qv::UiView& buildMainGame(Builder& b, GameObject& canvas, UIManager& ui) {
    qv::UiView& v = b.view(canvas, "MainGame");
    bind(b.backButton(v.gameObject()), ui, &UIManager::BackButtonPush);
    return v;
}

qv::UiView& buildClear(Builder& b, GameObject& canvas, UIManager& ui, qv::UiNavigation& nav) {
    qv::UiView& v = b.view(canvas, "Clear");
    GameObject& root = v.gameObject();
    // The run is over: the stopped world behind the card is dimmed, darker
    // toward the bottom where the card sits; hardly at the top, where the
    // clock and the stage label keep their contrast on their plates.
    GameObject& backdrop = b.fill(root, "Clear Backdrop");
    qv::UiImage& dim = backdrop.addComponent<qv::UiImage>();
    dim.sprite = qv::Sprites::verticalGradient(4, 64, Color{0.01f, 0.04f, 0.1f, 0.05f},
                                               Color{0.01f, 0.04f, 0.1f, 0.75f});
    bind(b.backButton(root), ui, &UIManager::BackButtonPush);

    GameObject& panel = b.element(root, "Clear Panel", kCentre, Vec2(0, -40), Vec2(460, 560));
    b.panel(panel, UiLook::kPanelDeep, 30);
    v.moving = qv::Ref<GameObject>(&panel);
    v.showTransition = qv::UiTransitionStyle{qv::UiTransitionKind::Pop, 0.35f, qv::Ease::OutBack};
    b.heading(panel, "Clear Title", "STAGE CLEAR!", kTop, Vec2(0, -74), Vec2(440, 80), 50,
              UiLook::kGold);

    // One line per row, centred as a block: a further line (added as the
    // last child) takes the next row.
    GameObject& lines = b.element(panel, "Result Lines", kTop, Vec2(0, -222), Vec2(420, 182));
    qv::UiGridLayout& rows = lines.addComponent<qv::UiGridLayout>();
    rows.columns = 1;
    rows.cellSize = Vec2(420, 41);
    rows.spacing = Vec2(0, 6);
    ClearResult& result = ui.gameObject().addComponent<ClearResult>();
    GameObject& timeLine = lines.createChild("Time Line");
    timeLine.addComponent<qv::UiRect>();
    result.timeText = qv::Ref<qv::UiText>(&b.text(timeLine, "", 44, UiLook::kCream, true));
    GameObject& bestLine = lines.createChild("Best Line");
    bestLine.addComponent<qv::UiRect>();
    result.bestText = qv::Ref<qv::UiText>(&b.text(bestLine, "", 26, UiLook::kGold, true));
    GameObject& differenceLine = lines.createChild("Difference Line");
    differenceLine.addComponent<qv::UiRect>();
    result.differenceText =
        qv::Ref<qv::UiText>(&b.text(differenceLine, "", 30, UiLook::kCream, true));
    GameObject& medalLine = lines.createChild("Medal Line");
    medalLine.addComponent<qv::UiRect>();
    result.medalText = qv::Ref<qv::UiText>(&b.text(medalLine, "", 32, UiLook::kGold, true));

    // Where the run stands in the world, above the card (none of the card's
    // lines moves): shown only when a race server is in use.
    GameObject& worldLine = b.element(panel, "World Line", kTop, Vec2(0, 62), Vec2(420, 46));
    b.panel(worldLine, UiLook::kPanel, 23);
    WorldLine& world = ui.gameObject().addComponent<WorldLine>();
    world.text =
        qv::Ref<qv::UiText>(&b.text(b.fill(worldLine, "Text"), "", 28, UiLook::kCream, true));
    world.plate = qv::Ref<GameObject>(&worldLine);
    worldLine.setActive(false);

    // A ribbon over the card's top edge when this run set the best time.
    GameObject& badge = b.element(panel, "New Best Badge", kTop, Vec2(0, 0), Vec2(210, 48));
    b.panel(badge, UiLook::kSun, 24);
    b.text(b.fill(badge, "Text"), "NEW BEST", 28, UiLook::kCream, true);
    badge.setActive(false);
    result.newBestBadge = qv::Ref<GameObject>(&badge);

    qv::UiButton& next = b.button(panel, "Next Stage Button", "NEXT STAGE", kBottom, Vec2(0, 190),
                                  Vec2(340, 94), UiLook::kSun, 32);
    bind(next, ui, &UIManager::PushNextStage);
    nav.addEdge("Clear", "Loading", next);
    remember(next, ui, "MainGame");

    qv::UiButton& retry = b.button(panel, "Retry Button", "RETRY", kBottom, Vec2(0, 80),
                                   Vec2(340, 80), UiLook::kSky, 28);
    bind(retry, ui, &UIManager::PushRetry);

    // A challenge of this run for a friend, under the card while there is a race server.
    qv::UiButton& challenge = b.button(root, "Challenge Button", "CHALLENGE", kBottom, Vec2(0, 100),
                                       Vec2(300, 70), UiLook::kSky, 26);
    ChallengeButton& share = challenge.gameObject().addComponent<ChallengeButton>();
    share.button = qv::Ref<qv::UiButton>(&challenge);
    // What became of the link, on a plate of its own that shows only with a text.
    GameObject& shareLine = b.element(root, "Challenge Line", kBottom, Vec2(0, 38), Vec2(440, 34));
    GameObject& sharePlate = b.fill(shareLine, "Challenge Plate");
    b.panel(sharePlate, UiLook::kPanel, 17);
    share.line = qv::Ref<qv::UiText>(
        &b.text(b.fill(sharePlate, "Challenge Text"), "", 20, UiLook::kCream, true));
    OnlineOnly& online = root.addComponent<OnlineOnly>();
    for (qv::Transform* c : root.transform().children())
        if (c->gameObject().name().rfind("Challenge ", 0) == 0)
            online.objects.emplace_back(&c->gameObject());
    // Nobody answers the retry message; the same stage is chosen again, the
    // way its stage button chooses it, which also brings up the loading view.
    qv::Ref<UIManager> self(&ui);
    retry.addListener([self] {
        if (!self) return;
        MainCtrl* main = MainCtrl::Instance(self->world());
        if (main) self->PushStageButton(main->stageIndex + 1);
    });
    return v;
}

qv::UiView& buildLoading(Builder& b, GameObject& canvas) {
    qv::UiView& v = b.view(canvas, "Loading");
    // A short fade in: the stage lays its cables only once the view is up.
    v.showTransition = qv::UiTransitionStyle{qv::UiTransitionKind::Fade, 0.1f};
    v.hideTransition = qv::UiTransitionStyle{qv::UiTransitionKind::Fade, 0.3f};
    GameObject& root = v.gameObject();
    GameObject& panel = b.element(root, "Loading Panel", kBottom, Vec2(0, 130), Vec2(360, 128));
    b.panel(panel, UiLook::kPanel, 26);
    GameObject& caption = b.element(panel, "Loading Text", kTop, Vec2(0, -46), Vec2(340, 50));
    b.text(caption, "LOADING", 34, UiLook::kCream, true);
    LoadingDots& dots = root.addComponent<LoadingDots>();
    auto disc = qv::Sprites::circle(32);
    for (int i = 0; i < 3; ++i) {
        GameObject& dot = b.element(panel, "Dot " + std::to_string(i + 1), kBottom,
                                    Vec2(-32.0f + 32.0f * static_cast<float>(i), 32), Vec2(16, 16));
        qv::UiImage& img = dot.addComponent<qv::UiImage>();
        img.sprite = disc;
        img.color = UiLook::kSun;
        dots.dots.emplace_back(&img);
    }
    return v;
}

// The "Go Title?" dialog: a dimmed backdrop that catches every press, and a
// light card that pops in with the message and the two answers.
void buildDialog(Builder& b, GameObject& canvas) {
    GameObject& root = b.fill(canvas, "CheckDialog");
    GameObject& backdrop = b.fill(root, "Backdrop");
    qv::UiImage& dim = backdrop.addComponent<qv::UiImage>();
    dim.color = Color{0.0f, 0.02f, 0.06f, 0.6f};
    dim.blocksInput = true;
    GameObject& card = b.element(root, "Container", kCentre, Vec2(0, 0), Vec2(420, 280));
    b.panel(card, UiLook::kCard, 28);

    qv::UiPopup& popup = root.addComponent<qv::UiPopup>();
    popup.popupName = "CheckDialog";
    GameObject& message = b.element(card, "Message", kTop, Vec2(0, -82), Vec2(390, 80));
    popup.labels.emplace_back(&b.text(message, "", 42, UiLook::kInk, true));

    struct Answer {
        const char* slot;
        const char* name;
        Color color, highlight;
        float x;
    };
    const Answer answers[] = {
        {"Button - YES", "Yes Button", UiLook::kSun, UiLook::kSunLight, -100},
        {"Button - NO", "No Button", UiLook::kDusk, UiLook::kDuskLight, 100},
    };
    for (const Answer& a : answers) {
        GameObject& slot = b.element(card, a.slot, kBottom, Vec2(a.x, 74), Vec2(170, 84));
        GameObject& pressable = b.fill(slot, a.name);
        b.panel(pressable, a.color, 22);
        qv::UiButton& button = pressable.addComponent<qv::UiButton>();
        GameObject& label = b.fill(pressable, "Text");
        qv::UiText& labelText = b.text(label, "", 30, UiLook::kCream, true);
        popup.buttons.push_back({qv::Ref<qv::UiButton>(&button), qv::Ref<qv::UiText>(&labelText)});

        // The highlighted look, over the button while it is held.
        GameObject& look = b.fill(slot, "Highlighted");
        b.panel(look, a.highlight, 22);
        b.text(b.fill(look, "Text"), "", 30, UiLook::kInk, true);
        look.setActive(false);
        qv::UiButtonHighlight& h = slot.addComponent<qv::UiButtonHighlight>();
        h.button = qv::Ref<qv::UiButton>(&button);
        h.highlighted = qv::Ref<GameObject>(&look);
    }

    qv::UiView& v = popup.view();
    v.moving = qv::Ref<GameObject>(&card);
    v.showTransition = qv::UiTransitionStyle{qv::UiTransitionKind::Pop, 0.22f, qv::Ease::OutBack};
    v.hideTransition = qv::UiTransitionStyle{qv::UiTransitionKind::Fade, 0.15f};
    root.setActive(false);
    b.world.system<qv::UiPopupRegistry>().add(popup);
}

} // namespace

void buildUiScene(qv::World& world) {
    Builder b{world, UiLook::load()};

    GameObject& canvas = world.createObject("UI Canvas");
    qv::UiCanvas& c = canvas.addComponent<qv::UiCanvas>();
    c.sortOrder = 10; // over the game's own overlay

    GameObject& managerObject = world.createObject("UIManager");
    UIManager& ui = managerObject.addComponent<UIManager>();
    managerObject.addComponent<BackKeyCtrl>();
    managerObject.addComponent<InterruptionCtrl>();
    GameObject& navObject = world.createObject("Navigation");
    qv::UiNavigation& nav = navObject.addComponent<qv::UiNavigation>();

    // In the order of UIManager::ViewType.
    qv::UiView* views[] = {
        &buildTitle(b, canvas, ui, nav), &buildStageSelect(b, canvas, ui, nav),
        &buildHelp(b, canvas, ui, nav),  &buildMainGame(b, canvas, ui),
        &buildClear(b, canvas, ui, nav), &buildLoading(b, canvas),
    };
    for (size_t i = 0; i < UIManager::ViewType.size(); ++i) {
        nav.addNode(UIManager::ViewType[i], views[i]);
        ui.viewObject.emplace_back(&views[i]->gameObject());
    }
    // The world list is reached from stage select only, outside the six views.
    nav.addNode(UIManager::kWorldView, &buildWorld(b, canvas, nav));
    // The title stage settles behind the loading view.
    nav.startNode = "Loading";
    ui.controller = qv::Ref<qv::UiNavigation>(&nav);
    buildDialog(b, canvas);

    GameObject& audio = world.createObject("AudioCtrl");
    qv::AudioSource& source = audio.addComponent<qv::AudioSource>();
    AudioCtrl& sounds = audio.addComponent<AudioCtrl>();
    sounds.audioSource = qv::Ref<qv::AudioSource>(&source);
    sounds.audioClips = makeSoundEffects();

    GameObject& more = world.createObject("SoundCues");
    SoundCues& cues = more.addComponent<SoundCues>();
    cues.cueClips = makeSoundCues();
    for (int i = 0; i < SoundCues::kCueCount; ++i)
        cues.cueSources.emplace_back(
            &more.createChild("Cue " + std::to_string(i)).addComponent<qv::AudioSource>());
    cues.musicSource =
        qv::Ref<qv::AudioSource>(&more.createChild("Music").addComponent<qv::AudioSource>());
    cues.menuMusic = makeMenuMusic();
    cues.stageMusic = [](int k) { return makeStageMusic(k); };
    // Some 40,000 samples of notes a frame: each stage's loop within two seconds of the title.
    cues.prepareMusic = [] { return prepareMusic(kMusicPiece); };
    cues.effectSource = qv::Ref<qv::AudioSource>(&source);
}
