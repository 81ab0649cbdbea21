#pragma once
// The Menu Editor command: loads the project's menu into the menu table, shows the
// editor and writes the table back on OK only.
#include "menus/MenuEditorHost.h"

class QWidget;
class TAppContext;

// Nothing happens without a database in the project. Problems found while the
// menu loads are shown before the editor opens. True when the menu was saved.
bool dxBarBtnMenuEditorClick(TAppContext &Context, TMenuEditorHost &Host, QWidget *Parent);
