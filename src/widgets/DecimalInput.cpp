/*
 * Turns each comma into a point before Qt's double validator or spin box sees the text, so both
 * judge and read it under one C-based locale that refuses group separators.
 */
#include "widgets/DecimalInput.h"

namespace {
QString WithPoint(QString Text)
{
    return Text.replace(QLatin1Char(','), QLatin1Char('.'));
}
} // namespace

QLocale NumberLocale()
{
    QLocale l = QLocale::c();
    l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return l;
}

TDecimalValidator::TDecimalValidator(QObject *Parent) : QDoubleValidator(Parent)
{
    setLocale(NumberLocale());
    setNotation(QDoubleValidator::StandardNotation);
}

QValidator::State TDecimalValidator::validate(QString &Input, int &Pos) const
{
    // One character takes the place of one, so Pos stays right; the caller's own string is
    // changed.
    Input = WithPoint(Input);
    return QDoubleValidator::validate(Input, Pos);
}

TDecimalSpinBox::TDecimalSpinBox(QWidget *Parent) : QDoubleSpinBox(Parent)
{
    setLocale(NumberLocale());
}

QValidator::State TDecimalSpinBox::validate(QString &Input, int &Pos) const
{
    Input = WithPoint(Input);
    return QDoubleSpinBox::validate(Input, Pos);
}

double TDecimalSpinBox::valueFromText(const QString &Text) const
{
    return QDoubleSpinBox::valueFromText(WithPoint(Text));
}
