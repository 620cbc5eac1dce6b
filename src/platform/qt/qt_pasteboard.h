#pragma once

// QtPasteboard: the general pasteboard as the desktop's clipboard (QClipboard).
//
// - The clipboard holds one item of each format, so what we write is flattened for the desktop:
//   every item's URL goes into one "text/uri-list", the first text becomes "text/plain", and every
//   other type travels under its own name as a format, from the first item that has it. While the
//   clipboard still holds what we wrote, reading gives back our items unchanged.
// - What another application put there reads as one item per URL (file URLs under the file-URL
//   type; a line that is no URL is skipped), with its text and our own types added to the first
//   item.
// Main thread only; construct it after the application object.

#include "platform/system/pasteboard.h"

#include <QMimeData>
#include <QPointer>

namespace zelmar::platform::qt {

// The clipboard or drag formats that hold `items`, and the items a foreign format set holds.
QMimeData* mimeDataFromItems(std::span<const PasteboardItem> items);
std::vector<PasteboardItem> itemsFromMimeData(const QMimeData& data);

class QtPasteboard final : public Pasteboard {
public:
    void clearContents() override;
    bool setString(const std::string& text) override;
    bool writeItems(std::vector<PasteboardItem> items) override;
    std::vector<PasteboardItem> items() const override;

private:
    QPointer<const QMimeData> written_;
    std::vector<PasteboardItem> items_;
};

} // namespace zelmar::platform::qt
