/*
 * Checks number text in two steps: each editor applies its own rule here, then hands what passes
 * to its Qt base class. The constructors set one shared locale, so typing and parsing agree on the
 * decimal point. The decimal classes turn commas into points first; the validators and the
 * whole-number spin box refuse hopeless numbers early and show the range.
 */
#include "widgets/NumberInput.h"
#include <QToolTip>

namespace {
QString WithPoint(QString Text)
{
    return Text.replace(QLatin1Char(','), QLatin1Char('.'));
}

// Whether Text is a whole number out of Min..Max that no further digit brings back.
bool OutOfRangeForGood(const QString &Text, qint64 Min, qint64 Max)
{
    bool ok = false;
    const qint64 n = NumberLocale().toLongLong(Text.trimmed(), &ok);
    // With 10..500, "5" passes because "50" may follow, while "501" and "-5" are refused. Text
    // that does not parse, such as "" or "-", is left to the base class.
    return ok && ((n > Max && n > 0) || (n < Min && n < 0));
}

void ShowRangeHint(QWidget *Box, qint64 Min, qint64 Max)
{
    if (Box && Box->isVisible())
        QToolTip::showText(Box->mapToGlobal(QPoint(0, Box->height())), RangeHintText(Min, Max), Box);
}
} // namespace

QString RangeHintText(qint64 Min, qint64 Max)
{
    return QStringLiteral("The value must be between %1 and %2.").arg(Min).arg(Max);
}

TWholeNumberValidator::TWholeNumberValidator(int Min, int Max, QWidget *Box) : QIntValidator(Min, Max, Box), FBox(Box)
{
    setLocale(NumberLocale());
}

QValidator::State TWholeNumberValidator::validate(QString &Input, int &Pos) const
{
    if (OutOfRangeForGood(Input, bottom(), top())) {
        ShowRangeHint(FBox, bottom(), top());
        // Invalid makes the line edit drop the key and keep its earlier text.
        return Invalid;
    }
    return QIntValidator::validate(Input, Pos);
}

TWholeNumberSpinBox::TWholeNumberSpinBox(QWidget *Parent) : QSpinBox(Parent)
{
    setLocale(NumberLocale());
}

QValidator::State TWholeNumberSpinBox::validate(QString &Input, int &Pos) const
{
    if (OutOfRangeForGood(Input, minimum(), maximum())) {
        ShowRangeHint(const_cast<TWholeNumberSpinBox *>(this), minimum(), maximum());
        return QValidator::Invalid;
    }
    return QSpinBox::validate(Input, Pos);
}

QLocale NumberLocale()
{
    QLocale l = QLocale::c();
    // Without the reject option the C locale would read "1,250" as 1250.
    l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return l;
}

TDecimalValidator::TDecimalValidator(QObject *Parent) : QDoubleValidator(Parent)
{
    setLocale(NumberLocale());
    // The default notation would also accept exponents such as "1e5".
    setNotation(QDoubleValidator::StandardNotation);
}

void TDecimalValidator::SetBounds(qint64 Min, qint64 Max, QWidget *Box)
{
    // The base class is not given these bounds: with 2..10, "1" still passes validate, so the
    // finished value needs its own check.
    FBounded = true;
    FMin = Min;
    FMax = Max;
    FBox = Box;
}

QValidator::State TDecimalValidator::validate(QString &Input, int &Pos) const
{
    // One character replaces one, so Pos stays correct.
    Input = WithPoint(Input);
    if (FBounded) {
        // More digits only take a number further from zero: one already beyond a bound
        // on its own side of zero stays beyond it.
        bool ok = false;
        const double d = NumberLocale().toDouble(Input.trimmed(), &ok);
        if (ok && ((d > double(FMax) && d > 0) || (d < double(FMin) && d < 0))) {
            ShowRangeHint(FBox, FMin, FMax);
            return Invalid;
        }
    }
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
