#include "PersonFixture.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include <thread>

namespace {

// The agent is given this token, and Send puts the same token in its Authorization header; they
// must agree or HTTP requests are refused.
constexpr const char* PersonToken = "person-token";

// Returns the object it names, so a widget can be created and named in one expression.
template <class T> T* Named(T* AObject, const char* AName) {
    AObject->setObjectName(QString::fromLatin1(AName));
    return AObject;
}

// A modal dialog as a program opens one, in its own event loop.
void RunDialog(QWidget* AParent, const char* AName, const QString& ATitle) {
    // The dialog lives on the stack. exec blocks in its own loop until the dialog is closed, for
    // instance by Escape sent through /key, and the caller's slot waits meanwhile.
    QDialog Dialog(AParent);
    Dialog.setObjectName(QString::fromLatin1(AName));
    Dialog.setWindowTitle(ATitle);
    Dialog.resize(200, 100);
    Dialog.exec();
    // As a window manager would (offscreen has none).
    AParent->activateWindow();
}

QListWidget* MakeList(QWidget* AParent, const char* AName) {
    auto* List = Named(new QListWidget(AParent), AName);
    // ExtendedSelection gives Shift and Ctrl their by-hand meaning, and DoubleClicked as the only
    // trigger keeps a single click from editing. DragDrop with MoveAction moves items between the
    // lists.
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List->setDragDropMode(QAbstractItemView::DragDrop);
    List->setDefaultDropAction(Qt::MoveAction);
    List->setEditTriggers(QAbstractItemView::DoubleClicked);
    return List;
}

} // namespace

TPersonForm::TPersonForm() {
    Main = Named(new QMainWindow, "frmPerson");
    Main->setWindowTitle(QStringLiteral("Person"));
    // The ampersands mark mnemonics; /menus reports the captions without them, e.g. "File".
    QMenu* File = Named(Main->menuBar()->addMenu(QStringLiteral("&File")), "mnuFile");
    actNew = File->addAction(QStringLiteral("&New..."));
    actNew->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    actOpen = File->addAction(QStringLiteral("&Open..."));
    actSave = File->addAction(QStringLiteral("&Save"));
    actSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    File->addSeparator();
    QMenu* Recent = File->addMenu(QStringLiteral("&Recent"));
    // This caption contains a slash, which /menu paths write as "\/".
    actRecent = Recent->addAction(QStringLiteral("Notes/2024"));
    QMenu* Edit = Main->menuBar()->addMenu(QStringLiteral("&Edit"));
    actUndo = Edit->addAction(QStringLiteral("&Undo"));
    actUndo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    actUndo->setEnabled(false);
    actWrap = Edit->addAction(QStringLiteral("&Word wrap"));
    actWrap->setCheckable(true);
    actWrap->setChecked(true);
    actAll = Edit->addAction(QStringLiteral("Select &all"));
    actAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    // Only actNew and actSave get object names; the other actions stay unnamed.
    for (const auto& [Action, Name] : {std::pair{actNew, "actNew"}, std::pair{actSave, "actSave"}})
        Action->setObjectName(QString::fromLatin1(Name));
    // actChord is added to the window and to no menu, so only its two-chord shortcut fires it, and
    // /menus does not list it.
    actChord = new QAction(QStringLiteral("Copy line"), Main);
    actChord->setShortcut(QKeySequence(QStringLiteral("Ctrl+K, Ctrl+C")));
    Main->addAction(actChord);

    auto* Central = Named(new QWidget(Main), "pnlCentral");
    auto* Layout = new QVBoxLayout(Central);
    auto* Lists = new QHBoxLayout;
    lstLeft = MakeList(Central, "lstLeft");
    for (const char* Text : {"Apple", "Banana", "Cherry", "Date"}) {
        auto* Item = new QListWidgetItem(QString::fromLatin1(Text), lstLeft);
        // Each item needs the editable flag as well as the double-click trigger to open an editor.
        Item->setFlags(Item->flags() | Qt::ItemIsEditable);
    }
    lstRight = MakeList(Central, "lstRight");
    Lists->addWidget(lstLeft);
    Lists->addWidget(lstRight);
    Layout->addLayout(Lists);
    edtLine = Named(new QLineEdit(Central), "edtLine");
    btnTip = Named(new QPushButton(QStringLiteral("Hover me"), Central), "btnTip");
    btnTip->setToolTip(QStringLiteral("Shows a tip"));
    btnDialog = Named(new QPushButton(QStringLiteral("Find"), Central), "btnDialog");
    for (QWidget* W : std::initializer_list<QWidget*>{edtLine, btnTip, btnDialog})
        Layout->addWidget(W);
    Main->setCentralWidget(Central);

    actRemove = new QAction(QStringLiteral("&Remove"), lstLeft);
    // With CustomContextMenu, a right click emits customContextMenuRequested with a viewport
    // point, which is why the lambda maps from the viewport.
    lstLeft->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(lstLeft, &QWidget::customContextMenuRequested, lstLeft, [this](const QPoint& APos) {
        // The menu lives on the stack, and exec runs its own loop until an entry is chosen or the
        // menu is closed. The name mnuList lets /components, /snapshot and /menus address it.
        QMenu Menu(lstLeft);
        Menu.setObjectName(QStringLiteral("mnuList"));
        Menu.addAction(actRemove);
        // The disabled entry is created from its caption alone and kept nowhere else.
        Menu.addAction(QStringLiteral("Rename..."))->setEnabled(false);
        Menu.exec(lstLeft->viewport()->mapToGlobal(APos));
    });
    // Deletes the current item; a right press makes the clicked row current, so Remove deletes
    // that row.
    QObject::connect(actRemove, &QAction::triggered, lstLeft, [this] { delete lstLeft->currentItem(); });
    QObject::connect(actNew, &QAction::triggered, Main, [this] {
        ++News;
        RunDialog(Main, "dlgNew", QStringLiteral("New Form"));
    });
    QObject::connect(actOpen, &QAction::triggered, Main, [this] { ++Opens; });
    QObject::connect(actSave, &QAction::triggered, Main, [this] { ++Saves; });
    QObject::connect(actRecent, &QAction::triggered, Main, [this] { ++Recents; });
    QObject::connect(actChord, &QAction::triggered, Main, [this] { ++Chords; });
    QObject::connect(actAll, &QAction::triggered, Main, [this] { ++Alls; });
    QObject::connect(btnDialog, &QPushButton::clicked, Main,
                     [this] { RunDialog(Main, "dlgFind", QStringLiteral("Find")); });

    // The agent is a child of Main and dies with it. Port 0 lets the system choose a port, which
    // SetUp reads through ListeningPort. Every setting is made before SetActive(true).
    Agent = Named(new TDorvikAgent(Main), "Agent");
    Agent->SetLogRequests(false);
    Agent->SetPort(0);
    Agent->SetAuthToken(QString::fromLatin1(PersonToken));
    Agent->SetActive(true);

    // A fixed geometry keeps the row centres and the button's size the same from run to run.
    Main->setGeometry(100, 100, 500, 500);
    Main->show();
    Main->activateWindow();
}

TPersonForm::~TPersonForm() {
    // A test that left a menu or dialog open ends its loop first.
    while (QWidget* Popup = QApplication::activePopupWidget())
        Popup->close();
    // Deleting Main deletes every widget, action and the agent parented to it.
    delete Main;
}

void PersonTest::SetUp() {
    Form = std::make_unique<TPersonForm>();
    Port = Form->Agent->ListeningPort();
    // An ASSERT here aborts the test before its body runs if the window never becomes active.
    ASSERT_TRUE(TestSupport::ServeUntil([&] { return QApplication::activeWindow() == Form->Main; }));
}

void PersonTest::TearDown() {
    Form.reset();
}

TAgentAnswer PersonTest::Call(TDorvikMethod AMethod, const QString& AUrl) {
    return CallAgent(*Form->Agent, AMethod, AUrl);
}

TAgentAnswer PersonTest::Send(const char* AMethod, const std::string& ATarget) const {
    // Connection: close and Content-Length 0 make a request with no body whose answer ends when
    // the connection closes. Send reads no widget, only Port, so it can run off the main thread.
    const std::string Request = std::string(AMethod) + ' ' + ATarget +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + PersonToken +
                                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    const TestSupport::THttpAnswer Raw = TestSupport::SendRaw("127.0.0.1", Port, Request);
    TAgentAnswer A;
    A.Status = Raw.Status;
    A.Text = QString::fromStdString(Raw.Body);
    // Parsing with exceptions off yields a discarded value for a body that is not JSON, instead of
    // throwing.
    A.Json = TJson::parse(Raw.Body, nullptr, false);
    return A;
}

TAgentAnswer PersonTest::Http(const char* AMethod, const std::string& ATarget) {
    TAgentAnswer A;
    // The main thread keeps serving events while Send runs, so the agent in this process can
    // answer.
    TestSupport::RunWhileServing([&] { A = Send(AMethod, ATarget); });
    return A;
}

QPoint PersonTest::RowCentre(const QListWidget* AList, int ARow) {
    // visualItemRect is in viewport coordinates. Mapping to the list adds the viewport's offset
    // inside the frame.
    const QRect Rect = AList->visualItemRect(AList->item(ARow));
    return AList->viewport()->mapTo(AList, Rect.center());
}

QStringList PersonTest::Selected(const QListWidget* AList) {
    QStringList Result;
    for (int Row = 0; Row < AList->count(); ++Row)
        if (AList->item(Row)->isSelected())
            Result.append(AList->item(Row)->text());
    return Result;
}

QStringList PersonTest::Texts(const QListWidget* AList) {
    QStringList Result;
    for (int Row = 0; Row < AList->count(); ++Row)
        Result.append(AList->item(Row)->text());
    return Result;
}

std::string PersonTest::ScreenPoint(const QWidget* AWidget, const QPoint& ALocal) {
    const QPoint Global = AWidget->mapToGlobal(ALocal);
    // The answer is the screen point as "x,y", the form that from= and to= accept.
    return std::to_string(Global.x()) + "," + std::to_string(Global.y());
}

bool PersonTest::AskUntil(const std::function<bool()>& ACondition) {
    // 1000 rounds of 10 ms make about 10 s. Sleeping handles no events, so a caller on the main
    // thread would starve the agent.
    for (int Round = 0; Round < 1000; ++Round) {
        if (ACondition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TAgentAnswer PersonTest::AskForContextMenu(bool AOpen) const {
    TAgentAnswer Menus;
    AskUntil([&] {
        Menus = Send("GET", "/menus");
        // With AOpen true, it asks until contextMenu is non-null; with AOpen false, until it is
        // null. AskUntil's result is ignored, so after a timeout the last answer is returned
        // anyway.
        return Menus.Status == 200 && Menus.Data()["contextMenu"].is_null() != AOpen;
    });
    return Menus;
}
