// The run recorder keeps what a run's playback needs beyond the input events:
// a focus loss during play opens the Go Title? dialog, so the application's
// pauses and resumes are part of the run, each with the frame it came before.
#include "../player/PlayerWorld.h"

#include "game/race/RunRecorder.h"

#include <gtest/gtest.h>

TEST(RunRecorder, KeepsTheApplicationsPausesWithTheFrameTheyCameBefore) {
    PlayerWorld w(1);
    ASSERT_TRUE(w.runUntilPlaying());
    w.tick(10);
    RunRecorder* rec = w.world.findObjectOfType<RunRecorder>();
    ASSERT_TRUE(rec && rec->recording());
    const size_t lost = rec->run().frames.size();
    w.world.setApplicationPaused(true);
    w.tick(5);
    const size_t back = rec->run().frames.size();
    w.world.setApplicationPaused(false);
    w.tick(5);
    const auto& frames = rec->run().frames;
    ASSERT_GT(frames.size(), back);
    int marked = 0;
    for (size_t k = 0; k < frames.size(); ++k)
        if (frames[k].appPaused) {
            ++marked;
            EXPECT_EQ(*frames[k].appPaused, k == lost) << "frame " << k + 1;
            EXPECT_TRUE(k == lost || k == back) << "frame " << k + 1;
        }
    EXPECT_EQ(marked, 2);
}

// A run longer than a replay file may be is not kept: its file would be
// refused when played back (the cap is lowered here to one second of frames).
TEST(RunRecorder, ARunLongerThanAReplayHoldsIsNotKept) {
    PlayerWorld w(1);
    RunRecorder* rec = w.world.findObjectOfType<RunRecorder>();
    ASSERT_TRUE(rec && rec->recording());
    rec->maxRunSeconds = 1.0;
    w.tick(30);
    EXPECT_TRUE(rec->recording());
    w.tick(40);
    EXPECT_FALSE(rec->recording());
    EXPECT_TRUE(rec->run().frames.empty());
    EXPECT_EQ(
        w.linesStarting("info: replay not kept: the run is longer than a replay holds").size(), 1u);
}
