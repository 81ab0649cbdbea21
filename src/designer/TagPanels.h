#pragma once
// The field side panels: the Edit Tag panel (tool bar "EditTag" with one exclusive
// button per edit tag, the grid vgEditTag with the tag's rows, the validation rows
// and the report-field rows, the label lbEditTagNA), the View Tag panel (tool bar
// "ViewAs", grid vgViewTag) and the User Values list (tlUserValues with the "Value"
// tool bar). Every panel mirrors the current field: it is rebuilt from the field
// whenever the field or its tags change, and every row change is written to the
// field at once. What the panels need of the main window and of the neighbouring
// panels comes through TTagPanelsHost.
#include <QObject>
#include <QString>
#include <QStringList>

class KXPField;
class KXPTable;
class QAction;
class QActionGroup;
class QLabel;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TAppContext;
class TCurrentObjects;
class TPropRow;
class TPropertyGrid;

// One run of the code editor.
struct TTagCodeEdit {
    QString Caption;
    bool Html = true;               // HTML, else JavaScript
    QString Text;                   // in: the text shown; out (on OK): the edited text
    bool IncludePages = false;      // show the pages "Scripts (Global)" and "Stylesheets (Global)"
    QString GlobalScripts;          // in, and out on OK and Cancel alike: the pages' lines joined by "|"
    QString GlobalStylesheets;
};

class TTagPanelsHost {
public:
    virtual ~TTagPanelsHost() = default;
    // The focused fields-grid row's "Edit Tag" (EditTag true) or "View Tag" cell.
    virtual void SetFieldRowTag(bool EditTag, const QString &Tag) = 0;
    // The item lists of the fields grid's "Operator" and "Operator 2" columns.
    virtual void SetSearchOperatorLists(const QStringList &Operator, const QStringList &Operator2) = 0;
    // The focused fields-grid row's "Operator" / "Operator 2" cells, when that row is
    // the field's (by name).
    virtual void SetFieldRowOperator(const QString &FieldName, int Which, const QString &Operator) = 0;
    // Whether the window shows a field (the fields grid in view, a row focused): the
    // panels show the current field's settings only then, and nothing of any field
    // with the tables grid, a folder of the object tree or no project in view.
    virtual bool FieldShown() const = 0;
    // The companion docks "User Values" and "Lookup Table".
    virtual void SetUserValuesVisible(bool Visible) = 0;
    virtual bool UserValuesVisible() const = 0;
    virtual void SetLookupTableVisible(bool Visible) = 0;
    virtual bool LookupTableVisible() const = 0;
    // Fills the Lookup Table panel from the current field.
    virtual void LoadLookupTablePanel() = 0;
    // The multi-language property editor on property Id.
    virtual void ShowPropertyEditor(int Id) = 0;
    // The modal code editor; true on OK.
    virtual bool EditCode(TTagCodeEdit &Edit) = 0;
    // The extension manager in template mode (Caption "Custom Edit Tag" or "Custom View
    // Tag"): Settings in and out, Code of the chosen definition; true on OK.
    virtual bool EditTemplateDefinition(const QString &Caption, QString &Settings, QString &Code) = 0;
};

class TTagPanels : public QObject {
    Q_OBJECT
public:
    // The panels are built into the given sites (each gets a vertical layout when it
    // has none); the buttons go into the given tool bars.
    TTagPanels(TAppContext &Context, TCurrentObjects &Current, TTagPanelsHost &Host, QWidget *EditTagSite,
               QToolBar *EditTagBar, QWidget *ViewTagSite, QToolBar *ViewAsBar, QWidget *UserValuesSite,
               QToolBar *ValueBar, QObject *Parent = nullptr);

    TPropertyGrid *vgEditTag = nullptr;
    TPropertyGrid *vgViewTag = nullptr;
    QLabel *lbEditTagNA = nullptr;
    QTreeWidget *tlUserValues = nullptr;
    QToolBar *tbEditTag = nullptr;
    QToolBar *tbViewAs = nullptr;
    QToolBar *tbValue = nullptr;

    // The button of a bar ("EditTag" or "ViewAs") by caption (letter case ignored).
    QAction *TagButton(const QString &BarName, const QString &Caption) const;
    // The caption of the pressed button of the bar; empty when none is pressed.
    QString GetDownTagCaption(const QString &BarName) const;

    // Presses the button of Tag on its bar and sets the bar's enabling for the current
    // field; with Refresh the panels are rebuilt.
    void SelectTagButton(const QString &Tag, bool Refresh);
    // Both bars follow the current field's stored tags, then the panels are rebuilt.
    void RefreshTagPanels();
    // Rebuilds the Edit Tag and View Tag rows for the pressed buttons.
    void ReShowTab();
    // Refreshes the panels when the field the window shows is not the one they show
    // (another field, or a field shown or no longer shown).
    void FollowShownField();
    // Writes what is being typed into a User Values cell or into a row written only as
    // its editor closes ("Custom value"), as leaving it would: a save or a generation
    // can start while the editor is still open.
    void FlushEditors();
    // A click on a tag button.
    void EditTagBtnChange(QAction *Button);

    // The show routines of the tags.
    void TabTextShow();
    void TabPwdShow();
    void TabRadioShow();
    void TabCheckboxShow();
    void TabSelectShow();
    void TabTextAreaShow();
    void TabFileShow();
    void TabHiddenShow();
    void TabImageShow();
    void TabFmtTextShow();

    // Validation rows.
    void AddValidationNode(const QString &Tag);
    void TabValidateShow();
    void LoadValidationList();
    void ShowEditTagValidateRows(bool BuiltIn);
    // Report-field rows.
    void UpdateReportFieldEditTagRows();
    // View format rows.
    void ShowViewTagFormatRows(const QString &Format);

    // Row changes (also what the grids' signals run) and commits.
    void vgEditTagEditValueChanged(TPropRow *Row);
    void vgViewTagEditValueChanged(TPropRow *Row);
    void vgViewTagEdited(TPropRow *Row);
    void vgEditTagItemChanged(TPropRow *Row);
    void vgViewTagItemChanged(TPropRow *Row);
    void RowButtonClicked(TPropRow *Row, int Button);

    // Row buttons.
    void vgrEventsEditPropertiesButtonClick();
    void vgrOptionTemplateEditPropertiesButtonClick();
    void vgrEditTemplatePropertiesButtonClick(int Button);
    void vgrViewTemplateEditPropertiesButtonClick(int Button);
    // False (message shown) when the choice is refused.
    bool vgrFileNameFldEditPropertiesValidate(const QString &Value);

    // The field's client-side events code; empty when none.
    QString GetFieldEventsScript(const KXPField *Field) const;
    void ShowExpressionReminder(const QString &Value, int Id);

    // User Values.
    void LoadUserValues();
    void UpdateUserValues();
    void dxBarBtnAddClick();
    void dxBarBtnRemoveClick();
    void dxBarBtnUpClick();
    void dxBarDownClick();
    void dxBarBtnTranslateClick();

    // Fields-grid column lists.
    void FillSearchOperators(const KXPField *Field);
    // The Lookup Table panel's "Allow sort/search" and "Text input for search".
    void ApplyLookupAllowSort(const QString &Value);
    void ApplyLookupAllowSearch(const QString &Value);
    // The height the Edit Tag rows a user works through need in view: down to the
    // switch to a lookup table where the field uses one, else the first two rows.
    int EditRowsHeightNeeded() const;

private:
    void BuildEditGrid();
    void BuildViewGrid();
    void BuildUserValues(QWidget *Site);
    QToolBar *MakeBar(QWidget *Site, QToolBar *Bar, const QString &Name, const QString &Caption, const QStringList &Captions,
                      QActionGroup *&Group);
    KXPField *Field() const;
    KXPTable *Table() const;
    TPropRow *E(const char *Name) const;
    TPropRow *V(const char *Name) const;
    void ShowEditRows(const QStringList &Names);
    void HideAllRows(TPropertyGrid *Grid);
    void FillRow(TPropertyGrid *Grid, TPropRow *Row);
    void FillRows(TPropertyGrid *Grid, const QStringList &Names);
    void FillFieldList(TPropertyGrid *Grid, TPropRow *Row, int Kind);
    void PlaceEditCustomAttributes(const char *Under);
    void FocusFirstVisible(TPropertyGrid *Grid, TPropRow *Preferred);
    void ShowOptionSourcePanels(bool WithUserValues);
    void FinishEditShow(const QString &Tag, const char *FocusName);
    QString CurrentUserValueText(QTreeWidgetItem *Item, int Column) const;
    // Ends an open User Values cell editor, keeping what was typed.
    void CommitUserValueEditor();
    void SetUserValueRow(QTreeWidgetItem *Item, const QString &Value, const QString &Label);

    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    TTagPanelsHost &FHost;
    QActionGroup *FEditGroup = nullptr;
    QActionGroup *FViewGroup = nullptr;
    int FLoading = 0;   // rows being filled by code: changes are not written
    bool FLeaving = false;   // the field no longer in view takes what is being typed for it
};
