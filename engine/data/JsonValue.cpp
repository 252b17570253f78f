/*
 * Turns JSON text into a tree of JsonValues and takes such trees apart again without recursion.
 * Parsing first scans the text for excessive nesting, then lets nlohmann's event parser drive a
 * Builder. The Builder keeps a stack of open containers; each finished value goes into the
 * innermost one, or becomes the result when none is open. A handler that returns false stops the
 * parse, with the reason left in the Builder's error.
 */
#include "engine/data/JsonValue.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace qv {

JsonValue JsonValue::makeBool(bool b) {
    JsonValue v;
    v.type_ = Type::Bool;
    v.bool_ = b;
    return v;
}
JsonValue JsonValue::makeNumber(double d, bool integer) {
    JsonValue v;
    v.type_ = Type::Number;
    v.number_ = d;
    v.integer_ = integer;
    return v;
}
JsonValue JsonValue::makeString(std::string s) {
    JsonValue v;
    v.type_ = Type::String;
    v.string_ = std::move(s);
    return v;
}
JsonValue JsonValue::makeArray() {
    JsonValue v;
    v.type_ = Type::Array;
    return v;
}
JsonValue JsonValue::makeObject() {
    JsonValue v;
    v.type_ = Type::Object;
    return v;
}

JsonValue::~JsonValue() {
    // Values without children leave here. The emptied values destroyed by the loop below come
    // through this destructor too, so this return is what keeps it from nesting.
    if (items_.empty() && members_.empty()) return;
    // Children are moved out into one flat list, so every value destroyed
    // here has no children left of its own.
    std::vector<JsonValue> pending;
    auto takeChildren = [&pending](JsonValue& v) {
        for (JsonValue& item : v.items_)
            pending.push_back(std::move(item));
        for (Member& m : v.members_)
            pending.push_back(std::move(m.second));
        v.items_.clear();
        v.members_.clear();
    };
    takeChildren(*this);
    while (!pending.empty()) {
        // Moved out before pop_back because takeChildren appends to pending, which may reallocate.
        // For [[1,2],3] the 3 goes first, then [1,2] hands over its 1 and 2 and dies empty.
        JsonValue v = std::move(pending.back());
        pending.pop_back();
        takeChildren(v);
    }
}

const JsonValue* JsonValue::find(std::string_view key) const {
    if (type_ != Type::Object) return nullptr;
    for (const Member& m : members_)
        if (m.first == key) return &m.second;
    return nullptr;
}

bool JsonValue::add(std::string key, JsonValue v) {
    // The first member of a name stays as it was. Call this on objects only: find() returns null
    // for other types, so no duplicate would be noticed.
    if (find(key)) return false;
    members_.emplace_back(std::move(key), std::move(v));
    return true;
}

const char* JsonValue::typeName(Type t) {
    switch (t) {
    case Type::Null:
        return "null";
    case Type::Bool:
        return "boolean";
    case Type::Number:
        return "number";
    case Type::String:
        return "string";
    case Type::Array:
        return "array";
    case Type::Object:
        return "object";
    }
    return "value";
}

namespace {

// Where the nesting first goes deeper than kMaxDepth, outside strings; npos if nowhere.
size_t tooDeepAt(std::string_view text) {
    // Counts brackets without matching their kinds, which is left to the parser. Depth 64 passes;
    // the 65th open bracket is reported.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > JsonValue::kMaxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

// Builds JsonValues straight from the parser's events, so that duplicate
// member names can be caught (a DOM would keep the last one silently).
class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit Builder(std::string_view text) : text_(text) {}

    bool null() override { return put(JsonValue()); }
    bool boolean(bool b) override { return put(JsonValue::makeBool(b)); }
    bool number_integer(number_integer_t v) override {
        // Held as a double, so integers beyond 2^53 can round: 9007199254740993 becomes
        // 9007199254740992 and still counts as an integer.
        return put(JsonValue::makeNumber(static_cast<double>(v), true));
    }
    bool number_unsigned(number_unsigned_t v) override {
        return put(JsonValue::makeNumber(static_cast<double>(v), true));
    }
    bool number_float(number_float_t v, const string_t&) override {
        // The integer flag follows the spelling, not the value: 1.0 is not an integer.
        return put(JsonValue::makeNumber(v, false));
    }
    bool string(string_t& s) override { return put(JsonValue::makeString(s)); }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) override {
        stack_.push_back({JsonValue::makeObject(), {}});
        return true;
    }
    bool key(string_t& k) override {
        // Caught before the member's value is read, so put() can ignore what add() returns.
        if (stack_.back().value.find(k)) return fail(fmt::format("duplicate member \"{}\"", k));
        stack_.back().key = k;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
        stack_.push_back({JsonValue::makeArray(), {}});
        return true;
    }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        // The library's text starts with its own tag: "[json.exception.parse_error.101] ...".
        std::string what = ex.what();
        if (!what.empty() && what[0] == '[') {
            auto close = what.find("] ");
            if (close != std::string::npos) what = what.substr(close + 2);
        }
        // Syntax errors say where already ("parse error at line 3, column 7: ...").
        if (what.rfind("parse error at line", 0) == 0) {
            error = what;
            return false;
        }
        // Other messages carry no place of their own, so it is worked out from the byte position.
        return failAt(position, what);
    }

    std::optional<JsonValue> result;
    std::string error;

private:
    // A container whose closing bracket has not been read yet; key is the member name waiting for
    // its value, unused in arrays.
    struct Open {
        JsonValue value;
        std::string key;
    };

    bool put(JsonValue v) {
        if (stack_.empty()) {
            result = std::move(v);
            return true;
        }
        Open& top = stack_.back();
        if (top.value.isArray())
            top.value.push(std::move(v));
        else
            top.value.add(std::move(top.key), std::move(v));
        return true;
    }
    bool close() {
        // The container is popped before put() so that its parent is on top. In {"a":[1]} the
        // closed array finds the object there, with key "a" waiting.
        JsonValue done = std::move(stack_.back().value);
        stack_.pop_back();
        return put(std::move(done));
    }
    bool fail(const std::string& why) { return failAt(std::string::npos, why); }

public:
    bool failAt(std::size_t position, const std::string& why) {
        if (position == std::string::npos) {
            error = why;
            return false;
        }
        size_t end = std::min(position, text_.size());
        int line = 1, column = 1;
        for (size_t i = 0; i + 1 < end; ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        error = fmt::format("line {}, column {}: {}", line, column, why);
        return false;
    }

private:
    std::string_view text_;
    std::vector<Open> stack_;
};

} // namespace

std::optional<JsonValue> JsonValue::parse(std::string_view text, std::string& error) {
    Builder b(text);
    // The library parses without recursion, but refusing deep documents up
    // front keeps every later walk over the value shallow.
    if (size_t at = tooDeepAt(text); at != std::string::npos) {
        // tooDeepAt gives a zero-based index, hence the + 1: 65 opening brackets in a row are
        // reported at column 65.
        b.failAt(at + 1, fmt::format("nested deeper than {} levels", kMaxDepth));
        error = b.error;
        return std::nullopt;
    }
    // The final true is strict mode: anything but whitespace after the document is an error.
    bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b,
                                        nlohmann::json::input_format_t::json, true);
    // Both are checked because a failed parse can leave a result behind: "1 2" stores the 1 before
    // the 2 is refused.
    if (!ok || !b.result) {
        error = b.error.empty() ? "not a JSON document" : b.error;
        return std::nullopt;
    }
    // A member is not moved implicitly on return; without std::move the whole tree would be
    // copied.
    return std::move(b.result);
}

} // namespace qv
