#pragma once

// CommandMPassthroughSheet: the sheet of the applications that receive Command-M and
// Command-Option-M themselves instead of the program's minimizing. The built-in passthrough
// applications are listed first and cannot be removed. It edits the list through its binding
// (the stored global settings). Main thread only.

#include "editor/sheets/application_list_sheet.h"

namespace zelmar::editor {

class CommandMPassthroughSheet final : public ApplicationListSheet {
public:
    CommandMPassthroughSheet(BundleIdentifierListBinding binding, ApplicationListServices services,
                             std::function<void()> openHelp, QWidget* parent);
};

} // namespace zelmar::editor
