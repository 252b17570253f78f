/*
 * Builds a complete mono or stereo 16-bit WAV image in memory, a 44-byte header followed by the
 * samples, then writes it in one call. The byte helpers emit the low byte first, as RIFF requires,
 * whatever the host's byte order.
 */
#include "engine/audio/WavFile.h"

#include <fmt/format.h>

#include <cstdio>

namespace qv {

namespace {
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
} // namespace

bool WavFile::write(const std::string& path, const std::vector<int16_t>& samples, int sampleRate,
                    int channels, std::string& error) {
    if (sampleRate <= 0 || channels < 1 || channels > 2) {
        error = fmt::format("cannot write {}: bad format ({} Hz, {} channels)", path, sampleRate,
                            channels);
        return false;
    }
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> b;
    b.reserve(44 + dataBytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // Counts what follows this field: the 44 header bytes less the first 8, plus the samples.
    put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, static_cast<uint16_t>(channels));
    put32(b, static_cast<uint32_t>(sampleRate));
    // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 2 = 176400.
    put32(b, static_cast<uint32_t>(sampleRate * channels * 2));
    put16(b, static_cast<uint16_t>(channels * 2));
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    for (int16_t s : samples)
        put16(b, static_cast<uint16_t>(s));

    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // Closing flushes buffered bytes, so a full disk may show only here.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) error = fmt::format("cannot write {}", path);
    return ok;
}

} // namespace qv
