#include "ObjectFixture.h"

#include "Core.h"
#include "DataModule.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TProbeColumns::TProbeColumns(QObject* AParent) : QObject(AParent) {
    for (int I = 0; I < 4; ++I) {
        auto* Item = new TProbeColumn(this);
        Item->SetTitle(QStringLiteral("Column %1").arg(I));
        FItems.append(Item);
    }
}

TProbeColumn* TProbeColumns::at(int AIndex) const {
    if (AIndex == 3)
        throw std::runtime_error("element three is broken");
    if (AIndex == 2 || AIndex < 0 || AIndex >= FItems.size())
        return nullptr;
    return FItems[AIndex];
}

TProbeWidget::TProbeWidget(QWidget* AParent)
    : QWidget(AParent), FColumns(std::make_unique<TProbeColumns>()), FWords(std::make_unique<TProbeWords>()) {
    FStamp = QDateTime(QDate(2026, 9, 27), QTime(14, 30, 0));
    FDay = QDate(2026, 9, 27);
    FClock = QTime(14, 30, 0);
}

void TProbeWidget::SetGuarded(int A) {
    if (A < 0)
        throw EInvalidOperation("Guarded does not go below zero");
    FGuarded = A;
}

namespace {

template <class T>
T* Make(QWidget* AParent, const char* AName, int ALeft, int ATop, int AWidth, int AHeight) {
    auto* W = new T(AParent);
    W->setObjectName(QString::fromLatin1(AName));
    W->setGeometry(ALeft, ATop, AWidth, AHeight);
    return W;
}

} // namespace

TInspectionApp::TInspectionApp() {
    Main = new TFixtureForm;
    Main->setObjectName(QStringLiteral("frmMain"));
    Main->setWindowTitle(QStringLiteral("Fixture"));
    Main->setGeometry(100, 80, 640, 480);

    pnlLeft = Make<QFrame>(Main, "pnlLeft", 10, 20, 200, 300);
    btnSave = Make<QPushButton>(pnlLeft, "btnSave", 5, 6, 80, 24);
    btnSave->setText(QStringLiteral("Save"));
    Label0 = Make<QLabel>(pnlLeft, "", 5, 40, 80, 16);
    Label0->setText(QStringLiteral("first"));
    Make<QLabel>(pnlLeft, "lblCaption", 5, 60, 80, 16)->setText(QStringLiteral("named"));
    Label1 = Make<QLabel>(pnlLeft, "", 5, 80, 80, 16);
    Label1->setText(QStringLiteral("second"));

    pnlRight = Make<QFrame>(Main, "pnlRight", 220, 20, 200, 300);
    pnlHidden = Make<QFrame>(pnlRight, "pnlHidden", 3, 4, 150, 100);
    edtInner = Make<QLineEdit>(pnlHidden, "edtInner", 7, 8, 100, 22);
    pnlHidden->hide();

    memNotes = Make<QPlainTextEdit>(Main, "memNotes", 430, 20, 200, 150);
    QStringList Lines;
    for (int I = 1; I <= 40; ++I)
        Lines << QStringLiteral("Line %1").arg(I);
    memNotes->setPlainText(Lines.join(u'\n'));

    imgLogo = Make<QLabel>(Main, "imgLogo", 430, 180, 32, 32);
    QPixmap Logo(16, 8);
    Logo.fill(Qt::red);
    imgLogo->setPixmap(Logo);

    btnBold = Make<QPushButton>(Main, "btnBold", 430, 220, 80, 24);
    btnBold->setCheckable(true);
    btnBold->setText(QStringLiteral("Bold"));

    Probe = Make<TProbeWidget>(Main, "prbValues", 430, 250, 100, 50);

    Second = new TFixtureForm;
    Second->setObjectName(QStringLiteral("frmSecond"));
    Second->setGeometry(300, 300, 200, 100);
    btnSaveSecond = Make<QPushButton>(Second, "btnSave", 1, 2, 80, 24);

    Later = new QWidget;
    Later->setObjectName(QStringLiteral("frmLater"));
    Later->setGeometry(50, 50, 300, 200);
    auto* pnlLater = Make<QFrame>(Later, "pnlLater", 11, 12, 200, 100);
    LaterChild = Make<QPushButton>(pnlLater, "btnLater", 5, 6, 80, 24);

    Store = new TDataModule;
    Store->setObjectName(QStringLiteral("dmStore"));
    tblItems = new QObject(Store);
    tblItems->setObjectName(QStringLiteral("tblItems"));

    Main->show();
    Second->show();
}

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
