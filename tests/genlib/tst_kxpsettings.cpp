// Settings of the generator-library objects: schemas, typed and by-name access,
// sparse storage.
#include "testmain.h"
#include "genlib/KXP.h"

// Checks the settings of projects, databases, tables, fields and charts at three levels. The
// schema tests look at names, ids and defaults; the access tests set and read values through typed
// methods, ids and names, including input that must be refused with an error on the project; the
// storage tests look at what is kept. A value equal to its default is dropped from an object's
// store, and equal values filled through one pool are shared until one holder changes. Pointers
// from Find() serve to prove that sharing.
class TestKxpSettings : public QObject {
    Q_OBJECT
    QTemporaryDir Config; // no defaults of new projects from the user's folder

    static QList<const KXPSchema *> Schemas()
    {
        return {&KXPProject::Settings(), &KXPDatabase::Settings(), &KXPTable::Settings(), &KXPField::Settings(),
                &KXPChart::Settings()};
    }

    // A value of the setting's type that differs from its default.
    static QVariant OtherValue(const KXPSettingDef &D)
    {
        // The steps are chosen to show a loss of precision or range: 5000000000 does not fit in 32
        // bits, 0.25 is exact in binary so equality is reliable, and the text gets a line break.
        switch (D.Type) {
        case KXPType::Bool: return !D.Default.toBool();
        case KXPType::Int: return D.Default.toInt() + 7;
        case KXPType::Int64: return D.Default.toLongLong() + 5000000000LL;
        case KXPType::Double: return D.Default.toDouble() + 0.25;
        default: return D.Default.toString() + QStringLiteral("x\ny");
        }
    }

    // Gives the type a QVariant must hold for a setting; kinds not listed here are held as text.
    static QMetaType::Type MetaTypeOf(KXPType T)
    {
        switch (T) {
        case KXPType::Bool: return QMetaType::Bool;
        case KXPType::Int: return QMetaType::Int;
        case KXPType::Int64: return QMetaType::LongLong;
        case KXPType::Double: return QMetaType::Double;
        default: return QMetaType::QString;
        }
    }

private slots:
    // Set before the first KXP is created, so that no test picks up defaults from the user's own
    // configuration.
    void initTestCase() { qputenv("VBX_CONFIG_DIR", Config.path().toLocal8Bit()); }

    void schemasAreSound()
    {
        int Total = 0;
        for (const KXPSchema *S : Schemas()) {
            QVERIFY2(S->Problems().isEmpty(), qPrintable(S->Problems().join(u'\n')));
            for (int Id = 0; Id < S->Count(); ++Id) {
                // Looking a name up must lead back to the same id, which also fails if two
                // settings share a name; the next line repeats it in lower case.
                QCOMPARE(S->IndexOf(S->Def(Id).Name), Id);
                QCOMPARE(S->IndexOf(S->Def(Id).Name.toLower()), Id);
                // The default has to be stored in the declared type already, since a setting that
                // was never set is read from it.
                QCOMPARE(S->Def(Id).Default.typeId(), int(MetaTypeOf(S->Def(Id).Type)));
            }
            Total += S->Count();
        }
        // The loops above would pass on an empty schema, so the total guards against definitions
        // that were not registered.
        QVERIFY(Total > 450);
        // The ids are enum values used as positions in the schema, so the enum and the definitions
        // must have the same length and, as the sTblGen check samples, the same order.
        QCOMPARE(KXPTable::Settings().Count(), int(KXPTable::SettingCount));
        QCOMPARE(KXPField::Settings().Count(), int(KXPField::SettingCount));
        QCOMPARE(KXPTable::Settings().Def(KXPTable::sTblGen).Name, QStringLiteral("TblGen"));
    }

    // Every setting of every kind: set by name, read by id and by name in its own
    // type; only values that differ from the default are stored.
    void everySettingByName()
    {
        KXP App;
        App.NewProject(QStringLiteral("p"));
        KXPProject *P = App.Project();
        TSchema Schema;
        Schema.Tables.append({QStringLiteral("t"), {}, false, {}, {TSchemaField{QStringLiteral("f")}}});
        QVERIFY(App.ApplySchema({}, Schema));
        KXPTable *T = App.Database()->Table(QStringLiteral("t"));
        KXPChart *C = App.AddChart(QStringLiteral("c"), QStringLiteral("t"));
        QVERIFY(C);
        // One object of each of the five kinds; the field is the single one of table t.
        const QList<KXPSettingsObject *> Objects = {P, App.Database(), T, T->Fields()->ItemAt(1), C};
        for (KXPSettingsObject *O : Objects) {
            const KXPSchema &S = O->SettingSchema();
            // Creating the objects has already stored some values, so the final count is compared
            // with this number and not with zero.
            const int Before = O->StoredValues().Count();
            for (int Id = 0; Id < S.Count(); ++Id) {
                const KXPSettingDef &D = S.Def(Id);
                // Values that came with the project or the schema are left alone; resetting them
                // to the default would lower the stored count.
                if (!O->IsDefault(Id))
                    continue; // filled from the schema
                const QVariant V = OtherValue(D);
                QVERIFY2(O->SetPropertyValue(D.Name, V), qPrintable(D.Name));
                // Errors of all five objects are collected in the project, so this is the place to
                // look whichever object was set.
                QVERIFY(P->LastError.isEmpty());
                QCOMPARE(O->Value(Id), V);
                // Set under the declared spelling and read in capitals, so lookup without regard
                // to case is covered for the settings tried here.
                const QVariant Read = O->GetPropertyValue(D.Name.toUpper());
                // The type is compared apart from the value, because QVariant treats numbers of
                // different types as equal: an int 7 equals a 64-bit 7.
                QCOMPARE(Read.typeId(), int(MetaTypeOf(D.Type)));
                QCOMPARE(Read, V);
                QVERIFY(!O->IsDefault(Id));
                QVERIFY(O->SetPropertyValue(D.Name, D.Default));
                QVERIFY(O->IsDefault(Id));
            }
            // Each setting was changed and put back, so a higher count would mean that a value
            // equal to the default stayed in the store.
            QCOMPARE(O->StoredValues().Count(), Before);
        }
    }

    void typedEqualsByName()
    {
        KXP App;
        App.NewProject(QStringLiteral("p"));
        TSchema Schema;
        Schema.Tables.append({QStringLiteral("orders"), {}, false, {}, {TSchemaField{QStringLiteral("id")}}});
        QVERIFY(App.ApplySchema({}, Schema));
        KXPTable *T = App.Database()->Table(QStringLiteral("ORDERS"));
        KXPField *F = T->Fields()->Item(QStringLiteral("Id"));
        KXPProject *P = App.Project();

        QVERIFY(T->TblGen());
        T->setTblGen(false);
        QCOMPARE(T->GetPropertyValue(QStringLiteral("TblGen")), QVariant(false));
        // Text is accepted for a number, with blanks around it: " 50 " is read back as the int 50.
        QVERIFY(T->SetPropertyValue(QStringLiteral("tblrecperpage"), QStringLiteral(" 50 ")));
        QCOMPARE(T->TblRecPerPage(), 50);
        QVERIFY(T->SetPropertyValue(QStringLiteral("TblCaption"), QStringLiteral("Orders")));
        QCOMPARE(T->TblCaption(), QStringLiteral("Orders"));
        QVERIFY(F->SetPropertyValue(QStringLiteral("FldRequired"), QStringLiteral("true")));
        QVERIFY(F->FldRequired());
        QVERIFY(F->SetPropertyValue(QStringLiteral("FldList"), 0));
        QVERIFY(!F->FldList());
        // 1LL << 40 is 1099511627776, which would be cut off if any step on the way used 32 bits.
        F->setFldTooltipWidth(1LL << 40);
        QCOMPARE(F->GetPropertyValue(QStringLiteral("FldTooltipWidth")).toLongLong(), 1LL << 40);
        P->setSmtpServerPort(587);
        QCOMPARE(App.GetSetting(QStringLiteral("SmtpServerPort")), QVariant(qint64(587)));
        // An invalid value restores the default.
        QVERIFY(T->SetPropertyValue(QStringLiteral("TblCaption"), QVariant()));
        QVERIFY(T->IsDefault(KXPTable::sTblCaption));
    }

    void unknownAndInvalid_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QVariant>("Value");
        QTest::addColumn<QString>("ErrorPart");
        QTest::newRow("unknown name") << QStringLiteral("TblNoSuch") << QVariant(1) << QStringLiteral("TblNoSuch");
        QTest::newRow("text for int") << QStringLiteral("TblRecPerPage") << QVariant(QStringLiteral("abc")) << QStringLiteral("\"abc\"");
        // A fraction is refused, not rounded to 2 or 3.
        QTest::newRow("fraction for int") << QStringLiteral("TblRecPerPage") << QVariant(2.5) << QStringLiteral("TblRecPerPage");
        // 1LL << 40 is far above the int limit of 2147483647; it must be refused instead of
        // wrapping.
        QTest::newRow("int out of range") << QStringLiteral("TblRecPerPage") << QVariant(1LL << 40) << QStringLiteral("TblRecPerPage");
        QTest::newRow("text for bool") << QStringLiteral("TblGen") << QVariant(QStringLiteral("maybe")) << QStringLiteral("TblGen");
        QTest::newRow("name is read-only") << QStringLiteral("TblName") << QVariant(QStringLiteral("x")) << QStringLiteral("read-only");
        QTest::newRow("kind is read-only") << QStringLiteral("TblType") << QVariant(QStringLiteral("VIEW")) << QStringLiteral("read-only");
    }

    void unknownAndInvalid()
    {
        QFETCH(QString, Name);
        QFETCH(QVariant, Value);
        QFETCH(QString, ErrorPart);
        KXP App;
        App.NewProject(QStringLiteral("p"));
        KXPTable *T = App.AddReport(QStringLiteral("r"), QString());
        QVERIFY(!T); // no database yet
        // Even an empty schema gives the project a database, after which the same kind of call
        // succeeds.
        QVERIFY(App.ApplySchema({}, {}));
        T = App.AddReport(QStringLiteral("r"), QStringLiteral("orders"));
        QVERIFY(T);
        // For the unknown name this is an invalid value, and the comparison below then expects an
        // invalid value again.
        const QVariant Before = T->GetPropertyValue(Name);
        QVERIFY(!T->SetPropertyValue(Name, Value));
        // Must be checked before the property is read again, because a successful read clears
        // LastError.
        QVERIFY2(App.Project()->LastError.contains(ErrorPart), qPrintable(App.Project()->LastError));
        QCOMPARE(T->GetPropertyValue(Name), Before);
        // Creating the report may store up to two values of its own; a refused value must not add
        // another.
        QVERIFY(T->StoredValues().Count() <= 2);
    }

    void unknownGetFailsCleanly()
    {
        KXP App;
        App.NewProject(QStringLiteral("p"));
        QVERIFY(App.ApplySchema({}, {}));
        KXPTable *T = App.Database()->Tables()->Add(QStringLiteral("v"), KXPTableKind::CustomView);
        const QVariant V = T->GetPropertyValue(QStringLiteral("NoSuchSetting"));
        QVERIFY(!V.isValid());
        // A failed read is told apart by an invalid value and an error text; the successful read
        // that follows clears the text again.
        QVERIFY(App.Project()->LastError.contains(QStringLiteral("NoSuchSetting")));
        QCOMPARE(T->GetPropertyValue(QStringLiteral("TblType")).toString(), QStringLiteral("CUSTOMVIEW"));
        QVERIFY(App.Project()->LastError.isEmpty());
        QCOMPARE(T->GetPropertyValue(QStringLiteral("tblname")).toString(), QStringLiteral("v"));
        T->setTblPageCaption(QStringLiteral("Main|Details"));
        // The caption is split at the bar and the number in the name counts from 1: 2 gives
        // Details, and 3 lies past the end and gives an empty text without failing.
        QCOMPARE(T->GetPropertyValue(QStringLiteral("TblPageCaption2")).toString(), QStringLiteral("Details"));
        QCOMPARE(T->GetPropertyValue(QStringLiteral("TblPageCaption3")).toString(), QString());
        // Named generator settings: unknown names give an empty value.
        QVERIFY(!App.GetSetting(QStringLiteral("CheckInternetConnection")).isValid());
        QVERIFY(App.SetSetting(QStringLiteral("GenAll"), true));
        QCOMPARE(App.GetSetting(QStringLiteral("genall")), QVariant(true));
        QCOMPARE(App.GetSetting(QStringLiteral("ProjName")).toString(), QStringLiteral("p"));
        // The refused text sets the error on the library and on the project alike, and the next
        // successful call clears it.
        QVERIFY(!App.SetSetting(QStringLiteral("RecPerPage"), QStringLiteral("many")));
        QVERIFY(App.LastError.contains(QStringLiteral("RecPerPage")));
        QCOMPARE(App.Project()->LastError, App.LastError);
        QVERIFY(App.SetSetting(QStringLiteral("RecPerPage"), QStringLiteral("30")));
        QCOMPARE(App.Project()->RecPerPage(), 30);
        QVERIFY(App.LastError.isEmpty());
    }

    void conversions_data()
    {
        // The kind travels through the data table as an int and is cast back in conversions().
        QTest::addColumn<int>("Type");
        QTest::addColumn<QVariant>("In");
        QTest::addColumn<bool>("Ok");
        QTest::addColumn<QVariant>("Out");
        QTest::newRow("True any case") << int(KXPType::Bool) << QVariant(QStringLiteral("tRUE")) << true << QVariant(true);
        // As text, too, a number other than zero counts as true.
        QTest::newRow("non-zero text") << int(KXPType::Bool) << QVariant(QStringLiteral("-1")) << true << QVariant(true);
        QTest::newRow("zero") << int(KXPType::Bool) << QVariant(0) << true << QVariant(false);
        QTest::newRow("bool to text") << int(KXPType::Text) << QVariant(true) << true << QVariant(QStringLiteral("True"));
        QTest::newRow("int64 text") << int(KXPType::Int64) << QVariant(QStringLiteral("9000000000")) << true << QVariant(9000000000LL);
        QTest::newRow("double text") << int(KXPType::Double) << QVariant(QStringLiteral("0.5")) << true << QVariant(0.5);
        // Where the conversion must fail, the last column is a filler that conversions() does not
        // read.
        QTest::newRow("bad double") << int(KXPType::Double) << QVariant(QStringLiteral("x")) << false << QVariant();
        QTest::newRow("list to int") << int(KXPType::Int) << QVariant(QStringList{QStringLiteral("1")}) << false << QVariant();
    }

    void conversions()
    {
        QFETCH(int, Type);
        QFETCH(QVariant, In);
        QFETCH(bool, Ok);
        QFETCH(QVariant, Out);
        QVariant V;
        QCOMPARE(KXPValue::Convert(KXPType(Type), In, V), Ok);
        if (Ok) {
            QCOMPARE(V, Out);
            // Needed besides the comparison above, which would accept an int where a 64-bit number
            // is expected.
            QCOMPARE(V.typeId(), Out.typeId());
            QVariant Back;
            // What was converted must also survive being written as text and read back.
            QVERIFY(KXPValue::FromText(KXPType(Type), KXPValue::ToText(KXPType(Type), V), Back));
            QCOMPARE(Back, V);
        }
    }

    // The fields of a new database hold each equal value once; a field given a
    // new value, or one copied from another and then changed, leaves the others
    // as they were.
    void equalValuesHeldOnce_data()
    {
        QTest::addColumn<int>("Id");
        QTest::addColumn<QVariant>("Other");
        // Other must differ from what the schema below gives the field, for instance 301 against a
        // size of 300; the test verifies this before it relies on it.
        QTest::newRow("text") << int(KXPField::sFldTypeName) << QVariant(QStringLiteral("TEXT"));
        QTest::newRow("large int64") << int(KXPField::sFldSize) << QVariant(qint64(301));
        QTest::newRow("small int") << int(KXPField::sFldType) << QVariant(3);
        QTest::newRow("large int") << int(KXPField::sFldPrecision) << QVariant(1000);
        QTest::newRow("bool") << int(KXPField::sFldNotNull) << QVariant(false);
        QTest::newRow("database default") << int(KXPField::sFldDbDefault) << QVariant(QStringLiteral("'b'"));
    }

    void equalValuesHeldOnce()
    {
        QFETCH(int, Id);
        QFETCH(QVariant, Other);
        KXP App;
        App.NewProject(QStringLiteral("p"));
        TSchemaField Name{QStringLiteral("name")};
        Name.AdoType = 202;
        Name.NativeType = QStringLiteral("VARCHAR(300)");
        Name.Size = 300;
        Name.Precision = 999;
        Name.NotNull = true;
        Name.DefaultValue = QStringLiteral("'a'");
        TSchema Schema;
        // Three tables get an identical name field, so the field values of a, b and c are equal
        // and can be shared.
        for (const char *T : {"a", "b", "c"})
            Schema.Tables.append({QString::fromLatin1(T), {}, false, {}, {TSchemaField{QStringLiteral("id")}, Name}});
        QVERIFY(App.ApplySchema({}, Schema));
        const auto FieldOf = [&](const char *T) { return App.Database()->Table(QString::fromLatin1(T))->Fields()->Item(QStringLiteral("name")); };
        KXPField *A = FieldOf("a"), *B = FieldOf("b"), *C = FieldOf("c");
        const QVariant Before = A->Value(Id);
        QVERIFY(Before != Other);
        // Without this check the pointer comparisons below would also pass if none of the fields
        // stored the value.
        QVERIFY(A->StoredValues().Find(Id));
        // Find() returns a pointer, so this compares addresses: the fields must refer to one and
        // the same value, not to equal ones.
        QCOMPARE(A->StoredValues().Find(Id), B->StoredValues().Find(Id));
        QCOMPARE(A->StoredValues().Find(Id), C->StoredValues().Find(Id));
        // Changing the shared value must give B one of its own; writing in place would change A
        // and C as well.
        QVERIFY(B->SetValue(Id, Other));
        QCOMPARE(B->Value(Id), Other);
        QCOMPARE(A->Value(Id), Before);
        QCOMPARE(C->Value(Id), Before);
        KXPField Copy(App.Project(), QStringLiteral("copy"));
        // Copy now has the values of C, so the next change tests that a copy lets go of them
        // without touching the source.
        Copy.CopySettingsFrom(*C);
        QCOMPARE(Copy.Value(Id), Before);
        QVERIFY(Copy.SetValue(Id, Other));
        QCOMPARE(C->Value(Id), Before);
        QCOMPARE(A->Value(Id), Before);
        QCOMPARE(Copy.Value(Id), Other);
        // A value held once is changed where it is.
        QVERIFY(Copy.SetValue(Id, Before));
        QCOMPARE(Copy.Value(Id), Before);
        QCOMPARE(A->Value(Id).typeId(), Before.typeId());
    }

    // Stores outlive the pool that filled them; copies share values until one changes.
    void storesShareUntilChanged()
    {
        KXPValueStore A, B;
        {
            // The pool ends with this block while A and B live on, so the shared values must not
            // depend on it for their lifetime.
            KXPValuePool Pool;
            std::pair<int, QVariant> First[] = {{1, QStringLiteral("x")}, {2, 1000}, {3, true}, {4, 2.5}};
            std::pair<int, QVariant> Second[] = {{1, QStringLiteral("x")}, {2, 1000}, {3, true}, {4, 2.5}};
            A.Fill(First, 4, &Pool);
            B.Fill(Second, 4, &Pool);
        }
        // Equal addresses for text, int, bool and double alike show that both stores took their
        // values from the pool.
        for (int Id = 1; Id <= 4; ++Id)
            QCOMPARE(A.Find(Id), B.Find(Id));
        // Covers both ways of copying: C is constructed from A, and D is assigned over while
        // empty.
        KXPValueStore C(A), D;
        D = B;
        // The third argument is the default of the setting, and the result tells whether the store
        // changed.
        QVERIFY(C.Set(1, QStringLiteral("y"), QString()));
        QVERIFY(D.Set(2, 1001, 0));
        QVERIFY(D.Set(4, 0.0, 0.0)); // back to the default: dropped
        // Setting the value that is already there changes nothing, hence false.
        QVERIFY(!D.Set(3, true, false));
        // ValueAt() goes by position from 0, Find() by id: position 0 holds id 1.
        QCOMPARE(A.ValueAt(0), QVariant(QStringLiteral("x")));
        QCOMPARE(B.ValueAt(1), QVariant(1000));
        // D dropped an entry and changed another, yet B still has its four.
        QCOMPARE(B.Count(), 4);
        QCOMPARE(*C.Find(1), QVariant(QStringLiteral("y")));
        QCOMPARE(*D.Find(2), QVariant(1001));
        QVERIFY(!D.Find(4));
        KXPValueStore E(std::move(C));
        QCOMPARE(E.Count(), 4);
        // A held x until now; the assignment replaces its contents with those of E, which moving
        // had taken over from C.
        A = E;
        QCOMPARE(*A.Find(1), QVariant(QStringLiteral("y")));
        // Clearing one of two stores that share values must leave the other able to read them.
        A.Clear();
        QCOMPARE(*E.Find(1), QVariant(QStringLiteral("y")));
        QCOMPARE(*E.Find(4), QVariant(2.5));
    }
};

VBX_TEST_MAIN(TestKxpSettings)
#include "tst_kxpsettings.moc"
