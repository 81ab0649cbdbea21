/*
 * Runs the base class's show handling first, because that sets the default button which the loop
 * then clears.
 */
#include "widgets/ButtonBox.h"
#include <QEvent>
#include <QPushButton>

bool TNoDefaultButtonBox::event(QEvent *Event)
{
    const bool Done = QDialogButtonBox::event(Event);
    if (Event->type() == QEvent::Show)
        for (QAbstractButton *B : buttons())
            if (auto *P = qobject_cast<QPushButton *>(B))
                P->setDefault(false);
    return Done;
}
