#pragma once
class QTabWidget;

// Shows or hides the tab of page Index. Only a change is passed on: Qt lays out a
// hidden tab bar on its next showing, and a call that changes nothing, made while
// the bar is hidden, forgets that layout, so a tab shown before it would come back
// with no width.
void SetTabShown(QTabWidget *Tabs, int Index, bool Visible);
