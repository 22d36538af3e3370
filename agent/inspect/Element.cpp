/*
 * Describes a widget, a Quick item, or an accessible child of a widget (a tab or a menu entry,
 * chosen by Child >= 0) as a TElementInfo. The role comes from Qt's accessible role mapped to
 * short names; the name, states and value come from the accessible interface with widget-based
 * fallbacks. RoleKinds then classes each role name as interactive, heading or leaf for the
 * snapshot. ClickPoint gives the point to click in the widget's own coordinates.
 */
#include "Element.h"

#include "ObjectModel.h"
#include "QuickSnapshot.h"
#include "ValueRendering.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>

namespace Dorvik {

namespace {

// A role missing from this table gives an empty role name. Several roles share one name, for
// example Client, Pane and LayeredPane all become "pane".
const QHash<int, QString>& RoleNames() {
    static const QHash<int, QString> Names = {
        {QAccessible::TitleBar, QStringLiteral("titlebar")},
        {QAccessible::MenuBar, QStringLiteral("menubar")},
        {QAccessible::ScrollBar, QStringLiteral("scrollbar")},
        {QAccessible::AlertMessage, QStringLiteral("alert")},
        {QAccessible::Window, QStringLiteral("window")},
        {QAccessible::Client, QStringLiteral("pane")},
        {QAccessible::PopupMenu, QStringLiteral("menu")},
        {QAccessible::MenuItem, QStringLiteral("menuitem")},
        {QAccessible::ToolTip, QStringLiteral("tooltip")},
        {QAccessible::Document, QStringLiteral("document")},
        {QAccessible::Pane, QStringLiteral("pane")},
        {QAccessible::Chart, QStringLiteral("chart")},
        {QAccessible::Dialog, QStringLiteral("dialog")},
        {QAccessible::Grouping, QStringLiteral("group")},
        {QAccessible::Separator, QStringLiteral("separator")},
        {QAccessible::ToolBar, QStringLiteral("toolbar")},
        {QAccessible::StatusBar, QStringLiteral("status")},
        {QAccessible::Table, QStringLiteral("table")},
        {QAccessible::ColumnHeader, QStringLiteral("columnheader")},
        {QAccessible::RowHeader, QStringLiteral("rowheader")},
        {QAccessible::Cell, QStringLiteral("cell")},
        {QAccessible::Link, QStringLiteral("link")},
        {QAccessible::List, QStringLiteral("list")},
        {QAccessible::ListItem, QStringLiteral("listitem")},
        {QAccessible::Tree, QStringLiteral("tree")},
        {QAccessible::TreeItem, QStringLiteral("treeitem")},
        {QAccessible::PageTab, QStringLiteral("tab")},
        {QAccessible::PropertyPage, QStringLiteral("tabpanel")},
        {QAccessible::Indicator, QStringLiteral("indicator")},
        {QAccessible::Graphic, QStringLiteral("image")},
        {QAccessible::StaticText, QStringLiteral("text")},
        {QAccessible::EditableText, QStringLiteral("textbox")},
        {QAccessible::Button, QStringLiteral("button")},
        {QAccessible::CheckBox, QStringLiteral("checkbox")},
        {QAccessible::RadioButton, QStringLiteral("radio")},
        {QAccessible::ComboBox, QStringLiteral("combobox")},
        {QAccessible::ProgressBar, QStringLiteral("progressbar")},
        {QAccessible::Dial, QStringLiteral("dial")},
        {QAccessible::HotkeyField, QStringLiteral("textbox")},
        {QAccessible::Slider, QStringLiteral("slider")},
        {QAccessible::SpinBox, QStringLiteral("spinbox")},
        {QAccessible::Canvas, QStringLiteral("canvas")},
        {QAccessible::Animation, QStringLiteral("animation")},
        {QAccessible::ButtonDropDown, QStringLiteral("button")},
        {QAccessible::ButtonMenu, QStringLiteral("button")},
        {QAccessible::ButtonDropGrid, QStringLiteral("button")},
        {QAccessible::PageTabList, QStringLiteral("tabs")},
        {QAccessible::Clock, QStringLiteral("clock")},
        {QAccessible::Splitter, QStringLiteral("splitter")},
        {QAccessible::LayeredPane, QStringLiteral("pane")},
        {QAccessible::Terminal, QStringLiteral("terminal")},
        {QAccessible::Paragraph, QStringLiteral("paragraph")},
        {QAccessible::WebDocument, QStringLiteral("document")},
        {QAccessible::Section, QStringLiteral("section")},
        {QAccessible::Notification, QStringLiteral("notification")},
        {QAccessible::ColorChooser, QStringLiteral("colorchooser")},
        {QAccessible::Heading, QStringLiteral("heading")},
    };
    return Names;
}

// What the snapshot makes of a role: acted on or read, heading what it
// groups, and whether the widget's inner widgets are its own business.
enum TRoleKind { rkInteractive = 1, rkHeading = 2, rkLeaf = 4 };

// A role name absent here has kind 0, so all three Is…Role tests return false for it, including
// for an empty role.
const QHash<QString, int>& RoleKinds() {
    static const QHash<QString, int> Kinds = {
        {QStringLiteral("button"), rkInteractive | rkLeaf},
        {QStringLiteral("checkbox"), rkInteractive | rkLeaf},
        {QStringLiteral("radio"), rkInteractive | rkLeaf},
        {QStringLiteral("textbox"), rkInteractive | rkLeaf},
        {QStringLiteral("combobox"), rkInteractive | rkLeaf},
        {QStringLiteral("spinbox"), rkInteractive | rkLeaf},
        {QStringLiteral("slider"), rkInteractive | rkLeaf},
        {QStringLiteral("dial"), rkInteractive | rkLeaf},
        {QStringLiteral("table"), rkInteractive | rkLeaf},
        {QStringLiteral("list"), rkInteractive | rkLeaf},
        {QStringLiteral("tree"), rkInteractive | rkLeaf},
        {QStringLiteral("progressbar"), rkInteractive | rkLeaf},
        {QStringLiteral("document"), rkInteractive | rkLeaf},
        {QStringLiteral("tab"), rkInteractive},
        {QStringLiteral("link"), rkInteractive},
        {QStringLiteral("menuitem"), rkInteractive},
        {QStringLiteral("text"), rkInteractive},
        {QStringLiteral("alert"), rkInteractive},
        {QStringLiteral("scrollbar"), rkLeaf},
        {QStringLiteral("group"), rkHeading},
        {QStringLiteral("tabs"), rkHeading},
        {QStringLiteral("toolbar"), rkHeading},
        {QStringLiteral("menubar"), rkHeading},
        {QStringLiteral("status"), rkHeading},
        {QStringLiteral("dialog"), rkHeading},
        {QStringLiteral("window"), rkHeading},
    };
    return Kinds;
}

// Child -1 stands for the widget itself. A child index at or beyond the interface's child count
// gives null.
QAccessibleInterface* InterfaceOf(const TElement& AElement) {
    QAccessibleInterface* Widget = QAccessible::queryAccessibleInterface(AElement.Widget);
    if (!Widget || AElement.Child < 0)
        return Widget;
    return AElement.Child < Widget->childCount() ? Widget->child(AElement.Child) : nullptr;
}

// Roles whose widget shows a value: Qt names them by their content on this
// platform (a combo box's name is its current text), so their name comes
// from what names them from outside.
bool HoldsValue(const QString& ARole) {
    return ARole == u"textbox" || ARole == u"combobox" || ARole == u"spinbox" || ARole == u"slider" ||
           ARole == u"dial" || ARole == u"progressbar";
}

// Looks among the widget's siblings for a QLabel whose buddy is this widget. The '&' mnemonic
// marker is removed, so "&City" gives "City".
QString BuddyText(const QWidget* AWidget) {
    if (const QWidget* Parent = AWidget->parentWidget())
        for (const QObject* Child : Parent->children())
            if (const auto* Label = qobject_cast<const QLabel*>(Child); Label && Label->buddy() == AWidget)
                return Label->text().remove(u'&').simplified();
    return QString();
}

// The fallbacks run in order. A value role takes the widget's accessibleName, and any other role
// takes the accessible name. Next comes a buddy label, then the caption (for non-value roles
// only), and last the objectName. So a combo box with no accessibleName but a buddy "&City" is
// named "City", not after its current text.
QString NameOf(const QWidget* AWidget, const QString& ARole, const QString& AAccessibleName) {
    QString Name = HoldsValue(ARole) ? AWidget->accessibleName().simplified() : AAccessibleName;
    if (Name.isEmpty())
        Name = BuddyText(AWidget);
    if (Name.isEmpty() && !HoldsValue(ARole))
        Name = CaptionOf(AWidget).remove(u'&').simplified();
    return Name.isEmpty() ? AWidget->objectName() : Name;
}

// The rows and columns of an item view; a list's items.
QString ViewExtent(const QWidget* AWidget) {
    const auto* View = qobject_cast<const QAbstractItemView*>(AWidget);
    if (!View || !View->model())
        return QString();
    const QAbstractItemModel* Model = View->model();
    const QModelIndex Root = View->rootIndex();
    if (qobject_cast<const QListView*>(View))
        return QStringLiteral("items=") + QString::number(Model->rowCount(Root));
    QString Extent = QStringLiteral("rows=") + QString::number(Model->rowCount(Root));
    if (qobject_cast<const QTableView*>(View) || Model->columnCount(Root) > 1)
        Extent += QStringLiteral(" columns=") + QString::number(Model->columnCount(Root));
    return Extent;
}

} // namespace

// ReadOnly is reported only for value roles. For those roles HasValue is set even when no value
// text is found, after the value interface's current value has been tried as a fallback.
void ReadAccessible(QAccessibleInterface* AFace, TElementInfo& AInfo) {
    if (!AFace)
        return;
    AInfo.Role = RoleNames().value(AFace->role());
    AInfo.Name = AFace->text(QAccessible::Name).simplified();
    const QAccessible::State State = AFace->state();
    AInfo.Checked = State.checked;
    AInfo.Mixed = State.checkStateMixed;
    AInfo.Disabled = State.disabled;
    AInfo.ReadOnly = State.readOnly && HoldsValue(AInfo.Role);
    if (HoldsValue(AInfo.Role)) {
        AInfo.Value = AFace->text(QAccessible::Value);
        if (AInfo.Value.isEmpty())
            if (QAccessibleValueInterface* Value = AFace->valueInterface())
                AInfo.Value = Value->currentValue().toString();
        AInfo.HasValue = true;
    }
}

// An element without a widget is described from its Quick item, or as empty. A child element gets
// its accessible data and, in a tab bar, whether it is the current tab. A whole widget also gets
// its name, enabled state, modality, focus and view extent, and a form is forced to "dialog" or
// "window".
TElementInfo DescribeElement(const TElement& AElement) {
    TElementInfo Info;
    if (!AElement.Widget)
        return AElement.Quick ? DescribeQuickElement(AElement.Quick) : Info;
    ReadAccessible(InterfaceOf(AElement), Info);
    if (AElement.Child >= 0) {
        if (const auto* Bar = qobject_cast<const QTabBar*>(AElement.Widget))
            Info.Selected = Bar->currentIndex() == AElement.Child;
        return Info;
    }
    const QWidget* W = AElement.Widget;
    if (Info.Role.isEmpty() && qobject_cast<const QLabel*>(W))
        Info.Role = QStringLiteral("text");
    if (IsForm(W))
        Info.Role = Info.Role == u"dialog" || Info.Role == u"alert" || qobject_cast<const QDialog*>(W)
                        ? QStringLiteral("dialog")
                        : QStringLiteral("window");
    Info.Name = NameOf(W, Info.Role, Info.Name);
    Info.Disabled = !W->isEnabled();
    Info.Modal = W->isWindow() && IsShownModally(W);
    Info.Focused = W == QApplication::focusWidget();
    Info.Extra = ViewExtent(W);
    return Info;
}

// Only tab bars, menu bars and menus report addressable children; every other widget gives 0.
int ChildElementCount(QWidget* AWidget) {
    if (auto* Bar = qobject_cast<QTabBar*>(AWidget))
        return Bar->count();
    // The entries of a menu bar or an open menu.
    if (qobject_cast<QMenuBar*>(AWidget) || qobject_cast<QMenu*>(AWidget)) {
        QAccessibleInterface* Face = QAccessible::queryAccessibleInterface(AWidget);
        return Face ? Face->childCount() : 0;
    }
    return 0;
}

// Returns a null point when there is no widget. A tab's centre comes from tabRect. Other children
// use the accessible rectangle, which is in screen coordinates and so is mapped into the widget.
// The widget's own centre is the last fallback.
QPoint ClickPoint(const TElement& AElement) {
    if (!AElement.Widget)
        return QPoint();
    if (AElement.Child < 0)
        return AElement.Widget->rect().center();
    if (auto* Bar = qobject_cast<QTabBar*>(AElement.Widget); Bar && AElement.Child < Bar->count())
        return Bar->tabRect(AElement.Child).center();
    if (QAccessibleInterface* Face = InterfaceOf(AElement))
        return AElement.Widget->mapFromGlobal(Face->rect().center());
    return AElement.Widget->rect().center();
}

bool IsInteractiveRole(const QString& ARole) {
    return RoleKinds().value(ARole) & rkInteractive;
}

bool IsHeadingRole(const QString& ARole) {
    return RoleKinds().value(ARole) & rkHeading;
}

bool IsLeafRole(const QString& ARole) {
    return RoleKinds().value(ARole) & rkLeaf;
}

} // namespace Dorvik
