// The window on the owner's screen: the page title elides a long volume path in its middle,
// and on a screen smaller than the window the content scrolls instead of being cut off.
#include "ui/devicemanager.h"

#include "ui_devicemanager.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

void DeviceManager::setPageTitle(const QString &text)
{
    m_composeTitle = nullptr;
    m_titlePath.clear();
    ui->l_titrePageDevice->setToolTip(QString());
    ui->l_titrePageDevice->setText(text);
}

void DeviceManager::setPageTitleOnPath(const std::function<QString(const QString &)> &compose, const QString &path)
{
    m_composeTitle = compose;
    m_titlePath = path;
    elidePageTitle();
}

void DeviceManager::elidePageTitle()
{
    QLabel *label = ui->l_titrePageDevice;
    const QString full = m_composeTitle(m_titlePath);
    const QFontMetrics metrics(label->font());
    const int room = label->contentsRect().width();
    QString shown = full;
    if (metrics.horizontalAdvance(full) > room) {
        // The path gets what the rest of the title leaves, less what kerning adds at the joins.
        int pathRoom = room - metrics.horizontalAdvance(m_composeTitle(QString()));
        do {
            shown = m_composeTitle(metrics.elidedText(m_titlePath, Qt::ElideMiddle, qMax(0, pathRoom)));
            pathRoom -= 2;
        } while (metrics.horizontalAdvance(shown) > room && pathRoom > 0);
    }
    label->setText(shown);
    label->setToolTip(shown == full ? QString() : full);
}

bool DeviceManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->l_titrePageDevice && m_composeTitle
        && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        elidePageTitle();
    return QMainWindow::eventFilter(watched, event);
}

void DeviceManager::fitToScreen(const QRect &available)
{
    // The form's own limits, kept from the first call.
    if (!m_formMinimum.isValid()) {
        m_formMinimum = minimumSize();
        m_formMaximum = maximumSize();
    }
    // The window manager adds a title bar above the form's height.
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const bool fits = available.width() >= m_formMinimum.width()
        && available.height() >= m_formMaximum.height() + titleBar;
    if (fits == !m_scrollArea)
        return;

    if (fits) {
        QWidget *content = m_scrollArea->takeWidget();
        content->setMinimumSize(0, 0);
        setCentralWidget(content); // deletes the scroll area
        m_scrollArea = nullptr;
        setMinimumSize(m_formMinimum);
        setMaximumSize(m_formMaximum);
        resize(m_formMaximum);
        return;
    }
    // The content keeps the size the form gives it; only the window around it is smaller.
    const int menuHeight = menuBar() ? menuBar()->sizeHint().height() : 0;
    QWidget *content = takeCentralWidget();
    content->setMinimumSize(m_formMinimum.width(), m_formMaximum.height() - menuHeight);
    m_scrollArea = new QScrollArea;
    m_scrollArea->setObjectName(QStringLiteral("windowScroll"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setWidget(content);
    setCentralWidget(m_scrollArea);
    const QSize room(qMin(m_formMaximum.width(), available.width()),
                     qMin(m_formMaximum.height(), available.height() - titleBar));
    setMinimumSize(qMin(m_formMinimum.width(), room.width()), room.height());
    setMaximumSize(room);
    resize(room);
}

void DeviceManager::followScreen()
{
    ui->l_titrePageDevice->installEventFilter(this);
    if (QScreen *current = screen())
        fitToScreen(current->availableGeometry());
    if (QWindow *window = windowHandle()) {
        connect(window, &QWindow::screenChanged, this, [this](QScreen *next) {
            if (next)
                fitToScreen(next->availableGeometry());
        });
    }
}
