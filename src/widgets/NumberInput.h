#pragma once
// Numbers as a user types them. Decimals: a comma is taken as the decimal point (as many
// keyboards write it) and is never read as a group separator, so "1,25" is one and a
// quarter, not one nor a hundred and twenty-five; the text stays in the program's own
// form, with a point. Whole numbers within a range: a key that would take the number
// out of its range for good is refused, and a tip beside the box says the range.
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLocale>
#include <QSpinBox>

// The locale of number editors: digits as the program stores them, no group separators.
QLocale NumberLocale();

// For a line edit that holds a decimal number (or nothing).
class TDecimalValidator : public QDoubleValidator {
public:
    explicit TDecimalValidator(QObject *Parent = nullptr);
    // Bounds: a number beyond them that no further key brings back is refused as it is
    // typed, with the range as a tip below Box.
    void SetBounds(qint64 Min, qint64 Max, QWidget *Box);
    State validate(QString &Input, int &Pos) const override;

private:
    bool FBounded = false;
    qint64 FMin = 0, FMax = 0;
    QWidget *FBox = nullptr;
};

// A spin box of decimal numbers.
class TDecimalSpinBox : public QDoubleSpinBox {
public:
    explicit TDecimalSpinBox(QWidget *Parent = nullptr);
    QValidator::State validate(QString &Input, int &Pos) const override;
    double valueFromText(const QString &Text) const override;
};

// The tip shown when a typed key is refused: "The value must be between Min and Max."
QString RangeHintText(qint64 Min, qint64 Max);

// For a line edit that holds a whole number within Min..Max (or nothing).
class TWholeNumberValidator : public QIntValidator {
public:
    TWholeNumberValidator(int Min, int Max, QWidget *Box);
    State validate(QString &Input, int &Pos) const override;

private:
    QWidget *FBox;
};

// A spin box of whole numbers.
class TWholeNumberSpinBox : public QSpinBox {
public:
    explicit TWholeNumberSpinBox(QWidget *Parent = nullptr);
    QValidator::State validate(QString &Input, int &Pos) const override;
};
