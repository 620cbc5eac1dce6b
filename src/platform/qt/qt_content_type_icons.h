#pragma once

// contentTypeIcon: the icon a Linux desktop shows for a kind of item, for the workspace's
// `iconForContentType`: the icon theme's, through Qt ("application-x-executable" for the
// application bundle type, "folder" for folders, "text-x-generic" for the rest), at 32 points in
// 32 and 64 pixels. Where the theme has no such icon, a plain one of the same kind is drawn: a
// rounded tile with a diamond for applications, a tabbed folder, a page with a folded corner.
// Main thread only, like Qt's icon theme.

#include "foundation/image/image.h"

#include <string_view>

namespace zelmar::platform::qt {

Image contentTypeIcon(std::string_view contentType);

} // namespace zelmar::platform::qt
