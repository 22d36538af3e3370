#include "ComponentTree.h"

#include "ComponentPaths.h"
#include "MainThread.h"
#include "ObjectModel.h"
#include "PropertyPaths.h"
#include "ValueRendering.h"

#include <QHash>
#include <QSet>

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

// Builds the tree nodes of one request, with one node counter for all.
class TTreeBuilder {
public:
    explicit TTreeBuilder(const TTreeRequest& ARequest) : FRequest(ARequest), FOptions(ARequest.Options) {
        if (!ARequest.Filter.isEmpty())
            FOptions.PropertyFilter = &FRequest.Filter;
    }

    int Counter() const { return FCounter; }

    TJson Node(const QWidget* AControl, int ADepth) {
        if (!SubtreeMatches(AControl))
            return TJson();
        ++FCounter;
        if (FOptions.Limit > 0 && FCounter > FOptions.Limit) {
            // Past the cap the rest is counted, not built.
            for (const QWidget* Child : ChildControls(AControl))
                CountKept(Child);
            return TJson();
        }
        TJson N = TJson::object();
        // Room for every member up front: the ordered object's vector copies
        // its members when it grows (its pairs' move may throw), and by the
        // time "children" comes, "properties" holds the whole property list.
        N.get_ref<TJson::object_t&>().reserve(9);
        N["name"] = Utf8(AControl->objectName());
        N["class"] = Utf8(ClassNameOf(AControl));
        N["path"] = Utf8(OwnerPath(AControl));
        N["parentPath"] = Utf8(ParentPath(AControl));
        N["visible"] =
            AControl->isWindow() ? AControl->isVisible() : AControl->isVisibleTo(ParentOf(AControl));
        N["enabled"] = AControl->isEnabled();
        N["bounds"] = ControlBoundsJson(AControl);
        if (FOptions.WithProperties)
            N["properties"] =
                PropertiesToJson(TDorvikInstance(const_cast<QWidget*>(AControl)), FOptions.PropertyFilter,
                                 FOptions.WithPublic, FOptions.Limit, nullptr, false);
        if (IsWindowedControl(AControl) && (FOptions.MaxDepth <= 0 || ADepth < FOptions.MaxDepth)) {
            TJson Children = TJson::array();
            for (const QWidget* Child : ChildControls(AControl)) {
                TJson ChildNode = Node(Child, ADepth + 1);
                if (!ChildNode.is_null())
                    Children.push_back(std::move(ChildNode));
            }
            if (!Children.empty())
                N["children"] = std::move(Children);
        }
        return N;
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

    void CountKept(const QWidget* AControl) {
        if (SubtreeMatches(AControl))
            ++FCounter;
        for (const QWidget* Child : ChildControls(AControl))
            CountKept(Child);
    }

    const TTreeRequest& FRequest;
    TDorvikListOptions FOptions;
    int FCounter = 0;
    QHash<const QWidget*, bool> FMatches;
};

// The catalogue walk of /objects.
class TCatalogue {
public:
    explicit TCatalogue(const TDorvikListOptions& AOptions) : FOptions(AOptions) {}

    void Walk(QObject* AComponent, const QString& AOwnerText) {
        if (FVisited.contains(AComponent))
            return;
        FVisited.insert(AComponent);
        if (MatchesClass(AComponent, FOptions.ClassFilter, FOptions.Derived)) {
            ++FCount;
            if (FOptions.Limit <= 0 || int(FEntries.size()) < FOptions.Limit)
                FEntries.push_back(Entry(AComponent, AOwnerText));
            else
                FTruncated = true;
        }
        const QString OwnerText = AComponent->objectName();
        for (QObject* Owned : OwnedComponents(AComponent))
            Walk(Owned, OwnerText);
    }

    TJson Answer() {
        TJson Data = TJson::object();
        Data["objects"] = std::move(FEntries);
        Data["count"] = FCount;
        Data["truncated"] = FTruncated;
        return Data;
    }

private:
    static TJson Entry(const QObject* AComponent, const QString& AOwnerText) {
        TJson E = TJson::object();
        E["name"] = Utf8(AComponent->objectName());
        E["class"] = Utf8(ClassNameOf(AComponent));
        E["owner"] = Utf8(AOwnerText);
        E["path"] = Utf8(OwnerPath(AComponent));
        const bool Visual = IsControl(AComponent);
        E["visual"] = Visual;
        if (Visual)
            E["parentPath"] = Utf8(ParentPath(static_cast<const QWidget*>(AComponent)));
        return E;
    }

    const TDorvikListOptions& FOptions;
    QSet<const QObject*> FVisited;
    TJson FEntries = TJson::array();
    int FCount = 0;
    bool FTruncated = false;
};

} // namespace

TDorvikResponse HandleComponents(const TDorvikContext& C, const TDorvikParams& AParams) {
    const TTreeRequest Request = ReadTreeRequest(C, AParams);
    return RunSyncResponse([&Request] {
        TPathCacheScope Cache;
        TTreeBuilder Builder(Request);
        const QWidget* Active = ActiveForm();
        TJson Forms = TJson::array();
        bool Matched = false;
        for (const QWidget* Form : Dorvik::Forms()) {
            if (!Request.Name.isEmpty() && !FormMatches(Form, Request.Name))
                continue;
            Matched = true;
            TJson Node = Builder.Node(Form, 0);
            if (Node.is_null())
                continue;
            if (Form == Active)
                Node["active"] = true;
            if (IsShownModally(Form))
                Node["modal"] = true;
            Forms.push_back(std::move(Node));
        }
        if (!Request.Name.isEmpty() && !Matched)
            return NotFoundResponse(QStringLiteral("form"), Request.Name);
        TJson Data = TJson::object();
        Data["forms"] = std::move(Forms);
        Data["count"] = Builder.Counter();
        Data["truncated"] = Request.Options.Limit > 0 && Request.Options.Limit < Builder.Counter();
        return OkResponse(Data, 200);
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
        TCatalogue Catalogue(Options);
        for (QObject* Root : Roots)
            if (Owner.isEmpty() || SameText(Root->objectName(), Owner) || SameText(ClassNameOf(Root), Owner))
                Catalogue.Walk(Root, QString());
        TJson Data = Catalogue.Answer();
        return OkResponse(Data, 200);
    });
}

TDorvikResponse HandleComponent(const TDorvikContext& C, const TDorvikParams& AParams) {
    const QString Name = AParams.Value(QStringLiteral("name"));
    if (Name.isEmpty())
        return ErrorResponse(QStringLiteral("Parameter name is required."), 400);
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
        TJson Data = TJson::object();
        Data["class"] = Utf8(Target.ClassName());
        Data["name"] = Utf8(Component->objectName());
        Data["path"] = Utf8(Control ? ParentPath(Control) : OwnerPath(Component));
        if (!Sub.isEmpty())
            Data["sub"] = Utf8(Sub);
        else if (Control)
            Data["bounds"] = ControlBoundsJson(Control);
        TJson Meta = TJson::object();
        Data["properties"] = PropertiesToJson(Target, nullptr, true, Cap, &Meta, MayWrite);
        Data["meta"] = std::move(Meta);
        return OkResponse(Data, 200);
    });
}

} // namespace Dorvik
