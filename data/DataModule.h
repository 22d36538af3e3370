#pragma once
// TDataModule: a non-visual container for datasets and data sources. Every
// data module is in the list of live data modules, in creation order, from
// construction to destruction (main thread only).

#include <QList>
#include <QObject>

class TDataModule : public QObject {
    Q_OBJECT

public:
    explicit TDataModule(QObject* AParent = nullptr);
    ~TDataModule() override;

    static QList<TDataModule*> DataModules();
};
