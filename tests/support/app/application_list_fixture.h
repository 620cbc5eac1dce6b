#pragma once

// The Apps tab's list of excluded running applications, opened through the composition (see
// editor_tab_fixture.h) for a palette that shows running applications unless told, and shown on
// screen, as the list is while the user works with it.

#include "support/app/editor_tab_fixture.h"

#include "editor/lists/application_bundle_identifier_list_editor.h"
#include "editor/sections/apps/apps_tab.h"

#include <string>
#include <vector>

namespace zelmar::app {

class ApplicationListTest : public EditorTabTest {
protected:
    editor::ApplicationBundleIdentifierListEditor* openExclusionList(std::vector<std::string> excluded = {},
                                                                     bool includesRunningApps = true) {
        PaletteConfiguration configuration = PaletteConfiguration::makeNew("Apps", record);
        configuration.setIncludesRunningApplications(includesRunningApps);
        configuration.runningApplicationFilterMode = RunningApplicationFilterMode::exclude;
        configuration.excludedRunningApplicationBundleIdentifiers = std::move(excluded);
        auto* tab = openTab<editor::AppsTab>(configuration, editor::PalettesEditorTab::apps);
        if (!tab) {
            return nullptr;
        }
        editorWindow()->content()->show();
        settle();
        return tab->filterList();
    }
};

} // namespace zelmar::app
