/*
 * Registers each data module in a static list from construction to destruction; DataModules
 * returns a copy in creation order.
 */
#include "DataModule.h"

namespace {

QList<TDataModule*>& LiveModules() {
    static QList<TDataModule*> Modules;
    return Modules;
}

} // namespace

TDataModule::TDataModule(QObject* AParent) : QObject(AParent) {
    LiveModules().append(this);
}

TDataModule::~TDataModule() {
    LiveModules().removeAll(this);
}

QList<TDataModule*> TDataModule::DataModules() {
    return LiveModules();
}
