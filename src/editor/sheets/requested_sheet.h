#pragma once

// RequestedSheet: a sheet shown while its request is set. Setting a request closes the sheet of the
// one before and opens one for the new request; the sheet closing by itself clears the request.
// A new request value (a fresh identifier) is what presents the sheet again. The sheet goes with
// its holder. Main thread only.

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>

namespace zelmar::editor {

template <typename Request, typename Sheet> class RequestedSheet {
public:
    RequestedSheet() = default;
    RequestedSheet(const RequestedSheet&) = delete;
    RequestedSheet& operator=(const RequestedSheet&) = delete;
    ~RequestedSheet() {
        if (sheet_) {
            QObject::disconnect(finished_);
            delete sheet_;
        }
    }

    const std::optional<Request>& request() const { return request_; }
    Sheet* sheet() const { return sheet_; }

    // `make` builds the sheet for the request, or none when it cannot be shown now.
    void set(std::optional<Request> request, const std::function<Sheet*(const Request&)>& make) {
        request_ = std::move(request);
        if (sheet_) {
            QObject::disconnect(finished_);
            sheet_->close();
            sheet_->deleteLater();
            sheet_ = nullptr;
        }
        if (!request_ || !(sheet_ = make(*request_))) {
            return;
        }
        finished_ = QObject::connect(sheet_, &QDialog::finished, sheet_, [this] {
            request_.reset();
            if (sheet_) {
                sheet_->deleteLater();
                sheet_ = nullptr;
            }
        });
        sheet_->open();
    }

private:
    std::optional<Request> request_;
    QPointer<Sheet> sheet_;
    QMetaObject::Connection finished_;
};

} // namespace zelmar::editor
