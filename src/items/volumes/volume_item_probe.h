#pragma once

// VolumeItemProbe: the three replaceable operations through which item resolution and the volume
// access mounter look at volumes: read the reference of a mounted volume, list the mounted
// volumes, and capture a mounted volume into a reference. Every operation may be called from any
// thread. `standard` is made of inspectVolume, mountedVolumeURLs and captureMountedVolume.

#include "foundation/url.h"
#include "items/volumes/volume_capture.h"
#include "model/items/volume_reference.h"
#include "platform/files/volumes.h"

#include <functional>
#include <optional>
#include <vector>

namespace zelmar {

struct VolumeItemProbe {
    std::function<std::optional<VolumeReference>(const Url&)> reference;
    std::function<std::vector<Url>()> mountedURLs;
    std::function<VolumeReference(const Url&, VolumeReference)> capture;

    static VolumeItemProbe standard(VolumeCaptureServices services);
};

// Every mounted volume's root, hidden ones included; empty when the system gives none.
std::vector<Url> mountedVolumeURLs(const platform::Volumes& volumes);

} // namespace zelmar
