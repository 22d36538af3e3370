/*
 * Builds a tree of Qt Quick elements: top-level Quick windows (forms), items, and non-visual
 * objects QML declared inside items, with QQuickWidgets and window containers acting as hosts that
 * hang items below a widget form. QuickTreeParent and QuickTreeChildren define the tree and skip
 * each window's content item, so top items sit directly below their host; VisitTree,
 * ForEachQuickElement and QuickOwned walk it in preorder. QuickName, QmlTypeName, QuickStepName
 * and QuickPath name elements for paths, numbering unnamed siblings by type. SeenQuickForms keeps
 * forms in order of first sighting across calls, and WriteQuickBounds reports geometry in parent,
 * form and screen coordinates.
 */
#include "QuickItems.h"

#include "ComponentPaths.h"
#include "ObjectModel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMetaClassInfo>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickWidget>
#include <QQuickWindow>

#include <algorithm>

namespace Dorvik {

namespace {

// Weak pointers, so a window destroyed between calls becomes null instead of dangling; QuickForms
// prunes and extends this list.
QList<QPointer<QQuickWindow>>& SeenQuickForms() {
    static QList<QPointer<QQuickWindow>> List;
    return List;
}

// A QQuickWidget renders into a window of its own that is never shown; that
// window is the widget's business, not a form.
bool IsOffscreenWindow(QQuickWindow* AWindow) {
    // renderWindowFor is non-null when a QQuickRenderControl renders the window, which also rules
    // it out as a form.
    return AWindow->inherits("QQuickOffscreenWindow") || QQuickRenderControl::renderWindowFor(AWindow);
}

// The Quick window a window container (QWidget::createWindowContainer)
// holds. Qt names no accessor: the window is a child window of the
// container's own window, or of its form's at the container's place.
QQuickWindow* ContainedWindow(const QWidget* AContainer) {
    // Only a QWindowContainer whose form already has a native window can hold a Quick window.
    if (!AContainer->inherits("QWindowContainer") || !AContainer->window()->windowHandle())
        return nullptr;
    const QWindow* Own = AContainer->windowHandle();
    const QWindow* FormWindow = AContainer->window()->windowHandle();
    const QPoint Place = AContainer->mapTo(AContainer->window(), QPoint(0, 0));
    // The first Quick child window that matches either way wins, in allWindows order; windows
    // without a parent window are skipped.
    for (QWindow* Window : QGuiApplication::allWindows())
        if (auto* Quick = qobject_cast<QQuickWindow*>(Window); Quick && Quick->parent()) {
            if ((Own && Quick->parent() == Own) ||
                (Quick->parent() == FormWindow && Quick->position() == Place))
                return Quick;
        }
    return nullptr;
}

// The widgets of the widget forms that show Quick items: QQuickWidgets and
// window containers holding a Quick window.
QList<QWidget*> QuickHostWidgets() {
    QList<QWidget*> Result;
    // Widgets exist only under a QApplication, so a pure QGuiApplication has no host widgets.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return Result;
    for (QWidget* Form : Forms())
        for (QWidget* W : Form->findChildren<QWidget*>())
            if (HostsQuickItems(W))
                Result.append(W);
    return Result;
}

QQuickWindow* WindowOfHost(const QObject* AHost) {
    if (auto* Widget = qobject_cast<const QQuickWidget*>(AHost))
        return Widget->quickWindow();
    if (AHost && AHost->isWidgetType())
        return ContainedWindow(static_cast<const QWidget*>(AHost));
    // A non-widget counts only when it is itself a QQuickWindow; anything else gives null.
    return qobject_cast<QQuickWindow*>(const_cast<QObject*>(AHost));
}

QWidget* WidgetShowing(const QQuickWindow* AWindow) {
    if (!AWindow)
        return nullptr;
    // A reverse lookup: each call scans every host widget of every form, and ContainedWindow scans
    // all windows for each of them.
    for (QWidget* W : QuickHostWidgets())
        if (WindowOfHost(W) == AWindow)
            return W;
    return nullptr;
}

// The element type named by a class name QML made up for a type of its own:
// "Button_QMLTYPE_12" is a file's type Button; "QQuickRectangle_QML_3" an
// inline object with extra members, which is named by its base.
bool ComposedTypeName(const char* AClassName, QString& AName) {
    const QString Name = QString::fromLatin1(AClassName);
    const qsizetype Composed = Name.indexOf(QLatin1String("_QMLTYPE_"));
    // Composed must be above 0, so a class name that begins with "_QMLTYPE_" has no type before it
    // and is not taken.
    if (Composed > 0) {
        AName = Name.left(Composed);
        return true;
    }
    return false;
}

bool IsInlineExtension(const char* AClassName) {
    return QString::fromLatin1(AClassName).contains(QLatin1String("_QML_"));
}

// The element name a class registers for itself (QML_ELEMENT or
// QML_NAMED_ELEMENT); empty for none or an anonymous one.
QString OwnElementName(const QMetaObject* AMeta) {
    const int Index = AMeta->indexOfClassInfo("QML.Element");
    // indexOfClassInfo also finds entries of base classes; an index below classInfoOffset,
    // including -1, means this class registered nothing itself, so a base's name is not taken for
    // it.
    if (Index < AMeta->classInfoOffset())
        return QString();
    const QByteArray Value = AMeta->classInfo(Index).value();
    if (Value == "anonymous")
        return QString();
    // "auto" stands for the C++ class name without its namespace: "Ns::Gauge" gives "Gauge".
    if (Value != "auto")
        return QString::fromLatin1(Value);
    const QString Class = QString::fromLatin1(AMeta->className());
    return Class.mid(Class.lastIndexOf(u':') + 1);
}

QPointF ScenePoint(const QQuickItem* AItem, const QPointF& ALocal) {
    return AItem->mapToScene(ALocal);
}

void WritePoint(TJsonWriter& AWriter, QPoint APoint) {
    AWriter.BeginObject();
    AWriter.Key("left");
    AWriter.Integer(APoint.x());
    AWriter.Key("top");
    AWriter.Integer(APoint.y());
    AWriter.EndObject();
}

// An object a QML file declared inside an item without being an item itself
// (a popup, a timer, a model).
bool IsDeclaredObject(const QObject* AObject) {
    // Requires a QML context and an item as QObject parent, which leaves out objects without a QML
    // context and objects parented to windows.
    return AObject && !AObject->isWidgetType() && !AObject->isWindowType() && !IsQuickItem(AObject) &&
           qmlContext(AObject) && IsQuickItem(AObject->parent());
}

bool VisitTree(QObject* AElement, const std::function<bool(QObject*)>& AVisit) {
    // Preorder: the element, then its declared objects (not descended into), then its child items
    // by z. A false from AVisit stops the whole walk and is passed up through every level.
    if (!AVisit(AElement))
        return false;
    for (QObject* Declared : QuickDeclaredObjects(AElement))
        if (!AVisit(Declared))
            return false;
    for (QObject* Child : QuickTreeChildren(AElement))
        if (!VisitTree(Child, AVisit))
            return false;
    return true;
}

} // namespace

QList<QQuickWindow*> QuickForms() {
    QList<QQuickWindow*> Result;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Result;
    QList<QPointer<QQuickWindow>>& Seen = SeenQuickForms();
    Seen.removeIf([](const QPointer<QQuickWindow>& P) { return P.isNull(); });
    // The application lists its windows in the order they were made.
    for (QWindow* Window : QGuiApplication::topLevelWindows())
        if (auto* Quick = qobject_cast<QQuickWindow*>(Window); Quick && !Seen.contains(Quick))
            Seen.append(Quick);
    // Windows that are offscreen or no longer top-level stay in Seen but are left out of the
    // result, which keeps first-sighting order.
    for (const QPointer<QQuickWindow>& P : Seen)
        if (P && P->isTopLevel() && !IsOffscreenWindow(P))
            Result.append(P);
    return Result;
}

bool IsQuickForm(const QObject* AObject) {
    auto* Window = qobject_cast<QQuickWindow*>(const_cast<QObject*>(AObject));
    return Window && Window->isTopLevel() && !IsOffscreenWindow(Window);
}

bool IsQuickItem(const QObject* AObject) {
    return qobject_cast<const QQuickItem*>(AObject) != nullptr;
}

bool IsQuickElement(const QObject* AObject) {
    if (!AObject || AObject->isWidgetType())
        return false;
    return IsQuickItem(AObject) || IsQuickForm(AObject) || IsDeclaredObject(AObject);
}

QList<QObject*> QuickDeclaredObjects(const QObject* AElement) {
    QList<QObject*> Result;
    if (IsQuickItem(AElement))
        for (QObject* Child : AElement->children())
            if (IsDeclaredObject(Child))
                Result.append(Child);
    return Result;
}

QQuickItem* AsQuickItem(QObject* AObject) {
    return qobject_cast<QQuickItem*>(AObject);
}

QString QuickName(const QObject* AObject) {
    if (!AObject)
        return QString();
    // A non-empty objectName takes precedence over any QML id.
    if (!AObject->objectName().isEmpty())
        return AObject->objectName();
    // The id lives in the context of the file that declared the object,
    // which may be above the object's own context (a file's root object).
    for (QQmlContext* Context = qmlContext(AObject); Context; Context = Context->parentContext()) {
        const QString Id = Context->nameForObject(AObject);
        if (!Id.isEmpty())
            return Id;
    }
    return QString();
}

QString QmlTypeName(const QObject* AObject) {
    if (!AObject)
        return QString();
    // Walks from the most derived class: a composed name wins at once, inline extensions are
    // skipped, and otherwise the first class with its own element name gives it; ClassNameOf is
    // the last resort.
    for (const QMetaObject* M = AObject->metaObject(); M; M = M->superClass()) {
        QString Name;
        if (ComposedTypeName(M->className(), Name))
            return Name;
        if (IsInlineExtension(M->className()))
            continue;
        // A class QML does not know by itself is named by its nearest known base.
        Name = OwnElementName(M);
        if (!Name.isEmpty())
            return Name;
    }
    return ClassNameOf(AObject);
}

QObject* QuickTreeParent(const QObject* AElement) {
    if (IsDeclaredObject(AElement))
        return AElement->parent();
    const auto* Item = qobject_cast<const QQuickItem*>(AElement);
    if (!Item)
        return nullptr;
    QQuickItem* Parent = Item->parentItem();
    // An item directly below its window's content item is reported under the host (the form or the
    // widget showing it), so the content item itself never appears in the tree.
    if (Parent && Item->window() && Parent == Item->window()->contentItem())
        return QuickHostOf(Item);
    return Parent;
}

QList<QObject*> QuickTreeChildren(const QObject* AElement) {
    QList<QQuickItem*> Items;
    // A host contributes its window's content children; an object that is neither an item nor a
    // host gives an empty list.
    if (const auto* Item = qobject_cast<const QQuickItem*>(AElement))
        Items = Item->childItems();
    else if (QQuickWindow* Window = WindowOfHost(AElement))
        Items = Window->contentItem()->childItems();
    // The sort is stable, so among equal z the childItems order is kept.
    std::stable_sort(Items.begin(), Items.end(),
                     [](const QQuickItem* A, const QQuickItem* B) { return A->z() < B->z(); });
    QList<QObject*> Result;
    Result.reserve(Items.size());
    for (QQuickItem* I : Items)
        Result.append(I);
    return Result;
}

bool HostsQuickItems(const QWidget* AWidget) {
    return qobject_cast<const QQuickWidget*>(AWidget) || ContainedWindow(AWidget);
}

QObject* QuickHostOf(const QQuickItem* AItem) {
    QQuickWindow* Window = AItem ? AItem->window() : nullptr;
    if (!Window)
        return nullptr;
    if (IsQuickForm(Window))
        return Window;
    return WidgetShowing(Window);
}

QString QuickStepName(const QObject* AElement) {
    const QString Name = QuickName(AElement);
    if (!Name.isEmpty())
        return Name;
    const QString Type = QmlTypeName(AElement);
    QList<QObject*> Siblings;
    // Declared objects are numbered among declared objects, items among their tree siblings, and
    // elements without a tree parent among the forms.
    if (IsDeclaredObject(AElement))
        Siblings = QuickDeclaredObjects(AElement->parent());
    else if (const QObject* Parent = QuickTreeParent(AElement))
        Siblings = QuickTreeChildren(Parent);
    else
        for (QQuickWindow* Form : QuickForms())
            Siblings.append(Form);
    // N counts earlier unnamed siblings of the same type: the third of three unnamed Rectangles
    // becomes "(Rectangle)[2]", and named siblings or other types don't shift the count.
    int N = 0;
    for (const QObject* S : Siblings) {
        if (S == AElement)
            break;
        if (QuickName(S).isEmpty() && QmlTypeName(S) == Type)
            ++N;
    }
    return QStringLiteral("(") + Type + QStringLiteral(")[") + QString::number(N) + QStringLiteral("]");
}

QString QuickPath(const QObject* AElement, bool AParentChain) {
    const QString Step = QuickStepName(AElement);
    const QObject* Parent = QuickTreeParent(AElement);
    if (!Parent)
        return Step;
    // At a widget host the rest of the path comes from the widget side: ParentPath when
    // AParentChain is set, OwnerPath otherwise.
    if (Parent->isWidgetType())
        return (AParentChain ? ParentPath(static_cast<const QWidget*>(Parent)) : OwnerPath(Parent)) + u'.' +
               Step;
    return QuickPath(Parent, AParentChain) + u'.' + Step;
}

void ForEachQuickElement(const std::function<bool(QObject*)>& AVisit) {
    // Each form is visited itself before its tree; host widgets are not visited, only the items
    // below them. A false from AVisit ends both loops.
    for (QQuickWindow* Form : QuickForms())
        if (!VisitTree(Form, AVisit))
            return;
    for (QWidget* Widget : QuickHostWidgets())
        for (QObject* Child : QuickTreeChildren(Widget))
            if (!VisitTree(Child, AVisit))
                return;
}

QObject* QuickMainForm(const QObject* AAgent) {
    // The choice goes: a Quick form among the agent's ancestors, then the focused form, then the
    // first form seen, then null.
    for (const QObject* P = AAgent ? AAgent->parent() : nullptr; P; P = P->parent())
        if (IsQuickForm(P))
            return const_cast<QObject*>(P);
    const QList<QQuickWindow*> Forms = QuickForms();
    for (QQuickWindow* Form : Forms)
        if (Form == QGuiApplication::focusWindow())
            return Form;
    return Forms.isEmpty() ? nullptr : Forms.front();
}

QQuickWindow* QuickWindowOf(const QObject* AHost) {
    return WindowOfHost(AHost);
}

QQuickItem* QuickActiveFocusItem(const QObject* AHost) {
    QQuickWindow* Window = WindowOfHost(AHost);
    return Window ? Window->activeFocusItem() : nullptr;
}

QList<QObject*> QuickOwned(const QObject* AHost) {
    QList<QObject*> Result;
    // Anything that is neither a form nor a host gives an empty list; the result never includes
    // the host itself.
    if (!IsQuickForm(AHost) && !WindowOfHost(AHost))
        return Result;
    for (QObject* Child : QuickTreeChildren(AHost))
        VisitTree(Child, [&Result](QObject* AElement) {
            Result.append(AElement);
            return true;
        });
    return Result;
}

// A non-item without a visible property gives an invalid QVariant, which reads as false.
bool QuickVisible(const QObject* AElement) {
    if (const auto* Item = qobject_cast<const QQuickItem*>(AElement))
        return Item->isVisible();
    // A window, or a declared object that shows (a popup).
    return AElement && AElement->property("visible").toBool();
}

bool QuickEnabled(const QObject* AElement) {
    if (const auto* Item = qobject_cast<const QQuickItem*>(AElement))
        return Item->isEnabled();
    // Non-items, windows included, count as enabled whenever they are non-null.
    return AElement != nullptr;
}

QPointF QuickEventPoint(const QQuickItem* AItem, const QPointF& ALocal) {
    // The point is in scene coordinates, not the item's own.
    return ScenePoint(AItem, ALocal);
}

void WriteQuickBounds(TJsonWriter& AWriter, const QObject* AElement) {
    AWriter.BeginObject();
    // A window's frame position serves both inParent and onScreen, so it includes the decoration;
    // inForm is the origin, and onScreen is null while the window is hidden.
    if (const auto* Window = qobject_cast<const QQuickWindow*>(AElement)) {
        AWriter.Key("width");
        AWriter.Integer(Window->width());
        AWriter.Key("height");
        AWriter.Integer(Window->height());
        AWriter.Key("inParent");
        WritePoint(AWriter, Window->framePosition());
        AWriter.Key("inForm");
        WritePoint(AWriter, QPoint(0, 0));
        AWriter.Key("onScreen");
        if (Window->isVisible())
            WritePoint(AWriter, Window->framePosition());
        else
            AWriter.Null();
        AWriter.EndObject();
        return;
    }
    const auto* Item = qobject_cast<const QQuickItem*>(AElement);
    const QObject* Host = Item ? QuickHostOf(Item) : nullptr;
    // QSizeF::toSize rounds, so 10.6 by 20.4 gives 11 by 20; a non-item gets QSize()'s -1 by -1.
    const QSize Size = Item ? QSizeF(Item->width(), Item->height()).toSize() : QSize();
    AWriter.Key("width");
    AWriter.Integer(Size.width());
    AWriter.Key("height");
    AWriter.Integer(Size.height());
    AWriter.Key("inParent");
    const QObject* Parent = QuickTreeParent(AElement);
    const QPointF InScene = Item ? ScenePoint(Item, QPointF(0, 0)) : QPointF();
    // Top items, whose parent is the host, and non-items use the scene point; other items use
    // their position within the parent item.
    WritePoint(AWriter,
               (Parent && !IsQuickItem(Parent)) || !Item ? InScene.toPoint() : Item->position().toPoint());
    // The scene is the window's client area; the scene of a QQuickWidget or
    // a window container is the widget.
    const QWidget* HostWidget = Host && Host->isWidgetType() ? static_cast<const QWidget*>(Host) : nullptr;
    // inForm is null without a host; inside a widget host the scene point is mapped into that
    // widget's form.
    AWriter.Key("inForm");
    if (!Host)
        AWriter.Null();
    else if (HostWidget)
        WritePoint(AWriter, HostWidget->mapTo(HostWidget->window(), InScene.toPoint()));
    else
        WritePoint(AWriter, InScene.toPoint());
    AWriter.Key("onScreen");
    // onScreen is written only when the item is visible and its host widget or window is shown;
    // otherwise it is null.
    const bool Showing =
        Item && Item->isVisible() && Host &&
        (HostWidget ? HostWidget->isVisible() : static_cast<const QWindow*>(Host)->isVisible());
    if (!Showing)
        AWriter.Null();
    else if (HostWidget)
        WritePoint(AWriter, HostWidget->mapToGlobal(InScene.toPoint()));
    else
        WritePoint(AWriter, Item->mapToGlobal(QPointF(0, 0)).toPoint());
    AWriter.EndObject();
}

} // namespace Dorvik
