#include "engine/data/Crc32.h"

#include <gtest/gtest.h>
#include <string>

using qv::Crc32;

// Known values of the common CRC-32, so files stay readable by any tool that
// checks them the usual way.
TEST(Crc32, MatchesTheCommonCheckValues) {
    struct Case {
        std::string bytes;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string("\0\0\0\0", 4), 0x2144DF1Cu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crc32::of(c.bytes), c.crc) << '"' << c.bytes << '"';
}

TEST(Crc32, RunningSumEqualsTheWholeAndSeesOneChangedBit) {
    const std::string text = "quorvane ghost file, sample 0042";
    Crc32 running;
    running.add(text.substr(0, 7));
    running.add(text.substr(7));
    EXPECT_EQ(running.value(), Crc32::of(text));

    std::string flipped = text;
    flipped[13] = static_cast<char>(flipped[13] ^ 0x01);
    EXPECT_NE(Crc32::of(flipped), Crc32::of(text));
}
