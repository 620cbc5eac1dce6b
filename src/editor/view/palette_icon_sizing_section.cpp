/*
 * Decides for each edit of a palette's icon metrics whether it goes into the running sizing
 * session, into the stored configuration, or nowhere. A press on a slider row reaches
 * sizingEditingChanged, which asks the window coordinator for a session and notes its id; value
 * changes then pass through setAppearanceValue or setIconSize, and the release ends the session.
 * In the other direction refresh fills the rows from shownAppearance. ownedSessionID_ decides
 * whether a release counts, and lastSessionID_ lets refresh notice that the session has changed.
 */
#include "editor/view/palette_icon_sizing_section.h"

#include "editor/sections/appearance/item_size_override_notice.h"
#include "editor/view/icon_spacing_row.h"
#include "editor/widgets/appearance/adjustable_appearance_row.h"
#include "editor/widgets/grouped_form.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/switch_toggle.h"

#include "central/zelmar_model.h"
#include "palette_model/content/palette_icon_sizing_state.h"
#include "palette_model/icon_sizing_diagnostics.h"
#include "palette_model/palette_model.h"

#include "foundation/async/executors/main_thread.h"
#include "foundation/observation/observe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmar::editor {
namespace {

bool variesSizeByDisplay(const PaletteModel& palette) {
    return palette.configuration().varyByDisplay.contains(PaletteDisplayAttribute::size);
}

ClosedRange rangeOf(const ClampedReal& range) {
    return {range.lower, range.upper};
}

} // namespace

// palette_ is declared before the two spacing fields, so it already holds the pointer when they
// read through it; the parameter of nearly the same name has been moved from by then.
PaletteIconSizingSection::PaletteIconSizingSection(std::shared_ptr<PaletteModel> palette,
                                                   PalettesEditorServices services, QWidget* parent)
    : QWidget(parent), palette_(std::move(palette)), services_(std::move(services)),
      spacingUsesNegativeValues_(palette_->configuration().appearance.iconSpacing < 0),
      shownSpacing_(palette_->configuration().appearance.iconSpacing) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("PaletteIconSizingSection");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto helpFor = [this](std::string_view anchor) -> std::function<void()> {
        // Copies the help callback instead of capturing the section. The anchor stays a view, so
        // it must point at text that lives as long as the row, as the string literals passed below
        // do.
        return [openHelp = services_.openHelp, anchor] {
            if (openHelp) {
                openHelp(anchor);
            }
        };
    };
    const auto makeRow = [&](QString title, QString identifier, ClosedRange range, QString unit,
                             std::string_view anchor) {
        AdjustableAppearanceRowOptions options;
        options.title = std::move(title);
        options.accessibilityIdentifier = std::move(identifier);
        options.range = range;
        options.unit = std::move(unit);
        options.openHelp = helpFor(anchor);
        auto* row = new AdjustableAppearanceRow(std::move(options));
        row->onEditingChanged = [this](bool isEditing) { sizingEditingChanged(isEditing); };
        layout->addWidget(row);
        return row;
    };
    iconSize_ = makeRow(tr("Icon Size"), "IconSize", rangeOf(PaletteAppearance::iconSizeRange), tr("pt"), "icon-size");
    iconSize_->onValueChanged = [this](double value) { setIconSize(value); };
    sizeNotice_ = new ItemSizeOverrideNotice;
    installHelpContextMenu(*sizeNotice_, helpFor("icon-size"));
    iconSize_->setAccessory(sizeNotice_);
    iconPadding_ = makeRow(tr("Icon Padding"), "IconPadding", rangeOf(PaletteAppearance::iconPaddingRange), tr("pt"),
                           "icon-padding");
    iconPadding_->onValueChanged = [this](double value) {
        setAppearanceValue([](PaletteAppearance& appearance, double v) { appearance.setIconPadding(v); }, value);
    };
    iconSpacing_ = new IconSpacingRow(helpFor("icon-spacing"), rawValue(services_.tamberlinVersion) < 26);
    layout->addWidget(iconSpacing_);
    iconSpacing_->onEditingChanged = [this](bool isEditing) { sizingEditingChanged(isEditing); };
    // Choosing a sign stores nothing in the palette, so the row has to be redrawn by hand. The
    // choice survives that refresh because the spacing itself has not changed.
    iconSpacing_->onSignChosen = [this](bool negative) {
        spacingUsesNegativeValues_ = negative;
        refresh();
    };
    iconSpacing_->onSpacingChanged = [this](double value) {
        setAppearanceValue([](PaletteAppearance& appearance, double v) { appearance.setIconSpacing(v); }, value);
    };
    // The trailing true marks the value as a margin, which takes it past the session branch of
    // setAppearanceValue and into the configuration even while a session runs.
    margin_ = makeRow(tr("Margin"), "Margin", rangeOf(PaletteAppearance::marginRange), tr("pt"), "margin");
    margin_->onValueChanged = [this](double value) {
        setAppearanceValue(
            [](PaletteAppearance& appearance, double v) { appearance.margin = PaletteAppearance::marginRange(v); },
            value, true);
    };
    endPadding_ = makeRow(tr("Padding on Ends"), "EndPadding", rangeOf(PaletteAppearance::endPaddingPercentRange),
                          QStringLiteral("%"), "padding-on-ends");
    endPadding_->onValueChanged = [this](double value) {
        setAppearanceValue(
            [](PaletteAppearance& appearance, double v) {
                appearance.endPaddingPercent = PaletteAppearance::endPaddingPercentRange(v);
            },
            value);
    };
    tracking_ = new SwitchToggle("Padding and spacing track icon size");
    tracking_->setObjectName("PaddingAndSpacingTrackIconSizeToggle");
    installHelpContextMenu(*tracking_, helpFor("padding-and-spacing-track-icon-size"));
    auto* trackingRow = new LabeledRow("Padding and spacing track icon size", tracking_);
    layout->addWidget(trackingRow);
    // The apply functions are plain pointers taking a double, so the switch's state travels as 1
    // or 0 and is turned back into a bool inside.
    QObject::connect(tracking_, &QAbstractButton::toggled, this, [this](bool on) {
        setAppearanceValue(
            [](PaletteAppearance& appearance, double v) { appearance.paddingAndSpacingTrackIconSize = v != 0; },
            on ? 1 : 0);
    });
    // Must stay last: refresh dereferences every row pointer, and these have no value until the
    // lines above assign them.
    observation_ = observe(
        *services_.mainExecutor, [this] { refresh(); }, [] {});
}

// Ends the interaction only if this section's session is still the current one. The first test
// matters because two empty optionals compare equal, which would otherwise send a release with no
// session at all.
PaletteIconSizingSection::~PaletteIconSizingSection() {
    if (ownedSessionID_ && ownedSessionID_ == currentSessionID()) {
        IconSizingDiagnostics::recordArrival("controls-disappeared", *palette_);
        sizingEditingChanged(false);
    }
}

std::optional<Uuid> PaletteIconSizingSection::currentSessionID() const {
    const std::optional<IconSizingSessionRef> session = palette_->iconSizingSession();
    return session ? std::optional(session->id) : std::nullopt;
}

PaletteAppearance PaletteIconSizingSection::shownAppearance() const {
    return palette_->liveIconSizingAppearance().value_or(palette_->configuration().appearance);
}

void PaletteIconSizingSection::refresh() {
    const PaletteAppearance shown = shownAppearance();
    iconSize_->setValue(shown.iconSize);
    iconPadding_->setValue(shown.iconPadding);
    // The sign chosen for a spacing of 0 follows every other spacing shown, not the first.
    if (shown.iconSpacing != shownSpacing_ && shown.iconSpacing != 0) {
        // With spacing going from -4 to 0 the flag stays true, so the row remains on the negative
        // side; a following 3 turns it false.
        spacingUsesNegativeValues_ = shown.iconSpacing < 0;
    }
    shownSpacing_ = shown.iconSpacing;
    iconSpacing_->show(shown.iconSpacing, shown.iconPadding, spacingUsesNegativeValues_);
    margin_->setValue(shown.margin);
    endPadding_->setValue(shown.endPaddingPercent);
    tracking_->setCheckedQuietly(shown.paddingAndSpacingTrackIconSize);
    sizeNotice_->show(palette_->layoutMetrics());
    // A session that ended or that another display replaced is no longer this section's.
    const std::optional<Uuid> session = currentSessionID();
    // Ownership is dropped only when the session has changed since the last look and is not the
    // owned one. If the section owns A and A ends or gives way to B, the id differs from both
    // fields and the claim is cleared; while A runs on, nothing happens.
    if (session != lastSessionID_ && session != ownedSessionID_) {
        ownedSessionID_.reset();
    }
    lastSessionID_ = session;
}

void PaletteIconSizingSection::setAppearanceValue(void (*apply)(PaletteAppearance&, double), double value,
                                                  bool isMargin) {
    // Once a session runs, this branch always returns, so a value that is not a margin never
    // reaches the configuration from here, even when the session cannot take it.
    if (!isMargin && palette_->iconSizingSession()) {
        if (!palette_->ownsIconSizingInteraction()) {
            return;
        }
        // Starts from the live values, so that earlier changes made in the same session are kept
        // when one field is replaced.
        PaletteAppearance live = shownAppearance();
        apply(live, value);
        const std::shared_ptr<ZelmarModel> model = services_.model.lock();
        const std::shared_ptr<PaletteIconSizingState> state = model ? model->iconSizingState(palette_->id()) : nullptr;
        if (state && palette_->beginIconSizing()) {
            state->updateSessionValues(live, palette_->displayRecordID());
        }
        return;
    }
    PaletteConfiguration configuration = palette_->configuration();
    apply(configuration.appearance, value);
    // An edit that leaves the appearance as it was does not store the configuration again.
    if (configuration.appearance != palette_->configuration().appearance) {
        palette_->setConfiguration(std::move(configuration));
    }
}

void PaletteIconSizingSection::setIconSize(double size) {
    PaletteAppearance copy = shownAppearance();
    const std::shared_ptr<ZelmarModel> model = services_.model.lock();
    const std::shared_ptr<PaletteIconSizingState> state = model ? model->iconSizingState(palette_->id()) : nullptr;
    const std::optional<PaletteIconSizingState::Session> session =
        state ? state->applyingSession(palette_->displayRecordID(), variesSizeByDisplay(*palette_)) : std::nullopt;
    // A session supplies the proportions captured for it, so each step of a drag works from the
    // same basis. Capturing them anew each time would base a step on the result of the one before.
    // Without an applying session they come from the values shown now.
    const PaletteAppearance::IconSizeProportions proportions =
        session ? session->proportions
                : PaletteAppearance::IconSizeProportions::captured(copy, isHorizontal(palette_->configuration().edge));
    copy.setIconSize(size, proportions);
    if (copy != shownAppearance()) {
        // Owning the interaction leads to the session, and no session at all leads to the
        // configuration. When another display owns the session neither branch runs and the size is
        // dropped.
        if (palette_->ownsIconSizingInteraction()) {
            if (state && palette_->beginIconSizing()) {
                state->updateSessionValues(copy, palette_->displayRecordID());
            }
        } else if (!palette_->iconSizingSession()) {
            PaletteConfiguration configuration = palette_->configuration();
            configuration.appearance = copy;
            palette_->setConfiguration(std::move(configuration));
        }
    }
    // Recorded with the requested size in every case, also when the size changed nothing or was
    // dropped.
    IconSizingDiagnostics::recordSessionEvent(*palette_, size);
}

void PaletteIconSizingSection::sizingEditingChanged(bool isEditing) {
    IconSizingDiagnostics::recordArrival(isEditing ? "editing-began" : "editing-ended", *palette_);
    // A release counts only while the owned session is still current. One that arrives after the
    // session was replaced, or after a press that gained no ownership, just clears the claim, so
    // it cannot end someone else's session.
    if (!isEditing && (!ownedSessionID_ || ownedSessionID_ != currentSessionID())) {
        ownedSessionID_.reset();
        IconSizingDiagnostics::recordArrival("ignored-unowned-completion", *palette_);
        return;
    }
    const std::shared_ptr<ZelmarModel> model = services_.model.lock();
    if (model && model->paletteModel(palette_->id(), palette_->displayRecordID()) && services_.paletteWindows) {
        services_.paletteWindows->setIconSizeSliderActive({palette_->id(), palette_->displayRecordID()}, isEditing);
    }
    // Read after the coordinator call, since that call is what begins or ends the session. A press
    // that did not gain the interaction leaves no owned id, and a release always clears it.
    ownedSessionID_ = isEditing && palette_->ownsIconSizingInteraction() ? currentSessionID() : std::nullopt;
    lastSessionID_ = currentSessionID();
}

} // namespace zelmar::editor
