/*
 * Asks a modal question in a fixed-size window and returns the code of the button pressed.
 * ShowChoiceDialog builds the form on the stack, fills in the captions, measures the text to size
 * the window and runs it; the buttons end it through done() with their own results. Hiding
 * btnCancel also switches Esc off, since reject() looks at that button.
 */
#include "widgets/ChoiceDialog.h"
#include "core/DialogService.h"
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TDLLForm::TDLLForm(QWidget *Owner) : QDialog(Owner)
{
    // CustomizeWindowHint with only a title leaves the close button out of the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 18, 16, 8);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lay->addWidget(Label1, 1);
    ButtonPanel = new QWidget(this);
    auto *row = new QHBoxLayout(ButtonPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    btn1 = new QPushButton(QStringLiteral("Yes"), ButtonPanel);
    btn2 = new QPushButton(QStringLiteral("No"), ButtonPanel);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), ButtonPanel);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn2->setObjectName(QStringLiteral("btn2"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btn1->setDefault(true);
    for (QPushButton *b : {btn1, btn2, btnCancel})
        row->addWidget(b);
    row->addStretch();
    lay->addWidget(ButtonPanel);
    connect(btn1, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(btn2, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TDLLForm::reject()
{
    if (!btnCancel->isHidden())
        done(mrCancel);
}

int ShowChoiceDialog(const QString &Caption, const QString &Text, const QString &Buttons, QWidget *Owner, TDLLForm **Form)
{
    TDLLForm dlg(Owner);
    // The caller's pointer is good only while exec() runs: the form dies with this function, so
    // the pointer is cleared before returning.
    if (Form)
        *Form = &dlg;
    dlg.setWindowTitle(Caption);
    dlg.Label1->setText(Text);
    const QStringList parts = Buttons.split(QLatin1Char(','));
    if (parts.size() == 2) {
        dlg.btnCancel->hide();
        dlg.btn1->setText(parts.at(0).trimmed());
        dlg.btn2->setText(parts.at(1).trimmed());
    } else if (parts.size() == 3) {
        dlg.btn1->setText(parts.at(0).trimmed());
        dlg.btn2->setText(parts.at(1).trimmed());
        dlg.btnCancel->setText(parts.at(2).trimmed());
    }
    // The side margins of 16 each leave 462 of the 494 pixels for the text. A text 40 high gives
    // an area of 76 and a label at least 50 high; the 26 taken off are the top and bottom margins,
    // 18 + 8.
    const int width = 494;
    const QRect text = QFontMetrics(dlg.Label1->font()).boundingRect(QRect(0, 0, width - 32, 100000),
                                                                     Qt::TextWordWrap, Text);
    dlg.Label1->setFixedWidth(width - 32);
    const int area = qMax(text.height() + 36, 50);
    dlg.Label1->setMinimumHeight(area - 26);
    dlg.setFixedSize(width, area + dlg.ButtonPanel->sizeHint().height() + 8);
    const int result = dlg.exec();
    if (Form)
        *Form = nullptr;
    return result;
}
