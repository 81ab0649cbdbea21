#pragma once
// The shared vertical property grid: one row per named value, a caption column and a
// value column, category rows that group rows below them, an editor per row chosen by
// its kind. Every panel that edits a list of named settings (the setting dialog, the
// table inspector, the tag panels, the lookup panel, the chart inspector, the theme
// grid, the extension grids, the login options) builds its rows here.
//
// Rows are owned by the model and addressed by a stable handle (TPropRow *) that stays
// valid until the row is removed. A null value (an invalid QVariant) shows as a blank
// cell. Every change made in an editor is posted to the row at once and announced
// with ValueChanged; values set by code (SetValue) are not announced.
#include <QAbstractItemModel>
#include <QColor>
#include <QIcon>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The editor of a row.
enum class TPropEditor {
    Text,       // single-line text
    Integer,    // single-line text that accepts only a whole number (or nothing)
    Float,      // single-line text that accepts only a decimal number (or nothing)
    Spin,       // integer spin box within Min..Max
    Check,      // check box; the value is CheckedValue / UncheckedValue (or null when AllowNull)
    Combo,      // fixed list: the value must be one of Items
    EditCombo,  // list with free text
    Button,     // text with one or two buttons at the right; a press is announced by ButtonClicked
    Memo,       // multi-line text (Enter and Tab are not taken into the text)
    Color,      // "#rrggbb" with a swatch and a button that opens the colour chooser
    Font,       // the installed font families
};

class TPropRow {
public:
    // Set when the row is added; read freely.
    QString Name;                 // the key callers find the row by (letter case ignored)
    QString Caption;
    QString Hint;                 // shown as the row's tooltip (and in a hint line); the caption when empty
    bool IsCategory = false;
    TPropEditor Editor = TPropEditor::Text;

    // Options of the editor; change them before the row is edited, or call
    // TPropertyGrid::RowChanged afterwards.
    QStringList Items;            // Combo, EditCombo
    std::optional<int> Min, Max;  // Spin, Integer
    QString CheckedValue = QStringLiteral("True");
    QString UncheckedValue = QStringLiteral("False");
    bool AllowNull = false;       // Check: a third, null state (shown part-checked)
    int ButtonCount = 1;          // Button: 1 or 2
    QStringList ButtonCaptions;   // Button: the captions ("..." when empty)
    bool TextReadOnly = false;    // Button, Color: the text itself cannot be typed into
    bool ColorNames = false;      // Color: the named colours in a drop-down beside the text
    bool AnyColorText = false;    // Color: any text is the value as typed ("teal", "rgba(...)"),
                                  // not only "#rgb" or "#rrggbb"
    QString NullText;             // shown for no value (e.g. "inherit", "Default")
    bool ListButton = false;      // Combo, Check: an editor button ("...") beside the list or
                                  // the box; a press is announced by ButtonClicked as button 0
    int DropDownRows = 8;         // Combo, EditCombo, Font
    int Height = 0;               // row height in pixels; 0 for the default (Memo: 75)
    bool DeleteClears = true;     // the Delete key clears the value; off for a row that
                                  // cannot be empty (it keeps its value)
    int Tag = 0;                  // free for the caller
    QVariant Data;                // free for the caller

    // State; change it through the grid so the view follows.
    bool ReadOnly() const { return FReadOnly; }
    bool Hidden() const { return FHidden; }
    bool Filtered() const { return FFiltered; }
    // Shown: neither hidden by the caller nor filtered out by the search.
    bool Visible() const { return !FHidden && !FFiltered; }
    const QVariant &Value() const { return FValue; }
    bool IsNull() const { return !FValue.isValid() || FValue.isNull(); }
    QString Text() const { return IsNull() ? QString() : FValue.toString(); }
    int ImageIndex() const { return FImageIndex; }
    bool Checked() const;         // Check: the value equals CheckedValue (letter case ignored)

    TPropRow *Parent() const { return FParent; }
    int ChildCount() const { return int(FChildren.size()); }
    TPropRow *Child(int Index) const { return FChildren.at(size_t(Index)).get(); }
    int Index() const;            // position under its parent
    int Level() const;            // 0 for a top-level row

private:
    friend class TPropertyGridModel;
    bool FReadOnly = false;
    bool FHidden = false;
    bool FFiltered = false;
    QVariant FValue;
    int FImageIndex = -1;
    TPropRow *FParent = nullptr;
    std::vector<std::unique_ptr<TPropRow>> FChildren;
};

// The model behind the grid: column 0 the caption (and the row's image), column 1 the
// value. Usable without a view.
class TPropertyGridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TPropertyGridModel(QObject *Parent = nullptr);
    ~TPropertyGridModel() override;

    enum { RowRole = Qt::UserRole + 1 };

    TPropRow *AddCategory(const QString &Name, const QString &Caption, TPropRow *Parent = nullptr);
    TPropRow *AddRow(const QString &Name, const QString &Caption, TPropEditor Editor, TPropRow *Parent = nullptr);
    // Inserts before position Index of Parent (appended when out of range).
    TPropRow *InsertRow(int Index, const QString &Name, const QString &Caption, TPropEditor Editor,
                        TPropRow *Parent = nullptr);
    void RemoveRow(TPropRow *Row);
    void RemoveChildren(TPropRow *Row);
    void Clear();
    // Moves Row under NewParent (nullptr: top level) before position Index (appended when out of range).
    void MoveRow(TPropRow *Row, TPropRow *NewParent, int Index);

    // The first row (depth first) whose name equals Name, letter case ignored; nullptr when none.
    TPropRow *FindRow(const QString &Name) const;
    TPropRow *FindRowByCaption(const QString &Caption) const;
    // Every row depth first, category rows included / editor rows only.
    QList<TPropRow *> AllRows() const;
    QList<TPropRow *> EditorRows() const;
    int TopLevelCount() const { return int(FRoot.FChildren.size()); }
    TPropRow *TopLevelRow(int Index) const { return FRoot.FChildren.at(size_t(Index)).get(); }

    // Value set by code: no ValueChanged.
    void SetValue(TPropRow *Row, const QVariant &Value);
    // Value set by an editor (or the Delete key): posted and announced.
    void PostValue(TPropRow *Row, const QVariant &Value);
    void SetReadOnly(TPropRow *Row, bool ReadOnly);
    void SetHidden(TPropRow *Row, bool Hidden);
    void SetCaption(TPropRow *Row, const QString &Caption);
    void SetImageIndex(TPropRow *Row, int Index);
    void RowChanged(TPropRow *Row);
    // Non-category rows are shown exactly when their caption contains the trimmed text
    // (letter case ignored); an empty text shows every row. Category rows always stay.
    void SetFilterText(const QString &Text);
    QString FilterText() const { return FFilterText; }

    void SetImages(const QList<QIcon> &Images) { FImages = Images; }
    const QList<QIcon> &Images() const { return FImages; }
    // The column captions, for grids that show their header.
    void SetHeaderCaptions(const QString &Caption, const QString &Value);

    TPropRow *RowOf(const QModelIndex &Index) const;
    QModelIndex IndexOf(const TPropRow *Row, int Column = 0) const;

    // The text a cell shows for a value (Check rows show none; the delegate draws the box).
    static QString DisplayText(const TPropRow &Row);
    // The named colours a Color row with ColorNames offers, in their order, and their values.
    static const QStringList &NamedColors();

    // QAbstractItemModel
    QModelIndex index(int Row, int Column, const QModelIndex &Parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &Child) const override;
    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

signals:
    void ValueChanged(TPropRow *Row);
    // A row was shown or hidden (by the caller or the search).
    void VisibilityChanged(TPropRow *Row);

private:
    void Store(TPropRow *Row, const QVariant &Value);
    TPropRow *Insert(TPropRow *Parent, int Index, std::unique_ptr<TPropRow> Row);
    void ApplyFilter(TPropRow *Row);
    TPropRow FRoot;
    QList<QIcon> FImages;
    QString FFilterText;
    QString FHeaders[2] = {QStringLiteral("Property"), QStringLiteral("Value")};
};

class TPropertyGrid;
class QKeyEvent;

// The grid's in-place editors, for any view that edits cells the way the grid does: a
// row describes the editor (its kind and options), the value goes in and out apart
// from it. Check rows have no editor (the view draws and toggles the box).
namespace PropEditors {
struct THooks {
    std::function<void(QWidget *Editor)> Post;              // the editor's value changed
    std::function<QColor(const QColor &Current)> ChooseColor; // Color rows' button; invalid: cancelled
    std::function<void(int Button)> ButtonClicked;          // Button rows' buttons, the list button
};
QWidget *Create(const TPropRow &Row, QWidget *Parent, const THooks &Hooks);
void SetValue(QWidget *Editor, const TPropRow &Row, const QVariant &Value);
// The editor's value (null for an empty one); false while it holds no whole value.
bool Value(QWidget *Editor, const TPropRow &Row, QVariant &Value);
// The tip shown when a colour cell is left with text that names no colour.
QString ColorHintText(const QString &Typed);
// Whether Key clears the value of Editor: a plain Delete in a list (not typed into)
// or a spin editor.
bool ClearsOnDelete(QWidget *Editor, const QKeyEvent *Key);
}

// Draws check boxes, colour swatches and the read-only look, and makes the editors.
class TPropertyGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TPropertyGridDelegate(TPropertyGrid *Grid);
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override;
    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override;
    void updateEditorGeometry(QWidget *Editor, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    bool editorEvent(QEvent *Event, QAbstractItemModel *Model, const QStyleOptionViewItem &Option,
                     const QModelIndex &Index) override;
    bool eventFilter(QObject *Object, QEvent *Event) override;
    // A closed editor goes once its own signals have returned (EditorKeeper).
    void destroyEditor(QWidget *Editor, const QModelIndex &Index) const override;

    // The editor button of a Check row with ListButton, within the value cell Cell.
    static QRect CheckButtonRect(const QRect &Cell);

private:
    void Post(QWidget *Editor) const;
    // What Editor holds is refused as its cell is left: the row takes back the
    // value it had when the cell was opened, and Tip says why below the cell.
    void RefuseLeft(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index, const TPropRow &Row,
                    const QString &Tip) const;
    TPropertyGrid *FGrid;
    mutable QVariant FValueAtOpen;   // the value of the row whose editor is open, as it was opened
    mutable bool FPosting = false;   // the editor's value is posted while it is typed, not left
    mutable bool FEditorPosted = false; // the open editor has changed its row's value
};

class TPropertyGrid : public QTreeView {
    Q_OBJECT
public:
    explicit TPropertyGrid(QWidget *Parent = nullptr);

    TPropertyGridModel *Model() const { return FModel; }

    // Building.
    TPropRow *AddCategory(const QString &Name, const QString &Caption, TPropRow *Parent = nullptr)
    { return FModel->AddCategory(Name, Caption, Parent); }
    TPropRow *AddRow(const QString &Name, const QString &Caption, TPropEditor Editor, TPropRow *Parent = nullptr)
    { return FModel->AddRow(Name, Caption, Editor, Parent); }
    TPropRow *InsertRow(int Index, const QString &Name, const QString &Caption, TPropEditor Editor,
                        TPropRow *Parent = nullptr)
    { return FModel->InsertRow(Index, Name, Caption, Editor, Parent); }
    void RemoveRow(TPropRow *Row);
    void RemoveChildren(TPropRow *Row);
    void ClearRows();
    void MoveRow(TPropRow *Row, TPropRow *NewParent, int Index);
    // Many changes at once: the view is redrawn once at the end (calls nest).
    void BeginUpdate();
    void EndUpdate();

    // Finding and reading.
    TPropRow *Row(const QString &Name) const { return FModel->FindRow(Name); }
    QList<TPropRow *> EditorRows() const { return FModel->EditorRows(); }
    QVariant Value(const QString &Name) const;
    QString Text(const QString &Name) const;

    // Changing at run time (values set here are not announced). A value set on the row
    // whose editor is open, other than by that editor's own handlers, closes the editor
    // without writing it: the row is being loaded for another object.
    void SetValue(TPropRow *Row, const QVariant &Value) { FModel->SetValue(Row, Value); }
    void SetReadOnly(TPropRow *Row, bool ReadOnly) { FModel->SetReadOnly(Row, ReadOnly); }
    void SetRowVisible(TPropRow *Row, bool Visible) { FModel->SetHidden(Row, !Visible); }
    void SetCaption(TPropRow *Row, const QString &Caption) { FModel->SetCaption(Row, Caption); }
    void SetImageIndex(TPropRow *Row, int Index) { FModel->SetImageIndex(Row, Index); }
    void SetItems(TPropRow *Row, const QStringList &Items);
    void RowChanged(TPropRow *Row) { FModel->RowChanged(Row); }
    void SetImages(const QList<QIcon> &Images) { FModel->SetImages(Images); }

    // Focus.
    TPropRow *FocusedRow() const;
    void FocusRow(TPropRow *Row);
    // Opens the editor of a row's value cell.
    void EditRow(TPropRow *Row);
    // Posts and closes the open editor, if any.
    void CloseEditor();
    // Closes the open editor, if any, without posting it: for rows about to show another
    // object, whose editor must not carry the old object's text or its value at opening.
    void DropEditor();
    bool IsEditing() const;
    // What the grid shows the settings of: a name that tells one object from every
    // other (empty for none). Every caller that loads the rows for an object tells
    // the grid first. Told of another subject than the one shown before, the grid
    // drops an editor left open on the rows of the one before (a text with buttons
    // stays open when the focus leaves it), whatever the values of the two: what was
    // typed there has been written as it was typed, and its Escape would give the
    // new object the other one's value. The same subject again leaves it open.
    void ShowSubject(const QString &Subject);
    // The subject the grid was last told of; empty before the first.
    QString Subject() const { return FSubject; }

    // Search: see TPropertyGridModel::SetFilterText.
    void SetFilterText(const QString &Text);

    // Width of the caption column (the rest goes to the values, at least MinValueWidth).
    void SetHeaderWidth(int Width);
    int HeaderWidth() const { return columnWidth(0); }
    void SetMinValueWidth(int Width) { FMinValueWidth = Width; }
    int MinValueWidth() const { return FMinValueWidth; }
    // The caption column's width that shows every row's caption whole (indent and
    // image included; category rows span both columns and do not count).
    int CaptionWidthNeeded() const;
    // The height the shown rows take from the first one down to and including Row;
    // 0 when Row does not show (hidden, filtered or inside a collapsed category).
    int RowsHeightThrough(const TPropRow *Row) const;
    // The height the first Count shown rows take (fewer when fewer show).
    int RowsHeight(int Count) const;
    // Widens (never narrows) the caption column to CaptionWidthNeeded.
    void FitCaptionColumn();
    // The value column's width that shows every row's value whole, and for a list row
    // every choice of its list as the cell shows it.
    int ValueWidthNeeded() const;
    // The grid's width that shows every caption whole beside a value of MinValueWidth.
    int WidthNeeded() const;

    // The colour chooser behind Color rows: given the current colour it returns the chosen
    // one, or an invalid colour when cancelled. Defaults to the desktop colour dialog.
    using TColorChooser = std::function<QColor(const QColor &Current, QWidget *Parent)>;
    void SetColorChooser(TColorChooser Chooser) { FColorChooser = std::move(Chooser); }
    QColor ChooseColor(const QColor &Current);

    // The editor widget of a row while it is open (tests and callers that tune it).
    QWidget *OpenEditor() const { return FOpenEditor; }

signals:
    // An editor changed a row's value (also the Delete key and a click on a check box).
    void ValueChanged(TPropRow *Row);
    // The button (0 or 1) of a Button row was pressed.
    void ButtonClicked(TPropRow *Row, int Button);
    // The row's image was clicked.
    void ImageClicked(TPropRow *Row);
    void FocusedRowChanged(TPropRow *Row);
    // The user closed an editor (Enter, Tab, Escape, the cell left; not the grid's own
    // closing when rows change): the row it edited. With Tab the focus has already gone
    // on to the next row.
    void EditorClosed(TPropRow *Row);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    bool focusNextPrevChild(bool Next) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void currentChanged(const QModelIndex &Current, const QModelIndex &Previous) override;
    void closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint) override;

private:
    friend class TPropertyGridDelegate;
    void SyncHidden(TPropRow *Row);
    void SyncAllHidden();
    TPropertyGridModel *FModel;
    TPropertyGridDelegate *FDelegate;
    int FUpdateCount = 0;
    int FMinValueWidth = 100;
    TColorChooser FColorChooser;
    QWidget *FOpenEditor = nullptr;
    TPropRow *FOpenEditorRow = nullptr;   // the row FOpenEditor edits
    QWidget *FClosedEditor = nullptr;     // the editor closeEditor closed last, and its row
    TPropRow *FClosedEditorRow = nullptr;
    QString FSubject;
};


// Edits the cells of another item view with the grid's editors: a column given a row
// description edits through that row's editor; other columns edit as the view does.
// Values are read from and written to the model's EditRole, an empty text standing
// for no value. Every change in an editor is written at once; the Delete key clears
// a list, font or spin cell. Colour columns show a swatch, and NullText for no value.
class TPropColumnDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TPropColumnDelegate(QObject *Parent = nullptr);
    ~TPropColumnDelegate() override;
    // The editor description of a column, made on first use.
    TPropRow *Column(int Column);
    const TPropRow *ColumnRow(int Column) const;
    void ClearColumns();
    // The colour chooser of Color columns; the desktop colour dialog when unset.
    TPropertyGrid::TColorChooser ColorChooser;

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override;
    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override;
    void updateEditorGeometry(QWidget *Editor, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    bool eventFilter(QObject *Object, QEvent *Event) override;
    void destroyEditor(QWidget *Editor, const QModelIndex &Index) const override;

private:
    std::vector<std::unique_ptr<TPropRow>> FColumns;
};
