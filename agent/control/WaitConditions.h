#pragma once
// What /wait can wait for besides a state: a property reaching a value, a
// text showing on a form, the number of visible forms. Each says what it
// saw last, so that a wait that ends without it tells how far the program
// got.

#include "Core.h"

#include <QRegularExpression>

namespace Dorvik {

struct TWaitCondition {
    enum TKind { wcNone, wcProp, wcText, wcForms };
    enum TMatch { wmEquals, wmContains, wmRegex, wmNot };
    TKind Kind = wcNone;
    QString Name; // the component (prop), the form (text; empty: every visible form)
    QString Prop;
    QString Value;
    TMatch Match = wmEquals;
    QRegularExpression Pattern;
    QString Text;
    QChar FormsOp; // '=', '+', '-' (from the count at the start), '!' (leaves)
    int FormsCount = 0;
    int FormsGoal = -1; // worked out at the first check
};

// prop (with value, match), text or forms; the refusal (400), empty when
// taken or when none of them is given.
QString ReadWaitCondition(const TDorvikParams& AParams, TWaitCondition& ACondition);

// Main thread: whether it holds now; ALast gets what was seen. A property
// its component does not have refuses (ARefusal, 404).
bool WaitConditionHolds(TWaitCondition& ACondition, TJson& ALast, QString& ARefusal);

// The forms a person sees now. Main thread only.
int VisibleFormCount();

} // namespace Dorvik
