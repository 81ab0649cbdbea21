#pragma once
// "Page Options (Global)": the project-wide defaults of the generated list, view and
// edit pages (paging, page sizes, sorting, links, multi-page and multi-column layout,
// report grouping, export). Every control writes its project setting the moment it
// changes; Load shows the project's values (also run when the page is shown).
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TAppContext;
class KXPProject;

class TGlobalPageOptions : public QWidget {
    Q_OBJECT
public:
    explicit TGlobalPageOptions(TAppContext &Context, QWidget *Parent = nullptr);

    // Shows the project's values; a stored records or groups per page below 1 is
    // corrected to what the spin edit holds. Nothing without a project.
    void Load();

    QSpinBox *edRecPerPageGlobal = nullptr;
    QLineEdit *edPageSizesGlobal = nullptr;
    QComboBox *cbPagerStyleGlobal = nullptr;
    QComboBox *cbSortTypeGlobal = nullptr;
    QCheckBox *chkPageLinkAtTopGlobal = nullptr;
    QCheckBox *chkPageLinkAtBottomGlobal = nullptr;
    QCheckBox *chkViewPaging = nullptr;
    QCheckBox *chkEditPaging = nullptr;
    QCheckBox *chkMultipleDelGlobal = nullptr;
    QCheckBox *chkLinkOnLeftGlobal = nullptr;
    QCheckBox *chkLinkButton = nullptr;
    QCheckBox *chkListOptionBtnDropdown = nullptr;
    QCheckBox *chkPagerBtnDropdown = nullptr;
    QComboBox *cbMultiPageType = nullptr;
    QComboBox *edRecPerRowGlobal = nullptr;
    QSpinBox *edGroupsPerPage = nullptr;
    QLineEdit *edGroupPageSizes = nullptr;
    QCheckBox *chkExportPrintGlobal = nullptr;
    QCheckBox *chkExportHTMLGlobal = nullptr;
    QCheckBox *chkExportExcelGlobal = nullptr;
    QCheckBox *chkExportWordGlobal = nullptr;
    QCheckBox *chkExportXmlGlobal = nullptr;
    QCheckBox *chkExportCsvGlobal = nullptr;
    QCheckBox *chkExportEmailGlobal = nullptr;
    QCheckBox *chkExportPdfGlobal = nullptr;
    QCheckBox *chkExportBtnDropdown = nullptr;
    QCheckBox *chkViewExport = nullptr;
    QCheckBox *chkListExport = nullptr;
    QComboBox *cbExportType = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    KXPProject *Project() const;
    QCheckBox *AddCheck(const QString &Name, const QString &Caption, class QLayout *Layout,
                        void (KXPProject::*Setter)(bool));
    void chkExportPdfGlobalClick(bool Checked);

    TAppContext &FContext;
    bool FLoading = false;
};
