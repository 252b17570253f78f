#pragma once
// Strict number parsing for command-line options and input scripts: the whole
// text must be the number, and it must be finite.
#include <string>

bool parseFiniteFloat(const std::string& text, float& out);
bool parseWholeNumber(const std::string& text, int& out);
