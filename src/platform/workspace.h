#pragma once

// Workspace: what the system's workspace does for files and URLs: opening them with their
// applications (files, "shortcuts:" and other registered schemes), and the icon the system shows
// for a file or volume.
//
// - `open` is main-thread only and answers whether the system accepted the URL; what then opens
//   it is the system's business.
// - `iconForFile` is safe from any thread and always answers an image (a generic one when the file
//   has none of its own). The image is shared: copy it before changing it.

#include "foundation/image/image.h"
#include "foundation/url.h"

#include <string>

namespace zelmar::platform {

class Workspace {
public:
    virtual ~Workspace() = default;

    virtual bool open(const Url& url) = 0;
    virtual Image iconForFile(const std::string& path) const = 0;
};

} // namespace zelmar::platform
