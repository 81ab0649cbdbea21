/*
 * Shows the code base's events as a tree beside a code editor and keeps the project's scripts in
 * step with what is typed. Choosing a node first stores the text of the node left behind, then
 * loads the stored code of the new one or, failing that, its default. Typing restarts a short
 * timer that stores the text; losing focus and Flush store it too. Only code that differs from the
 * default stays in the project. FBusy blocks storing and selection changes while a store or a
 * clear runs, and FLoading tells loaded text from typed text.
 */
#include "code/EventsEditor.h"
#include "code/CodeHost.h"
#include "code/CodeRepository.h"
#include "code/CodeRules.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "genlib/KXPObjects.h"
#include "widgets/CodeEditor.h"
#include "widgets/FindReplaceDialog.h"
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Marks the nodes that carry a script. The casts to TEventItem depend on it, so no other kind of
// item may use this value.
constexpr int EventItemType = QTreeWidgetItem::UserType + 35;

class TEventItem : public QTreeWidgetItem {
public:
    TEventItem(QTreeWidgetItem *Parent, const TCustomScript &S) : QTreeWidgetItem(Parent, EventItemType), Script(S)
    {
        setText(0, S.ScriptName);
    }
    // TEventsTree::Script hands out pointers to this member, so they are valid only as long as the
    // node exists.
    TCustomScript Script;
};

// Event nodes with code of the project's own are drawn bold.
class TEventsDelegate : public QStyledItemDelegate {
public:
    TEventsDelegate(TEventsEditor &Editor, QObject *Parent) : QStyledItemDelegate(Parent), FEditor(Editor) {}

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        QTreeWidgetItem *Item = FEditor.tvEvents->itemFromIndex(Index);
        // Worked out anew whenever a row is painted, so after a change to the stored scripts a
        // repaint of the viewport is enough to refresh the bold type.
        if (Item && Item->type() == EventItemType && FEditor.IsChanged(Item))
            Option->font.setBold(true);
    }

private:
    TEventsEditor &FEditor;
};

} // namespace

TEventsTree::TEventsTree(QWidget *Parent) : QTreeWidget(Parent)
{
    setObjectName(QStringLiteral("tvEvents"));
    setHeaderHidden(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
}

// Gives nullptr for no item and for group, kind and page nodes, which lets callers use the result
// as the test for "an event is selected".
TCustomScript *TEventsTree::Script(QTreeWidgetItem *Item)
{
    return Item && Item->type() == EventItemType ? &static_cast<TEventItem *>(Item)->Script : nullptr;
}

// Walks down one caption per level, taking the first child whose text matches exactly. A backslash
// separates the levels, so "Server\Page" looks for "Page" below "Server". One missing level gives
// nullptr.
QTreeWidgetItem *TEventsTree::FindPath(const QString &Path) const
{
    const QStringList Parts = Path.split(QLatin1Char('\\'));
    QTreeWidgetItem *Node = nullptr;
    for (const QString &P : Parts) {
        QTreeWidgetItem *Found = nullptr;
        const int N = Node ? Node->childCount() : topLevelItemCount();
        for (int I = 0; I < N && !Found; ++I) {
            QTreeWidgetItem *C = Node ? Node->child(I) : topLevelItem(I);
            if (C->text(0) == P)
                Found = C;
        }
        if (!Found)
            return nullptr;
        Node = Found;
    }
    return Node;
}

QItemSelectionModel::SelectionFlags TEventsTree::selectionCommand(const QModelIndex &Index, const QEvent *Event) const
{
    // While a store or a clear runs, clicks and keys leave the selection alone, so the event being
    // written stays the selected one.
    if (CanChange && !CanChange())
        return QItemSelectionModel::NoUpdate;
    return QTreeWidget::selectionCommand(Index, Event);
}

TEventsEditor::TEventsEditor(TCodeHost &Host, QWidget *Parent) : QWidget(Parent), FHost(Host)
{
    setObjectName(QStringLiteral("EventsEditor"));
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    auto *Splitter = new QSplitter(Qt::Horizontal, this);
    FSplitter = Splitter;
    Layout->addWidget(Splitter);

    tvEvents = new TEventsTree(Splitter);
    tvEvents->CanChange = [this] { return !FBusy; };
    tvEvents->setItemDelegate(new TEventsDelegate(*this, tvEvents));
    connect(tvEvents, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *Current, QTreeWidgetItem *Previous) {
        // What was typed for the event left behind is stored before another is shown.
        Timer3->stop();
        // The tree's current item is already the new node at this point, so the node left behind
        // has to be named; otherwise its text would be stored under the new event.
        SaveEventCode(ssOther, Previous);
        tvEventsChange(Current);
    });

    auto *Right = new QWidget(Splitter);
    auto *RightLayout = new QVBoxLayout(Right);
    RightLayout->setContentsMargins(0, 0, 0, 0);
    RightLayout->setSpacing(0);
    tbEditor = new QToolBar(tr("Editor"), Right);
    tbEditor->setObjectName(QStringLiteral("tbEditor"));
    tbEditor->setToolButtonStyle(Qt::ToolButtonTextOnly);
    RightLayout->addWidget(tbEditor);
    smEvent = new TCodeEditor(Right);
    smEvent->setObjectName(QStringLiteral("smEvent"));
    smEvent->setContextMenuPolicy(Qt::CustomContextMenu);
    RightLayout->addWidget(smEvent, 1);
    Splitter->addWidget(tvEvents);
    Splitter->addWidget(Right);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({230, 670});

    // Makes an action, files it in FActions under its name and, if it has a key, adds it to this
    // widget. The shortcut then works only while the focus is in the editor or one of its
    // children, so two such panes do not compete for the same key.
    const auto Add = [this](const char *Name, const QString &Caption, const QString &Hint, const QKeySequence &Key,
                            std::function<void()> Do) {
        auto *A = new QAction(Caption, this);
        A->setObjectName(QString::fromLatin1(Name));
        A->setToolTip(Hint);
        if (!Key.isEmpty()) {
            A->setShortcut(Key);
            A->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(A);
        }
        connect(A, &QAction::triggered, this, [Do = std::move(Do)] { Do(); });
        FActions.insert(QString::fromLatin1(Name), A);
        return A;
    };
    tbEditor->addAction(Add("dxBarBtnUndo", tr("Undo"), tr("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { Undo(); }));
    tbEditor->addAction(Add("dxBarBtnRedo", tr("Redo"), tr("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { Redo(); }));
    tbEditor->addAction(Add("dxBarBtnFind", tr("Find"), tr("Find"), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { Find(); }));
    tbEditor->addAction(Add("dxBarBtnReplace", tr("Replace"), tr("Replace"), QKeySequence(Qt::CTRL | Qt::Key_R), [this] { Replace(); }));
    tbEditor->addAction(Add("dxBarBtnFindNext", tr("Find next"), tr("Find/Replace next"), QKeySequence(Qt::Key_F3), [this] { FindNext(); }));
    QAction *Wrap = Add("dxBarBtnWordWrap", tr("Word wrap"), tr("Word wrap"), {}, [] {});
    Wrap->setCheckable(true);
    // Add connects a callback without arguments, but word wrap needs the checked state. The empty
    // callback is removed and one that receives the state takes its place.
    disconnect(Wrap, &QAction::triggered, this, nullptr);
    connect(Wrap, &QAction::triggered, this, [this](bool Down) {
        FHost.Settings().WriteBool(Sections::General, SettingNames::WordWrap, Down);
        SetWordWrap(Down);
    });
    tbEditor->addAction(Wrap);
    tbEditor->addSeparator();
    tbEditor->addAction(Add("dxBarBtnClear", tr("&Clear"), tr("Clear"), {}, [this] { ClearEvent(); }));
    tbEditor->addSeparator();
    tbEditor->addAction(Add("dxBarBtnCodeRepository", tr("Code &Repository..."), tr("Code Repository"), {},
                            [this] { OpenCodeRepository(); }));
    // Context menu only.
    Add("miCut", tr("Cut"), tr("Cut"), {}, [this] { smEvent->cut(); });
    Add("miCopy", tr("Copy"), tr("Copy"), {}, [this] { smEvent->copy(); });
    Add("miPaste", tr("Paste"), tr("Paste"), {}, [this] { smEvent->paste(); });
    Add("miSelectAll", tr("Select all"), tr("Select all"), {}, [this] { smEvent->selectAll(); });
    Add("miRepeatForAllFields", tr("Repeat for All Fields"), tr("Repeat for All Fields"), {}, [this] { RepeatForAllFields(); });
    FContextMenu = new QMenu(this);
    // The menu shares its Undo and Redo actions with the toolbar, so enabling or disabling them
    // shows in both places.
    for (const char *N : {"dxBarBtnUndo", "dxBarBtnRedo", "miCopy", "miCut", "miPaste", "miSelectAll", "miRepeatForAllFields"})
        FContextMenu->addAction(FActions.value(QString::fromLatin1(N)));
    connect(smEvent, &QWidget::customContextMenuRequested, this, &TEventsEditor::ShowContextMenu);

    FFind = new TFindReplaceController(this);
    Timer3 = new QTimer(this);
    // Each change restarts the single-shot timer, so the text is stored 250 ms after the last
    // change and not at every key.
    Timer3->setSingleShot(true);
    Timer3->setInterval(250);
    connect(Timer3, &QTimer::timeout, this, [this] {
        Timer3->stop();
        SaveEventCode(ssTimer);
    });
    connect(smEvent, &QsciScintilla::textChanged, this, [this] {
        // Text put in by LoadEditorText is not typing and must neither mark the event as edited
        // nor start a store.
        if (FLoading)
            return;
        FEdited = true;
        Timer3->start();
    });
    connect(smEvent, &TCodeEditor::FocusLost, this, [this] {
        Timer3->stop();
        SaveEventCode(ssEditor);
    });
    connect(smEvent, &TCodeEditor::CompletionRequested, this, &TEventsEditor::RequestCompletion);
    // Undo and redo availability changes with the text, so both actions are refreshed at each
    // change and stay off in a read-only editor.
    const auto UndoRedo = [this] {
        const bool On = smEvent && !smEvent->isReadOnly();
        FActions.value(QStringLiteral("dxBarBtnUndo"))->setEnabled(On && smEvent->isUndoAvailable());
        FActions.value(QStringLiteral("dxBarBtnRedo"))->setEnabled(On && smEvent->isRedoAvailable());
    };
    connect(smEvent, &QsciScintilla::textChanged, this, UndoRedo);

    const bool WordWrap = FHost.Settings().ReadBool(Sections::General, SettingNames::WordWrap, false);
    Wrap->setChecked(WordWrap);
    SetWordWrap(WordWrap);
    // No event is selected yet, so there is nothing the text could be stored under.
    SetEditorEnabled(false);
}

TEventsEditor::~TEventsEditor()
{
    // The repository window's parent is window(), not this editor, so it would otherwise outlive
    // the editor that its signal feeds.
    if (FRepository)
        delete FRepository.data();
}

QAction *TEventsEditor::Action(const QString &Name) const
{
    return FActions.value(Name);
}

QString TEventsEditor::ProjectLanguage() const
{
    KXPProject *P = FHost.Project();
    return P ? P->CodeLanguage() : QStringLiteral("C#");
}

QString TEventsEditor::LanguageOf(const TCustomScript &Script) const
{
    return CodeRules::EventLanguage(Script.ScriptType, ProjectLanguage());
}

QString TEventsEditor::TableNameFor(const TCustomScript &Script) const
{
    KXPTable *T = FHost.CurrentTable();
    // Only "Table" events belong to one table. For the others the name stays empty, so their key
    // is the same whichever table is current.
    return Script.ScriptCodeType == QLatin1String("Table") && T ? T->TblName() : QString();
}

QString TEventsEditor::GetEventLang() const
{
    const TCustomScript *S = TEventsTree::Script(tvEvents->currentItem());
    return S ? LanguageOf(*S) : ProjectLanguage();
}

bool TEventsEditor::LoadEventTree(const QString &FileName, QString &Error)
{
    IXMLVelobrixcodebaseType CodeBase;
    // A file that fails to load leaves the present tree and code base as they were; Error tells
    // the caller why.
    if (!LoadCodebase(FileName, CodeBase, Error))
        return false;
    LoadEventTree(CodeBase);
    return true;
}

void TEventsEditor::AddScriptsNodes(QTreeWidgetItem *Parent, const QString &ScriptType, const QString &CodeType,
                                    const aspcodebase::IXMLScriptsType &Scripts)
{
    auto *Node = new QTreeWidgetItem(Parent, {Scripts.For()});
    // The last three fields start empty. ShowEventCode fills in the table name when the event is
    // shown, and GetDefaultEventCode the default code and its language when first needed.
    for (int I = 0; I < Scripts.Count(); ++I)
        new TEventItem(Node, TCustomScript{ScriptType, CodeType, Scripts.Id(), Scripts.Script(I).Name(), {}, {}, {}});
}

int TEventsEditor::TreeWidthNeeded() const
{
    // QTreeView makes sizeHintForColumn protected while its base class has it public, hence the
    // cast; the call still reaches the tree's own version. Frame and scroll bar are added so that
    // neither covers the captions.
    return static_cast<const QAbstractItemView *>(tvEvents)->sizeHintForColumn(0) + 2 * tvEvents->frameWidth()
           + tvEvents->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tvEvents) + 4;
}

// Widens the tree once, as soon as it is visible, filled and has a width, and then never again, so
// a splitter position set by the user stays. With 900 pixels to share, a tree needing 300 gets
// 300, and one needing 520 is held to half, 450. A tree that is already wide enough is not
// narrowed.
void TEventsEditor::FitTree()
{
    if (FTreeFitted || !isVisible() || tvEvents->topLevelItemCount() == 0)
        return;
    const int total = FSplitter->width() - FSplitter->handleWidth();
    if (total <= 0)
        return;
    FTreeFitted = true;
    const int tree = qMin(TreeWidthNeeded(), total / 2);
    if (tree > FSplitter->sizes().value(0))
        FSplitter->setSizes({tree, total - tree});
}

void TEventsEditor::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    FitTree();
}

void TEventsEditor::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    FitTree();
}

void TEventsEditor::LoadEventTree(const IXMLVelobrixcodebaseType &CodeBase)
{
    // The code base is kept because rebuilding the table nodes and looking up default code read it
    // long after loading.
    FCodeBase = CodeBase;
    tvEvents->setUpdatesEnabled(false);
    tvEvents->clear();
    // Forgets the object kind the table nodes were built for, so that the next rebuild is not
    // skipped.
    tvEvents->Tag = 0;
    const auto &Groups = FCodeBase.Customscripts();
    for (int G = 0; G < Groups.Count(); ++G) {
        const auto &Group = Groups.Item(G);
        auto *GroupNode = new QTreeWidgetItem(tvEvents, {Group.Desc()});
        for (int K = 0; K < Group.Count(); ++K) {
            const auto &Kind = Group.Scriptcode(K);
            auto *KindNode = new QTreeWidgetItem(GroupNode, {Kind.Desc()});
            for (int S = 0; S < Kind.Count(); ++S)
                AddScriptsNodes(KindNode, Group.Type(), Kind.Type(), Kind.Scripts(S));
        }
    }
    tvEvents->expandAll();
    tvEvents->setUpdatesEnabled(true);
    if (tvEvents->topLevelItemCount()) {
        // The first top node is a group and not an event, so selecting it leaves the editor empty
        // and disabled.
        tvEvents->setCurrentItem(tvEvents->topLevelItem(0));
        tvEvents->scrollToItem(tvEvents->currentItem());
    }
}

// Refits the event nodes of the "Table" kinds to the current object, and keeps the selected event
// if the new nodes have it too. Nodes of other kinds do not depend on the object and are left
// alone.
void TEventsEditor::RebuildTableEventNodes()
{
    KXPTable *T = FHost.CurrentTable();
    if (!T)
        return;
    const TObjectKind Kind = CodeRules::ObjectKindOf(*T);
    // Which scripts fit depends on the kind of object, so moving from one table to another of the
    // same kind keeps the nodes.
    if (tvEvents->Tag == int(Kind))
        return;
    // The selected event, found again by its keys when it survives the rebuild.
    const TCustomScript *Was = TEventsTree::Script(tvEvents->currentItem());
    // A copy, because Was points into a node that may be deleted below.
    const TCustomScript Selected = Was ? *Was : TCustomScript{};
    const bool WasTable = Was && Was->ScriptCodeType == QLatin1String("Table");
    QTreeWidgetItem *Reselect = nullptr;
    tvEvents->setUpdatesEnabled(false);
    {
        // Deleting and reselecting nodes would otherwise run the currentItemChanged handler, which
        // stores and loads code, while the tree is half built.
        const QSignalBlocker Block(tvEvents);
        const auto &Groups = FCodeBase.Customscripts();
        for (int G = 0; G < Groups.Count(); ++G) {
            const auto &Group = Groups.Item(G);
            for (int K = 0; K < Group.Count(); ++K) {
                const auto &CodeKind = Group.Scriptcode(K);
                if (CodeKind.Type() != QLatin1String("Table"))
                    continue;
                QTreeWidgetItem *Node = tvEvents->FindPath(Group.Desc() + QLatin1Char('\\') + CodeKind.Desc());
                if (!Node)
                    continue;
                qDeleteAll(Node->takeChildren());
                for (int S = 0; S < CodeKind.Count(); ++S) {
                    const auto &Scripts = CodeKind.Scripts(S);
                    if (!CodeRules::ScriptsFitObject(Scripts.Id(), T->IsReport(), T->TblReportType()))
                        continue;
                    AddScriptsNodes(Node, Group.Type(), CodeKind.Type(), Scripts);
                    if (WasTable && !Reselect && Group.Type() == Selected.ScriptType && Scripts.Id() == Selected.ScriptID) {
                        // AddScriptsNodes appended this page last. The group's type and the page's
                        // id already match, so the event's name decides.
                        QTreeWidgetItem *Page = Node->child(Node->childCount() - 1);
                        for (int I = 0; I < Page->childCount() && !Reselect; ++I)
                            if (TEventsTree::Script(Page->child(I))->ScriptName == Selected.ScriptName)
                                Reselect = Page->child(I);
                    }
                }
                Node->setExpanded(true);
                for (int I = 0; I < Node->childCount(); ++I)
                    Node->child(I)->setExpanded(true);
            }
        }
        tvEvents->Tag = int(Kind);
        // Signals are still blocked, so this moves the selection without reloading the editor.
        // FollowObjectSelection loads the code afterwards.
        if (Reselect)
            tvEvents->setCurrentItem(Reselect);
    }
    tvEvents->setUpdatesEnabled(true);
    // The handler did not hear that the node went away, so the editor is brought in line with the
    // new current item by hand.
    if (WasTable && !Reselect)
        tvEventsChange(tvEvents->currentItem()); // the shown event is gone
    if (!tvEvents->currentItem() && tvEvents->topLevelItemCount())
        tvEvents->setCurrentItem(tvEvents->topLevelItem(0));
    if (tvEvents->currentItem())
        tvEvents->scrollToItem(tvEvents->currentItem());
}

void TEventsEditor::FollowObjectSelection()
{
    // Store what was typed for the previous table before the keys change.
    Timer3->stop();
    // The node still holds the table name that ShowEventCode gave it, so the text goes to the
    // table it was typed for, even if the host has already moved on.
    SaveEventCode(ssOther);
    RebuildTableEventNodes();
    QTreeWidgetItem *Selected = tvEvents->currentItem();
    QTreeWidgetItem *Node = Selected;
    // Goes down through nodes with a single child, so a page with just one event opens on that
    // event. It stops at the first node with no children or several.
    while (Node && Node->childCount() == 1)
        Node = Node->child(0);
    // Setting the item that is already current sends no signal, yet the same event has different
    // code for another table, so it is loaded directly. A different node is loaded by the signal
    // handler.
    if (Node == Selected)
        tvEventsChange(Node);
    else
        tvEvents->setCurrentItem(Node);
}

void TEventsEditor::SetEditorEnabled(bool Enabled)
{
    smEvent->SetReadOnlyLook(!Enabled);
    for (QAction *A : tbEditor->actions())
        A->setEnabled(Enabled);
    // The loop has just switched every toolbar action on; Undo and Redo must again depend on the
    // history.
    if (Enabled) {
        FActions.value(QStringLiteral("dxBarBtnUndo"))->setEnabled(smEvent->isUndoAvailable());
        FActions.value(QStringLiteral("dxBarBtnRedo"))->setEnabled(smEvent->isRedoAvailable());
    }
}

void TEventsEditor::tvEventsChange(QTreeWidgetItem *Node)
{
    TCustomScript *S = TEventsTree::Script(Node);
    if (S && FHost.Project()) {
        SetEditorEnabled(true);
        // An open repository window follows the event's language, for example from server to
        // client snippets.
        if (FRepository)
            FRepository->SetKind(CodeRules::RepositoryKindFor(LanguageOf(*S)));
        ShowEventCode(*S);
    } else {
        LoadEditorText(QString());
        SetEditorEnabled(false);
    }
    tvEvents->viewport()->update();
}

void TEventsEditor::ShowEventCode(TCustomScript &Script)
{
    const QString Lang = LanguageOf(Script);
    smEvent->SetSyntaxScheme(CodeRules::SyntaxSchemeFor(Lang));
    smEvent->SetReadOnlyLook(false);
    // Fixes the table this text belongs to. SaveEventCode and ClearEvent build their keys from
    // this field and not from the host's current table, so it has to be set before the text can be
    // edited.
    Script.TableName = TableNameFor(Script);
    QString Text;
    if (KXPProject *P = FHost.Project())
        if (KXPScript *Stored = P->Scripts()->Find({Script.ScriptType, Script.ScriptCodeType, Script.ScriptName, Lang,
                                                    Script.ScriptID, Script.TableName, QString()}))
            Text = Stored->Code();
    // Stored code that is blank counts as none, so the event shows its default again.
    if (Text.trimmed().isEmpty())
        Text = GetDefaultEventCode(Script);
    LoadEditorText(Text);
    SetEditorEnabled(true);
}

// The way to put text into the editor without it counting as an edit: the change signal is ignored
// and FEdited is reset, so nothing is stored until the user types.
void TEventsEditor::LoadEditorText(const QString &Text)
{
    FLoading = true;
    smEvent->LoadText(Text);
    FLoading = false;
    FEdited = false;
}

QString TEventsEditor::GetDefaultEventCode(TCustomScript &Script) const
{
    const QString Lang = LanguageOf(Script);
    // Template events have no default, so any text that is not blank counts as the project's own.
    if (Lang == CodeRules::Template)
        return {};
    // The cached default holds for one language only. If it was cached for C# and the project now
    // uses VBScript, the code base is asked again and the cache replaced.
    if (Script.Lang == Lang && !Script.Code.isEmpty())
        return Script.Code;
    const QString Code = FCodeBase.DefaultCode(Script.ScriptType, Script.ScriptCodeType, Script.ScriptName, Lang);
    if (!Code.isEmpty()) {
        Script.Code = Code;
        Script.Lang = Lang;
    }
    return Code;
}

// Writes the editor's text to the script of Node, or of the current item when Node is null. Text
// that matches the default or is blank removes the stored script instead, so the project holds
// only code of its own. Without an unsaved edit it does nothing.
void TEventsEditor::SaveEventCode(TSaveSender Sender, QTreeWidgetItem *Node)
{
    if (FBusy || !(smEvent->isModified() || FEdited))
        return;
    FBusy = true;
    // Resets FBusy on every way out, the early return below included. A flag left on would block
    // all later stores and selection changes.
    struct TClear {
        bool &Flag;
        ~TClear() { Flag = false; }
    } Clear{FBusy};
    // Only the stored text gets the tabs; the editor keeps the spaces that were typed, so the
    // cursor does not jump.
    const QString Text = CodeRules::IndentSpacesToTabs(smEvent->text(), smEvent->tabWidth());
    TCustomScript *S = TEventsTree::Script(Node ? Node : tvEvents->currentItem());
    KXPProject *P = FHost.Project();
    if (!S || !P)
        return;
    const KXPScriptKey Key{S->ScriptType, S->ScriptCodeType, S->ScriptName, LanguageOf(*S), S->ScriptID, S->TableName, QString()};
    KXPScript *Stored = P->Scripts()->Find(Key);
    if (CodeRules::DiffersFromDefault(Text, GetDefaultEventCode(*S))) {
        // Add creates the entry for the key, and the second Find fetches it so that its code can
        // be set.
        if (!Stored && P->Scripts()->Add(Key))
            Stored = P->Scripts()->Find(Key);
        if (Stored)
            Stored->SetCode(Text);
        // Only a store on losing focus or by Flush clears the edit marks. After a timer store they
        // stay on, so the next store writes the text once more.
        if (Sender == ssEditor) {
            smEvent->setModified(false);
            FEdited = false;
        }
    } else if (Stored)
        P->Scripts()->Delete(Key);
    tvEvents->viewport()->update();
}

bool TEventsEditor::IsChanged(QTreeWidgetItem *Node) const
{
    const TCustomScript *S = TEventsTree::Script(Node);
    KXPProject *P = FHost.Project();
    if (!S || !P || !FHost.HasDatabase())
        return false;
    const QString Lang = LanguageOf(*S);
    // Takes the host's current table and not the node's own TableName, which is filled only once
    // the event has been shown. Nodes never opened can be bold this way too.
    const KXPScript *Stored = P->Scripts()->Find({S->ScriptType, S->ScriptCodeType, S->ScriptName, Lang, S->ScriptID,
                                                  TableNameFor(*S), QString()});
    if (!Stored)
        return false;
    // GetDefaultEventCode writes its cache into the script it is given, so this const method hands
    // it a copy.
    TCustomScript Copy = *S;
    return CodeRules::DiffersFromDefault(Stored->Code(), GetDefaultEventCode(Copy));
}

// Adds a snippet's global code to the "Global Code" event of the selected event's script type. If
// that event is open, the code goes through the editor, otherwise straight into the project's
// scripts.
void TEventsEditor::AddGlobalCode(const QString &ACode)
{
    const TCustomScript *S = TEventsTree::Script(tvEvents->currentItem());
    KXPProject *P = FHost.Project();
    if (!S || !P || ACode.trimmed().isEmpty())
        return;
    // The editor shows that Global Code itself: the code goes into the editor and is
    // stored with it, so that the editor's own store does not write it away again.
    if (S->ScriptCodeType == QLatin1String("Global") && S->ScriptName == QLatin1String("Global Code")) {
        const QString Text = smEvent->text();
        const QString Merged = CodeRules::MergeGlobalCode(Text, ACode);
        // The merge only adds at the end, so appending the tail is enough and the text before it
        // is not replaced. For "a" with the addition "b" the tail is two line breaks and "b".
        if (!smEvent->isReadOnly() && Merged != Text && Merged.startsWith(Text))
            smEvent->append(Merged.mid(Text.size()));
        return;
    }
    // Keyed by the event's own language, so client global code is JavaScript code
    // that the client-script group shows.
    const KXPScriptKey Key{S->ScriptType, QStringLiteral("Global"), QStringLiteral("Global Code"), LanguageOf(*S), {}, {}, {}};
    // The entry may not exist yet, and its code can only be merged once it does.
    if (!P->Scripts()->Exists(Key))
        P->Scripts()->Add(Key);
    KXPScript *Stored = P->Scripts()->Find(Key);
    if (!Stored)
        return;
    const QString Merged = CodeRules::MergeGlobalCode(Stored->Code(), ACode);
    if (Merged != Stored->Code())
        Stored->SetCode(Merged);
    tvEvents->viewport()->update();
}

void TEventsEditor::InsertCode(const QString &Code)
{
    // The editor is read-only while no event is open, and then the inserted code would belong to
    // nothing.
    if (smEvent->isReadOnly())
        return;
    smEvent->replaceSelectedText(Code); // starts the store timer like any edit
}

void TEventsEditor::Undo()
{
    smEvent->undo();
}

void TEventsEditor::Redo()
{
    smEvent->redo();
}

void TEventsEditor::Find()
{
    FFind->Find(smEvent);
}

void TEventsEditor::Replace()
{
    FFind->Replace(smEvent);
}

bool TEventsEditor::FindNext()
{
    return FFind->FindNext();
}

void TEventsEditor::SetWordWrap(bool Wrap)
{
    smEvent->SetWordWrap(Wrap);
    // setChecked does not send triggered, so showing the state here does not write the setting
    // again.
    if (QAction *A = FActions.value(QStringLiteral("dxBarBtnWordWrap")))
        A->setChecked(Wrap);
}

// After a confirmation, drops the stored code of the selected event and shows its default. Undo
// cannot bring the old text back.
void TEventsEditor::ClearEvent()
{
    if (FBusy)
        return;
    if (FHost.Dialogs().MessageDlg(tr("Are you sure you want to clear? This action cannot be undone."),
                                   TMsgDlgType::mtConfirmation, mbYesNo) != mrYes)
        return;
    // Set only after the dialog has closed. From here on a focus change or a click in the tree
    // cannot store the old text again, and stopping the timer cancels a store still waiting.
    FBusy = true;
    Timer3->stop();
    TCustomScript *S = TEventsTree::Script(tvEvents->currentItem());
    if (S) {
        if (KXPProject *P = FHost.Project()) {
            const KXPScriptKey Key{S->ScriptType, S->ScriptCodeType, S->ScriptName, LanguageOf(*S), S->ScriptID, S->TableName, {}};
            if (P->Scripts()->Exists(Key))
                P->Scripts()->Delete(Key);
        }
        LoadEditorText(GetDefaultEventCode(*S));
        // The history went with the old text: Undo and Redo have nothing left to do.
        FActions.value(QStringLiteral("dxBarBtnUndo"))->setEnabled(smEvent->isUndoAvailable());
        FActions.value(QStringLiteral("dxBarBtnRedo"))->setEnabled(smEvent->isRedoAvailable());
    }
    if (smEvent->isEnabled() && smEvent->isVisible())
        smEvent->setFocus();
    FBusy = false;
    tvEvents->viewport()->update();
}

void TEventsEditor::RepeatForAllFields()
{
    KXPTable *T = FHost.CurrentTable();
    if (!T || !smEvent->hasSelectedText() || smEvent->isReadOnly())
        return;
    const TCustomScript *S = TEventsTree::Script(tvEvents->currentItem());
    int From = 0, To = 0;
    smEvent->SelectionRange(From, To);
    const QString Selected = smEvent->text().mid(From, To - From);
    // The event's ScriptID serves as the page key, so on an "edit" page the selection is repeated
    // for the fields that have Edit set.
    const QString Out = CodeRules::RepeatForAllFields(Selected, S ? S->ScriptID : QString(), CodeRules::CodeFields(*T));
    // No field fits the page, and replacing the selection with nothing would delete the user's
    // text.
    if (Out.isEmpty())
        return;
    // Selects exactly the range that was read, so the replacement covers the text the copies were
    // made from.
    smEvent->SetSelectionRange(From, To);
    smEvent->replaceSelectedText(Out);
}

void TEventsEditor::RequestCompletion()
{
    KXPTable *T = FHost.CurrentTable();
    if (!T || smEvent->isReadOnly())
        return;
    smEvent->ShowCompletion(CodeRules::CompletionItems(smEvent->WordBeforeCursor(), CodeRules::CodeFields(*T)));
}

void TEventsEditor::ShowContextMenu(const QPoint &Pos)
{
    // The states are worked out as the menu opens, since the selection and the clipboard can
    // change without the text changing.
    const bool On = !smEvent->isReadOnly();
    FActions.value(QStringLiteral("miCopy"))->setEnabled(smEvent->hasSelectedText());
    FActions.value(QStringLiteral("miCut"))->setEnabled(On && smEvent->hasSelectedText());
    FActions.value(QStringLiteral("miPaste"))->setEnabled(On && smEvent->SendScintilla(QsciScintillaBase::SCI_CANPASTE));
    FActions.value(QStringLiteral("dxBarBtnUndo"))->setEnabled(On && smEvent->isUndoAvailable());
    FActions.value(QStringLiteral("dxBarBtnRedo"))->setEnabled(On && smEvent->isRedoAvailable());
    FActions.value(QStringLiteral("miRepeatForAllFields"))->setEnabled(On && smEvent->hasSelectedText());
    FContextMenu->popup(smEvent->mapToGlobal(Pos));
}

void TEventsEditor::OpenCodeRepository()
{
    // One window is reused, so opening it again brings the present one to the front instead of
    // making a second.
    if (FRepository) {
        FRepository->showNormal(); // a hidden window reloads as it is shown
        FRepository->raise();
        FRepository->activateWindow();
        return;
    }
    FRepository = new TfrmCodeRepository(FHost, CodeRules::RepositoryKindFor(GetEventLang()), window());
    connect(FRepository, &TfrmCodeRepository::AddToEditor, this, [this](const QString &Code, const QString &GlobalCode) {
        // Brings up the code tab before the text changes, so the user sees the insertion.
        FHost.ShowCodeTab();
        // The snippet is pasted: it stays on the clipboard for the user.
        QGuiApplication::clipboard()->setText(Code);
        InsertCode(Code);
        // Comes after the insertion, and does nothing for a snippet whose global code is blank.
        AddGlobalCode(GlobalCode);
    });
    FRepository->show();
}

// Stores pending typing at once instead of waiting for the timer. Call it before reading the
// project's scripts, or the latest edit may be missing from them.
void TEventsEditor::Flush()
{
    Timer3->stop();
    SaveEventCode(ssEditor);
}

void TEventsEditor::ProjectChanged()
{
    // Stops the timer without storing, because the text in the editor belongs to the project
    // before the change and must not be written into the new one.
    Timer3->stop();
    tvEvents->Tag = 0;
    // Reloads the selected event from the present project, which also clears the edit mark;
    // without a project the editor is emptied and disabled.
    tvEventsChange(tvEvents->currentItem());
}
