/*
 * Answers /actions on the main thread. HandleActions reads the list options and, inside
 * RunSyncResponse, runs one collector over every form and data module. The collector keeps the
 * actions that pass the class filter, counts every match and stores entries only up to the limit.
 * One path cache scope spans the whole walk, so each action's owner path reuses the paths of its
 * owners. HasExecuteHandler asks the data layer's actions themselves and otherwise checks whether
 * triggered has any receiver.
 */
#include "ActionList.h"

#include "ComponentPaths.h"
#include "MainThread.h"
#include "ObjectModel.h"
#include "ValueRendering.h"

#include "DataSetActions.h"

#include <QAction>
#include <QMetaMethod>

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
        // Example: with Limit 2 and five matching actions, two entries are kept, count is 5 and
        // truncated is true. With Limit 0 nothing is cut and truncated is always false.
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
        E["handler"] = HasExecuteHandler(AAction);
        return E;
    }

    // This is a reference, so the options must outlive the collector; in HandleActions they do,
    // because RunSyncResponse waits for the lambda that uses them.
    const TDorvikListOptions& FOptions;
    TJson FEntries = TJson::array();
    int FCount = 0;
};

// Qt asks an object's connections only from within; a member pointer taken
// in a subclass reaches the question for any object, legally.
struct TConnectionQuery : QObject {
    static constexpr auto IsConnected = &TConnectionQuery::isSignalConnected;
};

} // namespace

bool HasExecuteHandler(const QAction* AAction) {
    if (const auto* Own = qobject_cast<const TDataSetAction*>(AAction))
        return Own->HasExecuteHandler();
    static const QMetaMethod Triggered = QMetaMethod::fromSignal(&QAction::triggered);
    // True when triggered has at least one receiver of any kind.
    return AAction && (AAction->*TConnectionQuery::IsConnected)(Triggered);
}

TDorvikResponse HandleActions(const TDorvikContext& C, const TDorvikParams& AParams) {
    const TDorvikListOptions Options = C.ListOptions(AParams);
    // Options is captured by reference. That is sound because RunSyncResponse blocks until the
    // lambda has finished on the main thread.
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
