// Project > History on the main window: the file, the list of versions, the
// confirmation, the save question of the open project, the revert and the reopen.
// Message boxes and file dialogs are answered by the scripted dialogs; the version
// list is the real dialog, answered once it is up.
#include "testmain.h"
#include "core/AppContext.h"
#include "app/HistoryForm.h"
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "genlib/KXP.h"
#include <QAction>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>

class TestHistoryUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    QTemporaryDir Dir;
    QStringList ShownLines;
    QString ShownCaption;

    QString Config() const { return Dir.filePath(QStringLiteral("config")); }
    QString Projects() const { return Dir.filePath(QStringLiteral("projects")); }

    // A project file saved once per marker "v1" .. "vN".
    QString MakeFile(const QString &Name, int Saves)
    {
        const QString File = QDir(Projects()).filePath(Name + QStringLiteral(".kxz"));
        QDir().mkpath(Projects());
        KXP App;
        App.SetConfigFolder(Config());
        App.NewProject(Name);
        for (int i = 1; i <= Saves; ++i) {
            App.SetSetting(QStringLiteral("Marker"), QStringLiteral("v%1").arg(i));
            if (!App.SaveProject(File))
                return {};
        }
        return File;
    }

    std::unique_ptr<TMainForm> NewForm(TAppContext &Ctx)
    {
        auto Form = std::make_unique<TMainForm>(&Ctx);
        Form->FormCreate();
        Form->Project()->SetProjectsFolder(Projects());
        Ctx.GeneratorApp->SetConfigFolder(Config());
        Form->show();
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
        Env.Dialogs.FileAnswers.clear();
        return Form;
    }

    // Answers the version list once it is shown: Act gets the dialog; the lines and
    // the caption are recorded.
    void WhenListShown(std::function<void(TfrmHistory &)> Act)
    {
        ShownLines.clear();
        ShownCaption.clear();
        auto Tries = std::make_shared<int>(0);
        auto Poll = std::make_shared<std::function<void()>>();
        *Poll = [this, Act, Tries, Poll] {
            auto *Form = qobject_cast<TfrmHistory *>(QApplication::activeModalWidget());
            if (!Form) {
                if (++*Tries < 500)
                    QTimer::singleShot(0, *Poll);
                return;
            }
            ShownLines = Form->Lines();
            ShownCaption = Form->windowTitle();
            Act(*Form);
        };
        QTimer::singleShot(0, *Poll);
    }

    static std::function<void(TfrmHistory &)> Pick(int Row)
    {
        return [Row](TfrmHistory &F) {
            F.SetItemIndex(Row);
            F.accept();
        };
    }

    QString Marker(TAppContext &Ctx) const { return Ctx.GeneratorApp->GetSetting(QStringLiteral("Marker")).toString(); }

private slots:
    void init()
    {
        Env.ResetSettings();
        QDir(Projects()).removeRecursively();
    }

    void commandIsAvailable()
    {
        TAppContext Ctx;
        auto Form = NewForm(Ctx);
        QVERIFY(Form->IsCommandAvailable(QStringLiteral("dxBarBtnHistory")));
        QVERIFY(Form->Action(QStringLiteral("dxBarBtnHistory"))->isEnabled());
    }

    // Without a project file the file is asked for; cancelling ends silently.
    void cancelChoosingFile()
    {
        TAppContext Ctx;
        auto Form = NewForm(Ctx);
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnHistory")));
        QCOMPARE(Env.Dialogs.FileDialogs.size(), 1);
        QCOMPARE(Env.Dialogs.FileDialogs.at(0).Mode, TFileDialogRequest::Open);
        QCOMPARE(Env.Dialogs.FileDialogs.at(0).Folder, Projects());
        QVERIFY(Env.Dialogs.FileDialogs.at(0).Filter.startsWith(QStringLiteral("Velobrix Project Files (*.kxz)")));
        QVERIFY(Env.Dialogs.Messages.isEmpty());
    }

    void missingFileAndNoHistory()
    {
        TAppContext Ctx;
        auto Form = NewForm(Ctx);
        const QString Missing = QDir(Projects()).filePath(QStringLiteral("gone.kxz"));
        Env.Dialogs.FileAnswers << Missing;
        Form->RunCommand(QStringLiteral("dxBarBtnHistory"));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{Missing + " does not exist."});
        QCOMPARE(Env.Dialogs.Messages.at(0).Type, TMsgDlgType::mtError);

        // A saved project without versions.
        const QString File = MakeFile(QStringLiteral("shop"), 1);
        QVERIFY(Form->Project()->OpenProjFile(File, false));
        Env.Dialogs.Clear();
        Form->RunCommand(QStringLiteral("dxBarBtnHistory"));
        QVERIFY(Env.Dialogs.FileDialogs.isEmpty());
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"History of " + File + " not found."});
        QCOMPARE(Env.Dialogs.Messages.at(0).Type, TMsgDlgType::mtInformation);
    }

    // "MaxProjectBackupCount" bounds the list; the chosen version is confirmed,
    // restored and opened.
    void revertFromTheList()
    {
        TSettingsStore::Instance().WriteInteger(QStringLiteral("General"), QStringLiteral("MaxProjectBackupCount"), 3);
        const QString File = MakeFile(QStringLiteral("shop"), 6);   // versions 1..5 kept (library default)
        TAppContext Ctx;
        auto Form = NewForm(Ctx);
        Env.Dialogs.FileAnswers << File;
        Env.Dialogs.Answer(mrOk);
        WhenListShown(Pick(1));
        Form->RunCommand(QStringLiteral("dxBarBtnHistory"));
        QCOMPARE(ShownCaption, QStringLiteral("Project History (Select one to revert to)"));
        QCOMPARE(ShownLines.size(), 3);
        QVERIFY(ShownLines.at(0).startsWith(QStringLiteral("5 (saved ")));
        QVERIFY(ShownLines.at(1).startsWith(QStringLiteral("4 (saved ")));
        QVERIFY(ShownLines.at(2).startsWith(QStringLiteral("3 (saved ")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Revert project to version " + ShownLines.at(1) + "?"});
        QCOMPARE(Env.Dialogs.Messages.at(0).Type, TMsgDlgType::mtConfirmation);
        QCOMPARE(Env.Dialogs.Messages.at(0).Buttons, mbOKCancel);
        QCOMPARE(Ctx.ProjectName, QStringLiteral("shop"));
        QCOMPARE(Ctx.ProjectFileName, File);
        QCOMPARE(Marker(Ctx), QStringLiteral("v4"));
        QCOMPARE(Form->windowTitle(), QStringLiteral("Velobrix 2020 - shop [shop.kxz]"));
    }

    // The version is chosen as a user does: a click on its line, then OK.
    void clickedVersionCanBeConfirmed()
    {
        const QString File = MakeFile(QStringLiteral("shop"), 4);   // versions 3, 2, 1
        TAppContext Ctx;
        auto Form = NewForm(Ctx);
        QVERIFY(Form->Project()->OpenProjFile(File, false));
        Env.Dialogs.Answer(mrOk);
        bool OkEnabled = false;
        WhenListShown([&OkEnabled](TfrmHistory &F) {
            QWidget *View = F.lbItems->viewport();
            const QRect Line = F.lbItems->visualItemRect(F.lbItems->item(2));
            QTest::mouseClick(View, Qt::LeftButton, {}, Line.center());
            QPushButton *Ok = F.Buttons->button(QDialogButtonBox::Ok);
            OkEnabled = Ok->isEnabled();
            if (OkEnabled)
                QTest::mouseClick(Ok, Qt::LeftButton);
            else
                F.reject();
        });
        Form->RunCommand(QStringLiteral("dxBarBtnHistory"));
        QVERIFY(OkEnabled);
        QCOMPARE(ShownLines.size(), 3);
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Revert project to version " + ShownLines.at(2) + "?"});
        QCOMPARE(Marker(Ctx), QStringLiteral("v1"));
    }

    void cancelledListOrConfirmationChangesNothing()
    {
        const QString File = MakeFile(QStringLiteral("shop"), 3);
        TAppContext Ctx;
        auto Form = NewForm(Ctx);
        QVERIFY(Form->Project()->OpenProjFile(File, false));
        const QByteArray Before = ReadFileBytes(File);
        WhenListShown([](TfrmHistory &F) { F.reject(); });
        Form->RunCommand(QStringLiteral("dxBarBtnHistory"));
        QCOMPARE(ShownLines.size(), 2);
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        Env.Dialogs.Answer(mrCancel);
        WhenListShown(Pick(1));
        Form->RunCommand(QStringLiteral("dxBarBtnHistory"));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(ReadFileBytes(File), Before);
        QCOMPARE(Marker(Ctx), QStringLiteral("v3"));
    }

    // An unsaved new project is not dropped without the save question; Cancel keeps
    // it and leaves the file as it was.
    void unsavedNewProjectAsksFirst()
    {
        const QString File = MakeFile(QStringLiteral("shop"), 3);
        TAppContext Ctx;
        auto Form = NewForm(Ctx);
        QVERIFY(Form->RunCommand(QStringLiteral("FileNew")));
        Ctx.GeneratorProject->setTemplateFile(QStringLiteral("t.zip"));
        QVERIFY(Ctx.GeneratorApp->Modified());
        const QByteArray Before = ReadFileBytes(File);
        Env.Dialogs.FileAnswers << File;
        Env.Dialogs.Answer(mrOk);
        Env.Dialogs.Answer(mrCancel);
        WhenListShown(Pick(1));
        Form->RunCommand(QStringLiteral("dxBarBtnHistory"));
        QCOMPARE(Env.Dialogs.Texts().size(), 2);
        QCOMPARE(Env.Dialogs.Texts().at(1), QStringLiteral("Do you want to save the current project project1?"));
        QCOMPARE(ReadFileBytes(File), Before);
        QCOMPARE(Ctx.ProjectName, QStringLiteral("project1"));
        QCOMPARE(Ctx.GeneratorProject->TemplateFile(), QStringLiteral("t.zip"));

        // No: the new project is given up, the version restored and opened.
        Env.Dialogs.Clear();
        Env.Dialogs.FileAnswers << File;
        Env.Dialogs.Answer(mrOk);
        Env.Dialogs.Answer(mrNo);
        WhenListShown(Pick(1));
        Form->RunCommand(QStringLiteral("dxBarBtnHistory"));
        QCOMPARE(Ctx.ProjectName, QStringLiteral("shop"));
        QCOMPARE(Marker(Ctx), QStringLiteral("v1"));
    }

    // Yes to the save question saves the open project before the revert, so the
    // revert is not undone, and the saved state is kept as a version too. The
    // oldest listed version survives that save even at the bound.
    void yesDoesNotUndoTheRevert()
    {
        TSettingsStore::Instance().WriteInteger(QStringLiteral("General"), QStringLiteral("MaxProjectBackupCount"), 3);
        const QString File = MakeFile(QStringLiteral("shop"), 6);
        TAppContext Ctx;
        auto Form = NewForm(Ctx);
        QVERIFY(Form->Project()->OpenProjFile(File, false));
        QVERIFY(Form->Project()->SaveProjectTo(File));   // the bound applies: versions 4, 5, 6 are left
        Ctx.GeneratorApp->SetSetting(QStringLiteral("Marker"), QStringLiteral("unsaved"));
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrOk);
        Env.Dialogs.Answer(mrYes);
        WhenListShown(Pick(2));   // the oldest listed
        Form->RunCommand(QStringLiteral("dxBarBtnHistory"));
        QCOMPARE(ShownLines.size(), 3);
        QCOMPARE(Env.Dialogs.Texts().size(), 2);
        QCOMPARE(Env.Dialogs.Texts().at(1), QStringLiteral("Do you want to save the current project shop?"));
        const QString ChosenId = ShownLines.at(2).section(QLatin1Char(' '), 0, 0);
        QCOMPARE(Ctx.ProjectName, QStringLiteral("shop"));
        QVERIFY(!Ctx.GeneratorApp->Modified());
        KXP Check;
        Check.SetConfigFolder(Config());
        QVERIFY(Check.OpenProject(File, false));
        const QString Restored = Check.GetSetting(QStringLiteral("Marker")).toString();
        QCOMPARE(ChosenId, QStringLiteral("4"));
        QCOMPARE(Restored, QStringLiteral("v4"));
        QCOMPARE(Marker(Ctx), Restored);
        // The saved state is the newest version: the revert can be reverted.
        QVERIFY(Check.LoadHistory(File, 10) > 0);
        QVERIFY(ReadFileBytes(Check.GetHistoryEntry(1)->FileName).contains("unsaved"));
        QCOMPARE(Check.HistoryCount(), 3);
    }

    // A version that cannot be restored: the error, the file and the project as they were.
    void failedRevert()
    {
        const QString File = MakeFile(QStringLiteral("shop"), 3);
        TAppContext Ctx;
        auto Form = NewForm(Ctx);
        QVERIFY(Form->Project()->OpenProjFile(File, false));
        const QByteArray Before = ReadFileBytes(File);
        // An unsaved edit, not saved when asked: a failed revert must not lose it.
        Ctx.GeneratorApp->SetSetting(QStringLiteral("Marker"), QStringLiteral("edited"));
        Env.Dialogs.Answer(mrOk);
        Env.Dialogs.Answer(mrNo);
        WhenListShown([this, File](TfrmHistory &F) {
            // The chosen version is damaged after it was listed.
            KXP Lister;
            Lister.LoadHistory(File, 10);
            QFile V(Lister.GetHistoryEntry(1)->FileName);
            if (V.open(QIODevice::WriteOnly | QIODevice::Truncate))
                V.write("<velobrix-project");
            F.SetItemIndex(0);
            F.accept();
        });
        Form->RunCommand(QStringLiteral("dxBarBtnHistory"));
        // The save question comes before the revert, then the error; nothing more.
        QCOMPARE(Env.Dialogs.Texts().size(), 3);
        QCOMPARE(Env.Dialogs.Texts().at(1), QStringLiteral("Do you want to save the current project shop?"));
        QVERIFY(Env.Dialogs.Texts().at(2).startsWith(QStringLiteral("Failed to revert project.\n\nVersion 2 is not a valid project file.")));
        QCOMPARE(Env.Dialogs.Messages.at(2).Type, TMsgDlgType::mtError);
        QCOMPARE(ReadFileBytes(File), Before);
        QCOMPARE(Ctx.ProjectName, QStringLiteral("shop"));
        QCOMPARE(Ctx.ProjectFileName, File);
        QCOMPARE(Marker(Ctx), QStringLiteral("edited"));
        QVERIFY(Ctx.GeneratorApp->Modified());
    }
};

VBX_TEST_MAIN(TestHistoryUi)
#include "tst_history_ui.moc"
