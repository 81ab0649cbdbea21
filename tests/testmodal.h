#pragma once
// Real modal boxes in UI tests. The scripted dialog service of TTestEnvironment answers
// every box at once, so no modal loop ever runs; a fault that only a modal loop brings
// out (an editor destroyed while its own signal is still on the stack, a handler run
// twice, a focus change that closes a cell) never shows there. TRealModalBoxes puts the
// program's own desktop dialog service in its place for as long as it lives: every
// message box and choice dialog is built and run modally as in the program, and a timer
// closes it with a real click on one of its buttons, found on
// QApplication::activeModalWidget().
//
//     TRealModalBoxes Boxes;                       // the real boxes from here on
//     Boxes.Dialogs.Answer(mrYes);                 // the next box: a click on Yes
//     ... drive the widgets (clicks, keys) ...
//     QCOMPARE(Boxes.Dialogs.Texts(), QStringList{...});
//     QCOMPARE(Boxes.Dialogs.Clicked, QStringList{"mbYes"});
//
// Answers are consumed front first; with none left a box is closed with DefaultResult
// (Cancel, as the scripted service answers), and a box without that button with Escape
// (which gives Cancel). File dialogs are answered from FileAnswers without a window
// (empty: cancelled); URLs are recorded and never handed to the desktop.
//
// CloseNextModal(Act) is the same timer for any other modal window: Act gets the modal
// widget once it is up. ChooseInPopup(Combo, Text) drops a combo box's list (unless it is
// down already) and clicks the item with the mouse, as a user chooses.
#include "core/DialogService.h"
#include "widgets/DesktopDialogService.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace RealModal {

// Calls Act with the next modal widget that comes up, polling every 10 ms for up to
// TimeoutMs; a widget already modal when this is called (Skip) is not taken.
inline void CloseNextModal(std::function<void(QWidget *Modal)> Act, QWidget *Skip = nullptr, int TimeoutMs = 10000)
{
    auto *timer = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    QPointer<QWidget> skip(Skip);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, skip, Act = std::move(Act), TimeoutMs] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != skip && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            Act(modal);
            return;
        }
        *waited += timer->interval();
        if (*waited > TimeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Drops the list of Combo (unless it is down already) and clicks the item whose text is
// Text (letter case ignored) on the list itself; false when there is no such item or
// the list did not drop. Handlers of the choice, the boxes they open included, have run
// when it returns.
inline bool ChooseInPopup(QComboBox *Combo, const QString &Text)
{
    const int i = Combo->findText(Text, Qt::MatchFixedString);
    if (i < 0)
        return false;
    QAbstractItemView *view = Combo->view();
    if (!view->isVisible())
        Combo->showPopup();
    if (!QTest::qWaitFor([view] { return view->isVisible(); }, 2000))
        return false;
    // A list ignores a release that comes right after it dropped.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    const QModelIndex item = view->model()->index(i, Combo->modelColumn(), view->rootIndex());
    view->scrollTo(item);
    const QPoint at = view->visualRect(item).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    return true;
}

// The name of the message box's button that gives Result.
inline QString ButtonName(int Result)
{
    switch (Result) {
    case mrYes: return QStringLiteral("mbYes");
    case mrNo: return QStringLiteral("mbNo");
    case mrOk: return QStringLiteral("mbOK");
    case mrCancel: return QStringLiteral("mbCancel");
    case mrAbort: return QStringLiteral("mbAbort");
    case mrRetry: return QStringLiteral("mbRetry");
    case mrIgnore: return QStringLiteral("mbIgnore");
    case mrAll: return QStringLiteral("mbAll");
    default: return QString();
    }
}

// The choice dialog's button that gives Result.
inline QString ChoiceButtonName(int Result)
{
    switch (Result) {
    case mrYes: return QStringLiteral("btn1");
    case mrNo: return QStringLiteral("btn2");
    case mrCancel: return QStringLiteral("btnCancel");
    default: return QString();
    }
}

} // namespace RealModal

// The desktop dialog service, its boxes closed by timed clicks; it records what it shows
// as the scripted service does.
class TRealModalDialogs : public TDesktopDialogService {
public:
    QList<TMessageRequest> Messages;        // every message and choice shown
    QList<TMessageAnswer> MessageAnswers;   // consumed front first
    int DefaultResult = mrCancel;           // when the queue is empty
    QStringList Clicked;                    // the object names of the buttons clicked, in order
    QList<TFileDialogRequest> FileDialogs;
    QStringList FileAnswers;                // consumed front first; none: cancelled
    QList<QUrl> OpenedUrls;
    int Depth = 0;                          // boxes open now (a box inside a box counts twice)

    void Answer(int Result, bool DontShowAgain = false) { MessageAnswers.append({Result, DontShowAgain}); }
    QStringList Texts() const
    {
        QStringList out;
        for (const TMessageRequest &r : Messages)
            out << r.Text;
        return out;
    }
    void Clear()
    {
        Messages.clear();
        Clicked.clear();
        FileDialogs.clear();
        OpenedUrls.clear();
    }

    TMessageAnswer Message(const TMessageRequest &Request) override
    {
        Messages.append(Request);
        ArmCloser(false);
        ++Depth;
        const TMessageAnswer a = TDesktopDialogService::Message(Request);
        --Depth;
        return a;
    }
    int Choice(const QString &Caption, const QString &Text, const QString &Buttons) override
    {
        TMessageRequest r;
        r.Caption = Caption;
        r.Text = Text;
        r.Type = TMsgDlgType::mtConfirmation;
        Messages.append(r);
        ArmCloser(true);
        ++Depth;
        const int result = TDesktopDialogService::Choice(Caption, Text, Buttons);
        --Depth;
        return result;
    }
    QString FileDialog(const TFileDialogRequest &Request) override
    {
        FileDialogs.append(Request);
        return FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst();
    }
    bool OpenUrl(const QUrl &Url) override
    {
        OpenedUrls.append(Url);
        return true;
    }
    TPasswordAnswer PasswordPrompt(const TPasswordRequest &) override { return {}; }

private:
    void ArmCloser(bool ChoiceBox)
    {
        const TMessageAnswer answer = MessageAnswers.isEmpty() ? TMessageAnswer{DefaultResult, false} : MessageAnswers.takeFirst();
        RealModal::CloseNextModal(
            [this, answer, ChoiceBox](QWidget *Modal) {
                if (answer.DontShowAgain)
                    if (auto *check = Modal->findChild<QCheckBox *>(QStringLiteral("ShowAgainCheck")))
                        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
                const QString name = ChoiceBox ? RealModal::ChoiceButtonName(answer.Result) : RealModal::ButtonName(answer.Result);
                auto *button = name.isEmpty() ? nullptr : Modal->findChild<QAbstractButton *>(name);
                if (button && button->isVisible()) {
                    Clicked << name;
                    QTest::mouseClick(button, Qt::LeftButton);
                } else {
                    Clicked << QStringLiteral("Escape");
                    QTest::keyClick(Modal, Qt::Key_Escape);
                }
            },
            QApplication::activeModalWidget());
    }
};

// Installs the real boxes for its lifetime; the service that was installed before
// (the scripted one of TTestEnvironment) comes back afterwards.
struct TRealModalBoxes {
    TRealModalDialogs Dialogs;
    TDialogService *Before;
    TRealModalBoxes() : Before(&TDialogService::Instance()) { TDialogService::Install(&Dialogs); }
    ~TRealModalBoxes() { TDialogService::Install(Before); }
    TRealModalBoxes(const TRealModalBoxes &) = delete;
    TRealModalBoxes &operator=(const TRealModalBoxes &) = delete;
};
