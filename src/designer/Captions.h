#pragma once
// The multi-language property editor ("Unicode Property Editor"): one translatable
// property at a time, a row per object that has it (tables, fields, user values,
// charts, pages, menu items, the project) and a column per language of the project.
// The translations live in the project's phrase store; the editor reads them when a
// property is shown and writes them back, after asking, when the user leaves the
// property, exports or closes.
#include "designer/CaptionsModel.h"
#include "formats/Qvlanguage.h"
#include "genlib/KXPLanguage.h"
#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QLineEdit;
class QToolBar;
class QModelIndex;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class KXP;
class KXPChart;
class TAppContext;
class TCaptionsDelegate;
class TCurrentObjects;

// What the editor needs of the main window.
class TCaptionsHost {
public:
    virtual ~TCaptionsHost() = default;
    // The installed language files in file-name order, the project's chosen ones Selected.
    virtual QList<TLangProp> GetLanguageFiles() = 0;
};

// The table of translatable properties and the window-free rules of the editor.
namespace CaptionProperties {
constexpr int Count = 19;
// "TblCaption" ... "FldTagLnkDisp4"; empty outside 1..19.
QString PropertyName(int Id);
// "Table Captions" ...; empty outside 1..19.
QString DisplayName(int Id);
// The caption of the object column: "Table", "Table/Field", "Property", "Menu", "Chart".
QString FirstColumn(int Id);
// The id whose display name is Text (letter case ignored); 0 when none.
int IdOfDisplayName(const QString &Text);
// The order of the property list.
const QList<int> &ListOrder();

// One user value of a field: its position among the non-empty pieces (from 1), the
// value shown in the row and its label (the default text of the translations).
struct TCaptionUserValue {
    int Position = 0;
    QString Value, Label;
};
// The pieces of FldTagValue (line breaks made CR LF, trimmed, split at "|", empty pieces
// dropped), each read as a comma pair with double quotes; a piece that is not a pair
// keeps its position but gives no entry.
QList<TCaptionUserValue> ParseUserValues(const QString &Text);
// The highest n for which a phrase of that kind with the property Prefix + n exists; 0
// when none.
int HighestNumbered(const KXPLanguage &Language, KXPPhraseKind Kind, const QString &Prefix);
// The chart's own text of a chart property (caption, axis titles).
QString ChartDefault(const KXPChart &Chart, const QString &Property);
// The project's own text of a project property ("BodyTitle" the site title, "FooterText").
QString ProjectDefault(const KXP &App, const QString &Property);
// A file name with the extension ".xml" in place of its own.
QString ForceXmlExtension(const QString &FileName);
} // namespace CaptionProperties

class TfrmCaptions : public QDialog {
    Q_OBJECT
public:
    TfrmCaptions(TAppContext &Context, TCurrentObjects &Current, TCaptionsHost &Host, QWidget *Parent = nullptr);
    ~TfrmCaptions() override;

    // Shows the editor modally; it has no OK button, so the result is always false.
    bool Execute();
    // Loads the grid for a property id; writes its changes back after asking. Ids
    // outside 1..19 do nothing.
    void LoadProperty(int AId);
    void SaveProperty(int AId);
    // Selects the list entry whose text is Text (letter case ignored), which loads its
    // property; false when there is none.
    bool SelectProperty(const QString &Text);
    // The id of the property the grid shows; 0 for none.
    int LoadedProperty() const { return FLoaded; }
    // Whether the list entry of the id is drawn bold (translations exist).
    bool IsPropertyBold(int AId) const;
    // The project's languages that could be read, in file-name order.
    const QList<TLangProp> &Languages() const { return SL2; }
    // The cells of a grid row (any cell of it); empty for rows that only group.
    static TCellList CellList(const QModelIndex &Row);
    // The items the combo box of the language columns offers (ids 16 to 19).
    const QStringList &ComboItems() const { return FComboItems; }

    // Commands.
    void miFullExpandClick();
    void miFullCollapseClick();
    void miFindChange(const QString &Text);
    void miPrevClick();
    void miNextClick();
    void miResetClick();
    void miExportClick();
    void miImportClick();

    QTreeWidget *tvProperty = nullptr;
    QTreeView *Grid = nullptr;
    QToolBar *Toolbar = nullptr;
    QAction *miFullExpand = nullptr, *miFullCollapse = nullptr, *miPrev = nullptr, *miNext = nullptr,
            *miReset = nullptr, *miExport = nullptr, *miImport = nullptr;
    QLineEdit *miFind = nullptr;

protected:
    void done(int Result) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    KXP *Lib() const;
    KXPLanguage *Language() const;
    bool HasDatabase() const;
    int SelectedId() const;
    void tvPropertyChange(QTreeWidgetItem *Current, QTreeWidgetItem *Previous);
    void GridFocusedNodeChanged(const QModelIndex &Row);
    void RefreshBold();
    // Closes the open cell editor, keeping its text.
    void PostEdit();
    // Opens every row that has children.
    void ExpandAll();
    // Widens each column to its caption and the texts of the rows in view.
    void FitColumns();
    // Row builders.
    TCaptionRow &AddRow(TCaptionRow *Parent, const QString &Text, int Image);
    void FillObjects(int AId);
    void FillMenu();
    void FillProject(int AId);
    QList<const TCaptionRow *> AllRows() const;
    void Find(int From, int Step);

    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    TCaptionsHost &FHost;
    QList<TLangProp> SL1;   // every language file
    QList<TLangProp> SL2;   // the project's languages, read
    // The cells typed into and their texts: after the load (or the last save), and now.
    TCaptionsModel::TEdits FOld, FNew;
    std::vector<TCaptionRow> FPendingRows;   // top-level rows of a load in progress
    TCaptionsModel *FModel = nullptr;
    int FLoaded = 0;
    QStringList FComboItems;
    TCaptionsDelegate *FDelegate = nullptr;
};
