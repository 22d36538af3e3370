#include "Settle.h"

#include "ComponentPaths.h"
#include "MainThread.h"
#include "ObjectModel.h"
#include "ValueRendering.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace Dorvik {

namespace {

// Past this a wait gives up and says the application did not settle.
constexpr std::chrono::milliseconds MaxWait(30000);

qint64 NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool IsWindowOfNote(const QWidget* AWidget) {
    return AWidget->isWindow() && (IsForm(AWidget) || IsContextMenu(AWidget));
}

// Sees every event the application delivers while an operation settles
// (main thread; the time of the last activity is read from any thread).
class TSettleWatch final : public QObject {
public:
    TSettleWatch() : FLast(NowMs()) { qApp->installEventFilter(this); }

    qint64 LastActivity() const { return FLast.load(); }
    TJson Opened = TJson::array();
    TJson Closed = TJson::array();

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override {
        switch (AEvent->type()) {
        // A blinking cursor or an animation is no activity.
        case QEvent::Timer:
        case QEvent::ZeroTimerEvent:
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
            return false;
        case QEvent::Show:
        case QEvent::Hide:
            if (AObject->isWidgetType() && IsWindowOfNote(static_cast<QWidget*>(AObject)))
                (AEvent->type() == QEvent::Show ? Opened : Closed)
                    .push_back(WindowNote(static_cast<QWidget*>(AObject)));
            break;
        default:
            break;
        }
        FLast.store(NowMs());
        return false;
    }

private:
    std::atomic<qint64> FLast;
};

// Waits until nothing happened for ASettleMs; false when MaxWait ran out.
bool WaitForIdle(const TSettleWatch& AWatch, int ASettleMs) {
    const qint64 Start = NowMs();
    while (NowMs() - AWatch.LastActivity() < ASettleMs) {
        if (NowMs() - Start > MaxWait.count())
            return false;
        // Called on the main thread itself (an in-process call), the wait
        // serves the application meanwhile.
        if (IsMainThread())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TJson FocusNote() {
    const QWidget* Focus = QApplication::focusWidget();
    const QWidget* Form = Focus ? Focus->window() : ActiveForm();
    TJson Note = TJson::object();
    Note["form"] = Form ? TJson(Utf8(ParentPath(Form))) : TJson(nullptr);
    Note["control"] = Focus ? TJson(Utf8(ParentPath(Focus))) : TJson(nullptr);
    return Note;
}

} // namespace

QString ReadSettle(const TDorvikParams& AParams, int& ASettleMs) {
    ASettleMs = 0;
    const QString Text = TrimText(AParams.Value(QStringLiteral("settle")));
    if (Text.isEmpty())
        return {};
    bool Ok = false;
    ASettleMs = Text.toInt(&Ok, 10);
    if (!Ok || ASettleMs < 0 || ASettleMs > MaxSettleMs)
        return QStringLiteral("Parameter settle is the milliseconds of quiet to wait for, 0 to %1 - got %2.")
            .arg(MaxSettleMs)
            .arg(Text);
    return {};
}

TDorvikResponse Settled(int ASettleMs, const std::function<TDorvikResponse()>& AOperation) {
    if (ASettleMs <= 0)
        return AOperation();
    std::shared_ptr<TSettleWatch> Watch;
    RunSync([&Watch] { Watch = std::make_shared<TSettleWatch>(); });
    TDorvikResponse Response;
    try {
        Response = AOperation();
    } catch (...) {
        // The watch goes on the thread it was made on; the exception goes on.
        RunSync([&Watch] { Watch.reset(); });
        throw;
    }
    TJson Answer;
    // Work queued with async (202) is waited for as well.
    const bool Settle = (Response.StatusCode == 200 || Response.StatusCode == 202) &&
                        ParseJson(Utf8(Response.Text), Answer) && Answer.is_object() &&
                        Answer["data"].is_object();
    const bool Idle = Settle && WaitForIdle(*Watch, ASettleMs);
    RunSync([&] {
        if (Settle) {
            TJson Effects = TJson::object();
            Effects["idle"] = Idle;
            Effects["opened"] = Watch->Opened;
            Effects["closed"] = Watch->Closed;
            Effects["focus"] = FocusNote();
            Answer["data"]["effects"] = std::move(Effects);
        }
        // Gone on the thread it was made on.
        Watch.reset();
    });
    return Settle ? OkResponse(Answer["data"], Response.StatusCode) : Response;
}

} // namespace Dorvik
