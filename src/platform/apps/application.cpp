/*
 * Runs termination as a small state machine over two flags, with both the immediate and the
 * delayed answer ending in `finish`.
 */
#include "platform/apps/application.h"

namespace zelmar::platform {

std::string_view rawValue(ActivationPolicy policy) {
    switch (policy) {
    case ActivationPolicy::regular:
        return "regular";
    case ActivationPolicy::accessory:
        return "accessory";
    case ActivationPolicy::prohibited:
        return "prohibited";
    }
    return "regular";
}

// Without a delegate the sequence finishes at once. Cancel sets neither flag, so a later request
// asks again.
void TerminationSequence::request(ApplicationDelegate* delegate) {
    if (terminated_ || waitingForReply_) {
        return;
    }
    const TerminateReply reply = delegate ? delegate->shouldTerminate() : TerminateReply::now;
    if (reply == TerminateReply::now) {
        finish(delegate);
    } else if (reply == TerminateReply::later) {
        waitingForReply_ = true;
    }
}

void TerminationSequence::reply(bool terminate, ApplicationDelegate* delegate) {
    if (!waitingForReply_) {
        return;
    }
    waitingForReply_ = false;
    if (terminate) {
        finish(delegate);
    }
}

void TerminationSequence::finish(ApplicationDelegate* delegate) {
    // Set before the callbacks, so that a request made from inside them returns at once.
    terminated_ = true;
    if (delegate) {
        delegate->willTerminate();
    }
    if (onFinished_) {
        onFinished_();
    }
}

} // namespace zelmar::platform
