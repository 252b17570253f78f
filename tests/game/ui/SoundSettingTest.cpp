// The sound on/off toggle of the title view: kept in the store beside the
// records (which stay as they were), read back by the next run, and
// honoured by the sound player from its first frame.
#include "UiPress.h"

#include "engine/audio/AudioSource.h"
#include "engine/store/DataFolder.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "game/flow/Messages.h"
#include "game/ui/AudioCtrl.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <unistd.h>

namespace {

FlowWorld::Options gameUi(const std::string& dataDir = {}) {
    FlowWorld::Options o;
    o.uiScene = true;
    o.dataDir = dataDir;
    return o;
}

// Brings up the title view, as the first LoadEnd after start-up does.
void toTheTitle(FlowWorld& f) {
    f.world.bus().send<LoadEnd>();
    f.tick(30);
}

// Takes the first text among the button's direct children. When the button or its text is missing
// it returns a bracketed note, so the failed comparison says which of the two was absent.
std::string soundLabel(FlowWorld& f) {
    qv::UiButton* b = f.world.system<qv::UiSystem>().findButton("Sound Button");
    if (!b) return "(no button)";
    for (qv::Transform* c : b->gameObject().transform().children())
        if (auto* t = c->gameObject().getComponent<qv::UiText>()) return t->text;
    return "(no label)";
}

// Whether a jump cue asked for now is heard.
bool jumpHeard() {
    // Asks for the cue, reads at once whether the source plays, then stops it. Without the stop, a
    // cue from one probe could still be sounding at the next and be taken for a new one.
    AudioCtrl* audio = AudioCtrl::instance.get();
    audio->PlaySE(AudioCtrl::Jump);
    bool playing = audio->audioSource->isPlaying();
    audio->StopSE();
    return playing;
}

std::string folder(const char* name) {
    // The process id keeps test processes that run side by side out of each other's folders.
    // Clearing the folder first removes leftovers from an earlier process with the same id.
    auto dir = std::filesystem::path(testing::TempDir()) /
               ("qv_sound_setting_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

} // namespace

TEST(SoundSetting, TheTitleToggleFlipsTheSoundAndKeepsItBesideTheRecords) {
    std::string dir = folder("toggle");
    {
        // The block ends this world before the next one opens the same folder, so the second run
        // can learn the setting only from what was stored.
        FlowWorld f(gameUi(dir));
        f.world.system<qv::KeyValueStore>().setFloat("time_0", 65.43f);
        f.world.system<qv::KeyValueStore>().save();
        toTheTitle(f);
        EXPECT_EQ(soundLabel(f), "SOUND ON");
        EXPECT_TRUE(jumpHeard());

        ASSERT_TRUE(ui_test::press(f, "Sound Button"));
        EXPECT_EQ(soundLabel(f), "SOUND OFF");
        EXPECT_FALSE(jumpHeard());
        // Off is stored as 0. The default of -1 tells a stored 0 from a key that was never
        // written.
        EXPECT_EQ(f.world.system<qv::KeyValueStore>().getFloat(AudioCtrl::kSoundKey, -1), 0.0f);
    }
    {
        FlowWorld f(gameUi(dir)); // the next run of the game
        toTheTitle(f);
        EXPECT_EQ(soundLabel(f), "SOUND OFF");
        EXPECT_FALSE(jumpHeard()) << "off from the first frame";
        EXPECT_EQ(f.world.system<qv::KeyValueStore>().getFloat("time_0", -1), 65.43f);

        ASSERT_TRUE(ui_test::press(f, "Sound Button"));
        EXPECT_EQ(soundLabel(f), "SOUND ON");
        EXPECT_TRUE(jumpHeard());
    }
    std::filesystem::remove_all(dir);
}

TEST(SoundSetting, AStoredValueThatIsNotANumberReadsAsOn) {
    std::string dir = folder("damaged");
    {
        // A plain world without the game writes the damaged value and is gone before the game
        // opens the folder. NaN is unequal to every number, so it is neither the 0 that means off
        // nor a usable setting.
        qv::World seed;
        seed.system<qv::DataFolder>().setRoot(dir);
        seed.system<qv::KeyValueStore>().setFloat(AudioCtrl::kSoundKey,
                                                  std::numeric_limits<float>::quiet_NaN());
        ASSERT_TRUE(seed.system<qv::KeyValueStore>().save());
    }
    FlowWorld f(gameUi(dir));
    toTheTitle(f);
    EXPECT_EQ(soundLabel(f), "SOUND ON");
    EXPECT_TRUE(jumpHeard());
    std::filesystem::remove_all(dir);
}

TEST(SoundSetting, SwitchingOffSilencesTheEffectStillSounding) {
    FlowWorld f(gameUi());
    AudioCtrl* audio = AudioCtrl::instance.get();
    ASSERT_NE(audio, nullptr);
    audio->PlaySE(AudioCtrl::HitHuman);
    f.tick(2);
    ASSERT_TRUE(audio->audioSource->isPlaying());
    // No tick follows: the switch itself has to stop the effect, not the next frame.
    audio->setSoundOn(false);
    EXPECT_FALSE(audio->audioSource->isPlaying());
}
