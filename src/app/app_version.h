#pragma once

#include <string>

// The version and build the programs report; kept in one place so logs and the About view agree.
namespace zelmar::app {

inline constexpr const char* kShortVersion = "1.0";
inline constexpr const char* kBuild = "1";

std::string versionLine();

} // namespace zelmar::app
