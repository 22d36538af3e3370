// Setting properties from the text of a request, kind by kind.

#include "Core.h"
#include "DateTimeText.h"
#include "ObjectFixture.h"
#include "PropertyPaths.h"
#include "ValueConversion.h"
#include "ValueRendering.h"

#include <QFont>
#include <QPushButton>
#include <QTimeZone>

using namespace Dorvik;

namespace {

// Status and Value are filled only when the property resolves, and Value only when the text was
// also accepted.
struct TSetResult {
    QString Error;
    int Status = 0;
    QVariant Value; // read back after success
};

// Target and Property are what ResolveProperty hands back; Error holds its text only when
// resolving failed.
struct TResolved {
    bool Found = false;
    TDorvikInstance Target;
    TDorvikProperty Property;
    QString Error; // when not found
};

// Looks up the property the way a request names it: component, optional sub-object path, property.
// A failed lookup gets a "not resolved: " prefix so a test can tell it apart from a refusal by the
// setter.
TResolved Resolve(const char* AComponent, const char* ASub, const char* AProp) {
    QObject* Component = nullptr;
    TDorvikResponse Error;
    TResolved Result;
    Result.Found =
        ResolveProperty(QString::fromLatin1(AComponent), QString::fromLatin1(ASub),
                        QString::fromLatin1(AProp), Component, Result.Target, Result.Property, Error);
    if (!Result.Found)
        Result.Error = QStringLiteral("not resolved: ") + Error.Text;
    return Result;
}

// Resolves, then sets from text. SetPropertyFromText returns the refusal text, empty on success,
// and writes the status code. The value is read back only after success, so a test sees what the
// property now holds rather than what was sent.
TSetResult Set(const char* AComponent, const char* ASub, const char* AProp, const QString& AText) {
    const TResolved P = Resolve(AComponent, ASub, AProp);
    TSetResult Result;
    if (!P.Found) {
        Result.Error = P.Error;
        return Result;
    }
    Result.Error = SetPropertyFromText(P.Target, P.Property, AText, Result.Status);
    if (Result.Error.isEmpty())
        Result.Value = ReadProperty(P.Target, P.Property);
    return Result;
}

// Enumerations by number, the rest as Qt writes them.
QString Shown(const QVariant& AValue) {
    // Enumerations and whole numbers are compared by number. A qulonglong goes through
    // toULongLong, so 18446744073709551615 prints as such, and every other one goes through
    // OrdinalOf; anything else is shown as QVariant's own text.
    if (AValue.metaType().flags() & QMetaType::IsEnumeration || IsIntegerType(AValue.metaType()))
        return AValue.metaType().id() == QMetaType::ULongLong ? QString::number(AValue.toULongLong())
                                                              : QString::number(OrdinalOf(AValue));
    return AValue.toString();
}

} // namespace

// Every case sets one property of prbValues from text. An empty Error means the text is accepted
// and the read-back value must show as Shown; otherwise the refusal must come with status 400.
// Whole numbers are trimmed and take decimal, 0x or $ hex. Hex fills all 32 bits, so $FF00000F,
// which is 4278190095, wraps to 4278190095 - 4294967296 = -16777201 in an int, while decimal
// 2147483648 is refused as out of range.
TEST_F(InspectionTest, ConversionKindByKind) {
    // Enumerations take only names (bare, qualified by type, or by type and enumeration) and never
    // the number, so "2" is refused though angry reads back as 2. Decimals take a point or a comma
    // but no thousands separator. Colours take names, #rrggbb or a number, where 255 shows as
    // #0000ff. Strings keep their spaces.
    const struct {
        const char* Prop;
        const char* Text;
        const char* Error; // empty: accepted
        const char* Shown; // the value read back
    } Cases[] = {
        // whole numbers
        {"Amount", "42", "", "42"},
        {"Amount", " 42 ", "", "42"},
        {"Amount", "0x2A", "", "42"},
        {"Amount", "$2a", "", "42"},
        {"Amount", "-17", "", "-17"},
        {"Amount", "4.2", "Expected a whole number or a known name.", ""},
        {"Amount", "forty", "Expected a whole number or a known name.", ""},
        {"Amount", "", "Expected a whole number or a known name.", ""},
        {"Amount", "$FF00000F", "", "-16777201"},
        {"Amount", "0xff00000f", "", "-16777201"},
        {"Amount", "2147483648", "2147483648 is outside the range of int (-2147483648..2147483647).", ""},
        {"Level", "255", "", "255"},
        {"Level", "300", "300 is outside the range of uchar (0..255).", ""},
        {"Level", "-1", "-1 is outside the range of uchar (0..255).", ""},
        {"Offset", "-32769", "-32769 is outside the range of short (-32768..32767).", ""},
        {"Mask", "4294967295", "", "4294967295"},
        {"Mask", "$FFFFFFFF", "", "4294967295"},
        {"Mask", "-1", "-1 is outside the range of uint (0..4294967295).", ""},
        {"Big", "-9223372036854775808", "", "-9223372036854775808"},
        {"Serial", "18446744073709551615", "", "18446744073709551615"},
        {"Serial", "0xFFFFFFFFFFFFFFFF", "", "18446744073709551615"},
        {"Serial", "12", "", "12"},
        {"Serial", "-1", "-1 is outside the range of qulonglong (0 and up).", ""},
        // booleans
        {"Ready", "false", "", "false"},
        {"Ready", " YES ", "", "true"},
        {"Ready", "off", "", "false"},
        {"Ready", "On", "", "true"},
        {"Ready", "0", "", "false"},
        {"Ready", "1", "", "true"},
        {"Ready", "-1", "Expected a boolean.", ""},
        {"Ready", "maybe", "Expected a boolean.", ""},
        // enumerations
        {"Temper", "angry", "", "2"},
        {"Temper", "TProbeWidget::Mood.Calm", "", "0"},
        {"Temper", "TProbeWidget::Busy", "", "1"},
        {"Temper", "2", "Unknown value for TProbeWidget::Mood.", ""},
        {"Temper", "Sleepy", "Unknown value for TProbeWidget::Mood.", ""},
        // floating point
        {"Ratio", "1.5", "", "1.5"},
        {"Ratio", "1,5", "", "1.5"},
        {"Ratio", " -0.125 ", "", "-0.125"},
        {"Ratio", "", "Expected a number.", ""},
        {"Ratio", "1,000.5", "Expected a number.", ""},
        {"Ratio", "abc", "Expected a number.", ""},
        {"Scale", "2,25", "", "2.25"},
        // dates and times
        {"Stamp", "2026-09-27", "", "2026-09-27T00:00:00.000"},
        {"Stamp", "2026-09-27T14:30:00", "", "2026-09-27T14:30:00.000"},
        {"Stamp", "someday",
         "Expected a date or time - ISO 8601 (2026-09-27, 2026-09-27T14:30:00) or as this machine writes it.",
         ""},
        {"Day", "2026-10-01", "", "2026-10-01"},
        {"Clock", "08:15:30", "", "08:15:30.000"},
        // colours
        {"Tint", "green", "", "#008000"},
        {"Tint", "LightGray", "", "#d3d3d3"},
        {"Tint", "#0000ff", "", "#0000ff"},
        {"Tint", "0x00FF00", "", "#00ff00"},
        {"Tint", "255", "", "#0000ff"},
        {"Tint", "nocolour", "Expected a whole number or a known name.", ""},
        {"Tint", "#12", "Expected a whole number or a known name.", ""},
        // strings, untrimmed
        {"Note", "", "", ""},
        {"Note", "  padded ", "", "  padded "},
        {"Raw", "bytes", "", "bytes"},
        // kinds that are not set from text
        {"Placement", "AlignLeft", "Type Qt::Alignment cannot be set from text.", ""},
        {"Marker", "y", "Type QChar cannot be set from text.", ""},
        {"Home", "https://example.com/", "Type QUrl cannot be set from text.", ""},
        {"Anything", "1", "Type QVariant cannot be set from text.", ""},
        {"Fixed", "x", "Property is read-only.", ""},
        {"Fixed", "", "Property is read-only.", ""},
    };
    // Prop and Text go into every failure message so a failing row can be found in the table.
    for (const auto& C : Cases) {
        const TSetResult R = Set("prbValues", "", C.Prop, QString::fromUtf8(C.Text));
        EXPECT_EQ(R.Error, QString::fromUtf8(C.Error)) << C.Prop << " = " << C.Text;
        if (R.Error.isEmpty()) {
            EXPECT_EQ(Shown(R.Value), QString::fromUtf8(C.Shown)) << C.Prop << " = " << C.Text;
        } else {
            EXPECT_EQ(R.Status, 400) << C.Prop << " = " << C.Text;
        }
    }
}

// Whatever LocaleDateTimeText, LocaleDateText or LocaleTimeText writes in a locale must parse back
// in that locale to the same value. The full stamp keeps its seconds and comes back in local time,
// a date alone becomes the start of that day, and a time alone lands on today's date.
TEST(LocaleDateTime, WhatIsWrittenReadsBack) {
    // Seconds matter: the long time form shows them. Two-digit years too.
    const QDateTime Stamp(QDate(2031, 7, 3), QTime(14, 5, 6));
    const QDate Day(1999, 12, 31);
    const QTime Clock(8, 15, 30);
    // The C locale and a spread of others, each checked with the same three values.
    for (const char* Name : {"C", "en_US", "en_GB", "de_DE", "fr_FR", "ja_JP", "zh_CN", "ru_RU", "hi_IN"}) {
        const QLocale Locale{QLatin1String(Name)};
        QDateTime Read;
        ASSERT_TRUE(TryParseLocaleDateTime(LocaleDateTimeText(Stamp, Locale), Locale, Read))
            << Name << " " << qPrintable(LocaleDateTimeText(Stamp, Locale));
        EXPECT_EQ(Read, Stamp) << Name;
        EXPECT_EQ(Read.timeSpec(), Qt::LocalTime) << Name;
        ASSERT_TRUE(TryParseLocaleDateTime(LocaleDateText(Day, Locale), Locale, Read)) << Name;
        EXPECT_EQ(Read, Day.startOfDay()) << Name;
        ASSERT_TRUE(TryParseLocaleDateTime(LocaleTimeText(Clock, Locale), Locale, Read)) << Name;
        EXPECT_EQ(Read.time(), Clock) << Name;
        EXPECT_EQ(Read.date(), QDate::currentDate()) << Name;
    }
}

// Typed en_US texts: a time with or without seconds, a two-digit year, the long date form and a
// time alone. An invalid Expected marks a text that must be refused, and Read is compared only
// when parsing succeeds.
TEST(LocaleDateTime, TypedTexts) {
    const QLocale Us{QStringLiteral("en_US")};
    const struct {
        const char* Text;
        QDateTime Expected; // invalid: refused
    } Cases[] = {
        {"7/3/31 2:05:06 PM", QDateTime(QDate(2031, 7, 3), QTime(14, 5, 6))}, // no zone
        {"7/3/31 2:05 PM", QDateTime(QDate(2031, 7, 3), QTime(14, 5))},       // short time
        {"7/3/80", QDate(1980, 7, 3).startOfDay()}, // the nearer century, either way
        {"Thursday, July 3, 2031", QDate(2031, 7, 3).startOfDay()},
        {"2:05 PM", QDateTime(QDate::currentDate(), QTime(14, 5))},
        {"7/3/31 25:05:06 PM", QDateTime()},
        {"soon", QDateTime()},
    };
    for (const auto& Case : Cases) {
        QDateTime Read;
        // The return value alone decides acceptance; 25:05:06 PM is refused rather than wrapped.
        EXPECT_EQ(TryParseLocaleDateTime(QString::fromLatin1(Case.Text), Us, Read), Case.Expected.isValid())
            << Case.Text;
        if (Case.Expected.isValid()) {
            EXPECT_EQ(Read, Case.Expected) << Case.Text;
        }
    }
}

// Whatever ValueText shows for a date, date-time or time property must be accepted back by Set and
// give the same value, so a shown value can be sent in a request unchanged.
TEST_F(InspectionTest, AShownDateOrTimeCanBeSetAgain) {
    // These values have nonzero seconds, so a form that drops them would fail the comparison.
    App->Probe->SetStamp(QDateTime(QDate(2031, 7, 3), QTime(14, 5, 6)));
    App->Probe->SetDay(QDate(2030, 1, 2));
    App->Probe->SetClock(QTime(23, 59, 58));
    for (const char* Prop : {"Stamp", "Day", "Clock"}) {
        const TResolved P = Resolve("prbValues", "", Prop);
        ASSERT_TRUE(P.Found) << qPrintable(P.Error);
        const QVariant Before = ReadProperty(P.Target, P.Property);
        const QString ShownText = ValueText(P.Property, Before);
        const TSetResult R = Set("prbValues", "", Prop, ShownText);
        EXPECT_EQ(R.Error, QString()) << Prop << " " << qPrintable(ShownText);
        EXPECT_EQ(R.Value, Before) << Prop;
    }
}

// A trailing Z reads the text as UTC. The stored stamp is that instant in local time, with a local
// time spec, not the same clock reading.
TEST_F(InspectionTest, AZoneIsConvertedToLocalTime) {
    const TSetResult R = Set("prbValues", "", "Stamp", QStringLiteral("2026-09-27T14:30:00Z"));
    ASSERT_EQ(R.Error, QString());
    const QDateTime Expected = QDateTime(QDate(2026, 9, 27), QTime(14, 30), QTimeZone::utc()).toLocalTime();
    EXPECT_EQ(App->Probe->Stamp(), Expected);
    EXPECT_EQ(App->Probe->Stamp().timeSpec(), Qt::LocalTime);
}

// A reference property takes a component name or a path such as frmMain.pnlLeft.(QLabel)[1], which
// here picks Label1. A component of the wrong class is refused with 400 and an unknown one with
// 404. Empty text clears the reference to nullptr.
TEST_F(InspectionTest, ComponentReferences) {
    // Starting from Label0 makes each later change visible.
    App->Probe->SetBuddy(App->Label0);
    EXPECT_EQ(Set("prbValues", "", "Buddy", QStringLiteral("lblCaption")).Error, QString());
    EXPECT_EQ(App->Probe->Buddy()->objectName(), QStringLiteral("lblCaption"));
    EXPECT_EQ(Set("prbValues", "", "Buddy", QStringLiteral("frmMain.pnlLeft.(QLabel)[1]")).Error, QString());
    EXPECT_EQ(App->Probe->Buddy(), App->Label1);

    const TSetResult Wrong = Set("prbValues", "", "Buddy", QStringLiteral("btnSave"));
    EXPECT_EQ(Wrong.Error, QStringLiteral("btnSave is a QPushButton - Buddy takes a QLabel."));
    EXPECT_EQ(Wrong.Status, 400);
    const TSetResult Missing = Set("prbValues", "", "Buddy", QStringLiteral("lblNothing"));
    EXPECT_EQ(Missing.Error, QStringLiteral("No such component: lblNothing"));
    EXPECT_EQ(Missing.Status, 404);
    EXPECT_EQ(App->Probe->Buddy(), App->Label1); // refusals change nothing

    EXPECT_EQ(Set("prbValues", "", "Buddy", QString()).Error, QString());
    EXPECT_EQ(App->Probe->Buddy(), nullptr);
}

// A QFont cannot be set whole; its fields are set through sub=font on the button, and weight takes
// an enumeration name. Fields keep their ranges: horizontalStretch is a uchar, so 256 is refused.
// A read-only property is refused as such before its kind is checked, which is why rect and
// Columns give that message rather than one about the type.
TEST_F(InspectionTest, SubObjectsAreChangedInside) {
    EXPECT_EQ(
        Set("btnSave", "", "font", QStringLiteral("Sans,12")).Error,
        QStringLiteral("Type QFont cannot be set from text - it belongs to its owner and is changed inside, "
                       "through sub=."));
    EXPECT_EQ(Set("btnSave", "font", "pointSize", QStringLiteral("17")).Error, QString());
    EXPECT_EQ(App->btnSave->font().pointSize(), 17);
    EXPECT_EQ(Set("btnSave", "font", "bold", QStringLiteral("yes")).Error, QString());
    EXPECT_TRUE(App->btnSave->font().bold());
    EXPECT_EQ(Set("btnSave", "font", "weight", QStringLiteral("Light")).Error, QString());
    EXPECT_EQ(App->btnSave->font().weight(), QFont::Light);
    EXPECT_EQ(Set("btnSave", "sizePolicy", "horizontalStretch", QStringLiteral("256")).Error,
              QStringLiteral("256 is outside the range of uchar (0..255)."));
    EXPECT_EQ(Set("btnSave", "rect", "width", QStringLiteral("5")).Error,
              QStringLiteral("Property is read-only."));
    // Read-only comes before the kind.
    EXPECT_EQ(Set("btnSave", "", "rect", QStringLiteral("x")).Error,
              QStringLiteral("Property is read-only."));
    EXPECT_EQ(Set("prbValues", "", "Columns", QStringLiteral("x")).Error,
              QStringLiteral("Property is read-only."));
}

// SetPropertyFromText does not turn an exception from the setter into a refusal. EInvalidOperation
// reaches the caller, and Guarded still reads 1 afterwards.
TEST_F(InspectionTest, AnExceptionOfTheSetterPassesThrough) {
    QObject* Component = nullptr;
    TDorvikInstance Target;
    TDorvikProperty Property;
    TDorvikResponse Error;
    ASSERT_TRUE(ResolveProperty(QStringLiteral("prbValues"), QString(), QStringLiteral("Guarded"), Component,
                                Target, Property, Error));
    int Status = 0;
    EXPECT_THROW(SetPropertyFromText(Target, Property, QStringLiteral("-3"), Status), EInvalidOperation);
    EXPECT_EQ(App->Probe->Guarded(), 1);
}
