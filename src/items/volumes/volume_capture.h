#pragma once

// Filling a VolumeReference from a mounted volume. Plain functions of their arguments, safe from
// any thread; none of them fails to its caller: each yields the best reference it can and logs what
// went wrong.
//
// - `inspectVolume`: the reference of the volume whose root the URL is (name, UUID, remount URL,
//   startup-disk flag), or nothing when the URL is not a volume root or cannot be inspected.
// - `captureMountedVolume`: the reference with a fresh mount bookmark (without implicit security
//   scope, remount URL recorded) and its icon brought up to date; a bookmark that cannot be made
//   keeps the previous one.
// - `retainVolumeIcon`: the icon is the volume's own ".VolumeIcon.icns" when that is a valid image;
//   without one the system's icon is used silently (and kept as it was when there is none); an
//   unreadable or invalid icon file, or one on a file system that did not answer within the read
//   deadline, is logged and keeps the previous icon, or the system's icon when there was none.
// - `systemVolumeIconData`: the system's icon for the volume as LZW-compressed TIFF.

#include "foundation/bytes.h"
#include "foundation/url.h"
#include "model/items/volume_reference.h"
#include "platform/apps/workspace.h"
#include "platform/files/bookmarks.h"
#include "platform/files/file_system.h"
#include "platform/files/volumes.h"
#include "platform/system/image_codec.h"

#include <memory>
#include <optional>

namespace zelmar {

struct VolumeCaptureServices {
    std::shared_ptr<platform::Volumes> volumes;
    std::shared_ptr<platform::Bookmarks> bookmarks;
    std::shared_ptr<platform::Workspace> workspace;
    std::shared_ptr<platform::ImageCodec> codec;
    std::shared_ptr<const platform::FileSystem> fileSystem;
};

std::optional<VolumeReference> inspectVolume(const Url& url, const platform::Volumes& volumes);
VolumeReference captureMountedVolume(const Url& url, VolumeReference reference, const VolumeCaptureServices& services);
void retainVolumeIcon(const Url& url, VolumeReference& reference, const VolumeCaptureServices& services);
std::optional<Bytes> systemVolumeIconData(const Url& url, const platform::Workspace& workspace,
                                          const platform::ImageCodec& codec);

} // namespace zelmar
