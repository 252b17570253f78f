#include "engine/data/JsonValue.h"

#include <gtest/gtest.h>

using qv::JsonValue;

// A value nested far deeper than any parse allows (built by hand) is still
// destroyed, moved and copied without running out of stack.
TEST(JsonValue, DeeplyNestedValuesAreDestroyedWithoutRecursion) {
    JsonValue deep = JsonValue::makeArray();
    for (int i = 0; i < 300000; ++i) {
        JsonValue outer = i % 2 ? JsonValue::makeArray() : JsonValue::makeObject();
        if (outer.isArray())
            outer.push(std::move(deep));
        else
            outer.add("k", std::move(deep));
        deep = std::move(outer);
    }
    EXPECT_TRUE(deep.isArray() || deep.isObject());
    deep = JsonValue::makeNumber(1, true); // the old value goes here
    EXPECT_TRUE(deep.isInteger());
}

TEST(JsonValue, NestingIsLimitedAtParseTime) {
    std::string error;
    auto nest = [](int levels, const char* inside) {
        return std::string(static_cast<size_t>(levels), '[') + inside +
               std::string(static_cast<size_t>(levels), ']');
    };
    EXPECT_TRUE(JsonValue::parse(nest(JsonValue::kMaxDepth, "1"), error)) << error;
    EXPECT_FALSE(JsonValue::parse(nest(JsonValue::kMaxDepth + 1, "1"), error));
    EXPECT_EQ(error, "line 1, column 65: nested deeper than 64 levels");
    // Brackets inside strings do not count.
    EXPECT_TRUE(JsonValue::parse("[\"" + std::string(100, '[') + "\\\"{\"]", error)) << error;
    EXPECT_FALSE(JsonValue::parse("{\"a\":\n  " + nest(70, ""), error));
    EXPECT_EQ(error, "line 2, column 66: nested deeper than 64 levels");
}
