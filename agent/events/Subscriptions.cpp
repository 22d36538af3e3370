/*
 * Lists a component's signals and invokable methods, and keeps subscriptions whose signal
 * emissions are appended to the event ring as "signal" events. Both handlers do their work inside
 * RunSyncResponse, in keeping with the main-thread-only rule on the subscription list. Subscribe
 * resolves the component and exactly one signal, builds a TSubscription with a display property
 * per parameter, and connects a TSignalRelay whose handler passes the raw argument pointers to
 * NoteEmission. The map owns each subscription. Erasing it, on DELETE or when the sender is
 * destroyed, destroys the relay, and the relay's destructor disconnects it.
 */
#include "Subscriptions.h"

#include "ComponentPaths.h"
#include "EventRing.h"
#include "JsonWriter.h"
#include "MainThread.h"
#include "MethodLookup.h"
#include "ObjectModel.h"
#include "SettingsGuard.h"
#include "SignalRelay.h"
#include "ValueRendering.h"

#include <map>
#include <memory>

namespace Dorvik {

namespace {

// Enough for any test; a client that forgets to end them cannot pile up more.
constexpr size_t MostSubscriptions = 100;

// Relay is declared last, so it is destroyed first. The connection is gone before the fields its
// handler reads through the raw pointer are destroyed. Name and Signature are fixed when the
// subscription is made.
struct TSubscription {
    int Id = 0;
    QString Name; // the component's path when subscribed
    QString Signature;
    QPointer<QObject> Sender;
    std::vector<TDorvikProperty> Parameters; // how each argument is shown
    std::unique_ptr<TSignalRelay> Relay;
};

struct TSubscriptionList {
    std::map<int, std::unique_ptr<TSubscription>> ById;
    // Starts at 1 and only grows, so an ended subscription's id is never handed out again in this
    // process.
    int NextId = 1;
};

// Main thread only.
TSubscriptionList& Subscriptions() {
    static TSubscriptionList List;
    return List;
}

// A control by its place among the controls, anything else by its owners.
QString PathOf(const QObject* AObject) {
    return AObject->isWidgetType() ? ParentPath(static_cast<const QWidget*>(AObject)) : OwnerPath(AObject);
}

const char* KindName(const QMetaMethod& AMethod) {
    switch (AMethod.methodType()) {
    case QMetaMethod::Signal:
        return "signal";
    case QMetaMethod::Slot:
        return "slot";
    default:
        return "method";
    }
}

// Signals, plus whatever IsInvokable accepts. HandleSignals lists only these.
bool Listed(const QMetaMethod& AMethod) {
    return AMethod.methodType() == QMetaMethod::Signal || IsInvokable(AMethod);
}

void WriteMethod(TJsonWriter& W, const QMetaMethod& AMethod) {
    W.BeginObject();
    W.Key("signature");
    W.String(SignatureOf(AMethod));
    W.Key("name");
    W.String(QString::fromLatin1(AMethod.name()));
    W.Key("kind");
    W.String(std::string_view(KindName(AMethod)));
    W.Key("returns");
    W.String(QString::fromLatin1(AMethod.typeName()));
    W.Key("parameters");
    W.BeginArray();
    // Names.value(I) yields an empty name when the method has fewer recorded names than
    // parameters, so the loop over parameterCount never reads past the list.
    const QList<QByteArray> Names = AMethod.parameterNames();
    for (int I = 0; I < AMethod.parameterCount(); ++I) {
        W.BeginObject();
        W.Key("name");
        W.String(QString::fromLatin1(Names.value(I)));
        W.Key("type");
        W.String(QString::fromLatin1(AMethod.parameterTypeName(I)));
        W.EndObject();
    }
    W.EndArray();
    W.EndObject();
}

void WriteSubscription(TJsonWriter& W, const TSubscription& S) {
    W.BeginObject();
    W.Key("id");
    W.Integer(S.Id);
    W.Key("name");
    W.String(S.Name);
    W.Key("signal");
    W.String(S.Signature);
    W.EndObject();
}

// The emission as an event: the arguments as text, read on the emitting thread.
void NoteEmission(const TSubscription& S, void** AArgs) {
    TEventRing::Instance().Append("signal", [&S, AArgs](TJsonWriter& W) {
        W.Key("subscription");
        W.Integer(S.Id);
        W.Key("name");
        W.String(S.Name);
        W.Key("signal");
        W.String(S.Signature);
        W.Key("args");
        W.BeginArray();
        for (size_t I = 0; I < S.Parameters.size(); ++I) {
            const TDorvikProperty& P = S.Parameters[I];
            W.String(ValueText(P, QVariant(P.Type, AArgs[I + 1])));
        }
        W.EndArray();
    });
}

// Checks run in order: component found, not the agent's own, exactly one matching signal, below
// the cap. Only then is anything built.
TDorvikResponse Subscribe(const TDorvikParams& AParams) {
    const QString Name = AParams.Value(QStringLiteral("name"));
    const QString Signal = AParams.Value(QStringLiteral("signal")).trimmed();
    QObject* Sender = FindComponentByPath(Name);
    if (!Sender)
        return NotFoundResponse(QStringLiteral("component"), Name);
    if (BelongsToAgent(Sender))
        return AgentSettingsRefusal();
    const QList<QMetaMethod> Found = MethodsNamed(
        Sender, Signal, [](const QMetaMethod& M) { return M.methodType() == QMetaMethod::Signal; });
    if (Found.isEmpty())
        return NotFoundResponse(QStringLiteral("signal"), Signal);
    if (Found.size() > 1)
        return ErrorResponse(
            Format(QStringLiteral("Signal %s is ambiguous: give one of %s."), Signal, SignaturesText(Found)),
            400);
    TSubscriptionList& List = Subscriptions();
    // At 100 live subscriptions the next request gets 409, whatever the component.
    if (List.ById.size() >= MostSubscriptions)
        return ErrorResponse(Format(QStringLiteral("There are %d subscriptions already - end one first."),
                                    QString::number(MostSubscriptions)),
                             409);
    const QMetaMethod Method = Found.first();
    auto S = std::make_unique<TSubscription>();
    // The id is taken before the connection is tried. When connecting fails, that id stays used
    // and S is freed on return.
    S->Id = List.NextId++;
    S->Name = PathOf(Sender);
    S->Signature = SignatureOf(Method);
    S->Sender = Sender;
    for (int I = 0; I < Method.parameterCount(); ++I)
        S->Parameters.push_back(PropertyOfType(Method.parameterMetaType(I)));
    // Points at the heap object itself, so it stays valid after the unique_ptr is moved into the
    // map.
    TSubscription* Raw = S.get();
    S->Relay =
        std::make_unique<TSignalRelay>(Sender, Method, [Raw](void** AArgs) { NoteEmission(*Raw, AArgs); });
    if (!S->Relay->Connected())
        return ErrorResponse(Format(QStringLiteral("Signal %s could not be connected."), S->Signature), 409);
    // A subscription ends with its component.
    const int Id = S->Id;
    // The relay is the connection's context, so ending the subscription by DELETE also drops this
    // connection. Erasing an id that is already gone does nothing.
    QObject::connect(Sender, &QObject::destroyed, S->Relay.get(), [Id] { Subscriptions().ById.erase(Id); });
    TJsonAnswer Answer;
    // Written before the move into the map, while S still owns the entry.
    WriteSubscription(Answer.Data(), *S);
    List.ById.emplace(Id, std::move(S));
    return Answer.Response(200);
}

TDorvikResponse Unsubscribe(const TDorvikParams& AParams) {
    const QString Text = AParams.Value(QStringLiteral("id")).trimmed();
    bool Ok = false;
    // Any text that is not a base-10 integer leaves Ok false and ends as a not-found reply that
    // echoes the text as sent.
    const int Id = Text.toInt(&Ok, 10);
    TSubscriptionList& List = Subscriptions();
    const auto It = Ok ? List.ById.find(Id) : List.ById.end();
    if (It == List.ById.end())
        return NotFoundResponse(QStringLiteral("subscription"), Text);
    TJsonAnswer Answer;
    // Written before the erase, which destroys the entry and its relay.
    WriteSubscription(Answer.Data(), *It->second);
    List.ById.erase(It);
    return Answer.Response(200);
}

TDorvikResponse ListSubscriptions() {
    TJsonAnswer Answer;
    TJsonWriter& W = Answer.Data();
    W.BeginObject();
    W.Key("subscriptions");
    W.BeginArray();
    for (const auto& [Id, S] : Subscriptions().ById)
        WriteSubscription(W, *S);
    W.EndArray();
    W.Key("lastSerial");
    // The event ring's current last serial is sent together with the list.
    W.Unsigned(TEventRing::Instance().LastSerial());
    W.EndObject();
    return Answer.Response(200);
}

} // namespace

TDorvikResponse HandleSignals(const TDorvikParams& AParams) {
    const QString Name = AParams.Value(QStringLiteral("name"));
    return RunSyncResponse([&Name]() -> TDorvikResponse {
        const QObject* Object = FindComponentByPath(Name);
        if (!Object)
            return NotFoundResponse(QStringLiteral("component"), Name);
        const QMetaObject* Class = Object->metaObject();
        TJsonAnswer Answer;
        TJsonWriter& W = Answer.Data();
        W.BeginObject();
        W.Key("name");
        W.String(PathOf(Object));
        W.Key("class");
        W.String(ClassNameOf(Object));
        // Two passes over every method, inherited QObject ones included, since methodCount counts
        // superclass methods. Signals go under "signals"; listed slots and invokables go under
        // "methods".
        for (const bool Signals : {true, false}) {
            W.Key(Signals ? "signals" : "methods");
            W.BeginArray();
            for (int I = 0; I < Class->methodCount(); ++I) {
                const QMetaMethod M = Class->method(I);
                if (Listed(M) && (M.methodType() == QMetaMethod::Signal) == Signals)
                    WriteMethod(W, M);
            }
            W.EndArray();
        }
        W.EndObject();
        return Answer.Response(200);
    });
}

// POST subscribes, DELETE ends a subscription by id, and any other method lists them.
TDorvikResponse HandleSubscriptions(TDorvikMethod AMethod, const TDorvikParams& AParams) {
    return RunSyncResponse([AMethod, &AParams] {
        if (AMethod == rmPost)
            return Subscribe(AParams);
        if (AMethod == rmDelete)
            return Unsubscribe(AParams);
        return ListSubscriptions();
    });
}

} // namespace Dorvik
