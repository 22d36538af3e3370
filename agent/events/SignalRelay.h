#pragma once
// Receives one signal of one object, whatever its parameters, and hands the
// raw arguments on: connected by index to a method number past QObject's
// own, which its qt_metacall answers. Runs on the emitting thread.

#include <QMetaMethod>
#include <QObject>
#include <QPointer>

#include <functional>

namespace Dorvik {

class TSignalRelay : public QObject {
public:
    // AArgs[0] is the return slot, AArgs[1..] the signal's arguments.
    using THandler = std::function<void(void** AArgs)>;
    TSignalRelay(QObject* ASender, const QMetaMethod& ASignal, THandler AHandler);
    ~TSignalRelay() override;
    bool Connected() const { return bool(FConnection); }

    int qt_metacall(QMetaObject::Call ACall, int AId, void** AArgs) override;

private:
    QMetaObject::Connection FConnection;
    THandler FHandler;
};

} // namespace Dorvik
