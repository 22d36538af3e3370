/*
 * Builds the modal about box: a coloured header with the program name and a version line, a fixed
 * explanatory text, and one close button tied to an action. The constructor creates the widgets,
 * hands btnClose and actClose to the binding helper, lays everything out, then lets FormCreate
 * fill in the version line. Closing through actCloseExecute ends the dialog as accepted.
 */
#include "DemoAbout.h"

#include "DemoWidgets.h"

#include <QAction>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

// Null except while actAboutExecute in the main form runs the box; there it points at the open
// dialog.
TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm(QWidget* AParent) : QDialog(AParent) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About Stock Manager"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFixedSize(460, 260);

    pnlHeader = Demo::NewPanel(this, QStringLiteral("pnlHeader"), Demo::HeaderColour());
    pnlHeader->setFixedHeight(84);
    lblName = new QLabel(QStringLiteral("Stock Manager"), pnlHeader);
    lblName->setObjectName(QStringLiteral("lblName"));
    QFont NameFont = lblName->font();
    NameFont.setPixelSize(20);
    NameFont.setWeight(QFont::DemiBold);
    lblName->setFont(NameFont);
    Demo::SetTextColour(lblName, Qt::white);
    lblVersion = new QLabel(QStringLiteral("Version"), pnlHeader);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    Demo::SetTextColour(lblVersion, QColor(0xD8, 0xD0, 0xD4));

    lblText = new QLabel(
        QStringLiteral("This window is modal. While it is open the agent keeps answering: the tree "
                       "shows it, /property reads its captions, and /click on the button closes it "
                       "- without anybody here touching the mouse."),
        this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setWordWrap(true);

    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);

    // aclAbout is a plain QObject child that only holds actClose, so the dialog owns the action
    // through it.
    aclAbout = new QObject(this);
    aclAbout->setObjectName(QStringLiteral("aclAbout"));
    actClose = new QAction(QStringLiteral("Close"), aclAbout);
    actClose->setObjectName(QStringLiteral("actClose"));
    actClose->setToolTip(QStringLiteral("Close this dialog"));
    actClose->setStatusTip(actClose->toolTip());
    connect(actClose, &QAction::triggered, this, &TAboutForm::actCloseExecute);
    // btnClose is created without text; it goes to Demo::BindButton together with actClose, which
    // carries the Close caption and is already connected to actCloseExecute.
    Demo::BindButton(btnClose, actClose);

    auto* Header = new QVBoxLayout(pnlHeader);
    Header->setContentsMargins(20, 14, 20, 14);
    Header->addWidget(lblName);
    Header->addWidget(lblVersion);
    auto* Form = new QVBoxLayout(this);
    Form->setContentsMargins(0, 0, 0, 16);
    Form->addWidget(pnlHeader);
    auto* Body = new QVBoxLayout;
    Body->setContentsMargins(20, 8, 20, 0);
    Body->addWidget(lblText, 1);
    Body->addWidget(btnClose, 0, Qt::AlignRight);
    Form->addLayout(Body, 1);

    FormCreate();
}

void TAboutForm::FormCreate() {
    // The date is today's at the moment the box is built, with the month name from the default
    // locale.
    lblVersion->setText(QStringLiteral("Demo, built on ") +
                        QLocale().toString(QDate::currentDate(), QStringLiteral("d MMMM yyyy")));
}

void TAboutForm::actCloseExecute() {
    done(QDialog::Accepted);
}

void TAboutForm::keyPressEvent(QKeyEvent* AEvent) {
    // Only a bare Escape, and only while btnClose is enabled, is turned into a click on that
    // button instead of QDialog's own Escape handling, which would reject; every other key goes to
    // QDialog.
    if (AEvent->key() == Qt::Key_Escape && AEvent->modifiers() == Qt::NoModifier && btnClose->isEnabled()) {
        btnClose->click();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}
