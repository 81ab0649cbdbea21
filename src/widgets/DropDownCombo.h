#pragma once
// A combo box that announces its list is about to open, so the list can be
// filled first (names read from the database, the project's objects ...).
#include <QComboBox>

class TDropDownCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void DropDown();
};
