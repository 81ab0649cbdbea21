// The builder's SELECT model: statements inside the subset round-trip between
// text and model; statements outside it fail with the place of the fault.
#include "testmain.h"
#include "database/SelectStatement.h"

using namespace SelectSql;
// Table-driven Qt Test checks of the SELECT parser, the writer that turns its model back into
// text, identifier quoting and the text normaliser. Qt Test runs a slot ending in _data first,
// then calls the slot of the same name once per row, and that slot fetches its values by column
// name. Dialects travel through the tables as int and are cast back to TqbType where they are
// used. Nothing is shared between the slots, so rows can be added or run singly in whatever order.
Q_DECLARE_METATYPE(SelectSql::TqbType)

class TestSelectStatement : public QObject {
    Q_OBJECT

private slots:
    // The third column is the canonical text, not an echo of the input. It has to be a fixed point
    // as well, because roundTrip() feeds it back to Parse().
    void roundTrip_data()
    {
        // The values streamed into a row must follow the order and types of these columns, and
        // QFETCH must use the same names and types, or Qt Test stops at run time.
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("written");
        QTest::newRow("columns and star") << int(qbSQLite) << "select a, t.b, t.*, * from t"
                                          << "SELECT a, t.b, t.*, * FROM t";
        // Column aliases come back with AS and table aliases without it, whichever way they were
        // typed. Operators get one blank on both sides: 1+2 becomes 1 + 2.
        QTest::newRow("aliases") << int(qbSQLite) << "SELECT a AS x, b y, 1+2 AS three FROM t AS u"
                                 << "SELECT a AS x, b AS y, 1 + 2 AS three FROM t u";
        // A bare JOIN is written as INNER JOIN, and LEFT JOIN gains its OUTER. Column and table
        // names are quoted for PostgreSQL, but the ON condition is kept as expression text, where
        // only the spacing changes: l.order_id=o.id becomes l.order_id = o.id.
        QTest::newRow("joins") << int(qbPostgreSQL)
                               << "SELECT c.name, o.total FROM customers c JOIN orders o ON o.customer_id = c.id\n"
                                  "LEFT JOIN lines l ON l.order_id=o.id right outer join items i on i.id = l.item_id"
                               << "SELECT \"c\".\"name\", \"o\".\"total\" FROM \"customers\" \"c\" INNER JOIN \"orders\" \"o\" ON o.customer_id = c.id "
                                  "LEFT OUTER JOIN \"lines\" \"l\" ON l.order_id = o.id RIGHT OUTER JOIN \"items\" \"i\" ON i.id = l.item_id";
        // Aggregate names are raised to capitals in the column list and in HAVING alike. The alias
        // n stays usable in ORDER BY.
        QTest::newRow("aggregates with group by") << int(qbMySQL)
                                                  << "SELECT c, COUNT(*) n, sum(DISTINCT x.v) FROM x GROUP BY c HAVING count(*) > 1 ORDER BY n DESC, c"
                                                  << "SELECT c, COUNT(*) AS n, SUM(DISTINCT x.v) FROM x GROUP BY c HAVING COUNT(*) > 1 ORDER BY n DESC, c";
        // Closing semicolons are dropped, however many there are. The minus of -1 is a sign and
        // stays at its number instead of being spaced like an operator.
        QTest::newRow("distinct where") << int(qbSQL) << "SELECT DISTINCT a FROM t WHERE a > -1 AND b IN (1, 2) OR c IS NOT NULL;;"
                                        << "SELECT DISTINCT a FROM t WHERE a > -1 AND b IN (1, 2) OR c IS NOT NULL";
        // The blank between two minus signs has to survive: written as --a, the rest of the line
        // would be a comment, and Parse() rejects comments.
        QTest::newRow("signs never join into a comment") << int(qbSQL) << "SELECT - -a AS n FROM t WHERE b > - -5 AND c = 2 - -3"
                                                         << "SELECT - -a AS n FROM t WHERE b > - -5 AND c = 2 - -3";
        // Doubled quotes, runs of blanks and dashes inside a literal are data, so the spacing
        // rules must not reach them.
        QTest::newRow("strings kept") << int(qbSQL) << "SELECT a FROM t WHERE b = 'It''s  --  here'"
                                      << "SELECT a FROM t WHERE b = 'It''s  --  here'";
        QTest::newRow("postgres mixed case") << int(qbPostgreSQL) << "SELECT \"Name\", title FROM public.\"Album\" \"A\""
                                             << "SELECT \"Name\", \"title\" FROM \"public\".\"Album\" \"A\"";
        // PostgreSQL folds the ASCII capitals of a plain name (Städte is städte): in
        // quotes it is written as folded. Oracle's folding of letters beyond ASCII
        // depends on the server: such a name stays plain there.
        QTest::newRow("postgres non-ascii plain names") << int(qbPostgreSQL) << "SELECT s.Straße, \"Größe\" AS Maß FROM Städte s"
                                                        << "SELECT \"s\".\"straße\", \"Größe\" AS \"maß\" FROM \"städte\" \"s\"";
        // Names typed plain go into quotes as the server folds them.
        QTest::newRow("postgres typed capitals") << int(qbPostgreSQL) << "select Name, c.City from Customers c order by Name"
                                                 << "SELECT \"name\", \"c\".\"city\" FROM \"customers\" \"c\" ORDER BY Name";
        // Oracle folds plain names to capitals, the opposite of PostgreSQL: city becomes "CITY",
        // and so do the alias and the table names.
        QTest::newRow("oracle typed names") << int(qbOracle) << "select name, c.City as town from customers c"
                                            << "SELECT \"NAME\", \"C\".\"CITY\" AS \"TOWN\" FROM \"CUSTOMERS\" \"C\"";
        // Names already in quotes are not folded. Turned into "ORDERS", this one would mean a
        // different table.
        QTest::newRow("oracle quoted lower case") << int(qbOracle) << "SELECT \"orders\".\"id\" FROM \"orders\""
                                                  << "SELECT \"orders\".\"id\" FROM \"orders\"";
        QTest::newRow("oracle non-ascii plain names") << int(qbOracle) << "SELECT städte.straße FROM städte"
                                                      << "SELECT städte.straße FROM städte";
        QTest::newRow("mysql backticks") << int(qbMySQL) << "SELECT `order`, `a b` FROM `Order Details`"
                                         << "SELECT `order`, `a b` FROM `Order Details`";
        // SQLite reads brackets and back-quotes too, but the writer settles on double quotes.
        // OrderID was typed plain and needs no quotes, so it gets none.
        QTest::newRow("sqlite brackets and backticks") << int(qbSQLite)
                                                       << "SELECT [Order Details].OrderID, `Unit Price` FROM [Order Details]"
                                                       << "SELECT \"Order Details\".OrderID, \"Unit Price\" FROM \"Order Details\"";
        // Employees would be valid without brackets yet keeps them, so the model has to carry the
        // fact that a name was quoted.
        QTest::newRow("sql server brackets") << int(qbMSSQL) << "SELECT [First Name] FROM dbo.[Employees]"
                                             << "SELECT [First Name] FROM dbo.[Employees]";
        // Ordinary functions keep the case they were typed in, unlike the aggregates above. Blanks
        // just inside the parentheses go, and a comma is followed by one.
        QTest::newRow("functions") << int(qbSQLite) << "SELECT upper( name ) AS u, coalesce(a,b) FROM t"
                                   << "SELECT upper(name) AS u, coalesce(a, b) FROM t";
        // The parentheses around the joins and around the whole ON condition carry no meaning here
        // and are dropped, which leaves a flat list of joins.
        QTest::newRow("mariadb view with its joins in parentheses")
            << int(qbMySQL)
            << "select `s`.`staff_id` AS `staff id`,sum(`p`.`amount`) AS `total sales` from (`shop`.`payment` `p` join "
               "`shop`.`staff` `s` on(`p`.`staff_id` = `s`.`staff_id`)) group by `s`.`staff_id`"
            << "SELECT `s`.`staff_id` AS `staff id`, SUM(`p`.`amount`) AS `total sales` FROM `shop`.`payment` `p` INNER JOIN "
               "`shop`.`staff` `s` ON `p`.`staff_id` = `s`.`staff_id` GROUP BY `s`.`staff_id`";
        // Groups nested to the left join in the same order as a flat list, so unwrapping them
        // keeps the meaning. Only the pair around a whole ON condition goes: (`f`.`length` > 0) is
        // just part of one and stays, as do the parentheses in WHERE. group_concat is not handled
        // as an aggregate: its name stays in lower case, while the keywords DISTINCT and ORDER BY
        // inside it are raised.
        QTest::newRow("mariadb view with nested join groups")
            << int(qbMySQL)
            << "select `a`.`actor_id` AS `actor_id`,group_concat(distinct `f`.`title` order by `f`.`title` ASC separator '; ') "
               "AS `films` from (((`shop`.`actor` `a` left join `shop`.`film_actor` `fa` on(`a`.`actor_id` = `fa`.`actor_id`)) "
               "left join `shop`.`film` `f` on(`fa`.`film_id` = `f`.`film_id` and (`f`.`length` > 0))) join `shop`.`language` `l` "
               "on(`l`.`language_id` = `f`.`language_id`)) where (`a`.`actor_id` > 0) group by `a`.`actor_id`"
            << "SELECT `a`.`actor_id` AS `actor_id`, group_concat(DISTINCT `f`.`title` ORDER BY `f`.`title` ASC separator '; ') "
               "AS `films` FROM `shop`.`actor` `a` LEFT OUTER JOIN `shop`.`film_actor` `fa` ON `a`.`actor_id` = `fa`.`actor_id` "
               "LEFT OUTER JOIN `shop`.`film` `f` ON `fa`.`film_id` = `f`.`film_id` AND (`f`.`length` > 0) INNER JOIN "
               "`shop`.`language` `l` ON `l`.`language_id` = `f`.`language_id` WHERE (`a`.`actor_id` > 0) GROUP BY `a`.`actor_id`";
        // Both pairs of ON ((...)) are removed, not just one, while WHERE keeps its pair. The
        // leading blank, the line breaks and the closing semicolon disappear.
        QTest::newRow("postgresql view with its joins in parentheses")
            << int(qbPostgreSQL)
            << " SELECT o.id,\n    c.name\n   FROM (orders o\n     JOIN customers c ON ((c.id = o.customer_id)))\n  WHERE (o.id > 1);"
            << "SELECT \"o\".\"id\", \"c\".\"name\" FROM \"orders\" \"o\" INNER JOIN \"customers\" \"c\" ON c.id = o.customer_id WHERE (o.id > 1)";
        // Operators such as ->>, #>>, @> and ?| must be read whole, since a blank inside one would
        // break it. A minus after an operator is still a sign of its own: d.n=-1 becomes d.n = -1
        // and d.p*-3 becomes d.p * -3.
        QTest::newRow("postgresql json and containment operators")
            << int(qbPostgreSQL)
            << "SELECT ml.model ->> lang() AS model, d.city->'en', d.j#>>'{a,b}' AS ab FROM aircrafts_data ml INNER JOIN d ON d.c=ml.c "
               "WHERE d.tags @> d.u AND d.r <@ d.s AND d.j ?| d.k AND d.n=-1 AND d.m<>-2 AND d.p*-3 > 0"
            << "SELECT ml.model ->> lang() AS \"model\", d.city -> 'en', d.j #>> '{a,b}' AS \"ab\" FROM \"aircrafts_data\" \"ml\" INNER JOIN \"d\" ON d.c = ml.c "
               "WHERE d.tags @> d.u AND d.r <@ d.s AND d.j ?| d.k AND d.n = -1 AND d.m <> -2 AND d.p * -3 > 0";
        // Brackets are subscripts in PostgreSQL, not quotes around a name as in the SQLite and SQL
        // Server rows. They close up to what stands before them, so f.tags [1] becomes f.tags[1],
        // and :: takes no blanks.
        QTest::newRow("postgresql arrays and subscripts")
            << int(qbPostgreSQL) << "SELECT f.title, ARRAY [ 'a'::text, 'b'::text ] AS arr, f.tags [1] AS t1, (f.m)[2][3] FROM film f"
            << "SELECT \"f\".\"title\", ARRAY['a'::text, 'b'::text] AS \"arr\", f.tags[1] AS \"t1\", (f.m)[2][3] FROM \"film\" \"f\"";
        QTest::newRow("mysql and sqlite json operators")
            << int(qbSQLite) << "SELECT j->>'$.name' AS name, j->'$.a' FROM t WHERE a<=>b"
            << "SELECT j ->> '$.name' AS name, j -> '$.a' FROM t WHERE a <=> b";
        QTest::newRow("sqlite equality and shift operators")
            << int(qbSQLite) << "SELECT votes<<1 AS twice, votes >> 2 FROM HallOfFame WHERE inducted=='Y' AND votes>>1 > 0"
            << "SELECT votes << 1 AS twice, votes >> 2 FROM HallOfFame WHERE inducted == 'Y' AND votes >> 1 > 0";
        // A sign after the e of a decimal number belongs to the number, as in 1e-3. In 0x1E+2 the
        // E is a hexadecimal digit, so the plus is an addition, and in 1e3-1 the exponent is
        // already complete, so the minus is a subtraction.
        QTest::newRow("exponents keep their signs") << int(qbSQLite) << "SELECT ERA * 1e-3 AS k, 2.5E+8, 0x1E+2, 1e3-1 FROM Teams"
                                                    << "SELECT ERA * 1e-3 AS k, 2.5E+8, 0x1E + 2, 1e3 - 1 FROM Teams";
        QTest::newRow("case expression") << int(qbSQL) << "SELECT CASE WHEN a > 1 THEN 'x' ELSE 'y' END FROM t"
                                         << "SELECT CASE WHEN a > 1 THEN 'x' ELSE 'y' END FROM t";
        // MariaDB gives a quote inside a view's string back after a backslash.
        QTest::newRow("mysql backslash in strings") << int(qbMySQL) << "select `t`.`a` AS `a` from `t` where `t`.`b` like '%it\\'s%' or `t`.`c` = 'C:\\\\'"
                                                    << "SELECT `t`.`a` AS `a` FROM `t` WHERE `t`.`b` LIKE '%it\\'s%' OR `t`.`c` = 'C:\\\\'";
        // A literal's prefix stays at its quote: hexadecimal, bits, national, a character set.
        QTest::newRow("mysql prefixed literals") << int(qbMySQL) << "select hex(`u`) AS `h` from `t` where `u` <> X'00' and `f` = b'101' and `n` = N'x' and `s` = _utf8mb4'y'"
                                                 << "SELECT hex(`u`) AS `h` FROM `t` WHERE `u` <> X'00' AND `f` = b'101' AND `n` = N'x' AND `s` = _utf8mb4'y'";
        // MySQL's double quotes hold strings: they stay strings, never become names in back-quotes.
        QTest::newRow("mysql double-quoted strings") << int(qbMySQL) << "SELECT a, \"it's\" AS b FROM t WHERE c = \"USA\""
                                                     << "SELECT a, \"it's\" AS b FROM t WHERE c = \"USA\"";
        // Two ways of putting a quote inside a string, a backslash before it and doubling it, are
        // mixed in one literal. Neither may end the string early or be rewritten as the other.
        QTest::newRow("mysql double-quoted escapes") << int(qbMySQL) << "SELECT a FROM t WHERE d = \"say \\\"hi\\\" \"\"x\"\"\""
                                                     << "SELECT a FROM t WHERE d = \"say \\\"hi\\\" \"\"x\"\"\"";
        // The E prefix makes the backslash an escape, so the quote after it does not end the
        // string. Both prefixes stay attached to their literals, as E ' or x ' would mean
        // something else.
        QTest::newRow("postgresql escape string") << int(qbPostgreSQL) << "SELECT a FROM t WHERE b = E'it\\'s' AND c = x'0F'"
                                                  << "SELECT \"a\" FROM \"t\" WHERE b = E'it\\'s' AND c = x'0F'";
    }

    // Runs one row through Parse() and Write(), then parses the expected text again to show that
    // writing loses nothing and settles after one pass.
    void roundTrip()
    {
        QFETCH(int, dialect);
        QFETCH(QString, sql);
        QFETCH(QString, written);
        const TqbType d = TqbType(dialect);
        TSelect s;
        TParserError e;
        QVERIFY2(Parse(sql, d, s, e), qPrintable(e.ErrMsg + QStringLiteral(" at ") + e.Token));
        QCOMPARE(Write(s, d), written);
        // The written text parses to the same model; on Oracle and PostgreSQL,
        // where a plain name comes back quoted, to one written the same.
        TSelect again;
        QVERIFY(Parse(written, d, again, e));
        if (d == qbOracle || d == qbPostgreSQL)
            QCOMPARE(Write(again, d), written);
        else
            QVERIFY(again == s);
    }

    // Pins which field of the model receives which piece of the text, something a round trip alone
    // cannot show.
    void model()
    {
        TSelect s;
        TParserError e;
        QVERIFY(Parse(QStringLiteral("SELECT o.id, SUM(l.qty) AS total FROM shop.orders o LEFT JOIN lines l ON l.oid = o.id"),
                      qbPostgreSQL, s, e));
        // The size is checked first because a failing QCOMPARE returns from the slot, which keeps
        // the indexing below from running past the end of a short list.
        QCOMPARE(s.Columns.size(), 2);
        QCOMPARE(s.Columns[0].Table.Text, QStringLiteral("o"));
        QCOMPARE(s.Columns[0].Field.Text, QStringLiteral("id"));
        QCOMPARE(s.Columns[1].Aggregate, QStringLiteral("SUM"));
        QCOMPARE(s.Columns[1].Alias.Text, QStringLiteral("total"));
        // The schema is split off the table name: shop.orders gives shop here, and o is kept as
        // the alias.
        QCOMPARE(s.From.Schema.Text, QStringLiteral("shop"));
        QCOMPARE(s.From.Alias.Text, QStringLiteral("o"));
        QCOMPARE(s.Joins.size(), 1);
        QCOMPARE(s.Joins[0].Kind, TJoin::Left);
        // The condition is stored as text, without the word ON.
        QCOMPARE(s.Joins[0].On, QStringLiteral("l.oid = o.id"));
    }

    // The second column is the token the error must name, spelled as it was typed.
    void outsideTheSubset_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("token");
        QTest::newRow("no from") << "SELECT 1" << "";
        // A comment is reported by its opening mark, not by its text.
        QTest::newRow("comment") << "SELECT a -- note\nFROM t" << "--";
        QTest::newRow("block comment") << "SELECT a FROM t /* x */" << "/*";
        QTest::newRow("union") << "SELECT a FROM t UNION SELECT b FROM u" << "UNION";
        // LIMIT stands where an alias of t could stand, so it must be recognised before an alias
        // is taken. The same holds for WITH two rows further down.
        QTest::newRow("limit") << "SELECT a FROM t LIMIT 5" << "LIMIT";
        QTest::newRow("view check option") << "SELECT a FROM t WHERE a > 100 WITH CASCADED CHECK OPTION" << "WITH";
        QTest::newRow("view check option after from") << "SELECT a FROM t WITH CHECK OPTION" << "WITH";
        // In FROM a sub-query is reported at its parenthesis, but in a WHERE condition at the
        // SELECT inside it.
        QTest::newRow("sub-query") << "SELECT a FROM (SELECT a FROM t) x" << "(";
        QTest::newRow("sub-query in a join group") << "SELECT a FROM ((SELECT a FROM t) x JOIN u ON x.a = u.a)" << "(";
        // The open group is noticed at WHERE, the first word that cannot continue the joins inside
        // the parentheses.
        QTest::newRow("join group left open") << "SELECT a FROM (t JOIN u ON t.a = u.a WHERE a > 1" << "WHERE";
        QTest::newRow("join group closed twice") << "SELECT a FROM (t JOIN u ON t.a = u.a)) WHERE a > 1" << ")";
        QTest::newRow("sub-query in where") << "SELECT a FROM t WHERE a IN (SELECT b FROM u)" << "SELECT";
        QTest::newRow("comma join") << "SELECT a FROM t, u" << ",";
        QTest::newRow("top") << "SELECT TOP 5 a FROM t" << "TOP";
        // PostgreSQL's DISTINCT ON would be read as a column "ON (a)" aliased a.
        QTest::newRow("distinct on") << "SELECT DISTINCT ON (a) a, b FROM t ORDER BY a" << "ON";
        // MySQL's modifiers and PostgreSQL's ONLY would be read as a column and a table of that name.
        QTest::newRow("mysql modifier") << "SELECT SQL_NO_CACHE a, b FROM t" << "SQL_NO_CACHE";
        // The modifier is found after DISTINCT too and in either case, and the token keeps the
        // lower case it was typed in.
        QTest::newRow("mysql modifier after distinct") << "SELECT DISTINCT sql_calc_found_rows a FROM t" << "sql_calc_found_rows";
        QTest::newRow("from only") << "SELECT a FROM ONLY t" << "ONLY";
        QTest::newRow("join only") << "SELECT a FROM t JOIN only u ON t.a = u.a" << "only";
        // Closing semicolons are fine, as the round trips show. One followed by more text is the
        // fault, and the error points at the semicolon rather than at the second SELECT.
        QTest::newRow("two statements") << "SELECT a FROM t; SELECT b FROM u" << ";";
        QTest::newRow("not a select") << "DELETE FROM t" << "DELETE";
        QTest::newRow("unbalanced") << "SELECT (a FROM t" << "";
        // The token runs from the opening quote to the end of the text, since no closing quote is
        // found.
        QTest::newRow("unterminated string") << "SELECT a FROM t WHERE b = 'x" << "'x";
    }

    // All rows are parsed as qbSQL, even those with MySQL or PostgreSQL syntax, so these refusals
    // must not depend on the matching dialect being chosen.
    void outsideTheSubset()
    {
        QFETCH(QString, sql);
        QFETCH(QString, token);
        TSelect s;
        // A marker to prove that a failed Parse() leaves the caller's model as it was, so that a
        // statement with a fault cannot wipe out or half fill an existing one.
        s.Where = QStringLiteral("untouched");
        TParserError e;
        QVERIFY(!Parse(sql, qbSQL, s, e));
        QVERIFY(!e.ErrMsg.isEmpty());
        QCOMPARE(e.Token, token);
        // Lines and columns count from 1, SelStart from 0. Only the bounds are tested here;
        // errorPlace() checks exact values.
        QVERIFY(e.LineNo >= 1 && e.LinePos >= 1 && e.SelStart >= 0);
        QCOMPARE(s.Where, QStringLiteral("untouched"));
    }

    void outsideTheSubsetSaysWhy_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("token");
        QTest::newRow("sub-query") << "SELECT a FROM ((SELECT a FROM t)) x" << "Sub-queries are not shown by the builder." << "(";
        // Access and the Northwind samples nest joins to the right; no sub-query there.
        QTest::newRow("joins nested after join")
            << "SELECT c.a FROM c INNER JOIN (p INNER JOIN (o INNER JOIN d ON o.id = d.oid) ON p.id = d.pid) ON c.id = p.cid"
            << "Joins in parentheses after JOIN are not shown by the builder." << "(";
        // A join on shared column names is named, not taken for a missing ON.
        QTest::newRow("join using") << "SELECT f.title FROM film f INNER JOIN film_actor fa USING (film_id)"
                                    << "JOIN ... USING is not shown by the builder: use JOIN ... ON." << "USING";
        // USING is recognised after an outer join as well, and parsing stops there, before the
        // column list and the WHERE.
        QTest::newRow("left join using") << "SELECT a FROM t LEFT OUTER JOIN u USING (id, kind) WHERE a > 1"
                                         << "JOIN ... USING is not shown by the builder: use JOIN ... ON." << "USING";
    }

    // Messages are compared letter for letter, so rewording one in the parser means changing its
    // row here.
    void outsideTheSubsetSaysWhy()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        QFETCH(QString, token);
        TSelect s;
        TParserError e;
        QVERIFY(!Parse(sql, qbSQLite, s, e));
        QCOMPARE(e.ErrMsg, message);
        QCOMPARE(e.Token, token);
    }

    void errorPlace()
    {
        TSelect s;
        TParserError e;
        QVERIFY(!Parse(QStringLiteral("SELECT a\nFROM t\n  LIMIT 3"), qbSQL, s, e));
        QCOMPARE(e.Token, QStringLiteral("LIMIT"));
        QCOMPARE(e.LineNo, 3);
        QCOMPARE(e.LinePos, 3);
        // SelStart counts characters from the start of the whole text: "SELECT a" and its line
        // break make 9, "FROM t" and its break 7 more, and two blanks lead to 18. LinePos counts
        // within the third line only, hence 3.
        QCOMPARE(e.SelStart, 18);
        e.Clear();
        // After Clear() the line is -1, which cannot be mistaken for a real place because lines
        // start at 1.
        QCOMPARE(e.LineNo, -1);
        QVERIFY(e.ErrMsg.isEmpty());
    }

    // Names from a project are exact, not typed SQL, so they are never folded: Orders stays
    // "Orders" on PostgreSQL, where the same word typed plain in a statement would become
    // "orders".
    void projectNames_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("pg lower") << int(qbPostgreSQL) << "orders" << "\"orders\"";
        // Without quotes Oracle would read this as ORDERS, so even a simple lower-case name needs
        // them.
        QTest::newRow("oracle lower") << int(qbOracle) << "orders" << "\"orders\"";
        QTest::newRow("oracle mixed") << int(qbOracle) << "Orders" << "\"Orders\"";
        QTest::newRow("pg mixed") << int(qbPostgreSQL) << "Orders" << "\"Orders\"";
        QTest::newRow("oracle upper") << int(qbOracle) << "ORDERS" << "\"ORDERS\"";
        QTest::newRow("sqlite mixed") << int(qbSQLite) << "Orders" << "Orders";
        // In the standard dialect capitals call for quotes, while the all lower-case name in the
        // next row goes without.
        QTest::newRow("standard mixed") << int(qbSQL) << "OrderLines" << "\"OrderLines\"";
        QTest::newRow("standard lower") << int(qbSQL) << "orders" << "orders";
        QTest::newRow("blank") << int(qbSQLite) << "Order Details" << "\"Order Details\"";
        QTest::newRow("mysql keyword") << int(qbMySQL) << "order" << "`order`";
        QTest::newRow("pg reserved to") << int(qbPostgreSQL) << "to" << "\"to\"";
        QTest::newRow("pg reserved only") << int(qbPostgreSQL) << "only" << "\"only\"";
        QTest::newRow("pg reserved current_date") << int(qbPostgreSQL) << "current_date" << "\"current_date\"";
        QTest::newRow("pg reserved array") << int(qbPostgreSQL) << "array" << "\"array\"";
        QTest::newRow("pg reserved do") << int(qbPostgreSQL) << "do" << "\"do\"";
        QTest::newRow("pg reserved unique") << int(qbPostgreSQL) << "unique" << "\"unique\"";
        QTest::newRow("mysql reserved to") << int(qbMySQL) << "to" << "`to`";
        // A closing bracket inside the name is doubled so that it does not end the name: a]b
        // becomes [a]]b]. The next row does the same with a double quote.
        QTest::newRow("bracket inside") << int(qbMSSQL) << "a]b" << "[a]]b]";
        QTest::newRow("quote inside") << int(qbPostgreSQL) << "a\"b" << "\"a\"\"b\"";
    }

    // ProjectName() and WriteIdent() are tested as a pair and must be given the same dialect,
    // since both the need for quotes and their form depend on it.
    void projectNames()
    {
        QFETCH(int, dialect);
        QFETCH(QString, name);
        QFETCH(QString, written);
        QCOMPARE(WriteIdent(ProjectName(name, TqbType(dialect)), TqbType(dialect)), written);
    }

    void normalize_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Used for the rows that do not test a rule peculiar to one dialect.
        const int any = int(qbSQL);
        QTest::newRow("semicolons") << any << "  SELECT 1;; " << "SELECT 1";
        // The blank before the semicolon stays: outer blanks are trimmed while the semicolon still
        // stands at the end, and not again once it is gone.
        QTest::newRow("blank before semicolon") << any << "SELECT 1 ;" << "SELECT 1 ";
        // A run of white space of whatever kind shrinks to one blank: the carriage return, line
        // feed and tab after the comma become a single one, and a vertical tab counts too.
        QTest::newRow("lines and tabs") << any << "SELECT a,\r\n\tb\n  FROM\vt\r WHERE  c = 1" << "SELECT a, b FROM t WHERE c = 1";
        // Text within single quotes, double quotes, brackets or back-quotes is copied as it is,
        // tabs and line breaks included. Only the break before FROM lies outside and becomes a
        // blank.
        QTest::newRow("literals and names kept") << any << "SELECT \"a  b\", [c\td]\nFROM t WHERE b = 'a\tb  c' AND `x\ny` = 'it''s\n'"
                                                 << "SELECT \"a  b\", [c\td] FROM t WHERE b = 'a\tb  c' AND `x\ny` = 'it''s\n'";
        // With the statement on one line, a -- comment would swallow everything after it, here
        // FROM t. It is therefore turned into a block comment, which has an end of its own.
        QTest::newRow("line comment") << any << "SELECT a -- x\nFROM t;" << "SELECT a /* x */ FROM t";
        // The NUL is put in through arg() because a plain C string would end at it. It is treated
        // as white space and becomes a blank.
        QTest::newRow("nul") << any << QStringLiteral("SELECT%1a").arg(QChar(0)) << "SELECT a";
        // MySQL's own comments: the lines after them stay part of the statement.
        QTest::newRow("mysql hash comment") << int(qbMySQL) << "SELECT a # only a\nFROM t WHERE b = '#1' AND `#c` = 2"
                                            << "SELECT a /* only a */ FROM t WHERE b = '#1' AND `#c` = 2";
        // MySQL takes -- as a comment only when white space or the end of the text follows. So
        // 5--1 remains arithmetic, 5 minus -1, while the dashes before the tab and those at the
        // very end become block comments, the last one empty.
        QTest::newRow("mysql dashes with a blank") << int(qbMySQL) << "SELECT 5--1 AS six\nFROM t --\tnote\nWHERE c = 1 --"
                                                   << "SELECT 5--1 AS six FROM t /* note */ WHERE c = 1 /* */";
        // A backslash in MySQL's strings keeps the quote after it inside the string.
        QTest::newRow("mysql escaped quotes") << int(qbMySQL) << "SELECT a FROM t WHERE b = 'O\\'Brien' OR c = '#5 -- x'\n"
                                                                 "OR d = \"say \\\"hi\\\" # no\" OR e = 'C:\\\\'"
                                              << "SELECT a FROM t WHERE b = 'O\\'Brien' OR c = '#5 -- x' OR d = \"say \\\"hi\\\" # no\" OR e = 'C:\\\\'";
        // Only a string with the prefix E or e treats the backslash as an escape. In the plain
        // 'x\' the backslash is an ordinary character and the next quote closes the string. Dashes
        // inside '%--%' start no comment.
        QTest::newRow("postgresql escape strings") << int(qbPostgreSQL) << "SELECT a FROM t WHERE b = E'Don\\'t' OR c LIKE '%--%'\nAND d = e'\\\\' AND f = 'x\\'"
                                                   << "SELECT a FROM t WHERE b = E'Don\\'t' OR c LIKE '%--%' AND d = e'\\\\' AND f = 'x\\'";
        QTest::newRow("hash is an operator elsewhere") << int(qbPostgreSQL) << "SELECT a # b\nFROM t" << "SELECT a # b FROM t";
    }

    void normalize()
    {
        QFETCH(int, dialect);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(NormalizeSql(typed, TqbType(dialect)), stored);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included below, after the class; without it the test does not link.
VBX_TEST_MAIN(TestSelectStatement)
#include "tst_selectstatement.moc"
