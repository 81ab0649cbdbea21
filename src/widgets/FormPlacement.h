#pragma once
// Window and splitter placement kept by the settings store.
#include "core/SettingsStore.h"
#include <QSize>
#include <QString>

class QSplitter;
class QWidget;

// A window's position and size (for a main window also its docks and toolbars) under the
// section Key. Load returns False, leaving the window as it is, when nothing was saved (first
// run: the caller centres the window) or the saved data cannot be restored.
void SaveFormPlacement(QWidget *Form, const QString &Key, TSettingsStore &Store);
void SaveFormPlacement(QWidget *Form, const QString &Key);
bool LoadFormPlacement(QWidget *Form, const QString &Key, TSettingsStore &Store);
bool LoadFormPlacement(QWidget *Form, const QString &Key);
// A dialog at first use (nothing saved): Wanted (at least its least size), as far as
// the screen of Near (or its own) holds it with its frame.
void ApplyFirstUseSize(QWidget *Form, const QSize &Wanted, QWidget *Near = nullptr);
// A splitter's positions under the section Key.
void SaveSplitterState(QSplitter *Splitter, const QString &Key, TSettingsStore &Store);
void SaveSplitterState(QSplitter *Splitter, const QString &Key);
bool LoadSplitterState(QSplitter *Splitter, const QString &Key, TSettingsStore &Store);
bool LoadSplitterState(QSplitter *Splitter, const QString &Key);
