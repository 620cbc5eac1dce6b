/*
 * Hands the general list sheet its texts and the built-in set from the global settings, while the
 * caller's binding decides where edits go.
 */
#include "editor/sheets/command_m_passthrough_sheet.h"

#include "model/palettes/global_settings.h"

#include <utility>

namespace zelmar::editor {

// `QObject::tr` is static, so it can run before the base is constructed; the texts belong to
// QObject's translation context.
CommandMPassthroughSheet::CommandMPassthroughSheet(BundleIdentifierListBinding binding,
                                                   ApplicationListServices services, std::function<void()> openHelp,
                                                   QWidget* parent)
    : ApplicationListSheet({QObject::tr("Command-M Passthrough"),
                            QObject::tr("Apps in this list receive Command-M and Command-Option-M directly. Built-in "
                                        "entries cannot be removed.")},
                           std::move(binding), GlobalSettings::builtInCommandMPassthroughApps(), std::move(services),
                           std::move(openHelp), parent) {}

} // namespace zelmar::editor
