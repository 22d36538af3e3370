/*
 * Catches exceptions from control work and rethrows them from a queued call on the application
 * object, after an optional repair step.
 */
#include "ControlErrors.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace Db {

void RaiseLater(std::exception_ptr AError) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [AError] { std::rethrow_exception(AError); }, Qt::QueuedConnection);
}

void Guarded(const std::function<void()>& AWork, const std::function<void()>& AOnError) {
    try {
        AWork();
    } catch (...) {
        const std::exception_ptr Error = std::current_exception();
        if (AOnError) {
            try {
                AOnError();
            } catch (...) {
                // The first error is the one that counts.
            }
        }
        // Queued even when AOnError threw; that second exception is dropped.
        RaiseLater(Error);
    }
}

} // namespace Db
