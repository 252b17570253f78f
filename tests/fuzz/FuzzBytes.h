#pragma once
// Reads a fuzz input as a stream of choices for a structure-aware driver:
// numbers, picks from a list and lengths, each taken from the front; once the
// input is used up every read gives zero, so any input makes some file.
#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size) : data_(data), left_(size) {}

    template <class T> T take() {
        T v{};
        size_t n = sizeof(T) < left_ ? sizeof(T) : left_;
        std::memcpy(&v, data_, n);
        data_ += n;
        left_ -= n;
        return v;
    }
    // A whole number from 0 to `count` - 1.
    uint32_t pick(uint32_t count) { return count ? take<uint32_t>() % count : 0; }
    // A float that is, by the byte before it, one of the values at a field's
    // edges (0, ±1, the largest, infinities, NaN, a tiny one) or any 32 bits.
    float edgyFloat(float typical) {
        static const float kEdges[] = {0.0f,
                                       -0.0f,
                                       1.0f,
                                       -1.0f,
                                       3.4e38f,
                                       -3.4e38f,
                                       1e-40f,
                                       __builtin_inff(),
                                       -__builtin_inff(),
                                       __builtin_nanf("")};
        uint8_t how = take<uint8_t>();
        if (how < 128) return typical;
        if (how < 192) return kEdges[how % (sizeof kEdges / sizeof kEdges[0])];
        return take<float>();
    }
    bool empty() const { return left_ == 0; }
    size_t left() const { return left_; }

private:
    const uint8_t* data_;
    size_t left_;
};
