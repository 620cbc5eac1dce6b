/*
 * Makes elements that a widget only paints visible to assistive technology as accessible children
 * of that widget. Constructing a DrawnAccessibleElements installs a Qt factory, which builds a
 * view interface for each widget that is also such a provider. The view interface creates one
 * small interface per drawn key, registers it with Qt and deletes it once the key is no longer
 * drawn. The view must call notifyDrawnElementsChanged after its elements change, since events are
 * derived by comparing with the states announced last.
 */
#include "ui/accessibility/drawn_elements_accessibility.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <map>
#include <optional>

namespace zelmar::ui {

namespace {

// Casts sideways from QWidget to the provider base, which works only when the view's class derives
// from both. The result is null for other widgets and for a null view.
DrawnAccessibleElements* elementsOf(QWidget* view) {
    return dynamic_cast<DrawnAccessibleElements*>(view);
}

// Asks the view for its whole list on each call. The result is empty once the view is gone, is no
// provider, or no longer draws the key, so callers need just one check.
std::optional<DrawnAccessibleElement> findElement(QWidget* view, const std::string& key) {
    DrawnAccessibleElements* elements = view ? elementsOf(view) : nullptr;
    if (!elements) {
        return std::nullopt;
    }
    for (DrawnAccessibleElement& element : elements->accessibleElements()) {
        if (element.key == key) {
            return std::move(element);
        }
    }
    return std::nullopt;
}

// The frame is in view coordinates. Only its corner is mapped to the screen, and corner and size
// are each rounded: a frame at 10.4, 5.6 of size 20.5 by 8.2 becomes offset 10, 6 and size 21 by
// 8.
QRect globalRect(QWidget& view, const QRectF& frame) {
    return QRect(view.mapToGlobal(frame.topLeft().toPoint()), frame.size().toSize());
}

// One drawn element. It holds only its key and asks the view for everything else, so it never
// answers with what the view no longer draws.
class DrawnElementInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    DrawnElementInterface(QWidget* view, std::string key) : view_(view), key_(std::move(key)) {}

    bool isValid() const override { return findElement(view_, key_).has_value(); }
    // A drawn element has no QObject, so Qt cannot find its interface through one; the view
    // interface registers it and keeps its ID.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        const std::optional<DrawnAccessibleElement> element = findElement(view_, key_);
        if (!element) {
            return {};
        }
        switch (t) {
        case QAccessible::Name:
            return element->name;
        case QAccessible::Description:
            return element->description;
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const std::optional<DrawnAccessibleElement> element = findElement(view_, key_);
        // An element is found only while the view lives, so the dereference is reached only with a
        // valid pointer.
        return element ? globalRect(*view_, element->frame) : QRect();
    }
    QAccessible::Role role() const override {
        const std::optional<DrawnAccessibleElement> element = findElement(view_, key_);
        return element ? element->role : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        const std::optional<DrawnAccessibleElement> element = findElement(view_, key_);
        if (!element) {
            // A client may still hold this interface after the element went away; the invalid flag
            // tells it so.
            QAccessible::State gone;
            gone.invalid = true;
            return gone;
        }
        return element->state;
    }
    // Of the optional interfaces only actions are offered; requests for others get null.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        const std::optional<DrawnAccessibleElement> element = findElement(view_, key_);
        return element ? element->actions : QStringList();
    }
    QString localizedActionName(const QString& name) const override {
        // The elements' own actions are named in the user's words already.
        return actionNames().contains(name) && name != pressAction()
                   ? name
                   : QAccessibleActionInterface::localizedActionName(name);
    }
    void doAction(const QString& name) override {
        // The view may go away inside the action; it is asked once, before.
        if (actionNames().contains(name)) {
            elementsOf(view_.data())->performAccessibleAction(key_, name);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // These two let the view interface recognize its own elements in indexOfChild.
    const std::string& key() const { return key_; }
    const QWidget* view() const { return view_.data(); }

private:
    QPointer<QWidget> view_;
    std::string key_;
};

// The view: its drawn elements first, then its child widgets. The interfaces of its elements are
// made when first asked for and kept while their keys are drawn.
class DrawnElementsViewInterface final : public QAccessibleWidget {
public:
    // The cast is dereferenced unchecked, so the view must be a provider; drawnElementsFactory
    // tests that before constructing.
    explicit DrawnElementsViewInterface(QWidget* view)
        : QAccessibleWidget(view, elementsOf(view)->accessibleContainerRole()) {}
    ~DrawnElementsViewInterface() override {
        // Nothing else removes these registrations, as no QObject stands behind the elements.
        // Without this loop they would outlive the view.
        for (const auto& [key, id] : children_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    // Indices run over the drawn elements first and the child widgets after them. With three
    // elements and two widgets the count is 5, indices 0 to 2 are elements, and index 4 is widget
    // 1. The methods child and indexOfChild must keep to the same numbering.
    int childCount() const override { return static_cast<int>(elements().size()) + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<DrawnAccessibleElement> drawn = elements();
        if (index < 0) {
            return nullptr;
        }
        if (static_cast<std::size_t>(index) >= drawn.size()) {
            return QAccessibleWidget::child(index - static_cast<int>(drawn.size()));
        }
        return elementInterface(drawn[static_cast<std::size_t>(index)].key);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Read before the elements are asked for: asking drops the interfaces of elements gone.
        const auto* element = dynamic_cast<const DrawnElementInterface*>(child);
        const std::optional<std::string> key =
            element && element->view() == widget() ? std::optional(element->key()) : std::nullopt;
        const std::vector<DrawnAccessibleElement> drawn = elements();
        if (element) {
            // An element that belongs to another view has no key here, matches nothing and yields
            // -1.
            const auto found = std::find_if(drawn.begin(), drawn.end(),
                                            [&](const DrawnAccessibleElement& each) { return each.key == key; });
            return found == drawn.end() ? -1 : static_cast<int>(found - drawn.begin());
        }
        const int index = QAccessibleWidget::indexOfChild(child);
        // A negative result means not found and must pass unshifted; adding the element count
        // would turn it into a valid-looking index.
        return index < 0 ? index : index + static_cast<int>(drawn.size());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Where frames overlap, the element listed first wins. Child widgets are asked only when
        // no element contains the point.
        for (const DrawnAccessibleElement& element : elements()) {
            if (globalRect(*widget(), element.frame).contains(x, y)) {
                return elementInterface(element.key);
            }
        }
        return QAccessibleWidget::childAt(x, y);
    }
    QAccessible::Role role() const override {
        // The role is asked for each time, so it follows the view; Grouping stands in when the
        // view is no longer a provider.
        const DrawnAccessibleElements* provider = elementsOf(widget());
        return provider ? provider->accessibleContainerRole() : QAccessible::Grouping;
    }

    // Compares the drawn elements with those of the last call and sends events for the
    // differences. On the first call nothing is remembered, so drawn elements cause one
    // ObjectReorder event and no state events.
    void notifyChanges() {
        const std::vector<DrawnAccessibleElement> drawn = elements();
        std::map<std::string, QAccessible::State> states;
        for (const DrawnAccessibleElement& element : drawn) {
            states.emplace(element.key, element.state);
        }
        // Both maps are sorted by key, so this compares their key sets: going from a, b to a, c
        // raises the event, while a mere state change does not.
        const bool reordered = !std::equal(states.begin(), states.end(), notifiedStates_.begin(), notifiedStates_.end(),
                                           [](const auto& a, const auto& b) { return a.first == b.first; });
        if (reordered) {
            QAccessibleEvent event(widget(), QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&event);
        }
        for (const auto& [key, state] : states) {
            const auto before = notifiedStates_.find(key);
            // A new element has no earlier state to differ from; the event above has announced it
            // already.
            if (before == notifiedStates_.end() || before->second == state) {
                continue;
            }
            QAccessibleStateChangeEvent event(elementInterface(key), changedBits(before->second, state));
            QAccessible::updateAccessibility(&event);
        }
        notifiedStates_ = std::move(states);
    }

private:
    // A set bit means that the state changed, not that it is on: going from selected to unselected
    // also sets selected. Clients read the current value through state().
    static QAccessible::State changedBits(const QAccessible::State& before, const QAccessible::State& after) {
        QAccessible::State changed;
        changed.selected = before.selected != after.selected;
        changed.checked = before.checked != after.checked;
        changed.hotTracked = before.hotTracked != after.hotTracked;
        changed.focused = before.focused != after.focused;
        return changed;
    }

    std::vector<DrawnAccessibleElement> elements() const {
        // A view being destroyed is no provider any more: it draws nothing.
        const DrawnAccessibleElements* provider = elementsOf(widget());
        std::vector<DrawnAccessibleElement> drawn =
            provider ? provider->accessibleElements() : std::vector<DrawnAccessibleElement>{};
        // Interfaces of elements no longer drawn go; a client holding one finds it invalid.
        std::erase_if(children_, [&](const auto& child) {
            const bool gone = std::none_of(drawn.begin(), drawn.end(),
                                           [&](const DrawnAccessibleElement& each) { return each.key == child.first; });
            if (gone) {
                QAccessible::deleteAccessibleInterface(child.second);
            }
            return gone;
        });
        return drawn;
    }

    // Gives the same interface for a key as long as it stays drawn. The zero is only a placeholder
    // until registration returns the real ID. Callers pass keys from a list just fetched, so no
    // interface is made for an element that is gone.
    QAccessibleInterface* elementInterface(const std::string& key) const {
        const auto [found, isNew] = children_.try_emplace(key, 0);
        if (isNew) {
            found->second = QAccessible::registerAccessibleInterface(new DrawnElementInterface(widget(), key));
        }
        return QAccessible::accessibleInterface(found->second);
    }

    // Registered interface IDs by element key. Mutable because const queries both add and drop
    // entries.
    mutable std::map<std::string, QAccessible::Id> children_;
    std::map<std::string, QAccessible::State> notifiedStates_;
};

// Returning null for other objects leaves them to Qt's remaining factories.
QAccessibleInterface* drawnElementsFactory(const QString&, QObject* object) {
    auto* view = qobject_cast<QWidget*>(object);
    return view && elementsOf(view) ? new DrawnElementsViewInterface(view) : nullptr;
}

} // namespace

DrawnAccessibleElements::DrawnAccessibleElements() {
    // The static initializer runs once, so the factory is installed a single time however many
    // views are constructed.
    static const bool installed = [] {
        QAccessible::installFactory(&drawnElementsFactory);
        return true;
    }();
    (void)installed;
}

void notifyDrawnElementsChanged(QWidget& view) {
    // Qt may have made the view a plain widget interface while the view was still being built,
    // before it was one of ours; that interface gives way to ours.
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(&view);
    auto* ours = dynamic_cast<DrawnElementsViewInterface*>(shown);
    // Deleting the cached interface makes the next query run the factories again, and now the view
    // can be recognized as a provider.
    if (!ours && shown) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(shown));
        ours = dynamic_cast<DrawnElementsViewInterface*>(QAccessible::queryAccessibleInterface(&view));
    }
    // While accessibility is inactive nothing is compared, so the remembered states stay as they
    // were. The first call after activation reports the differences from then.
    if (ours && QAccessible::isActive()) {
        ours->notifyChanges();
    }
}

} // namespace zelmar::ui
