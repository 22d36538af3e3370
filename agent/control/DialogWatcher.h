#pragma once
// TDorvikDialogWatcher: answers message boxes and other modal dialogs in
// advance. A client sets a standing answer (for the next dialogs or for
// every one, limited by class or name); a timer on the main thread finds
// each matching modal dialog, presses the button of that answer and keeps
// a log of what it answered. Owned by the agent; main thread only, except
// the standing filter, which the agent's property reads from any thread.

#include "Core.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <mutex>

class TDorvikDialogWatcher : public QObject {
    Q_OBJECT

public:
    static constexpr int TickMs = 100;
    static constexpr int LogCapacity = 200;

    // AAgent tells which form is the main form (never answered).
    TDorvikDialogWatcher(const QObject* AAgent, TDorvikLogProc AOnLog);
    ~TDorvikDialogWatcher() override;

    // GET and DELETE: the log (DELETE empties it); POST: a standing answer.
    TDorvikResponse HandleDialogs(const TDorvikContext& C, TDorvikMethod AMethod,
                                  const TDorvikParams& AParams);

    // Whether a ";"-separated filter names the class or the name; "*" names
    // every dialog, an empty filter none.
    static bool DialogFilterMatches(const QString& AFilter, const QString& AFormClass,
                                    const QString& AFormName);
    // The text of a dialog: its labels, in order, joined by blanks.
    static QString DialogText(const QWidget* AControl);

    // The standing filter (the agent's DialogFormFilter).
    QString DialogFilter() const;
    void SetDialogFilter(const QString& AValue);
    // The filter of the standing answer when it has one, else the standing one.
    QString EffectiveFilter() const;
    // The answer in force, "none" while not watching.
    QString CurrentAnswer() const;
    bool Watching() const { return FDialogTimer.isActive(); }
    int Remaining() const { return FDialogRemaining; }
    const std::deque<TDorvikDialogEntry>& Entries() const { return FDialogLog; }

    void SetWatching(bool AValue);
    // One look for a dialog to answer; the timer calls it.
    void WatchTick();
    void AnswerDialog(QWidget* AForm);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TDorvikResponse ApplySetting(const QString& AAnswer, int ACount, const QString& AFilter);
    TDorvikResponse ListLog(bool AClear, int ALimit);
    void PressAnswer(QWidget* AForm);

    const QObject* FAgent;
    QTimer FDialogTimer;
    int FDialogAnswer = 0;
    QString FDialogAnswerName;
    int FDialogRemaining = 0; // -1 unlimited
    mutable std::mutex FFilterLock;
    QString FDialogFilter;
    QString FDialogRequestFilter;
    std::deque<TDorvikDialogEntry> FDialogLog;
    QPointer<QWidget> FDialogLastAnswered; // while it is still closing
    TDorvikLogProc FOnLog;
};
