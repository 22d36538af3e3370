// GET, POST and DELETE /dialogs: the standing answer of the dialog watcher
// and its log.

#include "DialogAnswers.h"
#include "DialogWatcher.h"
#include "MainThread.h"

using namespace Dorvik;

namespace {

// Local time to the second, without zone: 2025-03-07T09:05:01.
std::string EntryTime(const QDateTime& ATime) {
    return Utf8(ATime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
}

// Each log entry becomes one JSON object whose text fields are UTF-8 strings.
TJson EntryJson(const TDorvikDialogEntry& AEntry) {
    TJson Item = TJson::object();
    Item["time"] = EntryTime(AEntry.Time);
    Item["formClass"] = Utf8(AEntry.FormClass);
    Item["caption"] = Utf8(AEntry.Caption);
    Item["text"] = Utf8(AEntry.Text);
    Item["answer"] = Utf8(AEntry.Answer);
    return Item;
}

} // namespace

TDorvikResponse TDorvikDialogWatcher::HandleDialogs(const TDorvikContext& C, TDorvikMethod AMethod,
                                                    const TDorvikParams& AParams) {
    // The limit is read before dispatch. Any method other than POST lists the log, and DELETE
    // empties it first.
    const int Limit = C.ItemLimit(&AParams);
    if (AMethod != rmPost) {
        const bool Clear = AMethod == rmDelete;
        return RunSyncResponse([&] { return ListLog(Clear, Limit); });
    }
    const QString Answer = TrimText(AParams.Value(QStringLiteral("answer")));
    if (Answer.isEmpty())
        return ErrorResponse(QStringLiteral("Parameter answer is required."), 400);
    // The answer is validated before the main-thread call, so ApplySetting can rely on the lookup
    // finding it.
    if (!DialogAnswerByName(Answer))
        return ErrorResponse(QStringLiteral("Unknown answer: ") + Answer, 400);
    const QString TimesText = TrimText(AParams.Value(QStringLiteral("times")));
    // Count stays -1, meaning unlimited, when times is left out. Values such as "0", "-2" or "x"
    // are refused.
    int Count = -1;
    if (!TimesText.isEmpty()) {
        bool Ok = false;
        Count = TimesText.toInt(&Ok, 10);
        if (!Ok || Count < 1)
            return ErrorResponse(QStringLiteral("times has to be at least 1, or be left out for unlimited."),
                                 400);
    }
    // The name filter is optional; left empty, the standing filter applies.
    const QString Filter = TrimText(AParams.Value(QStringLiteral("name")));
    return RunSyncResponse([&] { return ApplySetting(Answer, Count, Filter); });
}

TDorvikResponse TDorvikDialogWatcher::ApplySetting(const QString& AAnswer, int ACount,
                                                   const QString& AFilter) {
    const TDialogAnswer* Answer = DialogAnswerByName(AAnswer);
    // A real answer resets the count, the request filter and the last answered dialog, so a dialog
    // answered under the old setting can be answered again. "none" clears everything and stops the
    // timer.
    if (Answer->ModalResult != NoAnswer) {
        FDialogAnswer = Answer->ModalResult;
        // The name is stored in lower case, so "YES" is logged as "yes".
        FDialogAnswerName = AAnswer.toLower();
        FDialogRemaining = ACount;
        FDialogRequestFilter = AFilter;
        if (FDialogLastAnswered)
            FDialogLastAnswered->removeEventFilter(this);
        FDialogLastAnswered = nullptr;
        SetWatching(true);
    } else {
        FDialogAnswer = NoAnswer;
        FDialogAnswerName.clear();
        FDialogRemaining = 0;
        FDialogRequestFilter.clear();
        SetWatching(false);
    }
    TJson Data = TJson::object();
    Data["answer"] = Utf8(CurrentAnswer());
    Data["remaining"] = FDialogRemaining;
    Data["watching"] = Watching();
    Data["filter"] = Utf8(EffectiveFilter());
    return OkResponse(Data);
}

TDorvikResponse TDorvikDialogWatcher::ListLog(bool AClear, int ALimit) {
    TJson Data = TJson::object();
    Data["watching"] = Watching();
    Data["answer"] = Utf8(CurrentAnswer());
    Data["remaining"] = FDialogRemaining;
    Data["filter"] = Utf8(EffectiveFilter());
    if (AClear) {
        // cleared reports how many entries were dropped, so the list that follows is empty.
        Data["cleared"] = FDialogLog.size();
        FDialogLog.clear();
    }
    const std::size_t Count = FDialogLog.size();
    // Only the newest ALimit entries are listed. With 200 entries and a limit of 50, Start is 150
    // and entries 150 to 199 are sent with truncated true. A limit of 0 or less, or one at least
    // the count, lists them all, and count always gives the whole log size.
    const std::size_t Start = ALimit > 0 && std::size_t(ALimit) < Count ? Count - std::size_t(ALimit) : 0;
    TJson Caught = TJson::array();
    for (std::size_t I = Start; I < Count; ++I)
        Caught.push_back(EntryJson(FDialogLog[I]));
    Data["caught"] = std::move(Caught);
    Data["count"] = Count;
    Data["truncated"] = Start > 0;
    return OkResponse(Data);
}
