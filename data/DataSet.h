#pragma once
// TDataSet: a table with a cursor. It holds its rows in memory, knows its
// state (browse, edit, insert, ...), numbers its records from 1, marks
// begin and end of data, keeps bookmarks, edits one record at a time in a
// buffer, and tells its data sources what changed. A storage subclass
// loads the rows and writes every posted or deleted record through.

#include "DataSetTypes.h"
#include "Field.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class TDataSource;

class TDataSet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(Db::TDataSetState State READ State)
    Q_PROPERTY(int RecordCount READ RecordCount)
    Q_PROPERTY(int RecNo READ RecNo WRITE SetRecNo)
    Q_PROPERTY(bool Bof READ Bof)
    Q_PROPERTY(bool Eof READ Eof)
    Q_PROPERTY(bool Modified READ Modified)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool UniDirectional READ IsUniDirectional WRITE SetUniDirectional)
    Q_PROPERTY(int FieldCount READ FieldCount)

public:
    explicit TDataSet(QObject* AParent = nullptr);
    ~TDataSet() override;

    // Opening reads the field definitions and the rows and stands on the
    // first row; closing drops the fields and any pending edit.
    void Open();
    void Close();
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool AValue);
    TDataSetState State() const { return FState; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }
    // A unidirectional dataset only moves forwards (First rewinds).
    bool IsUniDirectional() const { return FUniDirectional; }
    void SetUniDirectional(bool AValue) { FUniDirectional = AValue; }
    bool IsSequenced() const { return true; }
    bool CanModify() const { return Active() && !FReadOnly; }

    // Calculated fields are defined while closed and follow the stored
    // fields; the handler fills them for one record at a time (state
    // dsCalcFields) after loading and after every change.
    void AddCalculatedField(const TFieldDef& ADef);
    void SetOnCalcFields(std::function<void(TDataSet&)> AHandler) { FOnCalcFields = std::move(AHandler); }

    // Fields, in order; names compare without regard to case.
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField* Fields(int AIndex) const;
    TField* FindField(const QString& AName) const;
    TField* FieldByName(const QString& AName) const; // throws when missing
    QList<TField*> FieldList() const;

    // The cursor.
    int RecordCount() const { return static_cast<int>(FRows.size()); }
    int RecNo() const; // from 1; 0 without a current record
    void SetRecNo(int AValue);
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    bool IsEmpty() const { return FRows.empty() && FState != dsInsert; }
    void First();
    void Prior();
    void Next();
    void Last();
    int MoveBy(int ADistance); // the number of records actually moved

    // Bookmarks survive moves, posts and refreshes of the marked record.
    TBookmark GetBookmark() const;
    bool BookmarkValid(const TBookmark& ABookmark) const;
    void GotoBookmark(const TBookmark& ABookmark);
    void FreeBookmark(TBookmark& ABookmark) { ABookmark = {}; }

    // Editing. Append adds at the end, Insert before the current record;
    // Edit on an empty dataset appends. Post writes through to the storage
    // and stays in the edit when that fails.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    // Posts a pending edit (nothing in browse state); refuses a closed dataset.
    void CheckBrowseMode();
    bool Modified() const { return FModified; }

    // Moves to the first record whose fields (names joined by ";") hold the
    // values (one value, or a list with one per field); false when none.
    bool Locate(const QString& AKeyFields, const QVariant& AKeyValues, TLocateOptions AOptions = {});

    // While disabled (counted), data sources hear nothing; enabling the
    // last time tells them the whole dataset changed.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Row access for views that show every row: the rows in cursor order,
    // with the record being inserted at its place.
    int ViewRowCount() const;
    int ViewRowOfCursor() const; // -1 without a current record
    QVariant ViewValue(int ARow, int AField) const;
    void MoveToViewRow(int ARow);

protected:
    struct TStoredRow {
        QVariant Key; // identifies the row in the storage
        QVector<QVariant> Values;
    };
    // The storage: definitions of the stored fields, every row (values in
    // field order, canonical form), and the writes. Errors are raised as
    // EDatabaseError.
    virtual QList<TFieldDef> StoredFieldDefs() = 0;
    virtual QList<TStoredRow> LoadRows() = 0;
    virtual QVariant InsertRow(const QVector<QVariant>& AValues) = 0; // gives the new key
    virtual void UpdateRow(const QVariant& AKey, const QVector<QVariant>& AValues) = 0;
    virtual void DeleteRow(const QVariant& AKey) = 0;
    virtual void ReleaseStorage() {}
    // Subclasses close in their destructor, while their storage still exists.
    void CheckActive() const;

private:
    friend class TField;
    friend class TDataSource;

    struct TRow {
        quint64 Id = 0; // bookmark identity
        QVariant Key;
        QVector<QVariant> Values;
    };

    // Field access through the record of the current state.
    const QVector<QVariant>* ActiveValues() const;
    QVariant FieldValue(int AIndex) const;
    void SetFieldValue(TField& AField, const QVariant& AValue);

    void SetState(TDataSetState AState);
    void DataEvent(TDataEvent AEvent, TField* AField = nullptr);
    void AddDataSource(TDataSource* ASource);
    void RemoveDataSource(TDataSource* ASource);

    void CheckCanModify() const;
    void CheckBackwards() const;
    void MoveTo(int AIndex, bool ABof, bool AEof);
    void CalculateFields(QVector<QVariant>& AValues);
    QVector<QVariant> StoredPart(const QVector<QVariant>& AValues) const;
    void ReadRows();
    void StartInsert(int AIndex);
    int IndexOfBookmark(const TBookmark& ABookmark) const;
    bool RowMatches(const TRow& ARow, const QList<TField*>& AFields, const QVariantList& AValues,
                    TLocateOptions AOptions) const;

    TDataSetState FState = dsInactive;
    bool FReadOnly = false;
    bool FUniDirectional = false;
    QList<TFieldDef> FCalculatedDefs;
    std::function<void(TDataSet&)> FOnCalcFields;
    std::vector<std::unique_ptr<TField>> FFields;
    int FStoredFieldCount = 0;

    std::vector<TRow> FRows;
    quint64 FNextId = 1;
    int FCursor = -1; // index into FRows, -1 without rows
    bool FBof = true;
    bool FEof = true;

    QVector<QVariant> FBuffer; // the record being edited or inserted
    int FInsertIndex = 0;
    bool FBofBeforeInsert = true;
    bool FEofBeforeInsert = true;
    bool FModified = false;
    QVector<QVariant>* FCalcTarget = nullptr;

    int FDisableCount = 0;
    TDataSetState FDisableState = dsInactive;
    QList<TDataSource*> FDataSources;
};
