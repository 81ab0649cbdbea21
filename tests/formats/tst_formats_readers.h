/*
 * Maps a TReader value to the matching document type and load function, so a test can carry the
 * reader as plain row data. LoadAndWalk loads a file and then reads through the resulting
 * document, with WalkAttrs and WalkExtAttrs handling the parts that several formats share.
 * LoadLeavesEmpty does the reverse check: it fills a document first and expects a failed load to
 * clear it. Each call builds its own document, so no state passes from one case to the next. A new
 * format needs an enumerator, an entry in AllReaders and a case in each switch.
 */
#pragma once
// One entry point per definition-file reader, so table-driven tests can run the
// same case against every format, and a walk that touches everything a reader
// returned (the random-input test uses it to reach every accessor).
#include "formats/Formats.h"
#include <QMetaType>
#include <QString>

// The numeric values, 0 to 6 in this order, also go into the random seed of the damage test.
enum class TReader { Qvsetting, Qvextension, Qvcode, Qvlanguage, Qvtheme, Theme, Codebase };
// Lets Qt's meta-type system store the enum, which a test data column of this type relies on.
Q_DECLARE_METATYPE(TReader)

inline const char *ReaderName(TReader R)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a forgotten one. A value outside the enum falls through to the empty string.
    switch (R) {
    case TReader::Qvsetting: return "qv-setting";
    case TReader::Qvextension: return "qv-extension";
    case TReader::Qvcode: return "qv-code";
    case TReader::Qvlanguage: return "qv-language";
    case TReader::Qvtheme: return "qv-theme";
    case TReader::Theme: return "theme";
    case TReader::Codebase: return "velobrix.codebase";
    }
    return "";
}

inline const QList<TReader> &AllReaders()
{
    // Kept in step with the enum by hand; a reader left out here is silently skipped by tests that
    // loop over the list. The list is static, so the returned reference stays valid after the
    // call.
    static const QList<TReader> all{TReader::Qvsetting, TReader::Qvextension, TReader::Qvcode, TReader::Qvlanguage,
                                    TReader::Qvtheme,   TReader::Theme,       TReader::Codebase};
    return all;
}

// Adding up the sizes forces each name and value to be read, so a broken string shows up here. The
// total itself has no meaning.
inline qsizetype WalkAttrs(const TXmlElement &E)
{
    qsizetype n = 0;
    for (const auto &a : E.Attributes())
        n += a.first.size() + a.second.size();
    return n + E.LineNumber() + E.ColumnNumber();
}

inline qsizetype WalkExtAttrs(const qvextension2::IXMLAttributeTypeList &L)
{
    // Calls the typed accessors as well as the raw attributes, since values such as Min and Max
    // may have to be derived from damaged attribute text.
    qsizetype n = 0;
    for (const auto &a : L)
        n += a.Name().size() + a.TypeUpper().size() + a.Default().size() + a.Min() + a.Max() + a.OptionList().size()
             + a.CategoryOrGeneral().size() + a.Caption().size() + WalkAttrs(a);
    return n;
}

// Loads FileName with the reader and sums up everything it returned. Ok tells
// whether the load succeeded; Error holds the reader's error text.
inline qsizetype LoadAndWalk(TReader R, const QString &FileName, bool &Ok, QString &Error)
{
    // The walk below runs whether or not the load succeeded, so accessors must also work on the
    // document a failed load leaves behind.
    qsizetype n = 0;
    switch (R) {
    case TReader::Qvsetting: {
        IXMLQvsettingType doc;
        Ok = LoadQvsetting(FileName, doc, Error);
        n += WalkAttrs(doc) + doc.Name().size();
        // Goes by index here, which exercises Count together with Section and Setting; the other
        // formats use iterators.
        for (int i = 0; i < doc.Count(); ++i) {
            const IXMLSectionType &s = doc.Section(i);
            n += WalkAttrs(s) + s.Name().size();
            for (int j = 0; j < s.Count(); ++j) {
                const IXMLSettingType &e = s.Setting(j);
                n += e.Name().size() + e.Id().size() + e.OptionList().size() + qsizetype(e.Min()) + qsizetype(e.Max())
                     + e.TypeUpper().size() + e.Value().size() + e.IsHidden() + e.IsReadOnly() + WalkAttrs(e);
            }
        }
        break;
    }
    case TReader::Qvextension: {
        IXMLQvextensionType doc;
        Ok = LoadQvextension(FileName, doc, Error);
        n += WalkAttrs(doc) + doc.Description().size() + doc.File().size() + doc.Script().size()
             + doc.Stylesheet().size() + doc.Code().size();
        for (const auto &p : doc.Packages())
            n += p.Name().size() + p.Version().size() + p.Netcore();
        // Nothing checks whether these nested parts were in the file. Each accessor in the chain
        // has to return a usable object even when its element is absent or the load failed.
        const auto &proj = doc.Project();
        const auto &tbl = proj.Database().Table();
        n += WalkExtAttrs(proj.AttributeList()) + WalkExtAttrs(tbl.AttributeList())
             + WalkExtAttrs(tbl.Chart().AttributeList()) + WalkExtAttrs(tbl.Field().AttributeList()) + tbl.Cond().size();
        break;
    }
    case TReader::Qvcode: {
        IXMLQvcodeType doc;
        Ok = LoadQvcode(FileName, doc, Error);
        n += WalkAttrs(doc) + doc.For().size() + doc.Description().size() + doc.Code().size() + doc.Globalcode().size();
        break;
    }
    case TReader::Qvlanguage: {
        IXMLQvlanguageType doc;
        Ok = LoadQvlanguage(FileName, doc, Error);
        n += WalkAttrs(doc) + doc.Name().size();
        for (const auto &p : doc)
            n += p.Id().size() + p.Value().size() + p.Client().size();
        break;
    }
    case TReader::Qvtheme: {
        IXMLQvthemeType doc;
        Ok = LoadQvtheme(FileName, doc, Error);
        n += WalkAttrs(doc);
        for (const auto &c : doc)
            for (const auto &s : c)
                n += s.Name().size() + s.Id().size() + s.TypeUpper().size() + s.Min() + s.Max() + s.Default()
                     + s.OptionList().size() + WalkAttrs(s);
        break;
    }
    case TReader::Theme: {
        IXMLThemeType doc;
        Ok = LoadTheme(FileName, doc, Error);
        n += WalkAttrs(doc) + doc.Xml().size();
        for (const auto &s : doc)
            n += s.Id().size() + s.Value().size();
        break;
    }
    case TReader::Codebase: {
        IXMLVelobrixcodebaseType doc;
        Ok = LoadCodebase(FileName, doc, Error);
        n += WalkAttrs(doc);
        // Descends four levels and, for each innermost entry, asks DefaultCode for the same script
        // by the types of the two outer levels and the entry's name. This runs the lookup with
        // keys that damage may have emptied or duplicated.
        for (const auto &g : doc.Customscripts())
            for (const auto &k : g)
                for (const auto &p : k)
                    for (const auto &s : p)
                        n += s.Name().size() + doc.DefaultCode(g.Type(), k.Type(), s.Name(), QStringLiteral("C#")).size();
        for (const auto &c : doc.Code())
            n += c.Text().size() + WalkAttrs(c);
        break;
    }
    }
    // Returning the sum gives the accessor calls a visible use; success is reported through Ok
    // alone.
    return n;
}

// True when the reader's result is empty, as it must be after a failed load.
inline bool LoadLeavesEmpty(TReader R, const QString &FileName)
{
    // Every case puts something into the document before loading, so a reader that returns early
    // without clearing it is caught. The load stands first in each && chain because the emptiness
    // checks must see the document after it; a load that succeeds makes the result false at once.
    QString error;
    switch (R) {
    case TReader::Qvsetting: {
        IXMLQvsettingType d;
        d.SetName(QStringLiteral("x"));
        d.Add();
        return !LoadQvsetting(FileName, d, error) && d.Count() == 0 && d.Attributes().isEmpty();
    }
    case TReader::Qvextension: {
        IXMLQvextensionType d;
        d.SetName(QStringLiteral("x"));
        d.SetCode(QStringLiteral("x"));
        // The project's attribute list is not filled beforehand, so this part checks that the
        // failed load left no partly read attributes in it.
        return !LoadQvextension(FileName, d, error) && d.Attributes().isEmpty() && d.Code().isEmpty()
               && d.Project().AttributeList().Count() == 0;
    }
    case TReader::Qvcode: {
        IXMLQvcodeType d;
        d.SetCode(QStringLiteral("x"));
        return !LoadQvcode(FileName, d, error) && d.Code().isEmpty() && d.Attributes().isEmpty();
    }
    case TReader::Qvlanguage: {
        IXMLQvlanguageType d;
        d.Add();
        return !LoadQvlanguage(FileName, d, error) && d.Count() == 0;
    }
    case TReader::Qvtheme: {
        IXMLQvthemeType d;
        d.Add();
        return !LoadQvtheme(FileName, d, error) && d.Count() == 0;
    }
    case TReader::Theme: {
        IXMLThemeType d;
        d.Add();
        return !LoadTheme(FileName, d, error) && d.Count() == 0;
    }
    case TReader::Codebase: {
        IXMLVelobrixcodebaseType d;
        // Fills just the code list; the check on Customscripts guards against entries added before
        // the load failed.
        d.Code().Add();
        return !LoadCodebase(FileName, d, error) && d.Code().Count() == 0 && d.Customscripts().Count() == 0;
    }
    }
    // Reached only by a value outside the enum, which then counts as a failed check.
    return false;
}
