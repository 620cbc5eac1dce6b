#pragma once

// VolumeReference: what a "volume" palette item keeps of its volume, to recognise it when it is
// mounted (UUID, remount URL), to mount it again (mount bookmark, remount URL) and to show it
// while it is away (name, icon). A plain value; equality compares all six fields.
//
// Stored form: "name" always, each other key only when present, in field order. Reading is
// strict: "name" is required, and any present key of the wrong kind makes the whole reference
// unreadable (the palette item holding it then goes without it). Unknown keys are ignored.

#include <optional>
#include <string>

#include "foundation/bytes.h"
#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"

namespace zelmar {

struct VolumeReference {
    // The volume's display name.
    std::string name;
    // The volume's UUID text as the file system reports it.
    std::optional<std::string> uuid = std::nullopt;
    // Absolute text of the URL the volume mounts from again (network shares).
    std::optional<std::string> remountURLString = std::nullopt;
    // A bookmark to the mounted volume's root.
    std::optional<Bytes> mountBookmark = std::nullopt;
    std::optional<Bytes> iconData = std::nullopt;
    // Whether the volume holds the root file system.
    std::optional<bool> isStartupDisk = std::nullopt;

    // Whether `other` (usually just read from a mounted volume) is the volume this saved reference
    // stands for. A parseable remount URL of the receiver decides alone, by URL equality; otherwise
    // both UUIDs must be present and equal. Not symmetric: the receiver picks the rule.
    bool identifiesSameVolume(const VolumeReference& other) const;

    static VolumeReference decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const VolumeReference&) const = default;
};

} // namespace zelmar
