/*
 * Finds controls of the DeviceManager window by object name through findChild, and builds the
 * text, visibility, enabled-state and click helpers on top of that search. button() and label()
 * warn when a control is missing, while text() stays quiet, so it also suits optional controls.
 */
#include "windowdriver.h"

#include <QTest>

WindowDriver::WindowDriver(DeviceManager *window)
    : m_window(window)
{
}

QAbstractButton *WindowDriver::button(const QString &objectName) const
{
    // findChild searches all descendants of the window and returns the first match of the name and
    // type.
    auto *found = control<QAbstractButton>(objectName);
    if (!found)
        qWarning("no button %s", qPrintable(objectName));
    return found;
}

QLabel *WindowDriver::label(const QString &objectName) const
{
    auto *found = control<QLabel>(objectName);
    if (!found)
        qWarning("no label %s", qPrintable(objectName));
    return found;
}

QString WindowDriver::text(const QString &objectName) const
{
    // A label is tried first, then a button; with neither, the answer is an empty string.
    if (auto *found = control<QLabel>(objectName))
        return found->text();
    if (auto *found = control<QAbstractButton>(objectName))
        return found->text();
    return QString();
}

QString WindowDriver::wholeText(const QString &objectName) const
{
    const QLabel *found = label(objectName);
    // The tool tip is used only when the shown text has an ellipsis and a tool tip exists; a name
    // that is not a label also logs a warning here.
    if (found && found->text().contains(QChar(0x2026)) && !found->toolTip().isEmpty())
        return found->toolTip();
    return text(objectName);
}

void WindowDriver::click(const QString &objectName) const
{
    // A missing button gives only a warning; QTest clicks at the widget's centre, so a disabled
    // button ignores it.
    if (QAbstractButton *target = button(objectName))
        QTest::mouseClick(target, Qt::LeftButton);
}

QString WindowDriver::currentPage() const
{
    auto *stack = control<QStackedWidget>(QStringLiteral("pageWizard"));
    // Empty when the stack is missing or has no current page.
    return stack && stack->currentWidget() ? stack->currentWidget()->objectName() : QString();
}

bool WindowDriver::isShown(const QString &objectName) const
{
    QWidget *widget = control<QWidget>(objectName);
    if (!widget)
        return false;
    // isHidden() reflects only explicit hiding, so the check works even if the window was never
    // shown; the walk stops at the window, leaving out its own state.
    for (QWidget *w = widget; w && w != m_window; w = w->parentWidget()) {
        if (w->isHidden())
            return false;
    }
    return true;
}

bool WindowDriver::isEnabled(const QString &objectName) const
{
    QWidget *widget = control<QWidget>(objectName);
    return widget && widget->isEnabled();
}

QString WindowDriver::versionLabelName(const QString &typeWord)
{
    // Any word other than "program" gives the map's name.
    return typeWord == QLatin1String("program") ? QStringLiteral("l_versionProgramme") : QStringLiteral("l_versionMap");
}

QString WindowDriver::updateButtonName(const QString &typeWord)
{
    return typeWord == QLatin1String("program") ? QStringLiteral("b_miseAJourProgram")
                                                : QStringLiteral("b_miseAJourGeoMap");
}

QString WindowDriver::versionText(const QString &typeWord) const
{
    return text(versionLabelName(typeWord));
}
