/*
 * Runs a POST body of up to 100 steps as requests of their own and gathers their answers into one
 * JSON reply. ReadSteps accepts a JSON array or an object with a steps member and checks every
 * step through ReadStep before any runs, so one bad step refuses the whole batch with 400.
 * HandleBatch then pauses as each step asks, sends it through the agent's SafeDispatch and writes
 * its status and data or error with WriteStepAnswer. A step outside 2xx ends the run unless
 * continue is set, and a stopping server ends it at once; count and stopped report how far it
 * went.
 */
#include "BatchEndpoint.h"

#include "DorvikAgent.h"
#include "JsonWriter.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace Dorvik {

namespace {

// Caps: steps in one batch, and a single step's waitMs in milliseconds.
constexpr size_t MostSteps = 100;
constexpr int MostPauseMs = 60000;

// A step as read: the method defaults to GET, with no pause.
struct TStep {
    QString Method = QStringLiteral("GET");
    QString Path;
    TDorvikParams Params;
    QString Body;
    int WaitMs = 0;
};

// A parameter value as text: strings without quotes, true or false, null as empty, numbers as JSON
// prints them, e.g. 2.5 as 2.5.
QString ScalarText(const TJson& AValue) {
    if (AValue.is_string())
        return QString::fromStdString(AValue.get<std::string>());
    if (AValue.is_boolean())
        return AValue.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return AValue.is_null() ? QString() : QString::fromStdString(AValue.dump());
}

// One step from its JSON; the refusal names the step by its number from 1.
QString ReadStep(const TJson& AItem, size_t AIndex, TStep& AStep) {
    const QString Where = QStringLiteral("Step ") + QString::number(AIndex + 1);
    if (!AItem.is_object())
        return Where + QStringLiteral(" is no JSON object.");
    if (AItem.contains("method")) {
        if (!AItem["method"].is_string())
            return Where + QStringLiteral(": method is a text such as GET or POST.");
        // Upper-cased, so post becomes POST.
        AStep.Method = QString::fromStdString(AItem["method"].get<std::string>()).toUpper();
    }
    if (!AItem.contains("path") || !AItem["path"].is_string() || AItem["path"].get<std::string>().empty())
        return Where + QStringLiteral(" needs a path, such as /click.");
    AStep.Path = QString::fromStdString(AItem["path"].get<std::string>());
    // Case-insensitive, so /BATCH and /x/batch are refused too: batches do not nest.
    if (AStep.Path.endsWith(QStringLiteral("/batch"), Qt::CaseInsensitive))
        return Where + QStringLiteral(": a batch does not run batches.");
    if (AItem.contains("params")) {
        if (!AItem["params"].is_object())
            return Where + QStringLiteral(": params is a JSON object of names to values.");
        for (auto It = AItem["params"].begin(); It != AItem["params"].end(); ++It) {
            if (It->is_object() || It->is_array())
                return Where + QStringLiteral(": the value of parameter ") +
                       QString::fromStdString(It.key()) +
                       QStringLiteral(" is no text, number or truth value.");
            AStep.Params.Add(QString::fromStdString(It.key()), ScalarText(*It));
        }
    }
    // A string body goes as is; any other JSON is sent as its text, e.g. {"a":1}.
    if (AItem.contains("body"))
        AStep.Body = AItem["body"].is_string() ? QString::fromStdString(AItem["body"].get<std::string>())
                                               : QString::fromStdString(AItem["body"].dump());
    if (AItem.contains("waitMs")) {
        const TJson& Wait = AItem["waitMs"];
        // The range check comes before get<int>, so the value fits; 60001 or 1.5 is refused.
        if (!Wait.is_number_integer() || Wait.get<long long>() < 0 || Wait.get<long long>() > MostPauseMs)
            return Where + Format(QStringLiteral(": waitMs is a whole number from 0 to %d."),
                                  QString::number(MostPauseMs));
        AStep.WaitMs = Wait.get<int>();
    }
    return QString();
}

QString ReadSteps(const QString& ABody, std::vector<TStep>& ASteps) {
    TJson Parsed;
    if (!ParseJson(Utf8(ABody), Parsed))
        return QStringLiteral("The body is no JSON: a JSON array of steps, or {\"steps\": [...]}.");
    // An object without steps falls through to the array check and is refused.
    const TJson& List = Parsed.is_object() && Parsed.contains("steps") ? Parsed["steps"] : Parsed;
    if (!List.is_array() || List.empty())
        return QStringLiteral("The body is a JSON array of steps (or {\"steps\": [...]}), at least one.");
    if (List.size() > MostSteps)
        return Format(QStringLiteral("At most %d steps in one batch."), QString::number(MostSteps));
    for (size_t I = 0; I < List.size(); ++I) {
        TStep Step;
        if (const QString Error = ReadStep(List[I], I, Step); !Error.isEmpty())
            return Error;
        ASteps.push_back(std::move(Step));
    }
    return QString();
}

// A step's answer: its status and the data or error it carried.
void WriteStepAnswer(TJsonWriter& W, const TStep& AStep, const TDorvikResponse& R) {
    W.BeginObject();
    W.Key("method");
    W.String(AStep.Method);
    W.Key("path");
    W.String(AStep.Path);
    W.Key("status");
    W.Integer(R.StatusCode);
    TJson Answer;
    // A JSON object answer contributes only these four members; binary or other text is summed up
    // by content type and size, text measured in UTF-8 bytes.
    if (R.Binary.isEmpty() && ParseJson(Utf8(R.Text), Answer) && Answer.is_object()) {
        for (const char* Member : {"data", "error", "exceptionClass", "exceptionMessage"})
            if (Answer.contains(Member)) {
                W.Key(Member);
                W.Value(Answer[Member]);
            }
    } else {
        W.Key("contentType");
        W.String(R.ContentType);
        W.Key("size");
        W.Integer(R.Binary.isEmpty() ? Utf8(R.Text).size() : R.Binary.size());
    }
    W.EndObject();
}

} // namespace

TDorvikResponse HandleBatch(TDorvikAgent& AAgent, const TDorvikContext& C, const TDorvikParams& AParams,
                            const QString& ABody) {
    std::vector<TStep> Steps;
    if (const QString Error = ReadSteps(ABody, Steps); !Error.isEmpty())
        return ErrorResponse(Error, 400);
    const bool GoOn = ParamFlag(&AParams, QStringLiteral("continue"));
    TJsonAnswer Answer;
    TJsonWriter& W = Answer.Data();
    W.BeginObject();
    W.Key("steps");
    W.BeginArray();
    size_t Run = 0;
    bool Stopped = false;
    for (const TStep& Step : Steps) {
        // The pause before the step, in slices that notice a stopping server.
        QElapsedTimer Pause;
        Pause.start();
        // Remaining time is taken from the clock each round: a 120 ms wait sleeps about 50, 50,
        // 20.
        for (qint64 Left = Step.WaitMs; Left > 0 && !C.Stopping(); Left = Step.WaitMs - Pause.elapsed())
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(50, Left)));
        // Checked even without a pause, so no step starts once the server stops.
        if (C.Stopping()) {
            Stopped = true;
            break;
        }
        QElapsedTimer Watch;
        Watch.start();
        const TDorvikResponse R = AAgent.SafeDispatch(Step.Method, Step.Path, Step.Params, Step.Body);
        if (AAgent.LogRequests())
            AAgent.Log(QStringLiteral("  batch step %d: %s %s -> %d (%d ms)"), qint64(Run + 1), Step.Method,
                       Step.Path, R.StatusCode, Watch.elapsed());
        WriteStepAnswer(W, Step, R);
        ++Run;
        // Stopped only when steps were left: a failing last step of three gives stopped false.
        if ((R.StatusCode < 200 || R.StatusCode > 299) && !GoOn) {
            Stopped = Run < Steps.size();
            break;
        }
    }
    W.EndArray();
    W.Key("count");
    W.Integer(qint64(Run));
    W.Key("stopped");
    W.Bool(Stopped);
    W.EndObject();
    // A batch that parsed always answers 200; each step's own status is inside.
    return Answer.Response(200);
}

} // namespace Dorvik
