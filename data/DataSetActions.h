#pragma once
// Dataset actions: actions that carry themselves out on the dataset behind
// their data source (first, prior, next, last record) and switch
// themselves on or off in their update operation, which also runs on every
// change of the dataset. They need no handler of
// the application; one connected to triggered runs as well.

#include "DataSource.h"

#include <QAction>

#include <memory>

class TDataSetAction : public QAction {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)

public:
    explicit TDataSetAction(QObject* AParent = nullptr);
    ~TDataSetAction() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* ASource);

    // Enables the action when it can act on the dataset now.
    Q_INVOKABLE void update();
    // True when something besides the action itself is connected to
    // triggered: an execute handler of the application.
    Q_INVOKABLE bool HasTriggeredHandler() const;

protected:
    // The open dataset, or null.
    TDataSet* Target() const;
    virtual bool CanExecute(const TDataSet& ADataSet) const = 0;
    virtual void ExecuteTarget(TDataSet& ADataSet) = 0;

private:
    class TActionLink;
    void Triggered();

    std::unique_ptr<TActionLink> FLink;
};

class TDataSetFirstAction : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;

protected:
    bool CanExecute(const TDataSet& ADataSet) const override { return !ADataSet.Bof(); }
    void ExecuteTarget(TDataSet& ADataSet) override { ADataSet.First(); }
};

class TDataSetPriorAction : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;

protected:
    bool CanExecute(const TDataSet& ADataSet) const override { return !ADataSet.Bof(); }
    void ExecuteTarget(TDataSet& ADataSet) override { ADataSet.Prior(); }
};

class TDataSetNextAction : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;

protected:
    bool CanExecute(const TDataSet& ADataSet) const override { return !ADataSet.Eof(); }
    void ExecuteTarget(TDataSet& ADataSet) override { ADataSet.Next(); }
};

class TDataSetLastAction : public TDataSetAction {
    Q_OBJECT
public:
    using TDataSetAction::TDataSetAction;

protected:
    bool CanExecute(const TDataSet& ADataSet) const override { return !ADataSet.Eof(); }
    void ExecuteTarget(TDataSet& ADataSet) override { ADataSet.Last(); }
};
