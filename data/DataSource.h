#pragma once
// TDataSource binds a dataset to data-aware controls: it hands the
// dataset's notifications on to its links (one per control) and offers
// the data-change and state-change events to the application.
// TDataLink is what a control holds to hear them; TFieldDataLink follows
// one field by name.

#include "DataSet.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class TDataLink;

using TDataChangeEvent = std::function<void(QObject* ASender, TField* AField)>;
using TNotifyEvent = std::function<void(QObject* ASender)>;

class TDataSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool AutoEdit READ AutoEdit WRITE SetAutoEdit)
    Q_PROPERTY(Db::TDataSetState State READ State)

public:
    explicit TDataSource(QObject* AParent = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* ADataSet);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    // Controls put the dataset into edit state themselves when the user
    // changes a value.
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool AValue) { FAutoEdit = AValue; }
    // The dataset's state as the controls see it: inactive while disabled.
    TDataSetState State() const;

    // The data-change event: scrolling, a changed record or field (the
    // field, or null for the whole record or dataset).
    void SetOnDataChange(TDataChangeEvent AHandler) { FOnDataChange = std::move(AHandler); }
    void SetOnStateChange(TNotifyEvent AHandler) { FOnStateChange = std::move(AHandler); }

private:
    friend class TDataSet;
    friend class TDataLink;

    void DataEvent(TDataEvent AEvent, TField* AField);
    void DataSetDestroyed();
    void NotifyActive(bool ARebound);
    void AddLink(TDataLink* ALink) { FLinks.append(ALink); }
    void RemoveLink(TDataLink* ALink) { FLinks.removeAll(ALink); }

    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
    bool FAutoEdit = true;
    TDataSetState FLastState = dsInactive;
    TDataChangeEvent FOnDataChange;
    TNotifyEvent FOnStateChange;
    QList<TDataLink*> FLinks;
};

class TDataLink {
public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* ASource);
    TDataSet* DataSet() const;
    // Bound to an open dataset through an enabled source.
    bool Active() const;
    // The dataset is in edit or insert state.
    bool Editing() const;
    // Puts the dataset into edit state when the source allows it; true
    // when it is editing afterwards.
    bool Edit();

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void DataSetChanged() {}
    virtual void DataSetScrolled() { DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* AField) {
        (void)AField;
        DataSetChanged();
    }
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    TDataSource* FDataSource = nullptr;
};

// Follows one field by name; the owner hears about every change that can
// alter the value or the editability it shows.
class TFieldDataLink : public TDataLink {
public:
    QString FieldName() const { return FFieldName; }
    void SetFieldName(const QString& AName);
    // The field in the open dataset, null when there is none.
    TField* Field() const;
    // The field can be changed by the user now or after Edit.
    bool CanModify() const;

    std::function<void()> OnDataChange; // value or record changed
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData; // write the pending value now

protected:
    void ActiveChanged() override { Notify(OnDataChange); }
    void EditingChanged() override { Notify(OnEditingChange); }
    void DataSetChanged() override { Notify(OnDataChange); }
    void RecordChanged(TField* AField) override;
    void UpdateData() override { Notify(OnUpdateData); }

private:
    static void Notify(const std::function<void()>& AHandler) {
        if (AHandler)
            AHandler();
    }
    QString FFieldName;
};
