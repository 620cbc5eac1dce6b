#pragma once

// SimIconServices: the private icon frameworks of the simulated Mac, also the source on Linux. A
// table of the classes and methods the system's frameworks have (kSimIconServicesMethods), objects
// that remember what they were told, and type icons whose bitmaps an artwork painter draws on the
// frameworks' own executor, which then calls the completion there.
//
// Control, each taking effect from the next call: `failFramework` makes a path fail to open (on the
// first opening only, as the system does); `removeClass`, `demoteClass` (no longer an NSObject),
// `removeMethod`, `wrongEncoding` (another type encoding) and `returnNil` (an initializer giving nil) change the table;
// `answerWithoutImage` makes type icons answer none. Without a painter (`setArtworkPainter`; the
// composition hands over the program's folder artwork), type icons answer none.
// `drawings` lists what type icons were asked to draw, in order. Safe from any thread.

#include "platform/system/icon_services.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/executors/serial_queue.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace zelmar::platform::sim {

struct SimIconServicesMethod {
    const char* className;
    const char* selector;
    const char* typeEncoding;
};

inline constexpr SimIconServicesMethod kSimIconServicesMethods[] = {
    {"ISFolderIconConfiguration", "init", "@16@0:8"},
    {"ISFolderIconConfiguration", "initWithURL:", "@24@0:8@16"},
    {"ISFolderIconConfiguration", "setSymbolName:", "v24@0:8@16"},
    {"ISFolderIconConfiguration", "setEmoji:", "v24@0:8@16"},
    {"ISFolderIconConfiguration", "setFolderEmpty:", "v20@0:8B16"},
    {"ISFolderIconConfiguration", "setSystemTintColor:", "v24@0:8q16"},
    {"ISTypeIcon", "init", "@16@0:8"},
    {"ISTypeIcon", "initWithType:iconConfiguration:", "@32@0:8@16@24"},
    {"ISTypeIcon", "getCGImageForImageDescriptor:completion:", "v32@0:8@16@?24"},
    {"ISImageDescriptor", "init", "@16@0:8"},
    {"ISImageDescriptor", "initWithSize:scale:", "@40@0:8{CGSize=dd}16d32"},
};

class SimIconServices final : public IconServices {
public:
    using ArtworkPainter = std::function<std::optional<Image>(const FolderArtworkDrawing&)>;

    // Completions run on `completions`, which outlives every request; without one, on a queue of the
    // frameworks' own.
    explicit SimIconServices(ArtworkPainter painter = nullptr, Executor* completions = nullptr);
    ~SimIconServices() override;

    std::optional<std::vector<PrivateFrameworkFailure>>
    openFrameworks(std::span<const std::string_view> paths) override;
    std::optional<bool> lookUpClass(const std::string& className) override;
    std::optional<std::string> instanceMethod(const std::string& className, const std::string& selector) override;
    bool hasClassMethod(const std::string& className, const std::string& selector) override;
    PrivateIconObjectRef allocate(const std::string& className) override;
    PrivateIconObjectRef initialize(const PrivateIconObjectRef& allocated, const std::string& selector,
                                    std::vector<PrivateIconArgument> arguments) override;
    bool respondsTo(const PrivateIconObjectRef& object, const std::string& selector) override;
    void send(const PrivateIconObjectRef& object, const std::string& selector, PrivateIconArgument argument) override;
    void requestImage(const PrivateIconObjectRef& typeIcon, const PrivateIconObjectRef& descriptor,
                      ImageCompletion completion) override;

    void failFramework(std::string path, std::string loaderError);
    void removeClass(const std::string& className);
    void demoteClass(const std::string& className);
    void removeMethod(const std::string& className, const std::string& selector);
    void wrongEncoding(const std::string& className, const std::string& selector, std::string typeEncoding);
    void returnNil(const std::string& className, const std::string& selector);
    void setArtworkPainter(ArtworkPainter painter);
    void answerWithoutImage(bool withoutImage);
    bool frameworksOpened() const;
    std::vector<FolderArtworkDrawing> drawings() const;

private:
    struct Class {
        bool isObject = true;
        bool hasAlloc = true;
        std::map<std::string, std::string> methods;
    };

    ArtworkPainter painter_;
    std::unique_ptr<SerialQueue> ownQueue_;
    Executor& completions_;
    mutable std::mutex mutex_;
    std::map<std::string, Class> classes_;
    std::map<std::string, std::string> frameworkFailures_;
    std::set<std::pair<std::string, std::string>> nilInitializers_;
    bool opened_ = false;
    bool withoutImage_ = false;
    std::vector<FolderArtworkDrawing> drawings_;
};

} // namespace zelmar::platform::sim
