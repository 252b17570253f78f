#include "engine/data/ValueText.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(ValueText, TheWholeTextIsTheValue) {
    struct Case {
        const char* text;
        ValueKind kind;
        const char* problem; // part of it; "" when the text follows the rule
    } cases[] = {
        {"5", ValueKind::Number, ""},
        {"-5", ValueKind::Number, ""},
        {"a b", ValueKind::Text, ""}, // inside a value, spaces are the value's own
        {"+x", ValueKind::Text, ""},  // a '+' starts a name as well as any letter
        {"", ValueKind::Text, "empty"},
        {" 5", ValueKind::Number, "no spaces"},
        {"5\t", ValueKind::Number, "no spaces"},
        {"\r\n", ValueKind::Text, "no spaces"},
        {"+5", ValueKind::Number, "'+'"},
    };
    for (const Case& c : cases) {
        std::string why = valueTextProblem(c.text, c.kind);
        if (!*c.problem)
            EXPECT_EQ(why, "") << c.text;
        else
            EXPECT_NE(why.find(c.problem), std::string::npos) << c.text << ": " << why;
    }
}

TEST(ValueText, NumbersAndSizesFollowTheRule) {
    int n = 7;
    EXPECT_TRUE(parseWholeNumber("-2147483648", n));
    EXPECT_EQ(n, -2147483647 - 1);
    for (const char* bad : {"", "+5", " 5", "5 ", "5.0", "0x5", "2147483648", "-", "1e3"})
        EXPECT_FALSE(parseWholeNumber(bad, n)) << bad;
    EXPECT_EQ(n, -2147483647 - 1); // left alone

    float f = 0;
    EXPECT_TRUE(parseFiniteFloat("1e-3", f));
    EXPECT_FLOAT_EQ(f, 0.001f);
    EXPECT_TRUE(parseFiniteFloat("-.5", f));
    EXPECT_FLOAT_EQ(f, -0.5f);
    for (const char* bad : {"", "+1", " 1", "1 ", "nan", "inf", "-inf", "1e99", "1,5", "1.5s"})
        EXPECT_FALSE(parseFiniteFloat(bad, f)) << bad;

    int w = 0, h = 0;
    EXPECT_TRUE(parseSize("540x960", w, h));
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_TRUE(parseSize("1920X1080", w, h));
    EXPECT_EQ(h, 1080);
    for (const char* bad : {"", "x", "540", " 540x960", "540x960 ", "540 x 960", "+540x960",
                            "540x+960", "-540x960", "540x960x2", "1234567x1", "540*960"})
        EXPECT_FALSE(parseSize(bad, w, h)) << bad;
}
