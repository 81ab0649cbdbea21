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
