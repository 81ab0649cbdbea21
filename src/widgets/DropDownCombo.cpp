#include "widgets/DropDownCombo.h"
#include <QCompleter>
#include <QAbstractItemView>
#include <QScrollBar>

void TDropDownCombo::showPopup()
{
    emit DropDown();
    // The list is at least as wide as its longest entry, so that long names
    // (databases, tables, data sources) are read whole in a narrow box.
    QAbstractItemView *List = view();
    int Wanted = 0;
    if (count() > 0) {
        Wanted = List->sizeHintForColumn(modelColumn()) + 2 * List->frameWidth() + 8;
        if (count() > maxVisibleItems())
            Wanted += List->verticalScrollBar()->sizeHint().width();
    }
    List->setMinimumWidth(Wanted);
    QComboBox::showPopup();
}

void TDropDownCombo::TakeNames()
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    completer()->setCaseSensitivity(Qt::CaseSensitive);
}

int FindItemText(const QComboBox *Combo, const QString &Text)
{
    const int exact = Combo->findText(Text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return exact >= 0 ? exact : Combo->findText(Text, Qt::MatchFixedString);
}
