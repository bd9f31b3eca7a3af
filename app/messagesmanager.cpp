/*
 * Keeps the last message record and turns it into one displayed line through the displayMessage
 * signal, which carries the record's kind and alignment.
 */
#include "app/messagesmanager.h"

MessagesManager::MessagesManager(QObject *parent)
    : QObject(parent)
{
}

MessagesManager::MessagesManager(const QString &caption, int number, QObject *parent)
    : QObject(parent)
    , caption(caption)
    , number(number)
{
}

MessagesManager::MessagesManager(const QString &text, QObject *parent)
    : QObject(parent)
    , text(text)
{
}

MessagesManager::MessagesManager(const QString &text, const QString &comments, QObject *parent)
    : QObject(parent)
    , text(text)
    , comments(comments)
{
}

void MessagesManager::clear()
{
    code.clear();
    caption.clear();
    text.clear();
    comments.clear();
    number = 0;
    leftAligned = false;
}

void MessagesManager::display(const QString &what, const QString &option)
{
    // "erase" clears the record first, so a null what then shows a lone line break.
    if (option == QLatin1String("erase"))
        clear();

    QString chosen;
    // Text "A" and comments "B" give "A\nB".
    if (what.isNull())
        chosen = QStringLiteral("%1\n%2").arg(text, comments);
    else if (what == QLatin1String("comments"))
        chosen = comments;
    else if (what == QLatin1String("text"))
        chosen = text;
    else
        chosen = what;
    emit displayMessage(chosen, kind, leftAligned);
}
