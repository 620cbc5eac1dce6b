#include "app/app_version.h"

namespace zelmar::app {

std::string versionLine() {
    return std::string("ZelmarVek ") + kShortVersion + " (" + kBuild + ")";
}

} // namespace zelmar::app
