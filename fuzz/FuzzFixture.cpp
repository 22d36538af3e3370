/*
 * Builds, once per process, the widget tree that the object-inspecting fuzz targets share, and
 * snapshots the agent's properties so a target can tell whether an input changed them. Fixture
 * creates the application first, then a form with a label, edit, combo box and button, the agent
 * with its token, a timer owned by the agent and a TKindsFixture linked to the label.
 * AgentSettings reads every property of the agent and its children, so it builds the fixture
 * before reading.
 */
#include "FuzzFixture.h"

#include "Enumerators.h"
#include "FuzzSupport.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QTimer>

namespace Fuzz {

const TFixture& Fixture() {
    // The static initialiser runs the lambda once; the objects are never deleted here, so the
    // returned reference stays valid for the whole run.
    static const TFixture* Built = [] {
        EnsureApplication();
        auto* F = new TFixture;
        F->Form = new QWidget;
        F->Form->setObjectName(QStringLiteral("frmFuzz"));
        auto* Label = new QLabel(QStringLiteral("Title"), F->Form);
        Label->setObjectName(QStringLiteral("lblTitle"));
        auto* Edit = new QLineEdit(F->Form);
        Edit->setObjectName(QStringLiteral("edtName"));
        auto* Combo = new QComboBox(F->Form);
        Combo->setObjectName(QStringLiteral("cmbKind"));
        Combo->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        auto* Button = new QPushButton(QStringLiteral("Go"), F->Form);
        Button->setObjectName(QStringLiteral("btnGo"));
        F->Agent = new TDorvikAgent(F->Form);
        F->Agent->setObjectName(QStringLiteral("Agent"));
        F->Agent->SetAuthToken(QStringLiteral("fuzz-secret"));
        F->Agent->SetLogRequests(false);
        // Operating the interface waits on timers and input (a wait may ask for
        // hours): these targets explore the protocol and the inspection paths.
        F->Agent->SetControlAccess(acDenied);
        // Owned by the agent, so its properties appear in AgentSettings.
        auto* Timer = new QTimer(F->Agent);
        Timer->setObjectName(QStringLiteral("tmrAgent"));
        F->Kinds = new TKindsFixture(F->Form);
        F->Kinds->setObjectName(QStringLiteral("Kinds"));
        F->Kinds->Link = Label;
        // Gives the form an object-valued property pointing at the agent.
        F->Form->setProperty("Helper", QVariant::fromValue<QObject*>(F->Agent));
        // The font database loads on first use and takes seconds: not in the first input's time.
        (void)QFontDatabase::families();
        return F;
    }();
    return *Built;
}

std::map<std::string, QVariant> AgentSettings() {
    std::map<std::string, QVariant> Values;
    const QObject* Agent = Fixture().Agent;
    // findChildren searches recursively by default, so grandchildren of the agent are included
    // too.
    QList<QObject*> Objects = Agent->findChildren<QObject*>();
    Objects.append(const_cast<QObject*>(Agent));
    for (const QObject* O : Objects) {
        const QMetaObject* Meta = O->metaObject();
        for (int I = 0; I < Meta->propertyCount(); ++I)
            Values[O->objectName().toStdString() + '.' + Meta->property(I).name()] =
                Meta->property(I).read(O);
    }
    return Values;
}

} // namespace Fuzz
