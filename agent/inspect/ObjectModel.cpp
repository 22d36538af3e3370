/*
 * Answers questions about the application's object tree: which top-level widgets count as forms,
 * in what order, who owns a component and which components an owner holds. An application-wide
 * event filter records windows as they are created; it is installed at startup or on first use.
 * Forms merges that creation order with a remembered list of forms already seen, so the numbering
 * stays stable across calls. Ownership follows the QObject parent chain up to the nearest form or
 * data module. The application object owns the containers and its own direct children.
 */
#include "ObjectModel.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSplashScreen>

#include "DataModule.h"

#include <algorithm>

namespace Dorvik {

namespace {

// Holds forms in the order they were first seen. QPointer entries turn null when a form is
// destroyed, and they are pruned before each use.
QList<QPointer<QWidget>>& SeenForms() {
    static QList<QPointer<QWidget>> List;
    return List;
}

// Windows in the order they were constructed, so that forms met for the
// first time in one sweep get a stable order (the application's own list of
// widgets is a hash set).
QList<QPointer<QWidget>>& CreatedWindows() {
    static QList<QPointer<QWidget>> List;
    return List;
}

class TCreationWatch : public QObject {
public:
    // Records windows on their Create event. It returns false for every event, so it never
    // consumes one.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::Create && AWatched->isWidgetType() &&
            static_cast<QWidget*>(AWatched)->isWindow()) {
            QList<QPointer<QWidget>>& Created = CreatedWindows();
            // Dead entries are swept only when the list reaches FPruneAt. The next threshold is
            // twice the live count, but at least 64. At 64 entries with 50 alive, the next sweep
            // waits for 100 entries; with 10 alive, it comes again at 64.
            if (Created.size() >= FPruneAt) {
                Created.removeIf([](const QPointer<QWidget>& P) { return P.isNull(); });
                FPruneAt = std::max<qsizetype>(64, Created.size() * 2);
            }
            Created.append(static_cast<QWidget*>(AWatched));
        }
        return false;
    }

private:
    qsizetype FPruneAt = 64;
};

void InstallCreationWatch() {
    static TCreationWatch* Watch = nullptr;
    // Installs at most once, and only after an application object exists to filter for.
    if (Watch || !QCoreApplication::instance())
        return;
    Watch = new TCreationWatch;
    QCoreApplication::instance()->installEventFilter(Watch);
}

bool InsideComboBox(const QWidget* AWidget) {
    for (const QObject* P = AWidget->parent(); P; P = P->parent())
        if (qobject_cast<const QComboBox*>(P))
            return true;
    return false;
}

void VisitSubtree(QObject* AItem, const QObject* AOwner,
                  const std::function<bool(QObject*, const QObject*)>& AVisit, bool& AGoOn) {
    if (!AGoOn)
        return;
    if (!AVisit(AItem, AOwner)) {
        AGoOn = false;
        return;
    }
    // Children of a container belong to that container, so it becomes their owner. The walk still
    // goes down into the container, unlike CollectOwned.
    const QObject* ChildOwner = IsContainer(AItem) ? AItem : AOwner;
    for (QObject* Child : AItem->children()) {
        VisitSubtree(Child, ChildOwner, AVisit, AGoOn);
        if (!AGoOn)
            return;
    }
}

void CollectOwned(const QObject* AObject, QList<QObject*>& AOut) {
    for (QObject* Child : AObject->children()) {
        AOut.append(Child);
        // A nested container is listed, but its subtree is left to that container.
        if (!IsContainer(Child))
            CollectOwned(Child, AOut);
    }
}

} // namespace

} // namespace Dorvik

// Watch from the start, so that the first forms get their creation order too.
static void StartCreationWatch() {
    Dorvik::InstallCreationWatch();
}
Q_COREAPP_STARTUP_FUNCTION(StartCreationWatch)

namespace Dorvik {

bool IsOpenContextMenu(const QWidget* AWidget) {
    return IsContextMenu(AWidget) && AWidget->isVisible();
}

bool IsContextMenu(const QWidget* AWidget) {
    const auto* Menu = qobject_cast<const QMenu*>(AWidget);
    if (!Menu)
        return false;
    // A menu bar's menus and submenus are shown through an entry of theirs.
    for (const QObject* Shown : Menu->menuAction()->associatedObjects())
        if (qobject_cast<const QMenu*>(Shown) || qobject_cast<const QMenuBar*>(Shown))
            return false;
    // Any other menu counts as a context menu, including one never attached to an entry.
    return true;
}

bool IsForm(const QWidget* AWidget) {
    if (!AWidget || !AWidget->isWindow())
        return false;
    // This is checked before the window type, because a context menu is a popup and would
    // otherwise be excluded below.
    if (IsOpenContextMenu(AWidget))
        return true;
    const Qt::WindowType Type = AWidget->windowType();
    if (Type == Qt::Popup || Type == Qt::ToolTip || Type == Qt::SplashScreen)
        return false;
    if (qobject_cast<const QMenu*>(AWidget) || qobject_cast<const QSplashScreen*>(AWidget))
        return false;
    // A window with a combo box anywhere in its parent chain, such as the combo's drop-down list,
    // is not a form.
    return !InsideComboBox(AWidget);
}

bool IsFormObject(const QObject* AObject) {
    return AObject && AObject->isWidgetType() && IsForm(static_cast<const QWidget*>(AObject));
}

void NoteForm(QWidget* AForm) {
    if (!IsForm(AForm))
        return;
    InstallCreationWatch();
    QList<QPointer<QWidget>>& Seen = SeenForms();
    Seen.removeIf([](const QPointer<QWidget>& P) { return P.isNull(); });
    // A form already in the list keeps its position; only new forms are appended at the end.
    for (const QPointer<QWidget>& P : Seen)
        if (P == AForm)
            return;
    Seen.append(AForm);
}

QList<QWidget*> Forms() {
    QList<QWidget*> Result;
    if (!QCoreApplication::instance())
        return Result;
    InstallCreationWatch();
    QList<QPointer<QWidget>>& Seen = SeenForms();
    Seen.removeIf([](const QPointer<QWidget>& P) { return P.isNull(); });

    QList<QWidget*> Unseen;
    for (QWidget* W : QApplication::topLevelWidgets())
        if (IsForm(W) && !Seen.contains(W))
            Unseen.append(W);
    if (!Unseen.isEmpty()) {
        QHash<const QWidget*, qsizetype> Order;
        const QList<QPointer<QWidget>>& Created = CreatedWindows();
        // Each live recorded window maps to its creation index. Windows missing from the map sort
        // as -1.
        for (qsizetype I = 0; I < Created.size(); ++I)
            if (Created[I])
                Order.insert(Created[I], I);
        // Windows made before the watch began come first, as the system lists them.
        std::stable_sort(Unseen.begin(), Unseen.end(), [&Order](const QWidget* A, const QWidget* B) {
            return Order.value(A, -1) < Order.value(B, -1);
        });
        // Newcomers are appended after every form already seen, so earlier forms never move.
        for (QWidget* W : Unseen)
            Seen.append(W);
    }
    for (const QPointer<QWidget>& P : Seen)
        if (P && IsForm(P))
            Result.append(P);
    return Result;
}

QWidget* MainForm(const QObject* AAgent) {
    // Climbs from the agent's parent to its first widget ancestor and takes that widget's window.
    // If that window is not a form, the climb stops there and the first form in Forms order is
    // used instead.
    for (const QObject* P = AAgent ? AAgent->parent() : nullptr; P; P = P->parent())
        if (P->isWidgetType()) {
            QWidget* Window = static_cast<const QWidget*>(P)->window();
            if (IsForm(Window))
                return Window;
            break;
        }
    const QList<QWidget*> All = Forms();
    return All.isEmpty() ? nullptr : All.front();
}

QWidget* ActiveForm() {
    QWidget* Active = QApplication::activeWindow();
    return IsForm(Active) ? Active : nullptr;
}

bool IsShownModally(const QWidget* AForm) {
    // Any modality other than NonModal counts, window-modal and application-modal alike.
    return AForm && AForm->isVisible() && AForm->windowModality() != Qt::NonModal;
}

QList<QObject*> DataModules() {
    QList<QObject*> Result;
    for (TDataModule* Module : TDataModule::DataModules())
        Result.append(Module);
    return Result;
}

bool IsDataModule(const QObject* AObject) {
    // Matches by meta-object class name through inherits, so the TDataModule type is not needed
    // here.
    return AObject && AObject->inherits("TDataModule");
}

bool IsContainer(const QObject* AObject) {
    return IsFormObject(AObject) || IsDataModule(AObject);
}

QObject* ApplicationObject() {
    return QCoreApplication::instance();
}

QList<QObject*> ApplicationComponents() {
    QList<QObject*> Result;
    if (QObject* App = ApplicationObject())
        for (QObject* Child : App->children())
            if (!IsContainer(Child))
                Result.append(Child);
    return Result;
}

QObject* OwnerOf(const QObject* AObject) {
    if (!AObject)
        return nullptr;
    QObject* App = ApplicationObject();
    if (AObject == App)
        return nullptr;
    if (IsContainer(AObject))
        return App;
    // Walks up to the nearest container. If the application object comes first, no container lies
    // in between, and the object is the application's component only when it is a direct child.
    // Something two levels under the application with no form between gets null.
    for (QObject* P = AObject->parent(); P; P = P->parent()) {
        if (IsContainer(P))
            return P;
        if (P == App)
            return P == AObject->parent() ? App : nullptr;
    }
    return nullptr;
}

QList<QObject*> OwnedComponents(const QObject* AOwner) {
    QList<QObject*> Result;
    if (!AOwner)
        return Result;
    if (AOwner == ApplicationObject()) {
        for (QWidget* Form : Forms())
            Result.append(Form);
        Result.append(DataModules());
        Result.append(ApplicationComponents());
    } else if (IsContainer(AOwner)) {
        CollectOwned(AOwner, Result);
    }
    return Result;
}

bool ForEachOwned(const QObject* AOwner, const std::function<bool(QObject*, const QObject*)>& AVisit) {
    if (!AOwner || !IsContainer(AOwner))
        return true;
    bool GoOn = true;
    // Every top-level child starts its own walk with one shared flag, so a false from AVisit
    // anywhere also skips the remaining siblings.
    for (QObject* Child : AOwner->children()) {
        VisitSubtree(Child, AOwner, AVisit, GoOn);
        if (!GoOn)
            break;
    }
    return GoOn;
}

bool IsControl(const QObject* AObject) {
    return AObject && AObject->isWidgetType();
}

QWidget* AsControl(QObject* AObject) {
    return IsControl(AObject) ? static_cast<QWidget*>(AObject) : nullptr;
}

QWidget* ParentOf(const QWidget* AControl) {
    return AControl && !AControl->isWindow() ? AControl->parentWidget() : nullptr;
}

QList<QWidget*> ChildControls(const QWidget* AControl) {
    QList<QWidget*> Result;
    if (AControl)
        for (QObject* Child : AControl->children())
            if (Child->isWidgetType() && !static_cast<QWidget*>(Child)->isWindow())
                Result.append(static_cast<QWidget*>(Child));
    return Result;
}

bool HasChildControls(const QWidget* AControl) {
    if (AControl)
        for (QObject* Child : AControl->children())
            if (Child->isWidgetType() && !static_cast<QWidget*>(Child)->isWindow())
                return true;
    return false;
}

bool IsWindowedControl(const QWidget* AControl) {
    if (!AControl)
        return false;
    // Any one test is enough. Only a non-window widget with NoFocus, no focus proxy and no child
    // widgets is left out.
    return AControl->isWindow() || AControl->focusPolicy() != Qt::NoFocus || AControl->focusProxy() ||
           HasChildControls(AControl);
}

QString ClassNameOf(const QObject* AObject) {
    return AObject ? QString::fromLatin1(AObject->metaObject()->className()) : QString();
}

bool InheritsClassName(const QMetaObject* AMeta, const QString& AClassName) {
    // Walks from AMeta up through its superclasses and compares each class name without case, so
    // "qwidget" matches any widget class.
    for (const QMetaObject* M = AMeta; M; M = M->superClass())
        if (QString::fromLatin1(M->className()).compare(AClassName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace Dorvik
