/*
 * Maps Qt menus onto the caption-based names a person uses. MenuCaption and WithoutEllipsis turn
 * an action's text into a comparable caption, and ShownEntries gives the visible entries of one
 * level. WalkMenuPath follows the steps from SplitMenuPath level by level through each matched
 * entry's submenu. MenuPathText writes a chain back in the same escaped form. MenuForm, MenuBarOf
 * and OpenContextMenu find the menus a request starts from.
 */
#include "MenuTree.h"

#include "ComponentPaths.h"
#include "ObjectModel.h"
#include "RefName.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace Dorvik {

namespace {

QString WithoutEllipsis(QString AText) {
    // Either form of ellipsis is removed, three dots or the single ellipsis character, and then
    // the blanks around it, so "Open ..." becomes "Open".
    if (AText.endsWith(QStringLiteral("...")))
        AText.chop(3);
    else if (AText.endsWith(QChar(0x2026)))
        AText.chop(1);
    return AText.trimmed();
}

} // namespace

QString MenuCaption(const QAction* AEntry) {
    QString Text = AEntry->text();
    // Text after a tab is the shortcut shown in the menu and is dropped.
    if (const qsizetype Tab = Text.indexOf(u'\t'); Tab >= 0)
        Text.truncate(Tab);
    QString Caption;
    Caption.reserve(Text.size());
    for (qsizetype I = 0; I < Text.size(); ++I) {
        // An & skips to the following character, which is kept. "&File" gives File and "A&&B"
        // gives A&B; a lone & at the end stays.
        if (Text[I] == u'&' && I + 1 < Text.size())
            ++I;
        Caption.append(Text[I]);
    }
    return Caption;
}

QList<QAction*> ShownEntries(const QWidget* AMenu) {
    QList<QAction*> Result;
    if (AMenu)
        for (QAction* Entry : AMenu->actions())
            if (Entry->isVisible() && !Entry->isSeparator())
                Result.append(Entry);
    return Result;
}

QMenu* OpenContextMenu() {
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (IsOpenContextMenu(Window))
            return static_cast<QMenu*>(Window);
    return nullptr;
}

QMenuBar* MenuBarOf(const QWidget* AForm) {
    if (!AForm)
        return nullptr;
    // findChildren searches the whole subtree, so the window check excludes bars that belong to
    // embedded child windows.
    for (QMenuBar* Bar : AForm->findChildren<QMenuBar*>())
        if (Bar->window() == AForm)
            return Bar;
    return nullptr;
}

QWidget* MenuForm(const QString& AName) {
    // A ref name only ever yields a form. A name that matches no form gives null, with no fallback
    // to the active form.
    if (IsRefName(AName)) {
        QWidget* Named = FindControlByPath(AName);
        return IsForm(Named) ? Named : nullptr;
    }
    if (!AName.isEmpty()) {
        for (QWidget* Form : Forms())
            if (FormMatches(Form, AName))
                return Form;
        return nullptr;
    }
    if (QWidget* Active = ActiveForm(); MenuBarOf(Active))
        return Active;
    for (QWidget* Form : Forms())
        if (MenuBarOf(Form))
            return Form;
    return nullptr;
}

TJson MenuEntriesJson(const QWidget* AMenu) {
    TJson Entries = TJson::array();
    for (const QAction* Entry : ShownEntries(AMenu)) {
        TJson Item = TJson::object();
        Item["caption"] = Utf8(MenuCaption(Entry));
        Item["shortcut"] = Utf8(Entry->shortcut().toString(QKeySequence::PortableText));
        Item["enabled"] = Entry->isEnabled();
        Item["checkable"] = Entry->isCheckable();
        Item["checked"] = Entry->isChecked();
        if (const QMenu* Sub = Entry->menu())
            Item["entries"] = MenuEntriesJson(Sub);
        Entries.push_back(std::move(Item));
    }
    return Entries;
}

QStringList SplitMenuPath(const QString& APath) {
    QStringList Steps;
    QString Step;
    for (qsizetype I = 0; I < APath.size(); ++I) {
        // A backslash is an escape only before a slash and stays literal elsewhere. For example,
        // File/Save \/ Export gives the steps File and Save / Export.
        if (APath[I] == u'\\' && I + 1 < APath.size() && APath[I + 1] == u'/') {
            Step.append(u'/');
            ++I;
        } else if (APath[I] == u'/') {
            Steps.append(Step.trimmed());
            Step.clear();
        } else
            Step.append(APath[I]);
    }
    // The last step is always appended, so an empty path gives one empty step and a trailing slash
    // gives an empty last step.
    Steps.append(Step.trimmed());
    return Steps;
}

bool StepMatches(const QString& AStep, const QAction* AEntry) {
    return WithoutEllipsis(AStep).compare(WithoutEllipsis(MenuCaption(AEntry)), Qt::CaseInsensitive) == 0;
}

TMenuWalk WalkMenuPath(const QWidget* ARoot, const QStringList& ASteps) {
    TMenuWalk Walk;
    // Steps is recorded so that Found can compare it with the chain's length; an empty step list
    // is found at once.
    Walk.Steps = ASteps.size();
    const QWidget* Level = ARoot;
    for (const QString& Step : ASteps) {
        const QList<QAction*> Entries = ShownEntries(Level);
        QAction* Match = nullptr;
        for (QAction* Entry : Entries)
            if (StepMatches(Step, Entry)) {
                Match = Entry;
                break;
            }
        // Captions are filled only when a level has no match. A matched entry without a submenu
        // makes the next level empty, so a longer path fails there with no captions.
        if (!Match) {
            for (const QAction* Entry : Entries)
                Walk.Captions.append(MenuCaption(Entry));
            return Walk;
        }
        Walk.Chain.append(Match);
        Level = Match->menu();
    }
    return Walk;
}

QString MenuPathText(const QList<QAction*>& AChain) {
    QStringList Captions;
    for (const QAction* Entry : AChain)
        Captions.append(MenuCaption(Entry).replace(u'/', QStringLiteral("\\/")));
    return Captions.join(u'/');
}

} // namespace Dorvik
