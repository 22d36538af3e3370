#pragma once
// A small application for the window, key, mouse and dialog tests: a form
// with two edits, an editor that takes tabs, a key recorder, a label,
// buttons (one asks a question in a message box), a disabled edit, an
// edit in a disabled panel, a hidden edit, a dialog with a button box and a form never shown. The
// agent sits on the form; calls go through its in-process entry.

#include "AgentCalls.h"
#include "TestWidgets.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// An editor that records every key press it gets: key, text, modifiers.
class TKeyRecorder : public QPlainTextEdit {
    Q_OBJECT

public:
    struct TPress {
        int Key;
        QString Text;
        Qt::KeyboardModifiers Modifiers;
    };
    using QPlainTextEdit::QPlainTextEdit;
    QList<TPress> Presses;
    int Releases = 0;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
};

// A dialog with an edit and OK and Cancel in a button box.
class TEditDialog : public QDialog {
    Q_OBJECT

public:
    explicit TEditDialog(QWidget* AParent);
    QLineEdit* edtValue;
    QPushButton* btnApply; // default button outside the box
    int Accepted = 0, Rejected = 0, Applied = 0, OkClicks = 0, CancelClicks = 0;
};

struct TInputApp {
    TInputApp();
    ~TInputApp();

    QWidget* Main;
    QLineEdit* edtName;
    QLineEdit* edtCity;
    QPlainTextEdit* memNotes; // takes tabs
    TKeyRecorder* recKeys;
    QLabel* lblTitle;
    QPushButton* btnOk;
    QPushButton* btnAsk; // asks a question in a message box
    QLineEdit* edtOff;   // disabled
    QLineEdit* edtHidden;
    QWidget* pnlOff; // disabled, holds edtInside
    QLineEdit* edtInside;
    TEditDialog* dlgEdit;
    QWidget* Later; // a form never shown
    TDorvikAgent* Agent;

    int OkClicks = 0;
    int AskResult = -1; // the answer of the last question
    QStringList LogLines;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TAgentAnswer Call(TDorvikMethod AMethod, const QString& AUrl);
    TAgentAnswer Get(const QString& AUrl) { return Call(rmGet, AUrl); }
    TAgentAnswer Post(const QString& AUrl) { return Call(rmPost, AUrl); }

    std::unique_ptr<TInputApp> App;
};
