#pragma once
// A form of item views: a table of 100,000 generated rows and a lazy one,
// a tree three levels deep with check boxes, a tree whose items hold lists
// (as a widget box does), a list, an editable combo box, a table whose
// editor refuses some values, a disabled list and a plain button.

#include "AgentCalls.h"
#include "GeneratedModel.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class QComboBox;
class QListView;
class QListWidget;
class QPushButton;
class QStandardItemModel;
class QStringListModel;
class QTableView;
class QTreeWidget;
class QWidget;

class TItemApp {
public:
    TItemApp();
    ~TItemApp();

    QWidget* Main = nullptr;
    QTableView* tblBig = nullptr;
    TGeneratedModel* BigModel = nullptr;
    QTableView* tblLazy = nullptr;
    QTreeWidget* tvwTree = nullptr;
    QTreeWidget* tvwBox = nullptr;
    QListWidget* lstButtons = nullptr; // held by tvwBox's first category
    QListView* lstNames = nullptr;
    QStringListModel* NamesModel = nullptr;
    QComboBox* cboTown = nullptr;
    QTableView* tblPercent = nullptr; // 0 to 100; 13 is refused by the model's side
    QStandardItemModel* PercentModel = nullptr;
    QListWidget* lstOff = nullptr;
    QPushButton* btnPlain = nullptr;
    QStringList Ran; // context menus and activations, in order

    TDorvikAgent* Agent = nullptr;
};

class ItemTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TAgentAnswer Get(const QString& AUrl);
    TAgentAnswer Post(const QString& AUrl);
    // The cells of each row of an /items answer.
    static std::vector<std::vector<std::string>> Cells(const TAgentAnswer& AAnswer);

    std::unique_ptr<TItemApp> App;
};
