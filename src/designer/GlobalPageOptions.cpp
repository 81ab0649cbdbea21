/*
 * Edits the page settings that belong to the whole project, with each control writing its value as
 * soon as it changes. The constructor builds and connects the controls, showEvent calls Load to
 * fill them, and from then on data flows from the control to the KXPProject that Project looks up.
 * Filling a control emits the same change signals as the user does, so Load sets FLoading and the
 * handlers write nothing while it is set. Where a stored value fits no entry of a fixed list, the
 * box shows none and the project keeps its value until the user picks one.
 */
#include "designer/GlobalPageOptions.h"
#include "core/AppContext.h"
#include "core/ShowAgain.h"
#include "designer/TableOptions.h"
#include "genlib/KXP.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

namespace {

// Control is created as a child of the page body and moves to the new widget through the layout.
// The widget itself starts without a parent and is taken over by the form it is added to, so the
// result must go into a layout.
QWidget *WithNote(QWidget *Control, const QString &Note)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    l->addWidget(Control);
    auto *note = new QLabel(Note, w);
    note->setEnabled(false);
    note->setWordWrap(true);
    l->addWidget(note);
    return w;
}

} // namespace

TGlobalPageOptions::TGlobalPageOptions(TAppContext &Context, QWidget *Parent) : QWidget(Parent), FContext(Context)
{
    setObjectName(QStringLiteral("TabListPageGlobalOptions"));
    // As high as its rows: the page that holds it scrolls where the window is low.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(this);
    outer->addWidget(body);
    auto *columns = new QHBoxLayout(body);
    auto *left = new QFormLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);

    edRecPerPageGlobal = new QSpinBox(body);
    edRecPerPageGlobal->setObjectName(QStringLiteral("edRecPerPageGlobal"));
    // The same range as the table-level rows: -1 is a valid count.
    edRecPerPageGlobal->setRange(-1, INT_MAX);
    left->addRow(tr("Records per page"), edRecPerPageGlobal);
    edPageSizesGlobal = new QLineEdit(body);
    edPageSizesGlobal->setObjectName(QStringLiteral("edPageSizesGlobal"));
    left->addRow(tr("Page sizes (records)"),
                 WithNote(edPageSizesGlobal, tr("(comma separated values, e.g. 10,20,50,ALL)")));
    cbPagerStyleGlobal = new QComboBox(body);
    cbPagerStyleGlobal->setObjectName(QStringLiteral("cbPagerStyleGlobal"));
    // The stored number is the index plus one, so NumericPage is 1 and NextPrev is 2; changing the
    // order here changes what existing numbers mean.
    cbPagerStyleGlobal->addItems({QStringLiteral("NumericPage"), QStringLiteral("NextPrev")});
    left->addRow(tr("Paging section style"), cbPagerStyleGlobal);
    cbSortTypeGlobal = new QComboBox(body);
    cbSortTypeGlobal->setObjectName(QStringLiteral("cbSortTypeGlobal"));
    cbSortTypeGlobal->addItems({QStringLiteral("None"), QStringLiteral("Single column"), QStringLiteral("Multiple column")});
    left->addRow(tr("Sort type"), cbSortTypeGlobal);
    cbMultiPageType = new QComboBox(body);
    cbMultiPageType->setObjectName(QStringLiteral("cbMultiPageType"));
    // The text of the entry is stored, not its index, so these words are project data and are not
    // passed through tr.
    cbMultiPageType->addItems({QStringLiteral("Tabs"), QStringLiteral("Pills"), QStringLiteral("Accordion")});
    left->addRow(tr("Multi-Page type"), cbMultiPageType);
    edRecPerRowGlobal = new QComboBox(body);
    edRecPerRowGlobal->setObjectName(QStringLiteral("edRecPerRowGlobal"));
    // Editable so that a count outside the list, such as 5, can be typed, and so that Load can
    // show it: setCurrentText on a fixed list ignores text it does not have.
    edRecPerRowGlobal->setEditable(true);
    edRecPerRowGlobal->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                 QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("12")});
    left->addRow(tr("Multi-Column"), edRecPerRowGlobal);
    edGroupsPerPage = new QSpinBox(body);
    edGroupsPerPage->setObjectName(QStringLiteral("edGroupsPerPage"));
    // The same range as the table-level rows: -1 is a valid count.
    edGroupsPerPage->setRange(-1, INT_MAX);
    left->addRow(tr("Groups per page"), WithNote(edGroupsPerPage, tr("(for reports)")));
    edGroupPageSizes = new QLineEdit(body);
    edGroupPageSizes->setObjectName(QStringLiteral("edGroupPageSizes"));
    left->addRow(tr("Page sizes (groups)"),
                 WithNote(edGroupPageSizes, tr("(for reports, comma separated values, e.g. 1,2,5)")));

    auto *checks = new QVBoxLayout;
    // The layout goes into the form before the first AddCheck, which asks it for its parent
    // widget; that search climbs through the outer layouts up to body.
    left->addRow(checks);
    chkPageLinkAtTopGlobal = AddCheck(QStringLiteral("chkPageLinkAtTopGlobal"), tr("Paging section at top"), checks, &KXPProject::setTopPager);
    chkPageLinkAtBottomGlobal = AddCheck(QStringLiteral("chkPageLinkAtBottomGlobal"), tr("Paging section at bottom"), checks, &KXPProject::setBottomPager);
    chkViewPaging = AddCheck(QStringLiteral("chkViewPaging"), tr("Paging section in View page"), checks, &KXPProject::setViewPagePager);
    chkEditPaging = AddCheck(QStringLiteral("chkEditPaging"), tr("Paging section in Edit page"), checks, &KXPProject::setEditPagePager);
    chkMultipleDelGlobal = AddCheck(QStringLiteral("chkMultipleDelGlobal"), tr("Multiple delete"), checks, &KXPProject::setMultiDelete);
    chkLinkOnLeftGlobal = AddCheck(QStringLiteral("chkLinkOnLeftGlobal"), tr("Links on left side"), checks, &KXPProject::setLinksOnLeft);
    chkLinkButton = AddCheck(QStringLiteral("chkLinkButton"), tr("Use buttons as links"), checks, &KXPProject::setLinkButton);
    chkListOptionBtnDropdown = AddCheck(QStringLiteral("chkListOptionBtnDropdown"), tr("Use button dropdown for links"), checks, &KXPProject::setListOptionBtnDropdown);
    chkPagerBtnDropdown = AddCheck(QStringLiteral("chkPagerBtnDropdown"), tr("Use button dropdown in paging section"), checks, &KXPProject::setPagerBtnDropdown);

    auto *gbExport = new QGroupBox(tr("Export"), body);
    gbExport->setObjectName(QStringLiteral("gbExport"));
    auto *ex = new QVBoxLayout(gbExport);
    chkExportPrintGlobal = AddCheck(QStringLiteral("chkExportPrintGlobal"), tr("Print"), ex, &KXPProject::setExportPrint);
    chkExportHTMLGlobal = AddCheck(QStringLiteral("chkExportHTMLGlobal"), tr("HTML"), ex, &KXPProject::setExportHtml);
    chkExportExcelGlobal = AddCheck(QStringLiteral("chkExportExcelGlobal"), tr("Excel"), ex, &KXPProject::setExportExcel);
    chkExportWordGlobal = AddCheck(QStringLiteral("chkExportWordGlobal"), tr("Word"), ex, &KXPProject::setExportWord);
    chkExportXmlGlobal = AddCheck(QStringLiteral("chkExportXmlGlobal"), tr("XML"), ex, &KXPProject::setExportXml);
    chkExportCsvGlobal = AddCheck(QStringLiteral("chkExportCsvGlobal"), tr("CSV"), ex, &KXPProject::setExportCsv);
    chkExportEmailGlobal = AddCheck(QStringLiteral("chkExportEmailGlobal"), tr("Email"), ex, &KXPProject::setExportEmail);
    // Made without AddCheck, which would connect a plain write, because this box also shows a
    // message when it is switched on.
    chkExportPdfGlobal = new QCheckBox(tr("PDF"), gbExport);
    chkExportPdfGlobal->setObjectName(QStringLiteral("chkExportPdfGlobal"));
    ex->addWidget(chkExportPdfGlobal);
    chkExportBtnDropdown = AddCheck(QStringLiteral("chkExportBtnDropdown"), tr("Use button dropdown"), ex, &KXPProject::setExportOptionBtnDropdown);
    chkViewExport = AddCheck(QStringLiteral("chkViewExport"), tr("Enable in View page"), ex, &KXPProject::setViewPageExport);
    chkListExport = AddCheck(QStringLiteral("chkListExport"), tr("Enable in List/Report page"), ex, &KXPProject::setListPageExport);
    auto *typeRow = new QFormLayout;
    cbExportType = new QComboBox(gbExport);
    cbExportType->setObjectName(QStringLiteral("cbExportType"));
    // The order must match the codes in the handler and the indexes in Load, and the last entry
    // must stay at 2 for the message in the activated handler.
    cbExportType->addItems({QStringLiteral("All pages"), QStringLiteral("Current page"), QStringLiteral("Selected records")});
    typeRow->addRow(tr("Export type"), cbExportType);
    ex->addLayout(typeRow);
    right->addWidget(gbExport);
    right->addStretch(1);

    // Every change is written at once.
    connect(edRecPerPageGlobal, &QSpinBox::valueChanged, this, [this](int V) {
        if (KXPProject *p = Project(); p && !FLoading) p->setRecPerPage(V);
    });
    connect(edGroupsPerPage, &QSpinBox::valueChanged, this, [this](int V) {
        if (KXPProject *p = Project(); p && !FLoading) p->setGroupPerPage(V);
    });
    // The edit keeps the text as typed; only the stored value goes through WithoutBlanks, and the
    // user sees that form the next time Load runs.
    connect(edPageSizesGlobal, &QLineEdit::textChanged, this, [this](const QString &T) {
        if (KXPProject *p = Project(); p && !FLoading) p->setPageSizes(WithoutBlanks(T));
    });
    connect(edGroupPageSizes, &QLineEdit::textChanged, this, [this](const QString &T) {
        if (KXPProject *p = Project(); p && !FLoading) p->setGroupPageSizes(WithoutBlanks(T));
    });
    // Index -1 means that nothing is chosen, so there is no number to store.
    connect(cbPagerStyleGlobal, &QComboBox::currentIndexChanged, this, [this](int I) {
        if (KXPProject *p = Project(); p && !FLoading && I >= 0) p->setPagerStyle(I + 1);
    });
    connect(cbSortTypeGlobal, &QComboBox::currentIndexChanged, this, [this](int I) {
        if (KXPProject *p = Project(); p && !FLoading && I >= 0) p->setSortType(I);
    });
    connect(cbMultiPageType, &QComboBox::currentTextChanged, this, [this](const QString &T) {
        if (KXPProject *p = Project(); p && !FLoading) p->setMultiPageType(T);
    });
    // Runs at each keystroke, so typing 12 stores 1 and then 12. Text that is no whole number, an
    // empty field included, becomes 0 through toInt.
    connect(edRecPerRowGlobal, &QComboBox::currentTextChanged, this, [this](const QString &T) {
        if (KXPProject *p = Project(); p && !FLoading) p->setMultiColumn(T.trimmed().toInt());
    });
    connect(chkExportPdfGlobal, &QCheckBox::toggled, this, &TGlobalPageOptions::chkExportPdfGlobalClick);
    connect(cbExportType, &QComboBox::currentIndexChanged, this, [this](int I) {
        KXPProject *p = Project();
        if (!p || FLoading)
            return;
        static const char *codes[] = {"ALL", "PAGE", "SELECTED"};
        p->setExportType(I >= 0 && I < 3 ? QLatin1String(codes[I]) : QString());
    });
    // Qt emits activated only for a choice made by the user, even when the same entry is picked
    // again, so the message does not depend on a change of index. Storing is left to the handler
    // above.
    connect(cbExportType, &QComboBox::activated, this, [this](int I) {
        if (I == 2 && !FLoading)
            FContext.ShowAgainFlags.ShowNumbered(40, {}, QStringLiteral("global"));
    });
}

// Looked up at each call and not kept, so a handler works on the project that is open at that
// moment. The result can be null, which each caller has to test.
KXPProject *TGlobalPageOptions::Project() const
{
    return FContext.GeneratorApp ? FContext.GeneratorApp->Project() : nullptr;
}

// Setter points to a member function of KXPProject and is copied into the lambda, so one method
// serves the check boxes that do no more than store their state. The caller keeps the returned
// pointer for Load.
QCheckBox *TGlobalPageOptions::AddCheck(const QString &Name, const QString &Caption, QLayout *Layout,
                                        void (KXPProject::*Setter)(bool))
{
    auto *c = new QCheckBox(Caption, Layout->parentWidget());
    c->setObjectName(Name);
    Layout->addWidget(c);
    connect(c, &QCheckBox::toggled, this, [this, Setter](bool Checked) {
        if (KXPProject *p = Project(); p && !FLoading)
            (p->*Setter)(Checked);
    });
    return c;
}

void TGlobalPageOptions::chkExportPdfGlobalClick(bool Checked)
{
    KXPProject *p = Project();
    if (!p || FLoading)
        return;
    // Shown only when the box is switched on, and before the value is stored.
    if (Checked)
        FContext.ShowAgainFlags.ShowNumbered(41);
    p->setExportPdf(Checked);
}

// Loading at each show picks up values changed elsewhere while the page was hidden, and a project
// opened in the meantime.
void TGlobalPageOptions::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    Load();
}

// Without a project the controls stay as they are, and changes made in them are dropped because
// the handlers find no project either.
void TGlobalPageOptions::Load()
{
    KXPProject *p = Project();
    if (!p)
        return;
    {
        // No return may come between here and the end of the block: FLoading would stay set and
        // later changes by the user would not be stored.
        FLoading = true;
        edRecPerPageGlobal->setValue(p->RecPerPage());
        edPageSizesGlobal->setText(p->PageSizes());
        edGroupsPerPage->setValue(p->GroupPerPage());
        edGroupPageSizes->setText(p->GroupPageSizes());
        edRecPerRowGlobal->setCurrentText(QString::number(p->MultiColumn()));
        cbSortTypeGlobal->setCurrentIndex(p->SortType() >= 0 && p->SortType() <= 2 ? p->SortType() : -1);
        cbPagerStyleGlobal->setCurrentIndex(p->PagerStyle() == 1 || p->PagerStyle() == 2 ? p->PagerStyle() - 1 : -1);
        chkPageLinkAtTopGlobal->setChecked(p->TopPager());
        chkPageLinkAtBottomGlobal->setChecked(p->BottomPager());
        chkViewPaging->setChecked(p->ViewPagePager());
        chkEditPaging->setChecked(p->EditPagePager());
        chkMultipleDelGlobal->setChecked(p->MultiDelete());
        chkLinkOnLeftGlobal->setChecked(p->LinksOnLeft());
        chkLinkButton->setChecked(p->LinkButton());
        chkListOptionBtnDropdown->setChecked(p->ListOptionBtnDropdown());
        chkPagerBtnDropdown->setChecked(p->PagerBtnDropdown());
        chkExportPrintGlobal->setChecked(p->ExportPrint());
        chkExportCsvGlobal->setChecked(p->ExportCsv());
        chkExportHTMLGlobal->setChecked(p->ExportHtml());
        chkExportExcelGlobal->setChecked(p->ExportExcel());
        chkExportWordGlobal->setChecked(p->ExportWord());
        chkExportXmlGlobal->setChecked(p->ExportXml());
        chkExportEmailGlobal->setChecked(p->ExportEmail());
        chkExportBtnDropdown->setChecked(p->ExportOptionBtnDropdown());
        chkExportPdfGlobal->setChecked(p->ExportPdf());
        const QString type = p->ExportType();
        // The codes are compared exactly, so page in lower case selects nothing, unlike the
        // multi-page type below.
        cbExportType->setCurrentIndex(type == QLatin1String("ALL") ? 0 : type == QLatin1String("PAGE") ? 1
                                      : type == QLatin1String("SELECTED") ? 2 : -1);
        int multiPage = -1;
        // Letter case is ignored, so a stored pills selects Pills at index 1; multiPage stays -1
        // if no entry fits.
        for (int i = 0; i < cbMultiPageType->count(); ++i)
            if (cbMultiPageType->itemText(i).compare(p->MultiPageType(), Qt::CaseInsensitive) == 0)
                multiPage = i;
        cbMultiPageType->setCurrentIndex(multiPage);
        chkViewExport->setChecked(p->ViewPageExport());
        chkListExport->setChecked(p->ListPageExport());
        FLoading = false;
    }
}
