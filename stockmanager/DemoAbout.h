#pragma once
// TAboutForm: the program's one modal dialog. It shows that the agent keeps
// answering while a modal window is open.

#include <QDialog>

class QAction;
class QFrame;
class QLabel;
class QPushButton;

class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* AParent = nullptr);

    QFrame* pnlHeader;
    QLabel* lblName;
    QLabel* lblVersion;
    QLabel* lblText;
    QPushButton* btnClose;
    QObject* aclAbout;
    QAction* actClose;

protected:
    // Escape presses the close button, the dialog's cancel button.
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void FormCreate();
    void actCloseExecute();
};

// The about box while it is shown, null otherwise.
extern TAboutForm* AboutForm;
