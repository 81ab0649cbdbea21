/*
 * Shows and edits how the current field is entered and displayed: two tag bars, a property grid
 * for each, and the list of static option values. A pressed tag button goes to EditTagBtnChange(),
 * which stores the tag and calls ReShowTab(); that reads the pressed buttons and lets one
 * Tab...Show routine reveal and fill its rows. Edits return through the grids' signals, and most
 * are written to the field at once. Field() is the gate: while it answers null, field settings are
 * neither read nor written. FLoading silences the value list's change handler during loading, and
 * FLeaving opens the gate for a field going out of view.
 */
#include "designer/TagPanels.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "designer/DesignerRules.h"
#include "designer/TagRules.h"
#include "genlib/KXP.h"
#include "genlib/KXPScripts.h"
#include "widgets/PropertyGrid.h"
#include "widgets/RowTabTree.h"
#include "widgets/WrapToolBar.h"
#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QTreeWidget>
#include <climits>

using namespace TagRules;

namespace {

// A row of a grid: its name, caption, parent row, editor and the field setting it
// shows and writes (empty for a category or a row written by its own routine).
struct TRowDef {
    // The key by which E(), V(), the show routines and the change handlers find the row, so a
    // renamed row has to be renamed in all of them.
    const char *Name;
    const char *Caption;
    const char *Parent;
    int Editor;              // a TPropEditor, or Category
    // The property name given to the field's GetPropertyValue() and SetPropertyValue(). With an
    // empty name FillRow() leaves the row alone, and the change handlers write nothing through
    // their general branch.
    const char *Setting;
};
// Stands in the Editor column of the table for a row without an editor; BuildRows() tests for it
// before it casts the number to TPropEditor.
constexpr int Category = -1;
constexpr int T = int(TPropEditor::Text), I = int(TPropEditor::Integer), S = int(TPropEditor::Spin),
              C = int(TPropEditor::Check), L = int(TPropEditor::Combo), LE = int(TPropEditor::EditCombo),
              B = int(TPropEditor::Button);

// Holds the rows of every edit tag together, in the order the grid lists them. A show routine
// reveals those of its tag, so one row can serve several: "vgrInputTagSize" is shown for TEXT,
// PASSWORD and FILE.
const TRowDef EditRows[] = {
    {"vgrInputAttributes", "INPUT Tag Attributes", nullptr, Category, ""},
    {"vgrInputTagSize", "Size", "vgrInputAttributes", I, "FldInputSize"},
    {"vgrInputTagMaxLen", "Maxlength", "vgrInputAttributes", I, "FldInputMaxLength"},
    {"vgrEditCustomAttributes", "Custom attributes", "vgrInputAttributes", T, "FldEditCustomAttributes"},
    {"vgrHiddenValue", "Custom value", "vgrInputAttributes", T, "FldHiddenValue"},
    {"vgrCheckPwdStrength", "Check password strength", "vgrInputAttributes", C, "FldCheckPasswordStrength"},
    {"vgrGenPwd", "Generate password", "vgrInputAttributes", C, "FldGeneratePassword"},
    {"vgrTAAttributes", "TEXTAREA Tag Attributes", nullptr, Category, ""},
    {"vgrTACols", "Cols", "vgrTAAttributes", I, "FldTextAreaCols"},
    {"vgrTARows", "Rows", "vgrTAAttributes", I, "FldTextAreaRows"},
    {"vgrSelectAttributes", "SELECT Tag Attributes", nullptr, Category, ""},
    {"vgrSelectSize", "Size", "vgrSelectAttributes", S, "FldSelectSize"},
    {"vgrSelectMulti", "Multiple", "vgrSelectAttributes", C, "FldSelectMultiple"},
    {"vgrFileUpload", "File Upload ", nullptr, Category, ""},
    {"vgrFileUploadMultiple", "Multiple", "vgrFileUpload", C, "FldUploadMultiple"},
    {"vgrFileNameFld", "File name field", "vgrFileUpload", L, "FldFileNameField"},
    {"vgrFileTypeFld", "File type field", "vgrFileUpload", L, "FldFileTypeField"},
    {"vgrFileSizeFld", "File size field", "vgrFileUpload", L, "FldFileSizeField"},
    {"vgrFileWidthFld", "Image width field", "vgrFileUpload", L, "FldImageWidthField"},
    {"vgrFileHeightFld", "Image height field", "vgrFileUpload", L, "FldImageHeightField"},
    {"vgrUploadFolder", "Upload folder", "vgrFileUpload", T, "FldUploadFolder"},
    {"vgrResizeImage", "Resize image", "vgrFileUpload", C, "FldResizeImage"},
    {"vgrResizeWidth", "Resize width", "vgrFileUpload", I, "FldResizeWidth"},
    {"vgrResizeHeight", "Resize height", "vgrFileUpload", I, "FldResizeHeight"},
    {"vgrAllowedFileExt", "Allowed file types", "vgrFileUpload", T, "FldAllowedFileExt"},
    {"vgrMaxFileSize", "Max file size (bytes)", "vgrFileUpload", S, "FldMaxFileSize"},
    {"vgrMaxFileCount", "Max number of files", "vgrFileUpload", S, "FldMaxFileCount"},
    {"vgrEvents", "Client side events", nullptr, B, ""},
    {"vgrLinkTable", "Use lookup table", nullptr, C, ""},
    {"vgrModalLookup", "Use modal dialog for lookup", nullptr, C, "FldModalLookup"},
    {"vgrModalLookupPageSize", "Modal lookup page size", nullptr, S, "FldModalLookupPageSize"},
    {"vgrTAEditor", "Use HTML editor", nullptr, C, "FldHtmlEditor"},
    {"vgrForceSelection", "Force selection", nullptr, C, "FldForceSelection"},
    {"vgrRepeatColumns", "Repeat columns", nullptr, I, "FldRepeatColumns"},
    {"vgrDropdown", "Use dropdown", nullptr, C, "FldUseDropdown"},
    {"vgrDropdownWidth", "Dropdown min-width (px)", nullptr, S, "FldDropdownMinWidth"},
    {"vgrDropdownHeight", "Dropdown max-height (px)", nullptr, S, "FldDropdownMaxHeight"},
    {"vgrOptionTemplate", "Option template", nullptr, B, "FldOptionTemplate"},
    {"vgrCheckDuplicate", "Check duplicate", nullptr, C, "FldCheckDuplicate"},
    {"vgrValidation", "Validation", nullptr, Category, ""},
    {"vgrValidate", "Validate", "vgrValidation", L, ""},
    {"vgrValidateRequired", "Required", "vgrValidation", C, "FldRequired"},
    {"vgrPopupCalendar", "Use date/time picker", "vgrValidation", C, "FldDateTimePicker"},
    {"vgrServerValidateArgs", "Arguments (server-side)", "vgrValidation", T, "FldServerValidateArgs"},
    {"vgrClientValidateArgs", "Arguments (client-side)", "vgrValidation", T, "FldClientValidateArgs"},
    {"vgrErrorMsg", "Error message", "vgrValidation", B, "FldErrMsg"},
    {"vgrMin", "Min", "vgrValidation", T, "FldMin"},
    {"vgrMax", "Max", "vgrValidation", T, "FldMax"},
    {"vgrEditTemplate", "Custom Edit Tag", nullptr, B, "FldEditTemplate"},
    {"vgrFldReportSettings", "Report Settings", nullptr, Category, ""},
    {"vgrGroupingInterval", "Grouping interval", "vgrFldReportSettings", L, ""},
    {"vgrDelimiterSeparatedValues", "Delimiter separated values", "vgrFldReportSettings", C, "FldDelimiterSeparatedValues"},
    {"vgrRelDays", "Relative days", "vgrFldReportSettings", C, ""},
    {"vgrRelDayPeriods", "Relative day periods", "vgrFldReportSettings", C, ""},
    {"vgrRelWeeks", "Relative weeks", "vgrFldReportSettings", C, ""},
    {"vgrRelMonths", "Relative months", "vgrFldReportSettings", C, ""},
    {"vgrRelYears", "Relative years", "vgrFldReportSettings", C, ""},
    {"vgrPastFuture", "Past/Future", "vgrFldReportSettings", C, ""},
    {"vgrDateInterval", "Date interval", "vgrFldReportSettings", L, "FldDateInterval"},
    {"vgrDefaultYear", "Default year", "vgrDateInterval", T, "FldDefaultYear"},
    {"vgrDefaultQuarter", "Default quarter", "vgrDateInterval", T, "FldDefaultQuarter"},
    {"vgrDefaultMonth", "Default month", "vgrDateInterval", T, "FldDefaultMonth"},
    {"vgrDefaultDay", "Default day", "vgrDateInterval", T, "FldDefaultDay"},
};

// The rows of both view tags. "vgrFormat" is an ordinary row with rows below it, which
// ShowViewTagFormatRows() shows or hides by the chosen format.
const TRowDef ViewRows[] = {
    {"vgrDiv", "DIV Tag Attributes", nullptr, Category, ""},
    {"vgrAlign", "Align", "vgrDiv", L, "FldAlign"},
    {"vgrItalic", "Italic", "vgrDiv", C, "FldItalic"},
    {"vgrBold", "Bold", "vgrDiv", C, "FldBold"},
    {"vgrFormat", "Format", nullptr, L, ""},
    {"vgrStringFunc", "String function", "vgrFormat", LE, "FldStringFunction"},
    {"vgrDTNamedFormat", "Date/Time named format ", "vgrFormat", L, ""},
    {"vgrDigitNo", "No. of digits after decimal", "vgrFormat", S, "FldDigits"},
    {"vgrLeadDigit", "Include leading digit", "vgrFormat", C, ""},
    {"vgrUseParen", "Use ( ) for negative nos.", "vgrFormat", C, ""},
    {"vgrGroupDigits", "Group digits using delimiter", "vgrFormat", C, ""},
    {"vgrMemoReplaceCrLf", "Replace CR+LF by <BR>", "vgrFormat", C, "FldMemoReplaceCrLf"},
    {"vgrMemoMaxLength", "Max length (List page)", "vgrFormat", I, "FldMemoMaxLength"},
    {"vgrImage", "IMG Tag Attributes", nullptr, Category, ""},
    {"vgrWidth", "Width", "vgrImage", I, "FldImageWidth"},
    {"vgrHeight", "Height", "vgrImage", I, "FldImageHeight"},
    {"vgrAlt", "Alt", "vgrImage", B, "FldAlt"},
    {"vgrViewResizeImage", "Resize image", nullptr, C, "FldViewResizeImage"},
    {"vgrHyperlink", "Hyperlink", nullptr, Category, ""},
    {"vgrHrefFld", "HREF field", "vgrHyperlink", L, "FldHrefField"},
    {"vgrHrefFldOrig", "Original field value", "vgrHyperlink", C, "FldHrefOriginalValue"},
    {"vgrTarget", "Target", "vgrHyperlink", LE, "FldHrefTarget"},
    {"vgrAPrefix", "Prefix", "vgrHyperlink", LE, "FldHrefPrefix"},
    {"vgrASuffix", "Suffix", "vgrHyperlink", T, "FldHrefSuffix"},
    {"vgrACustomAttributes", "Custom attributes", "vgrHyperlink", T, "FldHrefCustomAttributes"},
    {"vgrTooltip", "Tooltip", nullptr, Category, ""},
    {"vgrTooltipFld", "Tooltip field", "vgrTooltip", L, "FldTooltipField"},
    {"vgrTooltipWidth", "Tooltip width", "vgrTooltip", S, "FldTooltipWidth"},
    {"vgrViewCustomAttributes", "Custom attributes", nullptr, T, "FldViewCustomAttributes"},
    {"vgrViewTemplate", "Custom View Tag", nullptr, B, "FldViewTemplate"},
};

// The hints of the Edit Tag rows that have one.
const char *const EditHints[][2] = {
    {"vgrSelectSize", "Number of visible rows"},
    {"vgrSelectMulti", "Allow multiple selections"},
    {"vgrFileNameFld", "File name field (Optional field to store the file name of the uploaded file)"},
    {"vgrFileTypeFld", "File type field (Recommended field to store the file type of the uploaded file)"},
    {"vgrFileSizeFld", "File size field (Optional field to store the file size of the uploaded file)"},
    {"vgrFileWidthFld", "Image width field (Optional field to store the width of the uploaded image obtained by JavaScript)"},
    {"vgrFileHeightFld", "Image height field (Optional field to store the height of the uploaded image obtained by JavaScript)"},
    {"vgrUploadFolder", "Upload folder (relative to application root)"},
    {"vgrLinkTable", "Check to use table, uncheck to use static values"},
    {"vgrTAEditor", "Use DHTML Editor (Requires IE 5.5+)"},
    {"vgrRepeatColumns", "No. of options per row"},
    {"vgrPopupCalendar", "Use popup calendar (requires IE5+/NS6+)"},
};

// Adds the rows of one table to a grid; the array's length is taken from its type, so a table can
// grow without a count to maintain.
template <size_t N>
void BuildRows(TPropertyGrid *Grid, const TRowDef (&Defs)[N])
{
    // Added in one update: a category added alone would lay the whole grid out again.
    QList<TPropRow *> opened;
    Grid->BeginUpdate();
    for (const TRowDef &d : Defs) {
        // The parent is looked up among the rows added so far, so in the table a parent has to
        // stand above its children.
        TPropRow *parent = d.Parent ? Grid->Row(QString::fromLatin1(d.Parent)) : nullptr;
        const QString name = QString::fromLatin1(d.Name);
        const QString caption = QString::fromLatin1(d.Caption);
        TPropRow *r = d.Editor == Category ? Grid->AddCategory(name, caption, parent)
                                           : Grid->AddRow(name, caption, TPropEditor(d.Editor), parent);
        // The setting travels with the row from here on; SettingOf() reads it back whenever the
        // row is filled or written.
        r->Data = QString::fromLatin1(d.Setting);
        // Collects rows that have children without being categories, in these tables
        // "vgrDateInterval" and "vgrFormat", because they have to be expanded one by one after the
        // update.
        if (parent && !parent->IsCategory && !opened.contains(parent))
            opened << parent;
    }
    Grid->EndUpdate();
    // The update opens the categories; a row with rows under it shows them as well.
    for (TPropRow *parent : opened)
        Grid->expand(Grid->Model()->IndexOf(parent));
}

// A null row gives the empty name, which callers treat like a row without a setting.
QString SettingOf(const TPropRow *Row) { return Row ? Row->Data.toString() : QString(); }
bool IsNamed(const TPropRow *Row, const char *Name) { return Row && Row->Name == QLatin1String(Name); }
QString BoolText(bool V) { return V ? QStringLiteral("True") : QStringLiteral("False"); }

// Row name and field setting of the boxes with a third, undefined state. In ViewRows their setting
// is empty, so the general fill and write paths pass them by, and both directions are handled by
// loops over this table.
const char *const ThreeStateRows[][2] = {
    {"vgrLeadDigit", "FldLeadingDigit"}, {"vgrUseParen", "FldUseParens"}, {"vgrGroupDigits", "FldGroupDigits"}};
// The order matters: the row at index i stands for RelativeDateMembers().at(i), and the loops over
// it run to 6. A row added or moved here needs the same change in that list and in those bounds.
const char *const RelativeRows[] = {"vgrRelDays", "vgrRelDayPeriods", "vgrRelWeeks", "vgrRelMonths", "vgrRelYears",
                                    "vgrPastFuture"};

const QString TemplateKeyType = QStringLiteral("Template");
const QString TemplateKeyCode = QStringLiteral("Field");

// A custom template of a field: kept as a "Template" script; an empty code removes it.
QString GetCustomScript(KXPProject *P, const QString &Name, const QString &Table, const QString &Field)
{
    if (!P)
        return {};
    // The key has to match the one in SetCustomScript() part for part. As the project's code
    // language belongs to it, a template saved under one language is not found after the project
    // changes to another.
    const KXPScript *s = P->Scripts()->Find({TemplateKeyType, TemplateKeyCode, Name, P->CodeLanguage(), QStringLiteral("0"), Table, Field});
    return s ? s->Code() : QString();
}

void SetCustomScript(KXPProject *P, const QString &Name, const QString &Table, const QString &Field, const QString &Code)
{
    if (!P)
        return;
    const KXPScriptKey key{TemplateKeyType, TemplateKeyCode, Name, P->CodeLanguage(), QStringLiteral("0"), Table, Field};
    // Removing the script instead of storing empty code means that a missing script and an empty
    // template look the same to GetCustomScript().
    if (Code.isEmpty()) {
        if (P->Scripts()->Exists(key))
            P->Scripts()->Delete(key);
        return;
    }
    if (!P->Scripts()->Exists(key))
        P->Scripts()->Add(key);
    // Looked up again after the Add(), so an existing script and a new one take their code by the
    // same path; if the script still cannot be found, nothing is written.
    if (KXPScript *s = P->Scripts()->Find(key))
        s->SetCode(Code);
}

// Together with the table and field names these form the key of a field's client events. Unlike a
// template's key, the language is fixed and does not follow the project, and the fifth part is
// empty rather than "0".
const QString EventsScriptType = QStringLiteral("Client");
const QString EventsCodeType = QStringLiteral("Field");
const QString EventsName = QStringLiteral("Events");
const QString EventsLanguage = QStringLiteral("JavaScript");

} // namespace

// ---- building ----------------------------------------------------------------------

TTagPanels::TTagPanels(TAppContext &Context, TCurrentObjects &Current, TTagPanelsHost &Host, QWidget *EditTagSite,
                       QToolBar *EditTagBar, QWidget *ViewTagSite, QToolBar *ViewAsBar, QWidget *UserValuesSite,
                       QToolBar *ValueBar, QObject *Parent)
    : QObject(Parent), FContext(Context), FCurrent(Current), FHost(Host)
{
    // Gives a site a layout without margins the first time one is needed and afterwards returns
    // the existing one, as MakeBar() may already have made it.
    const auto layoutOf = [](QWidget *Site) {
        if (!Site->layout()) {
            auto *l = new QVBoxLayout(Site);
            l->setContentsMargins(0, 0, 0, 0);
        }
        return Site->layout();
    };
    // The bars come before the grids, so that in a shared layout each bar stands above its grid.
    tbEditTag = MakeBar(EditTagSite, EditTagBar, QStringLiteral("EditTag"), QStringLiteral("Edit Tag"), EditTagCaptions(), FEditGroup);
    tbViewAs = MakeBar(ViewTagSite, ViewAsBar, QStringLiteral("ViewAs"), QStringLiteral("View As"), ViewTagCaptions(), FViewGroup);

    vgEditTag = new TPropertyGrid(EditTagSite);
    vgEditTag->setObjectName(QStringLiteral("vgEditTag"));
    // Takes the grid's place when a field has no edit tag; ReShowTab() shows one or the other and
    // writes the text.
    lbEditTagNA = new QLabel(EditTagSite);
    lbEditTagNA->setObjectName(QStringLiteral("lbEditTagNA"));
    lbEditTagNA->setAlignment(Qt::AlignCenter);
    lbEditTagNA->setWordWrap(true);
    lbEditTagNA->hide();
    layoutOf(EditTagSite)->addWidget(vgEditTag);
    layoutOf(EditTagSite)->addWidget(lbEditTagNA);
    BuildEditGrid();

    vgViewTag = new TPropertyGrid(ViewTagSite);
    vgViewTag->setObjectName(QStringLiteral("vgViewTag"));
    layoutOf(ViewTagSite)->addWidget(vgViewTag);
    BuildViewGrid();
    // Each grid keeps two rows at the least (not a scroll area's default): the panels
    // share their height with the Lookup Table panel, whose rows want most of it.
    for (TPropertyGrid *g : {vgEditTag, vgViewTag})
        g->setMinimumHeight(2 * (g->fontMetrics().height() + 8) + 2 * g->frameWidth());

    // A bar supplied by the caller is used where it already stands; only a bar made here is named
    // and placed in the site's layout.
    tbValue = ValueBar ? ValueBar : new TWrapToolBar(QStringLiteral("Value"), UserValuesSite);
    if (!ValueBar) {
        tbValue->setObjectName(QStringLiteral("Value"));
        layoutOf(UserValuesSite)->addWidget(tbValue);
    }
    // Needs tbValue to be set already, because it adds its commands to that bar.
    BuildUserValues(UserValuesSite);
    layoutOf(UserValuesSite);
}

// Uses the given bar or makes one, then fills it with one checkable button per caption. Group is
// an output: the caller keeps it as FEditGroup or FViewGroup, and the pressed button is later
// looked up through it.
QToolBar *TTagPanels::MakeBar(QWidget *Site, QToolBar *Bar, const QString &Name, const QString &Caption,
                              const QStringList &Captions, QActionGroup *&Group)
{
    if (!Bar) {
        Bar = new TWrapToolBar(Caption, Site);
        Bar->setObjectName(Name);
        if (!Site->layout()) {
            auto *l = new QVBoxLayout(Site);
            l->setContentsMargins(0, 0, 0, 0);
        }
        // At the top of its panel also while the panel shows nothing below it.
        Site->layout()->addWidget(Bar);
        Site->layout()->setAlignment(Bar, Qt::AlignTop);
    }
    Bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // One button of each bar is always down: the exclusive group keeps a pressed
    // button pressed when it is clicked again.
    Group = new QActionGroup(Bar);
    // This policy lets the pressed button be released, which a field without a tag needs. A second
    // click would therefore release it too, and EditTagBtnChange() presses it again.
    Group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const QString &c : Captions) {
        QAction *a = Bar->addAction(c);
        // Spaces are dropped from the caption, so "Formatted Text" becomes
        // "dxBarBtnFormattedText".
        a->setObjectName(QStringLiteral("dxBarBtn") + QString(c).remove(QLatin1Char(' ')));
        a->setCheckable(true);
        Group->addAction(a);
        // Connected to triggered, which a click raises and setChecked() does not.
        // SelectTagButton() can therefore press buttons to show a field's tag without storing
        // anything. Both bars share the slot, which tells them apart by TagKind().
        connect(a, &QAction::triggered, this, [this, a] { EditTagBtnChange(a); });
    }
    return Bar;
}

// Makes the grid's rows and gives them what the table cannot express: hints, number ranges,
// drop-down lists and button captions. The rows stay hidden until a field is shown.
void TTagPanels::BuildEditGrid()
{
    BuildRows(vgEditTag, EditRows);
    for (const auto &h : EditHints)
        E(h[0])->Hint = QString::fromLatin1(h[1]);
    vgEditTag->Row(QStringLiteral("vgrSelectSize"))->Min = 1;
    for (const char *n : {"vgrModalLookupPageSize", "vgrDropdownWidth", "vgrDropdownHeight"}) {
        vgEditTag->Row(QString::fromLatin1(n))->Min = 0;
        vgEditTag->Row(QString::fromLatin1(n))->Max = 99999;
    }
    // These two numbers may run up to the largest int, where the three size rows above stop at
    // 99999.
    for (const char *n : {"vgrMaxFileSize", "vgrMaxFileCount"}) {
        vgEditTag->Row(QString::fromLatin1(n))->Min = 0;
        vgEditTag->Row(QString::fromLatin1(n))->Max = INT_MAX;
    }
    TPropRow *repeat = E("vgrRepeatColumns");
    repeat->Min = 0;
    repeat->Max = 99;
    // The cell only displays the script; it is changed in the code editor that the row's button
    // opens.
    E("vgrEvents")->TextReadOnly = true;
    // The position of a caption is the button number passed to RunTemplateButton(): 0 opens the
    // template definition and 1 the HTML editor.
    E("vgrEditTemplate")->ButtonCount = 2;
    E("vgrEditTemplate")->ButtonCaptions = {QStringLiteral("..."), QStringLiteral("HTML")};
    // The empty first item stands for no interval, and choosing it hides the default year,
    // quarter, month and day rows.
    E("vgrDateInterval")->Items = {QString(), QStringLiteral("Year"), QStringLiteral("Quarter"), QStringLiteral("Month"),
                                   QStringLiteral("Day")};
    vgEditTag->SetHeaderWidth(200);
    vgEditTag->FitCaptionColumn();
    connect(vgEditTag, &TPropertyGrid::ValueChanged, this, &TTagPanels::vgEditTagEditValueChanged);
    connect(vgEditTag, &TPropertyGrid::FocusedRowChanged, this, &TTagPanels::vgEditTagItemChanged);
    connect(vgEditTag, &TPropertyGrid::ButtonClicked, this, &TTagPanels::RowButtonClicked);
    // Both grids report a closed editor to this one handler, whatever its name says; it handles
    // rows of either grid.
    connect(vgEditTag, &TPropertyGrid::EditorClosed, this, &TTagPanels::vgViewTagEdited);
    HideAllRows(vgEditTag);
}

void TTagPanels::BuildViewGrid()
{
    BuildRows(vgViewTag, ViewRows);
    V("vgrAlign")->Items = {QString(), QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right"),
                            QStringLiteral("justify")};
    V("vgrFormat")->Items = ViewFormats();
    V("vgrStringFunc")->Items = StringFunctions();
    V("vgrDigitNo")->Min = 0;
    V("vgrDigitNo")->Max = 999;
    // Allows the box a null value, which TabFmtTextShow() sets for a stored -2.
    for (const auto &r : ThreeStateRows)
        V(r[0])->AllowNull = true;
    V("vgrTarget")->Items = {QString(), QStringLiteral("_top"), QStringLiteral("_parent"), QStringLiteral("_self"),
                             QStringLiteral("_blank")};
    V("vgrAPrefix")->Items = {QString(), QStringLiteral("https://"), QStringLiteral("http://"), QStringLiteral("mailto:"),
                              QStringLiteral("ftps://"), QStringLiteral("ftp://"), QStringLiteral("file:///"),
                              QStringLiteral("news://")};
    V("vgrTooltipWidth")->Min = 0;
    V("vgrTooltipWidth")->Max = 99999;
    V("vgrViewTemplate")->ButtonCount = 2;
    V("vgrViewTemplate")->ButtonCaptions = {QStringLiteral("..."), QStringLiteral("HTML")};
    vgViewTag->SetHeaderWidth(170);
    vgViewTag->FitCaptionColumn();
    connect(vgViewTag, &TPropertyGrid::ValueChanged, this, &TTagPanels::vgViewTagEditValueChanged);
    connect(vgViewTag, &TPropertyGrid::FocusedRowChanged, this, &TTagPanels::vgViewTagItemChanged);
    connect(vgViewTag, &TPropertyGrid::ButtonClicked, this, &TTagPanels::RowButtonClicked);
    connect(vgViewTag, &TPropertyGrid::EditorClosed, this, &TTagPanels::vgViewTagEdited);
    HideAllRows(vgViewTag);
}

// Builds the two-column list of static values and its commands. The bar must exist already, and
// the list goes below whatever the site's layout holds.
void TTagPanels::BuildUserValues(QWidget *Site)
{
    tlUserValues = new TRowTabTree(Site);
    tlUserValues->setObjectName(QStringLiteral("tlUserValues"));
    tlUserValues->setColumnCount(2);
    tlUserValues->setHeaderLabels({QStringLiteral("Value"), QStringLiteral("Label")});
    tlUserValues->setRootIsDecorated(false);
    // A cell opens for editing as soon as it is selected or clicked, so an editor is often still
    // open when a command is chosen; this is why the commands begin with CommitUserValueEditor().
    tlUserValues->setEditTriggers(QAbstractItemView::AllEditTriggers);
    tlUserValues->header()->setStretchLastSection(true);
    if (!Site->layout()) {
        auto *l = new QVBoxLayout(Site);
        l->setContentsMargins(0, 0, 0, 0);
    }
    Site->layout()->addWidget(tlUserValues);
    // Makes one command on the value bar; the object name is kept apart from the caption, as the
    // two do not follow one pattern.
    const auto add = [this](const QString &Name, const QString &Caption, void (TTagPanels::*Slot)()) {
        QAction *a = tbValue->addAction(Caption);
        a->setObjectName(Name);
        connect(a, &QAction::triggered, this, Slot);
    };
    tbValue->setToolButtonStyle(Qt::ToolButtonTextOnly);
    add(QStringLiteral("dxBarBtnAdd"), QStringLiteral("Add"), &TTagPanels::dxBarBtnAddClick);
    add(QStringLiteral("dxBarBtnRemove"), QStringLiteral("Remove"), &TTagPanels::dxBarBtnRemoveClick);
    add(QStringLiteral("dxBarBtnUp"), QStringLiteral("Up"), &TTagPanels::dxBarBtnUpClick);
    add(QStringLiteral("dxBarDown"), QStringLiteral("Down"), &TTagPanels::dxBarDownClick);
    tbValue->addSeparator();
    add(QStringLiteral("dxBarBtnTranslate"), QStringLiteral("Translate"), &TTagPanels::dxBarBtnTranslateClick);
    // Runs for a typed cell and also for changes made by code, which raise FLoading to be ignored.
    // A text that passes is remembered under Qt::UserRole as the last accepted one, then the whole
    // list is written to the field; a refused text is replaced by the remembered one.
    connect(tlUserValues, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Item, int Column) {
        if (FLoading)
            return;
        const QString refusal = UserValueRefusal(Item->text(Column));
        if (!refusal.isEmpty()) {
            // The text cannot be stored whole: give the cell back its stored text.
            FContext.Dialogs().MessageDlg(refusal, TMsgDlgType::mtError, mbOK);
            // Setting the text raises itemChanged again; the counter makes that inner call return
            // at once.
            ++FLoading;
            Item->setText(Column, Item->data(Column, Qt::UserRole).toString());
            --FLoading;
            return;
        }
        // This also raises itemChanged, as the stored role changes. The inner pass sets the same
        // value, which QTreeWidgetItem does not report, so the recursion ends there.
        Item->setData(Column, Qt::UserRole, Item->text(Column));
        UpdateUserValues();
    });
}

// ---- helpers -----------------------------------------------------------------------

KXPField *TTagPanels::Field() const
{
    // The condition is (FLeaving or the host shows a field). Null means there is nothing to read
    // or write, and methods here test for it before touching a setting. FLeaving makes the current
    // field reachable for one last write after the host has stopped showing it.
    return FLeaving || FHost.FieldShown() ? FCurrent.GetCurrentField() : nullptr;
}
KXPTable *TTagPanels::Table() const { return FCurrent.GetCurrentTable(); }
// Many callers use the result without a test, so the name has to be one from EditRows; the same
// holds for V() and ViewRows.
TPropRow *TTagPanels::E(const char *Name) const { return vgEditTag->Row(QString::fromLatin1(Name)); }
TPropRow *TTagPanels::V(const char *Name) const { return vgViewTag->Row(QString::fromLatin1(Name)); }

// The show routines start with this, so that rows revealed for the previous tag do not stay
// behind.
void TTagPanels::HideAllRows(TPropertyGrid *Grid)
{
    for (TPropRow *r : Grid->Model()->AllRows())
        Grid->SetRowVisible(r, false);
}

// Reveals just the named rows. A category has to be named along with its rows, since a row under a
// hidden parent does not show.
void TTagPanels::ShowEditRows(const QStringList &Names)
{
    for (const QString &n : Names)
        if (TPropRow *r = vgEditTag->Row(n))
            vgEditTag->SetRowVisible(r, true);
}

// Copies one setting from the field to its row. Without a field, a row or a setting the row keeps
// what it shows, so rows with their own routine have to be set by that routine.
void TTagPanels::FillRow(TPropertyGrid *Grid, TPropRow *Row)
{
    KXPField *f = Field();
    const QString setting = SettingOf(Row);
    if (!f || !Row || setting.isEmpty())
        return;
    const QVariant v = f->GetPropertyValue(setting);
    switch (Row->Editor) {
    // A check row holds the text "True" or "False" rather than a bool.
    case TPropEditor::Check: Grid->SetValue(Row, BoolText(v.toBool())); break;
    case TPropEditor::Integer:
    case TPropEditor::Spin: Grid->SetValue(Row, v.toLongLong()); break;
    default: Grid->SetValue(Row, v.toString()); break;
    }
}

void TTagPanels::FillRows(TPropertyGrid *Grid, const QStringList &Names)
{
    for (const QString &n : Names)
        FillRow(Grid, Grid->Row(n));
}

// Kind 1: string fields; 2: updatable numeric fields; 3: every field.
void TTagPanels::FillFieldList(TPropertyGrid *Grid, TPropRow *Row, int Kind)
{
    KXPTable *t = Table();
    if (!t || !Row)
        return;
    TFieldList list;
    if (Kind == 1)
        FCurrent.GetFld(t->TblName(), list, IsStringField);
    else if (Kind == 2)
        FCurrent.GetFld3(t->TblName(), list, true);
    else
        FCurrent.GetFld(t->TblName(), list);
    // Replaces the row's drop-down list only; its value is set separately by FillRow().
    Grid->SetItems(Row, FieldListNames(list));
}

// One "Custom attributes" row serves all the edit tags, so it is moved below the category of the
// tag being shown. Left under a hidden category it would not appear. Under INPUT it goes to
// position 2, after Size (0) and Maxlength (1), its place in EditRows.
void TTagPanels::PlaceEditCustomAttributes(const char *Under)
{
    TPropRow *row = E("vgrEditCustomAttributes");
    TPropRow *parent = E(Under);
    // Nothing moves when the row is already in place, as when one INPUT tag follows another.
    if (row->Parent() != parent)
        vgEditTag->MoveRow(row, parent, parent == E("vgrInputAttributes") ? 2 : -1);
}

// Focuses the preferred row if it is shown, else the first row in grid order that is. If no row is
// shown, the focus stays where it is.
void TTagPanels::FocusFirstVisible(TPropertyGrid *Grid, TPropRow *Preferred)
{
    if (Preferred && Preferred->Visible() && !Preferred->Hidden()) {
        Grid->FocusRow(Preferred);
        return;
    }
    for (TPropRow *r : Grid->Model()->AllRows()) {
        bool shown = r->Visible();
        // A row counts as shown only if its ancestors are visible too: "vgrMin" may be visible in
        // itself while its "Validation" category is hidden.
        for (TPropRow *p = r->Parent(); shown && p; p = p->Parent())
            shown = p->Visible();
        if (shown) {
            Grid->FocusRow(r);
            return;
        }
    }
}

// RADIO, CHECKBOX and SELECT: the Lookup Table panel for a lookup table, the User
// Values panel for static values; TEXT and HIDDEN only ever show the Lookup Table
// panel. A field's source is a lookup table when it says "Table", or says nothing
// while it names a lookup table (KXPField::UsesLookupTable); one that says nothing
// and names none (every field as first loaded) has static values, as the unticked
// "Use lookup table" shows.
void TTagPanels::ShowOptionSourcePanels(bool WithUserValues)
{
    KXPField *f = Field();
    if (!f)
        return;
    const bool table = f->UsesLookupTable();
    // At most one of the two panels ends up visible. For a tag without user values, such as TEXT,
    // a field with static values hides both.
    FHost.SetUserValuesVisible(WithUserValues && !table);
    FHost.SetLookupTableVisible(table);
    // Only the panel being shown is filled.
    if (table)
        FHost.LoadLookupTablePanel();
    else if (WithUserValues)
        LoadUserValues();
}

// The common end of the edit-tag show routines: validation rows, their values, focus.
void TTagPanels::FinishEditShow(const QString &Tag, const char *FocusName)
{
    // HIDDEN passes an empty tag and so gets no validation rows. For the others the rows are
    // revealed first and then given their values.
    if (!Tag.isEmpty()) {
        AddValidationNode(Tag);
        TabValidateShow();
    }
    FillRows(vgEditTag, {QStringLiteral("vgrEditCustomAttributes"), QStringLiteral("vgrEditTemplate"),
                         QStringLiteral("vgrOptionTemplate")});
    // The events row has no setting for FillRows() to read; its text is the script stored in the
    // project for this field.
    vgEditTag->SetValue(E("vgrEvents"), GetFieldEventsScript(Field()));
    // Every field shows its own source, never what the row showed for the field before.
    if (KXPField *f = Field())
        vgEditTag->SetValue(E("vgrLinkTable"), BoolText(f->UsesLookupTable()));
    // ReShowTab() may move the focus once more after the report rows have been settled.
    FocusFirstVisible(vgEditTag, E(FocusName));
}

// ---- tag bars ----------------------------------------------------------------------

QAction *TTagPanels::TagButton(const QString &BarName, const QString &Caption) const
{
    // Any name other than "ViewAs" means the edit bar.
    const QActionGroup *g = BarName == QLatin1String("ViewAs") ? FViewGroup : FEditGroup;
    for (QAction *a : g->actions())
        if (a->text().compare(Caption, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

// Gives the caption as written on the button, such as "TextArea", which is the spelling
// ReShowTab() compares with. The result is empty when no button of that bar is down.
QString TTagPanels::GetDownTagCaption(const QString &BarName) const
{
    const QActionGroup *g = BarName == QLatin1String("ViewAs") ? FViewGroup : FEditGroup;
    for (QAction *a : g->actions())
        if (a->isChecked())
            return a->text();
    return {};
}

// Presses the button of a tag without storing anything in the field. Refresh is false when the
// caller redraws the panels itself, so they are not rebuilt twice.
void TTagPanels::SelectTagButton(const QString &Tag, bool Refresh)
{
    const int kind = TagKind(Tag);
    if (kind == 1) {
        KXPField *f = Field();
        const TTagTypeClass cls = f ? TagTypeClass(FieldDataTypeText(*f)) : TTagTypeClass{};
        // An empty tag, a missing field or a field without a filled edit cell counts as not
        // editable, and that decides with the data type which buttons can be chosen.
        const bool editable = !Tag.isEmpty() && f && FieldEditCellFilled(*f);
        const QList<bool> enabled = TagButtonsEnabled(EditTagCaptions(), editable, !Tag.isEmpty() && cls.Textual, cls.Binary);
        const QList<QAction *> buttons = FEditGroup->actions();
        for (int i = 0; i < buttons.size(); ++i) {
            // With an empty tag no button matches and all of them are released, which the group's
            // optional exclusion permits.
            buttons[i]->setChecked(!Tag.isEmpty() && buttons[i]->text().compare(Tag, Qt::CaseInsensitive) == 0);
            // A button for which the list has no entry stays enabled.
            buttons[i]->setEnabled(enabled.value(i, true));
        }
    } else if (kind == 0) {
        for (QAction *a : FViewGroup->actions()) {
            a->setChecked(a->text().compare(Tag, Qt::CaseInsensitive) == 0);
            a->setEnabled(true);
        }
    }
    if (Refresh)
        ReShowTab();
}

// Brings both bars and both grids to the current field: the stored tags press their buttons first,
// then ReShowTab() runs once, since it takes the tags from the buttons and not from the field.
void TTagPanels::RefreshTagPanels()
{
    KXPField *f = Field();
    if (f) {
        for (QAction *a : FViewGroup->actions())
            a->setEnabled(true);
        SelectTagButton(StoredEditTag(*f), false);
        SelectTagButton(StoredViewTag(*f), false);
    } else {
        // No field: no tag to show or to choose.
        for (QActionGroup *g : {FEditGroup, FViewGroup})
            for (QAction *a : g->actions()) {
                a->setChecked(false);
                a->setEnabled(false);
            }
    }
    ReShowTab();
}

void TTagPanels::FollowShownField()
{
    // The subject the grid was last given by ReShowTab() tells which field the panels show, so no
    // separate record of it is needed.
    const QString shown = vgEditTag->Subject();
    // Returning here for the same field keeps its open editor and focus as they are.
    if (FieldSubject(Table(), Field()) == shown)
        return;
    // A User Values cell still being typed into (a tool-bar command takes no focus from
    // it) is written to the field it was typed for, the one going out of view.
    if (!shown.isEmpty() && FieldSubject(Table(), FCurrent.GetCurrentField()) == shown) {
        // If the host no longer shows the field, Field() would answer null and UpdateUserValues()
        // would drop the typed text. The flag stays up just for the commit, and the commit comes
        // before RefreshTagPanels(), which replaces the list.
        FLeaving = true;
        CommitUserValueEditor();
        FLeaving = false;
    }
    RefreshTagPanels();
}

// Handles a click on either bar. TagKind() says which grid the tag belongs to: 0 for the view
// tags, 1 for the edit tags.
void TTagPanels::EditTagBtnChange(QAction *Button)
{
    if (!Button)
        return;
    // Tags are stored in capitals while the buttons show mixed case: a click on "TextArea" stores
    // "TEXTAREA".
    const QString tag = Button->text().toUpper();
    if (tag.isEmpty())
        return;
    const int kind = TagKind(tag);
    // One button of each bar is always down.
    if (!Button->isChecked())
        Button->setChecked(true);
    KXPField *f = Field();
    // Without a field there is nothing to store, so the button just pressed is released again.
    if (!f) {
        Button->setChecked(false);
        ReShowTab();
        return;
    }
    if (kind == 0) {
        // The host's row for the field is changed along with the field itself, so the fields grid
        // and the stored tag agree.
        FHost.SetFieldRowTag(false, tag);
        f->setFldViewTag(tag);
    } else if (kind == 1) {
        if (!IsUpdatableField(*f))
            FContext.ShowAgainFlags.ShowNumbered(47);
        const int type = f->FldType();
        // A tag that does not suit the data type changes neither the field nor the host's row.
        if (EditTagApplies(tag, type)) {
            if (tag == QLatin1String("FILE") && !AdoTypes::IsBinary(type)) {
                // For such a field the file name is kept in the field itself, the same rule that
                // vgrFileNameFldEditPropertiesValidate() enforces when the row is edited later.
                f->setFldFileNameField(f->FldName());
                KXPProject *p = FContext.GeneratorProject;
                // The numbered note appears only when neither the project nor the field names an
                // upload folder.
                if ((!p || p->UploadFolder().isEmpty()) && f->FldUploadFolder().isEmpty())
                    FContext.ShowAgainFlags.ShowNumbered(13);
            }
            FHost.SetFieldRowTag(true, tag);
            f->setFldEditTag(tag);
        } else {
            // Nothing is stored: the field's own tag stays, and its button comes down again.
            SelectTagButton(StoredEditTag(*f), false);
        }
    }
    // Comes after the storing because the show routines read their values from the field.
    ReShowTab();
    TPropertyGrid *g = kind == 0 ? vgViewTag : vgEditTag;
    // A hidden or disabled grid is left without the focus.
    if (g->isVisible() && g->isEnabled())
        g->setFocus();
}

// ---- ReShowTab and the show routines -----------------------------------------------

void TTagPanels::ReShowTab()
{
    // The pressed button decides what is shown, so a caller that changes the field's tag has to
    // press the matching button before calling this.
    const QString tag = GetDownTagCaption(QStringLiteral("EditTag"));
    KXPField *f = Field();
    // An editor left open on the rows of another field goes with that field.
    const QString subject = FieldSubject(Table(), f);
    vgEditTag->ShowSubject(subject);
    vgViewTag->ShowSubject(subject);
    // The show routines of these tags settle the two companion panels themselves through
    // ShowOptionSourcePanels(). Leaving the panels alone until then avoids hiding and showing them
    // again.
    const bool keepCompanions = tag == QLatin1String("Select") || tag == QLatin1String("Radio")
        || tag == QLatin1String("Checkbox") || tag == QLatin1String("Text")
        || (tag == QLatin1String("Hidden") && f && f->UsesLookupTable());
    if (!keepCompanions) {
        FHost.SetUserValuesVisible(false);
        FHost.SetLookupTableVisible(false);
    }
    // One update spans the show routine and the report rows; the updates begun inside are nested
    // in it.
    vgEditTag->BeginUpdate();
    if (!f)
        HideAllRows(vgEditTag);
    else if (tag == QLatin1String("Select"))
        TabSelectShow();
    else if (tag == QLatin1String("TextArea"))
        TabTextAreaShow();
    else if (tag == QLatin1String("Radio"))
        TabRadioShow();
    else if (tag == QLatin1String("Checkbox"))
        TabCheckboxShow();
    else if (tag == QLatin1String("Password"))
        TabPwdShow();
    else if (tag == QLatin1String("Text"))
        TabTextShow();
    else if (tag == QLatin1String("File"))
        TabFileShow();
    else if (tag == QLatin1String("Hidden"))
        TabHiddenShow();
    else
        HideAllRows(vgEditTag);
    // Has to follow the show routine, which begins by hiding all rows and would take the report
    // rows with it.
    UpdateReportFieldEditTagRows();
    vgEditTag->EndUpdate();
    // A field without an edit tag says so; with no field the panel shows nothing.
    const bool hasTag = !tag.isEmpty() && f;
    vgEditTag->setVisible(hasTag);
    lbEditTagNA->setVisible(f && !hasTag);
    lbEditTagNA->setText(f && !hasTag ? QStringLiteral("The field is not updatable.") : QString());
    // Runs after the rows have settled and names no preferred row, so the focus goes to the first
    // one shown, in place of the category chosen by the show routine.
    if (hasTag)
        FocusFirstVisible(vgEditTag, nullptr);

    // The view grid is settled independently of the edit tag, so a field that is not updatable
    // still shows its display settings.
    const QString viewTag = GetDownTagCaption(QStringLiteral("ViewAs"));
    vgViewTag->BeginUpdate();
    if (f && viewTag == QLatin1String("Image"))
        TabImageShow();
    else if (f && viewTag == QLatin1String("Formatted Text"))
        TabFmtTextShow();
    else
        HideAllRows(vgViewTag);
    vgViewTag->EndUpdate();
}

// The pattern of the edit-tag routines: hide everything, move the shared attributes row, reveal
// this tag's rows, fill them from the field, then add validation and focus. The companion panels
// come after the update has ended.
void TTagPanels::TabTextShow()
{
    vgEditTag->BeginUpdate();
    HideAllRows(vgEditTag);
    PlaceEditCustomAttributes("vgrInputAttributes");
    const QStringList rows = {"vgrInputAttributes", "vgrInputTagSize", "vgrInputTagMaxLen", "vgrEditCustomAttributes",
                              "vgrEvents", "vgrLinkTable", "vgrModalLookup", "vgrModalLookupPageSize", "vgrForceSelection",
                              "vgrDropdownWidth", "vgrDropdownHeight", "vgrOptionTemplate", "vgrEditTemplate"};
    ShowEditRows(rows);
    FillRows(vgEditTag, rows);
    FinishEditShow(QStringLiteral("TEXT"), "vgrInputAttributes");
    vgEditTag->EndUpdate();
    // A text box can look its value up in a table but has no list of static values, hence false.
    ShowOptionSourcePanels(false);
}

// Sets no companion panels: "Password" is not among the tags ReShowTab() spares, so both are
// hidden by then.
void TTagPanels::TabPwdShow()
{
    vgEditTag->BeginUpdate();
    HideAllRows(vgEditTag);
    PlaceEditCustomAttributes("vgrInputAttributes");
    const QStringList rows = {"vgrInputAttributes", "vgrInputTagSize", "vgrInputTagMaxLen", "vgrEditCustomAttributes",
                              "vgrCheckPwdStrength", "vgrGenPwd", "vgrEvents", "vgrEditTemplate"};
    ShowEditRows(rows);
    FillRows(vgEditTag, rows);
    FinishEditShow(QStringLiteral("PASSWORD"), "vgrInputAttributes");
    vgEditTag->EndUpdate();
}

// A radio list has no Size or Maxlength, so the INPUT category is shown with the custom attributes
// alone.
void TTagPanels::TabRadioShow()
{
    vgEditTag->BeginUpdate();
    HideAllRows(vgEditTag);
    PlaceEditCustomAttributes("vgrInputAttributes");
    const QStringList rows = {"vgrInputAttributes", "vgrEditCustomAttributes", "vgrEvents", "vgrLinkTable",
                              "vgrModalLookup", "vgrModalLookupPageSize", "vgrRepeatColumns", "vgrDropdown",
                              "vgrDropdownWidth", "vgrDropdownHeight", "vgrOptionTemplate", "vgrEditTemplate"};
    ShowEditRows(rows);
    FillRows(vgEditTag, rows);
    FinishEditShow(QStringLiteral("RADIO"), "vgrInputAttributes");
    vgEditTag->EndUpdate();
    ShowOptionSourcePanels(true);
}

// Reveals the same rows as TabRadioShow(); a change to one list usually belongs in the other.
void TTagPanels::TabCheckboxShow()
{
    vgEditTag->BeginUpdate();
    HideAllRows(vgEditTag);
    PlaceEditCustomAttributes("vgrInputAttributes");
    const QStringList rows = {"vgrInputAttributes", "vgrEditCustomAttributes", "vgrEvents", "vgrLinkTable",
                              "vgrModalLookup", "vgrModalLookupPageSize", "vgrRepeatColumns", "vgrDropdown",
                              "vgrDropdownWidth", "vgrDropdownHeight", "vgrOptionTemplate", "vgrEditTemplate"};
    ShowEditRows(rows);
    FillRows(vgEditTag, rows);
    FinishEditShow(QStringLiteral("CHECKBOX"), "vgrInputAttributes");
    vgEditTag->EndUpdate();
    ShowOptionSourcePanels(true);
}

void TTagPanels::TabSelectShow()
{
    KXPField *f = Field();
    vgEditTag->BeginUpdate();
    HideAllRows(vgEditTag);
    // The attributes row moves under SELECT because the INPUT category stays hidden for this tag.
    PlaceEditCustomAttributes("vgrSelectAttributes");
    QStringList rows = {"vgrEditCustomAttributes", "vgrSelectAttributes", "vgrSelectSize", "vgrEvents", "vgrLinkTable",
                        "vgrModalLookup", "vgrModalLookupPageSize", "vgrDropdown", "vgrDropdownWidth",
                        "vgrDropdownHeight", "vgrOptionTemplate", "vgrEditTemplate"};
    // Multiple is offered for string fields alone.
    if (f && AdoTypes::IsString(f->FldType()))
        rows << QStringLiteral("vgrSelectMulti");
    ShowEditRows(rows);
    FillRows(vgEditTag, rows);
    FinishEditShow(QStringLiteral("SELECT"), "vgrSelectAttributes");
    vgEditTag->EndUpdate();
    ShowOptionSourcePanels(true);
}

// The attributes row is moved under the TEXTAREA category, after which the steps are those of
// TabTextShow(), without a companion panel.
void TTagPanels::TabTextAreaShow()
{
    vgEditTag->BeginUpdate();
    HideAllRows(vgEditTag);
    PlaceEditCustomAttributes("vgrTAAttributes");
    const QStringList rows = {"vgrEditCustomAttributes", "vgrTAAttributes", "vgrTACols", "vgrTARows", "vgrEvents",
                              "vgrTAEditor", "vgrEditTemplate"};
    ShowEditRows(rows);
    FillRows(vgEditTag, rows);
    FinishEditShow(QStringLiteral("TEXTAREA"), "vgrTAAttributes");
    vgEditTag->EndUpdate();
}

void TTagPanels::TabFileShow()
{
    KXPField *f = Field();
    vgEditTag->BeginUpdate();
    HideAllRows(vgEditTag);
    PlaceEditCustomAttributes("vgrInputAttributes");
    QStringList rows = {"vgrInputAttributes", "vgrInputTagSize", "vgrEditCustomAttributes", "vgrFileUpload",
                        "vgrFileNameFld", "vgrFileTypeFld", "vgrFileSizeFld", "vgrFileWidthFld", "vgrFileHeightFld",
                        "vgrUploadFolder", "vgrResizeImage", "vgrResizeWidth", "vgrResizeHeight", "vgrAllowedFileExt",
                        "vgrMaxFileSize", "vgrMaxFileCount", "vgrEvents", "vgrEditTemplate"};
    // As with SELECT, only a string field can take several entries.
    if (f && AdoTypes::IsString(f->FldType()))
        rows << QStringLiteral("vgrFileUploadMultiple");
    ShowEditRows(rows);
    FillRows(vgEditTag, rows);
    // Filled a second time by name because the list leaves it out for other types; its value then
    // still belongs to this field and not to the one shown before.
    FillRow(vgEditTag, E("vgrFileUploadMultiple"));
    // The name and type of a file are text, so string fields are offered; size, width and height
    // below take updatable numeric fields.
    FillFieldList(vgEditTag, E("vgrFileNameFld"), 1);
    FillFieldList(vgEditTag, E("vgrFileTypeFld"), 1);
    for (const char *n : {"vgrFileSizeFld", "vgrFileWidthFld", "vgrFileHeightFld"})
        FillFieldList(vgEditTag, E(n), 2);
    FinishEditShow(QStringLiteral("FILE"), "vgrInputAttributes");
    vgEditTag->EndUpdate();
}

void TTagPanels::TabHiddenShow()
{
    vgEditTag->BeginUpdate();
    HideAllRows(vgEditTag);
    PlaceEditCustomAttributes("vgrInputAttributes");
    const QStringList rows = {"vgrInputAttributes", "vgrEditCustomAttributes", "vgrHiddenValue", "vgrEvents",
                              "vgrLinkTable", "vgrModalLookup", "vgrModalLookupPageSize"};
    ShowEditRows(rows);
    // Every shown row gets the current field's value, never the previous field's.
    FillRows(vgEditTag, rows);
    // The empty tag keeps the validation rows hidden, as a hidden input takes no typing.
    FinishEditShow(QString(), "vgrInputAttributes");
    vgEditTag->EndUpdate();
    ShowOptionSourcePanels(false);
}

void TTagPanels::TabImageShow()
{
    vgViewTag->BeginUpdate();
    HideAllRows(vgViewTag);
    TPropRow *attrs = V("vgrViewCustomAttributes");
    // The attributes row is shared by the two view tags. Position 3 places it after Width, Height
    // and Alt here and after Align, Italic and Bold in TabFmtTextShow().
    vgViewTag->MoveRow(attrs, V("vgrImage"), 3);
    const QStringList rows = {"vgrImage", "vgrWidth", "vgrHeight", "vgrAlt", "vgrViewCustomAttributes",
                              "vgrViewResizeImage", "vgrHyperlink", "vgrHrefFld", "vgrHrefFldOrig", "vgrTarget",
                              "vgrAPrefix", "vgrASuffix", "vgrACustomAttributes", "vgrTooltip", "vgrTooltipFld",
                              "vgrTooltipWidth", "vgrViewTemplate"};
    for (const QString &n : rows)
        vgViewTag->SetRowVisible(vgViewTag->Row(n), true);
    FillRows(vgViewTag, rows);
    // Any field of the table may supply the link or the tooltip, so these lists are not filtered.
    FillFieldList(vgViewTag, V("vgrHrefFld"), 3);
    FillFieldList(vgViewTag, V("vgrTooltipFld"), 3);
    vgViewTag->EndUpdate();
    FocusFirstVisible(vgViewTag, V("vgrImage"));
}

// Shows the formatted-text rows. The general settings are filled by name; the date format, the
// three-state boxes and the format itself need a translation first and are set one by one.
void TTagPanels::TabFmtTextShow()
{
    KXPField *f = Field();
    if (!f)
        return;
    vgViewTag->BeginUpdate();
    HideAllRows(vgViewTag);
    TPropRow *attrs = V("vgrViewCustomAttributes");
    vgViewTag->MoveRow(attrs, V("vgrDiv"), 3);
    const QStringList rows = {"vgrFormat", "vgrDiv", "vgrBold", "vgrItalic", "vgrAlign", "vgrViewCustomAttributes",
                              "vgrHyperlink", "vgrHrefFld", "vgrHrefFldOrig", "vgrTarget", "vgrAPrefix", "vgrASuffix",
                              "vgrACustomAttributes", "vgrTooltip", "vgrTooltipFld", "vgrTooltipWidth", "vgrViewTemplate"};
    for (const QString &n : rows)
        vgViewTag->SetRowVisible(vgViewTag->Row(n), true);
    FillRows(vgViewTag, rows);
    // These rows are filled although they may stay hidden, because ShowViewTagFormatRows() only
    // reveals them when the user picks another format and does not fill them.
    FillRows(vgViewTag, {"vgrStringFunc", "vgrDigitNo", "vgrMemoReplaceCrLf", "vgrMemoMaxLength", "vgrWidth",
                         "vgrHeight", "vgrAlt"});
    FillFieldList(vgViewTag, V("vgrHrefFld"), 3);
    FillFieldList(vgViewTag, V("vgrTooltipFld"), 3);
    V("vgrDTNamedFormat")->Items = NamedFormatList(FContext.DateFormats);
    // The field stores a key and the row shows the format's text; an unknown key gives an empty
    // text.
    vgViewTag->SetValue(V("vgrDTNamedFormat"), FContext.DateFormats.value(f->FldDtFormat()));
    for (const auto &r : ThreeStateRows) {
        // The stored number -1 shows as "True", 0 as "False" and -2 as the grayed box.
        const qint64 n = f->GetPropertyValue(QString::fromLatin1(r[1])).toLongLong();
        if (n == -1)
            vgViewTag->SetValue(V(r[0]), QStringLiteral("True"));
        else if (n == 0)
            vgViewTag->SetValue(V(r[0]), QStringLiteral("False"));
        else if (n == -2)
            vgViewTag->SetValue(V(r[0]), QVariant());
    }
    const int type = f->FldType();
    // Line breaks matter for a memo and also for another type entered through a TEXTAREA, whereas
    // the length limit below is for memos alone.
    vgViewTag->SetRowVisible(V("vgrMemoReplaceCrLf"),
                             AdoTypes::IsMemo(type) || f->FldEditTag().compare(QLatin1String("TEXTAREA"), Qt::CaseInsensitive) == 0);
    vgViewTag->SetRowVisible(V("vgrMemoMaxLength"), AdoTypes::IsMemo(type));
    // Comes last because it sets the format row and decides which of the rows filled above are
    // visible.
    ShowViewTagFormatRows(ViewFormatText(f->FldViewFormat()));
    vgViewTag->EndUpdate();
    FocusFirstVisible(vgViewTag, V("vgrFormat"));
}

// Used both on loading a field and when the user picks a format. "Currency" shows the four number
// rows and hides the string and date rows; "Date/Time" shows just the named format. The two memo
// rows are not touched, as they depend on the data type.
void TTagPanels::ShowViewTagFormatRows(const QString &Format)
{
    vgViewTag->BeginUpdate();
    vgViewTag->SetValue(V("vgrFormat"), Format);
    vgViewTag->SetRowVisible(V("vgrStringFunc"), Format == QLatin1String("String"));
    vgViewTag->SetRowVisible(V("vgrDTNamedFormat"), Format == QLatin1String("Date/Time"));
    const bool number = Format == QLatin1String("Number") || Format == QLatin1String("Currency")
        || Format == QLatin1String("Percent");
    for (const char *n : {"vgrDigitNo", "vgrLeadDigit", "vgrUseParen", "vgrGroupDigits"})
        vgViewTag->SetRowVisible(V(n), number);
    vgViewTag->EndUpdate();
}

// ---- validation rows ---------------------------------------------------------------

void TTagPanels::AddValidationNode(const QString &Tag)
{
    // Reveals the validation rows by the field's stored code. TabValidateShow() fills them, and
    // ShowEditTagValidateRows() adjusts them when the user picks another validation.
    KXPField *f = Field();
    if (!f)
        return;
    vgEditTag->SetRowVisible(E("vgrValidation"), true);
    // Only typed input can be checked against a rule; other tags keep Required and the error
    // message.
    const bool validate = Tag == QLatin1String("TEXT") || Tag == QLatin1String("PASSWORD");
    vgEditTag->SetRowVisible(E("vgrValidate"), validate);
    vgEditTag->SetRowVisible(E("vgrValidateRequired"), true);
    vgEditTag->SetRowVisible(E("vgrPopupCalendar"), ShowDateTimePicker(*f));
    const QString code = f->FldValidate();
    // Works with the stored code "RANGE", while ShowEditTagValidateRows() compares the row's text
    // "Range"; the two spellings are not interchangeable.
    const bool range = validate && code == QLatin1String("RANGE");
    vgEditTag->SetRowVisible(E("vgrMin"), range);
    vgEditTag->SetRowVisible(E("vgrMax"), range);
    // A regular expression needs its pattern, and a code that is not built in names a custom
    // function that may take arguments; the other built-in checks get no argument rows.
    const bool args = validate && (code == QLatin1String("REGEX") || !IsBuiltInValidationCode(code));
    vgEditTag->SetRowVisible(E("vgrServerValidateArgs"), args);
    vgEditTag->SetRowVisible(E("vgrClientValidateArgs"), args);
    vgEditTag->SetRowVisible(E("vgrErrorMsg"), true);
    // A binary value is not offered for the duplicate check.
    vgEditTag->SetRowVisible(E("vgrCheckDuplicate"), !AdoTypes::IsBinary(f->FldType()));
}

void TTagPanels::TabValidateShow()
{
    KXPField *f = Field();
    if (!f || !FContext.GeneratorApp || FContext.GeneratorApp->DatabaseCount() == 0)
        return;
    // The list is loaded before the value is set, so a custom function named by the field is
    // already among the items.
    LoadValidationList();
    vgEditTag->SetValue(E("vgrValidate"), ValidationName(f->FldValidate()));
    FillRows(vgEditTag, {"vgrValidateRequired", "vgrServerValidateArgs", "vgrClientValidateArgs", "vgrMin", "vgrMax",
                         "vgrErrorMsg", "vgrPopupCalendar", "vgrCheckDuplicate"});
}

void TTagPanels::LoadValidationList()
{
    // Read from the settings on each call, so a function added there appears the next time the row
    // is focused.
    const QString custom = FContext.Settings().ReadString(Sections::General, SettingNames::CustomValidationFunctions);
    QStringList items = ValidationList(custom);
    // A function the field names that this machine's list lacks (a project made
    // elsewhere) stays in the list: stepped past, it could not be chosen back. The
    // row's hint says it is missing.
    TPropRow *row = E("vgrValidate");
    // Clears the note left by a previous field whose function was missing.
    row->Hint.clear();
    if (const KXPField *f = Field()) {
        const QString code = f->FldValidate();
        if (!IsBuiltInValidationCode(code) && !items.contains(code)) {
            items << code;
            row->Hint = QStringLiteral("The validation function \"%1\" is not in this machine's list of custom validation "
                                       "functions (Tools, Advanced Settings).")
                            .arg(code);
        }
    }
    vgEditTag->SetItems(row, items);
}

// BuiltIn says whether the chosen name was found among the known validations. The caller has
// stored the new code by then, which matters for the picker row, as that is decided from the
// field.
void TTagPanels::ShowEditTagValidateRows(bool BuiltIn)
{
    vgEditTag->BeginUpdate();
    const QString name = E("vgrValidate")->Text();
    vgEditTag->SetRowVisible(E("vgrMin"), name == QLatin1String("Range"));
    vgEditTag->SetRowVisible(E("vgrMax"), name == QLatin1String("Range"));
    // True for "Regular Expression" and for a name that is not built in. "Range" with BuiltIn set
    // gives false, so its argument rows are hidden and Min and Max are shown instead.
    const bool args = !(name != QLatin1String("Regular Expression") && BuiltIn);
    vgEditTag->SetRowVisible(E("vgrServerValidateArgs"), args);
    vgEditTag->SetRowVisible(E("vgrClientValidateArgs"), args);
    if (KXPField *f = Field())
        vgEditTag->SetRowVisible(E("vgrPopupCalendar"), ShowDateTimePicker(*f));
    vgEditTag->EndUpdate();
    // Changing the rows can take the focus away, so it returns to the row the user was on.
    vgEditTag->FocusRow(E("vgrValidate"));
}

// ---- report-field rows -------------------------------------------------------------

void TTagPanels::UpdateReportFieldEditTagRows()
{
    KXPTable *t = Table();
    KXPField *f = Field();
    TPropRow *cat = E("vgrFldReportSettings");
    if (!t || !f) {
        vgEditTag->SetRowVisible(cat, false);
        return;
    }
    const QString tag = GetDownTagCaption(QStringLiteral("EditTag"));
    const bool crosstab = IsCrosstabReport(t);
    // Applies to summary and crosstab reports; PASSWORD and FILE have no report settings.
    const bool shown = (IsSummaryReport(t) || crosstab) && tag != QLatin1String("Password") && tag != QLatin1String("File");
    vgEditTag->SetRowVisible(cat, shown);
    // Hiding the category is enough, since its rows do not show without it.
    if (!shown)
        return;
    vgEditTag->BeginUpdate();
    TPropRow *grouping = E("vgrGroupingInterval");
    vgEditTag->SetRowVisible(grouping, f->FldGroupByLevel() > 0);
    const TGroupingClass cls = GroupingClass(*t, *f);
    vgEditTag->SetItems(grouping, GroupingItems(cls));
    bool keep = false;
    // When keep comes back true the row's present text stands, so the returned text is not written
    // over it.
    const QString text = GroupingText(cls, *f, &keep);
    if (!keep)
        vgEditTag->SetValue(grouping, text);
    // Being in either the quick or the extended search is enough.
    const bool searched = f->FldSearch() || f->FldExtendedSearch();
    vgEditTag->SetRowVisible(E("vgrDelimiterSeparatedValues"), searched);
    FillRow(vgEditTag, E("vgrDelimiterSeparatedValues"));
    const bool date = AdoTypes::IsDate(f->FldType());
    // The relative-date rows need a date field that is searched. In a crosstab report the field
    // must also be one of the crosstab's own.
    const bool allowed = date && searched && (!crosstab || IsCrosstabField(t, *f));
    const QString options = f->FldRelativeDateOptions();
    for (int i = 0; i < 6; ++i) {
        TPropRow *r = E(RelativeRows[i]);
        vgEditTag->SetRowVisible(r, allowed);
        // The ticks come from one stored options text, tested member by member; index i names the
        // same option in both lists.
        if (allowed)
            vgEditTag->SetValue(r, BoolText(HasRelativeDateMember(options, RelativeDateMembers().at(i))));
    }
    TPropRow *interval = E("vgrDateInterval");
    vgEditTag->SetRowVisible(interval, allowed);
    const QString iv = f->FldDateInterval();
    vgEditTag->SetValue(interval, iv);
    // The default rows follow the interval: "Quarter" shows year and quarter, "Day" shows year,
    // month and day, and an empty interval shows none. The same rule stands in
    // vgEditTagEditValueChanged() and has to stay in step.
    vgEditTag->SetRowVisible(E("vgrDefaultYear"), allowed && !iv.isEmpty());
    vgEditTag->SetRowVisible(E("vgrDefaultQuarter"), allowed && iv == QLatin1String("Quarter"));
    vgEditTag->SetRowVisible(E("vgrDefaultMonth"), allowed && (iv == QLatin1String("Month") || iv == QLatin1String("Day")));
    vgEditTag->SetRowVisible(E("vgrDefaultDay"), allowed && iv == QLatin1String("Day"));
    FillRows(vgEditTag, {"vgrDefaultYear", "vgrDefaultQuarter", "vgrDefaultMonth", "vgrDefaultDay"});
    // The category shows only if a row directly below it does. The default year and its fellows
    // hang under the interval row, so they are covered by that row.
    bool any = false;
    for (int i = 0; i < cat->ChildCount(); ++i)
        any = any || !cat->Child(i)->Hidden();
    vgEditTag->SetRowVisible(cat, any);
    vgEditTag->EndUpdate();
}

// ---- writing rows ------------------------------------------------------------------

void TTagPanels::vgEditTagEditValueChanged(TPropRow *Row)
{
    // Writes one changed row to the field. Rows that need more than a plain copy are handled first
    // and return; the rest go through their setting at the end.
    KXPField *f = Field();
    if (!f || !Row || Row->IsCategory)
        return;
    const QString name = Row->Name;
    if (name == QLatin1String("vgrHiddenValue") || name == QLatin1String("vgrEvents"))
        return;   // written on commit / by the row's button
    if (name == QLatin1String("vgrLinkTable")) {
        const bool table = Row->Checked();
        // A hidden input has no list of values to choose from, so the panel of static values stays
        // closed for it.
        FHost.SetUserValuesVisible(StoredEditTag(*f).toUpper() != QLatin1String("HIDDEN") && !table);
        FHost.SetLookupTableVisible(table);
        if (table)
            FHost.LoadLookupTablePanel();
        // Stored before ReShowTab(), which reads it back through UsesLookupTable(). Writing
        // "Values" explicitly keeps a field on static values even if it still names a lookup
        // table.
        f->setFldTagSource(table ? QStringLiteral("Table") : QStringLiteral("Values"));
        ReShowTab();
        // Rebuilding the rows moved the focus to the first row; it goes back to the box just
        // clicked.
        vgEditTag->FocusRow(E("vgrLinkTable"));
        return;
    }
    if (name == QLatin1String("vgrRepeatColumns")) {
        // An emptied cell stores 5, not 0.
        f->setFldRepeatColumns(Row->IsNull() ? 5 : Row->Value().toInt());
        return;
    }
    if (name == QLatin1String("vgrValidate")) {
        bool found = false;
        // The text is translated to its stored code, and found then tells
        // ShowEditTagValidateRows() whether the argument rows are needed.
        const QString code = ValidationCode(Row->Text(), &found);
        f->setFldValidate(code);
        ShowEditTagValidateRows(found);
        return;
    }
    if (name == QLatin1String("vgrFileNameFld")) {
        if (!vgrFileNameFldEditPropertiesValidate(Row->Text())) {
            // A refused name is replaced by the stored one, and nothing is written.
            vgEditTag->SetValue(Row, f->FldFileNameField());
            return;
        }
    }
    if (name == QLatin1String("vgrGroupingInterval")) {
        // The grouping class decides how the chosen text is stored, so the write needs the table
        // as well as the field.
        if (KXPTable *t = Table())
            WriteGrouping(GroupingClass(*t, *f), *f, Row->Text());
        return;
    }
    for (int i = 0; i < 6; ++i)
        if (name == QLatin1String(RelativeRows[i])) {
            // Changes one member of the combined options text and leaves the others as they were.
            f->setFldRelativeDateOptions(SetRelativeDateMember(f->FldRelativeDateOptions(), RelativeDateMembers().at(i), Row->Checked()));
            return;
        }
    // Shows a numbered note and then goes on to the general write below.
    if ((name == QLatin1String("vgrResizeImage")) && Row->Checked())
        FContext.ShowAgainFlags.ShowNumbered(28);

    const QString setting = SettingOf(Row);
    if (setting.isEmpty())
        return;
    // The row's editor decides the type of the stored value, mirroring FillRow().
    switch (Row->Editor) {
    case TPropEditor::Check: f->SetPropertyValue(setting, Row->Checked()); break;
    case TPropEditor::Integer:
        // An emptied number row writes nothing; the editor refuses anything but digits.
        if (Row->IsNull())
            return;
        f->SetPropertyValue(setting, Row->Value().toLongLong());
        break;
    case TPropEditor::Spin: f->SetPropertyValue(setting, Row->Value().toLongLong()); break;
    default: f->SetPropertyValue(setting, Row->Text()); break;
    }
    if (name == QLatin1String("vgrSelectMulti"))
        for (const char *n : {"vgrDropdown", "vgrDropdownWidth", "vgrDropdownHeight"})
            vgEditTag->SetRowVisible(E(n), Row->Checked());
    if (name == QLatin1String("vgrDateInterval")) {
        const QString iv = Row->Text();
        vgEditTag->SetRowVisible(E("vgrDefaultYear"), !iv.isEmpty());
        vgEditTag->SetRowVisible(E("vgrDefaultQuarter"), iv == QLatin1String("Quarter"));
        vgEditTag->SetRowVisible(E("vgrDefaultMonth"), iv == QLatin1String("Month") || iv == QLatin1String("Day"));
        vgEditTag->SetRowVisible(E("vgrDefaultDay"), iv == QLatin1String("Day"));
    }
}

void TTagPanels::vgViewTagEditValueChanged(TPropRow *Row)
{
    KXPField *f = Field();
    if (!f || !Row || Row->IsCategory)
        return;
    const QString name = Row->Name;
    if (name == QLatin1String("vgrFormat")) {
        // Stored first, because ShowDateTimePicker() below looks at the field.
        f->setFldViewFormat(Row->Text());
        ShowViewTagFormatRows(Row->Text());
        // Reaches into the other grid: the view format can decide whether the date/time picker row
        // of the Edit Tag panel applies.
        vgEditTag->SetRowVisible(E("vgrPopupCalendar"), ShowDateTimePicker(*f));
        return;
    }
    if (name == QLatin1String("vgrDTNamedFormat")) {
        // Translates the chosen text back to the key that TabFmtTextShow() looks up.
        f->setFldDtFormat(FindNamedFormatKey(FContext.DateFormats, Row->Text()));
        return;
    }
    for (const auto &r : ThreeStateRows)
        if (name == QLatin1String(r[0])) {
            // Passes the null state separately, since an undefined box has to be told from an
            // unticked one.
            f->SetPropertyValue(QString::fromLatin1(r[1]), ThreeStateFromText(Row->Text(), Row->IsNull()));
            return;
        }
    if (name == QLatin1String("vgrViewResizeImage") && Row->Checked())
        FContext.ShowAgainFlags.ShowNumbered(28);
    const QString setting = SettingOf(Row);
    if (setting.isEmpty())
        return;
    switch (Row->Editor) {
    case TPropEditor::Check: f->SetPropertyValue(setting, Row->Checked()); break;
    // Here an emptied number stores 0, whereas in the Edit Tag grid it leaves the old number in
    // place.
    case TPropEditor::Integer: f->SetPropertyValue(setting, Row->IsNull() ? 0 : Row->Value().toLongLong()); break;
    case TPropEditor::Spin: f->SetPropertyValue(setting, Row->Value().toLongLong()); break;
    default: f->SetPropertyValue(setting, Row->Text()); break;
    }
}

// Writes what is still being typed. Besides the value list only the hidden value needs this,
// because its change handler ignores it and leaves it to the closing editor.
void TTagPanels::FlushEditors()
{
    CommitUserValueEditor();
    TPropRow *row = vgEditTag->IsEditing() ? vgEditTag->FocusedRow() : nullptr;
    if (!row || row != E("vgrHiddenValue"))
        return;
    // Closing the editor puts the typed text into the row, from which the next call reads it.
    vgEditTag->CloseEditor();
    vgViewTagEdited(row);
}

// Called when an editor of either grid closes. The hidden value is stored here and not while
// typing; for the other listed rows the value is already written, and only a reminder about
// expressions may follow.
void TTagPanels::vgViewTagEdited(TPropRow *Row)
{
    KXPField *f = Field();
    if (!f || !Row)
        return;
    const QString name = Row->Name;
    const QString text = Row->Text();
    if (Row == E("vgrHiddenValue")) {
        KXPTable *t = Table();
        if (!t)
            return;
        // A custom value is accepted only for a field that can be written and is not the table's
        // user ID field. Otherwise the row is emptied and the stored value stays as it was.
        if (!f->FldReadOnly() && f->FldName() != t->TblUserIDField()) {
            f->setFldHiddenValue(text);
            ShowExpressionReminder(text, 11);
        } else {
            FContext.Dialogs().MessageDlg(
                QStringLiteral("Note that HIDDEN Edit Tag (<INPUT type=hidden>) is only used in edit pages, normally the value\r\n"
                               "attribute contains the field value. Custom value is used to update the field with another value,\r\n"
                               "but it cannot be used with Read-only fields, User ID fields and Detail fields (Foreign key fields)."),
                TMsgDlgType::mtError, mbOK);
            vgEditTag->SetValue(Row, QString());
        }
        return;
    }
    // Pairs a row with the number of the note shown once its text has been entered; rows not
    // listed have none.
    static const struct { const char *Name; int Id; } reminders[] = {
        {"vgrUploadFolder", 34}, {"vgrServerValidateArgs", 38}, {"vgrClientValidateArgs", 39},
        {"vgrEditCustomAttributes", 35}, {"vgrDefaultYear", 7}, {"vgrDefaultQuarter", 8}, {"vgrDefaultMonth", 9},
        {"vgrDefaultDay", 12}, {"vgrViewCustomAttributes", 36}};
    for (const auto &r : reminders)
        if (name == QLatin1String(r.Name))
            ShowExpressionReminder(text, r.Id);
}

// Rebuilds a drop-down list as its row gets the focus, so it offers the table's fields and the
// validation functions of that moment. The kinds match those used in TabFileShow().
void TTagPanels::vgEditTagItemChanged(TPropRow *Row)
{
    if (!Row || !Field())
        return;
    if (IsNamed(Row, "vgrFileNameFld") || IsNamed(Row, "vgrFileTypeFld"))
        FillFieldList(vgEditTag, Row, 1);
    else if (IsNamed(Row, "vgrFileSizeFld") || IsNamed(Row, "vgrFileWidthFld") || IsNamed(Row, "vgrFileHeightFld"))
        FillFieldList(vgEditTag, Row, 2);
    else if (IsNamed(Row, "vgrValidate"))
        LoadValidationList();
}

void TTagPanels::vgViewTagItemChanged(TPropRow *Row)
{
    if (!Row)
        return;
    // As in the Edit Tag grid, the lists are renewed on focus; the date formats come from the
    // context.
    if (IsNamed(Row, "vgrStringFunc"))
        vgViewTag->SetItems(Row, StringFunctions());
    else if (IsNamed(Row, "vgrDTNamedFormat"))
        vgViewTag->SetItems(Row, NamedFormatList(FContext.DateFormats));
    else if (IsNamed(Row, "vgrHrefFld") || IsNamed(Row, "vgrTooltipFld"))
        FillFieldList(vgViewTag, Row, 3);
}

// ---- row buttons -------------------------------------------------------------------

void TTagPanels::RowButtonClicked(TPropRow *Row, int Button)
{
    // Serves both grids, as the row names do not overlap here. Only the two template rows have
    // more than one button, so only they pass the number on.
    if (IsNamed(Row, "vgrEvents"))
        vgrEventsEditPropertiesButtonClick();
    else if (IsNamed(Row, "vgrOptionTemplate"))
        vgrOptionTemplateEditPropertiesButtonClick();
    else if (IsNamed(Row, "vgrEditTemplate"))
        vgrEditTemplatePropertiesButtonClick(Button);
    else if (IsNamed(Row, "vgrViewTemplate"))
        vgrViewTemplateEditPropertiesButtonClick(Button);
    else if (IsNamed(Row, "vgrErrorMsg"))
        FHost.ShowPropertyEditor(4);
    else if (IsNamed(Row, "vgrAlt"))
        FHost.ShowPropertyEditor(5);
}

QString TTagPanels::GetFieldEventsScript(const KXPField *F) const
{
    KXPTable *t = Table();
    KXPProject *p = FContext.GeneratorProject;
    if (!t || !F || !p)
        return {};
    // The key has to be the one used in vgrEventsEditPropertiesButtonClick(), otherwise the row
    // would not show the script saved there.
    const KXPScript *s = p->Scripts()->Find({EventsScriptType, EventsCodeType, EventsName, EventsLanguage, QString(),
                                             t->TblName(), F->FldName()});
    return s ? s->Code() : QString();
}

void TTagPanels::ShowExpressionReminder(const QString &Value, int Id)
{
    // An emptied row needs no reminder, and a number without a note text shows nothing either.
    if (Value.isEmpty())
        return;
    const QString text = ExpressionNoteText(Id);
    if (!text.isEmpty())
        FContext.ShowAgainFlags.ShowAgainMessage(Id, TMsgDlgType::mtInformation, text);
}

void TTagPanels::vgrEventsEditPropertiesButtonClick()
{
    KXPTable *t = Table();
    KXPField *f = Field();
    KXPProject *p = FContext.GeneratorProject;
    if (!t || !f || !p)
        return;
    // The starting code depends on the field's edit tag and is offered when no script is stored or
    // the stored one is empty.
    const QString def = DefaultEventsCode(f->FldEditTag());
    const KXPScriptKey key{EventsScriptType, EventsCodeType, EventsName, EventsLanguage, QString(), t->TblName(), f->FldName()};
    const bool exists = p->Scripts()->Exists(key);
    QString code = exists ? p->Scripts()->Find(key)->Code() : QString();
    if (code.isEmpty())
        code = def;
    TTagCodeEdit edit;
    edit.Caption = QStringLiteral("Code Editor - ") + f->FldName();
    edit.Html = false;
    edit.Text = code;
    // On Cancel neither the row nor the project changes.
    if (!FHost.EditCode(edit))
        return;
    code = edit.Text.trimmed();
    // Code left at the default counts as no script, so opening the editor and pressing OK adds
    // nothing to the project.
    if (IsDefaultEventsCode(code, def))
        code.clear();
    vgEditTag->SetValue(E("vgrEvents"), code);
    if (code.isEmpty()) {
        // Clearing the code removes an existing script instead of leaving an empty one.
        if (exists)
            p->Scripts()->Delete(key);
        return;
    }
    // Add() runs only when the script does not exist yet; if it fails, no code is stored.
    if (exists || p->Scripts()->Add(key))
        if (KXPScript *s = p->Scripts()->Find(key))
            s->SetCode(code);
}

void TTagPanels::vgrOptionTemplateEditPropertiesButtonClick()
{
    KXPField *f = Field();
    if (!f)
        return;
    TTagCodeEdit edit;
    edit.Caption = QStringLiteral("Option Template - ") + f->FldName();
    edit.Text = E("vgrOptionTemplate")->Text();
    if (!FHost.EditCode(edit))
        return;
    // Row and field get the same trimmed text, so the grid shows what is stored.
    vgEditTag->SetValue(E("vgrOptionTemplate"), edit.Text.trimmed());
    f->setFldOptionTemplate(edit.Text.trimmed());
}

namespace {
// The two buttons of "Custom Edit Tag" and "Custom View Tag".
struct TTemplateRow {
    const char *DialogCaption;
    const char *ScriptName;
    const char *EditorCaption;
    // The field property that holds the template's definition, while ScriptName belongs to the key
    // of the script that holds its code; the two are written together.
    const char *Setting;
};
} // namespace

// Runs either button of a template row for both grids. Button 0 edits the definition and its code
// in a dialog; the other button edits the code as HTML together with the project's global pages.
// Without a table, a field or a project nothing happens.
static void RunTemplateButton(TTagPanels &Panels, TTagPanelsHost &Host, TAppContext &Ctx, KXPTable *Table, KXPField *Field,
                              TPropertyGrid *Grid, TPropRow *Row, const TTemplateRow &Def, int Button)
{
    KXPProject *p = Ctx.GeneratorProject;
    if (!Table || !Field || !p)
        return;
    (void)Panels;
    const QString setting = QString::fromLatin1(Def.Setting);
    const QString scriptName = QString::fromLatin1(Def.ScriptName);
    if (Button == 0) {
        // The dialog changes both texts in place, and they are stored only if it is accepted.
        QString settings = Field->GetPropertyValue(setting).toString();
        QString code;
        if (!Host.EditTemplateDefinition(QString::fromLatin1(Def.DialogCaption), settings, code))
            return;
        Grid->SetValue(Row, settings);
        Field->SetPropertyValue(setting, settings);
        // A template without a definition must not leave its code behind, so empty code is passed,
        // which removes the script.
        SetCustomScript(p, scriptName, Table->TblName(), Field->FldName(), settings.isEmpty() ? QString() : code);
        return;
    }
    TTagCodeEdit edit;
    edit.Caption = QString::fromLatin1(Def.EditorCaption);
    edit.Html = true;
    edit.IncludePages = true;
    edit.Text = GetCustomScript(p, scriptName, Table->TblName(), Field->FldName());
    edit.GlobalScripts = p->GlobalScripts();
    edit.GlobalStylesheets = p->GlobalStylesheets();
    const bool ok = Host.EditCode(edit);
    // The global pages are the project's, not the template's: what they hold as the
    // editor closes is kept, on Cancel as on OK.
    if (p->GlobalScripts() != edit.GlobalScripts)
        p->setGlobalScripts(edit.GlobalScripts);
    if (p->GlobalStylesheets() != edit.GlobalStylesheets)
        p->setGlobalStylesheets(edit.GlobalStylesheets);
    if (!ok)
        return;
    // Text of nothing but white space counts as empty and clears both the setting and the script;
    // other text is stored untrimmed.
    if (!edit.Text.trimmed().isEmpty()) {
        // Marks the field as having a hand-written template, since the HTML page supplies code but
        // no definition of its own.
        Field->SetPropertyValue(setting, QStringLiteral("{\"id\":\"custom\",\"name\":\"Custom\"}"));
        SetCustomScript(p, scriptName, Table->TblName(), Field->FldName(), edit.Text);
    } else {
        Field->SetPropertyValue(setting, QString());
        SetCustomScript(p, scriptName, Table->TblName(), Field->FldName(), QString());
    }
    // Read back from the field, so the row shows what was stored in either branch.
    Grid->SetValue(Row, Field->GetPropertyValue(setting).toString());
}

void TTagPanels::vgrEditTemplatePropertiesButtonClick(int Button)
{
    // "EditTemplate" and "FldEditTemplate" have to stay paired; the View Tag counterpart uses its
    // own pair, so the two templates of a field do not overwrite each other.
    static const TTemplateRow def{"Custom Edit Tag", "EditTemplate", "Custom Edit Tag (HTML)", "FldEditTemplate"};
    RunTemplateButton(*this, FHost, FContext, Table(), Field(), vgEditTag, E("vgrEditTemplate"), def, Button);
}

void TTagPanels::vgrViewTemplateEditPropertiesButtonClick(int Button)
{
    static const TTemplateRow def{"Custom View Tag", "ViewTemplate", "Custom View Tag (HTML)", "FldViewTemplate"};
    RunTemplateButton(*this, FHost, FContext, Table(), Field(), vgViewTag, V("vgrViewTemplate"), def, Button);
}

bool TTagPanels::vgrFileNameFldEditPropertiesValidate(const QString &Value)
{
    KXPField *f = Field();
    // The restriction holds for a FILE tag alone, and a field of type 205 is exempt from it.
    if (!f || StoredEditTag(*f).toUpper() != QLatin1String("FILE") || f->FldType() == 205)
        return true;
    // Other fields have to name themselves: for a field "photo" the value "photo" passes, and
    // "caption" brings the message and is refused.
    if (Value == f->FldName())
        return true;
    FContext.Dialogs().MessageDlg(
        QStringLiteral("File name field must be the file upload field itself. Press 'Esc' key to abandon change."),
        TMsgDlgType::mtError, mbOK);
    return false;
}

// ---- User Values -------------------------------------------------------------------

void TTagPanels::SetUserValueRow(QTreeWidgetItem *Item, const QString &Value, const QString &Label)
{
    // Keeps the four changes below from being taken for typing. The texts are also put under
    // Qt::UserRole, where the change handler finds them when it has to undo a refused entry.
    ++FLoading;
    Item->setFlags(Item->flags() | Qt::ItemIsEditable);
    Item->setText(0, Value);
    Item->setText(1, Label);
    Item->setData(0, Qt::UserRole, Value);
    Item->setData(1, Qt::UserRole, Label);
    --FLoading;
}

void TTagPanels::LoadUserValues()
{
    KXPField *f = Field();
    if (!f)
        return;
    // A counter and not a flag: SetUserValueRow() raises and lowers it again for each row, and it
    // must stay above zero until the list is complete.
    ++FLoading;
    tlUserValues->clear();
    for (const TUserValue &v : DecodeUserValues(f->FldTagValue()))
        SetUserValueRow(new QTreeWidgetItem(tlUserValues), v.first, v.second);
    --FLoading;
}

QString TTagPanels::CurrentUserValueText(QTreeWidgetItem *Item, int Column) const
{
    return Item->text(Column);
}

// Writes the whole list, in row order, as one encoded text; a moved or removed row needs no more
// than this call. Without a database nothing is written.
void TTagPanels::UpdateUserValues()
{
    KXPField *f = Field();
    if (!f || !FContext.GeneratorApp || FContext.GeneratorApp->DatabaseCount() == 0)
        return;
    QList<TUserValue> values;
    for (int i = 0; i < tlUserValues->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = tlUserValues->topLevelItem(i);
        values.append({CurrentUserValueText(it, 0), CurrentUserValueText(it, 1)});
    }
    f->setFldTagValue(EncodeUserValues(values));
}

void TTagPanels::CommitUserValueEditor()
{
    // The open cell editor is the viewport's child over the current cell; the view
    // ignores a widget that is not its editor.
    if (!tlUserValues->currentIndex().isValid())
        return;
    QAbstractItemDelegate *delegate = tlUserValues->itemDelegateForIndex(tlUserValues->currentIndex());
    const QList<QWidget *> children = tlUserValues->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Looks for the visible child whose centre lies over the current cell, since the view offers
    // no direct access to its open editor.
    for (QWidget *w : children) {
        if (!w->isVisible() || tlUserValues->indexAt(w->geometry().center()) != tlUserValues->currentIndex())
            continue;
        // The commit puts the text into the item, whose change handler checks it and stores the
        // list; the editor is closed only afterwards.
        emit delegate->commitData(w);
        emit delegate->closeEditor(w, QAbstractItemDelegate::NoHint);
        return;
    }
}

void TTagPanels::dxBarBtnAddClick()
{
    // The commands begin this way so that a text still being typed reaches its own row before the
    // rows change.
    CommitUserValueEditor();
    auto *it = new QTreeWidgetItem(tlUserValues);
    SetUserValueRow(it, QString(), QString());
    tlUserValues->setCurrentItem(it, 0);
    // Stores the new row while it is still empty; typing into it writes the list again.
    UpdateUserValues();
    if (tlUserValues->isVisible())
        tlUserValues->setFocus();
}

void TTagPanels::dxBarBtnRemoveClick()
{
    CommitUserValueEditor();
    // Deleting a QTreeWidgetItem also takes it out of its tree, so the list written next no longer
    // has it.
    if (QTreeWidgetItem *it = tlUserValues->currentItem())
        delete it;
    UpdateUserValues();
    if (tlUserValues->isVisible())
        tlUserValues->setFocus();
}

void TTagPanels::dxBarBtnUpClick()
{
    CommitUserValueEditor();
    QTreeWidgetItem *it = tlUserValues->currentItem();
    const int i = it ? tlUserValues->indexOfTopLevelItem(it) : -1;
    // Covers both no selection (-1) and the first row (0), which cannot move up.
    if (i <= 0)
        return;
    // Taking the item out hands it to this method without deleting it, so it has to be inserted
    // again. The selection does not follow, hence the setCurrentItem() after it.
    tlUserValues->takeTopLevelItem(i);
    tlUserValues->insertTopLevelItem(i - 1, it);
    tlUserValues->setCurrentItem(it);
    UpdateUserValues();
    if (tlUserValues->isVisible())
        tlUserValues->setFocus();
}

void TTagPanels::dxBarDownClick()
{
    CommitUserValueEditor();
    QTreeWidgetItem *it = tlUserValues->currentItem();
    const int i = it ? tlUserValues->indexOfTopLevelItem(it) : -1;
    // The last row cannot move down: with three rows, index 2 stops here and index 1 goes to 2.
    if (i < 0 || i >= tlUserValues->topLevelItemCount() - 1)
        return;
    tlUserValues->takeTopLevelItem(i);
    tlUserValues->insertTopLevelItem(i + 1, it);
    tlUserValues->setCurrentItem(it);
    UpdateUserValues();
    if (tlUserValues->isVisible())
        tlUserValues->setFocus();
}

void TTagPanels::dxBarBtnTranslateClick()
{
    CommitUserValueEditor();
    // Stores the list before the translation editor opens, so the editor starts from the values on
    // the screen.
    UpdateUserValues();
    FHost.ShowPropertyEditor(6);
}

// ---- fields-grid column lists and lookup flags -------------------------------------

void TTagPanels::FillSearchOperators(const KXPField *F)
{
    // Without a field both lists are handed over empty, which clears the choices of the previous
    // one.
    QStringList op, op2;
    if (F)
        SearchOperatorLists(*F, op, op2);
    FHost.SetSearchOperatorLists(op, op2);
}

void TTagPanels::ApplyLookupAllowSearch(const QString &Value)
{
    KXPField *f = Field();
    if (!f)
        return;
    if (!f->FldTagLnkFilter().trimmed().isEmpty())
        FContext.ShowAgainFlags.ShowNumbered(37);
    // Only the exact text "True" switches the setting on; anything else switches it off.
    const bool on = Value == QLatin1String("True");
    f->setFldTagLnkAllowSearch(on);
    // The setting is stored all the same; the message only says that it has no effect while
    // sorting is off.
    if (on && !f->FldTagLnkAllowSort())
        FContext.Dialogs().MessageDlg(QStringLiteral("Allow Sort/Search is disabled. This setting has no effect."),
                                      TMsgDlgType::mtWarning, mbOK);
}

int TTagPanels::EditRowsHeightNeeded() const
{
    const KXPField *f = Field();
    // A field with a lookup table shares the height with the lookup panel, so the rows down to
    // "Use lookup table" are enough. If that row gives no height, or there is no such field, two
    // rows are asked for.
    if (f && f->UsesLookupTable())
        if (const int through = vgEditTag->RowsHeightThrough(vgEditTag->Row(QStringLiteral("vgrLinkTable"))))
            return through;
    return vgEditTag->RowsHeight(2);
}

void TTagPanels::ApplyLookupAllowSort(const QString &Value)
{
    KXPField *f = Field();
    if (!f)
        return;
    if (!f->FldTagLnkFilter().trimmed().isEmpty())
        FContext.ShowAgainFlags.ShowNumbered(37);
    // Stored before the operator lists are made, as they are worked out from the field.
    f->setFldTagLnkAllowSort(Value == QLatin1String("True"));
    QStringList op, op2;
    SearchOperatorLists(*f, op, op2);
    FHost.SetSearchOperatorLists(op, op2);
    // An operator the lists no longer offer falls back to "=".
    const QString cur = f->FldSearchOperator();
    // An operator still offered is shown again in the host's row, whose list has just been
    // replaced. If neither it nor "=" is offered, the field and the row are left alone.
    if (op.contains(cur))
        FHost.SetFieldRowOperator(f->FldName(), 1, cur);
    else if (op.contains(QStringLiteral("="))) {
        f->setFldSearchOperator(QStringLiteral("="));
        FHost.SetFieldRowOperator(f->FldName(), 1, QStringLiteral("="));
    }
    // The second operator is checked against its own list, so one of the two can fall back while
    // the other stays.
    const QString cur2 = f->FldSearchOperator2();
    if (op2.contains(cur2))
        FHost.SetFieldRowOperator(f->FldName(), 2, cur2);
    else if (op2.contains(QStringLiteral("="))) {
        f->setFldSearchOperator2(QStringLiteral("="));
        FHost.SetFieldRowOperator(f->FldName(), 2, QStringLiteral("="));
    }
}
