#pragma once
// TMainForm: the window of Stock Manager. Four sections (articles,
// movements, settings, log), a clock, a simulated background job, a stock
// signal for the current article, and the agent that makes the program
// operable from outside. Nothing here knows about being driven.

#include "DemoData.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTimer;
class QToolButton;
class TDataCheckBox;
class TDataEdit;
class TDataGrid;
class TDataNavigator;
class TDataSetNextAction;
class TDorvikAgent;
class TShape;

// What the program start decides for the form.
struct TMainFormOptions {
    static constexpr const char* DefaultToken = "kelp";
    int AgentPort = 8080;
    int PagePort = 8081; // where the page server answers (its address and origin)
    QString Token = QString::fromLatin1(DefaultToken);
};

class TMainForm : public QWidget {
    Q_OBJECT

public:
    explicit TMainForm(TStockData* AData, const TMainFormOptions& AOptions = {}, QWidget* AParent = nullptr);
    ~TMainForm() override;

    // The log: a line with the time of day.
    void AddLog(const QString& AText);
    void UpdateSignal();
    void ArticleChanged();
    void ShowPage(QWidget* APage);
    // The agent's log event.
    void AgentLog(QObject* ASender, const QString& AMessage);
    void AgentLogLines(QObject* ASender, const QStringList& ALines);
    void tmrClockTimer();
    void tmrWorkTimer();

    // The form's components, as the designer placed them.
    QFrame* pnlHeader;
    QLabel* lblTitle;
    QLabel* lblSubtitle;
    QLabel* lblClock;
    QLabel* lblAgent;
    QFrame* pnlNav;
    QLabel* lblNav;
    QToolButton* btnArticles;
    QToolButton* btnMovements;
    QToolButton* btnSettings;
    QToolButton* btnLog;
    TShape* shpDivider;
    QLabel* lblNote;
    QFrame* pnlFooter;
    QLabel* lblStatus;
    QLabel* lblRecords;
    QProgressBar* pbWork;
    QTabWidget* pgcMain;
    QWidget* tsArticles;
    QFrame* pnlArticlesTop;
    QLabel* lblSearch;
    QLineEdit* edtSearch;
    QLabel* lblGroup;
    QComboBox* cboGroup;
    QCheckBox* chkLowOnly;
    QPushButton* btnNew;
    QPushButton* btnDelete;
    TDataGrid* grdArticles;
    QFrame* pnlArticlesBottom;
    TDataNavigator* navArticles;
    QLabel* lblDescription;
    TDataEdit* edtDescription;
    QLabel* lblPrice;
    TDataEdit* edtPrice;
    QLabel* lblStock;
    TDataEdit* edtStock;
    TDataCheckBox* chkBlocked;
    TShape* shpSignal;
    QLabel* lblSignal;
    QWidget* tsMovements;
    QFrame* pnlMovementsTop;
    QLabel* lblMovements;
    TDataGrid* grdMovements;
    QWidget* tsSettings;
    QGroupBox* grpDisplay;
    QCheckBox* chkGrid;
    QCheckBox* chkBold;
    QCheckBox* chkStatusBar;
    QGroupBox* grpPrinter;
    QLabel* lblThreshold;
    QSlider* trkThreshold;
    QLabel* lblThresholdValue;
    QLabel* lblColour;
    QComboBox* cboColour;
    QPushButton* btnApply;
    QWidget* tsLog;
    QFrame* pnlLogTop;
    QPushButton* btnClear;
    QPushButton* btnAbout;
    QPlainTextEdit* memLog;
    QTimer* tmrClock;
    QTimer* tmrWork;
    QObject* aclMain;
    QAction* actNew;
    QAction* actDelete;
    QAction* actSave;
    QAction* actBlock;
    QAction* actAbout;
    QAction* actClear;
    QAction* actArticles;
    QAction* actMovements;
    QAction* actSettings;
    QAction* actLog;
    QAction* actApply;
    TDorvikAgent* Agent;

private:
    // Building the form (DemoMainLayout.cpp).
    void CreateComponents();
    void CreateHeader();
    void CreateNavigation();
    void CreateFooter();
    void CreatePages();
    void CreateArticlesPage();
    void CreateMovementsPage();
    void CreateSettingsPage();
    void CreateLogPage();
    void CreateActions();
    QAction* NewAction(const QString& AName, const QString& ACaption, const QString& AHint,
                       void (TMainForm::*AHandler)());
    void CreateAgent();
    void ArrangeControls();

    // Events.
    void FormCreate();
    void FormDestroy();
    void DataChanged(QObject* ASender, TField* AField);
    void trkThresholdChange(int APosition);
    void actNewExecute();
    void actDeleteExecute();
    void actSaveExecute();
    void actBlockExecute();
    void actAboutExecute();
    void actClearExecute();
    void actArticlesExecute();
    void actMovementsExecute();
    void actSettingsExecute();
    void actLogExecute();
    void actApplyExecute();

    QPointer<TStockData> FData;
    TMainFormOptions FOptions;
    std::unique_ptr<QActionGroup> FSections; // group 1: the section actions
    int FWork = 0;
    TDataSetNextAction* FNextArticle = nullptr;
};
