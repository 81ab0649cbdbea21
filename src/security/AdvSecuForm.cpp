/*
 * Runs the modal dialog that sets up user IDs, user levels and login options. The constructor
 * builds the widgets, the first show fills the tree and the User ID grid through FormShow, and the
 * tree's current node decides which page is visible and which level the permission grid shows.
 * Permission edits go straight into FAnonymousUser and FUserLevels, while the tree is the
 * authority for the names and order of the static levels, so a change of levels is repeated in
 * FDefaultUserLevels and each object's list. OK passes through done and FormCloseQuery, and
 * Execute then calls WriteResults; the level lists are handed out by UserLevels.
 */
#include "security/AdvSecuForm.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DbTypes.h"
#include "core/MainDatabase.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "core/Utils.h"
#include "core/WaitCursor.h"
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "security/SecurityHost.h"
#include "security/UserLevelForm.h"
#include "widgets/DropDownCombo.h"
#include "widgets/ImageList.h"
#include "widgets/PropertyGrid.h"
#include "widgets/RowTabTree.h"
#include "widgets/SmallDialogs.h"
#include "widgets/TreeViewUtils.h"
#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <optional>

namespace {

// First entry of the three field combos, standing for no field chosen. ComboField turns it back
// into an empty string, so the text must stay the same in both places.
const QString Disabled = QStringLiteral("(Disabled)");
const QString AdvancedSecurity = QStringLiteral("Advanced Security");
const QString NodeUserID = QStringLiteral("User ID");
const QString NodeUserLevels = QStringLiteral("User Levels");
const QString NodeUserLogin = QStringLiteral("User Login Options");
// Data roles on column 0 of a level node. This one holds the mask the level was loaded, added or
// last edited with; copying and editing start from it, not from the masks of single objects.
constexpr int PermitRole = Qt::UserRole + 1;
// The last accepted name of a level. TreeView1Edited compares the node's text with it to tell a
// rename from other item changes, and puts it back when the new name is refused.
constexpr int OldNameRole = Qt::UserRole + 2;
// State of a permission cell as text: "0" when off, otherwise the column's bit in decimal. Clicks
// and the mask calculation read this role; the check mark is only its picture and must be set
// along with it.
constexpr int CellRole = Qt::UserRole + 3;
constexpr int KindRole = Qt::UserRole + 4;

// Indexed by the TableGrid column, so the order must match the header labels set in the
// constructor. Column 0 is the object name and has no bit, which is why CellBit and its callers
// can take 0 to mean "not a permission column".
const int ColumnBits[] = {0, Permission::Add, Permission::Delete, Permission::Edit, Permission::List,
                          Permission::Lookup, Permission::Search, Permission::View, Permission::Import};

// Kinds without a case of their own get the plain report image, so a new kind needs a case here to
// look different.
int KindImage(int Kind)
{
    switch (Kind) {
    case okTable: return Images::Table;
    case okView: return Images::View;
    case okCustomView: return Images::CustomView;
    case okCustomFile: return Images::CustomFile;
    case okLinkTable: return Images::LinkTable;
    case okSummary: return Images::SummaryReport;
    case okCrosstab: return Images::CrosstabReport;
    case okDashboard: return Images::Dashboard;
    default: return Images::Report;
    }
}

// Null when there is no generator application; callers test the result before they look up a
// table.
KXPDatabase *MainDb(TAppContext &Ctx)
{
    return Ctx.GeneratorApp ? Ctx.GeneratorApp->Database() : nullptr;
}

TdbType ProjectDbType(TAppContext &Ctx)
{
    return GetDbType(MainDatabaseOf(Ctx.GeneratorApp.get()));
}

// True for a report whose type is other than "custom", and false for null. TableGridCellClick lets
// such objects change in the List column alone.
bool IsNonCustomReport(const KXPTable *T)
{
    return T && T->IsReport() && T->TblReportType() != QLatin1String("custom");
}

// The "User ID Field" column offers the fields of the row's own object, read when the
// editor opens. Only a choice the user makes is written back to the cell.
class TUserIDFieldDelegate : public QStyledItemDelegate {
public:
    using TChoices = std::function<QStringList(const QModelIndex &)>;
    // The callback is asked for the field names each time an editor opens, so the list follows the
    // object named in the edited row and no copy has to be kept up to date.
    TUserIDFieldDelegate(TChoices Choices, QObject *Parent) : QStyledItemDelegate(Parent), FChoices(std::move(Choices)) {}
    // The activated signal comes from a choice made by the user, not from setCurrentIndex, so it
    // can mark the combo as chosen. The value is committed at once instead of when the editor
    // loses the focus. createEditor is const and commitData is a non-const signal, hence the cast.
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &, const QModelIndex &Index) const override
    {
        auto *combo = new QComboBox(Parent);
        combo->addItems(FChoices(Index));
        connect(combo, &QComboBox::activated, combo, [this, combo] {
            // The mark has to be set before commitData is emitted, because the commit leads to
            // setModelData, which ignores an editor without it.
            combo->setProperty(ChosenProperty, true);
            emit const_cast<TUserIDFieldDelegate *>(this)->commitData(combo);
        });
        return combo;
    }
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override
    {
        auto *combo = static_cast<QComboBox *>(Editor);
        const QString value = Index.data().toString();
        // A stored name the list lacks stays shown as it is.
        if (!value.isEmpty() && combo->findText(value) < 0)
            combo->insertItem(0, value);
        // An empty cell shows no selection at all. Falling back to index 0 would display the first
        // field as if it were the stored one.
        combo->setCurrentIndex(value.isEmpty() ? -1 : combo->findText(value));
    }
    // The view also calls this when an editor is merely closed. Without the mark the cell keeps
    // its value, and choosing the name already stored writes nothing either, so opening a list and
    // leaving it does not alter the row.
    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override
    {
        auto *combo = static_cast<QComboBox *>(Editor);
        if (combo->property(ChosenProperty).toBool() && combo->currentText() != Index.data().toString())
            Model->setData(Index, combo->currentText());
    }

private:
    static constexpr const char *ChosenProperty = "vbxChosen";
    TChoices FChoices;
};

// Cells that are shown only.
class TReadOnlyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Item flags in a QTreeWidget hold for a whole row, so a row that is editable for its field
    // column would be editable everywhere. Returning no editor blocks the column this delegate is
    // set on; check boxes still work, as they are toggled without an editor.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override { return nullptr; }
};

} // namespace

// Rows can be dragged inside the tree alone, and the nodes that must stay put lose their drag flag
// in FormShow. Sorting stays off because the position of a level carries meaning: see
// LevelPosition.
TLevelTree::TLevelTree(TfrmAdvSecu &Form, QWidget *Parent) : QTreeWidget(Parent), FForm(Form)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setSortingEnabled(false);
}

// A drag is accepted when it began in this tree and the pointer is over a static level. Over a
// root node, a built-in level or empty space the cursor shows that no drop is possible.
void TLevelTree::dragMoveEvent(QDragMoveEvent *Event)
{
    if (Event->source() == this && FForm.CanDropOn(itemAt(Event->position().toPoint())))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TLevelTree::dropEvent(QDropEvent *Event)
{
    // The move is ours; the view's own moving is never used.
    FForm.TreeView1DragDrop(itemAt(Event->position().toPoint()));
    // After a drag that ends as a move, the view removes the source rows itself. Reporting
    // IgnoreAction prevents that, since TreeView1DragDrop has already put the node in its new
    // place and a second removal would lose the level.
    Event->setDropAction(Qt::IgnoreAction);
    Event->accept();
}

// The item under the pointer becomes current before the menu opens, because the menu's aboutToShow
// handler and its commands work on the current item. A right click on empty space leaves the
// current item as it was, and the menu opens for that one.
void TLevelTree::mouseReleaseEvent(QMouseEvent *Event)
{
    QTreeWidget::mouseReleaseEvent(Event);
    if (Event->button() == Qt::RightButton) {
        if (QTreeWidgetItem *item = itemAt(Event->position().toPoint()))
            setCurrentItem(item);
        FForm.PopupMenu1->popup(Event->globalPosition().toPoint());
    }
}

// One table drives the login page: the constructor makes a grid row from each entry, in this
// order, under a category created when its name first occurs. The first column is the row's name,
// by which FormCloseQuery and the field dialog find it again, so renaming an entry means changing
// those lookups too.
const QList<TLoginOptionRow> &LoginOptionRows()
{
    using R = TLoginOptionRow;
    static const QString Login = QStringLiteral("Login"), Password = QStringLiteral("Password"),
                         Reg = QStringLiteral("User Registration Page"), Chg = QStringLiteral("Change Password Page"),
                         Rec = QStringLiteral("Password Recovery Page"), Fld = QStringLiteral("User Table Fields"),
                         List = QStringLiteral("User Table List Page Options");
    const QString Captcha = QStringLiteral("CAPTCHA (requires extension)"), Modal = QStringLiteral("Modal"),
                  Enabled = QStringLiteral("Enabled");
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid for callers that hold on to it.
    static const QList<R> rows = {
        {QStringLiteral("chkCheckLoginRetry"), Login, QStringLiteral("Track failed attempts"), R::Check, QStringLiteral("CheckLoginRetry")},
        {QStringLiteral("edMaxLoginRetry"), Login, QStringLiteral("Maximum failed attempts"), R::Number, QStringLiteral("MaxLoginRetry")},
        {QStringLiteral("edTimeWindow"), Login, QStringLiteral("Failed attempts window (minutes)"), R::Number, QStringLiteral("LoginRetryWindow")},
        {QStringLiteral("chkNoConcurrentLogin"), Login, QStringLiteral("Disallow concurrent login"), R::Check, QStringLiteral("NoConcurrentLogin")},
        {QStringLiteral("edConcurrentUserSessionCount"), Login, QStringLiteral("Maximum concurrent user session count"), R::Number, QStringLiteral("ConcurrentUserSessionCount")},
        {QStringLiteral("edConcurrentUserTimeout"), Login, QStringLiteral("Login status timeout (minutes)"), R::Number, QStringLiteral("ConcurrentUserTimeout")},
        {QStringLiteral("chkLoginPageCaptcha"), Login, Captcha, R::Check, QStringLiteral("LoginPageCaptcha")},
        {QStringLiteral("ModalLogin"), Login, Modal, R::Check, QStringLiteral("ModalLogin")},
        {QStringLiteral("chkMd5"), Password, QStringLiteral("Hashed password"), R::Check, QStringLiteral("HashedPassword")},
        {QStringLiteral("chkCaseSensitive"), Password, QStringLiteral("Case-sensitive password"), R::Check, QStringLiteral("CaseSensitivePassword")},
        {QStringLiteral("chkPwdExpiry"), Password, QStringLiteral("Enable password expiry"), R::Check, QStringLiteral("PasswordExpiry")},
        {QStringLiteral("edPwdExpiryDays"), Password, QStringLiteral("Password expiry time (days)"), R::Number, QStringLiteral("PasswordExpiryDays")},
        {QStringLiteral("chkRegPage"), Reg, Enabled, R::Check, QStringLiteral("RegisterPage")},
        {QStringLiteral("edFields"), Reg, QStringLiteral("Fields"), R::Fields, QString()},
        {QStringLiteral("chkRegPageConfirm"), Reg, QStringLiteral("Confirm before submit"), R::Check, QStringLiteral("RegisterPageConfirm")},
        {QStringLiteral("chkRegPageEmail"), Reg, QStringLiteral("Send registration email"), R::Check, QStringLiteral("RegisterPageEmail")},
        {QStringLiteral("chkRegPageActivate"), Reg, QStringLiteral("Requires activation"), R::Check, QStringLiteral("RegisterPageActivate")},
        {QStringLiteral("chkLoginAfterRegister"), Reg, QStringLiteral("Auto login after registration/activation"), R::Check, QStringLiteral("LoginAfterRegister")},
        {QStringLiteral("chkRegPageCaptcha"), Reg, Captcha, R::Check, QStringLiteral("RegisterPageCaptcha")},
        {QStringLiteral("ModalRegister"), Reg, Modal, R::Check, QStringLiteral("ModalRegister")},
        {QStringLiteral("chkChgPwdPage"), Chg, Enabled, R::Check, QStringLiteral("ChangePasswordPage")},
        {QStringLiteral("chkChgPwdEmail"), Chg, QStringLiteral("Send email"), R::Check, QStringLiteral("ChangePasswordEmail")},
        {QStringLiteral("chkChangePwdCaptcha"), Chg, Captcha, R::Check, QStringLiteral("ChangePasswordCaptcha")},
        {QStringLiteral("ModalChangePassword"), Chg, Modal, R::Check, QStringLiteral("ModalChangePassword")},
        {QStringLiteral("chkPwdRecoveryPage"), Rec, Enabled, R::Check, QStringLiteral("PasswordRecoveryPage")},
        {QStringLiteral("chkForgotPwdCaptcha"), Rec, Captcha, R::Check, QStringLiteral("ForgotPasswordCaptcha")},
        {QStringLiteral("ModalForgotPassword"), Rec, Modal, R::Check, QStringLiteral("ModalForgotPassword")},
        {QStringLiteral("cbEmailField"), Fld, QStringLiteral("Email field"), R::FieldList, QStringLiteral("EmailField")},
        {QStringLiteral("cbActivatedField"), Fld, QStringLiteral("Activated field"), R::FieldList, QStringLiteral("ActivatedField")},
        {QStringLiteral("cbProfileField"), Fld, QStringLiteral("Profile field (memo)"), R::FieldList, QStringLiteral("ProfileField"), true},
        {QStringLiteral("ResetConcurrentUser"), List, QStringLiteral("Reset concurrent user session count"), R::Check, QStringLiteral("ResetConcurrentUser")},
        {QStringLiteral("ResetLoginRetry"), List, QStringLiteral("Reset login failed attempts"), R::Check, QStringLiteral("ResetLoginRetry")},
        {QStringLiteral("SetPasswordExpired"), List, QStringLiteral("Set password expired"), R::Check, QStringLiteral("SetPasswordExpired")},
        {QStringLiteral("ResendRegisterEmail"), List, QStringLiteral("Resend registration email"), R::Check, QStringLiteral("ResendRegisterEmail")},
    };
    return rows;
}

// Builds the three pages, the menus and the connections, and fills the three field combos. Those
// combos are filled before their signals are connected, so building the form does not run the
// change handlers. The tree and the User ID grid stay empty until FormShow, and a method that
// looks up a tree node before then finds none.
TfrmAdvSecu::TfrmAdvSecu(TSecurityHost &Host, QWidget *Parent) : QDialog(Parent), FHost(Host)
{
    setObjectName(QStringLiteral("frmAdvSecu"));
    setWindowTitle(AdvancedSecurity);
    resize(900, 600);
    // A width of 300 or less, or a height of 200 or less, is refused.
    setMinimumSize(301, 201);
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(this);
    layout->addWidget(splitter, 1);

    TreeView1 = new TLevelTree(*this, splitter);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    PageControl = new QStackedWidget(splitter);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({220, 680});

    // User ID page.
    tsUserID = new QWidget(PageControl);
    tsUserID->setObjectName(QStringLiteral("tsUserID"));
    auto *idLayout = new QVBoxLayout(tsUserID);
    auto *idBar = new QToolBar(tr("User ID Field"), tsUserID);
    idBar->addWidget(new QLabel(tr("User ID Field") + QLatin1Char(' '), idBar));
    dxBarCbUserIDField = new QComboBox(idBar);
    dxBarCbUserIDField->setObjectName(QStringLiteral("dxBarCbUserIDField"));
    idBar->addWidget(dxBarCbUserIDField);
    idBar->addSeparator();
    idBar->addWidget(new QLabel(tr("Parent User ID Field") + QLatin1Char(' '), idBar));
    dxBarCbParentUserIDField = new QComboBox(idBar);
    dxBarCbParentUserIDField->setObjectName(QStringLiteral("dxBarCbParentUserIDField"));
    idBar->addWidget(dxBarCbParentUserIDField);
    idLayout->addWidget(idBar);
    auto *idGrid = new TRowTabTree(tsUserID);
    // Tab goes along a row's "User ID Field" and "Allow View All" cells, then on to the
    // next row, and leaves the grid after the last one.
    idGrid->SetCellEditable([](const QModelIndex &Cell) { return Cell.column() > 0; });
    UserIDGrid = idGrid;
    UserIDGrid->setObjectName(QStringLiteral("UserIDGrid"));
    UserIDGrid->setRootIsDecorated(false);
    UserIDGrid->setHeaderLabels({tr("Table"), tr("User ID Field"), tr("Allow View All")});
    // One cell is current, so that the arrow keys and Tab reach every column without
    // opening an editor on the way: a list opened by merely arriving at its cell took the
    // next arrow key as a new choice for that row. F2, Enter, typing or a click opens it.
    UserIDGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    UserIDGrid->setTabKeyNavigation(true);
    // Clicks are not among the triggers, so the handler below opens the editor for the field
    // column itself. A click in the last column is left to its check box.
    UserIDGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    connect(UserIDGrid, &QAbstractItemView::clicked, this, [this](const QModelIndex &Index) {
        if (Index.column() == 1)
            UserIDGrid->edit(Index);
    });
    // Columns 0 and 2 refuse an editor even though their rows carry the editable flag, which is
    // there for the field column between them.
    UserIDGrid->setItemDelegateForColumn(0, new TReadOnlyDelegate(UserIDGrid));
    UserIDGrid->setItemDelegateForColumn(1, new TUserIDFieldDelegate(
                                                [this](const QModelIndex &Index) {
                                                    return UserIDFieldChoices(Index.siblingAtColumn(0).data().toString());
                                                },
                                                UserIDGrid));
    UserIDGrid->setItemDelegateForColumn(2, new TReadOnlyDelegate(UserIDGrid));
    // The filter is installed while later widgets, TableGrid among them, do not exist yet.
    // eventFilter passes everything on until FBuilt is set for that reason.
    UserIDGrid->installEventFilter(this);
    idLayout->addWidget(UserIDGrid);
    PageControl->addWidget(tsUserID);

    // User Levels page.
    tsUserLevels = new QWidget(PageControl);
    tsUserLevels->setObjectName(QStringLiteral("tsUserLevels"));
    auto *lvLayout = new QVBoxLayout(tsUserLevels);
    auto *lvBar = new QToolBar(tr("User Level 2"), tsUserLevels);
    lvBar->addWidget(new QLabel(tr("User Level Field (Integer)") + QLatin1Char(' '), lvBar));
    dxBarCbUserLevelField = new QComboBox(lvBar);
    dxBarCbUserLevelField->setObjectName(QStringLiteral("dxBarCbUserLevelField"));
    lvBar->addWidget(dxBarCbUserLevelField);
    lvLayout->addWidget(lvBar);
    pcUserLevels = new QTabWidget(tsUserLevels);
    pcUserLevels->setObjectName(QStringLiteral("pcUserLevels"));
    lvLayout->addWidget(pcUserLevels);

    tsStaticUserLevels = new QWidget(pcUserLevels);
    auto *stLayout = new QVBoxLayout(tsStaticUserLevels);
    auto *levelBar = new QToolBar(tr("User Level"), tsStaticUserLevels);
    AddUserLevel = levelBar->addAction(tr("Add user level"), this, &TfrmAdvSecu::AddUserLevelClick);
    DeleteUserLevel = levelBar->addAction(tr("Delete user level"), this, &TfrmAdvSecu::DeleteUserLevelClick);
    EditUserLevel = levelBar->addAction(tr("Edit user level"), this, &TfrmAdvSecu::EditUserLevelClick);
    CopyUserLevel = levelBar->addAction(tr("Copy user level"), this, &TfrmAdvSecu::CopyUserLevelClick);
    stLayout->addWidget(levelBar);
    TableGrid = new QTreeWidget(tsStaticUserLevels);
    TableGrid->setObjectName(QStringLiteral("TableGrid"));
    TableGrid->setRootIsDecorated(false);
    TableGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableGrid->setHeaderLabels({tr("Table"), tr("Add"), tr("Delete"), tr("Edit"), tr("List"), tr("Lookup"), tr("Search"),
                                tr("View"), tr("Import")});
    // One cell is current, so that the arrow keys reach every check column and the
    // space bar toggles the cell as a click does.
    TableGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Three watches are needed because keys arrive at the grid itself, mouse events over the rows
    // at its viewport, and mouse events over the headings at the header's viewport. eventFilter
    // tells them apart by the watched object.
    TableGrid->installEventFilter(this);
    TableGrid->viewport()->installEventFilter(this);
    TableGrid->header()->viewport()->installEventFilter(this);
    stLayout->addWidget(TableGrid);
    pcUserLevels->addTab(tsStaticUserLevels, tr("Static User Levels"));

    tsDynamicUserLevels = new QWidget(pcUserLevels);
    auto *dynLayout = new QVBoxLayout(tsDynamicUserLevels);
    chkUseDynamicUserLevel = new QCheckBox(tr("Enable Dynamic User Levels"), tsDynamicUserLevels);
    chkUseDynamicUserLevel->setObjectName(QStringLiteral("chkUseDynamicUserLevel"));
    dynLayout->addWidget(chkUseDynamicUserLevel);
    auto combo = [](const char *Name, QWidget *Parent) {
        auto *c = new TDropDownCombo(Parent);
        c->setObjectName(QString::fromLatin1(Name));
        c->TakeNames();
        return c;
    };
    auto *levelGroup = new QGroupBox(tr("User Level Table"), tsDynamicUserLevels);
    auto *lf = new QFormLayout(levelGroup);
    lf->addRow(tr("User Level Table"), cbUserLevelTable = combo("cbUserLevelTable", levelGroup));
    lf->addRow(tr("User Level ID Field (Integer)"), cbUserLevelIDFld = combo("cbUserLevelIDFld", levelGroup));
    lf->addRow(tr("User Level Name Field"), cbUserLevelNameFld = combo("cbUserLevelNameFld", levelGroup));
    dynLayout->addWidget(levelGroup);
    auto *permGroup = new QGroupBox(tr("User Level Permission Table"), tsDynamicUserLevels);
    auto *pf = new QFormLayout(permGroup);
    pf->addRow(tr("User Level Permission Table"), cbUserLevelPrivTable = combo("cbUserLevelPrivTable", permGroup));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(cbTableNameFld = combo("cbTableNameFld", permGroup), 1);
    btnTableNameFld = new QToolButton(permGroup);
    btnTableNameFld->setObjectName(QStringLiteral("btnTableNameFld"));
    btnTableNameFld->setText(QStringLiteral("..."));
    nameRow->addWidget(btnTableNameFld);
    pf->addRow(tr("Table Name Field"), nameRow);
    pf->addRow(tr("User Level ID Field (Integer)"), cbUserLevelFld = combo("cbUserLevelFld", permGroup));
    pf->addRow(tr("Permission Field (Integer)"), cbUserLevelPrivFld = combo("cbUserLevelPrivFld", permGroup));
    dynLayout->addWidget(permGroup);
    auto *dynButtons = new QHBoxLayout;
    btnCreateTables = new QPushButton(tr("&Create tables"), tsDynamicUserLevels);
    btnCreateTables->setObjectName(QStringLiteral("btnCreateTables"));
    btnMigrate = new QPushButton(tr("&Migrate"), tsDynamicUserLevels);
    btnMigrate->setObjectName(QStringLiteral("btnMigrate"));
    dynButtons->addWidget(btnCreateTables);
    dynButtons->addWidget(btnMigrate);
    dynButtons->addStretch();
    dynLayout->addLayout(dynButtons);
    dynLayout->addStretch();
    pcUserLevels->addTab(tsDynamicUserLevels, tr("Dynamic User Levels"));
    PageControl->addWidget(tsUserLevels);

    // User Login Options page.
    tsUserLogin = new QWidget(PageControl);
    tsUserLogin->setObjectName(QStringLiteral("tsUserLogin"));
    auto *loginLayout = new QVBoxLayout(tsUserLogin);
    vgLogin = new TPropertyGrid(tsUserLogin);
    vgLogin->setObjectName(QStringLiteral("vgLogin"));
    QHash<QString, TPropRow *> categories;
    // The categories are kept in a hash just for this loop. The first row of a category creates
    // its heading, and later rows with the same category name go under it even when they are not
    // adjacent in the table.
    for (const TLoginOptionRow &r : LoginOptionRows()) {
        TPropRow *cat = categories.value(r.Category);
        if (!cat)
            categories.insert(r.Category, cat = vgLogin->AddCategory(r.Category, r.Category));
        // Maps the row kind to the editor in the grid. The last branch catches the remaining kind,
        // the field lists, so a kind added to the table would become a combo unless it gets a test
        // here.
        const TPropEditor editor = r.Kind == TLoginOptionRow::Check    ? TPropEditor::Check
                                   : r.Kind == TLoginOptionRow::Number ? TPropEditor::Integer
                                   : r.Kind == TLoginOptionRow::Fields ? TPropEditor::Button
                                                                       : TPropEditor::Combo;
        TPropRow *row = vgLogin->AddRow(r.Name, r.Caption, editor, cat);
        if (r.Name == QLatin1String("edConcurrentUserSessionCount"))
            row->Min = 0;
        if (r.Kind == TLoginOptionRow::Check)
            vgLogin->SetValue(row, QStringLiteral("False"));
    }
    vgLogin->expandAll();
    vgLogin->SetHeaderWidth(300);
    loginLayout->addWidget(vgLogin);
    PageControl->addWidget(tsUserLogin);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // accept calls the virtual done, where FormCloseQuery may still keep the dialog open. Cancel
    // takes the same way with another result and skips the checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { FHost.OpenHelpFile(QStringLiteral("securitysetup.htm")); });
    layout->addWidget(buttons);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(tr("&Add user level"), this, &TfrmAdvSecu::AddUserLevelClick);
    PopupMenu1->addAction(tr("&Delete user level"), this, &TfrmAdvSecu::DeleteUserLevelClick);
    PopupMenu1->addAction(tr("&Edit user level"), this, &TfrmAdvSecu::EditUserLevelClick);
    PopupMenu1->addAction(tr("&Copy user level"), this, &TfrmAdvSecu::CopyUserLevelClick);
    // The state of the commands is worked out each time the menu opens, because levels may have
    // been added, moved or deleted since. The first action, adding a level, is left alone; the
    // others need a level at position 3 or above.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        const QList<QAction *> items = PopupMenu1->actions();
        const bool level = LevelPosition(TreeView1->currentItem()) >= 3;
        for (int i = 1; i < items.size(); ++i)
            items.at(i)->setEnabled(level);
    });
    HeaderMenu = new QMenu(this);
    // FHeaderBit is set by eventFilter just before the menu pops up, so both commands act on the
    // column that was right-clicked.
    HeaderMenu->addAction(tr("&Select all"), this, [this] { SelectColumn(FHeaderBit, true); });
    HeaderMenu->addAction(tr("&Unselect all"), this, [this] { SelectColumn(FHeaderBit, false); });

    // The user table's fields for the three field combos.
    KXPProject *project = FHost.Context().GeneratorProject;
    // Without a project the name is empty, and the combos are still filled through the same path.
    const QString userTable = project ? project->UserTable() : QString();
    TFieldList fields;
    FHost.Current().GetFld(userTable, fields);
    // Kept for CheckParentUserIDField, which compares the types of the two chosen fields by name.
    for (const TFieldListItem &f : fields)
        FFieldTypes.insert(f.Name, f.Type);
    FillFieldCombo(dxBarCbUserIDField, FieldListNames(fields), true);
    FillFieldCombo(dxBarCbParentUserIDField, FieldListNames(fields), true);
    TFieldList numeric;
    FHost.Current().GetFld3(userTable, numeric, true);
    FillFieldCombo(dxBarCbUserLevelField, FieldListNames(numeric), true);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *Node) { TreeView1Change(Node); });
    connect(TreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Node, int) { TreeView1Edited(Node); });
    // The parent field is checked as soon as it changes, but not before FShowing is set.
    // Presetting the combos ahead of the first show must not bring up messages.
    connect(dxBarCbParentUserIDField, &QComboBox::currentIndexChanged, this, [this] {
        if (!FShowing)
            return;
        if (QComboBox *c = CheckParentUserIDField())
            Focus(c);
    });
    connect(dxBarCbUserLevelField, &QComboBox::currentIndexChanged, this, [this] { dxBarCbUserLevelFieldChange(); });
    // clicked is raised by the user's action and not by setChecked, so SetUseDynamicUserLevel can
    // set the box without the warning about a missing level field.
    connect(chkUseDynamicUserLevel, &QCheckBox::clicked, this, [this] { chkUseDynamicUserLevelChange(true); });
    for (TDropDownCombo *c : {cbUserLevelTable, cbUserLevelIDFld, cbUserLevelNameFld, cbUserLevelPrivTable, cbTableNameFld,
                              cbUserLevelFld, cbUserLevelPrivFld})
        connect(c, &QComboBox::editTextChanged, this, [this] { RefreshDynamicButtons(); });
    // Refills an object combo when its list drops down, so objects that joined the project while
    // the dialog is open, such as newly created tables, are offered too. Tables, views, custom
    // views and linked tables that are loaded qualify. The leading empty entry lets the choice be
    // taken back, and the text already typed is kept even if it is not in the list.
    auto objectList = [this](QComboBox *Combo) {
        const QString text = Combo->currentText();
        QStringList names{QString()};
        const TProjectObjects &objects = FHost.Context().ProjectObjects;
        for (int i = 0; i < objects.Count(); ++i) {
            const int kind = objects.KindAt(i);
            if ((kind == okTable || kind == okView || kind == okCustomView || kind == okLinkTable) && FHost.IsLoaded(objects.Name(i)))
                names << objects.Name(i);
        }
        // clear and addItems change the edit text for a moment. With signals on, each of those
        // changes would run RefreshDynamicButtons on an unfinished combo.
        Combo->blockSignals(true);
        Combo->clear();
        Combo->addItems(names);
        Combo->setEditText(text);
        Combo->blockSignals(false);
    };
    // Lists the fields of the object named in Table. With no object chosen it leaves the combo as
    // it is, and a text typed earlier survives the refill. Numeric selects the other field query,
    // used for the fields whose captions ask for an integer.
    auto fieldList = [this](QComboBox *Combo, QComboBox *Table, bool Numeric) {
        if (Table->currentText().isEmpty())
            return;
        const QString text = Combo->currentText();
        TFieldList list;
        if (Numeric)
            FHost.Current().GetFld3(Table->currentText(), list, true);
        else
            FHost.Current().GetFld(Table->currentText(), list);
        Combo->blockSignals(true);
        Combo->clear();
        Combo->addItems(FieldListNames(list));
        Combo->setEditText(text);
        Combo->blockSignals(false);
    };
    // The two helpers are locals of the constructor and are gone when a list drops down, so the
    // connections capture them by value.
    connect(cbUserLevelTable, &TDropDownCombo::DropDown, this, [=] { objectList(cbUserLevelTable); });
    connect(cbUserLevelPrivTable, &TDropDownCombo::DropDown, this, [=] { objectList(cbUserLevelPrivTable); });
    connect(cbUserLevelIDFld, &TDropDownCombo::DropDown, this, [=] { fieldList(cbUserLevelIDFld, cbUserLevelTable, true); });
    connect(cbUserLevelNameFld, &TDropDownCombo::DropDown, this, [=] { fieldList(cbUserLevelNameFld, cbUserLevelTable, false); });
    connect(cbTableNameFld, &TDropDownCombo::DropDown, this, [=] { fieldList(cbTableNameFld, cbUserLevelPrivTable, false); });
    connect(cbUserLevelFld, &TDropDownCombo::DropDown, this, [=] { fieldList(cbUserLevelFld, cbUserLevelPrivTable, true); });
    connect(cbUserLevelPrivFld, &TDropDownCombo::DropDown, this, [=] { fieldList(cbUserLevelPrivFld, cbUserLevelPrivTable, true); });
    connect(btnTableNameFld, &QToolButton::clicked, this, &TfrmAdvSecu::cbTableNameFldButtonClick);
    connect(btnCreateTables, &QPushButton::clicked, this, &TfrmAdvSecu::btnCreateTablesClick);
    connect(btnMigrate, &QPushButton::clicked, this, &TfrmAdvSecu::btnMigrateClick);
    connect(vgLogin, &TPropertyGrid::ButtonClicked, this, [this](TPropRow *Row, int) {
        if (Row->Name == QLatin1String("edFields"))
            edFieldsEditPropertiesButtonClick();
    });
    PageControl->setCurrentWidget(tsUserID);
    RefreshDynamicButtons();
    // Set last: from here on the widgets that eventFilter compares and dereferences exist.
    FBuilt = true;
}

TfrmAdvSecu::~TfrmAdvSecu() = default;

// Nothing selected and the "(Disabled)" entry both come back as an empty string, so callers can
// ask "is a field chosen" with isEmpty and need not know the entry's text.
QString TfrmAdvSecu::ComboField(const QComboBox *Combo)
{
    const QString t = Combo->currentText();
    return Combo->currentIndex() < 0 || t == Disabled ? QString() : t;
}

void TfrmAdvSecu::SetComboField(QComboBox *Combo, const QString &Name)
{
    // A user table may hold fields whose names differ in letter case alone.
    const int i = Name.isEmpty() ? -1 : FindItemText(Combo, Name);
    // Index 0 is the "(Disabled)" entry. An empty name or one the list lacks gives -1 and so ends
    // up there, while a field found at index 3 is selected as 3.
    Combo->setCurrentIndex(i > 0 ? i : 0);
}

// With WithDisabled the first name is overwritten, not pushed down, so Names has to come with a
// placeholder in front: placeholder, ID, Name becomes "(Disabled)", ID, Name. A real field in
// first place would be lost. An empty list gets the entry added.
void TfrmAdvSecu::FillFieldCombo(QComboBox *Combo, const QStringList &Names, bool WithDisabled)
{
    QStringList items = Names;
    if (WithDisabled) {
        if (items.isEmpty())
            items << Disabled;
        else
            items[0] = Disabled;
    }
    // Refilling moves the current index, which would otherwise run the change handlers for a
    // choice nobody made. Adding the first items to the emptied combo makes index 0 current.
    Combo->blockSignals(true);
    Combo->clear();
    Combo->addItems(items);
    Combo->blockSignals(false);
}

TPropRow *TfrmAdvSecu::LoginRow(const QString &Name) const
{
    return vgLogin->Row(Name);
}

// The values are given by position, so their order must stay that of the struct's members. A swap
// would compile, since they are all strings, and would send permissions to the wrong columns.
TUserLevelTableNames TfrmAdvSecu::DynamicNames() const
{
    return {cbUserLevelTable->currentText(), cbUserLevelIDFld->currentText(), cbUserLevelNameFld->currentText(),
            cbUserLevelPrivTable->currentText(), cbTableNameFld->currentText(), cbUserLevelFld->currentText(),
            cbUserLevelPrivFld->currentText()};
}

// Each setEditText raises editTextChanged, so the Migrate button follows the new names without a
// separate refresh.
void TfrmAdvSecu::SetDynamicNames(const TUserLevelTableNames &N)
{
    cbUserLevelTable->setEditText(N.LevelTable);
    cbUserLevelIDFld->setEditText(N.LevelIdField);
    cbUserLevelNameFld->setEditText(N.LevelNameField);
    cbUserLevelPrivTable->setEditText(N.PermissionTable);
    cbTableNameFld->setEditText(N.TableNameField);
    cbUserLevelFld->setEditText(N.PermissionLevelField);
    cbUserLevelPrivFld->setEditText(N.PermissionField);
}

// setChecked does not raise clicked, so the handler is called by hand to enable or disable the
// page. Passing false keeps the warning about a missing level field for changes the user makes.
void TfrmAdvSecu::SetUseDynamicUserLevel(bool Use)
{
    chkUseDynamicUserLevel->setChecked(Use);
    chkUseDynamicUserLevelChange(false);
}

// A dialog can receive several show events. FShowing makes sure that the later ones do not refill
// the form and throw away edits already made.
void TfrmAdvSecu::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    if (!FShowing)
        FormShow();
}

// Fills the tree first, then the User ID grid, then selects the first page and sets the enabled
// states, which depend on the tree's nodes. The work is done once; a further call returns at the
// top.
void TfrmAdvSecu::FormShow()
{
    if (FShowing)
        return;
    TAppContext &ctx = FHost.Context();
    // There is no script for tables of an unrecognised database type, so the button is hidden
    // there instead of failing when pressed.
    btnCreateTables->setVisible(ProjectDbType(ctx) != dbOther);

    TreeView1->clear();
    auto *userId = new QTreeWidgetItem(TreeView1, {NodeUserID});
    // New items can be dragged by default. The flag is taken from the root nodes and the two
    // built-in levels, which leaves the static levels as the movable ones.
    userId->setFlags(userId->flags() & ~Qt::ItemIsDragEnabled);
    auto *levels = new QTreeWidgetItem(TreeView1, {NodeUserLevels});
    levels->setFlags(levels->flags() & ~Qt::ItemIsDragEnabled);
    // The built-in levels must come first: the rest of the form relies on Anonymous being child 0
    // and Administrator child 1, with the static levels from child 2 on.
    for (const QString &builtIn : {UserLevel::AnonymousName, UserLevel::AdministratorName}) {
        auto *n = new QTreeWidgetItem(levels, {builtIn});
        n->setFlags(n->flags() & ~Qt::ItemIsDragEnabled);
    }
    if (!FDefaultUserLevels.Text().isEmpty()) {
        TLevelList stored;
        if (ReadList(FDefaultUserLevels, stored)) {
            // Filling the tree is no rename.
            const QScopedValueRollback<bool> filling(FRenaming, true);
            const TLevelList shown = NormalisedStaticLevels(stored);
            for (int i = 0; i < shown.size(); ++i) {
                auto *n = new QTreeWidgetItem(levels, {shown.at(i).Name});
                n->setData(0, PermitRole, shown.at(i).Permit);
                n->setData(0, OldNameRole, shown.at(i).Name);
                // New items are not editable by default, so the first static level, at child 2,
                // stays fixed by name and the later ones can be renamed in the tree.
                if (i > 0)
                    n->setFlags(n->flags() | Qt::ItemIsEditable);
            }
        }
    }
    auto *login = new QTreeWidgetItem(TreeView1, {NodeUserLogin});
    login->setFlags(login->flags() & ~Qt::ItemIsDragEnabled);
    ExpandAllRows(TreeView1);
    SetCaptionFor(NodeUserID);

    // The User ID grid.
    KXPDatabase *db = MainDb(ctx);
    const QString userTable = ctx.GeneratorProject ? ctx.GeneratorProject->UserTable() : QString();
    {
        TBookmarkGuard bookmark(FHost.Current());
        UserIDGrid->clear();
        const TProjectObjects &objects = ctx.ProjectObjects;
        // The user table is the object its name finds, whatever the letter case typed.
        const KXPTable *users = db && !userTable.isEmpty() ? db->Table(userTable) : nullptr;
        // The outer loop groups the rows by kind and keeps the project's order within a kind. It
        // depends on the kinds from okTable to okLinkTable having consecutive values.
        for (int kind = okTable; kind <= okLinkTable; ++kind)
            for (int i = 0; i < objects.Count(); ++i) {
                if (objects.KindAt(i) != kind || !FHost.IsLoaded(objects.Name(i)))
                    continue;
                const QString name = objects.Name(i);
                KXPTable *t = db ? db->Table(name) : nullptr;
                // The user table is left out because its own field is chosen in the toolbar combo
                // and written separately by WriteResults. Custom reports are left out as well.
                if (!t || name == userTable || t == users || (t->IsReport() && t->TblReportType() == QLatin1String("custom")))
                    continue;
                auto *row = new QTreeWidgetItem(UserIDGrid, {name, t->TblUserIDField(), QString()});
                row->setIcon(0, ImageListIcon(KindImage(kind)));
                // The flags are set as a whole, not added to the defaults. Editable serves the
                // field column and user-checkable the last one; the column delegates stop editors
                // elsewhere.
                row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
                // Any stored value above 0 shows as checked. The number itself is not kept in the
                // row; on OK a checked row gets the configured default value.
                row->setCheckState(2, t->TblUserIDAllow() > 0 ? Qt::Checked : Qt::Unchecked);
            }
        // The object names are read whole.
        UserIDGrid->resizeColumnToContents(0);
    }
    pcUserLevels->setCurrentWidget(chkUseDynamicUserLevel->isChecked() ? tsDynamicUserLevels : tsStaticUserLevels);
    // Making the node current normally runs TreeView1Change through the signal. The direct call
    // covers the case in which the node is current already and no signal comes.
    TreeView1->setCurrentItem(userId);
    TreeView1Change(userId);
    dxBarCbUserLevelFieldChange();
    chkUseDynamicUserLevelChange(false);
    // Set at the end, so that changes made while the form is being filled do not count as the
    // user's.
    FShowing = true;
}


// Parses a stored level list and shows the parser's message when that fails. On false the callers
// leave the stored text untouched, so a list that cannot be read is not overwritten by an empty
// one.
bool TfrmAdvSecu::ReadList(const TTableSecurity &Security, TLevelList &List)
{
    QString error;
    if (Security.StringList(List, &error))
        return true;
    TDialogService::Instance().MessageDlg(error, TMsgDlgType::mtError, mbOK);
    return false;
}

// The test is for a null Level, not an empty one: without a level the title reads "Advanced
// Security - User ID", with one it reads "Advanced Security - User Levels (Editor)" for a level
// named Editor.
void TfrmAdvSecu::SetCaptionFor(const QString &Page, const QString &Level)
{
    setWindowTitle(Level.isNull() ? QStringLiteral("%1 - %2").arg(AdvancedSecurity, Page)
                                  : QStringLiteral("%1 - %2 (%3)").arg(AdvancedSecurity, Page, Level));
}

// Root nodes are recognised by their text, which is why those constants are not passed through tr.
// Returns null while the tree is still empty.
QTreeWidgetItem *TfrmAdvSecu::RootNode(const QString &Text) const
{
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        if (TreeView1->topLevelItem(i)->text(0) == Text)
            return TreeView1->topLevelItem(i);
    return nullptr;
}

// Accepts a position that has gone out of range and returns null for it, which SelectUserLevel
// needs because its call may come late.
QTreeWidgetItem *TfrmAdvSecu::LevelNode(int Position) const
{
    QTreeWidgetItem *levels = RootNode(NodeUserLevels);
    return levels && Position >= 0 && Position < levels->childCount() ? levels->child(Position) : nullptr;
}

// The position of a level node decides what may be done with it: 0 is Anonymous, 1 Administrator,
// 2 the first static level, which can be moved but not edited, copied or deleted, and 3 and above
// are the freely changeable ones. Null, root nodes and nodes elsewhere give -1, so a plain
// comparison such as ">= 3" covers those cases too.
int TfrmAdvSecu::LevelPosition(const QTreeWidgetItem *Node) const
{
    if (!Node || !Node->parent() || Node->parent() != RootNode(NodeUserLevels))
        return -1;
    return Node->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(Node));
}

bool TfrmAdvSecu::IsStaticLevelNode(const QTreeWidgetItem *Node) const
{
    return LevelPosition(Node) >= 2;
}

// The list starts at child 2, so a node at position p has index p - 2 here: the level at position
// 3 is entry 1. The editing methods use this offset to drop a level's own name before looking for
// duplicates.
QStringList TfrmAdvSecu::StaticLevelNames() const
{
    QStringList names;
    QTreeWidgetItem *levels = RootNode(NodeUserLevels);
    for (int i = 2; levels && i < levels->childCount(); ++i)
        names << levels->child(i)->text(0);
    return names;
}

// Without a user level field there is nothing a level could be stored in, so the commands are off,
// adding included. With one, the commands that need an existing level also require position 3 or
// above.
void TfrmAdvSecu::RefreshLevelCommands(QTreeWidgetItem *Node)
{
    const bool field = !UserLevelField().isEmpty();
    AddUserLevel->setEnabled(field);
    const bool level = field && LevelPosition(Node) >= 3;
    DeleteUserLevel->setEnabled(level);
    EditUserLevel->setEnabled(level);
    CopyUserLevel->setEnabled(level);
}

// Shows the page and caption for a node. It is reached from the tree's signal and also directly,
// with a node that need not be current yet. A null node, as after the current item has gone,
// changes nothing.
void TfrmAdvSecu::TreeView1Change(QTreeWidgetItem *Node)
{
    if (!Node)
        return;
    RefreshLevelCommands(Node);
    // FLevel names the level whose masks the grid edits. It stays empty on a root node, so a
    // leftover name cannot direct an edit to a level that is no longer shown.
    FLevel.clear();
    if (!Node->parent()) {
        const QString text = Node->text(0);
        if (text == NodeUserID)
            PageControl->setCurrentWidget(tsUserID);
        else if (text == NodeUserLogin)
            PageControl->setCurrentWidget(tsUserLogin);
        else {
            PageControl->setCurrentWidget(tsUserLevels);
            TableGrid->clear();
        }
        SetCaptionFor(text);
    } else {
        PageControl->setCurrentWidget(tsUserLevels);
        FLevel = Node->text(0);
        SetCaptionFor(NodeUserLevels, FLevel);
        FillTableGrid();
    }
    // FillTableGrid reads the tree's current item, not Node. When the two differ, this line raises
    // currentItemChanged, which enters the method again and fills the grid for Node; the second
    // pass finds them equal and ends the recursion.
    if (TreeView1->currentItem() != Node)
        TreeView1->setCurrentItem(Node);
    // The focus goes to the tree each time, so code that wants it on another control has to set it
    // after selecting a node, as ReportLoginOptionProblem does.
    TreeView1->setFocus();
}

// Rebuilds the permission grid from the stored masks for the current level node. A root node or a
// disabled level leaves it empty. Entries whose object is no longer in the project are not shown
// but stay in the lists.
void TfrmAdvSecu::FillTableGrid()
{
    TableGrid->clear();
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node || !node->parent() || node->isDisabled())
        return;
    const bool anonymous = LevelPosition(node) == 0;
    const bool administrator = LevelPosition(node) == 1;
    const TProjectObjects &objects = FHost.Context().ProjectObjects;
    // Each entry's name and mask, with its kind.
    QList<std::tuple<int, QString, int>> rows;
    if (anonymous) {
        for (const auto &a : FAnonymousUser)
            if (objects.Contains(a.first))
                rows.append({objects.Kind(a.first), a.first, a.second});
    } else {
        for (const auto &o : FUserLevels) {
            if (!objects.Contains(o.first))
                continue;
            // Administrator has no stored mask; with all bits set, its cells all show as checked.
            // TableGridCellClick refuses to change them.
            int mask = ~0;
            if (!administrator) {
                TLevelList list;
                QString error;
                // A list that cannot be read or that lacks the level counts as no permission. No
                // message is shown here, as one per object would appear on a single selection.
                mask = o.second.StringList(list, &error) && IndexOfLevel(list, FLevel) >= 0
                           ? list.at(IndexOfLevel(list, FLevel)).Permit
                           : 0;
            }
            rows.append({objects.Kind(o.first), o.first, mask});
        }
    }
    // The stable sort groups the objects by kind and keeps the stored order inside each group.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &A, const auto &B) { return std::get<0>(A) < std::get<0>(B); });
    for (const auto &[kind, name, mask] : rows) {
        if (kind < okTable || kind > okDashboard)
            continue;
        auto *item = new QTreeWidgetItem(TableGrid, {name});
        item->setIcon(0, ImageListIcon(KindImage(kind)));
        item->setData(0, KindRole, kind);
        // The cells change only through the grid's own click and key handling.
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        for (int c = colAdd; c <= colImport; ++c) {
            const int bit = ColumnBits[c];
            const QString cell = (mask & bit) ? QString::number(bit) : QStringLiteral("0");
            item->setData(c, CellRole, cell);
            item->setCheckState(c, cell == QLatin1String("0") ? Qt::Unchecked : Qt::Checked);
        }
    }
    for (int c = 0; c < TableGrid->columnCount(); ++c)
        TableGrid->resizeColumnToContents(c);
}

// Takes any column number, including the -1 that columnAt gives beside the last column, and
// answers 0 where there is no permission to toggle.
int TfrmAdvSecu::CellBit(int Column) const
{
    return Column >= colAdd && Column <= colImport ? ColumnBits[Column] : 0;
}

// Asks before a level gets rights on the user table. An answer other than Yes counts as refusal,
// so callers leave the masks alone.
bool TfrmAdvSecu::AskUserTableGrant(const QString &Level)
{
    TAppContext &ctx = FHost.Context();
    const QString userTable = ctx.GeneratorProject ? ctx.GeneratorProject->UserTable() : QString();
    return ctx.ShowAgainFlags.ShowNumbered(50, {userTable, Level}) == mrYes;
}

// Toggles one permission and stores the row's new mask. The built-in and missing level cases are
// answered with a message first, before the column is looked at. Mouse clicks and the space bar
// both come through here, so the rules hold for either.
void TfrmAdvSecu::TableGridCellClick(QTreeWidgetItem *Row, int Column)
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    TDialogService &dialogs = TDialogService::Instance();
    if (LevelPosition(node) == 1) {
        dialogs.MessageDlg(tr("Administrator level has all permissions and cannot be edited."), TMsgDlgType::mtInformation, mbOK);
        return;
    }
    if (!node || !node->parent()) {
        dialogs.MessageDlg(tr("Please select an user level first."), TMsgDlgType::mtInformation, mbOK);
        return;
    }
    const int bit = CellBit(Column);
    if (!Row || !bit)
        return;
    TAppContext &ctx = FHost.Context();
    KXPDatabase *db = MainDb(ctx);
    const QString name = Row->text(0);
    KXPTable *table = db ? db->Table(name) : nullptr;
    if (IsNonCustomReport(table) && Column != colList) {
        dialogs.MessageDlg(tr("Use the 'List' column only for Reports."), TMsgDlgType::mtError, mbOK);
        return;
    }
    const bool anonymous = LevelPosition(node) == 0;
    if (Row->data(Column, CellRole).toString() == QLatin1String("0")) {
        const QString userTable = ctx.GeneratorProject ? ctx.GeneratorProject->UserTable() : QString();
        // The question is asked when a permission on the user table is being granted and flag 50
        // is still on. Taking a permission away needs no confirmation.
        if (name == userTable && ctx.ShowAgainFlags.Flag(50) && !AskUserTableGrant(node->text(0)))
            return;
        Row->setData(Column, CellRole, QString::number(bit));
        Row->setCheckState(Column, Qt::Checked);
    } else {
        Row->setData(Column, CellRole, QStringLiteral("0"));
        Row->setCheckState(Column, Qt::Unchecked);
    }
    if (PageControl->currentWidget() != tsUserLevels)
        return;
    // The mask is gathered anew from the row's cells instead of flipping one bit in the stored
    // value, so what is stored is what the row shows: with the Add and List cells on, it is the
    // Add bit combined with the List bit.
    int mask = 0;
    for (int c = colAdd; c <= colImport; ++c)
        if (Row->data(c, CellRole).toString() != QLatin1String("0"))
            mask |= CellBit(c);
    if (anonymous) {
        for (auto &a : FAnonymousUser)
            if (a.first == name)
                a.second = mask;
    } else if (!FLevel.isEmpty()) {
        TLevelList statics;
        if (!ReadList(FDefaultUserLevels, statics))
            return;
        // The static levels are those of the tree, in its order (a stored
        // "Administrator" is no static level there).
        AlignLevelList(statics, StaticLevelNames());
        for (auto &o : FUserLevels)
            if (o.first == name) {
                TLevelList list;
                if (!ReadList(o.second, list))
                    return;
                // The object's list is rebuilt against the aligned static levels, with the new
                // mask for FLevel, so that it follows the same levels as the tree.
                o.second.SetStringList(RebuildObjectLevels(statics, list, FLevel, mask));
            }
    }
}

// Sets or clears one bit in the stored masks of every entry for the current level, then redraws
// the grid from them. For Administrator nothing is stored and the grid is just redrawn.
void TfrmAdvSecu::SelectColumn(int Bit, bool Select)
{
    if (PageControl->currentWidget() != tsUserLevels || !Bit)
        return;
    QTreeWidgetItem *node = TreeView1->currentItem();
    const int position = LevelPosition(node);
    if (position == 0) {
        if (Select && FHost.Context().ShowAgainFlags.Flag(50) && !AskUserTableGrant(UserLevel::AnonymousName))
            return;
        // Other bits are kept: in a mask of 5, selecting bit 2 gives 7, and unselecting bit 4
        // gives 1.
        for (auto &a : FAnonymousUser)
            a.second = Select ? (a.second | Bit) : (a.second & ~Bit);
    } else if (position >= 2 && !FLevel.isEmpty()) {
        for (auto &o : FUserLevels) {
            TLevelList list;
            if (!ReadList(o.second, list))
                return;
            const int i = IndexOfLevel(list, FLevel);
            // An object whose list lacks the level is passed over; no entry is added for it.
            if (i < 0)
                continue;
            list[i].Permit = Select ? (list[i].Permit | Bit) : (list[i].Permit & ~Bit);
            o.second.SetStringList(list);
        }
    }
    FillTableGrid();
}

// Handles the grids' mouse and key input before the widgets see it. Returning true ends the event
// here, so that the grid does not react a second time to a click or key that has already been
// dealt with.
bool TfrmAdvSecu::eventFilter(QObject *Watched, QEvent *Event)
{
    if (!FBuilt)
        return QDialog::eventFilter(Watched, Event);
    if (Watched == TableGrid->viewport() && Event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(Event);
        if (me->button() == Qt::LeftButton) {
            const QPoint p = me->position().toPoint();
            // There is no row below the last one; a click there does nothing but is still
            // consumed.
            QTreeWidgetItem *row = TableGrid->itemAt(p);
            if (row)
                TableGridCellClick(row, TableGrid->columnAt(p.x()));
            return true;
        }
    } else if (Watched == TableGrid->header()->viewport() && Event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(Event);
        const int column = TableGrid->header()->logicalIndexAt(me->position().toPoint());
        // The name column has no bit, so a right click on its heading opens no menu and goes the
        // normal way.
        if (me->button() == Qt::RightButton && CellBit(column)) {
            FHeaderBit = CellBit(column);
            HeaderMenu->popup(me->globalPosition().toPoint());
            return true;
        }
    } else if (Watched == TableGrid && Event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(Event);
        // The plain space bar is consumed even on the name column, where it toggles nothing.
        // Otherwise it would reach the grid as typed text or as its own toggle.
        if (ke->key() == Qt::Key_Space && ke->modifiers() == Qt::NoModifier) {
            if (QTreeWidgetItem *row = TableGrid->currentItem(); row && CellBit(TableGrid->currentColumn()))
                TableGridCellClick(row, TableGrid->currentColumn());
            return true;
        }
        // Typing searches the table names from any cell, and the cell's column stays current.
        const int column = TableGrid->currentColumn();
        QTreeWidgetItem *row = TableGrid->currentItem();
        if (row && column > 0 && !ke->text().isEmpty() && ke->text().at(0).isPrint()
            && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            // The names stand in column 0, so the search runs from there. Afterwards the old
            // column is made current on the row that was found. Typing while column 0 is current
            // needs no help and takes the grid's own path.
            TableGrid->setCurrentItem(row, 0);
            TableGrid->keyboardSearch(ke->text());
            TableGrid->setCurrentItem(TableGrid->currentItem(), column);
            return true;
        }
    } else if (Watched == UserIDGrid && Event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(Event);
        // Delete clears the field of the current row directly, without an editor. It is the way to
        // go back to no field from the keyboard.
        if (ke->key() == Qt::Key_Delete && UserIDGrid->currentItem() && UserIDGrid->currentColumn() == 1) {
            UserIDGrid->currentItem()->setText(1, QString());
            return true;
        }
        // Enter on a "User ID Field" cell opens its list, and Enter in that list ends the
        // edit: in the grid and its editors the key does not end the dialog.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // While a list is open it has the focus, not the grid.
            if (UserIDGrid->hasFocus() && UserIDGrid->currentItem() && UserIDGrid->currentColumn() == 1)
                UserIDGrid->edit(UserIDGrid->currentIndex());
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// Runs Change on the static list and then on each object's list, which keeps the same levels in
// all of them. A list that cannot be read is reported and skipped, and the others are still
// changed. Change sees a different list each time, so it has to look its level up by name in each
// and cope with not finding it.
void TfrmAdvSecu::ForEachLevelList(const std::function<void(TLevelList &)> &Change)
{
    TLevelList statics;
    if (ReadList(FDefaultUserLevels, statics)) {
        Change(statics);
        FDefaultUserLevels.SetStringList(statics);
    }
    for (auto &o : FUserLevels) {
        TLevelList list;
        if (!ReadList(o.second, list))
            continue;
        Change(list);
        o.second.SetStringList(list);
    }
}

// Asks for the name and mask, adds a node at the end of the tree and appends the level with that
// one mask to the static list and each object's list. Node and entry are both last, so their
// orders still agree. Cancelling leaves everything as it was.
void TfrmAdvSecu::AddLevel(int StartMask)
{
    QString name;
    int mask = StartMask;
    {
        TfrmUserLevel dialog(this);
        dialog.UserLevels = StaticLevelNames();
        if (!dialog.Execute(name, mask, true))
            return;
    }
    name = name.trimmed();
    QTreeWidgetItem *levels = RootNode(NodeUserLevels);
    QTreeWidgetItem *node;
    {
        // Setting data on the new node raises itemChanged, which would reach TreeView1Edited as if
        // the user had renamed something.
        const QScopedValueRollback<bool> adding(FRenaming, true);
        node = new QTreeWidgetItem(levels, {name});
        node->setData(0, PermitRole, mask);
        node->setData(0, OldNameRole, name);
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    }
    // A project whose stored levels were empty gets its first static level written too.
    if (FDefaultUserLevels.Text().isEmpty())
        FDefaultUserLevels.SetText(QString());
    ForEachLevelList([&](TLevelList &List) { List.append({name, mask}); });
    const int position = levels->indexOfChild(node);
    // The new level is selected after the running handler has returned. The position is passed
    // instead of the node pointer, because SelectUserLevel can check a position again when the
    // call arrives.
    QMetaObject::invokeMethod(this, [this, position] { SelectUserLevel(position); }, Qt::QueuedConnection);
}

void TfrmAdvSecu::AddUserLevelClick()
{
    AddLevel(0);
}

// The copy takes over the mask kept on the node and applies it to every object. Masks that were
// changed for single objects in the grid are not carried over.
void TfrmAdvSecu::CopyUserLevelClick()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (LevelPosition(node) < 3)
        return;
    AddLevel(node->data(0, PermitRole).toInt());
}

// Changes name and mask of a level together. The mask from the dialog replaces the level's mask in
// every object's list, so differences set per object in the grid give way to it.
void TfrmAdvSecu::EditUserLevelClick()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (LevelPosition(node) < 3)
        return;
    const QString oldName = node->text(0);
    QString name = oldName;
    int mask = node->data(0, PermitRole).toInt();
    {
        TfrmUserLevel dialog(this);
        QStringList others = StaticLevelNames();
        // The level's own name is taken out, so confirming the dialog with the name unchanged is
        // not seen as a duplicate.
        others.removeAt(LevelPosition(node) - 2);
        dialog.UserLevels = others;
        if (!dialog.Execute(name, mask, true))
            return;
    }
    name = name.trimmed();
    // Text and old name are two separate changes, and between them the node looks renamed. The
    // flag keeps TreeView1Edited out until they agree; the mask set afterwards does raise the
    // signal, but finds no difference in the name.
    FRenaming = true;
    node->setText(0, name);
    node->setData(0, OldNameRole, name);
    FRenaming = false;
    node->setData(0, PermitRole, mask);
    FLevel = name;
    SetCaptionFor(NodeUserLevels, name);
    ForEachLevelList([&](TLevelList &List) {
        const int i = IndexOfLevel(List, oldName);
        if (i >= 0)
            List[i] = {name, mask};
    });
    FillTableGrid();
}

void TfrmAdvSecu::DeleteUserLevelClick()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (LevelPosition(node) < 3)
        return;
    // The name is copied because the node is deleted below, while the lists are searched by name.
    const QString name = node->text(0);
    ForEachLevelList([&](TLevelList &List) {
        const int i = IndexOfLevel(List, name);
        if (i >= 0)
            List.removeAt(i);
    });
    // Deleting the node makes the tree move to another item. The call after it refreshes the page
    // for whatever item is current then.
    delete node;
    TreeView1Change(TreeView1->currentItem());
}

void TfrmAdvSecu::SelectUserLevel(int Position)
{
    if (QTreeWidgetItem *node = LevelNode(Position))
        TreeView1Change(node);
}

// Called for every change of an item's data, not for renames alone, so it compares the text with
// the name kept in OldNameRole. Unlike EditUserLevelClick it changes the name and leaves the masks
// as they are.
void TfrmAdvSecu::TreeView1Edited(QTreeWidgetItem *Node)
{
    if (FRenaming || LevelPosition(Node) < 3)
        return;
    const QString oldName = Node->data(0, OldNameRole).toString();
    const QString text = Node->text(0);
    if (text == oldName)
        return;
    QStringList others = StaticLevelNames();
    others.removeAt(LevelPosition(Node) - 2);
    const QString error = CheckLevelRename(oldName, text, others);
    if (!error.isEmpty()) {
        // Putting the old name back is itself an item change; the flag stops it from being checked
        // as a new rename. The text is restored before the message opens, so the refused name is
        // not visible behind it.
        FRenaming = true;
        Node->setText(0, oldName);
        FRenaming = false;
        FLevel = oldName;
        TDialogService::Instance().MessageDlg(error, TMsgDlgType::mtError, mbOK);
        return;
    }
    // This raises itemChanged again. By then the stored name equals the text, so the nested call
    // returns at once.
    Node->setData(0, OldNameRole, text);
    ForEachLevelList([&](TLevelList &List) {
        const int i = IndexOfLevel(List, oldName);
        if (i >= 0)
            List[i].Name = text;
    });
    FLevel = text;
    SetCaptionFor(NodeUserLevels, text);
}

// Dropping on a static level inserts above it, so refusing the first two positions keeps the
// built-in levels in front.
bool TfrmAdvSecu::CanDropOn(QTreeWidgetItem *Target) const
{
    return LevelPosition(Target) >= 2;
}

// Moves the current level to just above Target and returns false when nothing was moved. Only the
// tree changes here; the stored lists are brought into the same order later by UserLevels.
bool TfrmAdvSecu::TreeView1DragDrop(QTreeWidgetItem *Target)
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!IsStaticLevelNode(node) || !CanDropOn(Target) || Target == node)
        return false;
    QTreeWidgetItem *levels = node->parent();
    levels->takeChild(levels->indexOfChild(node));
    // Target's index is taken after the node has been removed. With A, B, C, D, dragging A onto C
    // gives B, A, C, D, and dragging D onto B gives A, D, B, C: the level lands above the target
    // in both directions.
    levels->insertChild(levels->indexOfChild(Target), node);
    // The first static level cannot be renamed in place; the others can.
    for (int i = 2; i < levels->childCount(); ++i) {
        QTreeWidgetItem *n = levels->child(i);
        n->setFlags(i == 2 ? n->flags() & ~Qt::ItemIsEditable : n->flags() | Qt::ItemIsEditable);
    }
    TreeView1->setCurrentItem(node);
    TreeView1Change(node);
    return true;
}

// Hands out the objects' level lists, first aligning them and the static list with the tree. This
// is where a new order made by dragging reaches the stored lists, so callers should use this
// method and not FUserLevels. While the tree has no static levels the lists are returned
// unaligned.
QList<QPair<QString, TTableSecurity>> TfrmAdvSecu::UserLevels()
{
    // The static list follows the tree even when the project has no objects.
    const QStringList tree = StaticLevelNames();
    if (!tree.isEmpty())
        ForEachLevelList([&](TLevelList &List) { AlignLevelList(List, tree); });
    return FUserLevels;
}

void TfrmAdvSecu::dxBarCbUserLevelFieldChange()
{
    QTreeWidgetItem *levels = RootNode(NodeUserLevels);
    const bool enabled = !UserLevelField().isEmpty();
    // The loop starts at 1: Anonymous stays available without a level field, because its
    // permissions are kept apart from the user levels. A disabled level also shows an empty grid.
    for (int i = 1; levels && i < levels->childCount(); ++i)
        levels->child(i)->setDisabled(!enabled);
    RefreshLevelCommands(TreeView1->currentItem());
}

// Enables or disables the page around the check box. Disabling the direct children is enough,
// since a group box takes the controls inside it along. With a user's click and no level field a
// warning follows, but the box stays checked.
void TfrmAdvSecu::chkUseDynamicUserLevelChange(bool FromUser)
{
    const bool on = chkUseDynamicUserLevel->isChecked();
    for (QWidget *w : tsDynamicUserLevels->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != chkUseDynamicUserLevel)
            w->setEnabled(on);
    // Must come after the loop, which has just enabled the Migrate button along with the rest; the
    // refresh switches it off again while names are missing.
    RefreshDynamicButtons();
    if (FromUser && on && UserLevelField().isEmpty()) {
        TDialogService::Instance().MessageDlg(tr("To enable User Level Security, you must select a User Level field."),
                                              TMsgDlgType::mtWarning, mbOK);
        Focus(dxBarCbUserLevelField);
    }
}

void TfrmAdvSecu::RefreshDynamicButtons()
{
    const bool on = chkUseDynamicUserLevel->isChecked();
    btnCreateTables->setEnabled(on);
    btnMigrate->setEnabled(on && DynamicNames().Complete());
}

QStringList TfrmAdvSecu::UserIDFieldChoices(const QString &Table)
{
    TFieldList fields;
    FHost.Current().GetFld(Table, fields);
    return FieldListNames(fields);
}

// Remembers the widget even when it is disabled and cannot take the focus, so FLastFocus tells
// where a failed check pointed.
void TfrmAdvSecu::Focus(QWidget *Widget)
{
    FLastFocus = Widget;
    if (Widget && Widget->isEnabled())
        Widget->setFocus();
}

void TfrmAdvSecu::SelectRootNode(const QString &Text)
{
    if (QTreeWidgetItem *node = RootNode(Text))
        TreeView1Change(node);
}

// Returns null when the choice may stand, otherwise the combo that needs attention. Setting the
// focus is left to the caller, because selecting the page moves it to the tree.
QComboBox *TfrmAdvSecu::CheckParentUserIDField()
{
    if (ParentUserIDField().isEmpty())
        return nullptr;
    if (UserIDField().isEmpty()) {
        SelectRootNode(NodeUserID);
        TDialogService::Instance().MessageDlg(tr("User ID field is disabled."), TMsgDlgType::mtError, mbOK);
        return dxBarCbUserIDField;
    }
    // A name that is not in the user table's field list yields type 0 here.
    const int a = FFieldTypes.value(UserIDField()), b = FFieldTypes.value(ParentUserIDField());
    TShowAgainFlags &flags = FHost.Context().ShowAgainFlags;
    // Different types are refused while flag 27 is on. Once it is off, the same pair passes
    // without a message.
    if (!FieldTypesMatch(a, b) && flags.Flag(27)) {
        SelectRootNode(NodeUserID);
        flags.ShowNumbered(27, {DataTypeToText(a), DataTypeToText(b)});
        return dxBarCbParentUserIDField;
    }
    return nullptr;
}

// The order matters: selecting the page puts the focus on the tree, so the row is brought up after
// that, and the grid gets the focus once the message has been closed.
void TfrmAdvSecu::ReportLoginOptionProblem(const QString &Message, const QString &Row)
{
    SelectRootNode(NodeUserLogin);
    if (TPropRow *row = LoginRow(Row))
        vgLogin->FocusRow(row);
    TDialogService::Instance().MessageDlg(Message, TMsgDlgType::mtError, mbOK);
    Focus(vgLogin);
    FLastFocusRow = Row;
}

// Checks the form before OK takes effect and stops at the first problem, with the page open and
// the control in question focused. The later tests build on the earlier ones: by the time the
// activation field is compared with others, for example, it is known to be filled.
bool TfrmAdvSecu::FormCloseQuery()
{
    FLastFocus = nullptr;
    FLastFocusRow.clear();
    TDialogService &dialogs = TDialogService::Instance();
    if (QComboBox *c = CheckParentUserIDField()) {
        Focus(c);
        return false;
    }
    // The names are required only with dynamic levels switched on. They are tested in the order of
    // the page, and a text of blanks counts as empty.
    if (chkUseDynamicUserLevel->isChecked()) {
        const QList<QPair<QComboBox *, QString>> combos = {
            {cbUserLevelTable, tr("Please select User Level Table.")},
            {cbUserLevelIDFld, tr("Please select User Level ID Field.")},
            {cbUserLevelNameFld, tr("Please select User Level Name Field.")},
            {cbUserLevelPrivTable, tr("Please select User Level Permission Table.")},
            {cbTableNameFld, tr("Please select Table Name Field.")},
            {cbUserLevelFld, tr("Please select User Level Field.")},
            {cbUserLevelPrivFld, tr("Please select Permission Field.")}};
        for (const auto &c : combos)
            if (c.first->currentText().trimmed().isEmpty()) {
                SelectRootNode(NodeUserLevels);
                pcUserLevels->setCurrentWidget(tsDynamicUserLevels);
                Focus(c.first);
                dialogs.MessageDlg(c.second, TMsgDlgType::mtError, mbOK);
                return false;
            }
    }
    // A row that is not in the grid counts as unchecked, and its text as empty.
    auto checked = [this](const char *Row) {
        TPropRow *r = LoginRow(QString::fromLatin1(Row));
        return r && r->Checked();
    };
    auto text = [this](const char *Row) {
        TPropRow *r = LoginRow(QString::fromLatin1(Row));
        return r ? r->Text() : QString();
    };
    TAppContext &ctx = FHost.Context();
    KXPDatabase *db = MainDb(ctx);
    const QString userTable = ctx.GeneratorProject ? ctx.GeneratorProject->UserTable() : QString();
    KXPTable *users = db ? db->Table(userTable) : nullptr;

    if (checked("chkRegPage")) {
        TFieldList reg;
        FHost.Current().GetFld5(userTable, reg);
        // A list of one entry still counts as no field selected; two entries are the least that
        // pass.
        if (reg.size() <= 1) {
            ReportLoginOptionProblem(tr("Please select fields for registration page."), QStringLiteral("edFields"));
            return false;
        }
    }
    const QString email = text("cbEmailField"), activated = text("cbActivatedField"), profile = text("cbProfileField");
    // Names can be compared only if the user table was found. Without it this test is skipped and
    // the ones below still run.
    if ((!email.isEmpty() || !activated.isEmpty() || !profile.isEmpty()) && users) {
        const QList<std::tuple<QString, QString, QString>> fields = {
            {email, tr("Email field does not exist in user table."), QStringLiteral("cbEmailField")},
            {activated, tr("Activated field does not exist in user table."), QStringLiteral("cbActivatedField")},
            {profile, tr("Profile field does not exist in user table."), QStringLiteral("cbProfileField")}};
        for (const auto &[name, message, row] : fields)
            if (!name.isEmpty() && !users->Fields()->Item(name)) {
                ReportLoginOptionProblem(message, row);
                return false;
            }
    }
    // The email options of the registration and password change pages count only while their page
    // is enabled. The recovery page needs the address whenever it is on.
    const bool emailNeeded = (checked("chkRegPage") && checked("chkRegPageEmail"))
                             || (checked("chkChgPwdPage") && checked("chkChgPwdEmail")) || checked("chkPwdRecoveryPage");
    if (emailNeeded && email.isEmpty()) {
        ReportLoginOptionProblem(tr("Please select User Email Address Field."), QStringLiteral("cbEmailField"));
        return false;
    }
    if (checked("chkRegPageActivate")) {
        if (activated.isEmpty()) {
            ReportLoginOptionProblem(tr("Please select User Activated Field."), QStringLiteral("cbActivatedField"));
            return false;
        }
        if ((!UserIDField().isEmpty() && activated == UserIDField())
            || (!ParentUserIDField().isEmpty() && activated == ParentUserIDField())) {
            ReportLoginOptionProblem(tr("User Activated Field should not be the same as User ID Field or Parent User ID Field."),
                                     QStringLiteral("cbActivatedField"));
            return false;
        }
        if (!UserLevelField().isEmpty() && activated == UserLevelField()) {
            ReportLoginOptionProblem(tr("User Activated Field should not be the same as User Level Field."),
                                     QStringLiteral("cbActivatedField"));
            return false;
        }
        // The activated field is not empty at this point, so an empty email field cannot match it
        // by accident.
        if (activated == email) {
            ReportLoginOptionProblem(tr("User Activated Field should not be the same as User Email Address Field."),
                                     QStringLiteral("cbActivatedField"));
            return false;
        }
    }
    // Yes changes the field in the project right away, before the remaining checks have run. No
    // goes on without the field, and Cancel returns to the dialog.
    if (emailNeeded && users && checked("chkRegPage")) {
        KXPField *field = users->Fields()->Item(email);
        if (field && !field->FldRegister()) {
            const int answer = dialogs.MessageDlg(
                tr("You have enabled email sending features but the email field is not included in the registration page. "
                   "Do you want to add it?"),
                TMsgDlgType::mtConfirmation, mbYesNoCancel);
            if (answer == mrYes)
                field->setFldRegister(true);
            else if (answer == mrCancel)
                return false;
        }
    }
    // These three options need the profile field. The message leads to the option that was
    // switched on, not to the empty field row.
    for (const char *row : {"chkNoConcurrentLogin", "chkPwdExpiry", "chkCheckLoginRetry"})
        if (checked(row) && profile.isEmpty()) {
            ReportLoginOptionProblem(tr("Please select User Profile Field."), QString::fromLatin1(row));
            return false;
        }
    // Each pair is a list page command and the option it depends on. The command may be off while
    // the option is on, but not the other way round, and the focus goes to the missing option.
    const QList<QPair<QString, QString>> pairs = {{QStringLiteral("ResetConcurrentUser"), QStringLiteral("chkNoConcurrentLogin")},
                                                  {QStringLiteral("ResetLoginRetry"), QStringLiteral("chkCheckLoginRetry")},
                                                  {QStringLiteral("SetPasswordExpired"), QStringLiteral("chkPwdExpiry")},
                                                  {QStringLiteral("ResendRegisterEmail"), QStringLiteral("chkRegPageEmail")}};
    for (const auto &p : pairs) {
        TPropRow *first = LoginRow(p.first), *second = LoginRow(p.second);
        // Both rows are used without a null test, so the names in the pairs must exist in
        // LoginOptionRows.
        if (first->Checked() && !second->Checked()) {
            ReportLoginOptionProblem(QStringLiteral("You have enabled '%1' but '%2' is not enabled.").arg(first->Caption, second->Caption),
                                     p.second);
            return false;
        }
    }
    return true;
}

// Closing by OK ends the grid's open editor first, so the checks read the rows and not a
// half-finished edit. Returning without the base call keeps the dialog open; other results close
// it unchecked.
void TfrmAdvSecu::done(int Result)
{
    if (Result == QDialog::Accepted) {
        vgLogin->CloseEditor();
        if (!FormCloseQuery())
            return;
    }
    QDialog::done(Result);
}

// Writing happens after exec has returned Accepted, so the checks have passed by then. Cancelling
// writes none of it.
bool TfrmAdvSecu::Execute()
{
    if (exec() != QDialog::Accepted)
        return false;
    WriteResults();
    return true;
}

// Writes the anonymous masks, the User ID settings and the edit tag of the user level field to the
// project's objects. The user levels and the login options are not written here. Objects that are
// no longer found are passed over.
void TfrmAdvSecu::WriteResults()
{
    TAppContext &ctx = FHost.Context();
    KXPDatabase *db = MainDb(ctx);
    KXPProject *project = ctx.GeneratorProject;
    if (!db || !project)
        return;
    TBookmarkGuard bookmark(FHost.Current());
    for (const auto &a : FAnonymousUser)
        if (KXPTable *t = db->Table(a.first))
            t->setTblAnonymousAllow(a.second);
    KXPTable *users = db->Table(project->UserTable());
    if (users)
        users->setTblUserIDField(UserIDField());
    // A checked row stores this configured value and an unchecked one 0. A different positive
    // value the table had before is replaced by it.
    const int allow = ctx.Settings().ReadInteger(QStringLiteral("Settings/General"), QStringLiteral("DefaultUserIDAllow"),
                                                 Permission::DefaultUserIDAllow);
    for (int i = 0; i < UserIDGrid->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = UserIDGrid->topLevelItem(i);
        if (KXPTable *t = db->Table(row->text(0))) {
            t->setTblUserIDField(row->text(1));
            t->setTblUserIDAllow(row->checkState(2) == Qt::Checked ? allow : 0);
        }
    }
    KXPField *levelField = users && !UserLevelField().isEmpty() ? users->Fields()->Item(UserLevelField()) : nullptr;
    if (levelField) {
        // The level field becomes a SELECT in both cases. Dynamic levels take its choices from the
        // chosen table, and static ones get a fixed list made from the tree, with the two built-in
        // levels in front.
        if (chkUseDynamicUserLevel->isChecked()) {
            levelField->setFldTagSource(QStringLiteral("Table"));
            levelField->setFldTagLnkTable(cbUserLevelTable->currentText());
            levelField->setFldTagLnkField(cbUserLevelIDFld->currentText());
            levelField->setFldTagLnkDisplay(cbUserLevelNameFld->currentText());
        } else {
            QStringList all;
            QTreeWidgetItem *levels = RootNode(NodeUserLevels);
            for (int i = 0; levels && i < levels->childCount(); ++i)
                all << levels->child(i)->text(0);
            levelField->setFldTagValue(UserLevelTagValue(all));
            levelField->setFldTagSource(QStringLiteral("Values"));
        }
        levelField->setFldEditTag(QStringLiteral("SELECT"));
    }
}

// Lets the user pick the registration fields and stores the choice in the field objects as soon as
// the list is confirmed. It is not undone when the main dialog is cancelled afterwards.
void TfrmAdvSecu::edFieldsEditPropertiesButtonClick()
{
    TAppContext &ctx = FHost.Context();
    KXPDatabase *db = MainDb(ctx);
    KXPProject *project = ctx.GeneratorProject;
    if (!project)
        return;
    TBookmarkGuard bookmark(FHost.Current());
    KXPTable *users = db ? db->Table(project->UserTable()) : nullptr;
    TfrmCheckList dialog(this);
    dialog.setWindowTitle(tr("Select Fields for Registration Page"));
    QList<KXPField *> fields;
    // The library counts fields from 1, while the local list and the check list start at 0.
    if (users)
        for (int i = 1; i <= users->Fields()->Count(); ++i)
            fields << users->Fields()->ItemAt(i);
    bool any = false;
    for (KXPField *f : fields)
        any = any || f->FldRegister();
    const QString email = LoginRow(QStringLiteral("cbEmailField"))->Text();
    for (KXPField *f : fields) {
        bool check = f->FldRegister();
        // When no field has been selected yet, a first choice is proposed: mandatory fields, the
        // password field, the user name field unless it is an auto-increment one, and the email
        // field. One field already selected is enough to show the stored choice instead.
        if (!any)
            check = f->FldNotNull() || f->FldRequired() || f->FldName() == project->PasswordField()
                    || (f->FldName() == project->UserNameField() && !f->FldAutoIncrement()) || f->FldName() == email;
        dialog.AddItem(f->FldName(), check);
    }
    if (!dialog.Execute())
        return;
    QStringList names;
    // The check list got one item per field in the same order, so an index stands for the same
    // field in both.
    for (int i = 0; i < fields.size(); ++i) {
        const bool on = dialog.ItemList->item(i)->checkState() == Qt::Checked;
        fields.at(i)->setFldRegister(on);
        if (on)
            names << fields.at(i)->FldName();
    }
    vgLogin->Model()->PostValue(LoginRow(QStringLiteral("edFields")), FieldCommaText(names));
}

// Like the registration fields, the choice is written to the tables when the list is confirmed,
// independent of how the main dialog ends.
void TfrmAdvSecu::cbTableNameFldButtonClick()
{
    TAppContext &ctx = FHost.Context();
    KXPDatabase *db = MainDb(ctx);
    TBookmarkGuard bookmark(FHost.Current());
    TfrmCheckList dialog(this);
    dialog.setWindowTitle(tr("Select Tables for Permission Setup Page"));
    QList<KXPTable *> listed;
    const TProjectObjects &objects = ctx.ProjectObjects;
    for (int kind = okTable; kind <= okLinkTable; ++kind)
        for (int i = 0; i < objects.Count(); ++i) {
            if (objects.KindAt(i) != kind || !FHost.IsLoaded(objects.Name(i)))
                continue;
            KXPTable *t = db ? db->Table(objects.Name(i)) : nullptr;
            if (!t)
                continue;
            dialog.AddItem(t->TblName(), t->TblPermissionSetup(), true, ImageListIcon(KindImage(kind)));
            // Appended together with the list item and only for tables that were found, so the two
            // lists stay in step for the write-back by index.
            listed << t;
        }
    if (!dialog.Execute())
        return;
    for (int i = 0; i < listed.size(); ++i)
        listed.at(i)->setTblPermissionSetup(dialog.ItemList->item(i)->checkState() == Qt::Checked);
}

namespace {

// Keeps the project's dynamic-loading flag off while tables are created and puts
// it back on every path.
class TDynamicLoadingOff {
public:
    // The old setting is read before it is switched off. A null project is accepted and leaves
    // nothing to restore.
    explicit TDynamicLoadingOff(KXPProject *P) : FProject(P), FKept(P && P->LoadTablesDynamically())
    {
        if (FProject)
            FProject->setLoadTablesDynamically(false);
    }
    ~TDynamicLoadingOff()
    {
        if (FProject)
            FProject->setLoadTablesDynamically(FKept);
    }

private:
    KXPProject *FProject;
    bool FKept;
};

// Collects what the SQL helpers need to quote and qualify names. The separate PostgreSQL schema is
// used only when the general one is empty.
TUserLevelTarget TargetOf(KXPDatabase &Db, TdbType Type)
{
    TUserLevelTarget t;
    t.Type = Type;
    t.QuoteStart = Db.QuoteStart();
    t.QuoteEnd = Db.QuoteEnd();
    t.Schema = Db.Schema();
    if (t.Schema.isEmpty() && Type == dbPostgreSQL)
        t.Schema = Db.PostgreSqlSchema();
    return t;
}

} // namespace

// Lets the user confirm the scripts, runs them one by one, brings the new tables into the project
// and then fills in their names. A failure stops the run and is shown; statements that have
// already run are not undone here.
void TfrmAdvSecu::btnCreateTablesClick()
{
    TAppContext &ctx = FHost.Context();
    TDialogService &dialogs = TDialogService::Instance();
    const TdbType type = ProjectDbType(ctx);
    KXPDatabase *db = MainDb(ctx);
    if (!CanCreateUserLevelTables(type) || !db) {
        dialogs.MessageDlg(tr("Database type not supported."), TMsgDlgType::mtInformation, mbOK);
        return;
    }
    TUserLevelCreateRequest request;
    request.InsertTemplates = UserLevelInsertTemplates();
    if (!FHost.CreateUserLevelTablesDialog(request))
        return;
    // The order is that of execution: the level table has to exist before its rows are inserted,
    // and the permission table comes last.
    QStringList statements{request.LevelTableSql};
    statements << request.InsertSql << request.PermissionTableSql;
    const TUserLevelTarget target = TargetOf(*db, type);
    // Lives until the method returns, so the flag is still off while SynchronizeDB runs, and every
    // return from here on restores it.
    TDynamicLoadingOff dynamic(ctx.GeneratorProject);
    {
        // Held in an optional so that the wait cursor can be ended early, before a message opens.
        // The block also ends it and releases the connection before the project is synchronised.
        std::optional<TWaitCursor> wait(std::in_place);
        TDbHandle handle;
        QString error;
        if (!FHost.OpenProjectDatabase(handle, error)) {
            dialogs.ShowError(error);
            return;
        }
        for (QString statement : statements) {
            statement = statement.trimmed();
            // Semicolons at the end are cut off, so "INSERT ...;;" is sent as "INSERT ...". A text
            // that was nothing but semicolons becomes empty and is skipped below.
            while (statement.endsWith(QLatin1Char(';')))
                statement.chop(1);
            // On Oracle the scripts carry a :SchemaName placeholder, which is replaced by the
            // quoted schema name in any letter case. The word boundary leaves a longer name such
            // as :SchemaName2 alone.
            if (type == dbOracle)
                statement.replace(QRegularExpression(QStringLiteral(":SchemaName\\b"), QRegularExpression::CaseInsensitiveOption),
                                  QuotedFieldName(target.Schema, target));
            if (statement.isEmpty())
                continue;
            QSqlQuery q(handle.Database());
            if (!q.exec(statement)) {
                error = DbErrorText(q.lastError());
                q.finish();
                wait.reset();
                dialogs.ShowError(error);
                return;
            }
        }
    }
    // The new tables become project objects.
    if (!FHost.SynchronizeDB()) {
        dialogs.ShowError(ctx.GeneratorProject ? ctx.GeneratorProject->LastError : QString());
        return;
    }
    // The names are filled in once the synchronisation has succeeded, so the combos do not point
    // at tables the project does not know yet.
    SetDynamicNames(request.Names);
    dialogs.MessageDlg(tr("Tables have been created successfully."), TMsgDlgType::mtInformation, mbOK);
}

// Copies the static levels and the permissions to the tables named on the page, after a
// confirmation. Stored rows of levels that are gone are then offered for deletion. The success
// message also follows when the user keeps those rows.
void TfrmAdvSecu::btnMigrateClick()
{
    TAppContext &ctx = FHost.Context();
    TDialogService &dialogs = TDialogService::Instance();
    if (dialogs.MessageDlg(tr("Velobrix will migrate the existing static User Levels to the database. Existing settings in the "
                              "User Level Table and User Level Permission Table may be overwritten. Do you want to continue?"),
                           TMsgDlgType::mtConfirmation, mbYesNo)
        != mrYes)
        return;
    KXPDatabase *db = MainDb(ctx);
    KXPProject *project = ctx.GeneratorProject;
    if (!db || !project)
        return;
    const TUserLevelTableNames names = DynamicNames();
    // Both target tables are tested before anything is written, so a linked permission table
    // cannot stop the work halfway through.
    for (const QString &table : {names.LevelTable, names.PermissionTable}) {
        KXPTable *t = db->Table(table);
        if (t && t->Kind() == KXPTableKind::LinkTable) {
            dialogs.MessageDlg(tr("Migrating data to Linked Table is not supported."), TMsgDlgType::mtError, mbOK);
            return;
        }
    }
    TUserLevelMigration data;
    data.ProjectId = project->ProjID();
    data.Anonymous = FAnonymousUser;
    // Goes through UserLevels and not FUserLevels, so the lists have the tree's levels in the
    // tree's order. A list that cannot be read ends the migration before the database is opened.
    for (const auto &o : UserLevels()) {
        TLevelList list;
        if (!ReadList(o.second, list))
            return;
        data.Objects.append({o.first, list});
    }
    if (data.Objects.isEmpty())
        return;
    const TUserLevelTarget target = TargetOf(*db, ProjectDbType(ctx));
    std::optional<TWaitCursor> wait(std::in_place);
    TDbHandle handle;
    QString error;
    // Opening and migrating share one error text. If opening fails the migration is not attempted,
    // and the message is that of the step that failed.
    if (!FHost.OpenProjectDatabase(handle, error) || !MigrateUserLevels(handle.Database(), target, names, data, error)) {
        wait.reset();
        dialogs.ShowError(error);
        return;
    }
    // Rows of levels that no longer exist would still grant their permissions.
    QList<QPair<int, QString>> stale;
    // The size of the first object's list is passed as the number of levels. That relies on the
    // lists having been aligned with the tree by UserLevels.
    if (!StalePermissionRows(handle.Database(), target, names, data, data.Objects.first().second.size(), stale, error)) {
        wait.reset();
        dialogs.ShowError(error);
        return;
    }
    wait.reset();
    // The conditions run in order: with no stale rows there is no question, without a Yes nothing
    // is deleted, and the error is shown only when the deletion itself fails.
    if (!stale.isEmpty()
        && dialogs.MessageDlg(tr("%1 permission rows of this project belong to user levels that no longer exist and still grant "
                                 "their permissions. Do you want to delete them?")
                                  .arg(stale.size()),
                              TMsgDlgType::mtWarning, mbYesNo)
               == mrYes
        && !DeletePermissionRows(handle.Database(), target, names, stale, error)) {
        dialogs.ShowError(error);
        return;
    }
    dialogs.MessageDlg(tr("User Level permissions have been migrated successfully."), TMsgDlgType::mtInformation, mbOK);
}
