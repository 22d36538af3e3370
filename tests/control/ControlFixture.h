#pragma once
// A small application for the operating tests: buttons of every kind in a
// panel, a group of radio buttons, a tab widget with a page in the back, a
// label that counts mouse clicks, a modal dialog, a second form, and actions
// that run, refuse, switch themselves off, toggle, do nothing or throw.
// Every handler writes its name into one list, so tests see what ran and in
// which order.

#include "AgentCalls.h"
#include "TestWidgets.h"

#include <QAction>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class QActionGroup;
class QCheckBox;
class QDialog;
class QFrame;
class QGroupBox;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

// An action that switches itself off whenever it is asked to update.
class TSelfDisablingAction : public QAction {
    Q_OBJECT
public:
    using QAction::QAction;
    Q_INVOKABLE void update() { setEnabled(false); }
};

// A plain widget that notes where the mouse pressed and released it.
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    QList<QPoint> Presses;
    QList<QPoint> Releases;

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
};

class TControlApp {
public:
    TControlApp();
    ~TControlApp();

    QStringList Ran; // what the handlers did, in order

    QWidget* Main = nullptr;
    QFrame* pnlTools = nullptr;
    QPushButton* btnGo = nullptr;
    QCheckBox* chkPlain = nullptr;
    QCheckBox* chkTri = nullptr;
    QToolButton* tbtBold = nullptr;
    QGroupBox* grpChoice = nullptr;
    QRadioButton* radA = nullptr;
    QRadioButton* radB = nullptr;
    QPushButton* btnOff = nullptr;
    QPushButton* btnAsk = nullptr;
    QPushButton* btnThrow = nullptr;
    QPushButton* btnSave = nullptr;
    TClickLabel* lblTarget = nullptr;
    QTabWidget* tabPages = nullptr;
    QPushButton* btnFront = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnHidden = nullptr;
    QDialog* dlgConfirm = nullptr;
    QPushButton* btnOk = nullptr;
    QAction* actRun = nullptr;
    QAction* actOff = nullptr;
    QAction* actSelfOff = nullptr;
    QAction* actToggle = nullptr;
    QAction* actIdle = nullptr;
    QAction* actThrow = nullptr;
    // Shown in a menu, a tool button and a group, which connect to it too.
    QAction* actShown = nullptr;
    QAction* actShownIdle = nullptr;
    std::unique_ptr<QMenu> mnuMain;
    std::unique_ptr<QActionGroup> grpActions;

    QWidget* Second = nullptr;
    QPushButton* btnSaveSecond = nullptr;
    QAction* actOther = nullptr;

    TDorvikAgent* Agent = nullptr; // on the main form
};

// Every test gets the application fresh, shown, with its exceptions caught
// by a handler that notes them.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An in-process call on the main thread.
    TAgentAnswer Call(TDorvikMethod AMethod, const QString& AUrl);
    TAgentAnswer Post(const QString& AUrl) { return Call(rmPost, AUrl); }
    TAgentAnswer Get(const QString& AUrl) { return Call(rmGet, AUrl); }
    // The same from a worker thread while the main thread serves events.
    TAgentAnswer CallAside(TDorvikMethod AMethod, const QString& AUrl);
    // Serves events until the later queue has run dry.
    void RunQueuedWork();

    std::unique_ptr<TControlApp> App;
    QStringList Exceptions; // class: message, as the application's handler saw them

private:
    std::function<void(QObject*, std::exception_ptr)> FOldHandler;
};
