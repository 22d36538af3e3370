// Invoking a component's methods: arguments of several types, a return
// value, a void slot, overloads, and the refusals.

#include "EventFixture.h"

#include <QUrl>

namespace {

// The JSON argument array is percent-encoded so that it can stand as a single query value.
QString Invoke(const char* AMethod, const char* AArgs) {
    return QStringLiteral("/invoke?name=Calculator&method=") + QString::fromLatin1(AMethod) +
           QStringLiteral("&args=") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(AArgs)));
}

// Each case names the method either by its bare name or by a full signature, and the answer gives
// the chosen signature and the return value as text. "40" is converted to int for Add, and an enum
// argument is given by its key name. Mark picks the overload whose type fits the argument.
// Pick(qint64) is reported as Pick(qlonglong), its normalised signature. The void slot SetLimit
// answers null.
TEST_F(EventTest, InvokesWithArgumentsAndAnswersTheReturnValue) {
    const struct {
        const char* Method;
        const char* Args;
        const char* Signature;
        TJson Returned;
    } Cases[] = {
        {"Add", "[2,3]", "Add(int,int)", "5"},
        {"Add(int,int)", "[\"40\",2]", "Add(int,int)", "42"},
        {"Greet", "[\"Ann\"]", "Greet(QString)", "Hello Ann"},
        {"Describe", "[\"mdFast\"]", "Describe(TMode)", "fast"},
        {"Mark", "[\"x\"]", "Mark(QString)", "text x"},
        {"Mark", "[7]", "Mark(int)", "number 7"},
        {"Pick(qint64)", "[9]", "Pick(qlonglong)", "9"},
        {"SetLimit", "[4]", "SetLimit(int)", nullptr},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer A = Post(Invoke(C.Method, C.Args));
        ASSERT_EQ(A.Status, 200) << C.Method << ": " << qPrintable(A.Text);
        EXPECT_EQ(A.Data()["name"], "Calculator") << C.Method;
        EXPECT_EQ(A.Data()["method"], C.Signature) << C.Method;
        EXPECT_EQ(A.Data()["returned"], C.Returned) << C.Method;
    }
    // SetLimit(4) from the last case must have reached the object.
    EXPECT_EQ(App->Calculator->Limit, 4);
    // A widget's slot.
    ASSERT_EQ(Post(QStringLiteral("/invoke?name=spnCount&method=setValue&args=[8]")).Status, 200);
    EXPECT_EQ(App->spnCount->value(), 8);
}

// None of these calls may run: an ambiguous overload, a wrong argument count, arguments that do
// not convert, an args value that is not an array, a signal named as a method, the agent itself
// (403), and a missing method parameter.
TEST_F(EventTest, RefusesCallsThatCannotBeMade) {
    const struct {
        const char* Url;
        int Status;
        const char* Error;
    } Cases[] = {
        {"/invoke?name=Calculator&method=Pick&args=[1]", 400,
         "Method Pick is ambiguous for these arguments: Pick(int), Pick(qlonglong)."},
        {"/invoke?name=Calculator&method=Add&args=[1]", 400,
         "No overload of Add takes these 1 arguments; there are: Add(int,int)."},
        {"/invoke?name=Calculator&method=Add&args=[1,\"abc\"]", 400, nullptr},
        {"/invoke?name=Calculator&method=Describe&args=[\"mdNone\"]", 400, nullptr},
        {"/invoke?name=Calculator&method=Add&args={}", 400,
         "Parameter args is a JSON array, for instance [3,\"text\",true]."},
        {"/invoke?name=Calculator&method=Vanish", 404, "No such method: Vanish"},
        {"/invoke?name=Calculator&method=LimitChanged&args=[1,\"x\"]", 404, "No such method: LimitChanged"},
        {"/invoke?name=nope&method=Add", 404, "No such component: nope"},
        {"/invoke?name=Agent&method=deleteLater", 403, nullptr},
        {"/invoke?name=Calculator", 400, "Parameter method is required."},
    };
    for (const auto& C : Cases) {
        const TAgentAnswer A = Post(QLatin1String(C.Url));
        EXPECT_EQ(A.Status, C.Status) << C.Url << ": " << qPrintable(A.Text);
        if (C.Error) {
            EXPECT_EQ(A.Error(), C.Error) << C.Url;
        } else {
            EXPECT_FALSE(A.Error().empty()) << C.Url;
        }
    }
    EXPECT_NE(App->Agent, nullptr);
    // Limit still being 0 shows that no refused call changed the calculator.
    EXPECT_EQ(App->Calculator->Limit, 0);
}

} // namespace
