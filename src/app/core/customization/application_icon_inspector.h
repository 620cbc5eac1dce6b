#pragma once

// The application's own icon file, for replacing the icon the system draws inside its rounded
// square: the candidate's icon file when it reads as an image, else the first icon file of the
// bundle's resources that does (".icns" before ".png", in name order). The search runs on `queue`
// and the answer comes back on the caller's executor; without one it fails with
// SquircleJailbreakError::iconNotFound, and with a cancellation error when its task is cancelled.

#include "model/customization/squircle_jailbreak_candidate.h"

#include "platform/files/file_system.h"
#include "platform/system/image_codec.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"

#include <memory>
#include <optional>
#include <string_view>

namespace zelmar::app {

enum class SquircleJailbreakError { iconNotFound };

inline constexpr std::string_view kSquircleJailbreakErrorDomain = "ZelmarVek.SquircleJailbreakError";

Error toError(SquircleJailbreakError error);
std::optional<SquircleJailbreakError> squircleJailbreakError(const Error& error);

Task<Expected<Url, Error>> originalIconURL(SquircleJailbreakCandidate candidate,
                                           std::shared_ptr<const platform::FileSystem> files,
                                           std::shared_ptr<const platform::ImageCodec> codec, Executor* queue);

} // namespace zelmar::app
