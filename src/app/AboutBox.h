#pragma once
// The About box: the application name with its version and the program's logo.
#include <QDialog>
#include <QPixmap>

class QLabel;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // ApplicationName is shown as it stands ("Velobrix v2020.0.4").
    explicit TAboutBox(const QString &ApplicationName, QWidget *Parent = nullptr);

    QString ApplicationName() const;
    // The logo, drawn here at Size x Size pixels.
    static QPixmap DrawLogo(int Size);

    QLabel *lbAppName = nullptr;
    QLabel *imgLogo = nullptr;
};
