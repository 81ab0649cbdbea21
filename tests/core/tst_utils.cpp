/*
 * Pins down the results of helper functions for versions, number texts, escaping, colours, paths,
 * tree searches, console commands and the online check. Many tests are tables: a slot ending in
 * _data fills named columns, and the slot without that ending runs once per row and fetches them
 * by the same names. The tree tests build the same small model through MakeModel and compare
 * positions as the paths PathOf makes. Two pieces of shared state need care: the default locale,
 * which is put back after each test, and the settings store, which the toolbar test resets before
 * using it.
 */
#include "testmain.h"
#include "core/Utils.h"
#include "core/AppContext.h"
#include "genlib/KXP.h"
#include "widgets/TreeViewUtils.h"
#include <QItemSelectionModel>
#include <QLocale>
#include <QStandardItemModel>
#include <QTreeView>

class TestUtils : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // Tables(Orders, Customers(Deep)), Views(orders, Invoices), Reports
    static QStandardItemModel *MakeModel(QObject *Parent)
    {
        // "Orders" and "orders" differ only in letter case and sit in different groups, and "Deep"
        // lies on the third level; the case and depth rows depend on this. Tests delete the model
        // themselves, and Parent frees it when a failed check returns early.
        auto *model = new QStandardItemModel(Parent);
        auto *tables = new QStandardItem(QStringLiteral("Tables"));
        tables->appendRow(new QStandardItem(QStringLiteral("Orders")));
        auto *customers = new QStandardItem(QStringLiteral("Customers"));
        customers->appendRow(new QStandardItem(QStringLiteral("Deep")));
        tables->appendRow(customers);
        auto *views = new QStandardItem(QStringLiteral("Views"));
        views->appendRow(new QStandardItem(QStringLiteral("orders")));
        views->appendRow(new QStandardItem(QStringLiteral("Invoices")));
        model->appendRow(tables);
        model->appendRow(views);
        model->appendRow(new QStandardItem(QStringLiteral("Reports")));
        return model;
    }
    // The path of a row's texts from the top, "Tables/Orders".
    static QString PathOf(const QModelIndex &Index)
    {
        // Walks from the row up to the top and puts each text in front. An invalid index gives an
        // empty string, which the tables use for "not found".
        QStringList parts;
        for (QModelIndex i = Index; i.isValid(); i = i.parent())
            parts.prepend(i.data().toString());
        return parts.join(QLatin1Char('/'));
    }

private slots:
    // Runs after each test function and data row, also after a failure. isFloatText changes the
    // locale of the whole process, and a German row would otherwise affect the tests after it.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void parseVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        // Packing is first part × 1000000 + second × 10000 + third × 100 + fourth, with missing
        // parts as 0: 2.1 gives 2000000 + 10000.
        QTest::newRow("2.1") << "2.1" << 2010000;
        QTest::newRow("v2.1") << "v2.1" << 0;
        // The fifth part is dropped: 1000000 + 20000 + 300 + 4.
        QTest::newRow("five parts") << "1.2.3.4.5" << 1020304;
        QTest::newRow("10.12") << "10.12" << 10120000;
        QTest::newRow("10.12.0") << "10.12.0" << 10120000;
        // Reading stops at the dash, so this packs as 2.1.1. A text that does not begin with a
        // digit, such as "v2.1" or ".5", gives 0.
        QTest::newRow("trailing text") << "2.1.1-preview" << 2010100;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("dot first") << ".5" << 0;
        // The sum is 9999999999, and the low 32 bits of that are 9999999999 - 2 × 4294967296 =
        // 1410065407.
        QTest::newRow("kept in 32 bits") << "9999.99.99.99" << 1410065407;
        // 2148000000 is above 2147483647, so it wraps to 2148000000 - 4294967296 = -2146967296.
        QTest::newRow("past the signed range") << "2148.0.0.0" << -2146967296;
    }
    void parseVersion()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(ParseVersion(text), expected);
    }

    void parseVersionInRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<int>("expected");
        // Same packing as ParseVersion, but a sum that does not fit a signed 32-bit integer is
        // refused, not wrapped: 2020000000 + 400 fits.
        QTest::newRow("template") << "2020.0.4.0" << true << 2020000400;
        // 2147000000 + 480000 + 3600 + 47 is exactly the largest int; the next row is one higher
        // and fails.
        QTest::newRow("largest") << "2147.48.36.47" << true << 2147483647;
        QTest::newRow("one more") << "2147.48.36.48" << false << 0;
        QTest::newRow("2148") << "2148.0.0.0" << false << 0;
        QTest::newRow("wraps to small") << "9999.99.99.99" << false << 0;
        // This packs to 4294967296, which is 0 in 32 bits. A range check made after wrapping would
        // accept it.
        QTest::newRow("wraps exactly") << "4294.96.72.96" << false << 0;
        // The last part is worth just 1 but is refused for its length.
        QTest::newRow("long part") << "0.0.0.00000000000000000000001" << false << 0;
        QTest::newRow("no digit") << "v2.1" << false << 0;
        QTest::newRow("short") << "2.1" << true << 2010000;
    }
    void parseVersionInRange()
    {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        QFETCH(int, expected);
        int packed = 0;
        QCOMPARE(ParseVersionInRange(text, packed), fits);
        QCOMPARE(packed, expected);
    }

    void packVersion()
    {
        QCOMPARE(PackVersion(10, 12, 0, 0), 10120000);
        // Both ways of packing must agree, so that a number built from parts can be compared with
        // a parsed text.
        QCOMPARE(PackVersion(10, 12, 0, 0), ParseVersion(QStringLiteral("10.12")));
        // 100 × 10000 adds a whole 1000000, which makes this equal to version 2.0. Parts after the
        // first must stay below 100 to remain distinct.
        QCOMPARE(PackVersion(1, 100, 0, 0), 2000000);   // spills, no range check
        QCOMPARE(IdentityInt(-7), -7);
    }

    void textToBool_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("TRUE") << "TRUE" << true;
        QTest::newRow("True") << "True" << true;
        QTest::newRow("-1") << "-1" << true;
        QTest::newRow("1") << "1" << true;
        // Too large for 32 bits but still a number other than zero, so the text is read as a wider
        // integer.
        QTest::newRow("big") << "9000000000" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("00") << "00" << false;
        QTest::newRow("False") << "False" << false;
        // Words other than "True" are false and raise no error. The same goes for "1.5", which is
        // no integer, and for " True", as blanks are not trimmed.
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("float") << "1.5" << false;
        QTest::newRow("blank True") << " True" << false;
    }
    void textToBool()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(TextToBool(text), expected);
    }

    void boolToText()
    {
        QCOMPARE(BoolToText(true), QStringLiteral("True"));
        QCOMPARE(BoolToText(false), QStringLiteral("False"));
        // The words written must read back as the same value.
        QVERIFY(TextToBool(BoolToText(true)));
        QVERIFY(!TextToBool(BoolToText(false)));
    }

    void isInt64Text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("plain") << "123" << true;
        // The smallest 64-bit integer is still accepted; the overflow row below is one above the
        // largest, 9223372036854775807.
        QTest::newRow("negative") << "-9223372036854775808" << true;
        QTest::newRow("plus") << "+5" << true;
        QTest::newRow("overflow") << "9223372036854775808" << false;
        QTest::newRow("float") << "1.0" << false;
        QTest::newRow("blank") << " 1" << false;
        QTest::newRow("sign only") << "-" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isInt64Text()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(IsInt64Text(text), expected);
    }

    void isFloatText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("C point") << "C" << "1.5" << true;
        QTest::newRow("C exponent") << "C" << "-2e3" << true;
        QTest::newRow("C integer") << "C" << "42" << true;
        QTest::newRow("C letters") << "C" << "abc" << false;
        QTest::newRow("C empty") << "C" << "" << false;
        // The comma is the decimal sign in German, so the same function accepts different texts
        // depending on the default locale.
        QTest::newRow("German comma") << "de_DE" << "1,5" << true;
        QTest::newRow("German letters") << "de_DE" << "1,5x" << false;
    }
    void isFloatText()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        // IsFloatText is given no locale, so the row's locale has to be made the default first;
        // cleanup puts it back.
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(IsFloatText(text), expected);
    }

    void leadingInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("abc") << "abc" << 0;
        QTest::newRow("-5x") << "-5x" << -5;
        QTest::newRow("version") << "2020.0.4" << 2020;
        QTest::newRow("plus") << "+7a" << 7;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("sign only") << "-" << 0;
        // Leading blanks are not skipped, so no digit is found and the result is 0.
        QTest::newRow("blank first") << " 5" << 0;
        QTest::newRow("max") << "2147483647x" << 2147483647;
        // Written as a subtraction because 2147483648 does not fit an int, and the minus sign
        // would only be applied to it afterwards.
        QTest::newRow("min") << "-2147483648" << int(-2147483647 - 1);
        // Reading stops after ten digits, so the eleventh is cut off and nothing overflows here.
        QTest::newRow("too long") << "12345678901" << 1234567890;
    }
    void leadingInteger()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(LeadingInteger(text), expected);
    }

    void escapeListItem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        // The two separators turn into character references, which leaves neither a comma nor an
        // equals sign in the escaped text.
        QTest::newRow("both") << "a=b,c" << "a&#61;b&#44;c";
        QTest::newRow("none") << "plain" << "plain";
        QTest::newRow("repeated") << "==,," << "&#61;&#61;&#44;&#44;";
        QTest::newRow("empty") << "" << "";
    }
    void escapeListItem()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(EscapeListItem(text), escaped);
        // Unescaping has to give back the original text, also where the separators are repeated.
        QCOMPARE(UnescapeListItem(escaped), text);
        QVERIFY(!EscapeListItem(text).contains(QLatin1Char(',')));
        QVERIFY(!EscapeListItem(text).contains(QLatin1Char('=')));
    }

    void extractBetween_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "x<b>y</b>z" << "<b>" << "</b>" << false << "y";
        QTest::newRow("keep") << "x<b>y</b>z" << "<b>" << "</b>" << true << "<b>y</b>";
        // The markers are found whatever their letter case.
        QTest::newRow("case") << "x<B>y</B>z" << "<b>" << "</b>" << false << "y";
        QTest::newRow("first start") << "[a][b]" << "[" << "]" << false << "a";
        QTest::newRow("no start") << "abc" << "<b>" << "</b>" << true << "";
        // With no end marker the rest of the text is taken. When the markers are kept, the end
        // marker is added although the text lacks it: x<b>yz gives <b>yz</b>.
        QTest::newRow("no end") << "x<b>yz" << "<b>" << "</b>" << false << "yz";
        QTest::newRow("no end keep") << "x<b>yz" << "<b>" << "</b>" << true << "<b>yz</b>";
        // Nothing between the markers gives an empty result even when they are to be kept, so a
        // bare pair is not returned.
        QTest::newRow("nothing between") << "x<b></b>" << "<b>" << "</b>" << true << "";
        QTest::newRow("start at end") << "x<b>" << "<b>" << "</b>" << true << "";
        // An empty start marker finds nothing, while an empty end marker, in the next row, means
        // up to the end of the text.
        QTest::newRow("empty start") << "abc" << "" << "c" << false << "";
        QTest::newRow("empty end") << "a:bc" << ":" << "" << false << "bc";
    }
    void extractBetween()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, keep);
        QFETCH(QString, expected);
        QCOMPARE(ExtractBetween(text, start, end, keep), expected);
    }

    void encodeUrlParam_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plus and ampersand") << "a+b&c" << "a%2Bb%26c";
        // A blank becomes %20 and not a plus sign, and a real plus becomes %2B, so the two cannot
        // be confused.
        QTest::newRow("blank") << "a b" << "a%20b";
        QTest::newRow("percent") << "100%" << "100%25";
        // Characters beyond ASCII are escaped byte by byte in UTF-8: é is the bytes C3 A9 and
        // gives two escapes.
        QTest::newRow("e acute") << QString::fromUtf8("caf\xC3\xA9") << "caf%C3%A9";
        QTest::newRow("euro") << QString::fromUtf8("\xE2\x82\xAC") << "%E2%82%AC";
        // QString holds this character as two surrogates. They must be joined before encoding to
        // give these four bytes.
        QTest::newRow("outside BMP") << QString::fromUtf8("\xF0\x9F\x98\x80") << "%F0%9F%98%80";
        QTest::newRow("specials") << "\"*<>#{}|\\^[]`," << "%22%2A%3C%3E%23%7B%7D%7C%5C%5E%5B%5D%60%2C";
        // These pass through although a strict encoder for a single parameter would escape several
        // of them, among them the slash, question mark and equals sign. The ampersand and plus are
        // escaped, as the first row shows.
        QTest::newRow("kept") << "a/b?c=d;e:f@g$h!i'(j)~k-l_m.n" << "a/b?c=d;e:f@g$h!i'(j)~k-l_m.n";
        QTest::newRow("control") << "a\tb\nc" << "a%09b%0Ac";
    }
    void encodeUrlParam()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(EncodeUrlParam(text), expected);
    }

    void getNavbarClass_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dark") << "navbar-dark" << "navbar-dark";
        QTest::newRow("light") << "navbar-light" << "navbar-light";
        // The classes warning, white and orange get navbar-light added, and others such as primary
        // get navbar-dark. The two theme classes themselves come back unchanged.
        QTest::newRow("warning") << "navbar-warning" << "navbar-warning navbar-light";
        QTest::newRow("white") << "navbar-white" << "navbar-white navbar-light";
        QTest::newRow("orange") << "navbar-orange" << "navbar-orange navbar-light";
        QTest::newRow("primary") << "navbar-primary" << "navbar-primary navbar-dark";
        // The blank that joins the two classes stays even when the first one is empty.
        QTest::newRow("empty") << "" << " navbar-dark";
    }
    void getNavbarClass()
    {
        QFETCH(QString, cls);
        QFETCH(QString, expected);
        QCOMPARE(GetNavbarClass(cls), expected);
    }

    void htmlToColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("short red") << "#f00" << 0x0000FF;
        QTest::newRow("long red") << "#ff0000" << 0x0000FF;
        QTest::newRow("blue high byte") << "#0000ff" << 0xFF0000;
        // Red sits in the lowest byte of the number and blue in the highest, so the pairs 12, 34,
        // 56 are stored as 0x563412.
        QTest::newRow("mixed") << "#123456" << 0x563412;
        // Each digit is doubled first: #123 is read as #112233 and stored as 0x332211.
        QTest::newRow("short mixed") << "#123" << 0x332211;
        QTest::newRow("upper case") << "#ABCDEF" << 0xEFCDAB;
        QTest::newRow("name") << "red" << clNone;
        QTest::newRow("no hash") << "ff0000" << clNone;
        QTest::newRow("bad digit") << "#12345g" << clNone;
        QTest::newRow("too long") << "#1234567" << clNone;
        QTest::newRow("empty") << "" << clNone;
    }
    void htmlToColor()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(HtmlToColor(text), expected);
        QCOMPARE(HtmlToColor(QStringLiteral("#f00")), HtmlToColor(QStringLiteral("#ff0000")));
        // The value for "no colour" is above 0xFFFFFF, so it cannot equal a colour made of three
        // bytes.
        QCOMPARE(clNone, 0x1FFFFFFF);
    }

    void tryHexToColor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("color");
        QTest::newRow("bare") << "ff8000" << true << 0x0080FF;
        QTest::newRow("hash") << "#ff8000" << true << 0x0080FF;
        QTest::newRow("short") << "ff80" << false << 0;
        // Six digits are required here, with or without the hash; the short form is accepted by
        // HtmlToColor only.
        QTest::newRow("short with hash") << "#f80" << false << 0;
        QTest::newRow("letters") << "zzzzzz" << false << 0;
    }
    void tryHexToColor()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, color);
        int c = 0;
        QCOMPARE(TryHexToColor(text, c), ok);
        // After a refusal the content of c is left open, so it is compared on success only.
        if (ok)
            QCOMPARE(c, color);
        int h = 0;
        // One hash is put in front of the row's text. "ff8000" becomes valid, "#ff8000" turns into
        // "##ff8000" and must fail, and "ff80" fails as "#ff80" because it has four digits.
        QCOMPARE(TryHtmlToColor(QLatin1Char('#') + text, h), ok && !text.startsWith(QLatin1Char('#')));
    }

    void colorToText_data()
    {
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("hex");
        // The HTML form is in lower case with a hash, the hex form in upper case without one.
        QTest::newRow("red") << 0x0000FF << "#ff0000" << "FF0000";
        QTest::newRow("blue") << 0xFF0000 << "#0000ff" << "0000FF";
        QTest::newRow("mixed") << 0x563412 << "#123456" << "123456";
        QTest::newRow("letters") << 0xEFCDAB << "#abcdef" << "ABCDEF";
        QTest::newRow("black") << 0 << "#000000" << "000000";
    }
    void colorToText()
    {
        QFETCH(int, color);
        QFETCH(QString, html);
        QFETCH(QString, hex);
        QCOMPARE(ColorToHtml(color), html);
        QCOMPARE(ColorToHex(color), hex);
        QCOMPARE(HtmlToColor(ColorToHtml(color)), color);
        // -1 is no three-byte colour, so a call that returns true without writing its result is
        // caught. Starting from 0 would hide that in the black row.
        int back = -1;
        QVERIFY(TryHexToColor(ColorToHex(color), back));
        QCOMPARE(back, color);
        // Reading takes either letter case.
        back = -1;
        QVERIFY(TryHexToColor(ColorToHex(color).toLower(), back));
        QCOMPARE(back, color);
    }

    void systemColorResolved()
    {
        // A system colour is a negative number with an index in its low bits, not three colour
        // bytes. It has to be resolved to a real colour before it can be written as text.
        const int window = clSystemColor | 5;
        QVERIFY(window < 0);
        const QString html = ColorToHtml(window);
        // A hash and six digits. The actual colour depends on the system, so it is only compared
        // with ColorToRGB and not with a fixed value.
        QCOMPARE(html.size(), 7);
        QCOMPARE(HtmlToColor(html), ColorToRGB(window));
        QVERIFY(ColorToRGB(window) >= 0);
    }

    void isAbsolutePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("expected");
        QTest::newRow("posix") << "/home/user" << true;
        QTest::newRow("posix root") << "/" << true;
        QTest::newRow("relative") << "src/app" << false;
        QTest::newRow("dot relative") << "./x" << false;
        QTest::newRow("empty") << "" << false;
        // Windows forms are recognised by their text alone; the run does not have to be on
        // Windows, as the /bin/sh tests below show.
        QTest::newRow("drive") << "C:\\Projects" << true;
        QTest::newRow("drive forward") << "c:/Projects" << true;
        // A drive root with nothing after it is not accepted, unlike the single slash above.
        QTest::newRow("drive only") << "C:\\" << false;
        // Without a slash after the colon, Windows takes such a path from the current folder of
        // that drive, so it is not absolute.
        QTest::newRow("drive no slash") << "C:Projects" << false;
        QTest::newRow("device drive") << "\\\\.\\C:\\x" << true;
        QTest::newRow("unc") << "\\\\server-1.lan\\share" << true;
        QTest::newRow("long unc") << "\\\\?\\UNC\\server\\share" << true;
        // The blank in the server name makes this no valid network path.
        QTest::newRow("bad server") << "\\\\bad name\\share" << false;
        QTest::newRow("backslash relative") << "folder\\sub" << false;
    }
    void isAbsolutePath()
    {
        QFETCH(QString, path);
        QFETCH(bool, expected);
        QCOMPARE(IsAbsolutePath(path), expected);
    }

    void loadUtf8Text()
    {
        const QString file = Env.Dir.filePath(QStringLiteral("text.txt"));
        {
            // The inner block closes the file, which writes out its buffer before LoadUtf8Text
            // reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Holds a byte order mark and the three line endings CRLF, CR and LF; the mark must
            // vanish and each ending become a single line feed. The literal is split before "a"
            // because the compiler would otherwise read that letter as another hex digit of \xBF.
            f.write("\xEF\xBB\xBF" "a\r\nb\rc\nd \xC3\xA9\r\n");
        }
        QString text = QStringLiteral("old");
        QVERIFY(LoadUtf8Text(file, text));
        QCOMPARE(text, QString::fromUtf8("a\nb\nc\nd \xC3\xA9\n"));
        // A file that cannot be read also empties the text, so the caller does not go on with the
        // content of the previous load.
        QVERIFY(!LoadUtf8Text(Env.Dir.filePath(QStringLiteral("missing.txt")), text));
        QVERIFY(text.isEmpty());
    }

    void hasSavedToolbarLayout()
    {
        Env.ResetSettings();
        QVERIFY(!HasSavedToolbarLayout());
        // A value called Menu in another section must not be taken for a saved layout; what counts
        // is a value inside the Menu section.
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("Menu"), QStringLiteral("x"));
        QVERIFY(!HasSavedToolbarLayout());
        TSettingsStore::Instance().WriteValue(Sections::Menu, QStringLiteral("Layout"), QByteArray("abc"));
        QVERIFY(HasSavedToolbarLayout());
        QVERIFY(HasSavedToolbarLayout(TSettingsStore::Instance()));
    }

    void findTreeNode_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("top level") << "" << "views" << "Views";
        QTest::newRow("child") << "Tables" << "CUSTOMERS" << "Tables/Customers";
        QTest::newRow("not below other parent") << "Views" << "Customers" << "";
        // Only the direct children of the given parent are searched, so "Orders" is not found from
        // the top level.
        QTest::newRow("children not searched from top") << "" << "Orders" << "";
        QTest::newRow("missing") << "Tables" << "Nope" << "";
    }
    void findTreeNode()
    {
        QFETCH(QString, parent);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QStandardItemModel *model = MakeModel(this);
        // An invalid index stands for the top level. A named parent is first looked up with the
        // same function.
        const QModelIndex parentIndex = parent.isEmpty() ? QModelIndex() : FindTreeNode(model, QModelIndex(), parent);
        QCOMPARE(PathOf(FindTreeNode(model, parentIndex, text)), expected);
        delete model;
    }

    void findTreeNodeSelects()
    {
        QStandardItemModel *model = MakeModel(this);
        QTreeView tree;
        tree.setModel(model);
        // With false as the last argument the node is only returned; nothing becomes selected.
        const QModelIndex tables = FindTreeNode(&tree, QModelIndex(), QStringLiteral("tables"), false);
        QVERIFY(tables.isValid());
        QVERIFY(!tree.selectionModel()->hasSelection());
        const QModelIndex customers = FindTreeNode(&tree, tables, QStringLiteral("customers"), true);
        QCOMPARE(tree.currentIndex(), customers);
        // Comparing the complete list shows that the found row is the sole selection. Its parent
        // is expanded as well, so that the row can be seen.
        QCOMPARE(tree.selectionModel()->selectedRows(), QModelIndexList{customers});
        QVERIFY(tree.isExpanded(tables));
        // Not found: the selection stays.
        QVERIFY(!FindTreeNode(&tree, tables, QStringLiteral("none"), true).isValid());
        QCOMPARE(tree.currentIndex(), customers);
        // The new selection replaces "Customers" and is not added to it.
        const QModelIndex reports = FindTreeNode(&tree, QModelIndex(), QStringLiteral("REPORTS"), true);
        QCOMPARE(tree.selectionModel()->selectedRows(), QModelIndexList{reports});
        delete model;
    }

    void findTreeListNode_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("top level") << "" << "VIEWS" << "Views";
        // Without a parent this search also looks one level down, unlike FindTreeNode. "orders"
        // matches in both groups, and the group that comes first in the model gives the result.
        QTest::newRow("first group wins") << "" << "orders" << "Tables/Orders";
        QTest::newRow("second group") << "" << "invoices" << "Views/Invoices";
        // "Deep" is on the third level, beyond the reach of a search without a parent.
        QTest::newRow("grandchildren not searched") << "" << "Deep" << "";
        QTest::newRow("with parent") << "Views" << "ORDERS" << "Views/orders";
        QTest::newRow("parent only its children") << "Views" << "Customers" << "";
        QTest::newRow("missing") << "" << "nothing" << "";
    }
    void findTreeListNode()
    {
        QFETCH(QString, parent);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QStandardItemModel *model = MakeModel(this);
        const QModelIndex parentIndex = parent.isEmpty() ? QModelIndex() : FindTreeListNode(model, parent);
        QCOMPARE(PathOf(FindTreeListNode(model, text, parentIndex)), expected);
        delete model;
    }

    void compareNodesForMove_data()
    {
        QTest::addColumn<QString>("node1");
        QTest::addColumn<QString>("node2");
        QTest::addColumn<int>("expected");
        // The result is positive when the second node comes later in the tree and negative when it
        // comes earlier. "Deep" comes after its ancestor "Tables", hence -1.
        QTest::newRow("descendant first") << "Tables/Customers/Deep" << "Tables" << -1;
        QTest::newRow("descendant second") << "Tables" << "Tables/Customers/Deep" << 1;
        QTest::newRow("siblings down") << "Tables/Orders" << "Tables/Customers" << 1;
        QTest::newRow("siblings up") << "Tables/Customers" << "Tables/Orders" << -1;
        // Nodes in different branches are compared by the rows of their top groups: Views is row 1
        // and Tables row 0, so 1 - 0 = 1.
        QTest::newRow("other branch") << "Tables/Customers/Deep" << "Views/orders" << 1;
        // The size counts too: Reports is row 2 and Tables row 0, which gives 0 - 2 = -2.
        QTest::newRow("two apart") << "Reports" << "Tables/Orders" << -2;
        QTest::newRow("same") << "Views" << "Views" << 0;
    }
    void compareNodesForMove()
    {
        QFETCH(QString, node1);
        QFETCH(QString, node2);
        QFETCH(int, expected);
        QStandardItemModel *model = MakeModel(this);
        // Goes down one part of the path at a time, starting from the invalid index, which means
        // the top level. A part that is not found leaves the index invalid, and the check after
        // the two calls catches that for the last part.
        auto find = [model](const QString &Path) {
            QModelIndex i;
            for (const QString &part : Path.split(QLatin1Char('/')))
                i = FindTreeNode(model, i, part);
            return i;
        };
        const QModelIndex a = find(node1), b = find(node2);
        QVERIFY(a.isValid() && b.isValid());
        QCOMPARE(CompareNodesForMove(a, b), expected);
        // Both functions must agree on each row, sign included, whatever the second one's name
        // suggests.
        QCOMPARE(CompareNodesReverseOrder(a, b), expected);
        delete model;
    }

    void dataTypeToText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0 << "adEmpty";
        QTest::newRow("2") << 2 << "adSmallInt";
        QTest::newRow("3") << 3 << "adInteger";
        QTest::newRow("7") << 7 << "adDate";
        QTest::newRow("11") << 11 << "adBoolean";
        QTest::newRow("14") << 14 << "adDecimal";
        QTest::newRow("16") << 16 << "adTinyInt";
        QTest::newRow("21") << 21 << "adUnsignedBigInt";
        QTest::newRow("64") << 64 << "adFileTime";
        QTest::newRow("72") << 72 << "adGUID";
        QTest::newRow("128") << 128 << "adBinary";
        QTest::newRow("135") << 135 << "adDBTimeStamp";
        QTest::newRow("136") << 136 << "adChapter";
        QTest::newRow("137") << 137 << "adDBFileTime";
        QTest::newRow("138") << 138 << "adPropVariant";
        QTest::newRow("139") << 139 << "adVarNumeric";
        QTest::newRow("200") << 200 << "adVarChar";
        QTest::newRow("203") << 203 << "adLongVarWChar";
        QTest::newRow("205") << 205 << "adLongVarBinary";
        // A code without a name comes back as its decimal number, also when it is negative.
        QTest::newRow("1") << 1 << "1";
        QTest::newRow("15") << 15 << "15";
        QTest::newRow("146") << 146 << "146";
        QTest::newRow("-1") << -1 << "-1";
    }
    void dataTypeToText()
    {
        QFETCH(int, code);
        QFETCH(QString, expected);
        QCOMPARE(DataTypeToText(code), expected);
    }

    void dataTypeToTextNamesForty()
    {
        QSet<QString> names;
        // The range starts below zero and runs past 205, the highest named code in the table
        // above. Each code must give either a name beginning with "ad" or its own number.
        for (int code = -5; code < 300; ++code) {
            const QString name = DataTypeToText(code);
            if (name.startsWith(QLatin1String("ad")))
                names.insert(name);
            else
                QCOMPARE(name, QString::number(code));
        }
        // The set keeps a name once, so two codes sharing a name would bring the count below 40.
        QCOMPARE(names.size(), 40);
    }

    void runConsoleCommand()
    {
        // The second echo writes to the error stream, and its text must arrive in the same result
        // as the normal output.
        const QString out = RunConsoleCommand(QStringLiteral("/bin/sh"),
                                              {QStringLiteral("-c"), QString::fromUtf8("echo \xC3\xA9; echo err >&2")},
                                              Env.Dir.path());
        // The two lines are looked for separately because their order across two streams is not
        // fixed. The accented letter shows that the output is decoded as UTF-8.
        QVERIFY2(out.contains(QString::fromUtf8("\xC3\xA9\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("err\n")), qPrintable(out));
    }

    void runConsoleCommandArgumentsStayLiteral()
    {
        // No shell in between: metacharacters reach the program as they are.
        const QString out = RunConsoleCommand(QStringLiteral("/bin/echo"), {QStringLiteral("a; echo $HOME `id`")}, QString());
        // A shell would have split the text at the semicolon, expanded $HOME and run id. The final
        // line feed written by echo is kept in the result.
        QCOMPARE(out, QStringLiteral("a; echo $HOME `id`\n"));
    }

    void runConsoleCommandWorkingFolder()
    {
        const QString out = RunConsoleCommand(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("pwd -P")}, Env.Dir.path());
        // pwd -P prints the path with symbolic links resolved, so the expected path is resolved
        // the same way; a temporary folder behind a link would otherwise fail. The line feed at
        // the end is trimmed off.
        QCOMPARE(out.trimmed(), QFileInfo(Env.Dir.path()).canonicalFilePath());
    }

    void runConsoleCommandCannotStart_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("folder");
        // A missing program, a missing folder and an empty program name all give an empty string,
        // so a caller cannot tell them from a command that printed nothing.
        QTest::newRow("missing program") << "/nonexistent/velobrix-no-such-program" << "";
        QTest::newRow("missing folder") << "/bin/echo" << "/nonexistent/velobrix-no-such-folder";
        QTest::newRow("empty program") << "" << "";
    }
    void runConsoleCommandCannotStart()
    {
        QFETCH(QString, program);
        QFETCH(QString, folder);
        QCOMPARE(RunConsoleCommand(program, {QStringLiteral("x")}, folder), QString());
    }

    void internetTestSwitchedOff_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("False") << "False";
        QTest::newRow("false") << "false";
        QTest::newRow("0") << "0";
    }
    void internetTestSwitchedOff()
    {
        QFETCH(QString, setting);
        // Switching the check off counts as being connected, whatever the state of the network.
        QVERIFY(IsInternetConnected(setting));
    }

    // The start-up check asks the system only when the project's setting does not switch it off.
    void startupOnlineCheckHonoursTheSetting_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("asked");
        QTest::newRow("unset") << QVariant() << true;
        QTest::newRow("True") << QVariant(QStringLiteral("True")) << true;
        QTest::newRow("False") << QVariant(QStringLiteral("False")) << false;
        // The setting may be stored as a Boolean and not as text; it has to switch the check off
        // just the same.
        QTest::newRow("false (Boolean)") << QVariant(false) << false;
        QTest::newRow("0") << QVariant(QStringLiteral("0")) << false;
    }
    void startupOnlineCheckHonoursTheSetting()
    {
        QFETCH(QVariant, setting);
        QFETCH(bool, asked);
        TAppContext ctx;
        ctx.GeneratorApp = std::make_unique<KXP>();
        // For the unset row SetSetting is skipped altogether, which leaves the setting without a
        // value.
        if (setting.isValid())
            QVERIFY(ctx.GeneratorApp->SetSetting(QStringLiteral("CheckInternetConnection"), setting));
        int probes = 0;
        // The callback counts its calls and reports no connection. A result of true can therefore
        // only come from the setting, which is why online is expected to be the opposite of asked.
        const bool online = ctx.OnlineBySetting([&probes] {
            ++probes;
            return false;
        });
        QCOMPARE(probes, asked ? 1 : 0);
        QCOMPARE(online, !asked);
    }

    void internetTestAnswersLikeTheSystem_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("empty") << "";
        QTest::newRow("True") << "True";
        QTest::newRow("1") << "1";
        QTest::newRow("unreadable") << "perhaps";
    }
    void internetTestAnswersLikeTheSystem()
    {
        QFETCH(QString, setting);
        // Compared with the call that takes no setting, so the test holds on a machine with or
        // without a connection. "perhaps" is not understood and does not switch the check off.
        QCOMPARE(IsInternetConnected(setting), IsInternetConnected());
    }

    void cleanPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "/" << "";
        QTest::newRow("blank") << "   " << "/" << "";
        QTest::newRow("relative") << "uploads" << "/" << "uploads/";
        // Once C++ escapes are read, the path is "up\\img" in quotes. The quotes go, and the two
        // backslashes become one slash.
        QTest::newRow("double quotes, double backslash") << "\"up\\\\img\"" << "/" << "up/img/";
        QTest::newRow("single quotes") << "'logs/'" << "/" << "logs/";
        // The outer quotes are removed first, and the doubled quote inside then stands for a
        // single one.
        QTest::newRow("doubled inner quotes") << "\"a\"\"b\"" << "/" << "a\"b/";
        QTest::newRow("trailing delimiters") << "a\\b\\\\" << "/" << "a/b/";
        QTest::newRow("repeated slashes") << "a//b///c" << "/" << "a/b/c/";
        QTest::newRow("root") << "/" << "/" << "/";
        // A path that begins with a slash keeps forward slashes even if a backslash is asked for;
        // a drive path, as in the row for C:/web, does take the backslash.
        QTest::newRow("rooted keeps slash") << "/srv//app\\data" << "\\" << "/srv/app/data/";
        QTest::newRow("rooted") << "/var/www/" << "/" << "/var/www/";
        QTest::newRow("windows drive") << "C:\\web\\\\site" << "/" << "C:/web/site/";
        QTest::newRow("windows drive, backslash asked") << "C:/web//site/" << "\\" << "C:\\web\\site\\";
        // The double slash at the start marks a network path and must survive, while other repeats
        // are reduced to one.
        QTest::newRow("network path") << "\\\\srv\\share" << "/" << "//srv/share/";
        // The two slashes after the scheme are kept, and the pair before "files" is reduced.
        QTest::newRow("url keeps scheme") << "http://host//files" << "/" << "http://host/files/";
    }

    void cleanPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, delimiter);
        // Only the first character of the column is used, so a row must not leave the delimiter
        // empty.
        QTEST(CleanPath(path, delimiter.at(0)), "expected");
    }
};

VBX_TEST_MAIN(TestUtils)
#include "tst_utils.moc"
