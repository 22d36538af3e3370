#pragma once
// TDataNavigator: a row of buttons that move through and edit the dataset
// behind a data source. Each button is enabled only where its operation
// makes sense (no "Prior" at begin of data, "Post" only while editing).

#include "DataSource.h"

#include <QFrame>
#include <QList>

#include <memory>

class QToolButton;

class TDataNavigator : public QFrame {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(TNavigateButtons VisibleButtons READ VisibleButtons WRITE SetVisibleButtons)

public:
    enum TNavigateButton {
        nbFirst = 0x1,
        nbPrior = 0x2,
        nbNext = 0x4,
        nbLast = 0x8,
        nbInsert = 0x10,
        nbDelete = 0x20,
        nbEdit = 0x40,
        nbPost = 0x80,
        nbCancel = 0x100,
        nbRefresh = 0x200
    };
    Q_DECLARE_FLAGS(TNavigateButtons, TNavigateButton)
    Q_FLAG(TNavigateButtons)

    explicit TDataNavigator(QWidget* AParent = nullptr);
    ~TDataNavigator() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* ASource);
    TNavigateButtons VisibleButtons() const { return FVisible; }
    void SetVisibleButtons(TNavigateButtons AValue);
    // The button of one operation (hidden ones included).
    QToolButton* Button(TNavigateButton AButton) const;
    // What a press of the button does.
    void BtnClick(TNavigateButton AButton);

private:
    class TNavigatorLink;
    friend class TNavigatorLink;

    void UpdateButtons();

    std::unique_ptr<TNavigatorLink> FLink;
    QList<QPair<TNavigateButton, QToolButton*>> FButtons;
    TNavigateButtons FVisible;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TDataNavigator::TNavigateButtons)
