#pragma once
// UTF-8 text to code points. Broken sequences come out as U+FFFD one byte at
// a time instead of failing, so text from anywhere can be drawn.
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

std::vector<uint32_t> decodeUtf8(std::string_view text);

} // namespace qv
