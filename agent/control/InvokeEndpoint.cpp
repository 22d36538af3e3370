/*
 * Calls a public slot or invokable method of a named component. HandleInvoke parses the args array
 * and hands Invoke to the main thread. Invoke finds the component and its invokable methods of
 * that name, and ChooseMethod picks one overload by scoring how each JSON argument fits each
 * parameter's kind. Each argument is then converted from text with ValueFromText and the method is
 * called through QMetaMethod::invoke. Missing or ambiguous overloads, conversion errors,
 * exceptions and failed calls become error responses; success reports the signature and the return
 * value as text.
 */
#include "InvokeEndpoint.h"

#include "ComponentPaths.h"
#include "MainThread.h"
#include "MethodLookup.h"
#include "RefName.h"
#include "SettingsGuard.h"
#include "TypedValues.h"
#include "ValueRendering.h"

#include <QMetaMethod>

namespace Dorvik {

namespace {

// QMetaMethod::invoke takes at most this many.
constexpr int MostArguments = 10;

// How well a JSON argument fits a parameter: 2 of its own kind, 1 as text
// the parameter's conversion reads, 0 not at all.
int Fit(const TJson& AArg, const TDorvikProperty& AParameter) {
    // Booleans, numbers and null fit only their own kinds. A string fits textual kinds fully and
    // any other kind weakly, because that kind's conversion reads text; for example, "42" for an
    // Integer parameter scores 1.
    const TDorvikKind K = AParameter.Kind;
    if (AArg.is_boolean())
        return K == TDorvikKind::Boolean ? 2 : 0;
    if (AArg.is_number())
        return K == TDorvikKind::Integer || K == TDorvikKind::Int64 || K == TDorvikKind::Float ? 2 : 0;
    if (AArg.is_null())
        return K == TDorvikKind::Reference ? 2 : 0;
    if (!AArg.is_string())
        return 0;
    return K == TDorvikKind::String || K == TDorvikKind::Enumeration || K == TDorvikKind::Reference ||
                   K == TDorvikKind::Color || K == TDorvikKind::DateTime || K == TDorvikKind::Date ||
                   K == TDorvikKind::Time
               ? 2
               : 1;
}

// Every argument becomes text for ValueFromText. true becomes "True", null an empty string, and
// numbers, arrays and objects their JSON dump, so 3.5 becomes "3.5".
QString ArgumentText(const TJson& AArg) {
    if (AArg.is_string())
        return QString::fromStdString(AArg.get<std::string>());
    if (AArg.is_boolean())
        return AArg.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    if (AArg.is_null())
        return QString();
    return QString::fromStdString(AArg.dump());
}

// The overload the arguments fit best; a refusal when none or two fit as well.
std::optional<TDorvikResponse> ChooseMethod(const QList<QMetaMethod>& AMethods, const TJson& AArgs,
                                            const QString& AName, QMetaMethod& AChosen) {
    QList<QMetaMethod> Best;
    int BestScore = 0;
    for (const QMetaMethod& M : AMethods) {
        if (M.parameterCount() != int(AArgs.size()))
            continue;
        // A method scores 1 plus each argument's fit, and drops to 0 as soon as one argument does
        // not fit. For ["3","x"], f(int, QString) scores 1+1+2 = 4 and f(QString, QString) 1+2+2 =
        // 5, so the second wins; a number against a QString would score 0.
        int Score = 1;
        for (int I = 0; I < M.parameterCount() && Score > 0; ++I) {
            const int F = Fit(AArgs[size_t(I)], PropertyOfType(M.parameterMetaType(I)));
            Score = F == 0 ? 0 : Score + F;
        }
        // A higher score restarts Best, and an equal positive score joins it. A method with no
        // parameters and no arguments scores 1.
        if (Score > BestScore) {
            BestScore = Score;
            Best = {M};
        } else if (Score > 0 && Score == BestScore)
            Best.append(M);
    }
    // Best is empty when no overload has this many parameters, or when every one rejects some
    // argument.
    if (Best.isEmpty())
        return ErrorResponse(
            Format(QStringLiteral("No overload of %s takes these %d arguments; there are: %s."), AName,
                   QString::number(AArgs.size()), SignaturesText(AMethods)),
            400);
    if (Best.size() > 1)
        return ErrorResponse(Format(QStringLiteral("Method %s is ambiguous for these arguments: %s."), AName,
                                    SignaturesText(Best)),
                             400);
    AChosen = Best.first();
    return std::nullopt;
}

TDorvikResponse Invoke(const QString& AName, const QString& AMethodName, const TJson& AArgs) {
    QObject* Object = FindComponentByPath(AName);
    if (!Object)
        return NotFoundResponse(QStringLiteral("component"), AName);
    // Components belonging to the agent itself are refused.
    if (BelongsToAgent(Object))
        return AgentSettingsRefusal();
    const QList<QMetaMethod> Methods = MethodsNamed(Object, AMethodName, IsInvokable);
    if (Methods.isEmpty())
        return NotFoundResponse(QStringLiteral("method"), AMethodName);
    QMetaMethod Method;
    if (auto Refusal = ChooseMethod(Methods, AArgs, AMethodName, Method))
        return *Refusal;
    // Sized to the ten argument slots invoke takes; slots past the parameter count stay empty
    // arguments.
    QVariant Values[MostArguments];
    QByteArray TypeNames[MostArguments]; // the arguments point into them until the call
    QGenericArgument Arguments[MostArguments];
    for (int I = 0; I < Method.parameterCount(); ++I) {
        int Status = 400;
        const TDorvikProperty Parameter = PropertyOfType(Method.parameterMetaType(I));
        if (const QString Error = ValueFromText(Parameter, ArgumentText(AArgs[size_t(I)]), Values[I], Status);
            !Error.isEmpty())
            return ErrorResponse(Format(QStringLiteral("Argument %d (%s): %s"), QString::number(I + 1),
                                        Parameter.TypeName, Error),
                                 Status);
        TypeNames[I] = Method.parameterTypeName(I);
        // Each argument points into the storage of Values[I] and TypeNames[I], so neither may
        // change before invoke returns.
        Arguments[I] = QGenericArgument(TypeNames[I].constData(), Values[I].constData());
    }
    const QMetaType ReturnType = Method.returnMetaType();
    // A void method gets a null name and pointer as its return slot, so no result is written.
    const bool Returns = ReturnType.isValid() && ReturnType.id() != QMetaType::Void;
    // For a value return, a default QVariant of the return type provides the storage invoke writes
    // into.
    QVariant Result = Returns ? QVariant(ReturnType) : QVariant();
    const QGenericReturnArgument ReturnSlot(Returns ? Method.typeName() : nullptr,
                                            Returns ? Result.data() : nullptr);
    bool Called = false;
    // Any exception from the called method is caught and reported as 409, with the signature, the
    // exception class and its message.
    try {
        Called = Method.invoke(Object, Qt::DirectConnection, ReturnSlot, Arguments[0], Arguments[1],
                               Arguments[2], Arguments[3], Arguments[4], Arguments[5], Arguments[6],
                               Arguments[7], Arguments[8], Arguments[9]);
    } catch (...) {
        const std::exception_ptr E = std::current_exception();
        return ErrorResponse(Format(QStringLiteral("%s raised %s: %s"), SignatureOf(Method),
                                    ExceptionClassName(E), ExceptionMessage(E)),
                             409);
    }
    if (!Called)
        return ErrorResponse(Format(QStringLiteral("%s could not be called."), SignatureOf(Method)), 409);
    TJson Data = TJson::object();
    Data["name"] = Utf8(RefText(AName));
    Data["method"] = Utf8(SignatureOf(Method));
    Data["returned"] = Returns ? TJson(Utf8(TypedValueText(ReturnType, Result))) : TJson();
    return OkResponse(Data, 200);
}

} // namespace

TDorvikResponse HandleInvoke(const TDorvikParams& AParams) {
    const QString Name = AParams.Value(QStringLiteral("name"));
    const QString MethodName = AParams.Value(QStringLiteral("method")).trimmed();
    const QString ArgsText = AParams.Value(QStringLiteral("args")).trimmed();
    TJson Args = TJson::array();
    // Empty args means no arguments; anything else must parse as a JSON array, so "3" or "{}" is
    // refused.
    if (!ArgsText.isEmpty() && (!ParseJson(Utf8(ArgsText), Args) || !Args.is_array()))
        return ErrorResponse(
            QStringLiteral("Parameter args is a JSON array, for instance [3,\"text\",true]."), 400);
    // Checked before the main-thread call, so more than ten arguments never reach the fixed arrays
    // in Invoke.
    if (Args.size() > size_t(MostArguments))
        return ErrorResponse(Format(QStringLiteral("At most %d arguments."), QString::number(MostArguments)),
                             400);
    return RunSyncResponse([&] { return Invoke(Name, MethodName, Args); });
}

} // namespace Dorvik
