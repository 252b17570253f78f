#pragma once
// A parsed JSON document as plain data: null, booleans, numbers, strings,
// arrays and objects (members kept in file order). The parser refuses what
// strict JSON refuses, and also duplicate member names, saying where.
//
//   std::string error;
//   std::optional<qv::JsonValue> doc = qv::JsonValue::parse(text, error);
//   if (!doc) log(error);                      // "line 3, column 7: ..."
//   if (const qv::JsonValue* v = doc->find("version"); v && v->isInteger()) ...
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };
    using Member = std::pair<std::string, JsonValue>;
    // Arrays and objects nested deeper than this are refused by parse.
    static constexpr int kMaxDepth = 64;

    JsonValue() = default;
    // Destroys nested values one after another, not by recursion, so no
    // depth of nesting can run out of stack.
    ~JsonValue();
    JsonValue(const JsonValue&) = default;
    JsonValue(JsonValue&&) noexcept = default;
    JsonValue& operator=(const JsonValue&) = default;
    JsonValue& operator=(JsonValue&&) noexcept = default;
    static JsonValue makeBool(bool b);
    static JsonValue makeNumber(double d, bool integer);
    static JsonValue makeString(std::string s);
    static JsonValue makeArray();
    static JsonValue makeObject();

    // Parses a whole document. Nothing, with the place and the reason in
    // `error`, for text that is not one valid JSON value or that nests
    // deeper than kMaxDepth.
    static std::optional<JsonValue> parse(std::string_view text, std::string& error);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isNumber() const { return type_ == Type::Number; }
    // A number written without fraction or exponent.
    bool isInteger() const { return type_ == Type::Number && integer_; }
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isObject() const { return type_ == Type::Object; }

    bool boolean() const { return bool_; }
    double number() const { return number_; }
    const std::string& string() const { return string_; }
    const std::vector<JsonValue>& items() const { return items_; }
    const std::vector<Member>& members() const { return members_; }
    // The member named `key` of an object; null if absent or not an object.
    const JsonValue* find(std::string_view key) const;

    // Building (the parser uses these).
    void push(JsonValue v) { items_.push_back(std::move(v)); }
    // false when the object has a member of that name already.
    bool add(std::string key, JsonValue v);

    // "object", "number", ... for messages.
    static const char* typeName(Type t);

private:
    Type type_ = Type::Null;
    bool bool_ = false;
    bool integer_ = false;
    double number_ = 0.0;
    std::string string_;
    std::vector<JsonValue> items_;
    std::vector<Member> members_;
};

} // namespace qv
