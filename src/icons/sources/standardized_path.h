#pragma once

// The standardized path: the form in which every path enters icon keys, path sets and provider
// calls: the path of the standardized file URL ("." and ".." resolved), a directory's without its
// trailing slash.

#include "foundation/url.h"

#include <string>

namespace zelmar {

// Of the file URL made from `path`, directory-ness inferred from the path.
std::string standardizedPath(const std::string& path);
std::string standardizedPath(const Url& url);

} // namespace zelmar
