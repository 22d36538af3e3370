/*
 * Finds and answers modal dialogs on a timer. Each WatchTick picks the active modal form and skips
 * the main form and the dialog answered last. It checks the form against the effective filter and
 * hands a match to AnswerDialog. AnswerDialog logs the dialog, counts down the remaining answers
 * and presses the answer through PressAnswer. FDialogLastAnswered, released by the event filter
 * when shown again or by a tick once it is no longer modal, keeps a dialog that is still closing
 * from being answered twice. Only the standing filter is guarded by a lock.
 */
#include "DialogWatcher.h"

#include "DialogAnswers.h"
#include "ObjectModel.h"
#include "ValueRendering.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>

using namespace Dorvik;

// The standing filter starts as "QMessageBox", so only message boxes match until it is changed.
// The timer is set up here, but only SetWatching(true) starts it.
TDorvikDialogWatcher::TDorvikDialogWatcher(const QObject* AAgent, TDorvikLogProc AOnLog)
    : FAgent(AAgent), FDialogFilter(QStringLiteral("QMessageBox")), FOnLog(std::move(AOnLog)) {
    FDialogTimer.setInterval(TickMs);
    connect(&FDialogTimer, &QTimer::timeout, this, &TDorvikDialogWatcher::WatchTick);
}

// The event filter is taken off the last answered dialog if it still exists, because that dialog
// can outlive the watcher.
TDorvikDialogWatcher::~TDorvikDialogWatcher() {
    SetWatching(false);
    if (FDialogLastAnswered)
        FDialogLastAnswered->removeEventFilter(this);
}

bool TDorvikDialogWatcher::DialogFilterMatches(const QString& AFilter, const QString& AFormClass,
                                               const QString& AFormName) {
    // For example, "QMessageBox; dlgSave" matches a form whose class is QMessageBox or whose
    // object name is dlgSave, ignoring case. Blank pieces, as in ";;", are skipped, so an empty
    // filter matches nothing.
    for (const QString& Piece : AFilter.split(u';')) {
        const QString Wanted = TrimText(Piece);
        if (Wanted.isEmpty())
            continue;
        if (Wanted == QStringLiteral("*") || SameText(Wanted, AFormClass) || SameText(Wanted, AFormName))
            return true;
    }
    return false;
}

QString TDorvikDialogWatcher::DialogText(const QWidget* AControl) {
    QStringList Pieces;
    // Labels give their trimmed caption, and other windowed children are searched recursively.
    // Text in nested frames therefore joins in child-list order.
    for (const QWidget* Child : ChildControls(AControl)) {
        QString Piece;
        if (qobject_cast<const QLabel*>(Child))
            Piece = TrimText(CaptionOf(Child));
        else if (IsWindowedControl(Child))
            Piece = DialogText(Child);
        if (!Piece.isEmpty())
            Pieces.append(Piece);
    }
    return Pieces.join(u' ');
}

QString TDorvikDialogWatcher::DialogFilter() const {
    std::lock_guard Lock(FFilterLock);
    return FDialogFilter;
}

void TDorvikDialogWatcher::SetDialogFilter(const QString& AValue) {
    std::lock_guard Lock(FFilterLock);
    FDialogFilter = AValue;
}

QString TDorvikDialogWatcher::EffectiveFilter() const {
    // A filter given with the POSTed answer wins over the standing one. An empty one falls back to
    // the standing filter, read under its lock.
    return FDialogRequestFilter.isEmpty() ? DialogFilter() : FDialogRequestFilter;
}

QString TDorvikDialogWatcher::CurrentAnswer() const {
    // While the timer is stopped this reports "none", even if FDialogAnswer still holds a result.
    const TDialogAnswer* Answer = Watching() ? DialogAnswerByResult(FDialogAnswer) : nullptr;
    return QString::fromUtf16(Answer ? Answer->Name : u"none");
}

void TDorvikDialogWatcher::SetWatching(bool AValue) {
    if (AValue)
        FDialogTimer.start();
    else
        FDialogTimer.stop();
}

void TDorvikDialogWatcher::WatchTick() {
    // Zero remaining stops watching. The unlimited count of -1 is never decremented, so it keeps
    // the timer running.
    if (FDialogRemaining == 0) {
        SetWatching(false);
        return;
    }
    // The dialog answered last has closed: shown again, it is a new one.
    if (FDialogLastAnswered && !IsShownModally(FDialogLastAnswered)) {
        FDialogLastAnswered->removeEventFilter(this);
        FDialogLastAnswered = nullptr;
    }
    // A modal dialog blocks the application also while another program
    // has the focus, when no window of ours is active.
    QWidget* Dialog = ActiveForm();
    if (!IsShownModally(Dialog) && IsForm(QApplication::activeModalWidget()))
        Dialog = QApplication::activeModalWidget();
    // Without the check against the last answered dialog, every tick until it closes would press
    // its button again.
    if (!Dialog || !IsShownModally(Dialog) || Dialog == MainForm(FAgent) || Dialog == FDialogLastAnswered)
        return;
    if (DialogFilterMatches(EffectiveFilter(), ClassNameOf(Dialog), Dialog->objectName()))
        AnswerDialog(Dialog);
}

void TDorvikDialogWatcher::AnswerDialog(QWidget* AForm) {
    TDorvikDialogEntry Entry;
    Entry.Time = QDateTime::currentDateTime();
    Entry.FormClass = ClassNameOf(AForm);
    Entry.Caption = AForm->windowTitle();
    Entry.Text = DialogText(AForm);
    Entry.Answer = FDialogAnswerName;
    // The log keeps at most LogCapacity entries, and the oldest are dropped before the new one is
    // appended.
    while (FDialogLog.size() >= std::size_t(LogCapacity))
        FDialogLog.pop_front();
    FDialogLog.push_back(Entry);
    if (FOnLog)
        FOnLog(Format(QStringLiteral("Message dialog intercepted (%s): %s"), Entry.Answer, Entry.Text));
    // Only positive counts are decremented. At 0 the timer stops and the request filter is
    // dropped, so the standing filter applies again.
    if (FDialogRemaining > 0 && --FDialogRemaining == 0) {
        SetWatching(false);
        FDialogRequestFilter.clear();
    }
    if (FDialogLastAnswered)
        FDialogLastAnswered->removeEventFilter(this);
    // The dialog is remembered and watched for Show, so the same object shown again later counts
    // as a new dialog.
    FDialogLastAnswered = AForm;
    AForm->installEventFilter(this);
    // Pressing comes last, so the log and the counters are already settled whatever the click
    // runs.
    PressAnswer(AForm);
}

// The standard button of the answer in the dialog's button box, else a
// button of the answer's role; without one the dialog ends with the
// answer's result number.
void TDorvikDialogWatcher::PressAnswer(QWidget* AForm) {
    QAbstractButton* Button = nullptr;
    if (const TDialogAnswer* Answer = DialogAnswerByResult(FDialogAnswer)) {
        QList<QDialogButtonBox*> Boxes;
        // Only boxes whose window is this very form count, not boxes inside other windows among
        // its children.
        for (QDialogButtonBox* Box : AForm->findChildren<QDialogButtonBox*>())
            if (Box->window() == AForm)
                Boxes.append(Box);
        for (QDialogButtonBox* Box : Boxes)
            if (!Button)
                Button = Box->button(Answer->Button);
        // The role pass finds something only when no box has the standard button and the answer
        // has a role. Yes, No, Ok and Cancel do; the other answers carry InvalidRole.
        for (QDialogButtonBox* Box : Boxes)
            for (QAbstractButton* Candidate : Box->buttons())
                if (!Button && Answer->Role != QDialogButtonBox::InvalidRole &&
                    Box->buttonRole(Candidate) == Answer->Role)
                    Button = Candidate;
    }
    if (Button)
        Button->click();
    else if (auto* Dialog = qobject_cast<QDialog*>(AForm))
        Dialog->done(FDialogAnswer);
    else
        AForm->close();
}

bool TDorvikDialogWatcher::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The dialog answered last, shown again: a new dialog to answer.
    if (AEvent->type() == QEvent::Show && AWatched == FDialogLastAnswered) {
        AWatched->removeEventFilter(this);
        FDialogLastAnswered = nullptr;
    }
    return QObject::eventFilter(AWatched, AEvent);
}
