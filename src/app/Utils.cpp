/*
 * Turns dotted version text, or four separate numbers, into a single integer using the weights
 * 1000000, 10000, 100 and 1.
 */
#include "app/Utils.h"
#include <QRegularExpression>

int ParseVersion(const QString &Text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d+)(?:\\.(\\d+)(?:\\.(\\d+)(?:\\.(\\d+))?)?)?"));
    const auto m = re.match(Text);
    if (!m.hasMatch())
        return 0;
    qint64 sum = 0;
    const qint64 weights[4] = {1000000, 10000, 100, 1};
    // Missing parts add nothing: "2.5" gives 2 * 1000000 + 5 * 10000 = 2050000.
    for (int i = 0; i < 4; ++i)
        if (m.capturedLength(i + 1) > 0)
            sum += m.captured(i + 1).toLongLong() * weights[i];
    return static_cast<int>(static_cast<quint32>(sum));
}

int PackVersion(int a, int b, int c, int d)
{
    return a * 1000000 + b * 10000 + c * 100 + d;
}
