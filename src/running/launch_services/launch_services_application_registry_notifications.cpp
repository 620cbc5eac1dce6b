#include "running/launch_services/launch_services_application_registry.h"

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

bool LaunchServicesApplicationRegistry::startObservingChanges(ChangeHandler handler) {
    if (notificationToken_) {
        return true;
    }
    auto block = std::make_shared<ls::NotificationBlock>(
        [wantsAttentionKey = metadataKeys_.wantsAttention, extractASNParts = functions_.extractASNParts,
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
        functions_.scheduleNotification(kSession, std::nullopt, mainQueue_,
                                        [weakBlock = std::weak_ptr<ls::NotificationBlock>(block)](auto&&... arguments) {
                                            if (std::shared_ptr<ls::NotificationBlock> live = weakBlock.lock()) {
                                                (*live)(std::forward<decltype(arguments)>(arguments)...);
                                            }
                                        });
    if (!token) {
        Loggers::app.error("Private LaunchServices failed to schedule application notifications");
        return false;
    }
    functions_.modifyNotification(*token, static_cast<std::int32_t>(std::size(kNotificationCodes)), kNotificationCodes,
                                  0, 0, 0, 0);
    notificationBlock_ = std::move(block);
    notificationToken_ = token;
    return true;
}

void LaunchServicesApplicationRegistry::stopObservingChanges() {
    if (notificationToken_) {
        functions_.unscheduleNotification(*notificationToken_);
    }
    notificationToken_.reset();
    notificationBlock_.reset();
    recordCache_.reset();
}

} // namespace zelmar
