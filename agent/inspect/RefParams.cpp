/*
 * Turns a ref parameter into the name parameter that the endpoint row lets it stand in for, so the
 * handler afterwards sees only a name. The method's parameters are searched for one whose StandIn
 * is ref. Without a ref, or without such a parameter, AParams passes through unchanged.
 */
#include "RefParams.h"

#include "ElementRefs.h"
#include "MainThread.h"

namespace Dorvik {

std::optional<TDorvikResponse> TakeRef(const TDorvikEndpointShape& ARow, TDorvikMethod AMethod,
                                       TDorvikParams& AParams) {
    const QString RefName = QStringLiteral("ref");
    const QString Ref = AParams.Value(RefName).trimmed();
    if (Ref.isEmpty())
        return std::nullopt;
    QString Target;
    for (const TDorvikParam& Param : ParamsFor(ARow, AMethod))
        if (Param.StandIn && RefName == QLatin1String(Param.StandIn))
            Target = QString::fromLatin1(Param.Name);
    if (Target.isEmpty())
        return std::nullopt;
    // Both given would be ambiguous, so the request is refused rather than one of them being
    // picked.
    if (!AParams.Value(Target).isEmpty())
        return ErrorResponse(Format(QStringLiteral("Give either ref or %s, not both."), Target), 400);
    if (!IsRefText(Ref))
        return ErrorResponse(Format(QStringLiteral("Parameter ref is no ref: %s (refs read like e12)."), Ref),
                             400);
    QString Refusal;
    // Resolving touches live objects, so it runs on the main thread; an empty refusal means the
    // ref is usable.
    RunSync([&] { Refusal = RefRefusal(Ref, ResolveRef(Ref)); });
    if (!Refusal.isEmpty())
        return ErrorResponse(Refusal, 404);
    // Rebuilt rather than edited: every spelling of the target and ref names, compared ignoring
    // case, is dropped before the target is added once as the ref's name form.
    TDorvikParams Rewritten;
    for (const auto& [Name, Value] : AParams.Items())
        if (Name.compare(Target, Qt::CaseInsensitive) != 0 && Name.compare(RefName, Qt::CaseInsensitive) != 0)
            Rewritten.Add(Name, Value);
    Rewritten.Add(Target, RefAsName(Ref));
    AParams = Rewritten;
    return std::nullopt;
}

} // namespace Dorvik
