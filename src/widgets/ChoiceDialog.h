#pragma once
// A question with two or three buttons whose captions the caller chooses.
#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;

class TDLLForm : public QDialog {
    Q_OBJECT
public:
    explicit TDLLForm(QWidget *Owner = nullptr);
    QLabel *Label1;
    QWidget *ButtonPanel;
    QPushButton *btn1;       // Yes (6), the default button
    QPushButton *btn2;       // No (7)
    QPushButton *btnCancel;  // Cancel (2); Esc presses it while it is there

public slots:
    // Esc: the Cancel button's answer while there is one; otherwise nothing happens.
    void reject() override;
};

// Buttons: "Yes,No" gives two buttons (6, 7), "A,B,C" three (6, 7, 2); another count
// keeps the captions "Yes", "No" and "Cancel". Returns the answer of the button pressed.
int ShowChoiceDialog(const QString &Caption, const QString &Text, const QString &Buttons, QWidget *Owner = nullptr,
                     TDLLForm **Form = nullptr);
