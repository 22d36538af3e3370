// Property values and their description as JSON, and where controls sit.

#include "ComponentPaths.h"
#include "Json.h"
#include "ObjectFixture.h"
#include "Pictures.h"
#include "ValueRendering.h"

#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Dorvik;

namespace {

// AObject: an object or an instance.
template <class T>
TJson Properties(const T& AObject, bool AWithPublic, int ACap = 0, TJson* AMeta = nullptr,
                 bool AMayWrite = true, const QStringList* AFilter = nullptr) {
    // The properties are written into Text through TPropertiesWriter and parsed back, so tests can
    // look values up by key, and a failed parse fails the test. AWithPublic adds the
    // non-designable properties, ACap limits list lengths, AMeta collects what each property is,
    // AMayWrite false marks settable ones read-only, and AFilter limits the names written.
    std::string Text;
    TJsonWriter Writer(Text);
    TPropertiesWriter(AFilter, AWithPublic, ACap).Write(Writer, TDorvikInstance(AObject), AMeta, AMayWrite);
    TJson Result;
    EXPECT_TRUE(ParseJson(Text, Result)) << Text;
    return Result;
}

// Strings come out without their JSON quotes and any other value as its dump, so a string value
// compares by its plain text.
std::string Text(const TJson& AValue) {
    return AValue.is_string() ? AValue.get<std::string>() : AValue.dump();
}

} // namespace

TEST_F(InspectionTest, ScalarTextsOfEveryKind) {
    // Building the expected texts from DisplayLocale keeps them true in any locale: decimals use
    // the locale, a date uses the short format, a time the long format, and a date-time joins the
    // two with one space.
    const TJson P = Properties(App->Probe, true);
    const QLocale L = DisplayLocale();
    const QString Stamp = L.toString(QDate(2026, 9, 27), QLocale::ShortFormat) + u' ' +
                          L.toString(QTime(14, 30), QLocale::LongFormat);
    // Whole 64-bit values keep every digit; 18000000000000000000 is above the signed 64-bit
    // maximum of about 9.22e18, so Serial must be read as unsigned. Enums show their key (Busy),
    // booleans True, and flags a bracketed list; a failing getter gives an error text, and types
    // without a text form give their class in parentheses.
    const struct {
        const char* Name;
        std::string Expected;
    } Cases[] = {
        {"Amount", "7"},
        {"Level", "3"},
        {"Offset", "-2"},
        {"Mask", "4000000000"},
        {"Big", "-5000000000"},
        {"Serial", "18000000000000000000"},
        {"Ratio", Utf8(L.toString(0.25))},
        {"Scale", Utf8(L.toString(2.5))},
        {"Stamp", Utf8(Stamp)},
        {"Day", Utf8(L.toString(QDate(2026, 9, 27), QLocale::ShortFormat))},
        {"Clock", Utf8(L.toString(QTime(14, 30), QLocale::LongFormat))},
        {"Temper", "Busy"},
        {"Ready", "True"},
        {"Placement", "[AlignLeft,AlignTop]"},
        {"Marker", "x"},
        {"Anything", "(variant)"},
        {"Tint", "#ff0000"},
        {"Buddy", ""},
        {"Note", "note"},
        {"Raw", "raw"},
        {"Fixed", "fixed"},
        {"Fragile", "(error: the getter broke)"},
        {"Home", "https://example.org/"},
        {"Region", "(record)"},
        {"Columns", "(TProbeColumns)[0]"},
        {"Hint", ""},
        {"Picture", "(QPixmap)"},
        {"font", "(QFont)"},
        {"geometry", "(QRect)"},
    };
    // ASSERT ends the test at the first missing name, so P is never indexed with a key it lacks.
    for (const auto& C : Cases) {
        ASSERT_TRUE(P.contains(C.Name)) << C.Name;
        EXPECT_EQ(Text(P[C.Name]), C.Expected) << C.Name;
    }
    // A string list comes out as a JSON array, not as one text.
    EXPECT_EQ(P["Tags"], TJson::array({"one", "two"}));
}

TEST_F(InspectionTest, DesignableAndOtherProperties) {
    // Without AWithPublic the non-designable Hint is left out, and both Hint and visible come back
    // once it is set.
    const TJson Designable = Properties(App->Probe, false);
    EXPECT_FALSE(Designable.contains("Hint"));
    EXPECT_FALSE(Designable.contains("visible")); // not designable in Qt
    EXPECT_TRUE(Designable.contains("Amount"));
    EXPECT_EQ(Designable.begin().key(), "Amount"); // the most derived class first
    const TJson All = Properties(App->Probe, true);
    EXPECT_TRUE(All.contains("Hint"));
    EXPECT_TRUE(All.contains("visible"));
    // Filter names match regardless of case (TEXT finds text) and an unknown one is skipped, so
    // exactly two values are written.
    const QStringList Filter{QStringLiteral("TEXT"), QStringLiteral("enabled"), QStringLiteral("nothing")};
    const TJson Some = Properties(App->btnSave, true, 0, nullptr, true, &Filter);
    EXPECT_EQ(Some.dump(), R"({"text":"Save","enabled":"True"})");
}

TEST_F(InspectionTest, AFormAndAReference) {
    // A reference is written as the referenced object's owner path, the same text ObjectText
    // gives; a null object gives an empty string.
    EXPECT_EQ(Properties(App->Main, false)["font"], "(QFont)");
    App->Probe->SetBuddy(App->Label1);
    EXPECT_EQ(Properties(App->Probe, false)["Buddy"], "frmMain.(QLabel)[1]");
    EXPECT_EQ(ObjectText(nullptr), QString());
    EXPECT_EQ(ObjectText(App->btnSave), QStringLiteral("frmMain.btnSave"));
}

TEST_F(InspectionTest, LinesAreCappedWithCountAndTruncated) {
    TJson Meta = TJson::object();
    const QStringList Filter{QStringLiteral("lines")};
    const TJson P = Properties(App->memNotes, true, 3, &Meta, true, &Filter);
    EXPECT_EQ(P["lines"], TJson::array({"Line 1", "Line 2", "Line 3"}));
    EXPECT_EQ(Meta["lines"].dump(), R"({"count":40,"truncated":true})");

    TDorvikProperty Lines;
    ASSERT_TRUE(FindProperty(TDorvikInstance(App->memNotes), QStringLiteral("lines"), Lines));
    bool Truncated = false;
    int Count = 0;
    // A cap of 3 from index 38 leaves only the last two of the 40 lines, so nothing is cut:
    // Truncated ends false and Count still reports all 40.
    EXPECT_EQ(LinesToJson(TDorvikInstance(App->memNotes), Lines, 3, 38, Truncated, &Count),
              TJson::array({"Line 39", "Line 40"}));
    EXPECT_FALSE(Truncated);
    EXPECT_EQ(Count, 40);
    // A cap of 0 with a negative start still returns all 40 lines; after clear the array is empty
    // and Count is 0.
    EXPECT_EQ(LinesToJson(TDorvikInstance(App->memNotes), Lines, 0, -5, Truncated).size(), 40u);
    App->memNotes->clear();
    EXPECT_EQ(LinesToJson(TDorvikInstance(App->memNotes), Lines, 0, 0, Truncated, &Count), TJson::array());
    EXPECT_EQ(Count, 0);
}

TEST_F(InspectionTest, MetaSaysWhatEachPropertyIs) {
    TJson Meta = TJson::object();
    // Meta holds only properties that have something to say: a colour's name and rgb, the allowed
    // values of an enum or a bool in order, writable false for read-only ones, the class, count
    // and indexing of a referenced collection, and whether a value is an image.
    Properties(App->Probe, true, 0, &Meta, true);
    EXPECT_EQ(Meta["Tint"].dump(), R"({"named":"red","rgb":"#ff0000"})");
    EXPECT_EQ(Meta["Temper"].dump(), R"({"values":["Calm","Busy","Angry"]})");
    EXPECT_EQ(Meta["Ready"].dump(), R"({"values":["False","True"]})");
    EXPECT_EQ(Meta["Fixed"].dump(), R"({"writable":false})");
    EXPECT_EQ(Meta["Placement"].dump(), R"({"writable":false})");
    EXPECT_EQ(Meta["Buddy"].dump(), R"({"reference":"QLabel"})");
    EXPECT_EQ(Meta["Columns"].dump(),
              R"({"writable":false,"reference":"TProbeColumns","count":4,"indexed":true})");
    EXPECT_EQ(Meta["Words"].dump(), R"({"writable":false,"reference":"TProbeWords","count":2})");
    EXPECT_EQ(Meta["Picture"].dump(), R"({"image":true})");
    EXPECT_EQ(Meta["Tags"].dump(), R"({"count":2})");
    EXPECT_FALSE(Meta.contains("Amount"));  // settable: nothing to say
    EXPECT_FALSE(Meta.contains("Fragile")); // its reading failed
    EXPECT_EQ(Meta["font"].dump(), R"({"writable":false})");

    // With AMayWrite false even the settable Amount gets writable false, and 0x123456 has no
    // colour name, so Tint's meta holds rgb only.
    App->Probe->SetTint(QColor(0x12, 0x34, 0x56));
    App->Probe->SetAmount(1);
    TJson Closed = TJson::object();
    Properties(App->Probe, true, 0, &Closed, false);
    EXPECT_EQ(Closed["Tint"].dump(), R"({"rgb":"#123456","writable":false})");
    EXPECT_EQ(Closed["Amount"].dump(), R"({"writable":false})");

    // An invalid colour gets no meta entry and an empty text.
    App->Probe->SetTint(QColor());
    TJson NoColour = TJson::object();
    Properties(App->Probe, true, 0, &NoColour, true);
    EXPECT_FALSE(NoColour.contains("Tint"));
    EXPECT_EQ(Properties(App->Probe, false)["Tint"], "");
}

TEST_F(InspectionTest, BoundsInThreeFrames) {
    // inParent is 5,6 and inForm 15,26, so pnlLeft sits at 10,20 in the form; onScreen comes from
    // mapToGlobal, so it depends on where the window is.
    const TJson Button = ControlBoundsJson(App->btnSave);
    const QPoint Global = App->btnSave->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(Button.dump(), Utf8(QStringLiteral(R"({"width":80,"height":24,"inParent":{"left":5,"top":6},)"
                                                 R"("inForm":{"left":15,"top":26},)"
                                                 R"("onScreen":{"left":%1,"top":%2}})")
                                      .arg(Global.x())
                                      .arg(Global.y())));
    // For a form, inForm is the origin and onScreen must equal inParent.
    const TJson Form = ControlBoundsJson(App->Main);
    EXPECT_EQ(Form["inForm"].dump(), R"({"left":0,"top":0})");
    EXPECT_EQ(Form["onScreen"], Form["inParent"]);

    // A form not shown yet: no place on the screen, offsets added up.
    EXPECT_FALSE(HandlesAllocated(App->LaterChild));
    // Later's child still gets inForm 16,18 by adding up offsets, though nothing of it is on the
    // screen yet; onScreen is null both for it and for its form.
    const TJson Later = ControlBoundsJson(App->LaterChild);
    EXPECT_EQ(Later["inForm"].dump(), R"({"left":16,"top":18})");
    EXPECT_TRUE(Later["onScreen"].is_null());
    EXPECT_TRUE(ControlBoundsJson(App->Later)["onScreen"].is_null());

    // The children of a hidden panel are not on the screen.
    EXPECT_FALSE(IsControlShowing(App->edtInner));
    // edtInner still has a place in its form, 230,32, but its hidden panel keeps it off the
    // screen; btnSave, which is shown, has handles and is showing.
    const TJson Inner = ControlBoundsJson(App->edtInner);
    EXPECT_EQ(Inner["inForm"].dump(), R"({"left":230,"top":32})");
    EXPECT_TRUE(Inner["onScreen"].is_null());
    EXPECT_TRUE(IsControlShowing(App->btnSave));
    EXPECT_TRUE(HandlesAllocated(App->btnSave));
}

TEST_F(InspectionTest, CaptionsAndGoneObjects) {
    // CaptionOf gives a button's text and a form's title; a panel and null give an empty string.
    EXPECT_EQ(CaptionOf(App->btnSave), QStringLiteral("Save"));
    EXPECT_EQ(CaptionOf(App->Main), QStringLiteral("Fixture"));
    EXPECT_EQ(CaptionOf(App->pnlLeft), QString());
    EXPECT_EQ(CaptionOf(nullptr), QString());

    auto* Doomed = new QPushButton(App->Main);
    // Gone notices the deletion: IsNull turns true, its properties come out as an empty object,
    // and reading the text property found beforehand throws EDorvikPropertyError.
    const TDorvikInstance Gone(Doomed);
    TDorvikProperty Text;
    ASSERT_TRUE(FindProperty(Gone, QStringLiteral("text"), Text));
    delete Doomed;
    EXPECT_TRUE(Gone.IsNull());
    EXPECT_EQ(Properties(Gone, true), TJson::object());
    EXPECT_THROW(ReadProperty(Gone, Text), EDorvikPropertyError);
}

TEST_F(InspectionTest, PicturesOutAndIn) {
    // The pixmap goes out as PNG, checked by its signature bytes, and loads back as a 16x8 picture
    // whose pixel at 3,3 is still red. An empty pixmap is no graphic, and bytes that are not an
    // image throw.
    const QVariant Logo = App->imgLogo->property("pixmap");
    ASSERT_TRUE(PictureGraphic(Logo).isValid());
    EXPECT_EQ(PictureSize(Logo), QSize(16, 8));
    const QByteArray Png = PictureToPngBytes(Logo);
    ASSERT_TRUE(Png.startsWith("\x89PNG"));
    const QVariant Back = LoadPictureFromBytes(QMetaType::fromType<QPixmap>(), Png);
    EXPECT_EQ(Back.value<QPixmap>().toImage().pixelColor(3, 3), QColor(Qt::red));
    EXPECT_FALSE(PictureGraphic(QVariant::fromValue(QPixmap())).isValid());
    EXPECT_THROW(LoadPictureFromBytes(QMetaType::fromType<QPixmap>(), "plain text"), EDorvikPropertyError);

    // An icon is drawn onto white.
    const QVariant Icon = LoadPictureFromBytes(QMetaType::fromType<QIcon>(), Png);
    // Loading the same bytes as a QIcon keeps the 16x8 size, and drawing it back to PNG keeps
    // pixel 1,1 red.
    EXPECT_EQ(PictureSize(Icon), QSize(16, 8));
    const QImage Drawn = QImage::fromData(PictureToPngBytes(Icon));
    EXPECT_EQ(Drawn.size(), QSize(16, 8));
    EXPECT_EQ(Drawn.pixelColor(1, 1), QColor(Qt::red));
}
