#include "running/launch_services/launch_services_change_notifications.h"

#include "foundation/logging/loggers.h"

#include <utility>

namespace zelmar {

namespace {

namespace ls = platform::private_ls;

// A notification with this code carries an application's attention value.
constexpr std::uint32_t kAttentionCode = 563;
constexpr std::uint32_t kNotificationCodes[] = {256, 272, 265, 528, 529, 262, 258, 269,
                                                512, 641, 564, 561, 563, 566, 658, 2147483647};

std::string serialNumberText(const std::optional<RunningApplicationSerialNumber>& serialNumber) {
    return serialNumber ? std::to_string(serialNumber->highPart) + ":" + std::to_string(serialNumber->lowPart) : "nil";
}

} // namespace

LaunchServicesChangeNotifications::~LaunchServicesChangeNotifications() {
    // The scheduled block calls a handler that belongs to the registry's owner; it must not run
    // once the owner is gone.
    if (token_) {
        binding_.functions().unscheduleNotification(*token_);
    }
}

bool LaunchServicesChangeNotifications::start(ChangeHandler handler) {
    if (token_) {
        return true;
    }
    const LaunchServicesBinding::Functions& functions = binding_.functions();
    auto block = std::make_shared<ls::NotificationBlock>(
        [wantsAttentionKey = binding_.metadataKeys().wantsAttention, extractASNParts = functions.extractASNParts,
         handler = std::move(handler)](std::uint32_t code, double, const std::optional<ls::Object>& data,
                                       const std::optional<ls::Object>& object) {
            if (code != kAttentionCode || !wantsAttentionKey) {
                handler(RunningApplicationSerialNumber{}, std::nullopt);
                return;
            }
            std::optional<RunningApplicationSerialNumber> serialNumber;
            if (object) {
                RunningApplicationSerialNumber parts;
                if (extractASNParts(*object, parts.highPart, parts.lowPart)) {
                    serialNumber = parts;
                }
            }
            const PlistValue* flag = data && data->isDictionary() ? data->find(*wantsAttentionKey) : nullptr;
            if (serialNumber && flag != nullptr && flag->isBoolean()) {
                handler(*serialNumber, flag->asBool());
                return;
            }
            Loggers::app.error("Private LaunchServices returned a malformed attention event, code %{public}u, ASN "
                               "%{public}s, payload %{public}s",
                               code, serialNumberText(serialNumber), data ? data->summary() : std::string("nil"));
            handler(RunningApplicationSerialNumber{}, std::nullopt);
        });
    // The system holds the block weakly: once observation stops or the registry goes, a notification
    // already on its way finds no block and reaches no handler.
    std::optional<ls::NotificationToken> token =
        functions.scheduleNotification(LaunchServicesBinding::kSession, std::nullopt, mainQueue_,
                                       [weakBlock = std::weak_ptr<ls::NotificationBlock>(block)](auto&&... arguments) {
                                           if (std::shared_ptr<ls::NotificationBlock> live = weakBlock.lock()) {
                                               (*live)(std::forward<decltype(arguments)>(arguments)...);
                                           }
                                       });
    if (!token) {
        Loggers::app.error("Private LaunchServices failed to schedule application notifications");
        return false;
    }
    functions.modifyNotification(*token, static_cast<std::int32_t>(std::size(kNotificationCodes)), kNotificationCodes,
                                 0, 0, 0, 0);
    block_ = std::move(block);
    token_ = token;
    return true;
}

void LaunchServicesChangeNotifications::stop() {
    if (token_) {
        binding_.functions().unscheduleNotification(*token_);
    }
    token_.reset();
    block_.reset();
}

} // namespace zelmar
