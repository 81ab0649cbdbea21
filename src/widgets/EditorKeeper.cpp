#include "widgets/EditorKeeper.h"
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace {

struct TState {
    int Depth = 0;             // signals of the editor running now
    bool Closed = false;       // closed while busy: goes when the last one returns
    QPointer<QWidget> Editor;  // gone on its own (its view deleted): nothing to do
};

QHash<const QWidget *, TState> &Busy()
{
    static QHash<const QWidget *, TState> busy;
    return busy;
}

} // namespace

EditorKeeper::TBusy::TBusy(QWidget *Editor) : FEditor(Editor)
{
    if (!FEditor)
        return;
    TState &s = Busy()[FEditor];
    if (s.Depth++ == 0)
        s.Editor = FEditor;
}

EditorKeeper::TBusy::~TBusy()
{
    if (!FEditor)
        return;
    auto it = Busy().find(FEditor);
    if (it == Busy().end() || --it->Depth > 0)
        return;
    const bool closed = it->Closed;
    QPointer<QWidget> editor = it->Editor;
    Busy().erase(it);
    // Posted here, at the level of the signal that has now returned: the next pass of
    // the event loop that delivered it deletes the editor, no modal loop run below it.
    if (closed && editor)
        editor->deleteLater();
}

bool EditorKeeper::IsBusy(const QWidget *Editor)
{
    const auto it = Busy().constFind(Editor);
    return it != Busy().cend() && it->Depth > 0;
}

void EditorKeeper::Destroy(QWidget *Editor)
{
    if (!Editor)
        return;
    const auto it = Busy().find(Editor);
    if (it != Busy().end() && it->Depth > 0) {
        Editor->hide();
        it->Closed = true;
        return;
    }
    Editor->deleteLater();
}
