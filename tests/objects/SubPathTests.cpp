// Paths below a component: sub-objects, numbered elements and properties.

#include "ObjectFixture.h"
#include "PropertyPaths.h"

#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Dorvik;

namespace {

// Reads the "error" member of the JSON body; a body that is not a JSON object or lacks that member
// gives an empty string, so a comparison with a non-empty message fails instead of crashing.
QString ErrorOf(const TDorvikResponse& R) {
    return QJsonDocument::fromJson(R.Text.toUtf8()).object().value(QStringLiteral("error")).toString();
}

} // namespace

// Each case gives a raw step and what ParsePathStep must leave in Name, Index and Error. Blanks
// around the name and inside the brackets are dropped, a step with no brackets gets index -1, and
// every refusal leaves an empty name and -1 with a message quoting the step.
TEST(PathSteps, ParsePathStepSplitsNameAndIndex) {
    const struct {
        const char* Step;
        const char* Name;
        // -1 means no index, both for a plain name and after any refusal.
        int Index;
        const char* Error;
    } Cases[] = {
        {"Columns", "Columns", -1, ""},
        {" Columns ", "Columns", -1, ""},
        {"Columns[2]", "Columns", 2, ""},
        {" Columns [ 2 ] ", "Columns", 2, ""},
        {"Columns[-1]", "", -1, "An index does not go below zero: Columns[-1]."},
        {"Columns[x]", "", -1, "Columns[x] is not a step - the index has to be a whole number."},
        {"[2]", "", -1, "[2] is not a step - the index has to be a whole number."},
        {"Columns[]", "", -1, "Columns[] is not a step - the index has to be a whole number."},
        {"Columns[2]x", "", -1,
         "Columns[2]x is not a step - an index goes in brackets at the end, like Columns[2]."},
        {"Columns2]", "", -1,
         "Columns2] is not a step - an index goes in brackets at the end, like Columns[2]."},
        {"Columns[2", "", -1,
         "Columns[2 is not a step - an index goes in brackets at the end, like Columns[2]."},
    };
    for (const auto& C : Cases) {
        QString Name, Error;
        // Starting at 7 shows the parser itself writes -1, rather than leaving the caller's value
        // alone.
        int Index = 7;
        const bool Ok = ParsePathStep(QString::fromLatin1(C.Step), Name, Index, Error);
        // Success is expected exactly when the case's error text is empty; *C.Error == 0 tests its
        // first character, so "Columns[2]" with "" must succeed.
        EXPECT_EQ(Ok, *C.Error == 0) << C.Step;
        EXPECT_EQ(Name, QString::fromLatin1(C.Name)) << C.Step;
        EXPECT_EQ(Index, C.Index) << C.Step;
        EXPECT_EQ(Error, QString::fromLatin1(C.Error)) << C.Step;
    }
}

// Resolves a sub-path below a named component. On success only the target's class is compared;
// every refusal, parse errors included, must answer 404 with the exact message. Cases show that an
// empty or blank path gives the component itself, that step names match regardless of case
// ("FONT"), and that values which are not objects are refused with a pointer to prop=.
TEST_F(InspectionTest, SubPathsLeadToObjectsOrSayWhyNot) {
    const struct {
        const char* Component;
        const char* Sub;
        const char* ClassName; // of the target, empty for an error
        const char* Error;
    } Cases[] = {
        {"btnSave", "", "QPushButton", ""},
        {"btnSave", "  ", "QPushButton", ""},
        {"btnSave", "font", "QFont", ""},
        {"btnSave", "FONT", "QFont", ""},
        {"prbValues", "Columns", "TProbeColumns", ""},
        {"prbValues", "Columns[1]", "TProbeColumn", ""},
        {"prbValues", "Columns[-1]", "", "An index does not go below zero: Columns[-1]."},
        {"prbValues", "Columns[x]", "", "Columns[x] is not a step - the index has to be a whole number."},
        {"prbValues", "Columns[2]x", "",
         "Columns[2]x is not a step - an index goes in brackets at the end, like Columns[2]."},
        {"prbValues", "Columns[4]", "", "TProbeColumns holds 4, so 4 is past the end."},
        {"prbValues", "Columns[2]", "", "Element 2 of TProbeColumns is not there."},
        {"prbValues", "Columns[3]", "",
         "Element 3 of TProbeColumns could not be read: element three is broken"},
        {"prbValues", "Words[0]", "", "TProbeWords holds QString, not objects - read it with prop= instead."},
        {"prbValues", "Buddy", "", "Buddy is empty."},
        {"prbValues", "Fragile", "", "Reading Fragile failed: the getter broke"},
        {"btnSave", "font[0]", "", "QFont holds no numbered elements."},
        {"btnSave", "font..pointSize", "", "Empty step in the path: font..pointSize."},
        {"btnSave", "text", "", "text is not an object - read it with prop=text."},
        {"btnSave", "font.pointSize", "", "pointSize is not an object - read it with prop=pointSize."},
        {"btnSave", "nothing", "", "QPushButton has no readable property nothing."},
        {"btnSave", "font.nothing", "", "QFont has no readable property nothing."},
        {"btnSave", "geometry", "QRect", ""},
    };
    // Component, Target and Error are fresh each round, so no case sees what the one before left
    // behind.
    for (const auto& C : Cases) {
        QObject* Component = nullptr;
        TDorvikInstance Target;
        TDorvikResponse Error;
        const bool Ok = ResolveTarget(QString::fromLatin1(C.Component), QString::fromLatin1(C.Sub), Component,
                                      Target, Error);
        EXPECT_EQ(Ok, *C.Error == 0) << C.Sub;
        if (Ok) {
            // TProbeColumns holds 4 elements, so indexes 0 to 3 are in range: 4 is refused as past
            // the end, while 2 and 3 are in range and fail later, as missing and as unreadable.
            EXPECT_EQ(Target.ClassName(), QString::fromLatin1(C.ClassName)) << C.Sub;
        } else {
            EXPECT_EQ(Error.StatusCode, 404) << C.Sub;
            EXPECT_EQ(ErrorOf(Error), QString::fromLatin1(C.Error)) << C.Sub;
        }
    }
}

// An indexed step must give the element object itself from the collection, and Component must stay
// the named component; an empty sub-path must then give the component as the target.
TEST_F(InspectionTest, AnElementIsTheObjectItself) {
    QObject* Component = nullptr;
    TDorvikInstance Target;
    TDorvikResponse Error;
    ASSERT_TRUE(
        ResolveTarget(QStringLiteral("prbValues"), QStringLiteral("Columns[1]"), Component, Target, Error));
    EXPECT_EQ(Component, App->Probe);
    EXPECT_EQ(Target.Object(), App->Probe->Columns()->at(1));
    ASSERT_TRUE(ResolveTarget(QStringLiteral("prbValues"), QString(), Component, Target, Error));
    EXPECT_EQ(Target.Object(), App->Probe);
}

// Property names match regardless of case and come back in their declared spelling: "POINTSIZE"
// below font resolves to "pointSize". An unknown component and an unknown property are refused
// with different messages.
TEST_F(InspectionTest, ResolvePropertyAndItsNotFoundAnswers) {
    QObject* Component = nullptr;
    TDorvikInstance Target;
    TDorvikProperty Property;
    TDorvikResponse Error;
    ASSERT_TRUE(ResolveProperty(QStringLiteral("btnSave"), QStringLiteral("font"),
                                QStringLiteral("POINTSIZE"), Component, Target, Property, Error));
    EXPECT_EQ(Property.Name, QStringLiteral("pointSize"));
    EXPECT_EQ(Property.Kind, TDorvikKind::Integer);

    EXPECT_FALSE(ResolveProperty(QStringLiteral("nothing"), QString(), QStringLiteral("text"), Component,
                                 Target, Property, Error));
    EXPECT_EQ(Error.StatusCode, 404);
    EXPECT_EQ(ErrorOf(Error), QStringLiteral("No such component: nothing"));
    EXPECT_FALSE(ResolveProperty(QStringLiteral("btnSave"), QString(), QStringLiteral("nope"), Component,
                                 Target, Property, Error));
    EXPECT_EQ(ErrorOf(Error), QStringLiteral("No such property: nope"));
}

// Writing a member of a value property such as font or geometry must reach the widget that owns
// the value, which the test checks on the widget itself and then by reading back.
TEST_F(InspectionTest, AMemberIsWrittenBackThroughItsOwner) {
    QObject* Component = nullptr;
    TDorvikInstance Target;
    TDorvikProperty Property;
    TDorvikResponse Error;
    ASSERT_TRUE(ResolveProperty(QStringLiteral("btnSave"), QStringLiteral("font"),
                                QStringLiteral("pointSize"), Component, Target, Property, Error));
    EXPECT_TRUE(Property.Writable);
    WriteProperty(Target, Property, 23);
    EXPECT_EQ(App->btnSave->font().pointSize(), 23);
    EXPECT_EQ(ReadProperty(Target, Property).toInt(), 23);

    ASSERT_TRUE(ResolveProperty(QStringLiteral("btnSave"), QStringLiteral("geometry"),
                                QStringLiteral("width"), Component, Target, Property, Error));
    WriteProperty(Target, Property, 111);
    EXPECT_EQ(App->btnSave->width(), 111);
    // x stays 5, so writing width through geometry changes only that member of the rectangle.
    EXPECT_EQ(App->btnSave->x(), 5);

    // A member of a read-only value cannot be written.
    ASSERT_TRUE(ResolveProperty(QStringLiteral("btnSave"), QStringLiteral("rect"), QStringLiteral("width"),
                                Component, Target, Property, Error));
    // QWidget's rect property has no setter, so its members are reported not writable and a write
    // throws EDorvikPropertyError.
    EXPECT_FALSE(Property.Writable);
    EXPECT_THROW(WriteProperty(Target, Property, 5), EDorvikPropertyError);
}

// Properties come from several sources: the memo's lines as a non-designable list, dynamic
// properties added with setProperty, and enum and flag types with their qualified names.
TEST_F(InspectionTest, PropertiesComeFromEverySource) {
    TDorvikProperty P;
    const TDorvikInstance Memo(App->memNotes);
    ASSERT_TRUE(FindProperty(Memo, QStringLiteral("lines"), P));
    EXPECT_EQ(P.Kind, TDorvikKind::List);
    EXPECT_FALSE(P.Designable);
    // ReadLines asks for 5 lines from index 38, but only indexes 38 and 39 exist among 40 lines,
    // so 40 - 38 = 2 lines come back.
    EXPECT_EQ(LineCount(Memo, P), 40);
    EXPECT_EQ(ReadLines(Memo, P, 38, 5), (QStringList{"Line 39", "Line 40"}));

    App->btnSave->setProperty("reviewed", true);
    App->btnSave->setProperty("_q_internal", 1);
    const TDorvikInstance Button(App->btnSave);
    ASSERT_TRUE(FindProperty(Button, QStringLiteral("reviewed"), P));
    EXPECT_EQ(P.Kind, TDorvikKind::Boolean);
    // A dynamic property whose name begins with "_q_" is not found, matching Qt's use of that
    // prefix for internal properties.
    EXPECT_FALSE(FindProperty(Button, QStringLiteral("_q_internal"), P));

    // The most derived class comes first.
    const QList<TDorvikProperty> All = PropertiesOf(Button);
    ASSERT_FALSE(All.isEmpty());
    // autoDefault is declared by QPushButton, the most derived class, and the dynamic property
    // reviewed comes after every declared one.
    EXPECT_EQ(All.first().Name, QStringLiteral("autoDefault"));
    EXPECT_EQ(All.last().Name, QStringLiteral("reviewed"));

    ASSERT_TRUE(FindProperty(TDorvikInstance(App->Probe), QStringLiteral("Hint"), P));
    EXPECT_FALSE(P.Designable);
    ASSERT_TRUE(FindProperty(TDorvikInstance(App->Probe), QStringLiteral("Temper"), P));
    // An enum's type name carries its class, and a flags property has Kind Set with the flags
    // type's name.
    EXPECT_EQ(P.TypeName, QStringLiteral("TProbeWidget::Mood"));
    ASSERT_TRUE(FindProperty(TDorvikInstance(App->Probe), QStringLiteral("Placement"), P));
    EXPECT_EQ(P.Kind, TDorvikKind::Set);
    EXPECT_EQ(P.TypeName, QStringLiteral("Qt::Alignment"));
}
