#include "widgets/DropDownCombo.h"

void TDropDownCombo::showPopup()
{
    emit DropDown();
    QComboBox::showPopup();
}
