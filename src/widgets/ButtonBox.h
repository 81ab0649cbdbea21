#pragma once
// A dialog's button row without a default button, for dialogs whose grids and
// lists take Enter for themselves: Enter there must not end the dialog. (A
// QDialogButtonBox makes its first accepting button the default each time it is
// shown; this one takes that back.)
#include <QDialogButtonBox>

class TNoDefaultButtonBox : public QDialogButtonBox {
public:
    using QDialogButtonBox::QDialogButtonBox;

protected:
    bool event(QEvent *Event) override;
};
