/*
 * Serves /snapshot and /find by walking the element trees of chosen forms on the main thread.
 * HandleSnapshot checks its parameters with ReadRequest on the calling thread, so a bad parameter
 * answers 400 before any main-thread work. Inside RunSyncResponse it picks the roots: a form= or
 * root= target through FindTarget, every visible form with all, or else the active, main or Quick
 * main form. It then writes each element as a JSON object through ElementsAnswer, or collects text
 * lines into a TLineBudget capped at max characters. HandleFind walks every visible form, hidden
 * pages included, and writes the lines whose name or value matches.
 */
#include "SnapshotEndpoint.h"

#include "ComponentPaths.h"
#include "ElementRefs.h"
#include "JsonWriter.h"
#include "MainThread.h"
#include "ObjectModel.h"
#include "QuickItems.h"
#include "Snapshot.h"
#include "SnapshotElements.h"
#include "WholeParam.h"

#include <QQuickWindow>
#include <QRegularExpression>

#include <optional>

namespace Dorvik {

namespace {

// The character cap of the text answer, kept unless max= changes it.
constexpr int DefaultMaxChars = 16000;

// The parsed /snapshot parameters: filled by ReadRequest before the main thread runs, then read by
// reference inside the main-thread lambda.
struct TSnapshotRequest {
    QString Form;
    QString Root;
    bool All = false;
    bool Elements = false; // format=elements
    // Everything, IntoHiddenPages and MaxDepth come from filter=, format= and depth=, and the same
    // settings go to WalkElements for every root.
    TSnapshotWalk Walk;
    int MaxChars = DefaultMaxChars;
};

// Returns an error text, empty when every parameter is accepted. The first bad parameter stops the
// parse, so later fields keep their defaults. Filter and format are trimmed and lowered first, so
// " All " counts as all, and an empty value means the default.
QString ReadRequest(const TDorvikParams& AParams, TSnapshotRequest& ARequest) {
    ARequest.Form = AParams.Value(QStringLiteral("form")).trimmed();
    ARequest.Root = AParams.Value(QStringLiteral("root")).trimmed();
    ARequest.All = ParamFlag(&AParams, QStringLiteral("all"));
    const QString Filter = AParams.Value(QStringLiteral("filter")).trimmed().toLower();
    if (!Filter.isEmpty() && Filter != u"interactive" && Filter != u"all")
        return QStringLiteral("Unknown filter: ") + Filter + QStringLiteral(" (allowed: interactive, all)");
    // An empty filter and interactive both leave Everything false; only all walks every element.
    ARequest.Walk.Everything = Filter == u"all";
    const QString Format = AParams.Value(QStringLiteral("format")).trimmed().toLower();
    if (!Format.isEmpty() && Format != u"text" && Format != u"elements")
        return QStringLiteral("Unknown format: ") + Format + QStringLiteral(" (allowed: text, elements)");
    // The elements serve matching by machine, so pages not in front are listed too.
    ARequest.Elements = Format == u"elements";
    ARequest.Walk.IntoHiddenPages = ARequest.Elements;
    // A depth error is returned before max is read. The text from reading max, empty or not, is
    // the final result.
    if (QString Error = ReadWholeParam(AParams, QStringLiteral("depth"), 0, ARequest.Walk.MaxDepth);
        !Error.isEmpty())
        return Error;
    return ReadWholeParam(AParams, QStringLiteral("max"), 1, ARequest.MaxChars);
}

// What a form=, root= text names: a ref, else a form (forms answer to their
// class too), else a path or name.
struct TTarget {
    // The found element. Widget, Quick and Child can all be unset when Refusal is set.
    TElement Element;
    QString Refusal; // 404 text when nothing is found
};

// A ref text resolves directly, and a ref refusal returns at once. Any other text is searched as a
// widget form through FormMatches or as a control by path. Only when that finds no object is
// FindQuickElement tried, and for form= its result must also be a Quick form. A widget result must
// exist and, for form=, pass IsForm; so form= with the ref of a control that is no form answers No
// such form.
TTarget FindTarget(const QString& AText, bool AForm) {
    TTarget Target;
    const QString Kind = AForm ? QStringLiteral("form") : QStringLiteral("control");
    if (IsRefText(AText)) {
        const TRefTarget Ref = ResolveRef(AText);
        Target.Refusal = RefRefusal(AText, Ref);
        if (!Target.Refusal.isEmpty())
            return Target;
        // The ref's object goes in as a widget through AsControl and, when it is a Quick element,
        // also as Quick. Child carries the ref's accessible child index.
        Target.Element = TElement{AsControl(Ref.Object), Ref.Child};
        if (IsQuickElement(Ref.Object))
            Target.Element.Quick = Ref.Object;
    } else if (AForm) {
        for (QWidget* Form : Forms())
            if (FormMatches(Form, AText)) {
                Target.Element.Widget = Form;
                break;
            }
    } else {
        Target.Element.Widget = FindControlByPath(AText);
    }
    if (!Target.Element.Object())
        if (QObject* Quick = FindQuickElement(AText); Quick && (!AForm || IsQuickForm(Quick)))
            Target.Element.Quick = Quick;
    // A Quick element is accepted for root= always, and for form= only when it is a Quick form.
    if (Target.Element.Quick && (!AForm || IsQuickForm(Target.Element.Quick)))
        return Target;
    if (!Target.Element.Widget || (AForm && !IsForm(Target.Element.Widget)))
        Target.Refusal = QStringLiteral("No such ") + Kind + QStringLiteral(": ") + AText;
    return Target;
}

// The visible forms, those shown modally first, then the Quick forms.
QList<TElement> VisibleForms() {
    // Each group keeps the order that Forms() and QuickForms() give. Quick forms always come after
    // every widget form, modal or not.
    QList<TElement> Modal, Other;
    for (QWidget* Form : Forms())
        if (Form->isVisible())
            (IsShownModally(Form) ? Modal : Other).append(TElement{Form});
    for (QQuickWindow* Form : QuickForms())
        if (QuickVisible(Form))
            Other.append(TElement{nullptr, -1, Form});
    return Modal + Other;
}

// Lines up to a number of characters.
class TLineBudget {
public:
    explicit TLineBudget(int AMax) : FMax(AMax) {}
    // Counts the joining newline, so the cap covers the final text exactly. Example: with FMax 10
    // and text "abcd", adding "efgh" needs 4+1+4=9 and fits; a further "x" needs 9+1+1=11 and is
    // refused. A line longer than FMax is refused even as the first line. A refusal sets
    // FTruncated for good, although Add still accepts a later line that fits.
    bool Add(const QString& ALine) {
        const qsizetype Size = FText.size() + (FText.isEmpty() ? 0 : 1) + ALine.size();
        if (Size > FMax) {
            FTruncated = true;
            return false;
        }
        if (!FText.isEmpty())
            FText += u'\n';
        FText += ALine;
        ++FCount;
        return true;
    }
    const QString& Text() const { return FText; }
    int Count() const { return FCount; }
    bool Truncated() const { return FTruncated; }

private:
    int FMax;
    QString FText;
    // The lines accepted, view rows included, reported as the elements count of the text answer.
    int FCount = 0;
    bool FTruncated = false;
};

// Writes the text, the line count and the truncated flag. The hint, with AMax filled in, appears
// only when a line was refused.
TDorvikResponse SnapshotAnswer(const TLineBudget& ALines, int AMax) {
    TJsonAnswer Answer;
    TJsonWriter& W = Answer.Data();
    W.BeginObject();
    W.Key("text");
    W.String(ALines.Text());
    W.Key("elements");
    W.Integer(ALines.Count());
    W.Key("truncated");
    W.Bool(ALines.Truncated());
    if (ALines.Truncated()) {
        W.Key("hint");
        W.String(Format(QStringLiteral("Cut at %d characters: narrow it with root= and the ref of a line, or "
                                       "with depth=, or raise max."),
                        QString::number(AMax)));
    }
    W.EndObject();
    return Answer.Response(200);
}

// The elements below the roots, without a limit of characters.
TDorvikResponse ElementsAnswer(const QList<TElement>& ARoots, const TSnapshotWalk& AWalk) {
    TJsonAnswer Answer;
    TJsonWriter& W = Answer.Data();
    W.BeginObject();
    W.Key("elements");
    W.BeginArray();
    // Each root's elements follow the previous root's in one flat array; the level in each object
    // gives the nesting.
    for (const TElement& Root : ARoots) {
        // Always returns true, so the walk never stops early: this format has no character cap.
        const auto Add = [&W](const TSnapshotItem& AItem) {
            WriteSnapshotElement(W, AItem);
            return true;
        };
        // A root that is an accessible child is not walked; only its own item is written, at level
        // 0.
        if (Root.Child >= 0)
            Add(ItemOf(Root, 0));
        else
            WalkElements(Root, AWalk, Add);
    }
    W.EndArray();
    W.EndObject();
    return Answer.Response(200);
}

} // namespace

// Parameter errors answer 400 before the main thread is involved. The lambda captures Request by
// reference.
TDorvikResponse HandleSnapshot(const QObject* AAgent, const TDorvikParams& AParams) {
    TSnapshotRequest Request;
    if (const QString Error = ReadRequest(AParams, Request); !Error.isEmpty())
        return ErrorResponse(Error, 400);
    return RunSyncResponse([&Request, AAgent]() -> TDorvikResponse {
        QList<TElement> Roots;
        // root= wins when both are given. form= alone makes FindTarget search its text as a form.
        if (!Request.Root.isEmpty() || !Request.Form.isEmpty()) {
            const bool AsForm = Request.Root.isEmpty();
            const TTarget Target = FindTarget(AsForm ? Request.Form : Request.Root, AsForm);
            if (!Target.Refusal.isEmpty())
                return ErrorResponse(Target.Refusal, 404);
            Roots.append(Target.Element);
        } else if (Request.All) {
            Roots = VisibleForms();
        } else if (QWidget* Form = ActiveForm() ? ActiveForm() : MainForm(AAgent)) {
            Roots.append(TElement{Form});
        } else if (QObject* Quick = QuickMainForm(AAgent)) {
            Roots.append(TElement{nullptr, -1, Quick});
        }
        if (Request.Elements)
            return ElementsAnswer(Roots, Request.Walk);
        // One budget is shared by all roots, so a later form only gets the room the earlier ones
        // left.
        TLineBudget Lines(Request.MaxChars);
        for (const TElement& Root : Roots) {
            const int MaxDepth = Request.Walk.MaxDepth;
            // Returns false to stop the walk once a line does not fit. Below the depth limit, a
            // widget's view rows follow its line one level deeper; at or past MaxDepth they are
            // left out. Example: with depth=2, an item at level 2 gets its line but no rows. A
            // negative MaxDepth never cuts rows.
            const auto Add = [&Lines, MaxDepth](const TSnapshotItem& AItem) {
                if (!Lines.Add(SnapshotLine(AItem)))
                    return false;
                if (MaxDepth >= 0 && AItem.Level >= MaxDepth)
                    return true;
                for (const QString& Row : ViewRowLines(AItem.Element.Widget, AItem.Level + 1))
                    if (!Lines.Add(Row))
                        return false;
                return true;
            };
            // An accessible-child root gets only its own line at level 0, with no walk below it.
            if (Root.Child >= 0)
                Add(ItemOf(Root, 0));
            else
                WalkElements(Root, Request.Walk, Add);
            // Once a line was refused, the remaining roots are skipped, so the text ends where the
            // cap was hit.
            if (Lines.Truncated())
                break;
        }
        return SnapshotAnswer(Lines, Request.MaxChars);
    });
}

// text= is not trimmed. role= is trimmed and lowered and must equal the item's role exactly. With
// regex=, text is compiled once as a case-insensitive pattern before the main thread runs, and an
// invalid pattern answers 400; without it, matching is a case-insensitive substring search.
TDorvikResponse HandleFind(const TDorvikContext& C, const TDorvikParams& AParams) {
    const QString Text = AParams.Value(QStringLiteral("text"));
    const QString Role = AParams.Value(QStringLiteral("role")).trimmed().toLower();
    std::optional<QRegularExpression> Pattern;
    if (ParamFlag(&AParams, QStringLiteral("regex"))) {
        Pattern.emplace(Text, QRegularExpression::CaseInsensitiveOption);
        if (!Pattern->isValid())
            return ErrorResponse(QStringLiteral("Parameter text is no valid regular expression: ") +
                                     Pattern->errorString(),
                                 400);
    }
    // Cap is the largest number of matches written.
    const int Cap = C.ItemLimit(&AParams);
    return RunSyncResponse([&] {
        // An empty name or value never matches, even when text= is empty and would be contained in
        // any string.
        const auto Matches = [&](const QString& AValue) {
            return !AValue.isEmpty() &&
                   (Pattern ? Pattern->match(AValue).hasMatch() : AValue.contains(Text, Qt::CaseInsensitive));
        };
        TJsonAnswer Answer;
        TJsonWriter& W = Answer.Data();
        W.BeginObject();
        W.Key("matches");
        W.BeginArray();
        int Count = 0;
        bool Truncated = false;
        // Other walk settings keep their defaults; pages not in front are searched too.
        TSnapshotWalk Walk;
        Walk.IntoHiddenPages = true;
        for (const TElement& Form : VisibleForms()) {
            // The form's path reported with each of its matches: ParentPath for a widget form,
            // QuickPath for a Quick window.
            const QString FormPath = Form.Widget ? ParentPath(Form.Widget) : QuickPath(Form.Quick, true);
            WalkElements(Form, Walk, [&](const TSnapshotItem& AItem) {
                if (!Role.isEmpty() && AItem.Info.Role != Role)
                    return true;
                if (!Matches(AItem.Info.Name) && !Matches(AItem.Info.Value))
                    return true;
                // The cap is checked only after an item matched, so truncated means at least one
                // more match exists. Example: with Cap 2, three matches write two and set
                // truncated, while exactly two matches leave it false.
                if (Count == Cap) {
                    Truncated = true;
                    return false;
                }
                ++Count;
                // A copy set to level 0, so the line is written as if at the top of the tree
                // rather than at its depth.
                TSnapshotItem Flat = AItem;
                Flat.Level = 0;
                W.BeginObject();
                W.Key("form");
                W.String(FormPath);
                W.Key("line");
                W.String(SnapshotLine(Flat));
                W.EndObject();
                return true;
            });
            // A reached cap also skips the remaining forms.
            if (Truncated)
                break;
        }
        W.EndArray();
        W.Key("count");
        W.Integer(Count);
        W.Key("truncated");
        W.Bool(Truncated);
        W.EndObject();
        return Answer.Response(200);
    });
}

} // namespace Dorvik
