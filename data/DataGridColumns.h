#pragma once
// The columns of a data grid: a collection of column objects reachable by
// number (count and at()). Without columns of its own the grid shows one
// column per field; adding a column makes the set fixed. The collection
// belongs to its grid but stays outside the QObject tree.

#include <QList>
#include <QObject>
#include <QString>

class TField;

class TDataGridColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int Index READ Index)

public:
    explicit TDataGridColumn(QObject* AParent = nullptr) : QObject(AParent) {}

    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& AValue);
    QString Title() const { return FTitle; }
    void SetTitle(const QString& AValue);
    int Width() const { return FWidth; }
    void SetWidth(int AValue);
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    int Index() const;

signals:
    void Changed();

private:
    QString FFieldName;
    QString FTitle;
    int FWidth = 90;
    bool FVisible = true;
};

class TDataGridColumns : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count)

public:
    explicit TDataGridColumns(QObject* AParent = nullptr) : QObject(AParent) {}

    int count() const { return static_cast<int>(FColumns.size()); }
    // The column at AIndex, null outside the range.
    Q_INVOKABLE QObject* at(int AIndex) const { return Column(AIndex); }
    TDataGridColumn* Column(int AIndex) const;
    int IndexOf(const TDataGridColumn* AColumn) const;

    // A column of one's own; from now on the set no longer follows the fields.
    TDataGridColumn* Add(const QString& AFieldName);
    void Clear();
    bool Fixed() const { return FFixed; }
    // One column per field, unless the set is fixed; columns of the same
    // fields stay as they are.
    void FollowFields(const QList<TField*>& AFields);

signals:
    void Changed();

private:
    TDataGridColumn* Append(const QString& AFieldName, const QString& ATitle, int AWidth);

    QList<TDataGridColumn*> FColumns;
    bool FFixed = false;
};
