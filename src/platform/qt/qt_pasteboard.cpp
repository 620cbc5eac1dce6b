/*
 * Moves pasteboard items to and from the desktop clipboard's set of formats. Writing flattens the
 * items into one QMimeData, hands it to the clipboard and keeps the items beside a pointer to that
 * object. Reading compares the clipboard's current object with that pointer: the same object gives
 * the kept items back, another one is parsed format by format, URLs first, because they decide how
 * many items there are.
 */
#include "platform/qt/qt_pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

#include <optional>

namespace zelmar::platform::qt {
namespace {

bool isURLType(std::string_view type) {
    return type == PasteboardType::fileURL || type == PasteboardType::url;
}

QByteArray toByteArray(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

// The caller receives a new object and must pass it on or delete it. Items with text a and URL 1,
// then text b and URL 2, become the text a and a list of both URLs.
QMimeData* mimeDataFromItems(std::span<const PasteboardItem> items) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const PasteboardItem& item : items) {
        for (const std::string& type : item.types()) {
            const Bytes value = *item.data(type);
            if (isURLType(type)) {
                // Parsing is strict: a value that is no valid URL is left out of the list.
                if (const QUrl url = QUrl::fromEncoded(toByteArray(value), QUrl::StrictMode); url.isValid()) {
                    urls.push_back(url);
                }
            } else if (type == PasteboardType::string) {
                if (!data->hasText()) {
                    data->setText(QString::fromUtf8(toByteArray(value)));
                }
            } else if (const QString format = QString::fromStdString(type); !data->hasFormat(format)) {
                data->setData(format, toByteArray(value));
            }
        }
    }
    // Set after the loop, since setUrls replaces the whole list and hasText above would also
    // answer true once URLs are present.
    if (!urls.isEmpty()) {
        data->setUrls(urls);
    }
    return data;
}

std::vector<PasteboardItem> itemsFromMimeData(const QMimeData& data) {
    // Every read of another application's data goes to it and waits for its answer: the formats are
    // asked once, each offered format is read at most once, and a source that answered nothing for
    // a format it offered is asked nothing more.
    const QStringList offered = data.formats();
    bool isAnswering = true;
    const auto read = [&](const QString& format) -> std::optional<QByteArray> {
        if (!isAnswering || !offered.contains(format)) {
            return std::nullopt;
        }
        QByteArray value = data.data(format);
        isAnswering = !value.isEmpty();
        return isAnswering ? std::optional(std::move(value)) : std::nullopt;
    };
    // What was read, for Qt's own parsing of URL lists and text encodings.
    QMimeData parsed;
    std::vector<PasteboardItem> items;
    if (const std::optional<QByteArray> list = read(QStringLiteral("text/uri-list"))) {
        parsed.setData(QStringLiteral("text/uri-list"), *list);
        for (const QUrl& url : parsed.urls()) {
            // A line that is no URL would be an item with an empty one.
            if (!url.isValid()) {
                continue;
            }
            PasteboardItem item;
            const QByteArray text = url.toEncoded();
            item.setString(url.isLocalFile() ? PasteboardType::fileURL : PasteboardType::url,
                           std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
            items.push_back(std::move(item));
        }
    }
    // Two names for plain text: the first that answers is used and ends the search. Without URLs
    // the text becomes an item of its own; with two URLs it joins the first.
    for (const QString& format : {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")}) {
        if (const std::optional<QByteArray> text = read(format)) {
            parsed.setData(format, *text);
            if (items.empty()) {
                items.emplace_back();
            }
            items.front().setString(PasteboardType::string, parsed.text().toStdString());
            break;
        }
    }
    // These types are carried over as raw bytes, and need a new item to hold them when neither
    // URLs nor text made one.
    for (const std::string_view type : {PasteboardType::paletteItem, PasteboardType::applicationPosition,
                                        PasteboardType::applicationBundleIdentifier}) {
        if (const std::optional<QByteArray> value =
                read(QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size())))) {
            if (items.empty()) {
                items.emplace_back();
            }
            items.front().setData(type, Bytes(value->begin(), value->end()));
        }
    }
    return items;
}

void QtPasteboard::clearContents() {
    QGuiApplication::clipboard()->clear();
    items_.clear();
}

bool QtPasteboard::setString(const std::string& text) {
    PasteboardItem item;
    item.setString(PasteboardType::string, text);
    return writeItems({std::move(item)});
}

bool QtPasteboard::writeItems(std::vector<PasteboardItem> items) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    QMimeData* data = mimeDataFromItems(items);
    clipboard->setMimeData(data);
    // setMimeData takes ownership of the data and reports no failure, so reading the clipboard
    // back tells whether it was accepted.
    if (clipboard->mimeData() != data) {
        items_.clear();
        return false;
    }
    written_ = data;
    items_ = std::move(items);
    return true;
}

std::vector<PasteboardItem> QtPasteboard::items() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr) {
        return {};
    }
    // written_ turns null when our data object is deleted, so a later object at the same address
    // is not taken for it.
    if (written_ && data == written_.data()) {
        return items_;
    }
    return itemsFromMimeData(*data);
}

} // namespace zelmar::platform::qt
