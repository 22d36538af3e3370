/*
 * Builds the inspection fixture's objects: the probe collection's elements, the probe widget's
 * starting values, and a fixed tree of forms, panels and controls that TInspectionApp creates,
 * shows and later deletes. InspectionTest makes one TInspectionApp before each test and destroys
 * it after, so no widget or value carries over from one test to the next.
 */
#include "ObjectFixture.h"

#include "Core.h"
#include "DataModule.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// Four columns titled "Column 0" to "Column 3", each parented to the collection so Qt deletes them
// with it.
TProbeColumns::TProbeColumns(QObject* AParent) : QObject(AParent) {
    for (int I = 0; I < 4; ++I) {
        auto* Item = new TProbeColumn(this);
        Item->SetTitle(QStringLiteral("Column %1").arg(I));
        FItems.append(Item);
    }
}

// The check for 3 comes first because 3 lies inside the list of four and would otherwise be
// returned; 2, negative and out-of-range indexes give nullptr.
TProbeColumn* TProbeColumns::at(int AIndex) const {
    if (AIndex == 3)
        throw std::runtime_error("element three is broken");
    if (AIndex == 2 || AIndex < 0 || AIndex >= FItems.size())
        return nullptr;
    return FItems[AIndex];
}

// The columns and words get no QObject parent, so they are not among the widget's children; the
// unique_ptrs delete them with the widget.
TProbeWidget::TProbeWidget(QWidget* AParent)
    : QWidget(AParent), FColumns(std::make_unique<TProbeColumns>()), FWords(std::make_unique<TProbeWords>()) {
    // One fixed moment, so reads of Stamp, Day and Clock never depend on the clock.
    FStamp = QDateTime(QDate(2026, 9, 27), QTime(14, 30, 0));
    FDay = QDate(2026, 9, 27);
    FClock = QTime(14, 30, 0);
}

// A negative value throws before the field changes, so a failed write keeps the old value.
void TProbeWidget::SetGuarded(int A) {
    if (A < 0)
        throw EInvalidOperation("Guarded does not go below zero");
    FGuarded = A;
}

TInspectionApp::TInspectionApp() {
    Main = new TFixtureForm;
    Main->setObjectName(QStringLiteral("frmMain"));
    Main->setWindowTitle(QStringLiteral("Fixture"));
    Main->setGeometry(100, 80, 640, 480);

    // Label0 and Label1 are unnamed and separated by the named lblCaption.
    pnlLeft = MakeWidget<QFrame>(Main, "pnlLeft", 10, 20, 200, 300);
    btnSave = MakeWidget<QPushButton>(pnlLeft, "btnSave", 5, 6, 80, 24);
    btnSave->setText(QStringLiteral("Save"));
    Label0 = MakeWidget<QLabel>(pnlLeft, "", 5, 40, 80, 16);
    Label0->setText(QStringLiteral("first"));
    MakeWidget<QLabel>(pnlLeft, "lblCaption", 5, 60, 80, 16)->setText(QStringLiteral("named"));
    Label1 = MakeWidget<QLabel>(pnlLeft, "", 5, 80, 80, 16);
    Label1->setText(QStringLiteral("second"));

    pnlRight = MakeWidget<QFrame>(Main, "pnlRight", 220, 20, 200, 300);
    pnlHidden = MakeWidget<QFrame>(pnlRight, "pnlHidden", 3, 4, 150, 100);
    edtInner = MakeWidget<QLineEdit>(pnlHidden, "edtInner", 7, 8, 100, 22);
    // Hidden after its child exists, so edtInner sits inside a hidden panel.
    pnlHidden->hide();

    memNotes = MakeWidget<QPlainTextEdit>(Main, "memNotes", 430, 20, 200, 150);
    QStringList Lines;
    for (int I = 1; I <= 40; ++I)
        Lines << QStringLiteral("Line %1").arg(I);
    memNotes->setPlainText(Lines.join(u'\n'));

    imgLogo = MakeWidget<QLabel>(Main, "imgLogo", 430, 180, 32, 32);
    // A 16 by 8 red pixmap inside a 32 by 32 label.
    QPixmap Logo(16, 8);
    Logo.fill(Qt::red);
    imgLogo->setPixmap(Logo);

    btnBold = MakeWidget<QPushButton>(Main, "btnBold", 430, 220, 80, 24);
    btnBold->setCheckable(true);
    btnBold->setText(QStringLiteral("Bold"));

    Probe = MakeWidget<TProbeWidget>(Main, "prbValues", 430, 250, 100, 50);

    Second = new TFixtureForm;
    Second->setObjectName(QStringLiteral("frmSecond"));
    Second->setGeometry(300, 300, 200, 100);
    // Same name as Main's btnSave, but under another form.
    btnSaveSecond = MakeWidget<QPushButton>(Second, "btnSave", 1, 2, 80, 24);

    // A plain QWidget rather than a TFixtureForm, and never shown.
    Later = new QWidget;
    Later->setObjectName(QStringLiteral("frmLater"));
    Later->setGeometry(50, 50, 300, 200);
    auto* pnlLater = MakeWidget<QFrame>(Later, "pnlLater", 11, 12, 200, 100);
    LaterChild = MakeWidget<QPushButton>(pnlLater, "btnLater", 5, 6, 80, 24);

    Store = new TDataModule;
    Store->setObjectName(QStringLiteral("dmStore"));
    tblItems = new QObject(Store);
    tblItems->setObjectName(QStringLiteral("tblItems"));

    Main->show();
    Second->show();
}

// Only the four top-level objects are deleted; each takes its children with it, tblItems with
// Store.
TInspectionApp::~TInspectionApp() {
    delete Store;
    delete Later;
    delete Second;
    delete Main;
}

void InspectionTest::SetUp() {
    App = std::make_unique<TInspectionApp>();
}

void InspectionTest::TearDown() {
    App.reset();
}
