#pragma once

// FontDatabasePreload: fills Qt's font database on a thread of its own while the main thread goes
// on with the start (the settings load above all). Filling it is most of what the first text
// measurement costs: fontconfig reads its configuration and the font caches, and Qt lists every
// font. Done here it overlaps the start instead of holding up the first palette.
//
// - The work starts on construction, in two steps: `choose` (which fonts the database is to list)
//   and `fill`. Construct it after the QGuiApplication, whose platform font database it fills, and
//   after the program's signals are held, so that its thread never takes them.
// - Qt's font database functions lock the database: a font used on the main thread while the
//   fill runs waits for the filled database rather than filling it a second time. A font used
//   before the choice is made would fill the database from every installed font instead:
//   `waitUntilChosen` waits for the choice (not the fill), and the program calls it before its
//   first text.
// - `finish` waits for the work and joins its thread; the program finishes it once at rest, so
//   that no thread of it outlives the start. Destroying it finishes it too. Main thread only.
// - `Work` replaces what a step does (tests); by default `chooseDrawnFonts` and `fillFontDatabase`.

#include "platform/linux/text/drawn_fonts.h"

#include <filesystem>
#include <functional>
#include <future>
#include <thread>

namespace zelmar::app {

class FontDatabasePreload {
public:
    using Work = std::function<void()>;

    explicit FontDatabasePreload(Work choose = chooseDrawnFonts, Work fill = fillFontDatabase);
    ~FontDatabasePreload();
    FontDatabasePreload(const FontDatabasePreload&) = delete;
    FontDatabasePreload& operator=(const FontDatabasePreload&) = delete;

    void waitUntilChosen();
    void finish();

    // Shows the text engine only the fonts `drawnFonts` names, and those its text falls back to;
    // the choice is kept in `keptChoiceFile` across starts.
    static void chooseDrawnFonts();
    // "drawn-fonts" in the program's cache folder; none where the environment names no home.
    static std::filesystem::path keptChoiceFile();
    // Fills the application's font database, as its first use would.
    static void fillFontDatabase();
    // The fonts the program sets its text in.
    static platform::linux_host::DrawnFonts drawnFonts();

private:
    std::promise<void> chosen_;
    std::future<void> chosenFuture_;
    std::thread thread_;
};

} // namespace zelmar::app
