#pragma once

// FilePanels: the open panel (choose files or folders) and the save panel (name a new file).
//
// - `begin…` shows the panel and returns at once with a handle; showing can fail. The completion
//   runs exactly once, on the main thread and never inside `begin…`: `kModalResponseOK` with the
//   chosen URLs, or `kModalResponseCancel` with none (also after `cancel`).
// - Allowed content types are uniform type identifiers (`contentTypeExtension` knows the ones we
//   know). Application bundles are folders to the file system, so choosing applications means
//   choosing directories; several may be chosen when the options allow it.
// - A panel with an identifier remembers its last folder and view under that identifier.
// Main thread only.

#include "platform/ui/alerts.h"

#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/geometry.h"
#include "foundation/url.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmar::platform {

inline constexpr ModalResponse kModalResponseOK = 1;
inline constexpr ModalResponse kModalResponseCancel = 0;

struct ContentType {
    static constexpr std::string_view item = "public.item";
    static constexpr std::string_view folder = "public.folder";
    static constexpr std::string_view applicationBundle = "com.apple.application-bundle";
    static constexpr std::string_view png = "public.png";
    static constexpr std::string_view icns = "com.apple.icns";
    static constexpr std::string_view iconComposerIcon = "com.apple.iconcomposer.icon";
    static constexpr std::string_view palettes = "co.orvento.zelmarvek.palettes";
};

// The file-name extension of a content type ("" for a folder or any item); nothing when unknown.
std::optional<std::string_view> contentTypeExtension(std::string_view type);

struct OpenPanelOptions {
    std::string title;
    std::string prompt;
    std::string message;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
    // Empty: any item.
    std::vector<std::string> allowedContentTypes;
    std::optional<Url> directoryURL;
    // The window level it shows at; nothing: the standard one.
    std::optional<int> level;
    // The screen frame (AppKit space) the panel is centred on; nothing: where the platform likes.
    std::optional<Rect> centeredOn;
    std::string identifier;

    bool operator==(const OpenPanelOptions&) const = default;
};

struct SavePanelOptions {
    std::string title;
    std::string prompt;
    std::string message;
    std::string nameFieldStringValue;
    std::vector<std::string> allowedContentTypes;
    bool isExtensionHidden = false;
    bool canCreateDirectories = true;
    std::optional<Url> directoryURL;
    std::string identifier;

    bool operator==(const SavePanelOptions&) const = default;
};

struct FilePanelResult {
    ModalResponse response = kModalResponseCancel;
    std::vector<Url> urls;

    bool operator==(const FilePanelResult&) const = default;
};

using FilePanelCompletion = std::function<void(FilePanelResult)>;

class FilePanel {
public:
    virtual ~FilePanel() = default;

    // Ends the panel as if the user cancelled; nothing once it has ended.
    virtual void cancel() = 0;
    virtual bool isOpen() const = 0;
};

class FilePanels {
public:
    virtual ~FilePanels() = default;

    virtual Expected<std::shared_ptr<FilePanel>, Error> beginOpenPanel(OpenPanelOptions options,
                                                                       FilePanelCompletion completion) = 0;
    virtual Expected<std::shared_ptr<FilePanel>, Error> beginSavePanel(SavePanelOptions options,
                                                                       FilePanelCompletion completion) = 0;
};

} // namespace zelmar::platform
