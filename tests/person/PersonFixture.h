#pragma once
// A form operated as a person operates it: a menu bar (File with New...,
// Open..., Save on Ctrl+S and a submenu, Edit with a disabled and a
// checkable entry), two lists whose items are selected with modifiers,
// edited on a double click, dragged from one to the other and offered a
// context menu on a right click, a button with a tooltip, a button that
// opens a modal dialog and an action on a chord sequence. The agent
// listens on a port of its own, so the tests also go over HTTP.

#include "AgentCalls.h"
#include "TestWidgets.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

struct TPersonForm {
    TPersonForm();
    ~TPersonForm();

    QMainWindow* Main;
    QListWidget* lstLeft;  // Apple, Banana, Cherry, Date; items editable; context menu
    QListWidget* lstRight; // empty; takes drops
    QLineEdit* edtLine;
    QPushButton* btnTip;    // has a tooltip
    QPushButton* btnDialog; // opens dlgFind, modal
    QAction* actNew;        // File/New... opens dlgNew, modal
    QAction* actOpen;
    QAction* actSave;   // Ctrl+S
    QAction* actRecent; // File/Recent/Notes/2024 (a slash in the caption)
    QAction* actUndo;   // disabled
    QAction* actWrap;   // checkable, checked
    QAction* actAll;    // Ctrl+A, which an edit with the focus takes for itself
    QAction* actChord;  // Ctrl+K, Ctrl+C, on no menu
    QAction* actRemove; // the list's context menu: removes the current item
    TDorvikAgent* Agent;

    int News = 0, Opens = 0, Saves = 0, Recents = 0, Chords = 0, Alls = 0;
};

class PersonTest : public ::testing::Test {
public:
    // The centre of a list's row in the list's own coordinates.
    static QPoint RowCentre(const QListWidget* AList, int ARow);
    // The texts of the selected items, in row order.
    static QStringList Selected(const QListWidget* AList);
    static QStringList Texts(const QListWidget* AList);
    // A point of a widget as from= and to= write it: "x,y" on the screen.
    static std::string ScreenPoint(const QWidget* AWidget, const QPoint& ALocal);
    // Asks again on the calling thread (not the main one) until ACondition
    // holds, 10 s at most; whether it did.
    static bool AskUntil(const std::function<bool()>& ACondition);
    // GET /menus asked again (not on the main thread) until a context menu
    // is open, or with AOpen false until none is; the last answer.
    TAgentAnswer AskForContextMenu(bool AOpen) const;

protected:
    void SetUp() override;
    void TearDown() override;

    TAgentAnswer Call(TDorvikMethod AMethod, const QString& AUrl);
    TAgentAnswer Get(const QString& AUrl) { return Call(rmGet, AUrl); }
    TAgentAnswer Post(const QString& AUrl) { return Call(rmPost, AUrl); }
    // The same over the network: Send from any thread, Http from the main
    // thread, which serves meanwhile.
    TAgentAnswer Send(const char* AMethod, const std::string& ATarget) const;
    TAgentAnswer Http(const char* AMethod, const std::string& ATarget);

    std::unique_ptr<TPersonForm> Form;
    int Port = 0;
};
