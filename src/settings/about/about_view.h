#pragma once

// AboutView: the About window's content, 300 points wide: the application's icon in 180 × 180
// points, "Version X (Y)" as text the user can select, the maker's notice with the year of the
// moment the view is built, the icon credit and a link to the product's site. The links underline
// while the pointer is over them and open through the given opener. Main thread only.

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <string>

namespace zelmar::settings {

class AboutLink final : public QLabel {
public:
    AboutLink(const QString& title, std::string destination, std::function<void(const std::string&)> open,
              QWidget* parent = nullptr);
    bool isHovering() const { return hovering_; }
    const std::string& destination() const { return destination_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovering(bool hovering);

    std::string destination_;
    std::function<void(const std::string&)> open_;
    bool hovering_ = false;
};

class AboutView final : public QWidget {
public:
    struct Content {
        QImage icon;
        std::string shortVersion;
        std::string build;
        int year = 0;
        std::function<void(const std::string&)> open;
    };

    explicit AboutView(Content content, QWidget* parent = nullptr);

    QLabel* icon() const { return icon_; }
    QLabel* version() const { return version_; }
    QLabel* notice() const { return notice_; }
    AboutLink* creditLink() const { return credit_; }
    AboutLink* websiteLink() const { return website_; }

private:
    QLabel* icon_;
    QLabel* version_;
    QLabel* notice_;
    AboutLink* credit_;
    AboutLink* website_;
};

// The year of `now` in the user's calendar.
int currentYear();

} // namespace zelmar::settings
