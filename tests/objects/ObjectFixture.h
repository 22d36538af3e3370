/*
 * Declares the probe types that the inspection tests reach through Qt's meta-object system
 * (properties, Q_INVOKABLE at() and a registered enum), TInspectionApp, which keeps pointers into
 * the tree it builds, and the gtest fixture that holds one TInspectionApp per test. The
 * constructors and SetGuarded are defined in ObjectFixture.cpp.
 */
#pragma once
// A small application for the inspection tests: forms with panels, unnamed
// labels, two forms with a same-named button, a data module, a form not yet
// shown, a hidden panel, a memo with many lines, a picture, a checkable
// button, a grid-like collection of numbered elements, and a widget with a
// property of every kind (one of them throws when read).

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPixmap>
#include <QStringList>
#include <QTime>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include "TestWidgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

class QFrame;
class QPlainTextEdit;
class QPushButton;
class TDataModule;

// One numbered element.
class TProbeColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)

public:
    explicit TProbeColumn(QObject* AParent = nullptr) : QObject(AParent) {}
    QString Title() const { return FTitle; }
    void SetTitle(const QString& A) { FTitle = A; }
    int Width() const { return FWidth; }
    void SetWidth(int A) { FWidth = A; }

private:
    QString FTitle;
    // Every column reports 64 until SetWidth is called.
    int FWidth = 64;
};

// Numbered elements reached with count and at(); element 2 is missing and
// element 3 cannot be read.
class TProbeColumns : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count)

public:
    explicit TProbeColumns(QObject* AParent = nullptr);
    // Reports all four elements, including the missing and unreadable ones, so a caller walking 0
    // to count reaches at(2) and at(3).
    int count() const { return int(FItems.size()); }
    Q_INVOKABLE TProbeColumn* at(int AIndex) const;

private:
    QList<TProbeColumn*> FItems;
};

// Numbered elements that are no objects.
class TProbeWords : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count)

public:
    using QObject::QObject;
    // at gives "a" for 0 and "b" for every other index, even past count or below zero.
    int count() const { return 2; }
    Q_INVOKABLE QString at(int AIndex) const {
        return AIndex == 0 ? QStringLiteral("a") : QStringLiteral("b");
    }
};

// A widget with a property of every kind the agent reads and writes.
class TProbeWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Amount READ Amount WRITE SetAmount)
    Q_PROPERTY(uchar Level READ Level WRITE SetLevel)
    Q_PROPERTY(short Offset READ Offset WRITE SetOffset)
    Q_PROPERTY(uint Mask READ Mask WRITE SetMask)
    Q_PROPERTY(qlonglong Big READ Big WRITE SetBig)
    Q_PROPERTY(qulonglong Serial READ Serial WRITE SetSerial)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(float Scale READ Scale WRITE SetScale)
    Q_PROPERTY(QDateTime Stamp READ Stamp WRITE SetStamp)
    Q_PROPERTY(QDate Day READ Day WRITE SetDay)
    Q_PROPERTY(QTime Clock READ Clock WRITE SetClock)
    Q_PROPERTY(Mood Temper READ Temper WRITE SetTemper)
    Q_PROPERTY(bool Ready READ Ready WRITE SetReady)
    Q_PROPERTY(Qt::Alignment Placement READ Placement WRITE SetPlacement)
    Q_PROPERTY(QChar Marker READ Marker WRITE SetMarker)
    Q_PROPERTY(QVariant Anything READ Anything WRITE SetAnything)
    Q_PROPERTY(QColor Tint READ Tint WRITE SetTint)
    Q_PROPERTY(QLabel* Buddy READ Buddy WRITE SetBuddy)
    Q_PROPERTY(QString Note READ Note WRITE SetNote)
    Q_PROPERTY(QByteArray Raw READ Raw WRITE SetRaw)
    Q_PROPERTY(QString Fixed READ Fixed)
    Q_PROPERTY(QString Fragile READ Fragile)
    Q_PROPERTY(int Guarded READ Guarded WRITE SetGuarded)
    Q_PROPERTY(QStringList Tags READ Tags WRITE SetTags)
    Q_PROPERTY(QStringList History READ History)
    Q_PROPERTY(QPixmap Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(QUrl Home READ Home WRITE SetHome)
    Q_PROPERTY(QLocale Region READ Region WRITE SetRegion)
    Q_PROPERTY(TProbeColumns* Columns READ Columns)
    Q_PROPERTY(TProbeWords* Words READ Words)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint DESIGNABLE false)

public:
    // Q_ENUM makes Mood's names known to the meta-object system; FTemper starts at Busy, value 1.
    enum Mood { Calm, Busy, Angry };
    Q_ENUM(Mood)

    explicit TProbeWidget(QWidget* AParent = nullptr);

    int Amount() const { return FAmount; }
    void SetAmount(int A) { FAmount = A; }
    uchar Level() const { return FLevel; }
    void SetLevel(uchar A) { FLevel = A; }
    short Offset() const { return FOffset; }
    void SetOffset(short A) { FOffset = A; }
    uint Mask() const { return FMask; }
    void SetMask(uint A) { FMask = A; }
    qlonglong Big() const { return FBig; }
    void SetBig(qlonglong A) { FBig = A; }
    qulonglong Serial() const { return FSerial; }
    void SetSerial(qulonglong A) { FSerial = A; }
    double Ratio() const { return FRatio; }
    void SetRatio(double A) { FRatio = A; }
    float Scale() const { return FScale; }
    void SetScale(float A) { FScale = A; }
    QDateTime Stamp() const { return FStamp; }
    void SetStamp(const QDateTime& A) { FStamp = A; }
    QDate Day() const { return FDay; }
    void SetDay(QDate A) { FDay = A; }
    QTime Clock() const { return FClock; }
    void SetClock(QTime A) { FClock = A; }
    Mood Temper() const { return FTemper; }
    void SetTemper(Mood A) { FTemper = A; }
    bool Ready() const { return FReady; }
    void SetReady(bool A) { FReady = A; }
    Qt::Alignment Placement() const { return FPlacement; }
    void SetPlacement(Qt::Alignment A) { FPlacement = A; }
    QChar Marker() const { return FMarker; }
    void SetMarker(QChar A) { FMarker = A; }
    QVariant Anything() const { return FAnything; }
    void SetAnything(const QVariant& A) { FAnything = A; }
    QColor Tint() const { return FTint; }
    void SetTint(const QColor& A) { FTint = A; }
    QLabel* Buddy() const { return FBuddy; }
    void SetBuddy(QLabel* A) { FBuddy = A; }
    QString Note() const { return FNote; }
    void SetNote(const QString& A) { FNote = A; }
    QByteArray Raw() const { return FRaw; }
    void SetRaw(const QByteArray& A) { FRaw = A; }
    // Fixed and History have no WRITE, so they are read-only; Fixed returns the same text on every
    // read.
    QString Fixed() const { return QStringLiteral("fixed"); }
    // Every read throws, so code that reads all properties meets a getter that fails.
    QString Fragile() const { throw std::runtime_error("the getter broke"); }
    int Guarded() const { return FGuarded; }
    // Rejects negative values with EInvalidOperation.
    void SetGuarded(int A);
    QStringList Tags() const { return FTags; }
    void SetTags(const QStringList& A) { FTags = A; }
    QStringList History() const { return {QStringLiteral("created")}; }
    QPixmap Picture() const { return FPicture; }
    void SetPicture(const QPixmap& A) { FPicture = A; }
    QUrl Home() const { return FHome; }
    void SetHome(const QUrl& A) { FHome = A; }
    QLocale Region() const { return FRegion; }
    void SetRegion(const QLocale& A) { FRegion = A; }
    TProbeColumns* Columns() const { return FColumns.get(); }
    TProbeWords* Words() const { return FWords.get(); }
    // Hint is declared DESIGNABLE false, unlike every other property here.
    QString Hint() const { return FHint; }
    void SetHint(const QString& A) { FHint = A; }

private:
    int FAmount = 7;
    uchar FLevel = 3;
    short FOffset = -2;
    // Starts above int's maximum 2147483647, so the value only survives as unsigned.
    uint FMask = 4000000000u;
    // -5000000000 lies outside the 32-bit range and needs 64 bits.
    qlonglong FBig = -5000000000LL;
    // 18000000000000000000 exceeds qlonglong's maximum 9223372036854775807 but fits qulonglong's
    // 18446744073709551615, so it only survives as unsigned.
    qulonglong FSerial = 18000000000000000000ULL;
    double FRatio = 0.25;
    float FScale = 2.5f;
    // Set in the constructor, together with FDay and FClock.
    QDateTime FStamp;
    QDate FDay;
    QTime FClock;
    Mood FTemper = Busy;
    bool FReady = true;
    Qt::Alignment FPlacement = Qt::AlignLeft | Qt::AlignTop;
    QChar FMarker = u'x';
    // An int held inside a QVariant.
    QVariant FAnything = 5;
    QColor FTint = QColor(255, 0, 0);
    // Null until SetBuddy is called.
    QLabel* FBuddy = nullptr;
    QString FNote = QStringLiteral("note");
    QByteArray FRaw = "raw";
    int FGuarded = 1;
    QStringList FTags{QStringLiteral("one"), QStringLiteral("two")};
    // A null pixmap until SetPicture is called.
    QPixmap FPicture;
    QUrl FHome = QUrl(QStringLiteral("https://example.org/"));
    QLocale FRegion = QLocale::c();
    // Owned here, not through QObject parenting.
    std::unique_ptr<TProbeColumns> FColumns;
    std::unique_ptr<TProbeWords> FWords;
    QString FHint;
};

// Gives the forms a class of their own; Later is a plain QWidget instead.
class TFixtureForm : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};

// The fixture's forms. frmMain: pnlLeft with btnSave and two unnamed labels,
// pnlRight with the hidden pnlHidden (edtInner inside), memNotes with 40
// lines, imgLogo with a picture, btnBold checkable, prbValues. frmSecond: its
// own btnSave. frmLater: never shown. dmStore: a data module with tblItems.
class TInspectionApp {
public:
    // Builds the tree and shows Main and Second; owns Main, Second, Later and Store and deletes
    // them in the destructor, while each other pointer belongs to its parent widget or object.
    TInspectionApp();
    ~TInspectionApp();

    // These pointers stay valid only while the app lives.
    QWidget* Main = nullptr;
    QFrame* pnlLeft = nullptr;
    QPushButton* btnSave = nullptr;
    QLabel* Label0 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* pnlRight = nullptr;
    QFrame* pnlHidden = nullptr;
    QWidget* edtInner = nullptr;
    QPlainTextEdit* memNotes = nullptr;
    QLabel* imgLogo = nullptr;
    QPushButton* btnBold = nullptr;
    TProbeWidget* Probe = nullptr;
    QWidget* Second = nullptr;
    QPushButton* btnSaveSecond = nullptr;
    QWidget* Later = nullptr;
    QWidget* LaterChild = nullptr;
    TDataModule* Store = nullptr;
    QObject* tblItems = nullptr;
};

// Every test gets the application fresh.
class InspectionTest : public ::testing::Test {
protected:
    // SetUp builds a new TInspectionApp and TearDown resets it, so one test's widgets are gone
    // before the next test starts.
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TInspectionApp> App;
};
