// Translations of a project's texts: the phrase store, its place in the project
// file, caption files, and phrases following renamed objects.
#include "testmain.h"
#include "genlib/KXP.h"

// Tests the store of translated phrases inside a project: setting, finding and removing them,
// writing them to the project file and to separate caption files, and carrying them along when
// tables, fields and charts are renamed or removed. Most tests build the same small project from a
// schema made in memory, so no database is needed, and fill it with a fixed set of six phrases.
// Stores are compared as lists of text lines, one per phrase. The temporary folder is shared by
// the whole class, so each test writes under file names of its own, and the configuration folder
// is set up before the first project exists.
class TestKxpLanguage : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    QString Path(const QString &Name) const { return Dir.filePath(Name); }

    // One table, orders, with a key and a text column. The phrases made by Fill refer to this
    // table and to its field name.
    static TSchema Schema()
    {
        TSchemaField Id{QStringLiteral("id"), 3, QStringLiteral("int"), 4};
        Id.PrimaryKey = true;
        TSchemaField Name{QStringLiteral("name"), 202, QStringLiteral("varchar(50)"), 50};
        TSchema S;
        S.Tables.append({QStringLiteral("orders"), {}, false, {}, {Id, Name}});
        return S;
    }

    // Applies the schema directly under a connection description and adds the chart "By name" that
    // Fill translates. A failing QVERIFY leaves only this helper; the calling test goes on with an
    // incomplete project.
    void MakeProject(KXP &App)
    {
        QVERIFY(App.NewProject(QStringLiteral("demo")));
        TKXPConnection C;
        C.Name = C.DatabaseName = QStringLiteral("shop");
        C.Type = QStringLiteral("SQLite");
        QVERIFY(App.ApplySchema(C, Schema()));
        QVERIFY(App.AddChart(QStringLiteral("By name"), QStringLiteral("orders")));
    }

    // One phrase of every kind, with texts XML cannot carry as they are.
    static void Fill(KXPLanguage &L)
    {
        // The ampersand and angle brackets are markup in XML and come back intact only if they are
        // escaped when written.
        L.SetProjectPhrase(QStringLiteral("de-DE"), QStringLiteral("BodyTitle"), QStringLiteral("Größe & <Laden>"));
        // A menu phrase is found by the number of its item, here 12, instead of by object names.
        // Dump shows it as "menu|ja-JP||12|MenuText|" followed by the text.
        L.SetMenuPhrase(QStringLiteral("ja-JP"), 12, QStringLiteral("MenuText"), QStringLiteral("日本語のメニュー"));
        // The emoji lies beyond U+FFFF and takes two UTF-16 units in a QString, which have to stay
        // together through the encoding.
        L.SetTablePhrase(QStringLiteral("fr-FR"), QStringLiteral("orders"), QStringLiteral("TblCaption"),
                         QStringLiteral("Commandes \U0001F600"));
        L.SetTablePhrase(QStringLiteral("fr-FR"), QStringLiteral("orders"), QStringLiteral("TblPageCaption3"),
                         QStringLiteral("Page trois"));
        // An XML parser turns a plain CR LF into a single LF, so this text survives only if the
        // carriage return is written in a protected form.
        L.SetChartPhrase(QStringLiteral("es-ES"), QStringLiteral("orders"), QStringLiteral("By name"),
                         QStringLiteral("ChartCaption"), QStringLiteral("Por nombre\r\nsegunda línea"));
        // The character 0x07 is not allowed in XML 1.0 even as a character reference, so this text
        // needs an encoding of its own. The tab is allowed.
        L.SetFieldPhrase(QStringLiteral("de-DE"), QStringLiteral("orders"), QStringLiteral("name"),
                         QStringLiteral("FldTagCaption2"), QStringLiteral("Zwei\x07\tTab"));
    }

    // One line per phrase in the order of the store, as kind|language|object|item|property|text.
    // Parts a kind does not use stay empty: a project phrase reads "project|de-DE|||BodyTitle|"
    // and then its text. Comparing two dumps unsorted therefore compares the order too.
    static QStringList Dump(const KXPLanguage &L)
    {
        QStringList Out;
        for (const KXPPhrase &P : L.Phrases())
            Out << QStringList{KXPPhraseKindText(P.Kind), P.LangId, P.Object, P.Item, P.Property, P.Text}.join(u'|');
        return Out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        // The folder lies inside Dir, so the configuration goes away with it. The variable has to
        // be set before a test creates its first KXP.
        qputenv("VBX_CONFIG_DIR", Path(QStringLiteral("config")).toLocal8Bit());
    }

    void storeRules()
    {
        KXP App;
        MakeProject(App);
        KXPLanguage &L = *App.Project()->Language();
        // Building the project has already changed it. The flag is cleared so that the check below
        // shows that setting a phrase alone marks the project as modified.
        App.Project()->SetModified(false);
        QVERIFY(!L.HasFieldPhrases(QStringLiteral("FldCaption")));
        L.SetFieldPhrase(QStringLiteral("de-DE"), QStringLiteral("orders"), QStringLiteral("name"),
                         QStringLiteral("FldCaption"), QStringLiteral("Name"));
        QVERIFY(App.Project()->Modified());
        // Names, languages and properties compare without regard to case.
        QCOMPARE(L.GetFieldPhrase(QStringLiteral("DE-de"), QStringLiteral("ORDERS"), QStringLiteral("Name"),
                                  QStringLiteral("fldcaption")),
                 QStringLiteral("Name"));
        QVERIFY(L.HasFieldPhrases(QStringLiteral("FLDCAPTION")));
        // Also beyond ASCII; and a name that only ends alike is another.
        L.SetFieldPhrase(QStringLiteral("de-DE"), QStringLiteral("Bestellungen"), QStringLiteral("Größe"),
                         QStringLiteral("FldCaption"), QStringLiteral("Größe"));
        // The letters differ in case, ö and Ö included, while ß stays as it is because its usual
        // capital form is the two letters SS. Bestellungen is not a table of the schema; the store
        // takes phrases for it all the same.
        QCOMPARE(L.GetFieldPhrase(QStringLiteral("de-de"), QStringLiteral("BESTELLUNGEN"), QStringLiteral("GRÖßE"),
                                  QStringLiteral("FldCaption")),
                 QStringLiteral("Größe"));
        // "ße" is the end of the stored name Größe. A search that compared only the end of a key
        // would wrongly find it.
        QCOMPARE(L.GetFieldPhrase(QStringLiteral("de-DE"), QStringLiteral("Bestellungen"), QStringLiteral("ße"),
                                  QStringLiteral("FldCaption")),
                 QString());
        // Removes the extra phrase again, so that the counts below cover only those of the field
        // name.
        L.SetFieldPhrase(QStringLiteral("de-DE"), QStringLiteral("Bestellungen"), QStringLiteral("Größe"),
                         QStringLiteral("FldCaption"), QString());
        // Kinds are apart: a table phrase of the same property is not a field phrase.
        QVERIFY(!L.HasTablePhrases(QStringLiteral("FldCaption")));
        QCOMPARE(L.GetTablePhrase(QStringLiteral("de-DE"), QStringLiteral("orders"), QStringLiteral("FldCaption")), QString());
        // Another language is another phrase; an empty text removes one.
        L.SetFieldPhrase(QStringLiteral("fr-FR"), QStringLiteral("orders"), QStringLiteral("name"),
                         QStringLiteral("FldCaption"), QStringLiteral("Nom"));
        // The German phrase from the start and the French one just set; the lookups that found
        // nothing added no entries.
        QCOMPARE(L.Count(), 2);
        L.SetFieldPhrase(QStringLiteral("fr-FR"), QStringLiteral("orders"), QStringLiteral("name"),
                         QStringLiteral("FldCaption"), QString());
        QCOMPARE(L.Count(), 1);
        // Reset removes the property's phrases of that kind only.
        L.SetTablePhrase(QStringLiteral("de-DE"), QStringLiteral("orders"), QStringLiteral("FldCaption"), QStringLiteral("x"));
        // The property is given in another letter case than it was stored in. The table phrase set
        // just before has the same property name and must survive, since it is of another kind.
        L.ResetFieldPhrases(QStringLiteral("fldcaption"));
        QVERIFY(!L.HasFieldPhrases(QStringLiteral("FldCaption")));
        QVERIFY(L.HasTablePhrases(QStringLiteral("FldCaption")));
    }

    void projectFileKeepsPhrases()
    {
        KXP App;
        MakeProject(App);
        Fill(*App.Project()->Language());
        const QString File = Path(QStringLiteral("demo.kxz"));
        QVERIFY2(App.SaveProject(File), qPrintable(App.LastError));
        KXP Other;
        QVERIFY2(Other.OpenProject(File, false), qPrintable(Other.LastError));
        // A successful return is not taken as enough: LoadError must be empty as well.
        QCOMPARE(Other.Project()->LoadError, QString());
        QCOMPARE(Dump(*Other.Project()->Language()), Dump(*App.Project()->Language()));
        // Fill sets one project, one menu, two table, one chart and one field phrase. The fixed
        // number keeps two empty stores from passing as equal.
        QCOMPARE(Other.Project()->Language()->Count(), 6);
    }

    void captionFileRoundTrip()
    {
        KXP App;
        MakeProject(App);
        Fill(*App.Project()->Language());
        const QString File = Path(QStringLiteral("captions.xml"));
        QVERIFY2(App.ExportCaptions(File), qPrintable(App.LastError));

        KXP Other;
        // The importing project needs the same table, field and chart, so that the phrases in the
        // file refer to objects it has.
        MakeProject(Other);
        KXPLanguage &L = *Other.Project()->Language();
        // An import replaces the phrases the file holds and keeps the others.
        L.SetProjectPhrase(QStringLiteral("de-DE"), QStringLiteral("BodyTitle"), QStringLiteral("old"));
        // The export holds no FooterText, so this phrase must outlive the import, while "old"
        // above shares its key with a phrase in the file and must give way.
        L.SetProjectPhrase(QStringLiteral("de-DE"), QStringLiteral("FooterText"), QStringLiteral("kept"));
        QVERIFY2(Other.ImportCaptions(File), qPrintable(Other.LastError));
        QStringList Expected = Dump(*App.Project()->Language());
        Expected << QStringLiteral("project|de-DE|||FooterText|kept");
        // The phrase that was there before the import may stand at another place than in the
        // expected list, so both lists are sorted and only their content counts.
        Expected.sort();
        QStringList Got = Dump(L);
        Got.sort();
        QCOMPARE(Got, Expected);
    }

    // Each row gives the content of a file and a part of the message expected for it. In the UTF-8
    // row the first line takes 22 bytes with its line break, and 66 bytes stand before the bad one
    // in the second line. That makes column 67 counted from one, and byte 22 + 66 = 88 counted
    // from zero.
    void badCaptionFiles_data()
    {
        QTest::addColumn<QByteArray>("Content");   // "-": the name is a folder
        QTest::addColumn<QString>("Reason");
        QTest::newRow("not xml") << QByteArray("not a caption file") << QStringLiteral("not a caption file: line 1");
        // Well-formed XML, so only the name of the root element can tell that this is no caption
        // file.
        QTest::newRow("other root") << QByteArray("<velobrix-project/>") << QStringLiteral("is not a caption file.");
        QTest::newRow("unknown kind") << QByteArray(
            "<captions><phrase kind=\"page\" lang=\"de\" property=\"P\">x</phrase></captions>")
                                      << QStringLiteral("line 1: the phrase is not valid");
        // The object is named but the field is not, and a field phrase needs both.
        QTest::newRow("field without field") << QByteArray(
            "<captions><phrase kind=\"field\" lang=\"de\" object=\"orders\" property=\"FldCaption\">x</phrase></captions>")
                                             << QStringLiteral("the phrase is not valid");
        // The percent sign is outside the base64 alphabet. A decoder that skips such characters
        // would take this as an empty text, and an empty text removes a phrase.
        QTest::newRow("broken base64") << QByteArray(
            "<captions><phrase kind=\"project\" lang=\"de\" property=\"BodyTitle\" encoding=\"base64\">%%%</phrase></captions>")
                                       << QStringLiteral("the phrase is not valid");
        // The same fault in a name: property64 stands in for property when the name itself is
        // encoded.
        QTest::newRow("broken base64 name") << QByteArray(
            "<captions><phrase kind=\"project\" lang=\"de\" property64=\"%%%\">x</phrase></captions>")
                                            << QStringLiteral("the phrase is not valid");
        // The first phrase is complete and has the key of the one already in the project. If
        // phrases were stored while reading, "before" would have become "a" by the time the error
        // is met.
        QTest::newRow("cut off") << QByteArray(
            "<captions><phrase kind=\"project\" lang=\"de\" property=\"BodyTitle\">a</phrase><phrase")
                                 << QStringLiteral("line 1: ");
        // Bad bytes are named with their place, not taken for another kind of file.
        QTest::newRow("invalid utf-8") << QByteArray(
            "<?xml version=\"1.0\"?>\n<captions><phrase kind=\"project\" lang=\"de\" property=\"BodyTitle\">Gr\xF6\xDFe</phrase>"
            "</captions>") << QStringLiteral("line 2, column 67 (byte 88): the byte 0xF6 is not valid UTF-8");
        QTest::newRow("folder") << QByteArray("-") << QStringLiteral("directory");
    }

    void badCaptionFiles()
    {
        QFETCH(QByteArray, Content);
        QFETCH(QString, Reason);
        // The row's name becomes part of the file name, with spaces as hyphens: "other root" gives
        // bad-other-root.xml. No row meets the file of another.
        const QString File = Path(QStringLiteral("bad-%1.xml").arg(QTest::currentDataTag()).replace(u' ', u'-'));
        if (Content == "-")
            QVERIFY(QDir().mkpath(File));
        else {
            QFile F(File);
            QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
            F.write(Content);
            // Closing writes the buffered bytes out; the import opens the file by name and would
            // otherwise find it empty.
            F.close();
        }
        KXP App;
        MakeProject(App);
        KXPLanguage &L = *App.Project()->Language();
        // Has the same kind, language and property as the phrases in several of the rows, so
        // anything taken from a bad file would overwrite it visibly.
        L.SetProjectPhrase(QStringLiteral("de"), QStringLiteral("BodyTitle"), QStringLiteral("before"));
        QVERIFY(!App.ImportCaptions(File));
        // The letter case is ignored because part of the wording comes from the system or the XML
        // parser, such as "directory" for a folder.
        QVERIFY2(App.LastError.contains(Reason, Qt::CaseInsensitive), qPrintable(App.LastError));
        // Nothing of a bad file is taken.
        QCOMPARE(Dump(L), QStringList{QStringLiteral("project|de|||BodyTitle|before")});
        QVERIFY(!App.ImportCaptions(Path(QStringLiteral("missing.xml"))));
        // The export does not create missing folders; it fails instead.
        QVERIFY(!App.ExportCaptions(Path(QStringLiteral("no/such/folder/c.xml"))));
    }

    // Names XML cannot carry (a control character in an object's name) go out and
    // come back whole.
    void namesWithControlCharactersRoundTrip()
    {
        KXP App;
        MakeProject(App);
        KXPLanguage &L = *App.Project()->Language();
        L.SetTablePhrase(QStringLiteral("de-DE"), QStringLiteral("or\x01ders"), QStringLiteral("TblCaption"), QStringLiteral("A"));
        // The name contains the character 0x1F, which XML 1.0 does not allow, so it cannot stand
        // in a plain attribute.
        L.SetFieldPhrase(QStringLiteral("de-DE"), QStringLiteral("orders"), QStringLiteral("na\x1Fme"), QStringLiteral("FldCaption"),
                         QStringLiteral("B"));
        const QString File = Path(QStringLiteral("control.xml"));
        QVERIFY2(App.ExportCaptions(File), qPrintable(App.LastError));
        KXP Other;
        MakeProject(Other);
        QVERIFY2(Other.ImportCaptions(File), qPrintable(Other.LastError));
        // Other started without phrases, so equal dumps mean that each name and text came through
        // the file unchanged.
        QCOMPARE(Dump(*Other.Project()->Language()), Dump(L));
    }


    // Tables (and fields) of a database whose names differ in letter case only keep a
    // translation each, also through the project file; a name without such a twin is
    // still found in any letter case.
    void caseTwinsKeepTheirOwnPhrases()
    {
        KXP App;
        QVERIFY(App.NewProject(QStringLiteral("twins")));
        TSchemaField Id{QStringLiteral("id"), 3, QStringLiteral("int"), 4};
        Id.PrimaryKey = true;
        TSchemaField Upper{QStringLiteral("Name"), 202, QStringLiteral("varchar(50)"), 50};
        TSchemaField Lower{QStringLiteral("name"), 202, QStringLiteral("varchar(50)"), 50};
        TSchema S;
        S.Tables.append({QStringLiteral("Order"), {}, false, {}, {Id, Upper, Lower}});
        S.Tables.append({QStringLiteral("order"), {}, false, {}, {Id}});
        S.Tables.append({QStringLiteral("Kunden"), {}, false, {}, {Id}});
        TKXPConnection C;
        C.Name = C.DatabaseName = QStringLiteral("shop");
        // PostgreSQL keeps quoted names that differ only in letter case apart, so such a schema
        // can really occur.
        C.Type = QStringLiteral("PostgreSQL");
        QVERIFY(App.ApplySchema(C, S));
        // Counts the names that are equal when case is ignored, the given one included: Order and
        // order make 2.
        QCOMPARE(App.Database()->Tables()->CaseTwinCount(QStringLiteral("order")), 2);
        QCOMPARE(App.Database()->Table(QStringLiteral("Order"))->Fields()->CaseTwinCount(QStringLiteral("name")), 2);
        KXPLanguage &L = *App.Project()->Language();
        const QString De = QStringLiteral("de-DE"), Caption = QStringLiteral("TblCaption"), Field = QStringLiteral("FldCaption");
        L.SetTablePhrase(De, QStringLiteral("Order"), Caption, QStringLiteral("Bestellung"));
        L.SetTablePhrase(De, QStringLiteral("order"), Caption, QStringLiteral("Auftrag"));
        L.SetFieldPhrase(De, QStringLiteral("Order"), QStringLiteral("Name"), Field, QStringLiteral("Name (groß)"));
        L.SetFieldPhrase(De, QStringLiteral("Order"), QStringLiteral("name"), Field, QStringLiteral("name (klein)"));
        // Stored as "kunden" although the table is called Kunden. With no twin around, the letter
        // case does not matter, and the check below finds it as KUNDEN.
        L.SetTablePhrase(De, QStringLiteral("kunden"), Caption, QStringLiteral("Kunden"));
        // Run on the original store and again on the one read back from the file. A failing
        // QCOMPARE returns only from the lambda, so the caller has to ask whether the test has
        // failed.
        const auto check = [&](const KXPLanguage &Lang) {
            QCOMPARE(Lang.Count(), 5);
            QCOMPARE(Lang.GetTablePhrase(De, QStringLiteral("Order"), Caption), QStringLiteral("Bestellung"));
            QCOMPARE(Lang.GetTablePhrase(De, QStringLiteral("order"), Caption), QStringLiteral("Auftrag"));
            // ORDER is spelled like neither twin, so the choice would be a guess and nothing is
            // returned.
            QCOMPARE(Lang.GetTablePhrase(De, QStringLiteral("ORDER"), Caption), QString());
            QCOMPARE(Lang.GetFieldPhrase(De, QStringLiteral("Order"), QStringLiteral("Name"), Field), QStringLiteral("Name (groß)"));
            QCOMPARE(Lang.GetFieldPhrase(De, QStringLiteral("Order"), QStringLiteral("name"), Field), QStringLiteral("name (klein)"));
            QCOMPARE(Lang.GetTablePhrase(De, QStringLiteral("KUNDEN"), Caption), QStringLiteral("Kunden"));
        };
        check(L);
        if (QTest::currentTestFailed())
            return;
        // A twin's text changed or removed leaves the other's.
        L.SetTablePhrase(De, QStringLiteral("order"), Caption, QStringLiteral("Auftrag 2"));
        // Reaches the phrase set as "kunden" and must replace it, not add a second one; the count
        // of 5 after reloading would show a duplicate.
        L.SetTablePhrase(De, QStringLiteral("Kunden"), Caption, QStringLiteral("Kunden"));
        QCOMPARE(L.GetTablePhrase(De, QStringLiteral("Order"), Caption), QStringLiteral("Bestellung"));
        // Puts the first text back, since the check after reloading expects it.
        L.SetTablePhrase(De, QStringLiteral("order"), Caption, QStringLiteral("Auftrag"));
        const QString File = Path(QStringLiteral("twins.kxz"));
        QVERIFY2(App.SaveProject(File), qPrintable(App.LastError));
        KXP Other;
        QVERIFY2(Other.OpenProject(File, false), qPrintable(Other.LastError));
        QCOMPARE(Other.Project()->LoadError, QString());
        check(*Other.Project()->Language());
    }

    void phrasesFollowRenames()
    {
        KXP App;
        MakeProject(App);
        KXPLanguage &L = *App.Project()->Language();
        Fill(L);
        // The field and the chart are renamed while their table is still called orders. Renaming
        // the table afterwards must carry phrases that have already moved once.
        QVERIFY(App.Project()->RenameField(QStringLiteral("orders"), QStringLiteral("name"), QStringLiteral("title")));
        QVERIFY(App.RenameChart(QStringLiteral("orders"), QStringLiteral("By name"), QStringLiteral("By title")));
        QVERIFY(App.Project()->RenameTable(QStringLiteral("orders"), QStringLiteral("purchases")));
        // Renaming neither loses nor doubles a phrase, so the six from Fill remain.
        QCOMPARE(L.Count(), 6);
        QCOMPARE(L.GetFieldPhrase(QStringLiteral("de-DE"), QStringLiteral("purchases"), QStringLiteral("title"),
                                  QStringLiteral("FldTagCaption2")),
                 QStringLiteral("Zwei\x07\tTab"));
        QCOMPARE(L.GetChartPhrase(QStringLiteral("es-ES"), QStringLiteral("purchases"), QStringLiteral("By title"),
                                  QStringLiteral("ChartCaption")),
                 QStringLiteral("Por nombre\r\nsegunda línea"));
        QCOMPARE(L.GetTablePhrase(QStringLiteral("fr-FR"), QStringLiteral("purchases"), QStringLiteral("TblPageCaption3")),
                 QStringLiteral("Page trois"));
        // Nothing is left under the old name, so a later table called orders would not pick up
        // this caption.
        QCOMPARE(L.GetTablePhrase(QStringLiteral("fr-FR"), QStringLiteral("orders"), QStringLiteral("TblCaption")), QString());
        // Project and menu phrases belong to no object.
        QCOMPARE(L.GetMenuPhrase(QStringLiteral("ja-JP"), 12, QStringLiteral("MenuText")), QStringLiteral("日本語のメニュー"));

        // A removed object takes its phrases along; a new object of the name starts bare.
        QVERIFY(App.Project()->RemoveTable(QStringLiteral("PURCHASES")));
        // The two table phrases, the chart phrase and the field phrase are gone, 6 - 4 = 2. The
        // project and menu phrases stay in their order.
        QCOMPARE(Dump(L), (QStringList{QStringLiteral("project|de-DE|||BodyTitle|Größe & <Laden>"),
                                       QStringLiteral("menu|ja-JP||12|MenuText|日本語のメニュー")}));
        // The table no longer exists, so a second removal reports failure.
        QVERIFY(!App.Project()->RemoveTable(QStringLiteral("purchases")));
    }

    // A removed chart takes its phrases along: a new chart given its name (as "Add"
    // does with the lowest free ChartN) does not inherit the old translations.
    void removedChartTakesItsPhrases()
    {
        KXP App;
        MakeProject(App);
        KXPLanguage &L = *App.Project()->Language();
        Fill(L);
        QVERIFY(App.AddChart(QStringLiteral("By total"), QStringLiteral("orders")));
        L.SetChartPhrase(QStringLiteral("es-ES"), QStringLiteral("orders"), QStringLiteral("By total"),
                         QStringLiteral("ChartCaption"), QStringLiteral("Por total"));
        // Both names are matched without regard to letter case: this removes "By name" of orders.
        QVERIFY(App.RemoveChart(QStringLiteral("ORDERS"), QStringLiteral("by NAME")));
        QVERIFY(App.AddChart(QStringLiteral("By name"), QStringLiteral("orders")));
        QCOMPARE(L.GetChartPhrase(QStringLiteral("es-ES"), QStringLiteral("orders"), QStringLiteral("By name"),
                                  QStringLiteral("ChartCaption")),
                 QString());
        // The other chart, the object and its field keep theirs.
        QCOMPARE(L.Count(), 6);
        QCOMPARE(L.GetChartPhrase(QStringLiteral("es-ES"), QStringLiteral("orders"), QStringLiteral("By total"),
                                  QStringLiteral("ChartCaption")),
                 QStringLiteral("Por total"));
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its generated moc code has to be
// included after it; without that include the test does not link.
VBX_TEST_MAIN(TestKxpLanguage)
#include "tst_kxplanguage.moc"
