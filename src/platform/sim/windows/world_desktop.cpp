/*
 * Gives each simulated display its desktop picture and the two windows that show it, one owned by
 * the Dock and one by the window manager. A picture is a chosen file, a built-in drawing written
 * as a PNG on first need, or none; it is decoded to about the display's pixels and kept until the
 * key made from its files and the display's pixel size changes. A built-in file carries a stamp
 * beside it, so that a later start can tell whether it may be used as it stands. Methods ending in
 * Locked expect mutex_ to be held by their caller, while the spaces state has a lock of its own.
 * Changes to the settings are made under the lock and announced after it is released.
 */
#include "platform/sim/windows/world_desktop.h"

#include "platform/linux/images/linux_image_codec.h"
#include "platform/sim/dock/world_dock.h"
#include "platform/sim/system/world_appearance.h"
#include "platform/sim/windows/world_displays.h"
#include "platform/sim/world.h"
#include "platform/windows/window_server.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace zelmar::platform::sim {

namespace {

// The built-in pictures are drawn this large: enough for a blurred backdrop and a luminance sample.
constexpr int kBuiltInWidth = 640;
constexpr int kBuiltInHeight = 400;
// Larger picture files than this are not read: the display shows the default picture instead.
constexpr std::uintmax_t kLargestPictureFile = 64 * 1024 * 1024;

struct Stop {
    double at;
    std::array<double, 3> color;
};

// Splits 0xRRGGBB into channels from 0 to 255, so 0x1b1f3b becomes 27, 31, 59. They are doubles
// because the gradient and the glows are blended before anything is rounded.
std::array<double, 3> rgb(std::uint32_t value) {
    return {static_cast<double>((value >> 16) & 0xff), static_cast<double>((value >> 8) & 0xff),
            static_cast<double>(value & 0xff)};
}

// Finds the first stop at or after t and blends from the one before it. With stops at 0, 0.55 and
// 1, t = 0.775 falls between the last two with a share of 0.5. The stops must rise strictly, since
// the distance between neighbours is a divisor; a t beyond the last stop gets the last colour.
std::array<double, 3> along(const std::array<Stop, 3>& stops, double t) {
    for (std::size_t index = 1; index < stops.size(); ++index) {
        if (t <= stops[index].at) {
            const double share = (t - stops[index - 1].at) / (stops[index].at - stops[index - 1].at);
            std::array<double, 3> color{};
            for (std::size_t channel = 0; channel < 3; ++channel) {
                color[channel] = stops[index - 1].color[channel] +
                                 (stops[index].color[channel] - stops[index - 1].color[channel]) * share;
            }
            return color;
        }
    }
    return stops.back().color;
}

std::optional<Bytes> readPicture(const std::filesystem::path& path) {
    std::error_code status;
    const std::uintmax_t size = std::filesystem::file_size(path, status);
    // The error code keeps a missing file from throwing. A file of exactly the limit is still
    // read.
    if (status || size > kLargestPictureFile) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// What a picture file is, for knowing when it changed.
std::string stampOf(const std::filesystem::path& path) {
    // A missing file gives its path followed by two zeros, so a file that appears later changes
    // the stamp.
    std::error_code status;
    const auto size = std::filesystem::file_size(path, status);
    const auto written = std::filesystem::last_write_time(path, status);
    return path.string() + "|" + std::to_string(status ? 0 : size) + "|" +
           std::to_string(status ? 0 : written.time_since_epoch().count());
}

// `source` cut to the shape of `wide` × `high` about its centre, at its own pixels, and scaled down
// to `wide` × `high` when it has more. A picture smaller than the display is kept at its own size:
// the desktop windows scale it when they draw it, and a copy of a window when it is taken.
std::optional<ImageRepresentation> covering(const ImageRepresentation& source, int wide, int high) {
    // The larger of the two ratios is the one at which the source fills both sides. A 640 × 400
    // source on a 1920 × 1080 display gives max(3, 2.7) = 3, hence a crop of 640 × 360 that leaves
    // out 20 rows at the top and 20 at the bottom.
    const double scale =
        std::max(static_cast<double>(wide) / source.pixelsWide(), static_cast<double>(high) / source.pixelsHigh());
    // Rounding can reach zero for a very narrow source: one pixel wide on a 1920 × 800 display,
    // the height comes to 800 / 1920, which rounds to 0. The clamp keeps at least one pixel and
    // never reads past the source.
    const int cropWide = std::clamp(static_cast<int>(std::lround(wide / scale)), 1, source.pixelsWide());
    const int cropHigh = std::clamp(static_cast<int>(std::lround(high / scale)), 1, source.pixelsHigh());
    const int left = (source.pixelsWide() - cropWide) / 2;
    const int top = (source.pixelsHigh() - cropHigh) / 2;
    Bytes pixels;
    pixels.reserve(static_cast<std::size_t>(cropWide) * cropHigh * 4);
    for (int y = top; y < top + cropHigh; ++y) {
        const auto row = source.pixels().begin() + (static_cast<std::ptrdiff_t>(y) * source.pixelsWide() + left) * 4;
        pixels.insert(pixels.end(), row, row + static_cast<std::ptrdiff_t>(cropWide) * 4);
    }
    std::optional<ImageRepresentation> crop =
        ImageRepresentation::make(cropWide, cropHigh, Size{double(cropWide), double(cropHigh)}, std::move(pixels));
    // Only a crop larger than the display on some side is resampled; a smaller one goes back with
    // its own pixel count, which atDisplayPixelsLocked makes up for when a window is copied.
    if (!crop || (cropWide <= wide && cropHigh <= high)) {
        return crop;
    }
    return resampled(*crop, wide, high);
}

// The built-in picture, drawn a row at a time: a diagonal wash through three colours with two soft
// glows. Opaque, so its rows are the same premultiplied or not.
class DesktopPictureRows {
public:
    DesktopPictureRows(int wide, int high, bool dark)
        : wide_(wide), w_(wide), h_(high), length_(w_ * w_ + h_ * h_),
          stops_(dark ? std::array<Stop, 3>{Stop{0, rgb(0x1b1f3b)}, Stop{0.55, rgb(0x2e2a5c)}, Stop{1, rgb(0x4a254f)}}
                      : std::array<Stop, 3>{Stop{0, rgb(0x4f8ee8)}, Stop{0.55, rgb(0x8a6fe0)}, Stop{1, rgb(0xe88cb4)}}),
          glows_{Glow{w_ * 0.25, h_ * 0.3, w_ * 0.45, {255, 255, 255}, 70 / 255.0},
                 Glow{w_ * 0.8, h_ * 0.75, w_ * 0.4, {255, 210, 240}, 60 / 255.0}} {}

    // Fills one row of RGBA bytes; the row must hold four bytes for each pixel of the width. It
    // depends on nothing but y and the constructor's arguments, so rows may be drawn in whatever
    // order, which lets drawnStamp draw just a few of them.
    void draw(int y, std::span<std::uint8_t> row) const {
        std::uint8_t* out = row.data();
        const double py = y + 0.5;
        for (int x = 0; x < wide_; ++x) {
            const double px = x + 0.5;
            // Projects the pixel's centre onto the diagonal from the top left to the bottom right
            // corner, where 0 is the first corner and 1 the second. At 640 × 400 the point (320,
            // 200) gives (204800 + 80000) / 569600 = 0.5.
            std::array<double, 3> color = along(stops_, std::clamp((px * w_ + py * h_) / length_, 0.0, 1.0));
            for (const Glow& glow : glows_) {
                // Outside its radius a glow leaves the colour as it is, so only the pixels it covers
                // pay for the distance.
                const double dx = px - glow.x;
                const double dy = py - glow.y;
                const double squared = dx * dx + dy * dy;
                if (squared >= glow.radius * glow.radius) {
                    continue;
                }
                // The glow fades in a straight line from its full strength at the centre to
                // nothing at its radius: halfway out, a strength of 70 / 255 has dropped to 35 /
                // 255. The glows are laid on in order, the second over the result of the first.
                const double alpha = glow.alpha * (1 - std::sqrt(squared) / glow.radius);
                for (std::size_t channel = 0; channel < 3; ++channel) {
                    color[channel] = glow.color[channel] * alpha + color[channel] * (1 - alpha);
                }
            }
            // Adding a half before the cast rounds to the nearest value. The clamp comes first, so
            // the most that is cast is 255.5, which still becomes 255.
            for (const double channel : color) {
                *out++ = static_cast<std::uint8_t>(std::clamp(channel, 0.0, 255.0) + 0.5);
            }
            *out++ = 255;
        }
    }

private:
    struct Glow {
        double x, y, radius;
        std::array<double, 3> color;
        double alpha;
    };

    // The order of these members matters: length_ and glows_ are computed from w_ and h_ in the
    // initializer list, and members are initialized in the order they are declared.
    int wide_;
    double w_;
    double h_;
    double length_;
    std::array<Stop, 3> stops_;
    std::array<Glow, 2> glows_;
};

// What a built-in picture's file holds as far as its readers can tell: the drawing, sampled at a few
// rows so that a drawing changed in code is drawn anew, and the file's identity, size and time of
// writing, so that a file written, replaced or removed since is too. Empty for a missing or empty file.
std::string drawnStamp(const std::filesystem::path& picture, bool dark) {
    // An empty file counts as not drawn because that is what writeBuiltInPicture leaves after a
    // failed write; it gets no stamp, and a later start tries the drawing again.
    struct stat facts {};
    if (::stat(picture.c_str(), &facts) != 0 || facts.st_size == 0) {
        return {};
    }
    const DesktopPictureRows rows(kBuiltInWidth, kBuiltInHeight, dark);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(kBuiltInWidth) * 4);
    std::uint64_t digest = 14695981039346656037ULL;
    constexpr int kSampledRows = 5;
    for (int sample = 0; sample < kSampledRows; ++sample) {
        // The samples run from the first row to the last: 0, 99, 199, 299 and 399 for a height of
        // 400. A change in the drawing that touches none of these rows leaves the digest as it
        // was.
        rows.draw(sample * (kBuiltInHeight - 1) / (kSampledRows - 1), row);
        for (const std::uint8_t byte : row) {
            digest = (digest ^ byte) * 1099511628211ULL;
        }
    }
    return std::to_string(kBuiltInWidth) + "x" + std::to_string(kBuiltInHeight) + (dark ? " dark " : " light ") +
           std::to_string(digest) + " " + std::to_string(facts.st_dev) + ":" + std::to_string(facts.st_ino) + " " +
           std::to_string(facts.st_size) + " " + std::to_string(facts.st_mtim.tv_sec) + "." +
           std::to_string(facts.st_mtim.tv_nsec) + "\n";
}

// Draws a built-in picture into its file, row by row, without holding it whole; the file comes
// whole or not at all, as it may be drawn ahead while readers know its path. Read back at once by
// whoever asked for it, so written quickly rather than small. An empty file when it could not be
// written.
void writeBuiltInPicture(const std::filesystem::path& path, bool dark) {
    std::error_code status;
    std::filesystem::create_directories(path.parent_path(), status);
    std::filesystem::path drawing = path;
    // The drawing is made under a second name in the same folder, so that the rename at the end
    // replaces the picture in one step and a reader never finds half of it.
    drawing += ".drawing";
    {
        // The stream lives in a block of its own so that it is flushed and closed before the file
        // is renamed and its size and time are taken for the stamp.
        std::ofstream file(drawing, std::ios::binary | std::ios::trunc);
        const DesktopPictureRows rows(kBuiltInWidth, kBuiltInHeight, dark);
        const Expected<void, Error> written = linux_host::writeStoredPNG(
            kBuiltInWidth, kBuiltInHeight, [&](int y, std::span<std::uint8_t> row) { rows.draw(y, row); },
            [&](std::span<const std::uint8_t> bytes) {
                file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            });
        // A failed write is truncated to nothing rather than left as a broken PNG. The empty file
        // is still moved into place, and drawnStamp then refuses it.
        if (!written || !file) {
            file.close();
            std::ofstream(drawing, std::ios::binary | std::ios::trunc);
        }
    }
    std::filesystem::rename(drawing, path, status);
    // The stamp follows the file: a stamp left by an earlier drawing no longer holds for it, and one
    // not written whole holds for nothing.
    const std::string stamp = status ? std::string() : drawnStamp(path, dark);
    if (!stamp.empty()) {
        std::ofstream(drawnStampPath(path), std::ios::binary | std::ios::trunc) << stamp;
    }
}

} // namespace

// Gives nothing when the file is missing, too large or not decodable; renderLocked then turns to
// the default picture.
std::optional<ImageRepresentation> decodedPicture(const std::filesystem::path& path, int wide, int high) {
    static const linux_host::LinuxImageCodec codec;
    const std::optional<Bytes> data = readPicture(path);
    if (!data) {
        return std::nullopt;
    }
    const ImageSourceProperties properties = codec.imageSourceProperties(*data);
    if (properties.count == 0 || !properties.pixelWidth || !properties.pixelHeight) {
        return std::nullopt;
    }
    // Decoded no larger than it must be to cover the display, and never larger than it is.
    const double cover = std::min(std::max(static_cast<double>(wide) / *properties.pixelWidth,
                                           static_cast<double>(high) / *properties.pixelHeight),
                                  1.0);
    // The codec is given the longer side, which need not lie along the display's longer side. A
    // portrait picture of 3000 × 4000 on a 1920 × 1080 display has a cover of 0.64, so it is
    // decoded with a longer side of 2560, which leaves it 1920 wide; asking for 1920 would leave
    // it too narrow.
    const int longer = static_cast<int>(std::ceil(std::max(*properties.pixelWidth, *properties.pixelHeight) * cover));
    const Expected<Image, Error> image = codec.thumbnail(*data, longer);
    return image ? covering(image->representations().front(), wide, high) : std::nullopt;
}

// The leading dot hides the stamp in folder listings: "a.png" has its stamp in ".a.png.drawn" in
// the same folder.
std::filesystem::path drawnStampPath(const std::filesystem::path& picture) {
    return picture.parent_path() / ("." + picture.filename().string() + ".drawn");
}

// True only when the picture is there and its stamp matches it to the byte. A missing stamp file
// reads as an empty string, which can't equal the stamp of an existing picture.
bool isDrawnBuiltInPicture(const std::filesystem::path& picture, bool dark) {
    const std::string stamp = drawnStamp(picture, dark);
    if (stamp.empty()) {
        return false;
    }
    std::ifstream file(drawnStampPath(picture), std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return stored == stamp;
}

ImageRepresentation simDesktopPicture(int pixelsWide, int pixelsHigh, bool dark) {
    const DesktopPictureRows rows(pixelsWide, pixelsHigh, dark);
    const std::size_t rowBytes = static_cast<std::size_t>(pixelsWide) * 4;
    Bytes pixels(rowBytes * pixelsHigh);
    for (int y = 0; y < pixelsHigh; ++y) {
        rows.draw(y, std::span<std::uint8_t>(pixels.data() + rowBytes * y, rowBytes));
    }
    return *ImageRepresentation::make(pixelsWide, pixelsHigh, Size{double(pixelsWide), double(pixelsHigh)},
                                      std::move(pixels));
}

// Both paths are mapped once: every palette frame asks for the desktop picture.
WorldDesktop::WorldDesktop(World& world)
    : world_(world), defaultPicturePath_(world.hostPath(kDefaultDesktopPicturePath)),
      darkPicturePath_(world.hostPath(kDarkDesktopPicturePath)),
      defaultPictureWritten_(isDrawnBuiltInPicture(defaultPicturePath_, false)),
      darkPictureWritten_(isDrawnBuiltInPicture(darkPicturePath_, true)) {
    // With a built-in picture the file shown depends on the appearance, so a switch between light
    // and dark is announced like a change of setting.
    appearanceConnection_ = world_.appearance().appearanceChanged().connect([this] { noteChange(); });
}

WorldDesktop::~WorldDesktop() {
    // A picture being drawn ahead is finished before its folder may go; one not begun is not drawn.
    for (const auto& [appearance, drawing] : drawingAhead_) {
        std::unique_lock wait(drawing->mutex);
        // A drawing still waiting passes straight through and is marked done, which makes its job
        // return without writing if it runs later. One in progress is waited for.
        drawing->drawn.wait(wait, [&] { return drawing->state != AheadDrawing::State::drawing; });
        drawing->state = AheadDrawing::State::done;
    }
}

std::filesystem::path WorldDesktop::defaultPicturePath() const {
    return defaultPicturePath_;
}

std::filesystem::path WorldDesktop::darkPicturePath() const {
    return darkPicturePath_;
}

// The spaces state has its own mutex so that these calls don't wait behind mutex_, which may be
// held while a picture is drawn or decoded.
WorldDesktop::SpacesCall WorldDesktop::spacesCall() const {
    const std::lock_guard lock(spacesMutex_);
    return spacesCall_;
}

void WorldDesktop::setSpacesCall(SpacesCall call) {
    const std::lock_guard lock(spacesMutex_);
    spacesCall_ = call;
}

void WorldDesktop::setOnNoSpace(WindowNumber window, bool onNoSpace) {
    const std::lock_guard lock(spacesMutex_);
    if (onNoSpace) {
        windowsOnNoSpace_.insert(window);
    } else {
        windowsOnNoSpace_.erase(window);
    }
}

bool WorldDesktop::isOnNoSpace(WindowNumber window) const {
    const std::lock_guard lock(spacesMutex_);
    return windowsOnNoSpace_.contains(window);
}

// Queues the light picture, and the dark one only if the appearance is dark now. Calling it again
// is harmless: a picture already written or already queued is passed over. A picture needed before
// its job has begun is drawn by builtInPictureLocked instead.
void WorldDesktop::drawBuiltInPicturesAhead(Executor& work) {
    const std::lock_guard lock(mutex_);
    const auto drawAhead = [&](Appearance appearance, bool written) {
        if (written || drawingAhead_.contains(appearance)) {
            return;
        }
        const auto drawing = std::make_shared<AheadDrawing>();
        drawingAhead_.emplace(appearance, drawing);
        const bool dark = appearance == Appearance::dark;
        // The job holds a weak pointer and copies of the path and the flag, not this object, so it
        // may run after the WorldDesktop is gone; the pointer is then empty and nothing is drawn.
        work.post([weak = std::weak_ptr(drawing), path = dark ? darkPicturePath() : defaultPicturePath(), dark] {
            const std::shared_ptr<AheadDrawing> ahead = weak.lock();
            if (!ahead) {
                return;
            }
            {
                // The move from waiting to drawing happens under the drawing's mutex, so either
                // this job or builtInPictureLocked takes the picture, never both.
                const std::lock_guard claim(ahead->mutex);
                if (ahead->state != AheadDrawing::State::waiting) {
                    return;
                }
                ahead->state = AheadDrawing::State::drawing;
            }
            // Drawn with the mutex released, so that others can look at the state and begin to
            // wait in the meantime.
            writeBuiltInPicture(path, dark);
            {
                const std::lock_guard finish(ahead->mutex);
                ahead->state = AheadDrawing::State::done;
            }
            ahead->drawn.notify_all();
        });
    };
    drawAhead(Appearance::light, defaultPictureWritten_);
    if (world_.appearance().isDark()) {
        drawAhead(Appearance::dark, darkPictureWritten_);
    }
}

// Returns the path once the file has been dealt with, in one of three ways: it draws the picture
// when none was queued, takes over a queued drawing that hasn't begun, or waits for one in
// progress.
std::filesystem::path WorldDesktop::builtInPictureLocked(Appearance appearance) const {
    const bool dark = appearance == Appearance::dark;
    const std::filesystem::path path = dark ? darkPicturePath() : defaultPicturePath();
    bool& written = dark ? darkPictureWritten_ : defaultPictureWritten_;
    if (written) {
        return path;
    }
    // Set before the drawing, which no other caller can notice as mutex_ is held until it ends. It
    // also stays set when the drawing fails, so a failure isn't tried again at each request.
    written = true;
    const auto ahead = drawingAhead_.find(appearance);
    if (ahead == drawingAhead_.end()) {
        writeBuiltInPicture(path, dark);
        return path;
    }
    const std::shared_ptr<AheadDrawing> drawing = ahead->second;
    drawingAhead_.erase(ahead);
    std::unique_lock wait(drawing->mutex);
    if (drawing->state == AheadDrawing::State::waiting) {
        drawing->state = AheadDrawing::State::done;
        wait.unlock();
        writeBuiltInPicture(path, dark);
    } else {
        // Waiting here with mutex_ held can't deadlock, because the job takes only the drawing's
        // own mutex.
        drawing->drawn.wait(wait, [&] { return drawing->state == AheadDrawing::State::done; });
    }
    return path;
}

std::optional<std::filesystem::path> WorldDesktop::picturePathLocked(DisplayID display) const {
    if (world_.displays().find(display) == nullptr) {
        return std::nullopt;
    }
    // The system's default picture is always there, as a fallback for readers of the desktop too.
    builtInPictureLocked(Appearance::light);
    const auto found = settings_.find(display);
    // A display without an entry gets a default Setting; useBuiltInPicture goes back to that state
    // by erasing the entry.
    const Setting setting = found == settings_.end() ? Setting{} : found->second;
    switch (setting.choice) {
    case Choice::builtIn:
        return builtInPictureLocked(world_.appearance().isDark() ? Appearance::dark : Appearance::light);
    case Choice::file:
        // The path is given as it was set, whether or not the file exists. A file that can't be
        // read is dealt with in renderLocked.
        return setting.path;
    case Choice::none:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> WorldDesktop::picturePath(DisplayID display) const {
    const std::lock_guard lock(mutex_);
    return picturePathLocked(display);
}

// Counts changes when asked rather than when they happen: several changes between two calls raise
// it by one, and a switch to dark and back in between doesn't raise it at all. It follows which
// picture is shown, so a file rewritten under the same path leaves it alone.
std::uint64_t WorldDesktop::pictureRevision() const {
    const std::lock_guard lock(mutex_);
    const PathInputs now{settingsRevision_, world_.displays().revision(), world_.appearance().isDark()};
    if (!(now == revisionInputs_)) {
        revisionInputs_ = now;
        ++pictureRevision_;
    }
    return pictureRevision_;
}

void WorldDesktop::setPicture(DisplayID display, std::filesystem::path path) {
    {
        const std::lock_guard lock(mutex_);
        settings_[display] = Setting{Choice::file, std::move(path)};
        ++settingsRevision_;
    }
    // Called after the block has released mutex_, so that a listener reached from here can ask for
    // the picture without blocking on it.
    noteChange();
}

void WorldDesktop::setNoPicture(DisplayID display) {
    {
        const std::lock_guard lock(mutex_);
        settings_[display] = Setting{Choice::none, {}};
        ++settingsRevision_;
    }
    noteChange();
}

void WorldDesktop::useBuiltInPicture(DisplayID display) {
    {
        const std::lock_guard lock(mutex_);
        settings_.erase(display);
        ++settingsRevision_;
    }
    noteChange();
}

void WorldDesktop::drawPartly(DisplayID display, int copies) {
    const std::lock_guard lock(mutex_);
    // Zero or a negative number ends the partial copies; a positive one is counted down by
    // copyWindow.
    partialCopies_[display] = std::max(0, copies);
}

void WorldDesktop::noteChange() {
    world_.post(changed_);
}

// Hands out two numbers in a row the first time a display is asked for, the Dock's and then the
// wallpaper's, and the same pair from then on. With nextNumber_ at 100, the first display gets 100
// and 101 and the next one 102 and 103.
std::pair<WindowNumber, WindowNumber> WorldDesktop::numbersLocked(DisplayID display) const {
    auto found = numbers_.find(display);
    if (found == numbers_.end()) {
        found = numbers_.emplace(display, std::pair{nextNumber_, nextNumber_ + 1}).first;
        nextNumber_ += 2;
    }
    return found->second;
}

// Lists the Dock's windows before the wallpapers, the same order as windows(); the two must be
// changed together.
std::vector<WindowNumber> WorldDesktop::windowNumbers() const {
    const std::lock_guard lock(mutex_);
    std::vector<WindowNumber> numbers;
    const std::vector<SimDisplay>& displays = world_.displays().list();
    numbers.reserve(displays.size() * 2);
    if (isDockRunning()) {
        for (const SimDisplay& display : displays) {
            numbers.push_back(numbersLocked(display.id).first);
        }
    }
    for (const SimDisplay& display : displays) {
        numbers.push_back(numbersLocked(display.id).second);
    }
    return numbers;
}

bool WorldDesktop::isDockRunning() const {
    const Pid dock = world_.dock().pid();
    return dock != 0 && world_.windows().isRunning(dock);
}

std::vector<DesktopWindow> WorldDesktop::windows() const {
    const std::lock_guard lock(mutex_);
    std::vector<DesktopWindow> dockWindows;
    std::vector<DesktopWindow> wallpaperWindows;
    const double primaryHeight = world_.windows().primaryHeight();
    const Pid dock = world_.dock().pid();
    const bool dockRuns = isDockRunning();
    for (const SimDisplay& display : world_.displays().list()) {
        const auto [dockNumber, wallpaperNumber] = numbersLocked(display.id);
        // One window is filled with what both have in common, then given its number, owner and
        // title twice, first for the Dock and then for the wallpaper.
        SimWindow window;
        window.frame = windowServerRectFromAppKit(display.frame, primaryHeight);
        window.onScreen = true;
        window.level = windowLevel(WindowLevelKey::desktop);
        window.ignoresMouseEvents = true;
        if (dockRuns) {
            window.number = dockNumber;
            window.owner = dock;
            window.title = "Desktop Picture";
            dockWindows.push_back({window, display.id, "Dock", "com.apple.dock"});
        }
        window.number = wallpaperNumber;
        window.owner = kWindowManagerPid;
        window.title = "Wallpaper";
        wallpaperWindows.push_back({window, display.id, "WindowManager", std::string(kWindowManagerBundleIdentifier)});
    }
    dockWindows.insert(dockWindows.end(), wallpaperWindows.begin(), wallpaperWindows.end());
    return dockWindows;
}

std::optional<std::pair<int, int>> WorldDesktop::displayPixelsLocked(DisplayID display) const {
    const SimDisplay* shown = world_.displays().find(display);
    if (shown == nullptr) {
        return std::nullopt;
    }
    // Points times scale: 1440 × 900 at a scale of 2 is 2880 × 1800 pixels. The lower bound of 1
    // keeps a display of no size from reaching the scaling code as zero.
    return std::pair{
        std::clamp(static_cast<int>(std::lround(shown->frame.width() * shown->scale)), 1, kMaxImagePixels),
        std::clamp(static_cast<int>(std::lround(shown->frame.height() * shown->scale)), 1, kMaxImagePixels)};
}

// Brings a picture that renderLocked kept small up to the display's pixels, as a copied window
// must have them all: the built-in 640 × 400 becomes 2880 × 1800 on such a display. The size in
// points stays the same.
std::optional<Image> WorldDesktop::atDisplayPixelsLocked(DisplayID display, std::optional<Image> picture) const {
    const std::optional<std::pair<int, int>> pixels = displayPixelsLocked(display);
    if (!picture || !pixels) {
        return picture;
    }
    const ImageRepresentation& kept = picture->representations().front();
    if (kept.pixelsWide() == pixels->first && kept.pixelsHigh() == pixels->second) {
        return picture;
    }
    std::optional<ImageRepresentation> scaled = resampled(kept, pixels->first, pixels->second);
    if (!scaled) {
        return std::nullopt;
    }
    return Image(picture->size(), {scaled->withSize(picture->size())});
}

std::optional<Image> WorldDesktop::renderLocked(DisplayID display) const {
    const SimDisplay* shown = world_.displays().find(display);
    const std::optional<std::pair<int, int>> displayPixels = displayPixelsLocked(display);
    if (shown == nullptr || !displayPixels) {
        return std::nullopt;
    }
    const auto [wide, high] = *displayPixels;
    // This comes before the key is made because it may write the default picture, whose stamp is
    // part of the key; the other way round, the first key would describe a file not yet written.
    const std::optional<std::filesystem::path> path = picturePathLocked(display);
    const std::string key = (path ? stampOf(*path) : "none") + "|" + stampOf(defaultPicturePath()) + "|" +
                            std::to_string(wide) + "x" + std::to_string(high);
    if (const auto found = rendered_.find(display); found != rendered_.end() && found->second.key == key) {
        return found->second.image;
    }
    std::optional<ImageRepresentation> pixels = path ? decodedPicture(*path, wide, high) : std::nullopt;
    if (!pixels) {
        // Reached when the chosen file can't be shown and also when the display is set to no
        // picture, so both end up with the light default.
        pixels = decodedPicture(builtInPictureLocked(Appearance::light), wide, high);
    }
    if (!pixels) {
        // The last resort, when even the default can't be decoded: a single opaque black pixel
        // stretched over the display.
        pixels = ImageRepresentation::filled(1, 1, {0, 0, 0, 255});
    }
    Image image(shown->frame.size, {pixels->withSize(shown->frame.size)});
    rendered_.insert_or_assign(display, Rendered{key, image});
    return image;
}

std::optional<Image> WorldDesktop::picture(DisplayID display) const {
    const std::lock_guard lock(mutex_);
    return renderLocked(display);
}

std::optional<Image> WorldDesktop::copyWindow(WindowNumber number) {
    // windows() takes mutex_ itself, so it has to finish before the lock further down is taken.
    const std::vector<DesktopWindow> all = windows();
    const auto found = std::find_if(all.begin(), all.end(),
                                    [number](const DesktopWindow& window) { return window.window.number == number; });
    if (found == all.end()) {
        return std::nullopt;
    }
    const std::lock_guard lock(mutex_);
    std::optional<Image> image = atDisplayPixelsLocked(found->display, renderLocked(found->display));
    const auto partial = partialCopies_.find(found->display);
    // Partial copies concern the Dock's window only; copying the wallpaper neither comes out
    // partial nor uses up the count.
    if (!image || found->window.owner == kWindowManagerPid || partial == partialCopies_.end() || partial->second == 0) {
        return image;
    }
    --partialCopies_.at(found->display);
    const ImageRepresentation& whole = image->representations().front();
    Bytes pixels = whole.pixels();
    // The upper half is kept and the rest becomes transparent, alpha included. An odd height
    // rounds down: of 901 rows, 450 are kept.
    const std::size_t drawnRows = static_cast<std::size_t>(whole.pixelsHigh()) / 2;
    std::fill(pixels.begin() + static_cast<std::ptrdiff_t>(drawnRows * whole.pixelsWide() * 4), pixels.end(), 0);
    return Image(image->size(),
                 {*ImageRepresentation::make(whole.pixelsWide(), whole.pixelsHigh(), whole.size(), std::move(pixels))});
}

} // namespace zelmar::platform::sim
