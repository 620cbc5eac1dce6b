#pragma once

// Pasteboard: the general pasteboard, and the items that it and drag sessions carry.
//
// - A PasteboardItem holds one value per type, in the order the types were first written; writing a
//   type again replaces its value in place. A write can be refused (the host's item gate says no):
//   the item then keeps what it had and the write answers false.
// - Strings are UTF-8. A file URL is written as its absolute string under `PasteboardType::fileURL`.
// - The general pasteboard holds a list of items. `clearContents` empties it; `setString` then puts
//   the text there as one item and answers false when the system refused it (the pasteboard is then
//   left empty); `writeItems` does the same for whole items. `string` reads the text of the first
//   item holding text.
// - `readFileURLs` reads one URL per item that holds one, in item order: only file URLs, or with
//   `fileURLsOnly` false any URL. Text that is no valid URL is skipped.
// Main thread only.

#include "foundation/bytes.h"
#include "foundation/url.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelmar::platform {

struct PasteboardType {
    static constexpr std::string_view string = "public.utf8-plain-text";
    static constexpr std::string_view fileURL = "public.file-url";
    static constexpr std::string_view url = "public.url";
    // The system's own types: which palette item is dragged, an application's position, and the
    // bundle identifier that an application list takes.
    static constexpr std::string_view paletteItem = "co.orvento.zelmar.palette-item";
    static constexpr std::string_view applicationPosition = "co.orvento.zelmar.application-position";
    static constexpr std::string_view applicationBundleIdentifier = "co.orvento.zelmar.application-bundle-identifier";
};

class PasteboardItem {
public:
    enum class Write { string, data };
    // Asked before each write; false refuses it.
    using WriteGate = std::function<bool(Write write, std::string_view type)>;

    PasteboardItem() = default;
    explicit PasteboardItem(WriteGate gate) : gate_(std::move(gate)) {}

    bool setString(std::string_view type, std::string_view text);
    bool setData(std::string_view type, Bytes data);

    std::vector<std::string> types() const;
    bool hasType(std::string_view type) const;
    std::optional<Bytes> data(std::string_view type) const;
    std::optional<std::string> string(std::string_view type) const;

    // Equal contents: the same types in the same order with the same values.
    bool operator==(const PasteboardItem& other) const { return entries_ == other.entries_; }

private:
    bool write(Write write, std::string_view type, Bytes data);

    std::vector<std::pair<std::string, Bytes>> entries_;
    WriteGate gate_;
};

// The types of all items, each once, in the order first met.
std::vector<std::string> pasteboardTypes(std::span<const PasteboardItem> items);
std::vector<Url> readFileURLs(std::span<const PasteboardItem> items, bool fileURLsOnly);

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    virtual void clearContents() = 0;
    virtual bool setString(const std::string& text) = 0;

    // An empty item whose writes the host may refuse.
    virtual PasteboardItem makeItem() const { return {}; }
    virtual bool writeItems(std::vector<PasteboardItem> items) = 0;
    virtual std::vector<PasteboardItem> items() const = 0;

    std::optional<std::string> string() const;
    std::vector<std::string> types() const { return pasteboardTypes(items()); }
    std::vector<Url> readFileURLs(bool fileURLsOnly) const { return platform::readFileURLs(items(), fileURLsOnly); }
};

} // namespace zelmar::platform
