#pragma once
// Root object of the generator library (placeholder until the object model lands).
#include <QString>
#include <memory>

class KXPProject {
public:
    QString LastError;
};

class KXP {
public:
    KXP() : FProject(std::make_unique<KXPProject>()) {}
    KXPProject *Project() const { return FProject.get(); }
    QString LastError;
private:
    std::unique_ptr<KXPProject> FProject;
};
