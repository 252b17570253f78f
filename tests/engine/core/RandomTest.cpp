// The shared generator's whole numbers: the Linux standard library's mapping
// of the mt19937 words, written out, so that every build draws what the
// desktop drew (the stage layouts, and with them best times and ghosts).
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

namespace {

TEST(Random, WholeNumbersAreTheSameOnEveryBuild) {
    // Drawn once on the desktop; the browser's standard library maps the same
    // words to 4 5 0 3 3 ... for the first of these.
    struct Case {
        int seed, lo, hi;
        std::vector<int> want;
    } cases[] = {
        {0, 0, 5, {3, 3, 4, 5, 3, 5, 3, 5}},
        {2, 0, 79, {34, 14, 2, 74, 43, 75, 34, 38}},
        {7, -3, 3, {-3, -2, 2, -1, 0, 3, 2, 0}},
        {1, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        qv::Random r(c.seed);
        std::vector<int> got;
        for (size_t i = 0; i < c.want.size(); ++i)
            got.push_back(r.rangeInt(c.lo, c.hi));
        EXPECT_EQ(got, c.want) << "seed " << c.seed << ", " << c.lo << ".." << c.hi;
        EXPECT_EQ(r.draws(), c.want.size());
    }
}

#ifdef __GLIBCXX__
TEST(Random, WholeNumbersFollowTheLinuxStandardLibrary) {
    // Every span the game draws from and the edges: the one-value span, a
    // span whose rejection zone is wide (2^31 + 1), and the whole int range.
    struct Span {
        int lo, hi;
    } spans[] = {{0, 1},
                 {0, 5},
                 {0, 79},
                 {-40, 40},
                 {3, 3},
                 {0, 1 << 30},
                 {0, INT_MAX / 2 + 1},
                 {INT_MIN, INT_MAX},
                 {-7, INT_MAX}};
    for (const Span& s : spans)
        for (int seed : {0, 1, 12345}) {
            qv::Random ours(seed);
            std::mt19937 words(static_cast<std::uint32_t>(seed));
            std::uniform_int_distribution<int> theirs(s.lo, s.hi);
            for (int i = 0; i < 2000; ++i)
                ASSERT_EQ(ours.rangeInt(s.lo, s.hi), theirs(words))
                    << s.lo << ".." << s.hi << ", seed " << seed << ", draw " << i;
            // The same words used up, so the draws after stay in step too.
            qv::Random restored;
            restored.restore(seed, ours.draws());
            EXPECT_EQ(restored.value(),
                      static_cast<float>(static_cast<double>(words()) / 4294967295.0));
        }
}
#endif

TEST(Random, ReversedBoundsDrawFromTheSameSpan) {
    qv::Random a(5), b(5);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.rangeInt(10, 2), b.rangeInt(2, 10));
}

} // namespace
