#pragma once
// The program's shared image list: small glyphs drawn in code as one set (the
// same outline, palette and error badge throughout), addressed by the indexes
// the windows use (objects of the tree, status panels, toolbars).
#include <QIcon>
#include <QString>

namespace Images {
constexpr int UnknownReport = 0;
constexpr int Database = 4;          // the tree's root and the status bar's database panel
constexpr int Field = 8;
constexpr int Folder = 10;
constexpr int Table = 20;
constexpr int View = 27;
constexpr int GroupTables = 34;
constexpr int GroupViews = 35;
constexpr int PrimaryKeyField = 38;
constexpr int GroupReports = 68;
constexpr int Chart = 101;
constexpr int Report = UnknownReport;
constexpr int SummaryReport = 69;
constexpr int GroupCustomViews = 70;
constexpr int CustomView = 71;
constexpr int SummaryReportError = 78;
constexpr int CustomViewError = 79;
constexpr int CrosstabReport = 103;
constexpr int CrosstabReportError = 104;
constexpr int GroupCustomFiles = 119;
constexpr int CustomFile = 120;
constexpr int GroupLinkedTables = 121;
constexpr int LinkTable = 122;
constexpr int CustomField = 123;
constexpr int Dashboard = 127;
}

// The glyphs of the file and help commands, drawn in the set's style.
enum class TCommandGlyph { New, Open, Save, Help };
QIcon CommandIcon(TCommandGlyph Glyph);

// The glyph of an image index; a neutral square for an index without its own glyph.
QIcon ImageListIcon(int Index);
// The glyph with the set's error badge (an object whose state has no image of its own).
QIcon ImageListErrorIcon(int Index);
// Whether the index has a glyph of its own.
bool ImageListHasGlyph(int Index);
