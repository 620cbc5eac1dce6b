/*
 * Keeps the last picture of one screen and decides for each request whether to hand it out, wait
 * for the running capture or start a new one. loadDesktopImage makes that choice and spawns
 * capture, which writes the picture, its date and its URL back into the object for the waiting
 * callers to read. There are no locks: the state relies on being touched on the main thread only.
 */
#include "palette/wallpaper/desktop_picture/solvane.h"

#include "foundation/logging/loggers.h"

namespace zelmar {

std::shared_ptr<Solvane> Solvane::create(platform::ScreenInfo screen,
                                         std::shared_ptr<const DesktopPictureEnvironment> environment) {
    return std::shared_ptr<Solvane>(new Solvane(std::move(screen), std::move(environment)));
}

// The starting date does not make anything fresh, since hasCurrentDesktopImage also asks for a
// picture and there is none yet.
Solvane::Solvane(platform::ScreenInfo screen, std::shared_ptr<const DesktopPictureEnvironment> environment)
    : screen_(std::move(screen)), environment_(std::move(environment)),
      desktopImageDate_(environment_->clock->continuousNow()),
      capture_(std::make_shared<DesktopScreenCapture>(environment_)) {}

std::optional<Url> Solvane::workspaceDesktopImageURL() const {
    return screen_.displayID ? environment_->workspace->desktopImageURL(*screen_.displayID) : std::nullopt;
}

const std::optional<Url>& Solvane::desktopImageURL() {
    // The outer optional is empty until the URL is first needed; an empty inner one means the
    // workspace named no file, and that answer is kept too.
    if (!desktopImageURL_) {
        desktopImageURL_ = workspaceDesktopImageURL();
    }
    return *desktopImageURL_;
}

bool Solvane::hasCurrentDesktopImage() {
    const std::optional<Url> current = workspaceDesktopImageURL();
    // `current` is tested first because two missing URLs would compare equal.
    return current && desktopImageURL() == current && desktopImage_;
}

Task<std::optional<Image>> Solvane::loadDesktopImage(std::shared_ptr<Solvane> solvane, bool forceRefresh) {
    // A clock that went back gives a negative age: the picture's age is then unknown, so it is
    // captured again rather than kept young for as long as the jump lasts.
    const Duration age = solvane->environment_->clock->continuousNow() - solvane->desktopImageDate_;
    // A picture 59 seconds old is reused, one of exactly 60 seconds is not.
    if (!forceRefresh && solvane->hasCurrentDesktopImage() && age >= Duration::zero() && age < kMaximumImageAge) {
        co_return solvane->desktopImage_;
    }
    // A forced request joins the running capture as well. Nothing suspends between this test and
    // the assignment of `imageTask_` below, which is what keeps captures to one at a time.
    if (solvane->imageTask_) {
        Loggers::solvaneCapture.debug(
            "Awaiting the already-in-flight task to get the desktop picture for screen %{public}s",
            solvane->screen_.localizedName);
        const TaskHandle<void> inFlight = *solvane->imageTask_;
        co_await inFlight;
        co_return solvane->desktopImage_;
    }
    const SolvaneScreenInfo info = SolvaneScreenInfo::describe(solvane->screen_, *solvane->environment_->screens,
                                                               *solvane->environment_->workspace);
    // The URL is read before the capture starts, so if the desktop picture changes meanwhile, the
    // stored URL no longer matches and the next request captures again.
    const TaskHandle<void> task =
        spawn(*solvane->environment_->main, capture(solvane, info, solvane->workspaceDesktopImageURL()));
    solvane->imageTask_ = task;
    try {
        co_await task;
    } catch (const CancellationError&) {
        // Without this reset, later requests would keep waiting on the dropped task.
        solvane->imageTask_.reset();
        throw;
    }
    solvane->imageTask_.reset();
    co_return solvane->desktopImage_;
}

Task<void> Solvane::capture(std::shared_ptr<Solvane> solvane, SolvaneScreenInfo info, std::optional<Url> url) {
    std::optional<Image> picture = co_await DesktopScreenCapture::captureDesktopImage(
        solvane->capture_, std::move(info), solvane->imageWidth_, solvane->desktopWindowCopyRetries_,
        solvane->verifyDesktopWindowCopy_);
    // After a failure the old URL and date stay, but the emptied `desktopImage_` alone rules out
    // reuse.
    if (picture) {
        solvane->desktopImageURL_ = std::move(url);
        solvane->desktopImageDate_ = solvane->environment_->clock->continuousNow();
    }
    solvane->desktopImage_ = std::move(picture);
}

Task<std::optional<ImageRepresentation>> Solvane::loadDesktopCGImage(std::shared_ptr<Solvane> solvane,
                                                                     bool forceRefresh) {
    const std::optional<Image> picture = co_await loadDesktopImage(std::move(solvane), forceRefresh);
    co_return picture ? largestRepresentation(*picture) : std::nullopt;
}

} // namespace zelmar
