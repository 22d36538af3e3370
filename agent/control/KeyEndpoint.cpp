/*
 * Handles POST /key by turning a request into one of two deliveries: text plus one named key, sent
 * at once as key events to a named widget or Quick item, or key chords, queued through the later
 * queue and sent after the answer. SendKeys validates the parameters and picks the path. Deliver
 * resolves the control and checks that it can take keys. For Tab, Return and Escape it decides,
 * through WantsKeyItself, whether the control keeps the key or its form acts on it (focus moves,
 * or the default or reject button is clicked). The focus widget of a form is taken as the real
 * target.
 */
#include "KeyEndpoint.h"

#include "ComponentPaths.h"
#include "ControlState.h"
#include "KeyChords.h"
#include "KeyNames.h"
#include "KeyTyping.h"
#include "LaterQueue.h"
#include "MainThread.h"
#include "ObjectModel.h"
#include "QuickInput.h"
#include "QuickItems.h"
#include "Settle.h"

#include <QQuickItem>

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

namespace Dorvik {

namespace {

// Filled by SendKeys: KeyName and ControlName trimmed, Text as given.
struct TKeyRequest {
    QString Text; // untrimmed: blanks are typed
    QString KeyName;
    QString ControlName;
};

// A request with no key carries code 0, which is never a dialog key.
bool IsDialogKey(int AKey) {
    return AKey == KeyTab || AKey == KeyReturn || AKey == KeyEscape;
}

// A widget with no focus policy still counts when it has a focus proxy, since setFocus passes on
// to the proxy.
bool CanFocus(const QWidget* AControl) {
    return AControl->isEnabled() && AControl->isVisible() &&
           (AControl->focusPolicy() != Qt::NoFocus || AControl->focusProxy());
}

// An editor that changes its text takes tabs unless told to pass them on,
// and takes Return and Escape for its own editing.
bool IsEditingText(const QWidget* AControl, bool& ATabChangesFocus) {
    // ATabChangesFocus is written only for the two editor kinds, so callers must set its default
    // first; a read-only editor returns false here and is treated like any other control.
    if (const auto* Plain = qobject_cast<const QPlainTextEdit*>(AControl)) {
        ATabChangesFocus = Plain->tabChangesFocus();
        return !Plain->isReadOnly();
    }
    if (const auto* Rich = qobject_cast<const QTextEdit*>(AControl)) {
        ATabChangesFocus = Rich->tabChangesFocus();
        return !Rich->isReadOnly();
    }
    return false;
}

// One press and release of a named code, for example 13 going out as Key_Return with the text
// "\r".
void SendNamedKey(QPointer<QWidget>& ATarget, int ACode) {
    const TQtKey Key = QtKeyOf(ACode);
    // Where Qt has no key of its own, the code travels as the native key.
    SendKey(ATarget, Key.Key, Key.Modifiers, Key.Text, Key.Key == Qt::Key_unknown ? quint32(ACode) : 0);
}

// The window check keeps out buttons that belong to a separate window parented under the form.
bool Usable(const QWidget* AButton, QWidget* AForm) {
    return AButton && AButton->window() == AForm && AButton->isVisible() && AButton->isEnabled();
}

// The button Return presses: a focused auto-default button, else the
// form's default button.
QPushButton* DefaultButton(QWidget* AForm) {
    // A focused button is taken first, as long as it is auto-default.
    auto* Focused = qobject_cast<QPushButton*>(AForm->focusWidget());
    if (Usable(Focused, AForm) && Focused->autoDefault())
        return Focused;
    // The first visible default button decides: when it is disabled the answer is null, and no
    // later default button is tried.
    for (QPushButton* Button : AForm->findChildren<QPushButton*>())
        if (Button->window() == AForm && Button->isDefault() && Button->isVisible())
            return Button->isEnabled() ? Button : nullptr;
    return nullptr;
}

// The button Escape presses: the reject button of a button box.
QAbstractButton* RejectButton(QWidget* AForm) {
    // The first button with the reject role in any of the form's button boxes, as long as it is in
    // the same window, visible and enabled.
    for (QDialogButtonBox* Box : AForm->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* Button : Box->buttons())
            if (Box->buttonRole(Button) == QDialogButtonBox::RejectRole && Usable(Button, AForm))
                return Button;
    return nullptr;
}

// What the key does in a dialog: Tab moves the focus on, Return presses
// the default button, Escape the reject button. Where the form has no such
// button the key goes to the form itself (a dialog rejects on Escape).
void HandDialogKey(QWidget* AForm, int ACode) {
    // Tab never selects a button, so it always reaches the form as a key event; a clicked button
    // replaces the key event entirely.
    QAbstractButton* Button = nullptr;
    if (ACode == KeyReturn)
        Button = DefaultButton(AForm);
    else if (ACode == KeyEscape)
        Button = RejectButton(AForm);
    if (Button) {
        Button->click();
        return;
    }
    // SendNamedKey takes a QPointer so it can stop when the form is deleted between the press and
    // the release.
    QPointer<QWidget> Form(AForm);
    SendNamedKey(Form, ACode);
}

// Why a control cannot take keys now; empty when it can.
QString TypingRefusal(const QWidget* AControl) {
    // The checks run in order and the first failing one gives the reason.
    if (!IsWindowedControl(AControl))
        return QStringLiteral("has no window of its own and cannot be typed into");
    if (!OwnEnabled(AControl))
        return QStringLiteral("is disabled");
    return BlockingReason(AControl);
}

// Chords go after the answer, so that a shortcut opening a modal dialog
// does not hold the request; to the named control (which takes the focus,
// as a person clicks into it first) or to the focus widget.
TDorvikResponse DeliverChords(const TKeyRequest& R, const QKeySequence& AChords) {
    // Without a name the chords go to the focus widget, else to the active window; with neither
    // the answer is 409.
    QWidget* Control = nullptr;
    if (R.ControlName.isEmpty()) {
        Control = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (!Control)
            return ErrorResponse(QStringLiteral("Nothing of this application has the focus, so keys without "
                                                "name have nowhere to go - name the element they are for."),
                                 409);
    } else {
        Control = FindControlByPath(R.ControlName);
        if (!Control)
            return NotFoundResponse(QStringLiteral("control"), R.ControlName);
    }
    // For an unnamed target, the conflict names it by its path.
    if (const QString Reason = TypingRefusal(Control); !Reason.isEmpty())
        return ConflictResponse(QStringLiteral("Control"),
                                R.ControlName.isEmpty() ? ParentPath(Control) : R.ControlName, Reason);
    // A form passes its chords on to its own focus widget when it has one.
    QWidget* Target = IsForm(Control) && Control->focusWidget() ? Control->focusWidget() : Control;
    // Only a named, focusable control in a visible window is given the focus; a form, or a target
    // that already has it, is left as it is.
    if (!R.ControlName.isEmpty() && !IsForm(Control) && Target != QApplication::focusWidget() &&
        Target->window()->isVisible() && CanFocus(Target))
        Target->setFocus(Qt::OtherFocusReason);
    // The target may be deleted before the queued work runs, so it is guarded here, and
    // SendKeyChords also stops between chords once it is gone.
    TDorvikLater::Instance()->Add([Guard = QPointer<QWidget>(Target), AChords] {
        if (Guard)
            SendKeyChords(Guard, AChords);
    });
    // "sent" means queued: the chords have not run yet when this answer leaves. The keys are
    // reported as the parsed sequence written back in portable text.
    TJson Data = TJson::object();
    Data["sent"] = true;
    Data["keys"] = Utf8(AChords.toString(QKeySequence::PortableText));
    Data["target"] = Utf8(ParentPath(Control));
    Data["delivery"] = "after the answer";
    return OkResponse(Data);
}

// "characters" counts UTF-16 units, so an emoji written as a surrogate pair counts 2, even though
// TypeText sends it as one key.
TDorvikResponse KeyAnswer(const TKeyRequest& R, const QString& ATargetPath, const QString& ADelivery) {
    TJson Data = TJson::object();
    Data["sent"] = true;
    Data["characters"] = R.Text.size();
    Data["key"] = Utf8(R.KeyName);
    Data["target"] = Utf8(ATargetPath);
    Data["delivery"] = Utf8(ADelivery);
    return OkResponse(Data);
}

// A Quick item gets the active focus and the keys; a Quick form's keys go
// to whichever item has its active focus.
TDorvikResponse DeliverToQuick(const TKeyRequest& R, QObject* AElement, int AKey) {
    // When the element yields no item of its own, the item holding the active focus beneath it
    // takes the keys.
    QQuickItem* Item = AsQuickItem(AElement);
    if (!Item)
        Item = QuickActiveFocusItem(AElement);
    if (!Item)
        return ConflictResponse(QStringLiteral("Form"), R.ControlName,
                                QStringLiteral("has no item with the focus to take the keys"));
    if (const QString Reason = QuickRefusal(Item); !Reason.isEmpty())
        return ConflictResponse(QStringLiteral("Control"), R.ControlName, Reason);
    const QString TargetPath = QuickPath(Item, true);
    // TypeIntoQuickItem fails when the item has no window to deliver to, and that failure becomes
    // a 409.
    if (!TypeIntoQuickItem(Item, R.Text, AKey))
        return ConflictResponse(QStringLiteral("Control"), R.ControlName,
                                QStringLiteral("has no window of its own and cannot be typed into"));
    return KeyAnswer(R, TargetPath, QStringLiteral("control"));
}

// Key stays 0 when no key was named; a name that KeyCode cannot read is refused with 400 before
// any element is looked up.
TDorvikResponse Deliver(const TKeyRequest& R) {
    int Key = 0;
    if (!R.KeyName.isEmpty()) {
        Key = KeyCode(R.KeyName);
        if (Key == 0)
            return ErrorResponse(QStringLiteral("Unknown key: ") + R.KeyName, 400);
    }
    // Quick elements are tried before widgets, because they take a separate delivery path.
    QObject* Component = FindComponentByPath(R.ControlName);
    if (IsQuickElement(Component))
        return DeliverToQuick(R, Component, Key);
    QWidget* Control = AsControl(Component);
    if (!Control)
        return NotFoundResponse(QStringLiteral("control"), R.ControlName);
    const QString Kind = QStringLiteral("Control");
    if (const QString Reason = TypingRefusal(Control); !Reason.isEmpty())
        return ConflictResponse(Kind, R.ControlName, Reason);

    // Taken before the focus moves.
    QPointer<QWidget> Target(IsForm(Control) && Control->focusWidget() ? Control->focusWidget() : Control);
    const QString TargetPath = ParentPath(Control);
    QString Delivery;
    // Only a dialog key that the control leaves to its form takes this branch. For example, Return
    // in a line-less control goes to the form, but Return in an editable text edit stays with the
    // editor.
    if (IsDialogKey(Key) && !WantsKeyItself(Control, Key)) {
        QWidget* Form = Control->window();
        if (!IsForm(Form))
            return ConflictResponse(Kind, R.ControlName,
                                    QStringLiteral("sits in no form, so a dialog key has nowhere to go"));
        // When the form itself is named, the visibility and focus checks are skipped.
        if (Form != Control) {
            if (!Form->isVisible())
                return ConflictResponse(QStringLiteral("Form"), Form->objectName(),
                                        QStringLiteral("is not shown, so there is no focus to move"));
            if (!CanFocus(Control))
                return ConflictResponse(Kind, R.ControlName,
                                        QStringLiteral("cannot take the focus, so Tab, Return or Escape from "
                                                       "it would mean nothing - name the form instead"));
            // The control takes the focus first, so that Tab moves on from it and an auto-default
            // button it might be is the one found.
            Control->setFocus(Qt::OtherFocusReason);
        }
        // Typing the text could close or delete the form, so the dialog key is only handed over if
        // the form still exists.
        QPointer<QWidget> GuardedForm(Form);
        TypeText(Target, R.Text);
        if (GuardedForm)
            HandDialogKey(GuardedForm, Key);
        Delivery = QStringLiteral("dialog");
    } else {
        // Text first, then the named key, both to the control or the form's focus widget.
        TypeText(Target, R.Text);
        if (Key != 0)
            SendNamedKey(Target, Key);
        Delivery = QStringLiteral("control");
    }
    return KeyAnswer(R, TargetPath, Delivery);
}

} // namespace

// Examples: Tab in an editable QPlainTextEdit with tabChangesFocus off gives true, and Return in
// it always gives true. A read-only editor, a plain button, or any non-dialog key gives false.
bool WantsKeyItself(const QWidget* AControl, int AKey) {
    if (!AControl || IsForm(AControl))
        return false;
    if (!IsDialogKey(AKey))
        return false;
    bool TabChangesFocus = true;
    if (IsEditingText(AControl, TabChangesFocus))
        return AKey == KeyTab ? !TabChangesFocus : true;
    // For an item view, Tab follows tabKeyNavigation; Return and Escape stay with the view only
    // while an editor inside its viewport holds the window's focus.
    if (const auto* View = qobject_cast<const QAbstractItemView*>(AControl)) {
        if (AKey == KeyTab)
            return View->tabKeyNavigation();
        // While a cell is edited, its editor holds the focus inside the view.
        return View->viewport()->isAncestorOf(View->window()->focusWidget());
    }
    return false;
}

namespace {

// The keys of a request: text and a named key now, chords after the answer.
TDorvikResponse SendKeys(const TDorvikParams& AParams) {
    // The text is left untrimmed so that leading and trailing blanks are typed.
    TKeyRequest R;
    R.Text = AParams.Value(QStringLiteral("text"));
    R.KeyName = TrimText(AParams.Value(QStringLiteral("key")));
    R.ControlName = TrimText(AParams.Value(QStringLiteral("name")));
    // A keys value that is only whitespace counts as absent, and the request falls through to text
    // and key.
    if (const QString Keys = AParams.Value(QStringLiteral("keys")); !TrimText(Keys).isEmpty()) {
        if (!R.Text.isEmpty() || !R.KeyName.isEmpty())
            return ErrorResponse(QStringLiteral("Parameter keys goes alone: text and key are typed at once, "
                                                "chords after the answer."),
                                 400);
        // Modifier flags are refused here because a chord already spells out its own modifiers.
        for (const QString& Modifier :
             {QStringLiteral("ctrl"), QStringLiteral("shift"), QStringLiteral("alt")})
            if (ParamFlag(&AParams, Modifier))
                return ErrorResponse(QStringLiteral("With keys the modifiers are part of the chord: write "
                                                    "Ctrl+S rather than ctrl=1."),
                                     400);
        QKeySequence Chords;
        if (const QString Error = ReadKeyChords(Keys, Chords); !Error.isEmpty())
            return ErrorResponse(Error, 400);
        // Chords need no name: without one, DeliverChords falls back to the focus widget.
        return RunSyncResponse([&] { return DeliverChords(R, Chords); });
    }
    // Text and key may come together; at least one of them is needed.
    if (R.Text.isEmpty() && R.KeyName.isEmpty())
        return ErrorResponse(QStringLiteral("Parameter text or key is required."), 400);
    // Unlike chords, text and key always need a named element.
    if (R.ControlName.isEmpty())
        return ErrorResponse(
            QStringLiteral("Parameter name is required - say which element the keystrokes are for. This "
                           "interface does not type into whatever window happens to be in front."),
            400);
    for (const QString& Modifier : {QStringLiteral("ctrl"), QStringLiteral("shift"), QStringLiteral("alt")})
        if (ParamFlag(&AParams, Modifier))
            return ErrorResponse(
                QStringLiteral("Modifiers are not supported: a modifier is a key state and a message "
                               "carries none. Ctrl, Shift and Alt needed real keyboard input, and that "
                               "road is gone."),
                400);
    return RunSyncResponse([&] { return Deliver(R); });
}

} // namespace

// The settle parameter is read and checked first, so a bad value fails with 400 before any key is
// sent. The whole request then runs through Settled with the parsed time.
TDorvikResponse HandleKey(const TDorvikParams& AParams) {
    int SettleMs = 0;
    if (const QString Error = ReadSettle(AParams, SettleMs); !Error.isEmpty())
        return ErrorResponse(Error, 400);
    return Settled(SettleMs, [&AParams] { return SendKeys(AParams); });
}

} // namespace Dorvik
