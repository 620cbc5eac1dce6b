#pragma once

// The QuickLook requests of folder icons: icon-mode thumbnails of the icon alone, at scale 1 and at
// the exact pixel size asked for, so that nothing needs resampling afterwards.
//
// `generateThumbnail` awaits one thumbnail: the bitmap, or the error QuickLook answered. Cancelling
// the awaiting task cancels the QuickLook request, which then ends with QuickLook's
// request-cancelled error unless its bitmap was already finished. Resumes the caller on its own
// executor, whichever thread QuickLook completes on.

#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "platform/system/quick_look.h"

#include <cstdint>
#include <memory>

namespace zelmar {

platform::ThumbnailRequest folderIconThumbnailRequest(const Url& url, std::int64_t pixelDimension);

Task<Expected<ImageRepresentation, Error>> generateThumbnail(std::shared_ptr<platform::QuickLook> quickLook,
                                                             platform::ThumbnailRequest request);

} // namespace zelmar
