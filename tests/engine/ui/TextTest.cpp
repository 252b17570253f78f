/*
 * Follows text from bytes to quads: UTF-8 is decoded to code points, a Font supplies glyphs and
 * line metrics, and Painter lays them out as vertices in a DrawList2D. No window is opened;
 * placement is judged from the vertex positions, and measured sizes are compared with the font's
 * line height.
 */
#include "engine/render/DrawList2D.h"
#include "engine/ui/Font.h"
#include "engine/ui/Painter.h"
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace qv;

TEST(Utf8, DecodesTextAndReplacesBrokenSequences) {
    // Broken input never stops decoding: each byte that cannot belong to a valid sequence becomes
    // U+FFFD and the text after it is kept. That is why the overlong pair gives two marks and the
    // surrogate three. For a valid case, E5 B7 A6 carries the bits 0101 110111 100110, which is
    // 0x5DE6.
    struct Case {
        std::string in;
        std::vector<uint32_t> out;
    } cases[] = {
        {"A\n", {'A', '\n'}},
        {"\xC3\xA9", {0xE9}},                           // é
        {"\xE5\xB7\xA6\xE3\x81\xB8", {0x5DE6, 0x3078}}, // 左へ
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},                         // cut short
        {"\x80x", {0xFFFD, 'x'}},                   // stray continuation byte
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},             // overlong "/"
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // a surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeUtf8(c.in), c.out) << c.in;
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        font = Font::loadDefault(error);
        // Skipping in SetUp keeps the test body from running, so the tests can dereference font
        // without checking it.
        if (!font) GTEST_SKIP() << error;
    }
    // Horizontal extent of the glyph quads drawn.
    static std::pair<float, float> xRange(const DrawList2D& l) {
        // Starts inside out so the first vertex sets both ends. An empty list would return these
        // limits, so callers check for that first.
        float lo = 1e9f, hi = -1e9f;
        for (const auto& v : l.vertices()) {
            lo = std::min(lo, v.pos.x);
            hi = std::max(hi, v.pos.x);
        }
        return {lo, hi};
    }
    std::shared_ptr<Font> font;
};

TEST_F(TextTest, TheDefaultFontIsFoundAtRunTimeAndAFileThatIsNoFontIsRefused) {
    EXPECT_FALSE(Font::findDefaultFontFile().empty());
    std::string error;
    EXPECT_EQ(Font::load("/nonexistent/font.ttf", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    // A file that exists but holds no font, so the refusal comes from its content and not from a
    // failed open.
    EXPECT_EQ(Font::load(QV_TEST_SOURCE_DIR "/CMakeLists.txt", error), nullptr);
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
}

TEST_F(TextTest, LineBreaksAndAlignmentPlaceTheLines) {
    Vec2 one = Painter::measureText(*font, "Stage", 32);
    Vec2 two = Painter::measureText(*font, "Stage\nStage", 32);
    // The width is that of the widest line, not the sum, and each extra line adds one line height.
    EXPECT_FLOAT_EQ(two.x, one.x);
    EXPECT_NEAR(two.y - one.y, font->lineHeight(32), 0.01f);
    EXPECT_GT(Painter::measureText(*font, "Stage 10", 32).x, one.x);

    const Rect box{100, 100, 300, 200};
    TextStyle s;
    s.size = 32;
    for (TextAlign a : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        // A fresh list for each alignment, so the range covers this one word only.
        DrawList2D l;
        Painter p(l);
        s.align = a;
        p.text(*font, "Stage", box, s);
        ASSERT_FALSE(l.empty());
        auto [lo, hi] = xRange(l);
        float mid = (lo + hi) * 0.5f;
        float expected = a == TextAlign::Left     ? box.x
                         : a == TextAlign::Center ? box.center().x
                                                  : box.xMax();
        float got = a == TextAlign::Left ? lo : a == TextAlign::Center ? mid : hi;
        // The slack is for side bearings: a glyph's quad seldom starts exactly at the pen
        // position.
        EXPECT_NEAR(got, expected, 4.0f) << static_cast<int>(a);
    }

    // Top-aligned lines run downward from the top of the box; the block's
    // middle sits on the box's middle when centred vertically.
    DrawList2D l;
    Painter p(l);
    s.align = TextAlign::Left;
    s.verticalAlign = TextVerticalAlign::Top;
    p.text(*font, "A\nA", box, s);
    // Two glyphs of four vertices each; the line break draws nothing.
    ASSERT_EQ(l.vertices().size(), 8u);
    // Indexes 2 and 6 are the same corner of the two quads, four vertices apart. Y grows upward
    // here, so the second line has the smaller value.
    float firstTop = l.vertices()[2].pos.y, secondTop = l.vertices()[6].pos.y;
    EXPECT_LE(firstTop, box.yMax());
    EXPECT_GT(firstTop, box.yMax() - font->lineHeight(32));
    EXPECT_NEAR(firstTop - secondTop, font->lineHeight(32), 1.0f);
}

TEST_F(TextTest, MissingGlyphsAndBrokenTextDrawWithoutTrouble) {
    // The Latin font has no kana: those show as the missing-glyph box and the
    // text still lays out; so does broken UTF-8.
    EXPECT_FALSE(font->hasGlyph(0x3078));
    // A glyph the font lacks still comes back usable, only flagged as missing.
    EXPECT_TRUE(font->glyph(0x3078, 24).missing);
    DrawList2D l;
    Painter p(l);
    TextStyle s;
    p.text(*font, "\xE5\xB7\xA6\xE3\x81\xB8 ok \xC3", Rect{0, 0, 400, 100}, s);
    EXPECT_FALSE(l.empty());
    // An index past the end would make the renderer read outside the vertex data.
    for (uint32_t i : l.indices())
        EXPECT_LT(i, l.vertices().size());
    // Every size bakes into the one atlas.
    for (int size = 8; size <= 120; size += 8)
        p.text(*font, "Quorvane 0123456789", Rect{0, 0, 2000, 200}, {static_cast<float>(size)});
    // After 15 sizes, 8 to 120, the last command still points to the font's own texture.
    EXPECT_EQ(l.commands().back().texture, font->atlas());
}
