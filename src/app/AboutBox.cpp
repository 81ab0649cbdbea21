/*
 * Builds a small modal-style dialog with a logo, a name and an OK button, and paints that logo in
 * code instead of loading an image. The constructor asks DrawLogo for a 72-pixel pixmap and hands
 * it to a label. The name is kept only as the text of its label, which ApplicationName reads back.
 */
#include "app/AboutBox.h"
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

TAboutBox::TAboutBox(const QString &ApplicationName, QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Velobrix"));

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(DrawLogo(72));

    lbAppName = new QLabel(ApplicationName, this);
    lbAppName->setObjectName(QStringLiteral("lbAppName"));
    QFont f = lbAppName->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    lbAppName->setFont(f);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    top->addWidget(imgLogo);
    top->addSpacing(12);
    top->addWidget(lbAppName, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // The dialog keeps to the size its contents ask for, so a longer name widens it and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TAboutBox::ApplicationName() const
{
    return lbAppName->text();
}

QPixmap TAboutBox::DrawLogo(int Size)
{
    QPixmap pm(Size, Size);
    // A new pixmap starts with undefined content; without this the corners outside the rounded
    // tile would show it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Every coordinate below is a fraction of this, so the drawing scales: at 72 the bricks are
    // 15.84 wide and their tops lie at 15.84, 30.24 and 44.64.
    const qreal s = Size;
    // A rounded tile with a blue gradient ...
    QLinearGradient g(0, 0, s, s);
    g.setColorAt(0, QColor(0x2b, 0x7c, 0xd3));
    g.setColorAt(1, QColor(0x16, 0x3f, 0x82));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
    // ... three stacked bricks ...
    p.setBrush(QColor(255, 255, 255, 70));
    const qreal bw = s * 0.22, bh = s * 0.12;
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(s * 0.66, s * (0.22 + i * 0.2), bw, bh), bh * 0.25, bh * 0.25);
    // ... and a white "V".
    QPainterPath v;
    v.moveTo(s * 0.14, s * 0.2);
    v.lineTo(s * 0.29, s * 0.2);
    v.lineTo(s * 0.40, s * 0.62);
    v.lineTo(s * 0.51, s * 0.2);
    v.lineTo(s * 0.66, s * 0.2);
    v.lineTo(s * 0.47, s * 0.82);
    v.lineTo(s * 0.33, s * 0.82);
    v.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(v);
    return pm;
}
