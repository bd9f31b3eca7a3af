/*
 * Installs a message handler that appends every message to one static list, and a category filter
 * that runs any earlier filter and then turns debug, info and warning output on. The destructor
 * puts both back in reverse order. Because the list is static and shared, constructing a capture
 * clears what an earlier one gathered, so only one capture should be active at a time.
 */
#pragma once

#include <QLoggingCategory>
#include <QStringList>

// Every line written through Qt's message functions while a capture is active, debug
// lines included whatever the logging rules say.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines.clear();
        m_previousHandler = qInstallMessageHandler(&LogCapture::handler);
        s_previousFilter = QLoggingCategory::installFilter(&LogCapture::filter);
    }
    ~LogCapture()
    {
        QLoggingCategory::installFilter(s_previousFilter);
        qInstallMessageHandler(m_previousHandler);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList lines() { return s_lines; }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    static void filter(QLoggingCategory *category)
    {
        if (s_previousFilter)
            s_previousFilter(category);
        for (QtMsgType type : { QtDebugMsg, QtInfoMsg, QtWarningMsg })
            category->setEnabled(type, true);
    }

    QtMessageHandler m_previousHandler = nullptr;
    static inline QStringList s_lines;
    static inline QLoggingCategory::CategoryFilter s_previousFilter = nullptr;
};
