#include "ElementRefs.h"

#include "Core.h"

#include <QHash>

#include <vector>

namespace Dorvik {

namespace {

struct TRefEntry {
    QPointer<QObject> Object;
    int Child = -1;
};

struct TRefRegistry {
    // Index + 1 is the number of the ref; entries of gone objects stay, so
    // that their refs answer as stale and are never given again.
    std::vector<TRefEntry> Entries;
    QHash<QPair<const QObject*, int>, int> ByElement;
    // Entries of gone objects are dropped from ByElement now and then, so
    // that a new object at a freed address starts afresh.
    size_t NextSweep = 1024;

    void Sweep() {
        for (auto It = ByElement.begin(); It != ByElement.end();)
            It = Entries[size_t(It.value()) - 1].Object ? std::next(It) : ByElement.erase(It);
        NextSweep = std::max<size_t>(1024, 2 * size_t(ByElement.size()));
    }
};

TRefRegistry& Registry() {
    static TRefRegistry R;
    return R;
}

QString RefNumberText(size_t ANumber) {
    return u'e' + QString::number(ANumber);
}

} // namespace

bool IsRefText(const QString& AText) {
    if (AText.size() < 2 || AText.size() > 11 || AText[0] != u'e' || AText[1] == u'0')
        return false;
    for (qsizetype I = 1; I < AText.size(); ++I)
        if (AText[I] < u'0' || AText[I] > u'9')
            return false;
    return true;
}

QString RefOf(QObject* AObject, int AChild) {
    TRefRegistry& R = Registry();
    const QPair<const QObject*, int> Key(AObject, AChild);
    if (const auto It = R.ByElement.constFind(Key); It != R.ByElement.cend()) {
        // The same address may belong to a new object by now.
        if (R.Entries[size_t(It.value()) - 1].Object == AObject)
            return RefNumberText(size_t(It.value()));
    }
    R.Entries.push_back(TRefEntry{AObject, AChild});
    const size_t Number = R.Entries.size();
    R.ByElement.insert(Key, int(Number));
    if (size_t(R.ByElement.size()) >= R.NextSweep)
        R.Sweep();
    return RefNumberText(Number);
}

TRefTarget ResolveRef(const QString& ARef) {
    TRefTarget Target;
    if (!IsRefText(ARef))
        return Target;
    bool Ok = false;
    const qulonglong Number = ARef.mid(1).toULongLong(&Ok);
    const TRefRegistry& R = Registry();
    if (!Ok || Number == 0 || Number > R.Entries.size())
        return Target;
    const TRefEntry& Entry = R.Entries[Number - 1];
    Target.Known = true;
    Target.Object = Entry.Object;
    Target.Child = Entry.Child;
    return Target;
}

int ChildNamed(const QString& AName) {
    return IsRefName(AName) ? ResolveRef(RefText(AName)).Child : -1;
}

QString RefRefusal(const QString& ARef, const TRefTarget& ATarget) {
    if (!ATarget.Known)
        return Format(QStringLiteral("Ref %s is unknown: refs come from a snapshot (or find) of this run of "
                                     "the program."),
                      ARef);
    if (!ATarget.Object)
        return Format(QStringLiteral("Ref %s is stale: its object no longer exists. Take a new snapshot."),
                      ARef);
    return QString();
}

} // namespace Dorvik
