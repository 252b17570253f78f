#pragma once
// 16-bit PCM WAV files, for listening to (or measuring) what the mixer made.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class WavFile {
public:
    // `samples` interleaved, frames * channels values.
    static bool write(const std::string& path, const std::vector<int16_t>& samples, int sampleRate,
                      int channels, std::string& error);
};

} // namespace qv
