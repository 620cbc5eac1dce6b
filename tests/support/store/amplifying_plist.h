#pragma once

// Hostile binary property lists for tests: small files whose references all name one shared
// object, so that a reader that copies the object at every reference expands them a thousandfold.

#include "foundation/bytes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zelmar::test_support {

enum class SharedPayload { data, string };

// An array of `references` references to one data or ASCII string object of `payloadSize` bytes,
// wrapped in a dictionary under `key` when one is given. Expands to about
// references × payloadSize bytes.
inline Bytes amplifyingBinaryPlist(std::size_t payloadSize, std::size_t references,
                                   SharedPayload payload = SharedPayload::data, std::string_view key = {}) {
    const std::string_view magic = "bplist00";
    Bytes out(magic.begin(), magic.end());
    const auto bigEndian = [&out](std::uint64_t value, std::size_t size) {
        for (std::size_t i = size; i-- > 0;) {
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    };
    // A marker with its count in a following four-byte integer.
    const auto marker = [&](std::uint8_t type, std::uint64_t count) {
        out.push_back(static_cast<std::uint8_t>((type << 4) | 0x0F));
        out.push_back(0x12);
        bigEndian(count, 4);
    };
    const bool wrapped = !key.empty();
    // Objects: 0 the top (the dictionary or the array), 1 the array, 2 the payload, 3 the key.
    std::uint64_t offsets[4] = {};
    const std::uint8_t array = wrapped ? 1 : 0;
    const std::uint8_t shared = 2;
    if (wrapped) {
        offsets[0] = out.size();
        // A dictionary of one entry: key object 3, value the array.
        out.push_back(0xD1);
        out.push_back(3);
        out.push_back(array);
        offsets[3] = out.size();
        marker(0x5, key.size());
        out.insert(out.end(), key.begin(), key.end());
    }
    offsets[array] = out.size();
    marker(0xA, references);
    out.insert(out.end(), references, shared);
    offsets[shared] = out.size();
    marker(payload == SharedPayload::data ? 0x4 : 0x5, payloadSize);
    out.insert(out.end(), payloadSize, 'z');
    const std::size_t objectCount = wrapped ? 4 : 3;
    const std::uint64_t tableOffset = out.size();
    for (std::size_t i = 0; i < objectCount; ++i) {
        // The unwrapped list has no object 1; its entry points at the array, which nobody names.
        bigEndian(i == 1 && !wrapped ? offsets[0] : offsets[i], 4);
    }
    out.insert(out.end(), 6, 0);
    out.push_back(4); // offset size
    out.push_back(1); // reference size
    bigEndian(objectCount, 8);
    bigEndian(0, 8);
    bigEndian(tableOffset, 8);
    return out;
}

} // namespace zelmar::test_support
