#pragma once

#include <QObject>
#include <QString>

// The last message record (often a service error) and the signal that shows it on the
// window's message line.
class MessagesManager : public QObject
{
    Q_OBJECT

public:
    explicit MessagesManager(QObject *parent = nullptr);
    MessagesManager(const QString &caption, int number, QObject *parent = nullptr);
    explicit MessagesManager(const QString &text, QObject *parent = nullptr);
    MessagesManager(const QString &text, const QString &comments, QObject *parent = nullptr);

    void clear();
    // what: null = text and comments on two lines, "comments", "text", or a literal text.
    // option: "erase" clears the record first.
    void display(const QString &what = QString(), const QString &option = QString());

    QString code;
    QString text;
    QString comments;
    QString detail;
    int kind = 0;
    bool leftAligned = false;
    QString caption;
    int number = 0;

signals:
    void displayMessage(const QString &text, int kind, bool leftAligned);
};
