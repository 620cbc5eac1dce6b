// What a drag or the clipboard hands over from another application: its formats, read into
// pasteboard items, and the palette-item payload among them. The input is parts (fuzz_files.h),
// one per offered format: the part's name is the format, its bytes what the source answers for it;
// an empty part is a format the source offers but answers nothing for. Besides "never crash", it
// checks that:
// - the formats are asked once, each offered format is read at most once, and nothing is read
//   after an empty answer;
// - the items hold only the types we read, URLs one per item and everything else on the first;
// - items read, written for the desktop and read again come back the same, and once more the same;
// - a palette-item payload that decodes writes JSON that decodes to the same payload.
//
// With ZELMAR_DRAG_PASTEBOARD_SEEDS set to a folder, it writes its seeds there and ends: the
// formats the program's own drags write, and those of a file manager's drag of files, answered and
// unanswered (fuzz/corpus/drag_pasteboard holds them).

#include "fuzz_files.h"

#include "dragdrop/session/zelmar_pasteboard.h"
#include "platform/qt/qt_pasteboard.h"

#include <QMimeData>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace zelmar;
using fuzz::require;
using platform::PasteboardItem;
using platform::PasteboardType;

// A source that answers what the input says, and counts what it is asked.
class ForeignMimeData final : public QMimeData {
public:
    void offer(const QString& format, QByteArray value) {
        if (!answers_.contains(format)) {
            offered_.push_back(format);
        }
        answers_.insert_or_assign(format, std::move(value));
    }

    QStringList formats() const override {
        ++formatQueries;
        return offered_;
    }

    mutable int formatQueries = 0;
    mutable std::map<QString, int> reads;
    mutable bool readAfterNothing = false;

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override {
        readAfterNothing = readAfterNothing || answeredNothing_;
        ++reads[format];
        const auto found = answers_.find(format);
        if (found == answers_.end()) {
            return {};
        }
        answeredNothing_ = found->second.isEmpty();
        return found->second;
    }

private:
    QStringList offered_;
    std::map<QString, QByteArray> answers_;
    mutable bool answeredNothing_ = false;
};

void checkItems(const std::vector<PasteboardItem>& items) {
    static const std::set<std::string, std::less<>> kReadTypes{
        std::string(PasteboardType::fileURL),
        std::string(PasteboardType::url),
        std::string(PasteboardType::string),
        std::string(PasteboardType::paletteItem),
        std::string(PasteboardType::applicationPosition),
        std::string(PasteboardType::applicationBundleIdentifier)};
    for (std::size_t index = 0; index < items.size(); ++index) {
        const PasteboardItem& item = items[index];
        const std::vector<std::string> types = item.types();
        require(!types.empty());
        std::size_t urls = 0;
        for (const std::string& type : types) {
            require(kReadTypes.contains(type));
            const bool isURL = type == PasteboardType::fileURL || type == PasteboardType::url;
            urls += isURL ? 1 : 0;
            require(isURL || index == 0);
        }
        require(urls <= 1);
        require(urls == 1 || items.size() == 1);
    }
    (void)platform::readFileURLs(items, true);
    (void)platform::readFileURLs(items, false);
}

void checkPayload(std::string_view json) {
    const Expected<PaletteItemDragPayload, Error> payload = PaletteItemDragPayload::fromJson(json);
    if (payload) {
        require(PaletteItemDragPayload::fromJson(payload->json()) == *payload);
    }
}

std::vector<PasteboardItem> readAgain(const std::vector<PasteboardItem>& items) {
    const std::unique_ptr<QMimeData> written(platform::qt::mimeDataFromItems(items));
    return platform::qt::itemsFromMimeData(*written);
}

// The seeds: what the program's own drags put on the desktop's drag, and a file manager's files.
void writeSeeds(const std::filesystem::path& folder) {
    const Uuid palette = *Uuid::fromString("5A1C7E02-3B4D-4F6A-8C9E-0D1F2A3B4C5D");
    const auto pinned = [](const char* id, PaletteItemKind kind) {
        return PaletteItem::makeBareItem(*Uuid::fromString(id), kind);
    };
    PaletteItem mail = pinned("0B6F3C1A-2D4E-4A5B-9C8D-7E6F5A4B3C2D", PaletteItemKind::app);
    mail.applicationCustomizationIdentifier = ApplicationCustomizationIdentifier::bundleIdentifier("com.apple.mail");
    const PaletteItem work = pinned("9F8E7D6C-5B4A-4392-8170-6F5E4D3C2B1A", PaletteItemKind::folder);
    const PaletteItem notes = pinned("1A2B3C4D-5E6F-4708-9A1B-2C3D4E5F6A7B", PaletteItemKind::file);
    const PaletteItem divider = PaletteItem::makeDivider(*Uuid::fromString("C0FFEE00-1234-4567-89AB-CDEF01234567"));
    std::map<std::string, std::vector<PasteboardItem>> seeds;
    seeds["palette-folder"] = {makePaletteItemPasteboardItem(
        work, Url::fileURL("/Users/me/Work", DirectoryHint::isDirectory), palette, std::nullopt)};
    seeds["palette-file-odd-name"] = {makePaletteItemPasteboardItem(
        notes, Url::fileURL("/Users/me/Notes 100% #1 ü.txt", DirectoryHint::notDirectory), palette, std::nullopt)};
    seeds["palette-application"] = {makePaletteItemPasteboardItem(
        mail, Url::fileURL("/Applications/Mail.app", DirectoryHint::isDirectory), palette, std::nullopt)};
    seeds["palette-divider"] = {makeDividerPasteboardItem(divider, palette)};
    seeds["application-position"] = {makeApplicationPositionPasteboardItem("com.apple.Safari")};
    seeds["application-bundle-identifier"] = {makeBundleIdentifierPasteboardItem("org.example.Editor")};
    PasteboardItem text;
    (void)text.setString(PasteboardType::string, "Work");
    seeds["text"] = {text};

    std::map<std::string, std::unique_ptr<QMimeData>> written;
    for (const auto& [name, items] : seeds) {
        written[name].reset(platform::qt::mimeDataFromItems(items));
    }
    auto files = std::make_unique<QMimeData>();
    files->setUrls({QUrl::fromLocalFile("/home/me/Documents/report.pdf"), QUrl::fromLocalFile("/home/me/Pictures"),
                    QUrl("https://example.org/a%20page?q=1")});
    files->setText("/home/me/Documents/report.pdf\n/home/me/Pictures");
    files->setData("x-special/gnome-copied-files", "copy\nfile:///home/me/Documents/report.pdf");
    written["file-manager-files"] = std::move(files);

    std::filesystem::create_directories(folder);
    for (const auto& [name, data] : written) {
        std::ofstream seed(folder / name, std::ios::binary);
        // A part runs to the line feed before the next part's line, the last one to the end.
        const char* separator = "";
        for (const QString& format : data->formats()) {
            const QByteArray value = data->data(format);
            seed << separator << "=== " << format.toStdString() << '\n';
            seed.write(value.constData(), value.size());
            separator = "\n";
        }
    }
    // A file manager that ended after offering its formats: the list answers nothing, and nothing
    // after it is asked.
    std::ofstream(folder / "file-manager-gone", std::ios::binary)
        << "=== text/uri-list\n=== text/plain\n/home/me/Documents/report.pdf";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLogSink(std::make_shared<fuzz::DiscardingLogSink>(LogLevel::error));
    if (const char* seeds = std::getenv("ZELMAR_DRAG_PASTEBOARD_SEEDS")) {
        writeSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ForeignMimeData source;
    for (const fuzz::Part& part : fuzz::parts(std::span(data, size))) {
        const std::span<const std::uint8_t> bytes = part.bytes;
        source.offer(QString::fromStdString(part.name),
                     QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        if (part.name == PasteboardType::paletteItem) {
            checkPayload(fuzz::text(bytes));
        }
    }

    const std::vector<PasteboardItem> items = platform::qt::itemsFromMimeData(source);
    require(source.formatQueries == 1);
    for (const auto& [format, count] : source.reads) {
        require(count == 1);
    }
    require(!source.readAfterNothing);
    checkItems(items);
    if (!items.empty()) {
        if (const std::optional<Bytes> payload = items.front().data(PasteboardType::paletteItem)) {
            checkPayload(fuzz::text(*payload));
        }
    }

    const std::vector<PasteboardItem> again = readAgain(items);
    require(again == items);
    require(readAgain(again) == again);
    return 0;
}
