/*
 * Shows a modeless dialog that lists code snippets in a tree, grouped by type, with the texts of
 * the focused one in tabs below. Each show reads the snippets of the current kind again from the
 * "code" folder into FSnippets and rebuilds the tree. Rows carry just a snippet ID, which is
 * looked up in FSnippets when a row gains focus or is added, so list and tree must be refilled
 * together. Adding emits a signal with the texts and leaves the dialog open.
 */
#include "code/CodeRepository.h"
#include "code/CodeHost.h"
#include "core/SettingsStore.h"
#include "widgets/FormPlacement.h"
#include "widgets/TabPages.h"
#include <QHideEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Set on snippet rows only. Group rows have no value here, and that is how they are told apart.
constexpr int SnippetRole = Qt::UserRole + 1;
}

// A kind outside 0 to 2 becomes 0 here, while SetKind ignores one. The tree stays empty until
// showEvent loads it.
TfrmCodeRepository::TfrmCodeRepository(TCodeHost &Host, int Kind, QWidget *Parent)
    : QDialog(Parent), FHost(Host), FKind(Kind >= 0 && Kind < 3 ? Kind : 0)
{
    setObjectName(QStringLiteral("CodeRepositoryForm"));
    setWindowTitle(tr("Code Repository"));
    setModal(false);
    setMinimumSize(658, 505);
    auto *Layout = new QVBoxLayout(this);
    auto *Splitter = new QSplitter(Qt::Vertical, this);
    grdSnippets = new QTreeWidget(Splitter);
    grdSnippets->setObjectName(QStringLiteral("grdSnippets"));
    grdSnippets->setHeaderLabels({tr("Name"), tr("Version"), tr("Type"), tr("Author"), tr("File")});
    grdSnippets->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSnippets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSnippets->setRootIsDecorated(true);
    pcCode = new QTabWidget(Splitter);
    // M and Page are references to members, and both end up pointing to the same widget, so a page
    // pointer can be passed to indexOf.
    const auto Memo = [this](QPlainTextEdit *&M, QWidget *&Page, const QString &Caption) {
        M = new QPlainTextEdit(pcCode);
        M->setReadOnly(true);
        M->setLineWrapMode(QPlainTextEdit::NoWrap);
        M->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        Page = M;
        pcCode->addTab(M, Caption);
    };
    Memo(mmDescription, tsDescription, tr("Description"));
    Memo(mmCode, tsCode, tr("Code"));
    Memo(mmGlobalCode, tsGlobalCode, tr("Global Code"));
    mmDescription->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Splitter->setSizes({300, 200});
    Layout->addWidget(Splitter, 1);
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch();
    btnAdd = new QPushButton(tr("Add to Editor"), this);
    btnAdd->setAutoDefault(false);
    btnClose = new QPushButton(tr("Close"), this);
    btnClose->setAutoDefault(false);
    Buttons->addWidget(btnAdd);
    Buttons->addWidget(btnClose);
    Layout->addLayout(Buttons);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmCodeRepository::DialogButtonsClickOk);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    // Double-clicking a group row adds nothing.
    connect(grdSnippets, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *Item) {
        if (Item && Item->data(0, SnippetRole).isValid())
            DialogButtonsClickOk();
    });
    connect(grdSnippets, &QTreeWidget::currentItemChanged, this, [this] { FocusedRowChanged(); });
    if (!LoadFormPlacement(this, PlacementKeys::CodeRepositoryForm, FHost.Settings()))
        resize(720, 540);
}

TfrmCodeRepository::~TfrmCodeRepository() = default;

// Reloads at once, but only for a valid kind that differs from the current one.
void TfrmCodeRepository::SetKind(int Kind)
{
    if (Kind < 0 || Kind >= 3 || Kind == FKind)
        return;
    FKind = Kind;
    LoadCode();
}

void TfrmCodeRepository::LoadCode()
{
    setCursor(Qt::WaitCursor);
    btnAdd->setEnabled(false);
    btnClose->setEnabled(false);
    grdSnippets->setUpdatesEnabled(false);
    grdSnippets->clear();
    // Replacing the list ends the life of the entries that earlier FocusedSnippet results pointed
    // to.
    FSnippets = CodeRules::LoadSnippets(FHost.AppFolder() + QStringLiteral("code"), FKind);
    QHash<QString, QTreeWidgetItem *> Groups;
    for (const CodeRules::TSnippet &S : FSnippets) {
        // Group refers to the hash entry itself, null for a new type, so the assignment below
        // registers the new item. Groups therefore appear in the order their types are first met.
        QTreeWidgetItem *&Group = Groups[S.Type];
        if (!Group) {
            Group = new QTreeWidgetItem(grdSnippets, {S.Type});
            Group->setFirstColumnSpanned(true);
        }
        auto *Row = new QTreeWidgetItem(Group, {S.Name, S.Version, S.Type, S.Author, S.File});
        Row->setData(0, SnippetRole, S.ID);
    }
    // Expanding comes before the resizing so that the snippet rows count towards the column
    // widths.
    grdSnippets->expandAll();
    for (int C = 0; C < grdSnippets->columnCount(); ++C)
        grdSnippets->resizeColumnToContents(C);
    grdSnippets->setUpdatesEnabled(true);
    if (grdSnippets->topLevelItemCount() && grdSnippets->topLevelItem(0)->childCount())
        grdSnippets->setCurrentItem(grdSnippets->topLevelItem(0)->child(0));
    // With no snippets no row becomes current, so this call is what empties the memos and updates
    // the Global Code tab.
    FocusedRowChanged();
    btnAdd->setEnabled(true);
    btnClose->setEnabled(true);
    unsetCursor();
}

// Returns null when nothing or a group row is current. The pointer leads into FSnippets, so don't
// keep it across LoadCode.
const CodeRules::TSnippet *TfrmCodeRepository::FocusedSnippet() const
{
    QTreeWidgetItem *Item = grdSnippets->currentItem();
    if (!Item || !Item->data(0, SnippetRole).isValid())
        return nullptr;
    const int ID = Item->data(0, SnippetRole).toInt();
    for (const auto &S : FSnippets)
        if (S.ID == ID)
            return &S;
    return nullptr;
}

// An unknown ID leaves the current row as it is. Call this after showing the dialog, since
// showEvent reloads and selects the first snippet.
void TfrmCodeRepository::FocusSnippet(int ID)
{
    for (int G = 0; G < grdSnippets->topLevelItemCount(); ++G)
        for (int R = 0; R < grdSnippets->topLevelItem(G)->childCount(); ++R)
            if (grdSnippets->topLevelItem(G)->child(R)->data(0, SnippetRole).toInt() == ID)
                grdSnippets->setCurrentItem(grdSnippets->topLevelItem(G)->child(R));
}

void TfrmCodeRepository::FocusedRowChanged()
{
    const CodeRules::TSnippet *S = FocusedSnippet();
    mmDescription->setPlainText(S ? S->Description : QString());
    mmCode->setPlainText(S ? S->Code : QString());
    mmGlobalCode->setPlainText(S ? S->GlobalCode : QString());
    const bool HasGlobal = S && !S->GlobalCode.trimmed().isEmpty();
    const int At = pcCode->indexOf(tsGlobalCode);
    // Switches to Code before the current tab is hidden. Global code made up of whitespace counts
    // as none.
    if (!HasGlobal && pcCode->currentWidget() == tsGlobalCode)
        pcCode->setCurrentWidget(tsCode);
    SetTabShown(pcCode, At, HasGlobal);
}

void TfrmCodeRepository::DialogButtonsClickOk()
{
    if (const CodeRules::TSnippet *S = FocusedSnippet())
        emit AddToEditor(S->Code, S->GlobalCode);
}

void TfrmCodeRepository::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    LoadCode();
}

// Spontaneous hides come from the window system, for example on minimising, and don't save the
// placement.
void TfrmCodeRepository::hideEvent(QHideEvent *Event)
{
    // However the window goes (Close, Esc, the title bar), its placement is kept.
    if (!Event->spontaneous())
        SaveFormPlacement(this, PlacementKeys::CodeRepositoryForm, FHost.Settings());
    QDialog::hideEvent(Event);
}
