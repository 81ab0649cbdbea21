#pragma once
// Bringing a control into the user's view wherever it sits: every tab page that
// holds it comes to the front, the layouts on its way are laid out at once (a page
// shown for the first time has no places yet), and every scroll area that holds it
// scrolls until the control shows, with the tab bar of its sheet when there is room.
class QWidget;

// True when the control is visible afterwards.
bool RevealWidget(QWidget *Target);
