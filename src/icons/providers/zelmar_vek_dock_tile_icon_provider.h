#pragma once

// ZelmarVekDockTileIconProvider: the live Dock tile, in place of the ordinary icon, of every
// application that declares a Dock-tile plug-in. For each application (keyed by its standardized
// bundle path, symbolic links not resolved) it runs at most one rendering session, keeps the latest
// tile until the tile is discarded, and announces `application` of the key when the icon changed.
// An application whose session ends without a tile is marked failed and not tried again until it
// is discarded; one whose session ends after a tile keeps serving that tile.
//
// The plug-in lookup reads the bundle's information property list; its answer is kept per bundle
// while the bundle's folder and Info.plist keep their modification dates, so that the many requests
// for applications without a plug-in do not each parse a file on the main thread. Those dates are
// read through the file system facility and the lookup within its read deadline, so that an
// application on a file system that hangs gets no tile (its ordinary icon) once the deadline passed.
// Each such read hands the call to another thread and waits for it, and a start asks for every
// item's icon several times in a few turns, so an answer whose dates were read less than
// `kPlugInAnswerCheckedFor` ago on `clock` is served without reading them again: a bundle that
// gains or loses its plug-in is seen that much later at most.
//
// Main thread only. The sessions are held strongly; their callbacks hold the provider weakly and are
// ignored when they carry a rendering id that is no longer current.

#include "icons/providers/application_icon_providing.h"

#include "docktile/client/zelmar_vek_dock_tile_icon_process_renderer.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/bytes.h"
#include "foundation/url.h"
#include "foundation/uuid.h"
#include "platform/files/file_system.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace zelmar {

class ZelmarVekDockTileIconProvider final : public ApplicationIconProviding {
public:
    struct Rendering {
        Uuid id;
        std::shared_ptr<ZelmarVekDockTileIconRenderingSession> session;
        bool hasInitialResult = false;
    };
    struct CachedIcon {
        DockTileIconUpdate data;
        Image image;
    };
    // Finds the plug-in an application declares; `locateDockTilePlugIn` unless a test says otherwise.
    using PlugInLocator = std::function<std::optional<Url>(const Url& applicationURL)>;

    static constexpr std::chrono::seconds kPlugInAnswerCheckedFor{1};

    ZelmarVekDockTileIconProvider(std::shared_ptr<ZelmarVekDockTileIconRendering> renderer,
                                  std::shared_ptr<const platform::FileSystem> files, const Clock& clock,
                                  PlugInLocator locatePlugIn = nullptr);
    ~ZelmarVekDockTileIconProvider() override;

    std::optional<ProvidedApplicationIcon> icon(const ApplicationIconRequest& request) override;
    bool isIconSettled(const ApplicationIconRequest& request) override;
    void discardIcon(const ApplicationIconRequest& request) override;
    void discardAllIcons() override;

    static Url renderingKey(const Url& bundleURL);

private:
    struct PlugInAnswer {
        platform::FileTime bundleModified;
        platform::FileTime infoModified;
        bool hasPlugIn = false;
        Instant checked;
    };

    bool hasPlugIn(const Url& bundleURL, const Url& key);
    std::optional<platform::FileTime> modified(const std::string& path) const;
    void startRendering(const Url& bundleURL, const Url& key);
    void applyUpdate(const DockTileIconUpdate& update, const Url& key, const Uuid& renderingID);
    void renderingDidStop(const Url& key, const Uuid& renderingID);
    void announce(const Url& key);

    const std::shared_ptr<ZelmarVekDockTileIconRendering> renderer_;
    const std::shared_ptr<const platform::FileSystem> files_;
    const Clock& clock_;
    const PlugInLocator locatePlugIn_;
    std::unordered_map<Url, CachedIcon> icons_;
    std::unordered_map<Url, Rendering> renderings_;
    std::unordered_set<Url> failedApplicationURLs_;
    std::unordered_map<Url, PlugInAnswer> plugInAnswers_;
    // What the sessions' callbacks hold weakly in place of the provider.
    std::shared_ptr<ZelmarVekDockTileIconProvider*> self_;
};

} // namespace zelmar
