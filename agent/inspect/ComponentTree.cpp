#include "ComponentTree.h"

#include "ComponentPaths.h"
#include "MainThread.h"
#include "ObjectModel.h"
#include "PropertyPaths.h"
#include "ValueRendering.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace Dorvik {

namespace {

// What /components shows, read from the query.
struct TTreeRequest {
    QString Name;
    TDorvikListOptions Options;
    QStringList Filter;
};

TTreeRequest ReadTreeRequest(const TDorvikContext& C, const TDorvikParams& AParams) {
    TTreeRequest R;
    R.Name = AParams.Value(QStringLiteral("name")).trimmed();
    R.Options = C.ListOptions(AParams);
    bool Ok = false;
    const int Depth = AParams.Value(QStringLiteral("depth")).trimmed().toInt(&Ok);
    R.Options.MaxDepth = Ok ? Depth : 0;
    const QString Props = AParams.Value(QStringLiteral("props")).trimmed();
    if (Props.isEmpty())
        return R;
    R.Options.WithProperties = true;
    const bool All = SameText(Props, u"all") || Props == u"*";
    if (All || Props == u"1" || SameText(Props, u"true")) {
        R.Options.WithPublic = All;
        return R;
    }
    for (const QString& Name : Props.split(u','))
        if (!Name.trimmed().isEmpty())
            R.Filter.append(Name.trimmed());
    // A list names designable and other properties alike; an empty one
    // shows the designable ones.
    R.Options.WithPublic = !R.Filter.isEmpty();
    return R;
}

// Writes the tree nodes of one request, with one node counter for all.
class TTreeWriter {
public:
    TTreeWriter(const TTreeRequest& ARequest, TJsonWriter& AWriter)
        : FOptions(ARequest.Options), FWriter(AWriter),
          FProperties(ARequest.Filter.isEmpty() ? nullptr : &ARequest.Filter, FOptions.WithPublic,
                      FOptions.Limit) {}

    int Counter() const { return FCounter; }

    // Writes the node of AControl and leaves its object open for the caller
    // to add to and close. False when it shows no node: it and its subtree
    // do not match, or it lies past the cap.
    bool OpenNode(const QWidget* AControl, int ADepth) {
        if (!SubtreeMatches(AControl))
            return false;
        ++FCounter;
        if (FOptions.Limit > 0 && FCounter > FOptions.Limit) {
            // Past the cap the rest is counted, not written.
            for (const QWidget* Child : ChildControls(AControl))
                CountKept(Child);
            return false;
        }
        TJsonWriter& W = FWriter;
        W.BeginObject();
        W.Key("name");
        W.String(AControl->objectName());
        W.Key("class");
        W.String(ClassNameOf(AControl));
        W.Key("path");
        W.String(OwnerPath(AControl));
        W.Key("parentPath");
        W.String(ParentPath(AControl));
        W.Key("visible");
        W.Bool(AControl->isWindow() ? AControl->isVisible() : AControl->isVisibleTo(ParentOf(AControl)));
        W.Key("enabled");
        W.Bool(AControl->isEnabled());
        W.Key("bounds");
        WriteControlBounds(W, AControl);
        if (FOptions.WithProperties) {
            W.Key("properties");
            FProperties.Write(W, TDorvikInstance(const_cast<QWidget*>(AControl)));
        }
        if (IsWindowedControl(AControl) && (FOptions.MaxDepth <= 0 || ADepth < FOptions.MaxDepth)) {
            // Every child is visited: past the cap they are still counted.
            const QList<QWidget*> Children = ChildControls(AControl);
            const bool Listed = AnyNodeAmong(Children);
            if (Listed) {
                W.Key("children");
                W.BeginArray();
            }
            for (const QWidget* Child : Children)
                if (OpenNode(Child, ADepth + 1))
                    W.EndObject();
            if (Listed)
                W.EndArray();
        }
        return true;
    }

private:
    bool SubtreeMatches(const QWidget* AControl) {
        if (FOptions.ClassFilter.isEmpty())
            return true;
        const auto It = FMatches.constFind(AControl);
        if (It != FMatches.constEnd())
            return It.value();
        bool Result = MatchesClass(AControl, FOptions.ClassFilter, FOptions.Derived);
        if (IsWindowedControl(AControl))
            for (const QWidget* Child : ChildControls(AControl))
                Result = SubtreeMatches(Child) || Result;
        FMatches.insert(AControl, Result);
        return Result;
    }

    // Whether OpenNode writes a node for one of AControls. Nodes are counted
    // only as they are written, so the first match decides it.
    bool AnyNodeAmong(const QList<QWidget*>& AControls) {
        if (FOptions.Limit > 0 && FCounter >= FOptions.Limit)
            return false;
        return std::any_of(AControls.begin(), AControls.end(),
                           [this](const QWidget* AControl) { return SubtreeMatches(AControl); });
    }

    void CountKept(const QWidget* AControl) {
        if (SubtreeMatches(AControl))
            ++FCounter;
        for (const QWidget* Child : ChildControls(AControl))
            CountKept(Child);
    }

    TDorvikListOptions FOptions;
    TJsonWriter& FWriter;
    TPropertiesWriter FProperties;
    int FCounter = 0;
    QHash<const QWidget*, bool> FMatches;
};

// The catalogue walk of /objects: every component met, written as it is met.
class TCatalogue {
public:
    TCatalogue(const TDorvikListOptions& AOptions, TJsonWriter& AOut) : FOptions(AOptions), FOut(AOut) {
        FOut.BeginObject();
        FOut.Key("objects");
        FOut.BeginArray();
    }

    void Walk(QObject* AComponent, const QString& AOwnerText) {
        if (FVisited.contains(AComponent))
            return;
        FVisited.insert(AComponent);
        if (MatchesClass(AComponent, FOptions.ClassFilter, FOptions.Derived)) {
            ++FCount;
            if (FOptions.Limit <= 0 || FWritten < FOptions.Limit) {
                WriteEntry(AComponent, AOwnerText);
                ++FWritten;
            }
        }
        const QString OwnerText = AComponent->objectName();
        for (QObject* Owned : OwnedComponents(AComponent))
            Walk(Owned, OwnerText);
    }

    // Closes the data; the walk is over.
    void Finish() {
        FOut.EndArray();
        FOut.Key("count");
        FOut.Integer(FCount);
        FOut.Key("truncated");
        FOut.Bool(FWritten < FCount);
        FOut.EndObject();
    }

private:
    void WriteEntry(const QObject* AComponent, const QString& AOwnerText) {
        FOut.BeginObject();
        FOut.Key("name");
        FOut.String(AComponent->objectName());
        FOut.Key("class");
        FOut.String(ClassNameOf(AComponent));
        FOut.Key("owner");
        FOut.String(AOwnerText);
        FOut.Key("path");
        FOut.String(OwnerPath(AComponent));
        const bool Visual = IsControl(AComponent);
        FOut.Key("visual");
        FOut.Bool(Visual);
        if (Visual) {
            FOut.Key("parentPath");
            FOut.String(ParentPath(static_cast<const QWidget*>(AComponent)));
        }
        FOut.EndObject();
    }

    const TDorvikListOptions& FOptions;
    TJsonWriter& FOut;
    QSet<const QObject*> FVisited;
    int FCount = 0;
    int FWritten = 0;
};

} // namespace

TDorvikResponse HandleComponents(const TDorvikContext& C, const TDorvikParams& AParams) {
    const TTreeRequest Request = ReadTreeRequest(C, AParams);
    return RunSyncResponse([&Request] {
        TPathCacheScope Cache;
        TJsonAnswer Answer;
        TJsonWriter& W = Answer.Data();
        TTreeWriter Tree(Request, W);
        const QWidget* Active = ActiveForm();
        W.BeginObject();
        W.Key("forms");
        W.BeginArray();
        bool Matched = false;
        for (const QWidget* Form : Dorvik::Forms()) {
            if (!Request.Name.isEmpty() && !FormMatches(Form, Request.Name))
                continue;
            Matched = true;
            if (!Tree.OpenNode(Form, 0))
                continue;
            if (Form == Active) {
                W.Key("active");
                W.Bool(true);
            }
            if (IsShownModally(Form)) {
                W.Key("modal");
                W.Bool(true);
            }
            W.EndObject();
        }
        W.EndArray();
        if (!Request.Name.isEmpty() && !Matched)
            return NotFoundResponse(QStringLiteral("form"), Request.Name);
        W.Key("count");
        W.Integer(Tree.Counter());
        W.Key("truncated");
        W.Bool(Request.Options.Limit > 0 && Request.Options.Limit < Tree.Counter());
        W.EndObject();
        return Answer.Response(200);
    });
}

TDorvikResponse HandleObjects(const TDorvikContext& C, const TDorvikParams& AParams) {
    const TDorvikListOptions Options = C.ListOptions(AParams);
    const QString Owner = AParams.Value(QStringLiteral("owner")).trimmed();
    return RunSyncResponse([&Options, &Owner] {
        TPathCacheScope Cache;
        QList<QObject*> Roots;
        for (QWidget* Form : Forms())
            Roots.append(Form);
        Roots.append(DataModules());
        Roots.append(ApplicationComponents());
        TJsonAnswer Answer;
        TCatalogue Catalogue(Options, Answer.Data());
        for (QObject* Root : Roots)
            if (Owner.isEmpty() || SameText(Root->objectName(), Owner) || SameText(ClassNameOf(Root), Owner))
                Catalogue.Walk(Root, QString());
        Catalogue.Finish();
        return Answer.Response(200);
    });
}

TDorvikResponse HandleComponent(const TDorvikContext& C, const TDorvikParams& AParams) {
    const QString Name = AParams.Value(QStringLiteral("name"));
    const QString Sub = AParams.Value(QStringLiteral("sub")).trimmed();
    const int Cap = C.ItemLimit(&AParams);
    const bool MayWrite = C.EffectiveAccess(arControl) == acFull;
    return RunSyncResponse([&] {
        TPathCacheScope Cache;
        QObject* Component = nullptr;
        TDorvikInstance Target;
        TDorvikResponse Refusal;
        if (!ResolveTarget(Name, Sub, Component, Target, Refusal))
            return Refusal;
        const QWidget* Control = AsControl(Component);
        TJsonAnswer Answer;
        TJsonWriter& W = Answer.Data();
        W.BeginObject();
        W.Key("class");
        W.String(Target.ClassName());
        W.Key("name");
        W.String(Component->objectName());
        W.Key("path");
        W.String(Control ? ParentPath(Control) : OwnerPath(Component));
        if (!Sub.isEmpty()) {
            W.Key("sub");
            W.String(Sub);
        } else if (Control) {
            W.Key("bounds");
            WriteControlBounds(W, Control);
        }
        TJson Meta = TJson::object();
        W.Key("properties");
        TPropertiesWriter(nullptr, true, Cap).Write(W, Target, &Meta, MayWrite);
        W.Key("meta");
        W.Value(Meta);
        W.EndObject();
        return Answer.Response(200);
    });
}

} // namespace Dorvik
