#pragma once
// The one rule for values written as text by people and by the game's own
// files: command-line options, input scripts, stored values. The whole text
// is the value: nothing before or after it (no spaces), no '+' in front of a
// number, and a number must be finite.
//
//   valueTextProblem(" 5")    -> "no spaces around the value"
//   parseWholeNumber("-5")    -> -5;  "+5", "5 ", "5.0", "0x5" are refused
//   parseFiniteFloat("1e-3")  -> 0.001;  "+1", " 1", "nan", "inf" are refused
//   parseSize("540x960")      -> 540, 960 ("540X960" too); " 540x960",
//                                "540x+960", "540 x 960", "-540x960" are refused
#include <string>
#include <string_view>

namespace qv {

enum class ValueKind { Text, Number };

// Why `text` breaks the rule for a value of that kind (empty, spaces at either
// end, a '+' in front of a number); empty when it does not.
std::string valueTextProblem(std::string_view text, ValueKind kind);

// A whole number in int's range: an optional '-' and decimal digits.
bool parseWholeNumber(std::string_view text, int& out);
// A finite decimal number as strtof reads it, under the rule above.
bool parseFiniteFloat(std::string_view text, float& out);
// "WxH": two runs of at most six decimal digits around one 'x' (or 'X').
// The caller checks the sides' range.
bool parseSize(std::string_view text, int& width, int& height);

} // namespace qv
