// The MCP server fed any body and any MCP headers through ExecuteMcp, with
// every tool reachable: every answer is one JSON-RPC message that matches
// its status, the agent's own settings never change and its token is never
// shown.

#include "FuzzFixture.h"
#include "FuzzSupport.h"
#include "Json.h"

using namespace Dorvik;

namespace {

void CheckAnswer(int AStatus, const QString& AText, const QString& AInput) {
    const QString Detail = AInput + QStringLiteral(" -> ") + QString::number(AStatus) + u' ' + AText;
    FUZZ_CHECK(AStatus == 200 || AStatus == 202 || AStatus == 400 || AStatus == 404, Detail);
    if (AStatus == 202) {
        FUZZ_CHECK(AText.isEmpty(), Detail);
        return;
    }
    TJson Message;
    FUZZ_CHECK(ParseJson(AText.toStdString(), Message) && Message.is_object(), Detail);
    FUZZ_CHECK(Message.value("jsonrpc", std::string()) == "2.0", Detail);
    FUZZ_CHECK(Message.contains("result") != Message.contains("error"), Detail);
    if (AStatus != 200)
        FUZZ_CHECK(Message.contains("error"), Detail);
    FUZZ_CHECK(!AText.contains(QStringLiteral("fuzz-secret")), Detail);
}

// The wait tool sleeps until its time-out by design (the caller chooses it,
// up to hours); its own tests cover it, here it would only stall the run.
bool NamesTheWaitTool(const TJson& AValue) {
    if (AValue.is_string())
        return AValue.get_ref<const std::string&>() == "wait";
    if (AValue.is_structured())
        for (const TJson& Item : AValue)
            if (NamesTheWaitTool(Item))
                return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::Fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const Fuzz::TFixture& F = Fuzz::Fixture();
    static const auto Settings = Fuzz::AgentSettings();

    // Header lines (name=value) up to an empty line, then the body; without
    // an empty line there are no headers and their checks are off.
    const QByteArray Input = Fuzz::Bytes(AData, ASize);
    const qsizetype Split = Input.indexOf("\n\n");
    QStringList Headers;
    if (Split >= 0)
        Headers = QString::fromUtf8(Input.left(Split)).split(u'\n');
    const QString Body = QString::fromUtf8(Split >= 0 ? Input.mid(Split + 2) : Input);

    TJson Parsed;
    if (ParseJson(Body.toStdString(), Parsed) && NamesTheWaitTool(Parsed))
        return 0;

    int Status = 0;
    QString Text;
    F.Agent->ExecuteMcp(Body, Split >= 0 ? &Headers : nullptr, Status, Text);
    CheckAnswer(Status, Text, QString::fromUtf8(Input));
    FUZZ_CHECK(Fuzz::AgentSettings() == Settings, QString::fromUtf8(Input));
    return 0;
}
