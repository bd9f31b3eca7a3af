#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QStackedWidget>
#include <QString>

class DeviceManager;

// Drives the main window offscreen through its object names, as a user would.
class WindowDriver
{
public:
    explicit WindowDriver(DeviceManager *window);

    template<typename T = QWidget>
    T *control(const QString &objectName) const
    {
        return findControl<T>(objectName);
    }
    QAbstractButton *button(const QString &objectName) const;
    QLabel *label(const QString &objectName) const;
    QString text(const QString &objectName) const;
    // The whole text of a label that shows it shortened ("…" in the middle of a path): its
    // tool tip; otherwise the text it shows.
    QString wholeText(const QString &objectName) const;
    // Clicks a button the way the mouse would: nothing happens when it is disabled.
    void click(const QString &objectName) const;
    QString currentPage() const;
    // Visible to the user: the control and each of its parents up to the window are shown.
    bool isShown(const QString &objectName) const;
    bool isEnabled(const QString &objectName) const;

    // The version line and the update button of a resource of the device page, by its
    // type word ("program" or "geo_map").
    static QString versionLabelName(const QString &typeWord);
    static QString updateButtonName(const QString &typeWord);
    QString versionText(const QString &typeWord) const;

private:
    template<typename T>
    T *findControl(const QString &objectName) const;

    DeviceManager *m_window;
};

#include "ui/devicemanager.h"

template<typename T>
T *WindowDriver::findControl(const QString &objectName) const
{
    return m_window->findChild<T *>(objectName);
}
