#pragma once
// A combo box that announces its list is about to open, so the list can be
// filled first (names read from the database, the project's objects ...).
#include <QComboBox>

class TDropDownCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    // Makes this a box for names typed or picked (servers, tables, fields ...):
    // editable, adding nothing to its list, and, as names may be alike but for
    // letter case, leaving it keeps the text as typed rather than turning it into
    // the list's entry spelt otherwise.
    void TakeNames();

signals:
    void DropDown();
};

// The index of the item whose text is Text, else of the first one equal to it with
// letter case ignored; -1 when none. A list may hold names that differ in letter
// case alone ("Name" beside "name"): each finds its own item.
int FindItemText(const QComboBox *Combo, const QString &Text);
