/*
 * Edits a project's captions in several languages, with a list of properties on the left and a
 * grid on the right that has a column for each chosen language file. A property's id, 1 to 19,
 * decides which rows are built and which phrases of the project's KXPLanguage they stand for.
 * Choosing another property saves the one shown, has a Fill method build FPendingRows, hands them
 * to FModel and keeps the model's edits in FOld. SaveProperty compares against FOld, asks, and
 * writes to the language store. Reset and import change that store directly and then reload the
 * grid.
 */
#include "designer/Captions.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "core/WaitCursor.h"
#include "designer/TableOptions.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "widgets/FormPlacement.h"
#include "widgets/ImageList.h"
#include "widgets/RowTabTree.h"
#include <QAction>
#include <QComboBox>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QItemSelectionModel>
#include <QVBoxLayout>
#include <functional>

namespace {

// The text of the Find box, kept for the whole run of the program.
QString GFindText;

// Each entry of the property list carries its property id under this role. The entries stand in
// ListOrder, not in id order, so the id must be read from here and not from the entry's position.
constexpr int RoleId = Qt::UserRole;

struct TPropertyDef {
    const char *Property;
    const char *Display;
    const char *FirstColumn;
};

// The id of a property is its index here plus one: id 6 is Defs[5], "FldTagValue". The ids are
// written as plain numbers all over this code, so an entry inserted in the middle would shift the
// meaning of those after it. A new entry belongs at the end, together with Count, ListOrder and
// the id tests below.
const TPropertyDef Defs[CaptionProperties::Count] = {
    {"TblCaption", "Table Captions", "Table"},
    {"FldCaption", "Field Captions", "Table/Field"},
    {"FldTitle", "Field Edit Tag Title", "Table/Field"},
    {"FldErrMsg", "Field Error Message", "Table/Field"},
    {"FldAlt", "Field Image Tag Alt", "Table/Field"},
    {"FldTagValue", "Field User Values", "Table/Field"},
    {"BodyTitle", "Site Title", "Property"},
    {"FooterText", "Site Footer Text", "Property"},
    {"MenuText", "Menu Text", "Menu"},
    {"ChartCaption", "Chart Caption", "Chart"},
    {"ChartXAxisName", "Chart X Axis Title", "Chart"},
    {"ChartYAxisName", "Chart Y Axis Title", "Chart"},
    {"ChartPYAxisName", "Chart Primary Y Axis Title", "Chart"},
    {"ChartSYAxisName", "Chart Secondary Y Axis Title", "Chart"},
    {"TblPageCaption", "Table Page Names", "Table/Field"},
    {"FldTagLnkDisplay", "Field Display Field #1", "Table/Field"},
    {"FldTagLnkDisp2", "Field Display Field #2", "Table/Field"},
    {"FldTagLnkDisp3", "Field Display Field #3", "Table/Field"},
    {"FldTagLnkDisp4", "Field Display Field #4", "Table/Field"},
};

// The user values of property 6 are read from "FldTagValue" but translated one by one under this
// prefix and a number, as in "FldTagCaption2". For pages the prefix equals the name of property
// 15, and the page number is appended.
const QString UserValuePrefix = QStringLiteral("FldTagCaption");
const QString PagePrefix = QStringLiteral("TblPageCaption");

bool Valid(int Id) { return Id >= 1 && Id <= CaptionProperties::Count; }
// The id ranges pick both the way rows are filled and the store method that saves them. Id 15 is
// left out although its first column is headed "Table/Field", because page names are table
// phrases. The combo ids 16 to 19 are field ids too.
bool IsFieldId(int Id) { return (Id >= 2 && Id <= 6) || (Id >= 16 && Id <= 19); }
bool IsChartId(int Id) { return Id >= 10 && Id <= 14; }
bool IsComboId(int Id) { return Id >= 16 && Id <= 19; }

// A comma list with double quotes as quote character and the comma as its only
// separator: a quoted item has its doubled quotes made single, a trailing comma gives
// an empty last item.
QStringList SplitCommaPair(const QString &Text)
{
    // For example, the text "a,b" without its quotes gives the items a and b, and an empty text
    // gives no item at all rather than one empty item. ParseUserValues relies on the number of
    // items to tell a usable pair from other text.
    QStringList items;
    int i = 0;
    const int n = int(Text.size());
    while (i < n) {
        QString item;
        if (Text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (Text.at(i) == QLatin1Char('"')) {
                    // A doubled quote inside a quoted item stands for one quote character and does
                    // not end the item. A single one does, and the position then moves past it to
                    // the separator.
                    if (i + 1 < n && Text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += Text.at(i++);
            }
        } else {
            const int start = i;
            while (i < n && Text.at(i) != QLatin1Char(','))
                ++i;
            item = Text.mid(start, i - start);
        }
        items << item;
        // Text that follows a closing quote without a comma is not dropped: it starts an item of
        // its own in the next round. Such a piece usually ends up with more than two items, which
        // ParseUserValues then skips.
        if (i < n && Text.at(i) == QLatin1Char(',')) {
            ++i;
            // A comma at the very end leaves the loop nothing to read, so the empty last item is
            // added here. Without it "a," would count as one item and not as a pair with an empty
            // label.
            if (i == n)
                items << QString();
        }
    }
    return items;
}

int ObjectImage(const KXPTable &Table)
{
    switch (Table.Kind()) {
    case KXPTableKind::View: return Images::View;
    case KXPTableKind::CustomView: return Images::CustomView;
    case KXPTableKind::LinkTable: return Images::LinkTable;
    case KXPTableKind::Report: {
        // The report type is compared without regard to case. An empty or unknown type falls
        // through to the summary report's image.
        const QString type = Table.TblReportType();
        if (type.compare(QLatin1String("crosstab"), Qt::CaseInsensitive) == 0)
            return Images::CrosstabReport;
        if (type.compare(QLatin1String("dashboard"), Qt::CaseInsensitive) == 0)
            return Images::Dashboard;
        if (type.compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0)
            return Images::CustomFile;
        return Images::SummaryReport;
    }
    default: return Images::Table;
    }
}

// Which of the store's phrases the cells of a property are.
TCaptionPhrases PhrasesOf(int Id)
{
    // These groups must stay in step with the branches at the end of SaveProperty: the model is
    // told here which phrases to show, and the save writes to the kind chosen there. Ids 7 and 8
    // remain for the last line.
    if (Id == 1 || Id == 15)
        return TCaptionPhrases::Table;
    if (IsFieldId(Id))
        return TCaptionPhrases::Field;
    if (IsChartId(Id))
        return TCaptionPhrases::Chart;
    if (Id == 9)
        return TCaptionPhrases::Menu;
    return TCaptionPhrases::Project;
}

} // namespace

// ---- the property table and the window-free rules ------------------------------------

namespace CaptionProperties {

// The Valid test keeps the index inside Defs. An id of 0, which SelectedId gives when no entry is
// current, yields an empty text in these three functions.
QString PropertyName(int Id) { return Valid(Id) ? QString::fromLatin1(Defs[Id - 1].Property) : QString(); }
QString DisplayName(int Id) { return Valid(Id) ? QString::fromLatin1(Defs[Id - 1].Display) : QString(); }
QString FirstColumn(int Id) { return Valid(Id) ? QString::fromLatin1(Defs[Id - 1].FirstColumn) : QString(); }

int IdOfDisplayName(const QString &Text)
{
    for (int id = 1; id <= Count; ++id)
        if (DisplayName(id).compare(Text, Qt::CaseInsensitive) == 0)
            return id;
    // Zero is no property id, so callers can pass the result on: Valid refuses it, and
    // LoadProperty and SaveProperty then do nothing.
    return 0;
}

const QList<int> &ListOrder()
{
    // The order in which the list shows the ids, with the table properties first and the site's
    // own last. An id missing here would have no entry in the list and could not be chosen.
    static const QList<int> order = {1, 15, 2, 3, 4, 5, 6, 16, 17, 18, 19, 10, 11, 12, 13, 14, 9, 7, 8};
    return order;
}

// Reads pairs of value and label separated by "|". "Y,Yes|N,No" gives value Y with label Yes at
// position 1 and N with No at position 2. The position becomes the number in the phrase name, so
// the second label is translated as "FldTagCaption2".
QList<TCaptionUserValue> ParseUserValues(const QString &Text)
{
    QString text = Text;
    // The three replacements first bring all line ends to a single "\n" and then to "\r\n".
    // Turning "\n" into "\r\n" straight away would make "\r\r\n" of a line end that was complete
    // already.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    text = text.trimmed();
    QList<TCaptionUserValue> values;
    int position = 0;
    // The text is cut at "|" before quotes are looked at, so quotes protect a comma inside a value
    // but not a "|". Empty pieces are dropped without using up a number: "1,One||2,Two" gives
    // positions 1 and 2.
    for (const QString &piece : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        ++position;
        const QStringList parts = SplitCommaPair(piece);
        // A piece that is no pair is skipped but has already been counted: "1,One|x|3,Three" gives
        // positions 1 and 3. Counting only the good pairs would attach the later translations to
        // other numbers.
        if (parts.size() != 2)
            continue;
        QString value = parts.at(0);
        // SplitCommaPair has taken off one layer of quotes, and this removes a second one. The
        // value """Y""" first becomes "Y" with its quotes and then plain Y. The size test keeps a
        // value that is one lone quote from being taken as a quoted text.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        values.append({position, value, parts.at(1)});
    }
    return values;
}

int HighestNumbered(const KXPLanguage &Language, KXPPhraseKind Kind, const QString &Prefix)
{
    // With phrases numbered 1 and 4 under the prefix the result is 4, and with none it is 0, so a
    // loop from 1 to the result does not run. What follows the prefix must be a number as a whole;
    // the bare prefix or one with letters behind it is passed over.
    int highest = 0;
    for (const KXPPhrase &p : Language.Phrases()) {
        if (p.Kind != Kind || !p.Property.startsWith(Prefix, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int n = p.Property.mid(Prefix.size()).toInt(&ok);
        if (ok && n > highest)
            highest = n;
    }
    return highest;
}

QString ChartDefault(const KXPChart &Chart, const QString &Property)
{
    const auto is = [&](const char *Name) { return Property.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; };
    if (is("ChartCaption"))
        return Chart.Caption();
    if (is("ChartXAxisName"))
        return Chart.XAxisCaption();
    // The Y axis titles: "primary|secondary" on charts with two value axes.
    const QStringList y = Chart.YAxisCaption().split(QLatin1Char('|'));
    // With a caption of "Sales|Quantity" the plain and the primary title are Sales and the
    // secondary one is Quantity. A caption without "|" has no second part, and value(1) then gives
    // an empty text instead of reading past the list.
    if (is("ChartYAxisName") || is("ChartPYAxisName"))
        return y.value(0);
    if (is("ChartSYAxisName"))
        return y.value(1);
    const QVariant v = Chart.GetPropertyValue(Property);
    return v.isValid() ? v.toString() : QString();
}

QString ProjectDefault(const KXP &App, const QString &Property)
{
    if (Property.compare(QLatin1String("BodyTitle"), Qt::CaseInsensitive) == 0) {
        const QString own = App.GetSetting(Property).toString();
        // The site title falls back to the "HTMLTitle" setting when it has no text of its own.
        // Other project properties are taken as they are, even when empty.
        return own.isEmpty() ? App.GetSetting(QStringLiteral("HTMLTitle")).toString() : own;
    }
    return App.GetSetting(Property).toString();
}

QString ForceXmlExtension(const QString &FileName)
{
    const int slash = int(FileName.lastIndexOf(QLatin1Char('/')));
    const int dot = int(FileName.lastIndexOf(QLatin1Char('.')));
    // A dot counts as the start of an extension only behind the last slash. "out/texts.txt"
    // becomes "out/texts.xml", while "v1.2/texts" keeps its folder name whole and becomes
    // "v1.2/texts.xml".
    const QString stem = dot > slash ? FileName.left(dot) : FileName;
    return stem + QStringLiteral(".xml");
}

} // namespace CaptionProperties

using namespace CaptionProperties;

// ---- the grid's editors -------------------------------------------------------------

class TCaptionsDelegate : public QStyledItemDelegate {
public:
    explicit TCaptionsDelegate(TfrmCaptions *Form) : QStyledItemDelegate(Form), FForm(Form) {}
    // Set by LoadProperty for the property about to be shown, so that the cells of ids 16 to 19
    // open a combo box and the others the standard editor.
    bool Combo = false;
    // The editor now open, which PostEdit needs in order to finish it. It is mutable because
    // createEditor is const, and a QPointer so that it turns null when the view deletes the
    // widget.
    mutable QPointer<QWidget> Editor;

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        // Column 0 holds the row's name and gets no editor. The other columns are the languages,
        // and their cells open one only where the model marks them as editable.
        if (Index.column() < 1 || !(Index.flags() & Qt::ItemIsEditable))
            return nullptr;
        QWidget *w = nullptr;
        if (Combo) {
            auto *box = new QComboBox(Parent);
            // The box accepts typed text as well as the listed names, since the list is empty when
            // the focused field has no linked table. For the same reason setEditorData sets the
            // text and not an index: an editable box shows a stored text that is not in its list.
            box->setEditable(true);
            box->addItems(FForm->ComboItems());
            w = box;
        } else {
            w = QStyledItemDelegate::createEditor(Parent, Option, Index);
        }
        Editor = w;
        return w;
    }
    void setEditorData(QWidget *W, const QModelIndex &Index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(W))
            box->setCurrentText(Index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(W, Index);
    }
    void setModelData(QWidget *W, QAbstractItemModel *Model, const QModelIndex &Index) const override
    {
        if (auto *box = qobject_cast<QComboBox *>(W))
            Model->setData(Index, box->currentText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(W, Model, Index);
    }

private:
    TfrmCaptions *FForm;
};

// A selected entry of the property list that has translations keeps the window's text
// colour, so its bold face reads as "translated" on the highlight too.
class TPropertyListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        // The base call comes first because it copies the item's font and palette into the option.
        // The bold flag tested next is the one RefreshBold put on the entry.
        QStyledItemDelegate::initStyleOption(Option, Index);
        if (Option->font.bold() && (Option->state & QStyle::State_Selected)) {
            Option->palette.setColor(QPalette::Highlight, Option->palette.color(QPalette::Midlight));
            Option->palette.setColor(QPalette::HighlightedText, Option->palette.color(QPalette::WindowText));
        }
    }
};

// ---- the editor ---------------------------------------------------------------------

TfrmCaptions::TfrmCaptions(TAppContext &Context, TCurrentObjects &Current, TCaptionsHost &Host, QWidget *Parent)
    : QDialog(Parent), FContext(Context), FCurrent(Current), FHost(Host)
{
    setObjectName(QStringLiteral("frmCaptions"));
    setWindowTitle(QStringLiteral("Unicode Property Editor"));
    setMinimumSize(763, 484);
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    Toolbar = new QToolBar(this);
    Toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    miFullExpand = Toolbar->addAction(QStringLiteral("Expand all"));
    miFullCollapse = Toolbar->addAction(QStringLiteral("Collapse all"));
    Toolbar->addSeparator();
    Toolbar->addWidget(new QLabel(QStringLiteral("Find "), Toolbar));
    miFind = new QLineEdit(Toolbar);
    miFind->setObjectName(QStringLiteral("miFind"));
    miFind->setFixedWidth(150);
    miFind->setClearButtonEnabled(true);
    Toolbar->addWidget(miFind);
    miPrev = Toolbar->addAction(QStringLiteral("Previous"));
    miNext = Toolbar->addAction(QStringLiteral("Next"));
    Toolbar->addSeparator();
    miReset = Toolbar->addAction(QStringLiteral("Reset"));
    miExport = Toolbar->addAction(QStringLiteral("Export"));
    miImport = Toolbar->addAction(QStringLiteral("Import"));
    layout->addWidget(Toolbar);

    auto *split = new QSplitter(Qt::Horizontal, this);
    tvProperty = new QTreeWidget(split);
    tvProperty->setObjectName(QStringLiteral("tvProperty"));
    tvProperty->setHeaderHidden(true);
    tvProperty->setRootIsDecorated(false);
    tvProperty->setColumnCount(1);
    tvProperty->setItemDelegate(new TPropertyListDelegate(tvProperty));
    // Tab goes along an object's or field's row through its language cells.
    Grid = new TRowTabView(split);
    FModel = new TCaptionsModel(Grid);
    Grid->setModel(FModel);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setSortingEnabled(false);
    Grid->setAlternatingRowColors(true);
    Grid->setUniformRowHeights(true);
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    Grid->header()->setSectionsMovable(false);
    // A column is as wide as the texts of the rows in view: measuring every row of a
    // large project would cost more than loading it.
    Grid->header()->setResizeContentsPrecision(0);
    FDelegate = new TCaptionsDelegate(this);
    Grid->setItemDelegate(FDelegate);
    // Tab closes one editor after the view has opened the next: only the closing one is forgotten.
    connect(FDelegate, &QAbstractItemDelegate::closeEditor, this, [this](QWidget *Closed) {
        if (FDelegate->Editor == Closed)
            FDelegate->Editor = nullptr;
    });
    split->addWidget(tvProperty);
    split->addWidget(Grid);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({210, 540});
    layout->addWidget(split, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(miFullExpand, &QAction::triggered, this, [this] { miFullExpandClick(); });
    connect(miFullCollapse, &QAction::triggered, this, [this] { miFullCollapseClick(); });
    connect(miPrev, &QAction::triggered, this, [this] { miPrevClick(); });
    connect(miNext, &QAction::triggered, this, [this] { miNextClick(); });
    connect(miReset, &QAction::triggered, this, [this] { miResetClick(); });
    connect(miExport, &QAction::triggered, this, [this] { miExportClick(); });
    connect(miImport, &QAction::triggered, this, [this] { miImportClick(); });
    // textEdited is sent for typing only. The setText calls here and in the editingFinished
    // handler therefore start no search and do not move the focused row.
    connect(miFind, &QLineEdit::textEdited, this, [this](const QString &Text) { miFindChange(Text); });
    // Leaving the box shows the stored text again.
    connect(miFind, &QLineEdit::editingFinished, this, [this] { miFind->setText(GFindText); });
    miFind->setText(GFindText);
    miPrev->setEnabled(!GFindText.isEmpty());
    miNext->setEnabled(!GFindText.isEmpty());

    // The languages: every installed file, the project's own read for id and description.
    // A chosen file that cannot be read is left out. So is one that names no language
    // id: the translations are kept by that id, and what was typed in its column would
    // be stored nowhere. The user is told which file lacks it.
    SL1 = FHost.GetLanguageFiles();
    const QString folder = FContext.AppFolder + QStringLiteral("languages/");
    QStringList withoutId;
    // SL2 gets the usable languages in the order of the installed files, and LoadProperty makes
    // the grid's columns from it. Column 1 is SL2's first entry, since column 0 is taken by the
    // names.
    for (const TLangProp &file : SL1) {
        if (!file.Selected)
            continue;
        IXMLQvlanguageType language;
        QString error;
        if (!LoadQvlanguage(folder + file.XmlFile, language, error))
            continue;
        if (language.Id().trimmed().isEmpty()) {
            withoutId << file.XmlFile;
            continue;
        }
        TLangProp p = file;
        p.Id = language.Id();
        // The description becomes the column's heading. When it is empty the language's name is
        // used, and when that is empty too the file name, so the column still has a heading.
        p.Desc = language.Desc();
        if (p.Desc.isEmpty())
            p.Desc = language.Name().isEmpty() ? file.XmlFile : language.Name();
        SL2.append(p);
    }

    for (int id : ListOrder()) {
        auto *item = new QTreeWidgetItem(tvProperty, {DisplayName(id)});
        item->setData(0, RoleId, id);
    }
    RefreshBold();
    connect(tvProperty, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *Current, QTreeWidgetItem *Previous) { tvPropertyChange(Current, Previous); });
    // The selection model is asked for only now because setModel gives the view a new one. A
    // connection made before that call would listen to an object the grid no longer uses.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &Row) { GridFocusedNodeChanged(Row); });

    // The size 900 by 560 applies only when no stored placement could be loaded. done() stores the
    // placement each time the dialog ends.
    if (!LoadFormPlacement(this, PlacementKeys::CaptionEditor, FContext.Settings()))
        resize(900, 560);
    if (!withoutId.isEmpty())
        FContext.Dialogs().MessageDlg(
            QStringLiteral("These language files have no language id (attribute \"id\" of \"qv-language\"), so their "
                           "captions cannot be edited here:\n")
                + withoutId.join(QLatin1Char('\n')),
            TMsgDlgType::mtWarning, mbOK);
}

TfrmCaptions::~TfrmCaptions() = default;

bool TfrmCaptions::Execute()
{
    // The result of exec() is ignored and the return value is the same however the dialog is
    // closed. Changes reach the language store through SaveProperty, not through an accepted
    // dialog.
    exec();
    return false;
}

void TfrmCaptions::keyPressEvent(QKeyEvent *Event)
{
    // Enter in the find box, the property list or the grid is no click on "Close": the
    // editor stays open. A focused button still takes its Enter.
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && !qobject_cast<QPushButton *>(focusWidget())) {
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TfrmCaptions::done(int Result)
{
    // The Close button and Esc both arrive here by way of reject(), so this is where the last
    // shown property gets saved. The question offers only Yes and No, and either answer lets the
    // dialog close.
    SaveProperty(FLoaded);
    SaveFormPlacement(this, PlacementKeys::CaptionEditor, FContext.Settings());
    QDialog::done(Result);
}

KXP *TfrmCaptions::Lib() const
{
    // Null when there is no generator application or no project open in it. The callers test for
    // that on each use and do not keep the pointer in a field.
    KXP *app = FContext.GeneratorApp.get();
    return app && app->ProjectOpen() ? app : nullptr;
}

KXPLanguage *TfrmCaptions::Language() const
{
    KXP *app = Lib();
    return app && app->Project() ? app->Project()->Language() : nullptr;
}

bool TfrmCaptions::HasDatabase() const
{
    // True implies that Lib() and its Database() are not null. FillObjects and
    // GridFocusedNodeChanged use both without a further test once this has passed.
    KXP *app = Lib();
    return app && app->DatabaseCount() > 0 && app->Database();
}

int TfrmCaptions::SelectedId() const
{
    const QTreeWidgetItem *item = tvProperty->currentItem();
    return item ? item->data(0, RoleId).toInt() : 0;
}

bool TfrmCaptions::SelectProperty(const QString &Text)
{
    for (int i = 0; i < tvProperty->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tvProperty->topLevelItem(i);
        if (item->text(0).compare(Text, Qt::CaseInsensitive) == 0) {
            // Making the entry current sends currentItemChanged, which saves the old property and
            // loads the new one. An entry that is current already sends nothing, so the grid is
            // not reloaded then.
            tvProperty->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

void TfrmCaptions::tvPropertyChange(QTreeWidgetItem *Current, QTreeWidgetItem *Previous)
{
    // Saving must come first: LoadProperty replaces the rows and takes a new FOld, after which the
    // edits of the previous property could no longer be found.
    if (Previous)
        SaveProperty(Previous->data(0, RoleId).toInt());
    if (Current)
        LoadProperty(Current->data(0, RoleId).toInt());
}

bool TfrmCaptions::IsPropertyBold(int AId) const
{
    for (int i = 0; i < tvProperty->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tvProperty->topLevelItem(i);
        if (item->data(0, RoleId).toInt() == AId)
            return item->font(0).bold();
    }
    return false;
}

void TfrmCaptions::RefreshBold()
{
    // Without a database the language stays null and the entries all lose their bold face, those
    // of the site and the menu included.
    const KXPLanguage *lang = HasDatabase() ? Language() : nullptr;
    for (int i = 0; i < tvProperty->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tvProperty->topLevelItem(i);
        const int id = item->data(0, RoleId).toInt();
        const QString prop = PropertyName(id);
        bool bold = false;
        if (lang) {
            // Id 6 has to be tested before IsFieldId, which is true for it as well and would look
            // under "FldTagValue" instead of the numbered name. For user values and page names the
            // phrase with number 1 is the one looked up.
            if (id == 1)
                bold = lang->HasTablePhrases(prop);
            else if (id == 6)
                bold = lang->HasFieldPhrases(UserValuePrefix + QLatin1Char('1'));
            else if (IsFieldId(id))
                bold = lang->HasFieldPhrases(prop);
            else if (id == 7 || id == 8)
                bold = lang->HasProjectPhrases(prop);
            else if (id == 9)
                bold = lang->HasMenuPhrases(prop);
            else if (IsChartId(id))
                bold = lang->HasChartPhrases(prop);
            else if (id == 15)
                bold = lang->HasTablePhrases(PagePrefix + QLatin1Char('1'));
        }
        QFont f = item->font(0);
        f.setBold(bold);
        item->setFont(0, f);
    }
}

TCellList TfrmCaptions::CellList(const QModelIndex &Row)
{
    // The cells hang on column 0 of a row, so an index from any of its columns can be passed.
    return Row.siblingAtColumn(0).data(TCaptionsModel::CellsRole).value<TCellList>();
}

void TfrmCaptions::PostEdit()
{
    // Makes a text still being typed part of the model, as if the user had left the cell. The
    // commit has to go before the close, since the view takes the text from the editor widget.
    // Whoever reads the model's edits or replaces its rows must call this first.
    if (QWidget *editor = FDelegate->Editor) {
        emit FDelegate->commitData(editor);
        emit FDelegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        FDelegate->Editor = nullptr;
    }
}

QList<const TCaptionRow *> TfrmCaptions::AllRows() const
{
    // The pointers lead into the model's own rows and must not be kept across LoadProperty, which
    // replaces them. Next, Previous and Find each fetch a fresh list; an index from one fits the
    // other because nothing changes the rows in between.
    QList<const TCaptionRow *> rows;
    FModel->ForEachRow([&rows](const TCaptionRow &Row) { rows << &Row; });
    return rows;
}

TCaptionRow &TfrmCaptions::AddRow(TCaptionRow *Parent, const QString &Text, int Image)
{
    // Top rows collect in FPendingRows, others in their parent. The returned reference holds only
    // until the next row is added to the same list, since a growing vector moves its elements.
    // Adding children to a row leaves the row itself in place, so the Fill methods finish an
    // object with its children before they add the next object.
    std::vector<TCaptionRow> &rows = Parent ? Parent->Children : FPendingRows;
    TCaptionRow &row = rows.emplace_back();
    row.Name = Text;
    row.Image = Image;
    return row;
}

void TfrmCaptions::LoadProperty(int AId)
{
    // An invalid id leaves the grid as it is. Otherwise the rows are rebuilt from the store
    // without a question about unsaved edits, so a caller that wants them kept calls SaveProperty
    // first.
    if (!Valid(AId))
        return;
    // An editor left open would belong to a row that SetRows is about to discard. The combo names
    // are emptied as well, as they are those of the previously focused field.
    PostEdit();
    FComboItems.clear();
    FDelegate->Combo = IsComboId(AId);
    QStringList headers{FirstColumn(AId)};
    QStringList langIds;
    for (const TLangProp &l : SL2) {
        headers << l.Desc;
        langIds << l.Id;
    }

    TWaitCursor wait;
    TBookmarkGuard bookmark(FCurrent);
    FPendingRows.clear();
    if (AId == 7 || AId == 8)
        FillProject(AId);
    else if (AId == 9)
        FillMenu();
    else
        FillObjects(AId);
    // The model takes over the row vector instead of copying it. A moved vector's content is not
    // specified, hence the clear() behind it.
    FModel->SetRows(headers, langIds, PhrasesOf(AId), PropertyName(AId), Language(), std::move(FPendingRows));
    FPendingRows.clear();
    FLoaded = AId;
    setWindowTitle(QStringLiteral("Multi-Language Property Editor (") + DisplayName(AId) + QLatin1Char(')'));
    ExpandAll();
    FitColumns();
    // The state that SaveProperty compares with. It has to be taken after SetRows, so that only
    // what is typed from here on counts as a change.
    FOld = FModel->Edits();
}

void TfrmCaptions::ExpandAll()
{
    // The rows know their children: only those that have some are visited by the view.
    // Depth 0 of the root puts the view's layout off until it is next needed, so each
    // expand below only records its row.
    Grid->expandRecursively(QModelIndex(), 0);
    const std::function<void(const std::vector<TCaptionRow> &)> expand = [&](const std::vector<TCaptionRow> &Rows) {
        for (const TCaptionRow &row : Rows)
            if (!row.Children.empty()) {
                Grid->expand(FModel->IndexOf(&row));
                expand(row.Children);
            }
    };
    expand(FModel->TopRows());
}

void TfrmCaptions::FitColumns()
{
    // Before the editor is first shown its grid has no size of its own yet.
    if (!isVisible() && layout())
        layout()->activate();
    for (int c = 0; c < FModel->columnCount(); ++c) {
        Grid->resizeColumnToContents(c);
        // The measured width gets 16 pixels of air and a lower limit. A name column measured at
        // 150 comes to 166 and is raised to 180, while a language column measured at 130 becomes
        // 146.
        Grid->setColumnWidth(c, qMax(Grid->columnWidth(c) + 16, c == 0 ? 180 : 140));
    }
}

namespace {
// Gives a row its cells: the object, field or chart and the property, and the text of
// a language without a translation.
void SetCells(TCaptionRow &Row, const QString &Table, const QString &Field, const QString &PropId, const QString &Default)
{
    // SaveProperty passes over rows without this flag. An object row that only groups its fields,
    // charts or pages stays without it.
    Row.HasCells = true;
    Row.Table = Table;
    Row.Field = Field;
    Row.PropId = PropId;
    Row.Default = Default;
}
} // namespace

void TfrmCaptions::FillObjects(int AId)
{
    KXP *app = Lib();
    KXPLanguage *lang = Language();
    if (!HasDatabase() || !lang)
        return;
    const QString prop = PropertyName(AId);
    KXPDatabase *db = app->Database();
    // The tables are gone through once per kind, which groups the rows by kind and keeps the
    // database's order within each group. Tables that are not loaded are left out.
    for (KXPTableKind kind : {KXPTableKind::Table, KXPTableKind::View, KXPTableKind::CustomView, KXPTableKind::Report,
                              KXPTableKind::LinkTable}) {
        for (int i = 1; i <= db->TableCount(); ++i) {
            KXPTable *t = db->TableAt(i);
            if (!t || t->Kind() != kind || !t->TblLoaded())
                continue;
            if (AId == 15 && !IsMultiPage(t))
                continue;
            if (IsChartId(AId) && t->Charts()->Count() < 1)
                continue;
            const QString table = t->TblName();
            TCaptionRow &objectRow = AddRow(nullptr, table, ObjectImage(*t));
            if (AId == 1) {
                SetCells(objectRow, table, QString(), prop, t->GetPropertyValue(prop).toString());
            } else if (IsFieldId(AId)) {
                const int count = t->Fields()->Count();
                objectRow.Children.reserve(size_t(count));
                for (int f = 1; f <= count; ++f) {
                    const KXPField *field = t->Fields()->ItemAt(f);
                    if (!field)
                        break;
                    if (AId == 6) {
                        // A field without user values gets no row here, but its table's row has
                        // been added by then and stays even if it ends up without children.
                        if (field->FldTagValue().isEmpty())
                            continue;
                        const QString name = field->FldName();
                        TCaptionRow &fieldRow = AddRow(&objectRow, name, Images::Field);
                        // For the values "Y,Yes|N,No" this adds the rows Y and N under the field.
                        // They hold the properties FldTagCaption1 and FldTagCaption2, with Yes and
                        // No shown for languages without a translation. The row must keep the
                        // parsed position: a count of the rows would differ as soon as a piece is
                        // skipped.
                        for (const TCaptionUserValue &v : ParseUserValues(field->FldTagValue()))
                            SetCells(AddRow(&fieldRow, v.Value, -1), table, name, UserValuePrefix + QString::number(v.Position),
                                     v.Label);
                        continue;
                    }
                    // The field's name, object, property and own text are read when its
                    // row is shown.
                    TCaptionRow &fieldRow = AddRow(&objectRow, QString(), Images::Field);
                    fieldRow.HasCells = true;
                    // Only the address of the field is stored, so the field object has to exist
                    // for as long as the grid shows this row.
                    fieldRow.DefaultField = field;
                }
            } else if (IsChartId(AId)) {
                for (int k = 1; k <= t->Charts()->Count(); ++k) {
                    const KXPChart *chart = t->Charts()->ItemAt(k);
                    if (!chart)
                        break;
                    const QString name = chart->Name();
                    // The chart's name goes into the Field member, and SaveProperty hands it on as
                    // the chart's name to SetChartPhrase.
                    SetCells(AddRow(&objectRow, name, Images::Dashboard), table, name, prop, ChartDefault(*chart, prop));
                }
            } else if (AId == 15) {
                const int pages = GetPageCount(t);
                for (int p = 1; p <= pages; ++p) {
                    const QString pageName = QStringLiteral("Page ") + QString::number(p);
                    const QString id = PagePrefix + QString::number(p);
                    QString def = t->GetPropertyValue(id).toString();
                    // A page without a name of its own shows "Page 2" or the like, the same text
                    // as in the first column.
                    if (def.isEmpty())
                        def = pageName;
                    SetCells(AddRow(&objectRow, pageName, Images::CustomFile), table, QString(), id, def);
                }
            }
        }
    }
}

void TfrmCaptions::FillMenu()
{
    KXP *app = Lib();
    KXPLanguage *lang = Language();
    if (!app || !lang)
        return;
    const KXPProject *project = app->Project();
    // The ids already given a row. An item whose id and parent id were both -1 would otherwise be
    // its own child and the recursion would not end; a second item with an id already placed is
    // skipped as well.
    QSet<int> placed;
    // Places the items of one parent in the project's order and, below each, its own children,
    // starting from parent -1. Children of a hidden item do not appear, since the walk never goes
    // below an item it skips.
    std::function<void(TCaptionRow *, int)> add = [&](TCaptionRow *Parent, int ParentId) {
        for (int i = 1; i <= project->MenuItemCount(); ++i) {
            const KXPMenuItem *item = project->GetMenuItem(i);
            if (!item || !item->Show || item->ParentId != ParentId || placed.contains(item->Id))
                continue;
            placed.insert(item->Id);
            TCaptionRow &row = AddRow(Parent, item->Text, item->Source.isEmpty() ? Images::Field : Images::CustomField);
            // The item's id is kept as text in the place of the property, and SaveProperty turns
            // it back into a number for SetMenuPhrase.
            SetCells(row, QString(), QString(), QString::number(item->Id), item->Text);
            add(&row, item->Id);
        }
    };
    add(nullptr, -1);
}

void TfrmCaptions::FillProject(int AId)
{
    KXP *app = Lib();
    KXPLanguage *lang = Language();
    if (!app || !lang)
        return;
    const QString prop = PropertyName(AId);
    SetCells(AddRow(nullptr, DisplayName(AId), Images::Database), QString(), QString(), prop, ProjectDefault(*app, prop));
}

void TfrmCaptions::SaveProperty(int AId)
{
    // The grid holds the rows of FLoaded only. Saving them under another id would write its texts
    // to the wrong kind of phrase.
    if (!Valid(AId) || AId != FLoaded)
        return;
    PostEdit();
    FNew = FModel->Edits();
    // The open editor has been committed by now, so a text still being typed counts as a change.
    // Without any change there is no question to answer.
    if (!FModel->ChangedSince(FOld))
        return;
    const int answer = FContext.Dialogs().MessageDlg(
        QStringLiteral("Save the changes for ") + DisplayName(AId) + QStringLiteral("?"), TMsgDlgType::mtConfirmation, mbYesNo);
    // After a No the edits stay in the model and FOld is not touched. If the same property stays
    // on screen, as it does after an export, the question comes again at the next save.
    if (answer != mrYes)
        return;
    KXPLanguage *lang = Language();
    if (!lang)
        return;
    TWaitCursor wait;
    // Every cell's text is taken before any is written: a cell that was not typed into
    // shows what the store holds, and the writing must not change what the next shows.
    struct TWrite {
        TCellProp Cell;
        QString Text;
    };
    std::vector<TWrite> writes;
    const int columns = FModel->columnCount();
    FModel->ForEachRow([&](const TCaptionRow &Row) {
        if (!Row.HasCells)
            return;
        const TCellList cells = FModel->CellList(Row);
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            // A cell's key is its column number as text. Column 0 is the name, and a key that is
            // no number also becomes 0, so neither is written.
            const int column = it.key().toInt();
            if (column >= 1 && column < columns)
                writes.push_back({it.value(), FModel->Text(Row, column)});
        }
    });
    for (const TWrite &w : writes) {
        const TCellProp &cell = w.Cell;
        // Each kind of phrase has its own key: table, table and field, table and chart, menu item
        // id, or the property alone. The last branch is left for the site properties 7 and 8.
        if (AId == 1 || AId == 15)
            lang->SetTablePhrase(cell.LangId, cell.TableName, cell.PropId, w.Text);
        else if (IsFieldId(AId))
            lang->SetFieldPhrase(cell.LangId, cell.TableName, cell.FieldName, cell.PropId, w.Text);
        else if (IsChartId(AId))
            lang->SetChartPhrase(cell.LangId, cell.TableName, cell.FieldName, cell.PropId, w.Text);
        else if (AId == 9)
            lang->SetMenuPhrase(cell.LangId, cell.PropId.toInt(), PropertyName(9), w.Text);
        else
            lang->SetProjectPhrase(cell.LangId, cell.PropId, w.Text);
    }
    // What was just written is the new starting point, so closing the dialog without further
    // typing does not ask again.
    FOld = FNew;
    RefreshBold();
}

void TfrmCaptions::GridFocusedNodeChanged(const QModelIndex &Row)
{
    if (!IsComboId(FLoaded))
        return;
    // Emptied before the tests, so that a row without a linked table offers no names left over
    // from the row focused before it.
    FComboItems.clear();
    const TCellList cells = CellList(Row);
    KXP *app = Lib();
    if (cells.isEmpty() || !HasDatabase())
        return;
    // Any cell of the row would do: they belong to the same object and field and differ by
    // language.
    const TCellProp &cell = cells.first();
    const KXPTable *t = app->Database()->Table(cell.TableName);
    const KXPField *f = t ? t->Fields()->Item(cell.FieldName) : nullptr;
    if (!f || f->FldTagLnkTable().isEmpty())
        return;
    TFieldList list;
    // The names offered are the fields of the table this field is linked to, not those of its own
    // table. They are read when the row gets the focus and picked up by createEditor when a cell
    // is opened.
    FCurrent.GetLnkFld(f->FldTagLnkTable(), list);
    FComboItems = FieldListNames(list);
}

// ---- commands -----------------------------------------------------------------------

void TfrmCaptions::miFullExpandClick() { ExpandAll(); }
void TfrmCaptions::miFullCollapseClick() { Grid->collapseAll(); }

void TfrmCaptions::miFindChange(const QString &Text)
{
    // The text outlives the dialog, so a later one starts with it. Each keystroke searches again
    // from the first row, while an emptied box takes the focus off the grid and disables both
    // buttons.
    GFindText = Text;
    miPrev->setEnabled(!Text.isEmpty());
    miNext->setEnabled(!Text.isEmpty());
    if (Text.isEmpty()) {
        Grid->setCurrentIndex(QModelIndex());
        Grid->clearSelection();
        return;
    }
    Find(0, 1);
}

void TfrmCaptions::Find(int From, int Step)
{
    const QList<const TCaptionRow *> rows = AllRows();
    if (GFindText.isEmpty())
        return;
    // Walks down with a step of 1 and up with -1, and does not wrap around. A start outside the
    // list, such as Next on the last row, ends at once and leaves the focus where it is.
    for (int i = From; i >= 0 && i < rows.size(); i += Step) {
        const TCaptionRow *row = rows.at(i);
        if (!TCaptionsModel::Name(*row).contains(GFindText, Qt::CaseInsensitive))
            continue;
        // The rows searched include those under collapsed parents. The parents are opened first,
        // because a hidden row cannot be scrolled into view.
        for (const TCaptionRow *p = row->Parent; p; p = p->Parent)
            Grid->expand(FModel->IndexOf(p));
        const QModelIndex at = FModel->IndexOf(row);
        Grid->setCurrentIndex(at);
        Grid->scrollTo(at, QAbstractItemView::PositionAtTop);
        return;
    }
}

void TfrmCaptions::miNextClick()
{
    const QList<const TCaptionRow *> rows = AllRows();
    // RowOf gives the row behind the grid's current index, and its place in the list tells where
    // to go on. Starting one further on keeps Next from finding the focused row again.
    const int at = int(rows.indexOf(FModel->RowOf(Grid->currentIndex())));
    // Without a focused row the search starts at the first row.
    Find(at < 0 ? 0 : at + 1, 1);
}

void TfrmCaptions::miPrevClick()
{
    const QList<const TCaptionRow *> rows = AllRows();
    const int at = int(rows.indexOf(FModel->RowOf(Grid->currentIndex())));
    // Without a focused row the search starts at the last row.
    Find(at < 0 ? int(rows.size()) - 1 : at - 1, -1);
}

void TfrmCaptions::miResetClick()
{
    const int id = SelectedId();
    KXPLanguage *lang = Language();
    // Resetting needs both a chosen property and an open project with a language store. The user
    // is asked only after that is certain.
    if (!Valid(id) || !lang)
        return;
    const QString text = QStringLiteral("Reset all unicode phrases for '%1'? This action cannot be undone.").arg(DisplayName(id));
    if (FContext.Dialogs().MessageDlg(text, TMsgDlgType::mtConfirmation, mbOKCancel) == mrCancel)
        return;
    miReset->setEnabled(false);
    const QString prop = PropertyName(id);
    if (id == 1) {
        lang->ResetTablePhrases(prop);
    } else if (id == 6) {
        // Every numbered caption up to the highest one that has phrases, gaps included.
        const int last = HighestNumbered(*lang, KXPPhraseKind::Field, UserValuePrefix);
        for (int k = 1; k <= last; ++k)
            lang->ResetFieldPhrases(UserValuePrefix + QString::number(k));
    } else if (id == 7 || id == 8) {
        lang->ResetProjectPhrases(prop);
    } else if (id == 9) {
        lang->ResetMenuPhrases(prop);
    } else if (IsChartId(id)) {
        lang->ResetChartPhrases(prop);
    } else if (id == 15) {
        // The page names are reset like the user values: with phrases for pages 1 and 4, the
        // numbers 1 to 4 are gone through. The highest number is read before the loop because the
        // resets change the phrases it is taken from.
        const int last = HighestNumbered(*lang, KXPPhraseKind::Table, PagePrefix);
        for (int p = 1; p <= last; ++p)
            lang->ResetTablePhrases(PagePrefix + QString::number(p));
    } else {
        // What remains here are the field ids with a single phrase name each, 2 to 5 and 16 to 19.
        lang->ResetFieldPhrases(prop);
    }
    miReset->setEnabled(true);
    // The reload shows the texts that hold without translations and takes a new FOld. Edits typed
    // before the reset are thereby gone and are not offered for saving later.
    LoadProperty(id);
    RefreshBold();
}

namespace {
// The library's reason under the short message, on lines of its own.
QString Reason(const QString &Error)
{
    // A reason made up of blanks only counts as none, so the message does not end in empty lines.
    return Error.trimmed().isEmpty() ? QString() : QStringLiteral("\n\n") + Error.trimmed();
}
} // namespace

void TfrmCaptions::miExportClick()
{
    KXP *app = Lib();
    if (!app)
        return;
    // The export writes what the library holds, not what the grid shows, so pending edits are
    // offered for saving first. After a No the file is written without them.
    SaveProperty(FLoaded);
    TFileDialogRequest request;
    request.Mode = TFileDialogRequest::Save;
    request.Filter = QStringLiteral("XML Files (*.xml)");
    request.DefaultSuffix = QStringLiteral("xml");
    QString name = FContext.Dialogs().FileDialog(request);
    if (name.isEmpty())
        return;
    // The dialog's default suffix is for names typed without one. This also turns another
    // extension into ".xml", and the changed name is the one used in the error message.
    name = ForceXmlExtension(name);
    if (!app->ExportCaptions(name))
        FContext.Dialogs().ShowError(QStringLiteral("Failed to save ") + name + Reason(app->LastError));
}

void TfrmCaptions::miImportClick()
{
    KXP *app = Lib();
    if (!app)
        return;
    TFileDialogRequest request;
    request.Mode = TFileDialogRequest::Open;
    request.Filter = QStringLiteral("XML Files (*.xml)");
    const QString name = FContext.Dialogs().FileDialog(request);
    if (name.isEmpty())
        return;
    if (!QFileInfo(name).isFile()) {
        FContext.Dialogs().ShowError(QStringLiteral("File ") + name + QStringLiteral(" does not exists."));
        return;
    }
    // A failed import returns before the reload, so the grid keeps its rows and the edits made in
    // them.
    if (!app->ImportCaptions(name)) {
        FContext.Dialogs().ShowError(QStringLiteral("Failed to load ") + name + Reason(app->LastError));
        return;
    }
    // The imported phrases replace what the grid shows; its unsaved edits are dropped.
    LoadProperty(FLoaded ? FLoaded : SelectedId());
    // The import may add or remove phrases of properties other than the one shown, so the bold
    // face is worked out again for the whole list.
    RefreshBold();
}
