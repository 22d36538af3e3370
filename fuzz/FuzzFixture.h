#pragma once
// A small application for the targets that look into objects: one form with
// a few controls, an agent with a token and an object that belongs to it,
// and an object with a property of every kind the agent converts.

#include "DorvikAgent.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QWidget>

#include <map>
#include <string>

// A property of every kind value= can set.
class TKindsFixture : public QObject {
    Q_OBJECT
public:
    enum TShade { shLight, shMedium, shDark };
    Q_ENUM(TShade)
    enum TPart { ptNone = 0, ptTop = 1, ptLeft = 2, ptBottom = 4 };
    Q_DECLARE_FLAGS(TParts, TPart)
    Q_FLAG(TParts)

    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(short Small MEMBER Small)
    Q_PROPERTY(uint Unsigned MEMBER Unsigned)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(quint64 BigUnsigned MEMBER BigUnsigned)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(TShade Shade MEMBER Shade)
    // moc writes MEMBER flags wrongly; accessors work.
    Q_PROPERTY(TParts Parts READ GetParts WRITE SetParts)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(float Single MEMBER Single)
    Q_PROPERTY(QDateTime Stamp MEMBER Stamp)
    Q_PROPERTY(QDate Day MEMBER Day)
    Q_PROPERTY(QTime Clock MEMBER Clock)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QByteArray Raw MEMBER Raw)
    Q_PROPERTY(QChar Letter MEMBER Letter)
    Q_PROPERTY(QColor Colour MEMBER Colour)
    Q_PROPERTY(QObject* Link MEMBER Link)
    Q_PROPERTY(QFont Font MEMBER Font)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(QVariant Anything MEMBER Anything)

public:
    using QObject::QObject;
    int Count = 0;
    short Small = 0;
    uint Unsigned = 0;
    qint64 Big = 0;
    quint64 BigUnsigned = 0;
    bool Flag = false;
    TShade Shade = shLight;
    TParts Parts;
    TParts GetParts() const { return Parts; }
    void SetParts(TParts AValue) { Parts = AValue; }
    double Ratio = 0;
    float Single = 0;
    QDateTime Stamp;
    QDate Day;
    QTime Clock;
    QString Caption;
    QByteArray Raw;
    QChar Letter;
    QColor Colour;
    QObject* Link = nullptr;
    QFont Font;
    QStringList Lines;
    QVariant Anything;
};

namespace Fuzz {

struct TFixture {
    QWidget* Form = nullptr; // frmFuzz
    TDorvikAgent* Agent = nullptr;
    TKindsFixture* Kinds = nullptr;
};

// Built once, with the application object; the targets that use it build it
// in LLVMFuzzerInitialize, outside the time limit of an input.
const TFixture& Fixture();

// The agent's settings as the application reads them.
std::map<std::string, QVariant> AgentSettings();

} // namespace Fuzz
