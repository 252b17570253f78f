/*
 * Builds the recipe for one stage-select button: a template whose callback dresses a root object
 * as the tile. The callback adds the child objects and hands references to the changeable parts to
 * the StageSelectButton on the root. Texts start empty, and the icon, medal, overlays and lock
 * parts start inactive. Children are created from back to front, so moving a block changes what
 * covers what.
 */
#include "game/content/ui/StageButtonTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/content/ui/HelpPictures.h"
#include "game/ui/StageSelectButton.h"

namespace {

qv::UiImage& panel(qv::GameObject& g, qv::Color color, float radius) {
    qv::UiImage& img = g.addComponent<qv::UiImage>();
    img.color = color;
    img.cornerRadius = radius;
    return img;
}

// A null font means the default one: nullptr picks the regular weight, and a missing bold font
// needs no special case.
qv::UiText& text(qv::GameObject& g, const std::string& value, float size, qv::Color color,
                 const std::shared_ptr<qv::Font>& font) {
    qv::UiText& t = g.addComponent<qv::UiText>(value);
    t.fontSize = size;
    t.color = color;
    t.font = font;
    return t;
}

} // namespace

qv::Template stageButtonTemplate(const UiLook& look) {
    std::shared_ptr<qv::Font> bold = look.bold;
    // Painted once and shared: the callback captures both pointers by value, which keeps font and
    // picture alive after `look` is gone and spares each button a repaint.
    std::shared_ptr<const qv::Image> lockPicture = HelpPictures::padlock();
    return qv::Template{
        "StageButton", [bold, lockPicture](qv::GameObject& root) {
            // The tile and both overlays share this radius, so an overlay's corners match the
            // tile's.
            const float r = UiLook::kRadius;
            root.addComponent<qv::UiRect>().sizeDelta = qv::Vec2(220, 118);
            panel(root, UiLook::kSky, r);
            qv::UiButton& button = root.addComponent<qv::UiButton>();
            // The dark overlay shows a locked button; the tile itself keeps its colour.
            button.disabledColor = qv::Color{1, 1, 1, 1};
            button.pressedColor = qv::Color{0.8f, 0.86f, 0.92f, 1};
            StageSelectButton& sb = root.addComponent<StageSelectButton>();
            sb.button = qv::Ref<qv::UiButton>(&button);

            qv::GameObject& icon = root.createChild("Icon");
            icon.addComponent<qv::UiRect>().place(qv::Vec2(0, 0.5f), qv::Vec2(40, 10),
                                                  qv::Vec2(56, 56));
            sb.stageIcon = qv::Ref<qv::UiImage>(&icon.addComponent<qv::UiImage>());
            icon.setActive(false);

            qv::GameObject& label = root.createChild("Label");
            label.addComponent<qv::UiRect>().stretch(qv::Vec2(8, 40), qv::Vec2(8, 4));
            qv::UiText& labelText = text(label, "", 27, UiLook::kCream, bold);
            labelText.lineSpacing = 0.85f;
            sb.labelText = qv::Ref<qv::UiText>(&labelText);

            qv::GameObject& band = root.createChild("TimeBand");
            band.addComponent<qv::UiRect>().stretch(qv::Vec2(10, 8), qv::Vec2(10, 80));
            panel(band, qv::Color{0.04f, 0.2f, 0.38f, 0.55f}, 12);
            qv::GameObject& time = band.createChild("Time");
            time.addComponent<qv::UiRect>().stretch();
            sb.timeText = qv::Ref<qv::UiText>(&text(time, "", 21, UiLook::kGold, nullptr));
            qv::GameObject& medal = band.createChild("Medal");
            // The left inset keeps the medal to the right of the band: in a 222-wide grid cell the
            // band is 202 wide, which leaves the medal 104.
            medal.addComponent<qv::UiRect>().stretch(qv::Vec2(96, 0), qv::Vec2(2, 0));
            sb.medalText = qv::Ref<qv::UiText>(&text(medal, "", 13, UiLook::kGold, bold));
            medal.setActive(false);

            qv::GameObject& inactive = root.createChild("Inactive");
            inactive.addComponent<qv::UiRect>().stretch();
            sb.inactiveImage = qv::Ref<qv::UiImage>(&panel(inactive, qv::Color{0, 0, 0, 0.5f}, r));
            inactive.setActive(false);

            // Opaque, unlike the dark overlay, so it hides the label and band beneath; the caption
            // has to come after it to be seen.
            qv::GameObject& noData = root.createChild("NoData");
            noData.addComponent<qv::UiRect>().stretch();
            sb.noDataImage = qv::Ref<qv::UiImage>(&panel(noData, UiLook::kLocked, r));
            noData.setActive(false);

            qv::GameObject& caption = root.createChild("NoDataText");
            caption.addComponent<qv::UiRect>().stretch(qv::Vec2(8, 8), qv::Vec2(8, 8));
            qv::UiText& captionText = text(caption, "", 22, UiLook::kMuted, nullptr);
            captionText.lineSpacing = 0.95f;
            sb.inactiveText = qv::Ref<qv::UiText>(&captionText);
            caption.setActive(false);

            // A locked button: a padlock at its left, and what opens it
            // between the stage label and the time, over the dark overlay.
            qv::GameObject& lock = root.createChild("Padlock");
            // 30 x 36 nearly keeps the proportions of the 64 x 76 picture.
            lock.addComponent<qv::UiRect>().place(qv::Vec2(0, 0.5f), qv::Vec2(30, 16),
                                                  qv::Vec2(30, 36));
            qv::UiImage& padlock = lock.addComponent<qv::UiImage>();
            padlock.sprite = lockPicture;
            sb.lockImage = qv::Ref<qv::UiImage>(&padlock);
            lock.setActive(false);
            // Fitted to the grid's 106-unit cell: the time band spans 8 to 26 units from the
            // bottom (106 - 80), and this line, 18 high and centred on 35, spans 26 to 44, just
            // above it.
            qv::GameObject& opens = root.createChild("LockText");
            // 18 units: 12 CSS px on a 360-px-wide phone.
            opens.addComponent<qv::UiRect>().place(qv::Vec2(0.5f, 0), qv::Vec2(0, 35),
                                                   qv::Vec2(210, 18));
            sb.lockText = qv::Ref<qv::UiText>(&text(opens, "", 18, UiLook::kCream, bold));
            opens.setActive(false);
        }};
}
