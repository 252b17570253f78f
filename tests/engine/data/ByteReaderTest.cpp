#include "engine/data/ByteReader.h"
#include "engine/data/ByteWriter.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using qv::ByteReader;
using qv::ByteWriter;

// The layout is fixed whatever the machine: low byte first, floats as their bits.
TEST(ByteWriter, WritesLittleEndianWithFloatBitsKept) {
    ByteWriter w;
    w.u8(0xAB);
    w.u16(0x1234);
    w.u32(0x89ABCDEFu);
    w.i16(-2);
    w.i32(-1);
    w.u64(0x0102030405060708ull);
    w.f32(1.0f);
    w.text16("hi");
    const std::string want("\xAB"
                           "\x34\x12"
                           "\xEF\xCD\xAB\x89"
                           "\xFE\xFF"
                           "\xFF\xFF\xFF\xFF"
                           "\x08\x07\x06\x05\x04\x03\x02\x01"
                           "\x00\x00\x80\x3F"
                           "\x02\x00hi",
                           1 + 2 + 4 + 2 + 4 + 8 + 4 + 4);
    EXPECT_EQ(w.bytes(), want);
}

TEST(ByteReader, ReadsBackEveryWidthAndEdgeValue) {
    const float nanBits = [] {
        std::uint32_t b = 0x7FC01234u; // a NaN with a payload: the bits must survive
        float f;
        std::memcpy(&f, &b, 4);
        return f;
    }();
    ByteWriter w;
    w.u8(255);
    w.u16(65535);
    w.u32(0xFFFFFFFFu);
    w.u64(std::numeric_limits<std::uint64_t>::max());
    w.i16(std::numeric_limits<std::int16_t>::min());
    w.i32(std::numeric_limits<std::int32_t>::min());
    w.i64(std::numeric_limits<std::int64_t>::min());
    w.f32(-0.0f);
    w.f32(nanBits);
    w.f64(1.0 / 3.0);
    w.text16("");
    w.text16("stage one");

    std::string error;
    ByteReader r(w.bytes(), error);
    std::uint8_t a = 0;
    std::uint16_t b = 0;
    std::uint32_t c = 0;
    std::uint64_t d = 0;
    std::int16_t e = 0;
    std::int32_t f = 0;
    std::int64_t g = 0;
    float h = 1, i = 0;
    double j = 0;
    std::string k = "x", l;
    EXPECT_TRUE(r.u8(a, "a") && r.u16(b, "b") && r.u32(c, "c") && r.u64(d, "d") && r.i16(e, "e") &&
                r.i32(f, "f") && r.i64(g, "g") && r.f32(h, "h") && r.f32(i, "i") && r.f64(j, "j") &&
                r.text16(k, 64, "k") && r.text16(l, 64, "l"))
        << error;
    EXPECT_EQ(a, 255);
    EXPECT_EQ(b, 65535);
    EXPECT_EQ(c, 0xFFFFFFFFu);
    EXPECT_EQ(d, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(e, std::numeric_limits<std::int16_t>::min());
    EXPECT_EQ(f, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(g, std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(h == 0.0f && std::signbit(h));
    std::uint32_t iBits;
    std::memcpy(&iBits, &i, 4);
    EXPECT_EQ(iBits, 0x7FC01234u);
    EXPECT_EQ(j, 1.0 / 3.0);
    EXPECT_EQ(k, "");
    EXPECT_EQ(l, "stage one");
    EXPECT_EQ(r.left(), 0u);
    EXPECT_TRUE(r.ok());
}

// A read past the end names the field, leaves the value alone, and every
// later read fails too, so a parser can read a run of fields and check once.
TEST(ByteReader, TheFirstFaultIsKeptAndStopsEveryLaterRead) {
    struct Case {
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"", "truncated: the file ends inside the count"},
        {std::string("\x01\x00\x00", 3), "truncated: the file ends inside the count"},
        {std::string("\x01\x00\x00\x00", 4), "truncated: the file ends inside the name"},
        {std::string("\x01\x00\x00\x00\x05\x00"
                     "abc",
                     9),
         "truncated: the file ends inside the name"},
        {std::string("\x01\x00\x00\x00\x09\x00"
                     "too long!",
                     15),
         "the name is 9 bytes long (at most 8)"},
    };
    for (const Case& t : cases) {
        std::string error;
        ByteReader r(t.bytes, error);
        std::uint32_t count = 7;
        std::string name = "kept";
        r.u32(count, "the count");
        r.text16(name, 8, "the name");
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(error, t.error);
        std::uint8_t after = 9;
        EXPECT_FALSE(r.u8(after, "later")) << "a read after a fault must fail";
        EXPECT_EQ(after, 9);
        EXPECT_EQ(name, "kept");
        EXPECT_FALSE(r.fail("another fault"));
        EXPECT_EQ(error, t.error) << "the first fault is the one reported";
    }
}

TEST(ByteReader, StartsWhereToldAndSkipsWithinBounds) {
    std::string error;
    const std::string bytes("\xAA\xBB\x01\x02", 4);
    ByteReader r(bytes, error, 2);
    std::uint8_t v = 0;
    EXPECT_TRUE(r.u8(v, "v"));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(r.skip(1, "padding"));
    EXPECT_FALSE(r.skip(1, "padding"));
    EXPECT_EQ(error, "truncated: the file ends inside padding");

    std::string error2;
    ByteReader past(bytes, error2, 99);
    EXPECT_EQ(past.left(), 0u);
    EXPECT_FALSE(past.u8(v, "v"));
}
