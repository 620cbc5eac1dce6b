#pragma once

// Whether the Finder sorts folders before files: its "_FXSortFoldersFirst" preference in the
// "com.apple.finder" domain. Folder-contents popups follow it. Any doubt reads as false, with a
// line saying which: the domain could not be synchronized, the key is absent, or it holds another
// kind of value than a Boolean. Any thread.

#include "platform/system/preferences.h"

namespace zelmar {

bool finderSortsFoldersFirst(platform::Preferences& preferences);

} // namespace zelmar
