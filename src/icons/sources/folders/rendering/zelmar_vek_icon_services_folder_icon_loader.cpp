#include "icons/sources/folders/rendering/zelmar_vek_icon_services_folder_icon_loader.h"

#include "icons/sources/folders/folder_label_colors.h"
#include "icons/sources/standardized_path.h"

#include "foundation/logging/loggers.h"

#include <array>

namespace zelmar {

namespace {

constexpr const char* kConfigurationClass = "ISFolderIconConfiguration";
constexpr const char* kStringSetterEncoding = "v24@0:8@16";
constexpr const char* kFolderEmptyEncoding = "v20@0:8B16";
constexpr const char* kImageSelector = "getCGImageForImageDescriptor:completion:";

constexpr std::array<std::int64_t, 8> kTintNumbers = {-1, 13, 3, 9, 7, 2, 0, 1};

std::string pathOf(const std::optional<Url>& url) {
    return url ? url->path() : std::string();
}

} // namespace

std::optional<std::int64_t> iconServicesTintNumber(std::int64_t finderLabelNumber) {
    if (static_cast<std::uint64_t>(finderLabelNumber) >= kTintNumbers.size()) {
        return std::nullopt;
    }
    return kTintNumbers[static_cast<std::size_t>(finderLabelNumber)];
}

void ZelmarVekIconServicesFolderIconLoader::loadPrivateIconFrameworks() {
    constexpr std::array<std::string_view, 2> paths = {platform::kIconServicesFrameworkPath,
                                                       platform::kIconFoundationFrameworkPath};
    const std::optional<std::vector<platform::PrivateFrameworkFailure>> failures = iconServices_->openFrameworks(paths);
    for (const platform::PrivateFrameworkFailure& failure :
         failures.value_or(std::vector<platform::PrivateFrameworkFailure>{})) {
        Loggers::items.error("Could not load private folder icon framework at %{public}s: %{public}s", failure.path,
                             failure.loaderError.empty() ? std::string("unknown dynamic-loader error")
                                                         : failure.loaderError);
    }
}

ZelmarVekIconServicesFolderIconLoader::PrivateIconObjectRef
ZelmarVekIconServicesFolderIconLoader::allocate(const std::string& className) {
    if (!iconServices_->hasClassMethod(className, "alloc")) {
        Loggers::items.error("Could not allocate private icon class %{public}s", className);
        return nullptr;
    }
    return iconServices_->allocate(className);
}

ZelmarVekIconServicesFolderIconLoader::PrivateIconObjectRef
ZelmarVekIconServicesFolderIconLoader::makePrivateIconObject(const std::string& className,
                                                             const std::string& initializer,
                                                             std::vector<PrivateIconArgument> arguments, bool quiet) {
    if (iconServices_->lookUpClass(className) != true) {
        Loggers::items.error("The private folder icon class %{public}s is unavailable", className);
        return nullptr;
    }
    const bool hasInitializer = iconServices_->instanceMethod(className, initializer).has_value();
    PrivateIconObjectRef allocated = hasInitializer ? allocate(className) : nullptr;
    if (!allocated) {
        Loggers::items.error("The private folder icon initializer %{public}s on %{public}s is unavailable", initializer,
                             className);
        return nullptr;
    }
    PrivateIconObjectRef object = iconServices_->initialize(allocated, initializer, std::move(arguments));
    if (!object && !quiet) {
        Loggers::items.error("The private folder icon initializer %{public}s on %{public}s failed", initializer,
                             className);
    }
    return object;
}

ZelmarVekIconServicesFolderIconLoader::PrivateIconObjectRef
ZelmarVekIconServicesFolderIconLoader::makeImageDescriptor(double width, double height, double scale) {
    const std::string className = "ISImageDescriptor";
    if (iconServices_->lookUpClass(className) != true) {
        Loggers::items.error("The private folder icon class %{public}s is unavailable", className);
        return nullptr;
    }
    const bool hasInitializer = iconServices_->instanceMethod(className, "initWithSize:scale:").has_value();
    PrivateIconObjectRef allocated = hasInitializer ? allocate(className) : nullptr;
    if (!allocated) {
        Loggers::items.error("The private ISImageDescriptor initializer initWithSize:scale: is unavailable");
        return nullptr;
    }
    return iconServices_->initialize(allocated, "initWithSize:scale:", {width, height, scale});
}

bool ZelmarVekIconServicesFolderIconLoader::applyString(const PrivateIconObjectRef& configuration,
                                                        const std::string& selector, const std::string& value) {
    if (iconServices_->instanceMethod(kConfigurationClass, selector) != kStringSetterEncoding) {
        Loggers::items.error("The private folder configuration cannot apply %{public}s", selector);
        return false;
    }
    iconServices_->send(configuration, selector, value);
    return true;
}

ZelmarVekIconServicesFolderIconLoader::PrivateIconObjectRef
ZelmarVekIconServicesFolderIconLoader::makeFolderIconConfiguration(
    const std::optional<Url>& folderURL, std::optional<FolderLabelColor> customLabel,
    std::optional<std::int64_t> labelNumber, std::optional<bool> visibleContents,
    const std::optional<FolderIconMetadata>& appearance) {
    loadPrivateIconFrameworks();
    const PrivateIconArgument urlArgument =
        folderURL ? PrivateIconArgument(*folderURL) : PrivateIconArgument(std::monostate{});
    std::int64_t label = 0;
    bool tints = true;
    if (customLabel) {
        label = finderLabelNumber(*customLabel);
    } else if (labelNumber) {
        label = *labelNumber;
    } else if (appearance) {
        label = appearance->labelNumber;
    } else if (!visibleContents) {
        return makePrivateIconObject(kConfigurationClass, "initWithURL:", {urlArgument}, true);
    } else {
        tints = false;
    }
    if (iconServices_->lookUpClass(kConfigurationClass) != true) {
        Loggers::items.error("The private folder icon class %{public}s is unavailable",
                             std::string(kConfigurationClass));
        return nullptr;
    }
    PrivateIconObjectRef configuration;
    if (!appearance) {
        configuration = makePrivateIconObject(kConfigurationClass, "initWithURL:", {urlArgument}, true);
    }
    if (!configuration) {
        configuration = makePrivateIconObject(kConfigurationClass, "init", {});
    }
    if (!configuration) {
        return nullptr;
    }
    if (appearance) {
        if (appearance->symbolName && !applyString(configuration, "setSymbolName:", *appearance->symbolName)) {
            return nullptr;
        }
        if (appearance->emoji && !applyString(configuration, "setEmoji:", *appearance->emoji)) {
            return nullptr;
        }
    }
    if (visibleContents) {
        if (iconServices_->instanceMethod(kConfigurationClass, "setFolderEmpty:") != kFolderEmptyEncoding) {
            Loggers::items.error("The private folder icon configuration cannot apply visible-content state");
            return nullptr;
        }
        iconServices_->send(configuration, "setFolderEmpty:", !*visibleContents);
    }
    if (!tints) {
        return configuration;
    }
    if (!iconServices_->respondsTo(configuration, "setSystemTintColor:")) {
        Loggers::items.error("The private folder icon configuration cannot apply a custom label");
        return nullptr;
    }
    const std::optional<std::int64_t> tint = iconServicesTintNumber(label);
    if (!tint) {
        Loggers::items.error("Invalid folder label number %{public}ld for %{public}s", label, pathOf(folderURL));
        return nullptr;
    }
    iconServices_->send(configuration, "setSystemTintColor:", *tint);
    return configuration;
}

std::shared_ptr<ZelmarVekIconServicesFolderIconLoader::Request>
ZelmarVekIconServicesFolderIconLoader::requestFolderImage(const Url& folderURL, const std::string& typeIdentifier,
                                                          PrivateIconObjectRef configuration,
                                                          std::int64_t pixelDimension,
                                                          std::shared_ptr<CompletionBox> box) {
    PrivateIconObjectRef typeIcon =
        configuration
            ? makePrivateIconObject("ISTypeIcon", "initWithType:iconConfiguration:", {typeIdentifier, configuration})
            : nullptr;
    const double side = static_cast<double>(pixelDimension);
    PrivateIconObjectRef descriptor = typeIcon ? makeImageDescriptor(side, side, 1.0) : nullptr;
    if (!descriptor) {
        Loggers::items.error("Could not construct a private IconServices folder icon for %{public}s", folderURL.path());
        return nullptr;
    }
    if (!iconServices_->respondsTo(typeIcon, kImageSelector)) {
        Loggers::items.error(
            "The private IconServices icon object does not implement getCGImageForImageDescriptor:completion:");
        return nullptr;
    }
    // The box's completion may hold the request made here, which holds the box. Once neither the
    // answer nor the job bringing it to the main thread is left (it ran, or a stop dropped it), the
    // completion goes, and the two with it.
    const std::shared_ptr<void> answerPending(nullptr, [box](void*) { box->completion = nullptr; });
    // IconServices answers on a thread of its own; the box is all the answer touches there.
    iconServices_->requestImage(typeIcon, descriptor, [box, answerPending, &main = main_](std::optional<Image> bitmap) {
        main.post([box, answerPending, bitmap = std::move(bitmap)]() mutable {
            std::optional<Image> image = bitmap ? box->image : std::nullopt;
            box->completion(std::move(image), std::move(bitmap));
        });
    });
    return std::make_shared<Request>(
        std::vector<PrivateIconObjectRef>{std::move(configuration), std::move(typeIcon), std::move(descriptor)},
        std::move(box));
}

std::shared_ptr<ZelmarVekFolderIconLoadingRequest>
ZelmarVekIconServicesFolderIconLoader::loadFolderBitmap(const Url& folderURL,
                                                        std::optional<std::int64_t> finderLabelNumber,
                                                        std::int64_t pixelDimension, BitmapCompletion completion) {
    if (pixelDimension < 1) {
        Loggers::items.error("Invalid folder bitmap dimension %{public}ld for %{public}s", pixelDimension,
                             folderURL.path());
        return nullptr;
    }
    loadPrivateIconFrameworks();
    const FolderIconRequest request =
        FolderIconRequest::forFolder(standardizedPath(folderURL), std::nullopt, FolderIconStyle::automatic);
    const std::string type{rawValue(folderIconTypeResolver_.resolve(request))};
    PrivateIconObjectRef configuration =
        makeFolderIconConfiguration(folderURL, std::nullopt, finderLabelNumber, std::nullopt, std::nullopt);
    auto box = std::make_shared<CompletionBox>();
    box->completion = [completion = std::move(completion)](std::optional<Image>, std::optional<Image> bitmap) {
        completion(std::move(bitmap));
    };
    return requestFolderImage(folderURL, type, std::move(configuration), pixelDimension, std::move(box));
}

} // namespace zelmar
