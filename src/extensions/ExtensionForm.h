#pragma once
// "Extensions": the extension manager. Lists the definitions of one folder,
// switches extensions on and off (one per type), shows their notes, code,
// scripts and style sheets, and edits their settings per project, table and
// field. With the caption "Custom View Tag" or "Custom Edit Tag" it chooses a
// field's tag template and edits that template's settings (Settings).
#include "extensions/ExtensionLogic.h"
#include <QDialog>
#include <QHash>
#include <QStringList>
#include <functional>

class KXP;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TAppContext;
class TCodeEditor;
class TPropertyGrid;

class TfrmExtension : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExtension(TAppContext &Context, QWidget *Parent = nullptr);
    ~TfrmExtension() override;

    // The mode caption; set before Execute.
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Caption) { FCaption = Caption; }
    // In template mode: the field's settings text on entry; read: the new one.
    void SetSettings(const QString &Settings) { FSettings = Settings; }
    QString Settings() const;

    // In template mode: the fields of the current table, which a FIELD setting
    // chooses from (unset or empty: the setting is typed).
    std::function<QStringList()> CurrentTableFields;

    bool Execute();
    // Fills the list from the mode's folder.
    void LoadExtensions();
    // Notes about definitions that were left out.
    QStringList LoadNotes() const { return FNotes; }

    // The list, its current row (-1 without one).
    const QList<TExtensionRow> &Rows() const { return FRows; }
    int CurrentRow() const;
    void SetCurrentRow(int Index);
    // The user ticks or clears Enabled of a row.
    void SetRowEnabled(int Index, bool On);
    // The current row's Code (read by the tag panels after OK).
    QString CurrentCode() const;

    // The settings pages: opened (built and filled), stored.
    bool OpenSettingsPage();
    void StoreSettings();
    // Apply the focused column's value (or the focused row's values) to every row
    // of the Tables or Fields page, after a question.
    void ApplyColToAll();
    void ApplyRowToAll();
    // Whether the two commands can run now.
    bool CanApplyColToAll() const;
    bool CanApplyRowToAll() const;

    QTabWidget *pcExt = nullptr;
    QWidget *tsGeneral = nullptr;
    QWidget *tsAdvanced = nullptr;
    QTreeWidget *dgExt = nullptr;
    QTabWidget *pcExt2 = nullptr;
    QPlainTextEdit *mmDesc = nullptr;
    TCodeEditor *edCode = nullptr;
    QPlainTextEdit *mmScript = nullptr;
    QPlainTextEdit *mmStylesheet = nullptr;
    QTabWidget *pcSettings = nullptr;
    TPropertyGrid *dgProj = nullptr;
    QTreeWidget *dgTbl = nullptr;
    QTreeWidget *dgFld = nullptr;

protected:
    void done(int Result) override;

private:
    KXP *Lib() const;
    bool ProjectOpen() const;
    TExtensionMode Mode() const { return ExtensionModeOf(FCaption); }
    void FillList();
    // The check boxes of the list follow the rows, the items kept (one of them may be
    // the item whose own check box is being clicked).
    void ShowEnabledStates();
    void UpdateTitle();
    void tvExtFocusedRecordChanged();
    void pcExtChange(int Index);
    // Stores the settings grids and marks them unloaded.
    void LeaveSettings();
    // The Project grid's values, by setting (null where empty or not loaded).
    QList<QVariant> ProjectGridValues() const;
    // A settings grid lost the focus: its values are stored.
    void dgProjExit();
    void dgTblExit();
    void dgFldExit();
    void BuildSettingGrids();
    void FillTableGrids();
    // The grid of the active settings page (Tables or Fields), null on another page.
    QTreeWidget *ActiveRowGrid() const;
    QList<QTreeWidgetItem *> DataRows(QTreeWidget *Grid) const;
    // A row of Grid under Parent (a row of its own without one), kept apart until
    // InsertNewRows; a group row spans the grid.
    QTreeWidgetItem *AddGroupRow(QTreeWidget *Grid, QTreeWidgetItem *Parent, const QString &Caption);
    QTreeWidgetItem *AddDataRow(QTreeWidget *Grid, QTreeWidgetItem *Parent);
    // The rows made by AddDataRow put into their grids.
    void InsertNewRows();
    void SetCell(QTreeWidgetItem *Item, int Column, const TExtensionSetting &Setting, const QVariant &Value, bool Editable);
    QVariant Cell(const QTreeWidgetItem *Item, int Column, const TExtensionSetting &Setting) const;

    TAppContext &FContext;
    QString FCaption = ExtensionText::Extensions;
    QString FSettings;
    QList<TExtensionRow> FRows;
    QStringList FNotes;
    TExtensionSettings FDefinition;
    bool FGridsLoaded = false;
    bool FFilling = false;
    // A definition whose settings cannot be built (a min or max that is no whole
    // number) is reported through the dialog service, once while its row is current.
    void ReportDefinitionError(const QString &XmlFile, const QString &Error);
    QString FReportedDefinitionError;
    // The rows of each grid while it fills, not yet in the grid: a row built apart
    // tells no view of each value it is given.
    QHash<const QTreeWidget *, QList<QTreeWidgetItem *>> FNewTopRows;
    QList<QTreeWidgetItem *> FNewGroupRows;
    int FAdvancedIndex = 1;
    int FTableFixed = 2, FFieldFixed = 3;
    QMetaObject::Connection FFocusWatch;
};
