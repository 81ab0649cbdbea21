/*
 * Changes one tab's visibility, ignoring null widgets, bad indexes and unchanged states.
 */
#include "widgets/TabPages.h"
#include <QTabWidget>

void SetTabShown(QTabWidget *Tabs, int Index, bool Visible)
{
    if (Tabs && Index >= 0 && Index < Tabs->count() && Tabs->isTabVisible(Index) != Visible)
        Tabs->setTabVisible(Index, Visible);
}
