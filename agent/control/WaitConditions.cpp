/*
 * Parses and evaluates the extra /wait conditions: a property value, a text shown on a visible
 * form, or a count of visible forms. ReadWaitCondition fills a TWaitCondition once from the
 * request. WaitConditionHolds is then called on each poll; it may change the condition itself,
 * because the forms goal is fixed at the first check, and it puts what it saw into ALast. A
 * property that cannot be found sets a refusal, which ends the wait instead of failing quietly.
 */
#include "WaitConditions.h"

#include "ComponentPaths.h"
#include "ObjectModel.h"
#include "PropertyAdaptors.h"
#include "SettingsGuard.h"
#include "ValueRendering.h"

#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace Dorvik {

namespace {

// An empty text takes equals, returning on the first pass of the loop. Any other text must equal
// one of the four names exactly; the caller lower-cases it first.
bool ReadMatch(const QString& AText, TWaitCondition::TMatch& AMatch) {
    const std::pair<const char16_t*, TWaitCondition::TMatch> Names[] = {
        {u"equals", TWaitCondition::wmEquals},
        {u"contains", TWaitCondition::wmContains},
        {u"regex", TWaitCondition::wmRegex},
        {u"not", TWaitCondition::wmNot}};
    for (const auto& [Name, Match] : Names)
        if (AText.isEmpty() || AText == QStringView(Name)) {
            AMatch = AText.isEmpty() ? TWaitCondition::wmEquals : Match;
            return true;
        }
    return false;
}

// A leading '+' or '-' makes the count relative to the visible forms at the first check, '!' waits
// until the count differs, and no sign means an exact count. A second sign is refused: "+-1"
// parses as -1 and fails the range test, "++1" fails the startsWith test. Example: "+1" with 2
// forms visible gives a goal of 3.
QString ReadForms(const QString& AText, TWaitCondition& C) {
    QString Digits = AText;
    C.FormsOp = u'=';
    if (!Digits.isEmpty() && (Digits[0] == u'+' || Digits[0] == u'-' || Digits[0] == u'!')) {
        C.FormsOp = Digits[0];
        Digits.remove(0, 1);
    }
    bool Ok = false;
    C.FormsCount = Digits.toInt(&Ok, 10);
    if (!Ok || C.FormsCount < 0 || Digits.startsWith(u'+') || Digits.startsWith(u'-'))
        return QStringLiteral(
            "Parameter forms is a count of visible forms: 2, +1 or -1 (from the count at the "
            "start), or !2 (until the count is another).");
    return QString();
}

// For not, the value must differ from the exact text; it is not a negated contains or regex.
bool ValueMatches(const TWaitCondition& C, const QString& AValue) {
    switch (C.Match) {
    case TWaitCondition::wmContains:
        return AValue.contains(C.Value);
    case TWaitCondition::wmRegex:
        return C.Pattern.match(AValue).hasMatch();
    case TWaitCondition::wmNot:
        return AValue != C.Value;
    case TWaitCondition::wmEquals:
        break;
    }
    return AValue == C.Value;
}

// The text a widget shows: its caption, or what a text box holds.
QString ShownText(const QWidget* AWidget) {
    if (const auto* Plain = qobject_cast<const QPlainTextEdit*>(AWidget))
        return Plain->toPlainText();
    if (const auto* Rich = qobject_cast<const QTextEdit*>(AWidget))
        return Rich->toPlainText();
    return CaptionOf(AWidget);
}

// The search ignores case and covers the form's own text and then each visible descendant. Hidden
// children are skipped, but the form itself is checked whatever its visibility.
bool FormShows(const QWidget* AForm, const QString& AText) {
    if (ShownText(AForm).contains(AText, Qt::CaseInsensitive))
        return true;
    for (const QWidget* W : AForm->findChildren<QWidget*>())
        if (W->isVisible() && ShownText(W).contains(AText, Qt::CaseInsensitive))
            return true;
    return false;
}

// A missing component is not an error, since it may be created later: ALast becomes null and
// polling goes on. A missing or unreadable property refuses. Secret values are masked before
// rendering, so both the match and ALast use the masked text.
bool PropHolds(TWaitCondition& C, TJson& ALast, QString& ARefusal) {
    QObject* Object = FindComponentByPath(C.Name);
    if (!Object) {
        ALast = nullptr; // it may come yet
        return false;
    }
    const TDorvikInstance Instance(Object);
    TDorvikProperty Property;
    if (!FindProperty(Instance, C.Prop, Property) || !Property.Readable) {
        ARefusal = QStringLiteral("No such property: ") + C.Prop;
        return false;
    }
    const QString Value =
        ValueText(Property, MaskedIfSecret(Instance, Property, ReadProperty(Instance, Property)));
    ALast = Utf8(Value);
    return ValueMatches(C, Value);
}

// A FormsGoal of -1 means not yet worked out. The first call fixes it from the current count, so
// later polls compare against the count at the start. '-' stops at 0: with 1 form, "-3" gives a
// goal of 0.
bool FormsHold(TWaitCondition& C, TJson& ALast) {
    const int Count = VisibleFormCount();
    if (C.FormsGoal < 0)
        C.FormsGoal = C.FormsOp == u'+'   ? Count + C.FormsCount
                      : C.FormsOp == u'-' ? std::max(0, Count - C.FormsCount)
                                          : C.FormsCount;
    ALast = Count;
    return C.FormsOp == u'!' ? Count != C.FormsGoal : Count == C.FormsGoal;
}

} // namespace

int VisibleFormCount() {
    int Count = 0;
    for (const QWidget* Form : Forms())
        Count += Form->isVisible() ? 1 : 0;
    return Count;
}

QString ReadWaitCondition(const TDorvikParams& AParams, TWaitCondition& C) {
    C.Name = AParams.Value(QStringLiteral("name")).trimmed();
    C.Prop = AParams.Value(QStringLiteral("prop")).trimmed();
    C.Text = AParams.Value(QStringLiteral("text"));
    const QString Forms = AParams.Value(QStringLiteral("forms")).trimmed();
    // Counts how many of prop, text and forms were given. With none it returns empty and Kind
    // stays wcNone, leaving it to the caller whether name, idle or exception was asked for.
    const int Given = int(!C.Prop.isEmpty()) + int(!C.Text.isEmpty()) + int(!Forms.isEmpty());
    if (Given == 0)
        return QString();
    if (Given > 1)
        return QStringLiteral("Wait for one of prop, text or forms at a time.");
    if (!C.Text.isEmpty()) {
        C.Kind = TWaitCondition::wcText;
        return QString();
    }
    if (!Forms.isEmpty()) {
        C.Kind = TWaitCondition::wcForms;
        return ReadForms(Forms, C);
    }
    C.Kind = TWaitCondition::wcProp;
    if (C.Name.isEmpty())
        return QStringLiteral("Parameter prop needs name: the component whose property it is.");
    if (!AParams.Has(QStringLiteral("value")))
        return QStringLiteral("Parameter prop needs value: the value to wait for.");
    // Has tests only presence, so "value=" waits for an empty property text.
    C.Value = AParams.Value(QStringLiteral("value"));
    const QString Match = AParams.Value(QStringLiteral("match")).trimmed().toLower();
    if (!ReadMatch(Match, C.Match))
        return QStringLiteral("Parameter match is one of equals, contains, regex, not.");
    if (C.Match == TWaitCondition::wmRegex) {
        // The pattern is compiled once here and reused by every poll.
        C.Pattern = QRegularExpression(C.Value);
        if (!C.Pattern.isValid())
            return QStringLiteral("Parameter value is no valid regular expression: ") +
                   C.Pattern.errorString();
    }
    return QString();
}

bool WaitConditionHolds(TWaitCondition& C, TJson& ALast, QString& ARefusal) {
    switch (C.Kind) {
    case TWaitCondition::wcProp:
        return PropHolds(C, ALast, ARefusal);
    case TWaitCondition::wcForms:
        return FormsHold(C, ALast);
    case TWaitCondition::wcText:
        // A name limits the search to the forms it matches; with an empty name every visible form
        // is searched. This case leaves ALast untouched.
        for (const QWidget* Form : Forms())
            if (Form->isVisible() && (C.Name.isEmpty() || FormMatches(Form, C.Name)) &&
                FormShows(Form, C.Text))
                return true;
        return false;
    case TWaitCondition::wcNone:
        break;
    }
    return false;
}

} // namespace Dorvik
