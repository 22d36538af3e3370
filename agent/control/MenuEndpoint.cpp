#include "MenuEndpoint.h"

#include "ComponentPaths.h"
#include "ControlState.h"
#include "LaterQueue.h"
#include "MainThread.h"
#include "MenuTree.h"
#include "PointerInput.h"
#include "Settle.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace Dorvik {

namespace {

struct TMenuRequest {
    QString FormName;
    QStringList Steps;
};

// Where the path starts: the open context menu (a person cannot reach the
// menu bar past it) unless a form is named, else the form's menu bar.
struct TMenuRoot {
    QWidget* Root = nullptr;
    const QWidget* Form = nullptr;
    bool Context = false;
};

TMenuRoot FindRoot(const TMenuRequest& R) {
    TMenuRoot Result;
    if (R.FormName.isEmpty())
        if (QMenu* Context = OpenContextMenu()) {
            Result.Root = Context;
            Result.Context = true;
            return Result;
        }
    Result.Form = MenuForm(R.FormName);
    Result.Root = MenuBarOf(Result.Form);
    return Result;
}

void PressKey(QWidget* ATarget, Qt::Key AKey) {
    QPointer<QWidget> Target(ATarget);
    for (const QEvent::Type Type : {QEvent::KeyPress, QEvent::KeyRelease})
        if (Target) {
            QKeyEvent Event(Type, AKey, Qt::NoModifier);
            QCoreApplication::sendEvent(Target, &Event);
        }
}

// As a person does it: the menu bar's menu opened, each submenu opened
// through its entry, and the entry taken with Return - so the menus emit
// what they emit for a person and a menu's own event loop returns the entry.
void Choose(QWidget* ARoot, const QStringList& ASteps) {
    const TMenuWalk Walk = WalkMenuPath(ARoot, ASteps);
    if (!Walk.Found())
        return;
    for (const QAction* Entry : Walk.Chain)
        if (!Entry->isEnabled())
            return;
    QPointer<QMenu> Menu = qobject_cast<QMenu*>(ARoot);
    qsizetype Next = 0;
    if (auto* Bar = qobject_cast<QMenuBar*>(ARoot)) {
        QAction* Title = Walk.Chain.front();
        if (!Title->menu()) {
            // An entry of the bar itself is clicked.
            SendMouseClick(Bar, Bar->actionGeometry(Title).center());
            return;
        }
        Bar->setActiveAction(Title);
        Menu = Title->menu();
        Next = 1;
    }
    for (; Next < Walk.Chain.size() && Menu; ++Next) {
        Menu->setActiveAction(Walk.Chain[Next]);
        if (Next + 1 < Walk.Chain.size())
            Menu = Walk.Chain[Next]->menu();
    }
    if (Menu && Menu->isVisible())
        PressKey(Menu, Qt::Key_Return);
}

QString Where(const TMenuRoot& ARoot, const QList<QAction*>& AChain) {
    if (!AChain.isEmpty())
        return MenuPathText(AChain);
    return ARoot.Context ? QStringLiteral("the context menu")
                         : QStringLiteral("the menu bar of ") + ParentPath(ARoot.Form);
}

TDorvikResponse Refused(const QString& AMessage, const QStringList& ACaptions, int AStatus) {
    TJson Captions = TJson::array();
    for (const QString& Caption : ACaptions)
        Captions.push_back(Utf8(Caption));
    return TDorvikResponse::Json(FromAscii(ErrorJson(AMessage, TJson{{"captions", Captions}})), AStatus);
}

TDorvikResponse ChooseLater(const TMenuRequest& R) {
    const TMenuRoot Root = FindRoot(R);
    if (!Root.Root) {
        if (!R.FormName.isEmpty() && !Root.Form)
            return NotFoundResponse(QStringLiteral("form"), R.FormName);
        if (!Root.Form)
            return ErrorResponse(
                QStringLiteral("No menu to choose from: no form has a menu bar and no context "
                               "menu is open."),
                404);
        return ErrorResponse(QStringLiteral("No menu to choose from: ") + ParentPath(Root.Form) +
                                 QStringLiteral(" has no menu bar and no context menu is open."),
                             404);
    }
    if (Root.Form)
        if (const QString Reason = BlockingReason(Root.Form); !Reason.isEmpty())
            return ConflictResponse(QStringLiteral("Form"), ParentPath(Root.Form), Reason);
    const TMenuWalk Walk = WalkMenuPath(Root.Root, R.Steps);
    if (!Walk.Found()) {
        const QString Step = R.Steps[Walk.Chain.size()];
        if (!Walk.Chain.isEmpty() && !Walk.Chain.last()->menu())
            return Refused(QStringLiteral("Menu entry ") + MenuPathText(Walk.Chain) +
                               QStringLiteral(" has no submenu, so there is no ") + Step + u'.',
                           {}, 404);
        return Refused(QStringLiteral("No menu entry ") + Step + QStringLiteral(" in ") +
                           Where(Root, Walk.Chain) + QStringLiteral(" - the entries there: ") +
                           Walk.Captions.join(QStringLiteral(", ")),
                       Walk.Captions, 404);
    }
    for (qsizetype I = 0; I < Walk.Chain.size(); ++I)
        if (!Walk.Chain[I]->isEnabled())
            return ErrorResponse(QStringLiteral("Menu entry ") + MenuPathText(Walk.Chain.first(I + 1)) +
                                     QStringLiteral(" is disabled"),
                                 409);
    if (const QMenu* Sub = Walk.Chain.last()->menu()) {
        QStringList Captions;
        for (const QAction* Entry : ShownEntries(Sub))
            Captions.append(MenuCaption(Entry));
        return Refused(QStringLiteral("Menu entry ") + MenuPathText(Walk.Chain) +
                           QStringLiteral(" opens a submenu - name one of its entries: ") +
                           Captions.join(QStringLiteral(", ")),
                       Captions, 400);
    }
    // After the answer, as real input arrives: an entry that opens a modal
    // dialog does not hold the request.
    TDorvikLater::Instance()->Add([Target = QPointer<QWidget>(Root.Root), Steps = R.Steps] {
        if (Target)
            Choose(Target, Steps);
    });
    TJson Data = TJson::object();
    Data["path"] = Utf8(MenuPathText(Walk.Chain));
    Data["menu"] = Root.Context ? "context" : "menubar";
    Data["form"] = Root.Form ? Utf8(ParentPath(Root.Form)) : std::string();
    Data["chosen"] = true;
    return OkResponse(Data);
}

} // namespace

TDorvikResponse HandleMenu(const TDorvikParams& AParams) {
    TMenuRequest R;
    R.FormName = TrimText(AParams.Value(QStringLiteral("name")));
    const QString Path = AParams.Value(QStringLiteral("path"));
    R.Steps = SplitMenuPath(Path);
    if (R.Steps.contains(QString()))
        return ErrorResponse(QStringLiteral("Parameter path has an empty step: ") + Path, 400);
    int SettleMs = 0;
    if (const QString Error = ReadSettle(AParams, SettleMs); !Error.isEmpty())
        return ErrorResponse(Error, 400);
    return Settled(SettleMs, [&R] { return RunSyncResponse([&R] { return ChooseLater(R); }); });
}

} // namespace Dorvik
