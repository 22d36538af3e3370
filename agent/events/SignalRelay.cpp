#include "SignalRelay.h"

namespace Dorvik {

namespace {

// The relay's one method: the first number past those of QObject, which is
// all the relay's meta-object knows.
const int RelayMethod = QObject::staticMetaObject.methodCount();

} // namespace

TSignalRelay::TSignalRelay(QObject* ASender, const QMetaMethod& ASignal, THandler AHandler)
    : FHandler(std::move(AHandler)) {
    FConnection =
        QMetaObject::connect(ASender, ASignal.methodIndex(), this, RelayMethod, Qt::DirectConnection);
}

TSignalRelay::~TSignalRelay() {
    QObject::disconnect(FConnection);
}

int TSignalRelay::qt_metacall(QMetaObject::Call ACall, int AId, void** AArgs) {
    AId = QObject::qt_metacall(ACall, AId, AArgs);
    if (AId < 0 || ACall != QMetaObject::InvokeMetaMethod)
        return AId;
    if (AId == 0 && FHandler)
        FHandler(AArgs);
    return AId - 1;
}

} // namespace Dorvik
