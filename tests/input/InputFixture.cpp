/*
 * Builds the widgets the input tests work on: a shown form with edits, an editor, a key-recording
 * editor, buttons, a disabled edit, a hidden edit and a disabled panel, plus an edit dialog and a
 * second form that is never shown. Named gives each widget an object name, so that agent calls can
 * address it by a path such as frmInput.edtName. Clicks, dialog results and agent log lines go
 * into counters and lists on the app or the dialog, and the tests read them after each call.
 * InputTest builds a fresh TInputApp for each test and destroys it in TearDown, so no text or
 * count carries over between tests.
 */
#include "InputFixture.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QVBoxLayout>

// The press is recorded before the base editor sees it, so a key the editor consumes (Tab typed as
// a tab, for instance) is still recorded. The base call keeps normal editing.
void TKeyRecorder::keyPressEvent(QKeyEvent* AEvent) {
    Presses.append({AEvent->key(), AEvent->text(), AEvent->modifiers()});
    QPlainTextEdit::keyPressEvent(AEvent);
}

// Only the number of releases is kept, not their key or text.
void TKeyRecorder::keyReleaseEvent(QKeyEvent* AEvent) {
    ++Releases;
    QPlainTextEdit::keyReleaseEvent(AEvent);
}

namespace {

// Sets the name and returns the same pointer, so creating and naming fit in one assignment to a
// typed member.
template <class T> T* Named(T* AObject, const char* AName) {
    AObject->setObjectName(QString::fromLatin1(AName));
    return AObject;
}

} // namespace

TEditDialog::TEditDialog(QWidget* AParent) : QDialog(AParent) {
    setObjectName(QStringLiteral("dlgEdit"));
    setWindowTitle(QStringLiteral("Edit"));
    auto* Layout = new QVBoxLayout(this);
    edtValue = Named(new QLineEdit(this), "edtValue");
    btnApply = Named(new QPushButton(QStringLiteral("Apply"), this), "btnApply");
    // Being the default button, Apply takes a Return sent to the dialog itself, not OK in the
    // button box.
    btnApply->setDefault(true);
    auto* Buttons =
        Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "Buttons");
    Layout->addWidget(edtValue);
    Layout->addWidget(btnApply);
    Layout->addWidget(Buttons);
    // Button clicks are counted apart from the dialog's accepted and rejected signals, so a test
    // can tell that a button was pressed and also that the dialog closed.
    connect(btnApply, &QPushButton::clicked, this, [this] { ++Applied; });
    connect(Buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, [this] { ++OkClicks; });
    connect(Buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this,
            [this] { ++CancelClicks; });
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::accepted, this, [this] { ++Accepted; });
    connect(this, &QDialog::rejected, this, [this] { ++Rejected; });
    // The form covers x 100 to 500, so placing the dialog here keeps points on the form's widgets
    // from falling on the dialog.
    move(1000, 100);
}

TInputApp::TInputApp() {
    // Main has no parent, and the destructor deletes it.
    Main = Named(new QWidget, "frmInput");
    Main->setWindowTitle(QStringLiteral("Input"));
    auto* Layout = new QVBoxLayout(Main);
    // Creation order also sets the default tab order, so edtCity follows edtName and recKeys
    // follows memNotes. The Tab tests rely on this.
    lblTitle = Named(new QLabel(QStringLiteral("Title"), Main), "lblTitle");
    edtName = Named(new QLineEdit(Main), "edtName");
    edtCity = Named(new QLineEdit(Main), "edtCity");
    memNotes = Named(new QPlainTextEdit(Main), "memNotes");
    recKeys = Named(new TKeyRecorder(Main), "recKeys");
    btnOk = Named(new QPushButton(QStringLiteral("OK"), Main), "btnOk");
    btnAsk = Named(new QPushButton(QStringLiteral("Ask"), Main), "btnAsk");
    edtOff = Named(new QLineEdit(Main), "edtOff");
    edtOff->setEnabled(false);
    edtHidden = Named(new QLineEdit(Main), "edtHidden");
    edtHidden->hide();
    pnlOff = Named(new QWidget(Main), "pnlOff");
    edtInside = Named(new QLineEdit(pnlOff), "edtInside");
    (new QVBoxLayout(pnlOff))->addWidget(edtInside);
    // Disabling the panel also disables edtInside, although edtInside's own flag stays set. The
    // refusal message names the panel for this reason.
    pnlOff->setEnabled(false);
    for (QWidget* W : std::initializer_list<QWidget*>{lblTitle, edtName, edtCity, memNotes, recKeys, btnOk,
                                                      btnAsk, edtOff, edtHidden})
        Layout->addWidget(W);
    QObject::connect(btnOk, &QPushButton::clicked, Main, [this] { ++OkClicks; });
    // QMessageBox::question runs a modal loop, so AskResult stays -1 until the box is answered and
    // the slot returns.
    QObject::connect(btnAsk, &QPushButton::clicked, Main, [this] {
        AskResult =
            QMessageBox::question(Main, QStringLiteral("Confirm"), QStringLiteral("Delete the article?"));
    });
    // The agent is a child of Main and is deleted with it. Every log line it reports is appended
    // to LogLines.
    Agent = Named(new TDorvikAgent(Main), "Agent");
    Agent->SetOnLog([this](QObject*, const QString& ALine) { LogLines.append(ALine); });
    Agent->SetLogRequests(false);

    // The dialog is parented to Main but not shown here; tests show it when they need it.
    dlgEdit = new TEditDialog(Main);
    // Later has no parent and is never shown, so the destructor must delete it.
    Later = Named(new QWidget, "frmLater");

    // A fixed geometry keeps the centres the mouse tests compute the same in every run.
    Main->setGeometry(100, 100, 400, 600);
    Main->show();
}

TInputApp::~TInputApp() {
    delete Later;
    // Deleting Main also deletes its children, among them the dialog and the agent.
    delete Main;
}

void InputTest::SetUp() {
    App = std::make_unique<TInputApp>();
}

void InputTest::TearDown() {
    App.reset();
}

// Get and Post use this to send a request through the agent's in-process entry.
TAgentAnswer InputTest::Call(TDorvikMethod AMethod, const QString& AUrl) {
    return CallAgent(*App->Agent, AMethod, AUrl);
}
