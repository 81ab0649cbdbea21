#pragma once
// What the report-project import needs of the main window.
class TReportImportHost {
public:
    virtual ~TReportImportHost() = default;
    // The objects of the project changed: rebuild the database object tree.
    virtual void RebuildObjectTree() = 0;
};
