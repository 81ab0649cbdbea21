#pragma once
// The "Code" tab: the read-only tree of every event the code base declares
// (tvEvents) and the event editor (smEvent) with its "Editor" tool bar and context
// menu. Selecting an event shows the project's code for it, or the code base's
// default; edits are stored in the project shortly after typing stops and when the
// editor loses focus. Code equal to the default (white space ignored) is not kept.
#include "code/CodeRepository.h"
#include "formats/Codebase.h"
#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTimer;
class QToolBar;
class TCodeEditor;
class TCodeHost;
class TFindReplaceController;

// What an event node of the tree carries.
struct TCustomScript {
    QString ScriptType, ScriptCodeType, ScriptID, ScriptName;
    QString TableName; // set when the event is shown
    QString Code;      // the default code once found
    QString Lang;      // the language Code was found for
};

// The events tree: refuses a change of selection while its guard says no.
class TEventsTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TEventsTree(QWidget *Parent = nullptr);
    std::function<bool()> CanChange;
    // The kind code of the object whose table-level nodes are shown (0 none).
    int Tag = 0;
    static TCustomScript *Script(QTreeWidgetItem *Item);
    // The node at a path of captions joined by "\".
    QTreeWidgetItem *FindPath(const QString &Path) const;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &Index, const QEvent *Event) const override;
};

class TEventsEditor : public QWidget {
    Q_OBJECT
public:
    TEventsEditor(TCodeHost &Host, QWidget *Parent = nullptr);
    ~TEventsEditor() override;

    // Loads the code base file and builds the whole tree; false with Error when the
    // file cannot be read.
    bool LoadEventTree(const QString &FileName, QString &Error);
    // Builds the tree from a code base already loaded.
    void LoadEventTree(const IXMLVelobrixcodebaseType &CodeBase);
    const IXMLVelobrixcodebaseType &CodeBase() const { return FCodeBase; }
    // Rebuilds the table-level nodes for the current object (nothing when its kind is shown).
    void RebuildTableEventNodes();
    // After the object tree selected an object: from the selected event node walk down
    // while a node has exactly one child; show it when that ends at the selected node.
    void FollowObjectSelection();
    void tvEventsChange(QTreeWidgetItem *Node);
    void ShowEventCode(TCustomScript &Script);
    QString GetDefaultEventCode(TCustomScript &Script) const;
    enum TSaveSender { ssOther, ssTimer, ssEditor };
    // Stores the editor's text for Node (the selected event when null).
    void SaveEventCode(TSaveSender Sender, QTreeWidgetItem *Node = nullptr);
    // The language of the selected event: "JavaScript", "Template" or the project's.
    QString GetEventLang() const;
    // Whether the project holds code of its own for the event (bold nodes).
    bool IsChanged(QTreeWidgetItem *Node) const;
    // Appends ACode to the global code of the selected event's group.
    void AddGlobalCode(const QString &ACode);
    // Replaces the editor's selection with Code (the clipboard is left as it is).
    void InsertCode(const QString &Code);
    // 1 while a store or a clear runs.
    bool Busy() const { return FBusy; }

    // Commands of the "Editor" tool bar and the context menu.
    void Undo();
    void Redo();
    void Find();
    void Replace();
    bool FindNext();
    void SetWordWrap(bool Wrap);
    // "&Clear": asks, then deletes the stored code and reloads the default.
    void ClearEvent();
    void RepeatForAllFields();
    void OpenCodeRepository();
    void RequestCompletion();
    // Stores pending edits at once (before the project is saved or closed).
    void Flush();
    // Empties the editor and forgets the shown table (the project was closed).
    void ProjectChanged();

    TEventsTree *tvEvents = nullptr;
    TCodeEditor *smEvent = nullptr;
    QToolBar *tbEditor = nullptr;
    QTimer *Timer3 = nullptr;
    TfrmCodeRepository *CodeRepository() const { return FRepository; }
    QAction *Action(const QString &Name) const;

    // The width of the events tree that shows every event's name whole.
    int TreeWidthNeeded() const;

protected:
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    // Once the page has its width: the tree as wide as its names (up to half the page).
    void FitTree();
    void AddScriptsNodes(QTreeWidgetItem *Parent, const QString &ScriptType, const QString &CodeType,
                         const aspcodebase::IXMLScriptsType &Scripts);
    void SetEditorEnabled(bool Enabled);
    void ShowContextMenu(const QPoint &Pos);
    QString ProjectLanguage() const;
    QString LanguageOf(const TCustomScript &Script) const;
    QString TableNameFor(const TCustomScript &Script) const;
    // Shows Text as the editor's own content: no store follows, the history is cleared.
    void LoadEditorText(const QString &Text);

    TCodeHost &FHost;
    IXMLVelobrixcodebaseType FCodeBase;
    bool FBusy = false;
    bool FLoading = false;
    // The user changed the text since it was loaded. Undo back to the loaded text
    // leaves the document unmodified, yet what a pause stored before must follow it.
    bool FEdited = false;
    QHash<QString, QAction *> FActions;
    QMenu *FContextMenu = nullptr;
    TFindReplaceController *FFind = nullptr;
    QPointer<TfrmCodeRepository> FRepository;
    class QSplitter *FSplitter = nullptr;
    bool FTreeFitted = false;
};
