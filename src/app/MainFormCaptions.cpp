// Languages of the generated site: the "Languages" command over the installed
// language files.
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "designer/Languages.h"

void TMainForm::CreateCaptions()
{
    FLanguages = new TLanguagesCommand(*FContext, this, this);
    ConnectCommand(QStringLiteral("dxBarBtnLang"), [this] { FLanguages->dxBarBtnLangClick(); });
}
