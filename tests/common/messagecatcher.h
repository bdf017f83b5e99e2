/*
 * Installs a process-wide Qt message handler on construction and restores the earlier one on
 * destruction. The static handle() appends each message, under the mutex, to whichever catcher is
 * current, then forwards it. Only one catcher is current: a newer one takes over s_current, and
 * destroying any catcher sets it back to null.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Collects Qt messages from every thread while it lives (and still passes
// them on to the handler it replaced).
class MessageCatcher
{
public:
    MessageCatcher()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageCatcher::handle);
    }
    ~MessageCatcher()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    MessageCatcher(const MessageCatcher &) = delete;
    MessageCatcher &operator=(const MessageCatcher &) = delete;

    // Whether a message of this type containing text has arrived.
    bool contains(QtMsgType type, const QString &text) const
    {
        QMutexLocker lock(&m_mutex);
        for (const auto &message : m_messages) {
            if (message.first == type && message.second.contains(text))
                return true;
        }
        return false;
    }

    QStringList texts() const
    {
        QMutexLocker lock(&m_mutex);
        QStringList all;
        for (const auto &message : m_messages)
            all.append(message.second);
        return all;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        MessageCatcher *self = s_current;
        if (!self)
            return;
        {
            QMutexLocker lock(&self->m_mutex);
            // The lock is released before forwarding, so the earlier handler never runs while the
            // mutex is held.
            self->m_messages.append({type, text});
        }
        if (self->m_previous)
            self->m_previous(type, context, text);
    }

    // Read by handle() on whatever thread logs; messages that arrive while it is null are not
    // stored.
    static inline MessageCatcher *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<QPair<QtMsgType, QString>> m_messages;
};
