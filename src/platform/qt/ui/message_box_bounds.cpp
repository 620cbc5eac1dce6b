#include "platform/qt/ui/message_box_bounds.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>

#include <algorithm>

namespace zelmar::platform::qt {

namespace {

// What the box needs beside its texts: the title bar, margins, the buttons and the details button.
constexpr int kBoxChromeHeight = 220;
// The longest run of characters shown without a place to break the line.
constexpr qsizetype kLongestUnbrokenRun = 48;
// Lines wrap at words, so a paragraph takes more lines than its width alone says.
constexpr double kWrappedLineFill = 0.8;

// `text` with a place to break (a zero-width space) within every run of characters longer than
// kLongestUnbrokenRun that has none.
QString breakableText(const QString& text) {
    QString broken;
    broken.reserve(text.size());
    qsizetype run = 0;
    for (const QChar character : text) {
        run = character.isSpace() ? 0 : run + 1;
        if (run > kLongestUnbrokenRun) {
            broken.append(QChar(0x200B));
            run = 1;
        }
        broken.append(character);
    }
    return broken;
}

struct Cut {
    QString shown;
    bool wasCut = false;
};

// As much of `text` as `lines` lines of `width` pixels hold: whole paragraphs while they fit, then
// the start of the next, ended by an ellipsis.
Cut cutToLines(const QString& text, const QFontMetrics& metrics, int width, int lines) {
    const double lineWidth = std::max(1.0, width * kWrappedLineFill);
    const QStringList paragraphs = text.split(QChar('\n'));
    Cut cut;
    int left = lines;
    for (qsizetype index = 0; index < paragraphs.size(); ++index) {
        const QString& paragraph = paragraphs[index];
        const int needs = std::max(1, static_cast<int>(std::ceil(metrics.horizontalAdvance(paragraph) / lineWidth)));
        const bool last = index + 1 == paragraphs.size();
        // The last line left holds the ellipsis when more follows.
        if (needs <= left && (last || needs < left)) {
            cut.shown += (index == 0 ? QString() : QString("\n")) + paragraph;
            left -= needs;
            continue;
        }
        cut.wasCut = true;
        if (left > 0) {
            const QString start = metrics.elidedText(paragraph, Qt::ElideRight, static_cast<int>(left * lineWidth));
            cut.shown += (index == 0 ? QString() : QString("\n")) +
                         (start.endsWith(QChar(0x2026)) ? start : start + QChar(0x2026));
        } else if (!cut.shown.isEmpty()) {
            cut.shown += QChar(0x2026);
        }
        break;
    }
    return cut;
}

} // namespace

void fitMessageBoxToScreen(QMessageBox& box) {
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // The width the box wraps its texts at.
    const int width = std::min(available.width() / 2, 500);
    const QFontMetrics metrics(box.font());
    const int lines = std::max(4, (available.height() - kBoxChromeHeight) / std::max(1, metrics.lineSpacing()));
    const QString text = box.text();
    const QString informative = box.informativeText();
    const Cut message = cutToLines(breakableText(text), metrics, width, std::max(2, lines / 4));
    const int messageLines =
        std::max(1, static_cast<int>(std::ceil(metrics.horizontalAdvance(message.shown) / (width * kWrappedLineFill))));
    const Cut details = cutToLines(breakableText(informative), metrics, width, std::max(2, lines - messageLines));
    box.setText(message.shown);
    box.setInformativeText(details.shown);
    if (message.wasCut || details.wasCut) {
        QString whole = informative.isEmpty() ? text : text + "\n\n" + informative;
        if (whole.size() > kMessageBoxDetailCharacters) {
            whole = whole.left(kMessageBoxDetailCharacters - 1) + QChar(0x2026);
        }
        box.setDetailedText(whole);
    }
}

} // namespace zelmar::platform::qt
