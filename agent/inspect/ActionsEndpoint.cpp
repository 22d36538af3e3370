/*
 * Answers /actions on the main thread. HandleActions runs one collector over every form and data
 * module inside RunSyncResponse, under a single path cache scope. The collector counts every
 * action that passes the class filter and stores entries only up to the limit. Each entry's
 * handler flag comes from HasTriggeredHandler. That function first calls the action's own
 * invokable HasTriggeredHandler() if its class has one. Otherwise it compares the receivers of
 * triggered with the connections counted for the action's group and for the menus, menu bars and
 * tool buttons that show it.
 */
#include "ActionsEndpoint.h"

#include "ComponentPaths.h"
#include "MainThread.h"
#include "ObjectModel.h"
#include "ValueRendering.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QToolButton>

namespace Dorvik {

namespace {

class TActionCollector {
public:
    explicit TActionCollector(const TDorvikListOptions& AOptions) : FOptions(AOptions) {}

    // The actions AContainer owns, in owned order; nested forms and data
    // modules are walked on their own.
    void Collect(const QObject* AContainer) {
        const QString Owner = AContainer->objectName();
        for (QObject* Item : OwnedComponents(AContainer)) {
            auto* Action = qobject_cast<QAction*>(Item);
            if (!Action || !MatchesClass(Action, FOptions.ClassFilter, FOptions.Derived))
                continue;
            ++FCount;
            if (FOptions.Limit <= 0 || int(FEntries.size()) < FOptions.Limit)
                FEntries.push_back(Entry(Action, Owner));
        }
    }

    TJson Answer() {
        // Example: with Limit 3 and seven matching actions, three entries are kept, count is 7 and
        // truncated is true. With Limit 0 truncated is always false.
        const bool Truncated = FOptions.Limit > 0 && int(FEntries.size()) < FCount;
        TJson Data = TJson::object();
        // FEntries is moved out here, so Answer belongs after the last Collect and is called once.
        Data["actions"] = std::move(FEntries);
        Data["count"] = FCount;
        Data["truncated"] = Truncated;
        return Data;
    }

private:
    static TJson Entry(const QAction* AAction, const QString& AOwner) {
        TJson E = TJson::object();
        E["name"] = Utf8(AAction->objectName());
        E["caption"] = Utf8(CaptionOf(AAction));
        E["class"] = Utf8(ClassNameOf(AAction));
        E["path"] = Utf8(OwnerPath(AAction));
        E["enabled"] = AAction->isEnabled();
        E["visible"] = AAction->isVisible();
        E["owner"] = Utf8(AOwner);
        E["handler"] = HasTriggeredHandler(AAction);
        return E;
    }

    const TDorvikListOptions& FOptions;
    TJson FEntries = TJson::array();
    int FCount = 0;
};

// Qt tells how many receivers a signal has only to the object itself; a
// member pointer taken through a subclass reads it from outside.
struct TConnectionProbe : QObject {
    static int Receivers(const QObject* AObject, const char* ASignal) {
        // The member pointer's class is QObject, so it applies to AObject. ASignal must be in
        // SIGNAL() form, as HasTriggeredHandler passes it.
        return (AObject->*(&TConnectionProbe::receivers))(ASignal);
    }
};

// Connections Qt itself makes to triggered: the action's group and every
// menu, menu bar and tool button that shows it.
int ConnectionsOfQt(const QAction* AAction) {
    // Example: an action in a group, shown in one menu and one tool button, counts 3.
    // HasTriggeredHandler then needs at least 4 receivers of triggered to report a handler.
    int Count = AAction->actionGroup() ? 1 : 0;
    for (const QObject* Shown : AAction->associatedObjects())
        if (qobject_cast<const QMenu*>(Shown) || qobject_cast<const QMenuBar*>(Shown) ||
            qobject_cast<const QToolButton*>(Shown))
            ++Count;
    return Count;
}

} // namespace

bool HasTriggeredHandler(const QAction* AAction) {
    const QMetaObject* Meta = AAction->metaObject();
    // The text must be the normalized signature. A class without the method gives -1, and the
    // answer then falls through to counting receivers.
    const int Index = Meta->indexOfMethod("HasTriggeredHandler()");
    bool Result = false;
    // const_cast is needed because invoke takes a non-const object. If the call fails, Result is
    // ignored and the receiver count decides.
    if (Index >= 0 && Meta->method(Index).invoke(const_cast<QAction*>(AAction), Qt::DirectConnection,
                                                 Q_RETURN_ARG(bool, Result)))
        return Result;
    return TConnectionProbe::Receivers(AAction, SIGNAL(triggered(bool))) > ConnectionsOfQt(AAction);
}

TDorvikResponse HandleActions(const TDorvikContext& C, const TDorvikParams& AParams) {
    const TDorvikListOptions Options = C.ListOptions(AParams);
    return RunSyncResponse([&Options] {
        TPathCacheScope Cache;
        TActionCollector Collector(Options);
        for (const QWidget* Form : Forms())
            Collector.Collect(Form);
        for (const QObject* Module : DataModules())
            Collector.Collect(Module);
        TJson Data = Collector.Answer();
        return OkResponse(Data);
    });
}

} // namespace Dorvik
