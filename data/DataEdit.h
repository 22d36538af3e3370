#pragma once
// TDataEdit: a line edit that shows and edits one field of the current
// record. Typing puts the dataset into edit state; the text is written to
// the field when the edit loses the focus or the record is posted.

#include "DataSource.h"

#include <QLineEdit>

class TDataEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)

public:
    explicit TDataEdit(QWidget* AParent = nullptr);
    ~TDataEdit() override;

    TDataSource* DataSource() const { return FLink.DataSource(); }
    void SetDataSource(TDataSource* ASource) { FLink.SetDataSource(ASource); }
    QString DataField() const { return FLink.FieldName(); }
    void SetDataField(const QString& AName) { FLink.SetFieldName(AName); }
    TField* Field() const { return FLink.Field(); }

private:
    void LoadValue();
    void TextEdited();
    void WriteValue();

    TFieldDataLink FLink;
    bool FModified = false;
    bool FStartingEdit = false;
};
