/*
 * Records every Qt log message: the handler installed by InstallMessageLog appends each one to the
 * event ring as a "message" event, keeps the newest 1000 with file, line and function in its own
 * deque, and passes it on to the handler it replaced. HandleMessages filters that deque by level,
 * category, text and serial. A message's serial is its event's serial, so since values from
 * /events and from the messages share one numbering.
 */
#include "MessageLog.h"

#include "EventRing.h"
#include "JsonWriter.h"
#include "WholeParam.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cstdio>
#include <deque>
#include <mutex>

namespace Dorvik {

namespace {

constexpr size_t Kept = 1000;

struct TMessage {
    quint64 Serial = 0;
    QString Time;
    int Level = 0; // index into LevelNames
    QString Category;
    QString Text;
    QString File;
    int Line = 0;
    QString Function;
};

const char* const LevelNames[] = {"debug", "info", "warning", "critical", "fatal"};

// QtFatalMsg and any value the switch does not name map to "fatal".
int LevelOf(QtMsgType AType) {
    switch (AType) {
    case QtDebugMsg:
        return 0;
    case QtInfoMsg:
        return 1;
    case QtWarningMsg:
        return 2;
    case QtCriticalMsg:
        return 3;
    case QtFatalMsg:
        break;
    }
    return 4;
}

struct TMessageLog {
    std::mutex Lock;
    std::deque<TMessage> Messages;
    QtMessageHandler Previous = nullptr;
};

TMessageLog& Log() {
    // Never destroyed: Qt writes messages while statics go.
    static TMessageLog* L = new TMessageLog;
    return *L;
}

// What the event of a message says too: level, category, text.
void WriteGist(TJsonWriter& W, const TMessage& M) {
    W.Key("level");
    W.String(std::string_view(LevelNames[M.Level]));
    W.Key("category");
    W.String(M.Category);
    W.Key("text");
    W.String(M.Text);
}

void Record(QtMsgType AType, const QMessageLogContext& AContext, const QString& AText) {
    TMessage M;
    M.Level = LevelOf(AType);
    M.Time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // A null category, file or function in the context becomes "default" or an empty string.
    M.Category = QString::fromUtf8(AContext.category ? AContext.category : "default");
    M.Text = AText;
    M.File = QString::fromUtf8(AContext.file ? AContext.file : "");
    M.Line = AContext.line;
    M.Function = QString::fromUtf8(AContext.function ? AContext.function : "");
    // The ring append finishes before the log's lock is taken, so the two locks are never held
    // together.
    M.Serial = TEventRing::Instance().Append("message", [&M](TJsonWriter& W) { WriteGist(W, M); });
    TMessageLog& L = Log();
    std::lock_guard Guard(L.Lock);
    L.Messages.push_back(std::move(M));
    if (L.Messages.size() > Kept)
        L.Messages.pop_front();
}

void Handler(QtMsgType AType, const QMessageLogContext& AContext, const QString& AText) {
    // A message raised while one is recorded (by Qt, in a conversion) is only passed on.
    static thread_local bool Inside = false;
    if (!Inside) {
        Inside = true;
        try {
            // A failure while recording is swallowed so that the message still reaches the next
            // handler.
            Record(AType, AContext, AText);
        } catch (...) {
        }
        Inside = false;
    }
    // Every message, recorded or not, goes on to the handler that was there before.
    if (QtMessageHandler Previous = Log().Previous)
        Previous(AType, AContext, AText);
    else {
        // What Qt's own handler writes on this platform.
        const QString Line = qFormatLogMessage(AType, AContext, AText);
        std::fprintf(stderr, "%s\n", Line.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

// -1 for a name that is no level.
int LevelNamed(const QString& AName) {
    for (int I = 0; I < int(std::size(LevelNames)); ++I)
        if (AName == QLatin1String(LevelNames[I]))
            return I;
    return -1;
}

void WriteMessage(TJsonWriter& W, const TMessage& M) {
    W.BeginObject();
    W.Key("serial");
    W.Unsigned(M.Serial);
    W.Key("time");
    W.String(M.Time);
    WriteGist(W, M);
    // File and line are written only when the context named a file.
    if (!M.File.isEmpty()) {
        W.Key("file");
        W.String(M.File);
        W.Key("line");
        W.Integer(M.Line);
    }
    if (!M.Function.isEmpty()) {
        W.Key("function");
        W.String(M.Function);
    }
    W.EndObject();
}

} // namespace

void InstallMessageLog() {
    static std::once_flag Once;
    // call_once keeps the first previous handler; a second install would make Handler its own
    // previous and call itself without end.
    std::call_once(Once, [] { Log().Previous = qInstallMessageHandler(Handler); });
}

TDorvikResponse HandleMessages(const TDorvikParams& AParams) {
    InstallMessageLog();
    const QString LevelText = AParams.Value(QStringLiteral("level")).trimmed().toLower();
    // level is a minimum: empty keeps every level, "warning" keeps warning, critical and fatal.
    const int Level = LevelText.isEmpty() ? 0 : LevelNamed(LevelText);
    if (Level < 0)
        return ErrorResponse(
            QStringLiteral("Parameter level is one of debug, info, warning, critical, fatal."), 400);
    const QString Category = AParams.Value(QStringLiteral("category")).trimmed();
    const QString Text = AParams.Value(QStringLiteral("text"));
    bool SinceOk = true;
    const QString SinceText = AParams.Value(QStringLiteral("since")).trimmed();
    // since is strict: only messages with a larger serial pass.
    const quint64 Since = SinceText.isEmpty() ? 0 : SinceText.toULongLong(&SinceOk, 10);
    if (!SinceOk)
        return ErrorResponse(QStringLiteral("Parameter since is the serial of an earlier message or event."),
                             400);
    int Max = int(Kept);
    if (const QString Error = ReadWholeParam(AParams, QStringLiteral("max"), 1, Max, int(Kept));
        !Error.isEmpty())
        return ErrorResponse(Error, 400);
    std::vector<TMessage> Chosen;
    {
        TMessageLog& L = Log();
        std::lock_guard Guard(L.Lock);
        // Matches are copied under the lock and written after it is released.
        for (const TMessage& M : L.Messages)
            if (M.Serial > Since && M.Level >= Level && (Category.isEmpty() || M.Category == Category) &&
                (Text.isEmpty() || M.Text.contains(Text, Qt::CaseInsensitive)))
                Chosen.push_back(M);
    }
    // The newest ones when more match than are asked for.
    const size_t Skip = Chosen.size() > size_t(Max) ? Chosen.size() - size_t(Max) : 0;
    TJsonAnswer Answer;
    TJsonWriter& W = Answer.Data();
    W.BeginObject();
    W.Key("messages");
    W.BeginArray();
    // With 30 matches and max=10, Skip is 20, the last ten in log order are written, and truncated
    // is true.
    for (size_t I = Skip; I < Chosen.size(); ++I)
        WriteMessage(W, Chosen[I]);
    W.EndArray();
    W.Key("count");
    W.Integer(qint64(Chosen.size() - Skip));
    W.Key("truncated");
    W.Bool(Skip > 0);
    W.EndObject();
    return Answer.Response(200);
}

} // namespace Dorvik

// From the application object's start, so that the first lines are kept too.
static void StartMessageLog() {
    Dorvik::InstallMessageLog();
}
// Qt runs StartMessageLog when the QCoreApplication is constructed.
Q_COREAPP_STARTUP_FUNCTION(StartMessageLog)
