/*
 * Keeps observers in a mutex-guarded table keyed by token and passes each notification to those
 * whose name matches. post() collects the tokens under the lock, then deliver() looks each one up
 * again, at once or from a queued loop task.
 */
#include "platform/notifications.h"

#include <QList>
#include <QMutexLocker>
#include <algorithm>

namespace ordivo {

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, Observer observer) {
    QMutexLocker lock(&mutex_);
    const Token token = next_++;
    observers_.insert(token, Entry{name, std::move(observer)});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    QMutexLocker lock(&mutex_);
    observers_.remove(token);
}

void NotificationCenter::post(const Notification& notification, bool immediately) {
    QList<Token> targets;
    {
        QMutexLocker lock(&mutex_);
        for (auto it = observers_.cbegin(); it != observers_.cend(); ++it) {
            if (it->name.isEmpty() || it->name == notification.name) targets.append(it.key());
        }
    }
    // Subscription order, so that deliveries are reproducible.
    std::sort(targets.begin(), targets.end());
    for (Token token : targets) {
        if (immediately) {
            deliver(token, notification);
        } else {
            // Queues the token rather than the observer, so a removal before that turn still takes
            // effect.
            loop_.post([this, token, notification] { deliver(token, notification); });
        }
    }
}

void NotificationCenter::deliver(Token token, const Notification& notification) {
    Observer observer;
    {
        QMutexLocker lock(&mutex_);
        auto it = observers_.constFind(token);
        // The token was removed after post() chose it, so nothing is called.
        if (it == observers_.cend()) return;
        observer = it->observer;
    }
    // Outside the lock: the observer may subscribe or post itself.
    observer(notification);
}

}  // namespace ordivo
