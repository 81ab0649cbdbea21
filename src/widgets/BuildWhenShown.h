#pragma once
// A part of a window that is built the first time its page is shown: Build runs
// once, on the page's first show event; then the watcher goes.
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>

class TBuildWhenShown : public QObject {
public:
    TBuildWhenShown(QWidget *Page, std::function<void()> Build) : QObject(Page), FBuild(std::move(Build))
    {
        Page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Show && FBuild) {
            Watched->removeEventFilter(this);
            const std::function<void()> Build = std::move(FBuild);
            FBuild = nullptr;
            deleteLater();
            Build();
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FBuild;
};

// Runs Shown each time the page is shown, as the user switches to it or its window
// opens (not when the window comes back from the task bar).
class TRunWhenShown : public QObject {
public:
    TRunWhenShown(QWidget *Page, std::function<void()> Shown) : QObject(Page), FShown(std::move(Shown))
    {
        Page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Show && !Event->spontaneous())
            FShown();
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FShown;
};
