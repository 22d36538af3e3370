// /batch: several requests in one, in order, each answered; the first that
// does not succeed ends the run unless asked to go on; the body's refusals.

#include "EventFixture.h"

namespace {

// The body here is a bare array. A step without a method runs as GET, as the answer's method field
// shows. Each step's answer carries status, path, method and data, and count is 3 here.
TEST_F(EventTest, ABatchRunsItsStepsInOrderAndAnswersEach) {
    const TAgentAnswer A = Post(QStringLiteral("/batch"), QStringLiteral(R"([
        {"method":"POST","path":"/property","params":{"name":"spnCount","prop":"value","value":6}},
        {"path":"/property","params":{"name":"spnCount","prop":"value"},"waitMs":10},
        {"method":"POST","path":"/invoke","params":{"name":"Calculator","method":"Add","args":"[1,2]"}}])"));
    ASSERT_EQ(A.Status, 200) << qPrintable(A.Text);
    const TJson& Steps = A.Data()["steps"];
    ASSERT_EQ(Steps.size(), 3u);
    EXPECT_EQ(Column(Steps, "status"), (std::vector<TJson>{200, 200, 200}));
    // Step 2 reads back the value step 1 wrote, so the steps run in order; Add's result comes back
    // as the string 3.
    EXPECT_EQ(Steps[1]["data"]["value"], "6");
    EXPECT_EQ(Steps[2]["data"]["returned"], "3");
    EXPECT_EQ(Steps[0]["path"], "/property");
    EXPECT_EQ(Steps[1]["method"], "GET");
    EXPECT_EQ(A.Data()["count"], 3);
    EXPECT_EQ(A.Data()["stopped"], false);
    EXPECT_EQ(App->spnCount->value(), 6);
}

// Here the body is an object holding steps. Without continue, the 404 of step 2 ends the run, so
// step 3 never sets the limit to 2. With continue=true all three steps run, and stopped stays
// false even though one of them failed.
TEST_F(EventTest, ABatchStopsAtAStepThatFailsUnlessToldToGoOn) {
    const QString Body = QStringLiteral(R"({"steps":[
        {"method":"POST","path":"/invoke","params":{"name":"Calculator","method":"SetLimit","args":"[1]"}},
        {"method":"POST","path":"/click","params":{"name":"btnMissing"}},
        {"method":"POST","path":"/invoke","params":{"name":"Calculator","method":"SetLimit","args":"[2]"}}]})");
    const TAgentAnswer Stopped = Post(QStringLiteral("/batch"), Body);
    ASSERT_EQ(Stopped.Status, 200) << qPrintable(Stopped.Text);
    EXPECT_EQ(Column(Stopped.Data()["steps"], "status"), (std::vector<TJson>{200, 404}));
    EXPECT_EQ(Stopped.Data()["steps"][1]["error"], "No such control: btnMissing");
    EXPECT_EQ(Stopped.Data()["stopped"], true);
    EXPECT_EQ(App->Calculator->Limit, 1);
    const TAgentAnswer Went = Post(QStringLiteral("/batch?continue=true"), Body);
    EXPECT_EQ(Column(Went.Data()["steps"], "status"), (std::vector<TJson>{200, 404, 200}));
    EXPECT_EQ(Went.Data()["stopped"], false);
    EXPECT_EQ(App->Calculator->Limit, 2);
}

// Each refusal is a 400 with a fixed message. Steps are counted from 1, a nested /batch is
// refused, params must be an object, and waitMs must be from 0 to 60000.
TEST_F(EventTest, RefusesABatchItCannotRead) {
    const struct {
        const char* Body;
        const char* Error;
    } Cases[] = {
        {"not json", "The body is no JSON: a JSON array of steps, or {\"steps\": [...]}."},
        {"[]", "The body is a JSON array of steps (or {\"steps\": [...]}), at least one."},
        {"[{\"method\":\"GET\"}]", "Step 1 needs a path, such as /click."},
        {"[{\"path\":\"/ping\"},{\"path\":\"/batch\"}]", "Step 2: a batch does not run batches."},
        {"[{\"path\":\"/ping\",\"params\":[1]}]", "Step 1: params is a JSON object of names to values."},
        {"[{\"path\":\"/ping\",\"waitMs\":-1}]", "Step 1: waitMs is a whole number from 0 to 60000."},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer A = Post(QStringLiteral("/batch"), QString::fromUtf8(C.Body));
        EXPECT_EQ(A.Status, 400) << C.Body << ": " << qPrintable(A.Text);
        EXPECT_EQ(A.Error(), C.Error) << C.Body;
    }
    // Builds a comma-separated array of 101 ping steps, one more than the limit of 100.
    std::string Many = "[";
    for (int I = 0; I < 101; ++I)
        Many += std::string(I ? "," : "") + "{\"path\":\"/ping\"}";
    EXPECT_EQ(Post(QStringLiteral("/batch"), QString::fromStdString(Many + "]")).Error(),
              "At most 100 steps in one batch.");
}

} // namespace
