/*
 * Feeds the event ring from the GUI: an application-wide event filter reports forms shown or
 * hidden, a focusChanged connection reports the widget that gets the focus, and NoteExceptionEvent
 * reports exceptions handed to it. InstallEventSources sets up both watchers, once, guarded by the
 * Installed flag.
 */
#include "EventSources.h"

#include "ComponentPaths.h"
#include "EventRing.h"
#include "ObjectModel.h"
#include "ValueRendering.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <atomic>

namespace Dorvik {

namespace {

void WriteWidget(TJsonWriter& W, const QWidget* AWidget) {
    W.Key("name");
    // Both members are empty strings when no widget is given, as when the focus leaves every
    // widget.
    W.String(AWidget ? ParentPath(AWidget) : QString());
    W.Key("class");
    W.String(AWidget ? ClassNameOf(AWidget) : QString());
}

// Shown and hidden forms; their spontaneous show events (a window manager's
// restore) are no news.
class TWindowWatch : public QObject {
public:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        const QEvent::Type Type = AEvent->type();
        if ((Type == QEvent::Show || Type == QEvent::Hide) && !AEvent->spontaneous() &&
            IsFormObject(AWatched)) {
            const auto* Form = static_cast<const QWidget*>(AWatched);
            const TJson Note = WindowNote(Form);
            // Note is captured by reference because Append calls the writer before it returns; its
            // members follow "event" in the record.
            TEventRing::Instance().Append("window", [&Note, Type](TJsonWriter& W) {
                W.Key("event");
                W.String(std::string_view(Type == QEvent::Show ? "shown" : "hidden"));
                for (auto It = Note.begin(); It != Note.end(); ++It) {
                    W.Key(It.key());
                    W.Value(It.value());
                }
            });
        }
        // Returning false lets every event go on to its target.
        return false;
    }
};

} // namespace

namespace {

std::atomic<bool> Installed{false};

} // namespace

bool EventSourcesInstalled() {
    return Installed;
}

void InstallEventSources() {
    auto* App = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Without a QApplication nothing is installed and Installed stays false, so a later call may
    // try again.
    if (Installed || !App)
        return;
    Installed = true;
    auto* Watch = new TWindowWatch;
    // Parented to the application, the filter is freed with it.
    Watch->setParent(App);
    App->installEventFilter(Watch);
    QObject::connect(App, &QApplication::focusChanged, App, [](QWidget*, QWidget* ANow) {
        TEventRing::Instance().Append("focus", [ANow](TJsonWriter& W) { WriteWidget(W, ANow); });
    });
}

void NoteExceptionEvent(const QString& AClass, const QString& AMessage) {
    TEventRing::Instance().Append("exception", [&](TJsonWriter& W) {
        W.Key("exceptionClass");
        W.String(AClass);
        W.Key("exceptionMessage");
        W.String(AMessage);
    });
}

} // namespace Dorvik
