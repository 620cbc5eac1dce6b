/*
 * Decides one yes-or-no answer from another application's preference domain in three steps:
 * synchronize, look the key up, check its type. The first step that fails answers false, and the
 * later ones do not run.
 */
#include "items/folder_contents/finder_sorting_preference.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

namespace {

// The Core Foundation type identifier a value of this kind has, for the log line.
unsigned long coreFoundationTypeID(PlistKind kind) {
    // Integer and real share 22 because Core Foundation has a single number type for both.
    switch (kind) {
    case PlistKind::dictionary:
        return 18;
    case PlistKind::array:
        return 19;
    case PlistKind::string:
        return 7;
    case PlistKind::integer:
    case PlistKind::real:
        return 22;
    case PlistKind::boolean:
        return 21;
    case PlistKind::date:
        return 42;
    case PlistKind::data:
        return 20;
    }
    return 0;
}

} // namespace

bool finderSortsFoldersFirst(platform::Preferences& preferences) {
    const std::shared_ptr<platform::PreferenceDomain> finder = preferences.domain("com.apple.finder");
    if (!finder || !finder->synchronize()) {
        Loggers::items.error("Could not synchronize Finder preferences for folders-first sorting");
        return false;
    }
    const std::optional<PlistValue> value = finder->copyValue("_FXSortFoldersFirst");
    if (!value) {
        Loggers::items.debug("Finder has no folders-first sorting preference");
        return false;
    }
    // Only a real Boolean counts: an integer 1 or a string such as "YES" ends here instead of
    // being converted. This check also guarantees that asBool holds a value below.
    if (!value->isBoolean()) {
        Loggers::items.error("Finder's folders-first sorting preference is not a Boolean, CF type %{public}lu",
                             coreFoundationTypeID(value->kind()));
        return false;
    }
    return *value->asBool();
}

} // namespace zelmar
