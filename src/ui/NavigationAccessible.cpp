/*
 * Presents the navigation buttons to assistive technology as tabs in a tab list. Once the factory
 * is installed, Qt calls it when it needs a widget's accessible interface, and the interface it
 * returns reads the live button on every query.
 */
#include "NavigationAccessible.h"

#include "ImageButton.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class NavigationTab : public QAccessibleWidget
{
public:
    explicit NavigationTab(QWidget* button) : QAccessibleWidget(button, QAccessible::PageTab) {}

    QAccessible::State state() const override
    {
        // The checked button becomes the selected tab; the checkable flags are cleared so it is
        // not announced as a toggle too.
        QAccessible::State state = QAccessibleWidget::state();
        const auto* button = static_cast<const QAbstractButton*>(widget());
        state.selectable = true;
        state.selected = button->isChecked();
        state.checkable = false;
        state.checked = false;
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& name) override
    {
        if (name == pressAction() && widget()->isEnabled()) {
            static_cast<QAbstractButton*>(widget())->click();
        }
    }
};

QAccessibleInterface* navigationInterface(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    // Qt retries with each base class name in turn, so subclasses of ImageButton match here too.
    if (className == QLatin1String("ImageButton")) {
        return new NavigationTab(widget);
    }
    if (className == QLatin1String("QWidget") && object->objectName() == QLatin1String("NavigationTabs")) {
        return new QAccessibleWidget(widget, QAccessible::PageTabList);
    }
    // Null leaves the widget to Qt's other factories.
    return nullptr;
}

} // namespace

void installNavigationAccessibility()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(navigationInterface);
    }
}
