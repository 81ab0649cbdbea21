/*
 * Saves and restores window and splitter layouts as Qt's own byte arrays in a settings store, and
 * sizes a dialog that has no saved layout yet. The overloads without a store use the program-wide
 * instance. A load that returns false tells the caller to choose a placement itself, for which
 * ApplyFirstUseSize gives the size but not the position.
 */
#include "widgets/FormPlacement.h"
#include <QMainWindow>
#include <QScreen>
#include <QStyle>
#include <QSplitter>
#include <QWidget>

// ---- Window and splitter positions ------------------------------------------------

static const QString GeometryValue = QStringLiteral("Geometry");
static const QString StateValue = QStringLiteral("State");
// Differs from the names above, so a window and a splitter may share a Key without overwriting
// each other.
static const QString SplitterValue = QStringLiteral("Sizes");

void SaveFormPlacement(QWidget *Form, const QString &Key, TSettingsStore &Store)
{
    if (!Form)
        return;
    Store.WriteValue(Key, GeometryValue, Form->saveGeometry());
    if (auto *main = qobject_cast<QMainWindow *>(Form))
        Store.WriteValue(Key, StateValue, main->saveState());
}

void SaveFormPlacement(QWidget *Form, const QString &Key)
{
    SaveFormPlacement(Form, Key, TSettingsStore::Instance());
}

bool LoadFormPlacement(QWidget *Form, const QString &Key, TSettingsStore &Store)
{
    if (!Form)
        return false;
    const QByteArray geometry = Store.ReadValue(Key, GeometryValue).toByteArray();
    if (geometry.isEmpty() || !Form->restoreGeometry(geometry))
        return false;
    if (auto *main = qobject_cast<QMainWindow *>(Form)) {
        const QByteArray state = Store.ReadValue(Key, StateValue).toByteArray();
        if (!state.isEmpty())
            main->restoreState(state);
    }
    // Geometry alone decides the result: docks and toolbars that were not saved or not restored do
    // not make it false.
    return true;
}

bool LoadFormPlacement(QWidget *Form, const QString &Key)
{
    return LoadFormPlacement(Form, Key, TSettingsStore::Instance());
}

void ApplyFirstUseSize(QWidget *Form, const QSize &Wanted, QWidget *Near)
{
    if (!Form)
        return;
    const QScreen *screen = Near && Near->window()->screen() ? Near->window()->screen() : Form->screen();
    QSize size = Wanted.expandedTo(Form->minimumSize());
    if (screen) {
        // The frame: known once the window was shown, else a title bar and borders.
        QSize frame = Form->frameGeometry().size() - Form->geometry().size();
        // Before the first show both rectangles are equal and the difference is zero. A border of
        // 4 and a title bar of 24 then give a frame of 8 by 32.
        if (frame.isEmpty()) {
            const int border = Form->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, Form);
            frame = QSize(2 * border, Form->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Form) + 2 * border);
        }
        // Applied after the minimum, so the screen has the last word here: 1200 by 600 wanted on
        // 1024 by 768 with that frame gives 1016 by 600.
        size = size.boundedTo(screen->availableGeometry().size() - frame);
    }
    Form->resize(size);
}

void SaveSplitterState(QSplitter *Splitter, const QString &Key, TSettingsStore &Store)
{
    if (Splitter)
        Store.WriteValue(Key, SplitterValue, Splitter->saveState());
}

void SaveSplitterState(QSplitter *Splitter, const QString &Key)
{
    SaveSplitterState(Splitter, Key, TSettingsStore::Instance());
}

bool LoadSplitterState(QSplitter *Splitter, const QString &Key, TSettingsStore &Store)
{
    if (!Splitter)
        return false;
    const QByteArray state = Store.ReadValue(Key, SplitterValue).toByteArray();
    return !state.isEmpty() && Splitter->restoreState(state);
}

bool LoadSplitterState(QSplitter *Splitter, const QString &Key)
{
    return LoadSplitterState(Splitter, Key, TSettingsStore::Instance());
}
