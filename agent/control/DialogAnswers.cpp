/*
 * A fixed table of the standing answers, searched in order by name or by result number. Each
 * lookup returns a pointer into that table, which lasts for the whole program, or null when
 * nothing matches.
 */
#include "DialogAnswers.h"

#include "Core.h"

namespace Dorvik {

namespace {

using Box = QDialogButtonBox;

// Names and result numbers are each unique here, so the first match is the only match. The "none"
// row carries NoAnswer, so it can be found by name but never by result.
constexpr TDialogAnswer Answers[] = {
    {u"yes", 6, Box::Yes, Box::YesRole},           {u"no", 7, Box::No, Box::NoRole},
    {u"ok", 1, Box::Ok, Box::AcceptRole},          {u"cancel", 2, Box::Cancel, Box::RejectRole},
    {u"abort", 3, Box::Abort, Box::InvalidRole},   {u"retry", 4, Box::Retry, Box::InvalidRole},
    {u"ignore", 5, Box::Ignore, Box::InvalidRole}, {u"all", 12, Box::YesToAll, Box::InvalidRole},
    {u"close", 8, Box::Close, Box::InvalidRole},   {u"none", NoAnswer, Box::NoButton, Box::InvalidRole},
};

} // namespace

const TDialogAnswer* DialogAnswerByName(const QString& AName) {
    for (const TDialogAnswer& Answer : Answers)
        if (SameText(AName, QStringView(Answer.Name)))
            return &Answer;
    return nullptr;
}

const TDialogAnswer* DialogAnswerByResult(int AModalResult) {
    for (const TDialogAnswer& Answer : Answers)
        if (Answer.ModalResult == AModalResult && AModalResult != NoAnswer)
            return &Answer;
    return nullptr;
}

} // namespace Dorvik
