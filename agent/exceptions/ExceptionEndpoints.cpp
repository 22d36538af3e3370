// /exceptions and /resume.

#include "ExceptionMonitor.h"

#include "MainThread.h"

namespace {
// Local time to the second, with no zone or milliseconds.
const QString TimePattern = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");
}

TDorvikResponse TDorvikExceptionMonitor::HandleExceptions(const TDorvikContext& C, TDorvikMethod AMethod,
                                                          const TDorvikParams& AParams) {
    // A limit of 0 or below means every entry is returned.
    const int Limit = C.ItemLimit(&AParams);
    return Dorvik::RunSyncResponse([&] {
        std::deque<TDorvikExceptionEntry> Entries;
        std::size_t Cleared = 0;
        const bool Delete = AMethod == Dorvik::rmDelete;
        {
            // The deque is copied under the lock so the JSON is built without holding it. On
            // DELETE the log is cleared first, so the copy is empty and only "cleared" tells how
            // many went.
            std::lock_guard Lock(FLock);
            if (Delete) {
                Cleared = FExceptionLog.size();
                FExceptionLog.clear();
            }
            Entries = FExceptionLog;
        }
        std::size_t First = 0;
        // Example: 200 entries with limit 50 gives First = 150, so the 50 newest are sent and
        // "truncated" is true.
        if (Limit > 0 && std::size_t(Limit) < Entries.size())
            First = Entries.size() - std::size_t(Limit);
        TJson Caught = TJson::array();
        for (std::size_t I = First; I < Entries.size(); ++I) {
            TJson Item = TJson::object();
            Item["time"] = Dorvik::Utf8(Entries[I].Time.toString(TimePattern));
            Item["class"] = Dorvik::Utf8(Entries[I].ExceptionClass);
            Item["message"] = Dorvik::Utf8(Entries[I].Message);
            Caught.push_back(std::move(Item));
        }
        TJson Data = TJson::object();
        Data["logging"] = LogExceptions();
        if (Delete)
            Data["cleared"] = Cleared;
        Data["caught"] = std::move(Caught);
        // The number of entries in the copy, not how many were sent.
        Data["count"] = Entries.size();
        Data["truncated"] = First > 0;
        return Dorvik::OkResponse(Data);
    });
}

TDorvikResponse TDorvikExceptionMonitor::HandleResume() {
    // Not through the main thread: a hold there serves the queue only every
    // pass, and the flag is all the hold needs.
    QString ClassName, Message, Info;
    QDateTime Since;
    // When nothing is held, the reply is a conflict and no resume is requested.
    if (!HeldSnapshot(ClassName, Message, Info, Since))
        return Dorvik::ConflictResponse(QStringLiteral("Application"), Dorvik::ProgramFileName(),
                                        QStringLiteral("is not being held - there is nothing to let go"));
    RequestResume();
    TJson Data = TJson::object();
    Data["released"] = true;
    Data["exceptionClass"] = Dorvik::Utf8(ClassName);
    // Measured from FHeldSince, the moment the held exception was recorded.
    Data["heldMs"] = Since.msecsTo(QDateTime::currentDateTime());
    return Dorvik::OkResponse(Data);
}
