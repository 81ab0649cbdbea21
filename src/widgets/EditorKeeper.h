#pragma once
// In-place editors and the handlers their signals run. A choice in a list cell, a key
// in a text cell or a click on a cell's button runs the owner's handlers while the
// editor's own signal is still on the stack; such a handler may show a modal box or
// load other rows. The box's modal loop takes the focus (which closes the cell) and
// deletes whatever was handed to deleteLater, the editor among them, so Qt would go on
// signalling on a freed editor once the handler returns.
//
// The grids' delegates therefore mark an editor busy while its signals run handlers
// (TBusy), and hand every editor they close to Destroy: a busy editor is only hidden
// and goes once its last signal has returned; any other goes at once (deleteLater).
class QWidget;

namespace EditorKeeper {

// Marks Editor busy for its lifetime; scopes nest.
class TBusy {
public:
    explicit TBusy(QWidget *Editor);
    ~TBusy();
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;

private:
    QWidget *FEditor;
};

// Whether one of Editor's signals is running handlers now.
bool IsBusy(const QWidget *Editor);
// Deletes a closed editor: later, once it is no longer busy.
void Destroy(QWidget *Editor);

} // namespace EditorKeeper
