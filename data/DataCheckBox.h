#pragma once
// TDataCheckBox: a check box that shows and edits one field of the current
// record. Ticked when the field's text equals ValueChecked (case ignored);
// ticking or unticking it, by a click or in code, writes ValueChecked or
// ValueUnchecked into the field at once.

#include "DataSource.h"

#include <QCheckBox>

class TDataCheckBox : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QString ValueChecked READ ValueChecked WRITE SetValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ ValueUnchecked WRITE SetValueUnchecked)

public:
    explicit TDataCheckBox(QWidget* AParent = nullptr);
    ~TDataCheckBox() override;

    TDataSource* DataSource() const { return FLink.DataSource(); }
    void SetDataSource(TDataSource* ASource) { FLink.SetDataSource(ASource); }
    QString DataField() const { return FLink.FieldName(); }
    void SetDataField(const QString& AName) { FLink.SetFieldName(AName); }
    QString ValueChecked() const { return FValueChecked; }
    void SetValueChecked(const QString& AValue);
    QString ValueUnchecked() const { return FValueUnchecked; }
    void SetValueUnchecked(const QString& AValue);
    TField* Field() const { return FLink.Field(); }

private:
    void LoadValue();
    void Toggled(bool AChecked);

    TFieldDataLink FLink;
    QString FValueChecked = QStringLiteral("True");
    QString FValueUnchecked = QStringLiteral("False");
    bool FLoading = false;
};
