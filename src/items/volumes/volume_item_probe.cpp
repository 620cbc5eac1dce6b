/*
 * Binds the probe's three operations to the functions that query the volumes service. Each closure
 * captures what it needs by value, so none refers back to the `services` parameter of `standard`.
 */
#include "items/volumes/volume_item_probe.h"

namespace zelmar {

std::vector<Url> mountedVolumeURLs(const platform::Volumes& volumes) {
    return volumes.mountedVolumeURLs();
}

VolumeItemProbe VolumeItemProbe::standard(VolumeCaptureServices services) {
    VolumeItemProbe probe;
    probe.reference = [volumes = services.volumes](const Url& url) { return inspectVolume(url, *volumes); };
    probe.mountedURLs = [volumes = services.volumes] { return mountedVolumeURLs(*volumes); };
    probe.capture = [services](const Url& url, VolumeReference reference) {
        return captureMountedVolume(url, std::move(reference), services);
    };
    return probe;
}

} // namespace zelmar
