// A stage button made from the game's own template, and the help view's slots.
#include "engine/core/World.h"
#include "engine/render/Image.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/content/ui/StageButtonTemplate.h"
#include "game/ui/StageSelectButton.h"
#include "game/ui/UIView_Help.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads the object's own switch and ignores its parents, so it tells what the button set, not
// whether the element is really on screen.
bool shown(const qv::Component* element) {
    return element->gameObject().activeSelf();
}

// The world owns the copy and b only points into it, so b is good for as long as this struct
// lives.
struct ButtonWorld {
    qv::World world;
    StageSelectButton* b;
    ButtonWorld() {
        qv::GameObject& copy = world.instantiate(stageButtonTemplate(UiLook{}));
        b = copy.getComponent<StageSelectButton>();
    }
};

} // namespace

TEST(StageSelectButton, TheTemplateWiresAllSevenElementsHiddenOverlaysFirst) {
    ButtonWorld w;
    StageSelectButton& b = *w.b;
    ASSERT_TRUE(b.button && b.labelText && b.timeText && b.inactiveImage && b.noDataImage &&
                b.inactiveText && b.stageIcon && b.lockImage && b.lockText);
    // Compares addresses: the button component has to sit on the root of the copy, not on a child,
    // for the whole tile to take the press.
    EXPECT_EQ(&b.button->gameObject(), &b.gameObject()) << "the tile itself is pressed";
    EXPECT_TRUE(b.button->interactable);
    EXPECT_FALSE(shown(b.inactiveImage.get()));
    EXPECT_FALSE(shown(b.noDataImage.get()));
    EXPECT_FALSE(shown(b.inactiveText.get()));
    EXPECT_FALSE(shown(b.stageIcon.get()));
    EXPECT_FALSE(shown(b.lockImage.get()));
    EXPECT_FALSE(shown(b.lockText.get()));
    EXPECT_TRUE(b.lockImage->sprite) << "the padlock is drawn";
}

TEST(StageSelectButton, LockingDarkensAndUnlockingClears) {
    ButtonWorld w;
    StageSelectButton& b = *w.b;
    // Starts from opaque red so that the check below can pass only if locking sets the colour
    // itself, to black at half strength.
    b.inactiveImage->color = qv::Color{1, 0, 0, 1}; // whatever the scene gave it
    b.SetButtonActive(false);
    EXPECT_FALSE(b.button->interactable);
    EXPECT_TRUE(shown(b.inactiveImage.get()));
    EXPECT_EQ(b.inactiveImage->color, (qv::Color{0, 0, 0, 0.5f}));
    b.SetButtonActive(true);
    EXPECT_TRUE(b.button->interactable);
    EXPECT_FALSE(shown(b.inactiveImage.get()));
}

// The padlock and what opens the button come and go with the lock, in
// whichever order the two calls come; a no-data button keeps its padlock
// but says nothing about clearing.
TEST(StageSelectButton, APadlockAndWhatOpensItWhileLocked) {
    // The first two fields are what the button is told, the last two what must then be seen. The
    // table comes down to two rules: the padlock shows when the button is not active, and the text
    // about opening it shows when it is also on display.
    struct Case {
        bool active, display, padlock, opens;
    };
    const Case cases[] = {
        {true, true, false, false},
        {false, true, true, true},
        {false, false, true, false},
        {true, false, false, false},
    };
    // Each case runs with the two calls in both orders. A call that looked only at its own
    // argument, and not at what the other had set, would fail in one of them.
    for (bool displayFirst : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "active " << c.active << " display " << c.display
                                            << (displayFirst ? ", display first" : ""));
            // A new button for each case, so nothing set by the case before can help this one
            // pass.
            ButtonWorld w;
            StageSelectButton& b = *w.b;
            b.SetLockText("Clear stage 2");
            if (displayFirst) b.SetButtonActiveDisplay(c.display, std::nullopt);
            b.SetButtonActive(c.active);
            if (!displayFirst) b.SetButtonActiveDisplay(c.display, std::nullopt);
            EXPECT_EQ(shown(b.lockImage.get()), c.padlock);
            EXPECT_EQ(shown(b.lockText.get()), c.opens);
            // The text is kept in all cases, the ones that hide it included.
            EXPECT_EQ(b.lockText->text, "Clear stage 2");
        }
}

TEST(StageSelectButton, NoDataOverlayAndCaption) {
    ButtonWorld w;
    StageSelectButton& b = *w.b;
    // False means there is nothing to display, so it brings the overlay and its caption up; true
    // takes them away.
    b.SetButtonActiveDisplay(false, std::string("comming\nsoon"));
    EXPECT_TRUE(shown(b.noDataImage.get()));
    EXPECT_TRUE(shown(b.inactiveText.get()));
    EXPECT_EQ(b.inactiveText->text, "comming\nsoon") << "two lines, comming above soon";
    // No text: the caption stays, the overlays still switch.
    b.SetButtonActiveDisplay(true, std::nullopt);
    EXPECT_FALSE(shown(b.noDataImage.get()));
    EXPECT_FALSE(shown(b.inactiveText.get()));
    EXPECT_EQ(b.inactiveText->text, "comming\nsoon");
    b.SetButtonActiveDisplay(true, std::string("stage\n2"));
    EXPECT_EQ(b.inactiveText->text, "stage\n2") << "set even while hidden";
}

TEST(StageSelectButton, AHiddenIconStillKeepsItsSprite) {
    ButtonWorld w;
    StageSelectButton& b = *w.b;
    auto icon = std::make_shared<qv::Image>(8, 8);
    b.SetStageIcon(true, icon);
    EXPECT_TRUE(shown(b.stageIcon.get()));
    // A second image, different from the first, proves that the sprite is replaced even by a call
    // that hides the icon.
    auto other = std::make_shared<qv::Image>(2, 2);
    b.SetStageIcon(false, other);
    EXPECT_FALSE(shown(b.stageIcon.get()));
    EXPECT_EQ(b.stageIcon->sprite, other);
}

TEST(StageSelectButton, MissingElementsAreSkipped) {
    qv::World world;
    // The component is added alone, with none of its elements set, so each call below meets an
    // empty reference and has to pass over it.
    StageSelectButton& b = world.createObject("bare").addComponent<StageSelectButton>();
    b.SetButtonActive(false);
    b.SetButtonActiveDisplay(false, std::string("x"));
    b.SetLabelText("x");
    b.SetTimeText("x");
    b.SetStageIcon(true, nullptr);
    // There is nothing to compare: getting this far without a crash is the result.
    SUCCEED();
}

namespace {

// A help view (inactive until shown) with `texts` text slots and `pictures`
// picture slots, each picture slot holding its own scene sprite.
struct HelpWorld {
    // Owns the objects that the raw pointers below point into. The pointers let a test look at a
    // slot even after it has emptied the component's own reference to it.
    qv::World world;
    qv::GameObject* view;
    UIView_Help* help;
    std::vector<qv::UiText*> texts;
    std::vector<qv::UiImage*> pictures;
    std::vector<std::shared_ptr<qv::Image>> sceneSprites;

    HelpWorld(int textSlots, int pictureSlots) {
        view = &world.createObject("Help");
        help = &view->addComponent<UIView_Help>();
        for (int i = 0; i < textSlots; ++i) {
            auto& t = view->createChild("Text").addComponent<qv::UiText>("written in the scene");
            texts.push_back(&t);
            help->helpTextObj.emplace_back(&t);
        }
        for (int i = 0; i < pictureSlots; ++i) {
            auto& img = view->createChild("Picture").addComponent<qv::UiImage>();
            sceneSprites.push_back(std::make_shared<qv::Image>(1, 1));
            img.sprite = sceneSprites.back();
            pictures.push_back(&img);
            help->helpImageObj.emplace_back(&img);
        }
        // Switched off before the first tick, so the component has not run yet. A test can still
        // change its slots and sprites before showView.
        view->setActive(false);
    }
    void showView() {
        view->setActive(true);
        // The tick matters: activating the object alone does not run the component, and its first
        // run is what fills the slots.
        world.tick(1.0f / 60);
    }
};

} // namespace

TEST(UIView_Help, NumbersEveryTextSlotWhenTheViewFirstRuns) {
    HelpWorld h(3, 0);
    // A frame passes with the view still off, which shows that the numbering waits for the view
    // and not just for time.
    h.world.tick(1.0f / 60);
    EXPECT_EQ(h.texts[0]->text, "written in the scene") << "nothing before the view runs";
    h.showView();
    ASSERT_EQ(h.help->helpText.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(h.texts[static_cast<size_t>(i)]->text, "Help Text No." + std::to_string(i + 1));

    // Once only: later edits are not followed.
    h.texts[1]->text = "edited";
    // Hides and shows the view again to give the component a second chance to write. The edited
    // text must survive it.
    h.view->setActive(false);
    h.showView();
    EXPECT_EQ(h.texts[1]->text, "edited");
}

TEST(UIView_Help, PicturesComeFromTheSpritesWhereThereAreAny) {
    auto a = std::make_shared<qv::Image>(4, 4);
    {
        HelpWorld h(0, 3);
        // Two entries for three slots: slot 0 gets the sprite, slot 1 meets an empty entry and
        // slot 2 has no entry at all. The last two must keep the picture they had in the scene.
        h.help->helpImage = {a, nullptr}; // one sprite, one empty entry, one missing
        h.showView();
        EXPECT_EQ(h.pictures[0]->sprite, a);
        EXPECT_EQ(h.pictures[1]->sprite, h.sceneSprites[1]) << "an empty entry keeps the scene's";
        EXPECT_EQ(h.pictures[2]->sprite, h.sceneSprites[2]) << "past the sprites: kept";
    }
    {
        HelpWorld h(2, 2); // no sprites at all
        h.showView();
        EXPECT_EQ(h.pictures[0]->sprite, h.sceneSprites[0]);
        EXPECT_EQ(h.pictures[1]->sprite, h.sceneSprites[1]);
        EXPECT_EQ(h.texts[1]->text, "Help Text No.2");
    }
}

TEST(UIView_Help, AnEmptyTextSlotIsSkipped) {
    HelpWorld h(3, 0);
    // Empties the middle slot before the first run. Numbers follow the position of the slot, not a
    // count of filled ones, so the last text becomes No.3 and not No.2.
    h.help->helpTextObj[1] = qv::Ref<qv::UiText>();
    h.showView();
    EXPECT_EQ(h.texts[0]->text, "Help Text No.1");
    EXPECT_EQ(h.texts[1]->text, "written in the scene");
    EXPECT_EQ(h.texts[2]->text, "Help Text No.3");
}
