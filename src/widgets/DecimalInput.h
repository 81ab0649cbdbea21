#pragma once
// Decimal numbers as a user types them: a comma is taken as the decimal point (as many
// keyboards write it) and is never read as a group separator, so "1,25" is one and a
// quarter, not one nor a hundred and twenty-five. The text stays in the program's own
// form, with a point.
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QLocale>

// The locale of number editors: digits as the program stores them, no group separators.
QLocale NumberLocale();

// For a line edit that holds a decimal number (or nothing).
class TDecimalValidator : public QDoubleValidator {
public:
    explicit TDecimalValidator(QObject *Parent = nullptr);
    State validate(QString &Input, int &Pos) const override;
};

// A spin box of decimal numbers.
class TDecimalSpinBox : public QDoubleSpinBox {
public:
    explicit TDecimalSpinBox(QWidget *Parent = nullptr);
    QValidator::State validate(QString &Input, int &Pos) const override;
    double valueFromText(const QString &Text) const override;
};
