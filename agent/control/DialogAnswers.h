#pragma once
// The standing answers a client can give to dialogs: their names, the
// result number each stands for, and the button that gives it.

#include <QDialogButtonBox>
#include <QString>

namespace Dorvik {

struct TDialogAnswer {
    const char16_t* Name;
    int ModalResult; // the result a dialog without such a button ends with
    QDialogButtonBox::StandardButton Button;
    // The role of a custom button that stands for it; InvalidRole: none.
    QDialogButtonBox::ButtonRole Role;
};

// "none" (result 0) takes the standing answer down.
constexpr int NoAnswer = 0;

// By name, without regard to case; null for no answer of that name.
const TDialogAnswer* DialogAnswerByName(const QString& AName);
// By result number; null for numbers no answer has.
const TDialogAnswer* DialogAnswerByResult(int AModalResult);

} // namespace Dorvik
