#pragma once
// The program's shared image list: small glyphs drawn in code, addressed by the
// indexes the windows use (objects of the tree, status panels, toolbars).
#include <QIcon>

namespace Images {
constexpr int Database = 0;
constexpr int Field = 8;
constexpr int Folder = 10;
constexpr int Table = 20;
constexpr int View = 27;
constexpr int PrimaryKeyField = 38;
constexpr int Report = 68;
constexpr int SummaryReport = 69;
constexpr int CustomView = 71;
constexpr int SummaryReportError = 78;
constexpr int CustomViewError = 79;
constexpr int CrosstabReport = 103;
constexpr int CrosstabReportError = 104;
constexpr int Dashboard = 127;
constexpr int CustomFile = 120;
constexpr int LinkTable = 122;
constexpr int CustomField = 123;
}

// The glyph of an image index; a neutral square for an index without its own glyph.
QIcon ImageListIcon(int Index);
