#pragma once
// The texts that name the application's components (btnSave,
// frmMain.pnlLeft.btnSave, Form.Panel.(QLabel)[0]) and their lookup. The
// paths listings print are made here too, so whatever a listing shows can be
// handed back as a name. Main thread only.

#include <QObject>
#include <QString>
#include <QWidget>

namespace Dorvik {

// The text that stands for one component inside a path: its name, or for an
// unnamed one "(Class)[n]", n counting the unnamed members of exactly that
// class before it among its parent's child controls (for a control with a
// parent) or among its owner's owned components.
QString StepName(const QObject* AComponent);
// Step names from the outermost owner down; the application object is never
// part of it. Empty for none.
QString OwnerPath(const QObject* AComponent);
// Step names along the parent chain, from the form down. Empty for none.
QString ParentPath(const QWidget* AControl);

// Lookups by name or dotted path (names compare without regard to case,
// untrimmed). None for a blank text.
QObject* FindByOwnerPath(const QString& AName);
QWidget* FindInControlTree(const QString& AName);
QObject* FindComponentByPath(const QString& AName);
// A Qt Quick form or item by its name or (dotted) path; FindComponentByPath
// falls back on it.
QObject* FindQuickElement(const QString& AName);
// The component found, when it is a control; the search does not go on past
// a non-control.
QWidget* FindControlByPath(const QString& AName);

// An empty filter matches everything; with ADerived an ancestor class counts.
bool MatchesClass(const QObject* AComponent, const QString& AClassFilter, bool ADerived);
// A form by its name, its class name, or (dotted) its owner path or a
// trailing part of it.
bool FormMatches(const QWidget* AForm, const QString& AName);

// While one of these lives on the main thread, step names and paths are
// remembered, so that listing a large tree costs linear time. Only for
// read-only walks: renaming or deleting under it gives stale names.
class TPathCacheScope {
public:
    TPathCacheScope();
    ~TPathCacheScope();
    TPathCacheScope(const TPathCacheScope&) = delete;
    TPathCacheScope& operator=(const TPathCacheScope&) = delete;

private:
    bool FOwns = false;
};

} // namespace Dorvik
