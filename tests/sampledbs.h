/*
 * Hands out, for one of three database engines, the SQL that builds a small sample schema together
 * with the lists a reader of that schema is expected to show. SampleDb fills one TSampleDb in a
 * single switch: the branch of the engine sets the statements first, then the expected tables,
 * views, field types, keys and relations. The expected lists are written by hand and nothing
 * derives them from the SQL, so a changed statement needs the matching change in the lists of the
 * same branch. The order of the statements counts, because later ones use tables, types and rows
 * made by earlier ones.
 */
#pragma once
// Small databases in the shape of the well-known public samples a new user tries
// first: an order-entry one (tables named with blanks, a composite key, pictures,
// an employee who reports to another), a film-rental one on MariaDB (ENUM/SET,
// YEAR, geometry, ON UPDATE timestamps, triggers, routines, full-text keys) and on
// PostgreSQL (domains, enum types, arrays, tsvector, partitions, a materialized
// view, identity columns, quoted mixed-case names, a table without a key), and the
// SQLite oddities (WITHOUT ROWID, STRICT, generated columns, quotes, brackets, dots,
// keywords and letters beyond ASCII in names, a view over a table that is gone);
// each has two tables whose keys point at each other. Authored here for the tests.
#include <QStringList>

// Picks the branch of SampleDb and with it the SQL dialect. The switch there has no default, so an
// engine added here without a case of its own would come back with empty lists instead of an
// error.
enum class TSampleEngine { SQLite, PostgreSQL, MariaDB };

// Statements is the input and the other lists are the expectations. Names in them stand as the
// database holds them, without SQL quoting, so a table created as "a ""b""" would be listed as a
// "b". Tables, Views and Relations cover the schema, while Keys and Types are samples: a table
// missing from those two is simply not checked by them.
struct TSampleDb {
    // One entry is one statement and has to be sent whole. Splitting the text at semicolons would
    // break the PostgreSQL trigger function, whose body holds several of them between its $$
    // marks.
    QStringList Statements;       // run in order on an empty database (schema)
    QStringList Tables;           // what the object tree lists under Tables, sorted as QStringList sorts
    QStringList Views;            // ... and under Views
    // The fields stand in the order of the table's columns, which need not be the order in the
    // PRIMARY KEY clause. A table without a key is written with nothing after the colon and the
    // blank.
    QStringList Keys;             // "table: f1, f2"
    // The size is left empty where none is shown, but the last bar stays, so an entry splits into
    // four parts either way. A view's field may stand here as well as a table's.
    QStringList Types;            // "table|field|type|size" as the Fields page shows them
    // "detail(f1, f2) -> master(f1, f2)": one relationship joins a master to a detail,
    // made of the first foreign key between them
    QStringList Relations;
};

// Builds the lists anew at each call, from literals and with no database touched. It is inline so
// that several test sources can include this header without a clash at link time.
inline TSampleDb SampleDb(TSampleEngine Engine)
{
    // Starts with empty lists; the branch taken below sets each of the six.
    TSampleDb s;
    switch (Engine) {
    // SQLite accepts a foreign key to a table that does not exist yet, so store can name staff one
    // statement before staff is made. The two other engines need an ALTER TABLE for the same pair
    // of tables.
    case TSampleEngine::SQLite:
        // Some of the order matters here. Gone is created, used by "Broken View" and then dropped,
        // which leaves a view that is still in the schema but cannot be read. The views and rows
        // follow the tables they use, and employee 1 goes in before employee 2, who reports to 1.
        // In the quoted names a doubled quote stands for one quote, and the dot in
        // "Sales.Territory" is part of the name, not a schema separator.
        s.Statements = {
            QStringLiteral("CREATE TABLE Categories (CategoryID INTEGER PRIMARY KEY AUTOINCREMENT, CategoryName NVARCHAR(15) NOT NULL, "
                           "Description NTEXT, Picture IMAGE)"),
            QStringLiteral("CREATE TABLE Employees (EmployeeID INTEGER PRIMARY KEY, LastName NVARCHAR(20) NOT NULL, FirstName NVARCHAR(10), "
                           "BirthDate DATETIME, Photo BLOB, Notes NTEXT, ReportsTo INTEGER REFERENCES Employees (EmployeeID), "
                           "Salary MONEY)"),
            QStringLiteral("CREATE TABLE Customers (CustomerID NCHAR(5) NOT NULL PRIMARY KEY, CompanyName NVARCHAR(40) NOT NULL, "
                           "City NVARCHAR(15), Country NVARCHAR(15))"),
            QStringLiteral("CREATE TABLE Products (ProductID INTEGER PRIMARY KEY, ProductName NVARCHAR(40) NOT NULL, "
                           "CategoryID INTEGER REFERENCES Categories (CategoryID), UnitPrice MONEY DEFAULT 0, Discontinued BIT NOT NULL DEFAULT 0)"),
            QStringLiteral("CREATE TABLE Orders (OrderID INTEGER PRIMARY KEY, CustomerID NCHAR(5) REFERENCES Customers (CustomerID), "
                           "EmployeeID INTEGER REFERENCES Employees (EmployeeID), OrderDate DATETIME, Freight MONEY DEFAULT 0)"),
            QStringLiteral("CREATE TABLE \"Order Details\" (OrderID INTEGER NOT NULL REFERENCES Orders (OrderID), "
                           "ProductID INTEGER NOT NULL REFERENCES Products (ProductID), UnitPrice MONEY NOT NULL DEFAULT 0, "
                           "Quantity SMALLINT NOT NULL DEFAULT 1, Discount REAL NOT NULL DEFAULT 0, PRIMARY KEY (OrderID, ProductID))"),
            QStringLiteral("CREATE TABLE \"Order Detail Notes\" (NoteID INTEGER PRIMARY KEY, OrderID INTEGER NOT NULL, ProductID INTEGER NOT NULL, "
                           "Note TEXT, FOREIGN KEY (OrderID, ProductID) REFERENCES \"Order Details\" (OrderID, ProductID))"),
            QStringLiteral("CREATE TABLE CustomerDemographics (CustomerTypeID NCHAR(10) NOT NULL PRIMARY KEY, CustomerDesc NTEXT) WITHOUT ROWID"),
            QStringLiteral("CREATE TABLE Region (RegionID INTEGER PRIMARY KEY, RegionDescription TEXT NOT NULL) STRICT"),
            QStringLiteral("CREATE TABLE \"Line Totals\" (LineID INTEGER PRIMARY KEY, Price REAL, Qty INTEGER, "
                           "Total REAL GENERATED ALWAYS AS (Price * Qty) VIRTUAL, Label TEXT GENERATED ALWAYS AS ('#' || LineID) STORED)"),
            QStringLiteral("CREATE TABLE \"Shipper's \"\"Best\"\" [Old]\" (ShipperID INTEGER PRIMARY KEY, \"Company [Name]\" TEXT, "
                           "\"Phone \"\"Main\"\"\" TEXT)"),
            QStringLiteral("CREATE TABLE \"Sales.Territory\" (TerritoryID INTEGER PRIMARY KEY, \"Region.Name\" TEXT, RegionID INTEGER REFERENCES Region (RegionID))"),
            QStringLiteral("CREATE TABLE \"Café Größe\" (\"Clé\" INTEGER PRIMARY KEY, \"Prix €\" NUMERIC(8,2), \"名前\" TEXT)"),
            QStringLiteral("CREATE TABLE \"Order\" (\"Key\" INTEGER PRIMARY KEY, \"Group\" TEXT, \"Select\" INTEGER REFERENCES \"Order\" (\"Key\"))"),
            QStringLiteral("CREATE TABLE store (store_id INTEGER PRIMARY KEY, manager_staff_id INTEGER NOT NULL REFERENCES staff (staff_id))"),
            QStringLiteral("CREATE TABLE staff (staff_id INTEGER PRIMARY KEY, store_id INTEGER NOT NULL REFERENCES store (store_id), picture BLOB)"),
            QStringLiteral("CREATE TABLE Gone (a INTEGER)"),
            QStringLiteral("CREATE VIEW \"Broken View\" AS SELECT a FROM Gone"),
            QStringLiteral("DROP TABLE Gone"),
            QStringLiteral("CREATE VIEW \"Order Details Extended\" AS SELECT d.OrderID, d.ProductID, p.ProductName, d.UnitPrice, d.Quantity, "
                           "d.Discount, d.UnitPrice * d.Quantity * (1 - d.Discount) AS \"Extended Price\", p.ProductName || ' (' || d.Quantity || ')' AS \"Line [Label]\" "
                           "FROM Products p INNER JOIN \"Order Details\" d ON d.ProductID = p.ProductID"),
            QStringLiteral("CREATE VIEW \"Customer and Suppliers by City\" AS SELECT City, CompanyName, 'Customers' AS Relationship FROM Customers"),
            QStringLiteral("INSERT INTO Categories (CategoryName, Description, Picture) VALUES ('Beverages', 'Soft drinks', X'FFD8FFE000104A46')"),
            QStringLiteral("INSERT INTO Employees VALUES (1, 'Fuller', 'Andrew', '1952-02-19', X'00', 'Boss', NULL, 90000)"),
            QStringLiteral("INSERT INTO Employees VALUES (2, 'Davolio', 'Nancy', '1968-12-08', NULL, NULL, 1, 50000)"),
        };
        // Sixteen names for seventeen CREATE TABLE statements, since Gone has been dropped again.
        // The sqlite_sequence table, which SQLite makes for itself because of the AUTOINCREMENT in
        // Categories, is not expected in the tree either.
        s.Tables = {QStringLiteral("Categories"), QStringLiteral("CustomerDemographics"), QStringLiteral("Customers"),
                    QStringLiteral("Employees"), QStringLiteral("Line Totals"), QStringLiteral("Order Details"),
                    QStringLiteral("Orders"), QStringLiteral("Products"), QStringLiteral("Region"),
                    QStringLiteral("Shipper's \"Best\" [Old]"), QStringLiteral("Sales.Territory"), QStringLiteral("Café Größe"), QStringLiteral("Order"),
                    QStringLiteral("staff"), QStringLiteral("store"), QStringLiteral("Order Detail Notes")};
        // The names above are not written in order, so they are sorted here. The sort goes by
        // character code: capitals come before small letters, which puts staff and store last;
        // "Café Größe" comes before "Categories" because f is less than t; and "Order Details"
        // comes before "Orders" because a blank is less than s. The lists of the other two engines
        // are already written in this order and get no sort, so a name added there must go in at
        // its sorted place.
        s.Tables.sort();
        // "Broken View" is expected although its table is gone, because SQLite keeps a view's
        // definition when the table under it is dropped. The names are written in sorted order, as
        // no sort follows.
        s.Views = {QStringLiteral("Broken View"), QStringLiteral("Customer and Suppliers by City"), QStringLiteral("Order Details Extended")};
        // One field for each kind of declared type that is worth a check. NCHAR(5) shows its 5,
        // while NUMERIC(8,2) shows no size. Line Totals.Total is a generated column and must be
        // listed like a stored one. The last entry is a field of a view: ProductName keeps the 40
        // of NVARCHAR(40) from the Products table it comes from.
        s.Types = {QStringLiteral("Categories|Picture|Binary value (adLongVarBinary)|"), QStringLiteral("Customers|CustomerID|String (Unicode) (adWChar)|5"),
                   QStringLiteral("Employees|Salary|Currency (adCurrency)|"), QStringLiteral("Employees|BirthDate|DateTime (adDBTimeStamp)|"),
                   QStringLiteral("Products|Discontinued|Boolean (adBoolean)|"), QStringLiteral("Line Totals|Total|8-Byte Real (adDouble)|"),
                   QStringLiteral("Café Größe|Prix €|Numeric (adNumeric)|"), QStringLiteral("Region|RegionDescription|Memo (Unicode) (adLongVarWChar)|"),
                   QStringLiteral("Order Details Extended|ProductName|String (Unicode) (adVarWChar)|40")};
        // Covers a key of two fields, the key of a WITHOUT ROWID table, a key of text, and the key
        // of a table whose name holds both kinds of quotes and brackets.
        s.Keys = {QStringLiteral("Order Details: OrderID, ProductID"), QStringLiteral("CustomerDemographics: CustomerTypeID"),
                  QStringLiteral("Customers: CustomerID"), QStringLiteral("Shipper's \"Best\" [Old]: ShipperID")};
        // Lists the eleven foreign keys of the schema. The fields of a composite key are joined by
        // a comma with no blank, unlike in Keys. Employees and Order refer to themselves, so
        // master and detail are the same table there, and staff and store appear twice, once in
        // each direction. Code that follows relations from table to table must be able to stop on
        // such loops.
        s.Relations = {QStringLiteral("Employees(ReportsTo) -> Employees(EmployeeID)"), QStringLiteral("Order Details(OrderID) -> Orders(OrderID)"),
                       QStringLiteral("Order Details(ProductID) -> Products(ProductID)"), QStringLiteral("Orders(CustomerID) -> Customers(CustomerID)"),
                       QStringLiteral("Orders(EmployeeID) -> Employees(EmployeeID)"), QStringLiteral("Products(CategoryID) -> Categories(CategoryID)"),
                       QStringLiteral("Order(Select) -> Order(Key)"), QStringLiteral("Sales.Territory(RegionID) -> Region(RegionID)"),
                       QStringLiteral("staff(store_id) -> store(store_id)"), QStringLiteral("store(manager_staff_id) -> staff(staff_id)"),
                       QStringLiteral("Order Detail Notes(OrderID,ProductID) -> Order Details(OrderID,ProductID)")};
        break;
    // The server checks foreign keys as the tables are made, so a master has to exist before its
    // detail, and column types must agree, down to UNSIGNED in the film tables.
    case TSampleEngine::MariaDB:
        // store is created without its key to staff, then staff with its key to store, and the
        // ALTER TABLE closes the circle once both exist. film_text has to be there before the film
        // row goes in, because the insert trigger ins_film copies that row into it. The language
        // row comes before the film row, which names language 1, the first number AUTO_INCREMENT
        // gives in an empty table. location is NOT NULL because a SPATIAL KEY demands it, so the
        // address row must bring a point.
        s.Statements = {
            // order entry
            QStringLiteral("CREATE TABLE Categories (CategoryID INT AUTO_INCREMENT PRIMARY KEY, CategoryName VARCHAR(15) NOT NULL, "
                           "Description MEDIUMTEXT, Picture LONGBLOB)"),
            QStringLiteral("CREATE TABLE Employees (EmployeeID INT AUTO_INCREMENT PRIMARY KEY, LastName VARCHAR(20) NOT NULL, "
                           "FirstName VARCHAR(10), Photo BLOB, ReportsTo INT NULL, "
                           "CONSTRAINT FK_Employees_Employees FOREIGN KEY (ReportsTo) REFERENCES Employees (EmployeeID))"),
            QStringLiteral("CREATE TABLE Orders (OrderID INT AUTO_INCREMENT PRIMARY KEY, EmployeeID INT, OrderDate DATETIME, "
                           "Freight DECIMAL(10,4) DEFAULT 0, FOREIGN KEY (EmployeeID) REFERENCES Employees (EmployeeID))"),
            QStringLiteral("CREATE TABLE Products (ProductID INT AUTO_INCREMENT PRIMARY KEY, ProductName VARCHAR(40) NOT NULL, "
                           "CategoryID INT, Discontinued BIT(1) NOT NULL DEFAULT b'0', FOREIGN KEY (CategoryID) REFERENCES Categories (CategoryID))"),
            QStringLiteral("CREATE TABLE `Order Details` (OrderID INT NOT NULL, ProductID INT NOT NULL, UnitPrice DECIMAL(10,4) NOT NULL DEFAULT 0, "
                           "Quantity SMALLINT NOT NULL DEFAULT 1, Discount DOUBLE NOT NULL DEFAULT 0, PRIMARY KEY (OrderID, ProductID), "
                           "CONSTRAINT `FK_Order Details_Orders` FOREIGN KEY (OrderID) REFERENCES Orders (OrderID), "
                           "CONSTRAINT `FK_Order Details_Products` FOREIGN KEY (ProductID) REFERENCES Products (ProductID))"),
            QStringLiteral("CREATE TABLE `Order Detail Notes` (NoteID INT AUTO_INCREMENT PRIMARY KEY, OrderID INT NOT NULL, ProductID INT NOT NULL, "
                           "Note TEXT, FOREIGN KEY (OrderID, ProductID) REFERENCES `Order Details` (OrderID, ProductID))"),
            QStringLiteral("CREATE VIEW `Order Details Extended` AS SELECT d.OrderID, d.ProductID, p.ProductName, "
                           "d.UnitPrice * d.Quantity * (1 - d.Discount) AS `Extended Price`, CONCAT(p.ProductName, ' (', d.Quantity, ')') AS `Line [Label]` FROM Products p JOIN `Order Details` d ON d.ProductID = p.ProductID"),
            // film rental
            QStringLiteral("CREATE TABLE language (language_id TINYINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, name CHAR(20) NOT NULL, "
                           "last_update TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP)"),
            QStringLiteral("CREATE TABLE film (film_id SMALLINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, title VARCHAR(128) NOT NULL, "
                           "description TEXT, release_year YEAR, language_id TINYINT UNSIGNED NOT NULL, "
                           "original_language_id TINYINT UNSIGNED, rental_rate DECIMAL(4,2) NOT NULL DEFAULT 4.99, "
                           "rating ENUM('G','PG','PG-13','R','NC-17') DEFAULT 'G', "
                           "special_features SET('Trailers','Commentaries','Deleted Scenes','Behind the Scenes'), "
                           "last_update TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, "
                           "CONSTRAINT fk_film_language FOREIGN KEY (language_id) REFERENCES language (language_id) ON UPDATE CASCADE, "
                           "CONSTRAINT fk_film_language_original FOREIGN KEY (original_language_id) REFERENCES language (language_id) ON UPDATE CASCADE)"),
            QStringLiteral("CREATE TABLE film_text (film_id SMALLINT NOT NULL PRIMARY KEY, title VARCHAR(255) NOT NULL, description TEXT, "
                           "FULLTEXT KEY idx_title_description (title, description))"),
            QStringLiteral("CREATE TABLE address (address_id SMALLINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, address VARCHAR(50) NOT NULL, "
                           "postal_code VARCHAR(10), location GEOMETRY NOT NULL, SPATIAL KEY idx_location (location))"),
            QStringLiteral("CREATE TABLE actor (actor_id SMALLINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, first_name VARCHAR(45) NOT NULL, "
                           "last_name VARCHAR(45) NOT NULL)"),
            QStringLiteral("CREATE TABLE film_actor (actor_id SMALLINT UNSIGNED NOT NULL, film_id SMALLINT UNSIGNED NOT NULL, "
                           "PRIMARY KEY (actor_id, film_id), CONSTRAINT fk_film_actor_actor FOREIGN KEY (actor_id) REFERENCES actor (actor_id), "
                           "CONSTRAINT fk_film_actor_film FOREIGN KEY (film_id) REFERENCES film (film_id))"),
            QStringLiteral("CREATE TABLE store (store_id TINYINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, manager_staff_id TINYINT UNSIGNED NOT NULL, "
                           "address_id SMALLINT UNSIGNED NOT NULL, UNIQUE KEY idx_unique_manager (manager_staff_id), "
                           "CONSTRAINT fk_store_address FOREIGN KEY (address_id) REFERENCES address (address_id))"),
            QStringLiteral("CREATE TABLE staff (staff_id TINYINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, first_name VARCHAR(45) NOT NULL, "
                           "picture BLOB DEFAULT NULL, store_id TINYINT UNSIGNED NOT NULL, active BOOLEAN NOT NULL DEFAULT TRUE, "
                           "CONSTRAINT fk_staff_store FOREIGN KEY (store_id) REFERENCES store (store_id))"),
            QStringLiteral("ALTER TABLE store ADD CONSTRAINT fk_store_staff FOREIGN KEY (manager_staff_id) REFERENCES staff (staff_id)"),
            QStringLiteral("CREATE TRIGGER ins_film AFTER INSERT ON film FOR EACH ROW "
                           "INSERT INTO film_text (film_id, title, description) VALUES (new.film_id, new.title, new.description)"),
            QStringLiteral("CREATE FUNCTION film_count(p_language TINYINT UNSIGNED) RETURNS INT READS SQL DATA "
                           "RETURN (SELECT COUNT(*) FROM film WHERE language_id = p_language)"),
            QStringLiteral("CREATE PROCEDURE film_in_stock(IN p_film_id INT, OUT p_count INT) READS SQL DATA "
                           "SELECT COUNT(*) INTO p_count FROM film WHERE film_id = p_film_id"),
            QStringLiteral("CREATE VIEW actor_info AS SELECT a.actor_id, a.first_name, a.last_name, GROUP_CONCAT(f.title SEPARATOR ', ') AS film_info "
                           "FROM actor a LEFT JOIN film_actor fa ON fa.actor_id = a.actor_id LEFT JOIN film f ON f.film_id = fa.film_id "
                           "GROUP BY a.actor_id, a.first_name, a.last_name"),
            QStringLiteral("INSERT INTO language (name) VALUES ('English')"),
            QStringLiteral("INSERT INTO film (title, release_year, language_id, rating, special_features) VALUES ('ACADEMY DINOSAUR', 2006, 1, 'PG', 'Trailers,Deleted Scenes')"),
            QStringLiteral("INSERT INTO address (address, location) VALUES ('47 MySakila Drive', POINT(1, 2))"),
        };
        // Fourteen names, written in sorted order with the capitals first. They carry the capitals
        // of the CREATE statements, so the list holds on a server that keeps the letter case of
        // table names.
        s.Tables = {QStringLiteral("Categories"), QStringLiteral("Employees"), QStringLiteral("Order Detail Notes"), QStringLiteral("Order Details"), QStringLiteral("Orders"),
                    QStringLiteral("Products"), QStringLiteral("actor"), QStringLiteral("address"), QStringLiteral("film"),
                    QStringLiteral("film_actor"), QStringLiteral("film_text"), QStringLiteral("language"), QStringLiteral("staff"),
                    QStringLiteral("store")};
        // The trigger, the function and the procedure made above belong to neither Tables nor
        // Views.
        s.Views = {QStringLiteral("Order Details Extended"), QStringLiteral("actor_info")};
        // The sizes of ENUM and SET are the longest text a value can have. For rating that is 5,
        // as in PG-13 or NC-17. For special_features it is the four members with the commas
        // between them: 8 + 12 + 14 + 17 = 51, and 3 commas make 54. A member added to the SET
        // changes this number. The size of LONGBLOB is 4294967295, the largest length in bytes,
        // which does not fit a signed 32-bit integer. BIT(1) shows as Boolean.
        s.Types = {QStringLiteral("film|rating|ENUM (adVarWChar)|5"), QStringLiteral("film|special_features|SET (adVarWChar)|54"),
                   QStringLiteral("film|release_year|YEAR (adSmallInt)|"), QStringLiteral("film|last_update|TIMESTAMP (adDBTimeStamp)|"),
                   QStringLiteral("film|film_id|SMALLINT (UNSIGNED) (adUnsignedSmallInt)|"), QStringLiteral("Products|Discontinued|Boolean (adBoolean)|"),
                   QStringLiteral("Categories|Picture|LONGBLOB (adLongVarBinary)|4294967295"), QStringLiteral("language|name|CHAR (adWChar)|20")};
        // Two composite keys and a single one. In both composite keys the column order and the key
        // order agree, so this branch does not tell the two orders apart; the payment table of the
        // PostgreSQL branch does.
        s.Keys = {QStringLiteral("Order Details: OrderID, ProductID"), QStringLiteral("film_actor: actor_id, film_id"),
                  QStringLiteral("film: film_id")};
        // Twelve relations for thirteen foreign keys. film points at language twice, through
        // language_id and original_language_id, and the pair of tables gives one relationship,
        // made of the key declared first. Swapping the two constraints in the statement would
        // change the expected field.
        s.Relations = {QStringLiteral("Employees(ReportsTo) -> Employees(EmployeeID)"), QStringLiteral("Order Details(OrderID) -> Orders(OrderID)"),
                       QStringLiteral("Order Details(ProductID) -> Products(ProductID)"), QStringLiteral("Orders(EmployeeID) -> Employees(EmployeeID)"),
                       QStringLiteral("Order Detail Notes(OrderID,ProductID) -> Order Details(OrderID,ProductID)"),
                       QStringLiteral("Products(CategoryID) -> Categories(CategoryID)"), QStringLiteral("film(language_id) -> language(language_id)"),
QStringLiteral("film_actor(actor_id) -> actor(actor_id)"),
                       QStringLiteral("film_actor(film_id) -> film(film_id)"), QStringLiteral("staff(store_id) -> store(store_id)"),
                       QStringLiteral("store(address_id) -> address(address_id)"), QStringLiteral("store(manager_staff_id) -> staff(staff_id)")};
        break;
    // Names without quotes are folded to small letters by PostgreSQL, while "StaffMember" and its
    // quoted columns keep their capitals. The expected lists follow the names as stored, so both
    // kinds appear side by side.
    case TSampleEngine::PostgreSQL:
        // The enum type and the domain come first because film uses them, and the trigger function
        // comes before its trigger. The partitions must exist before the payment row: a range
        // includes its start and excludes its end, so the row of 2022-01-05 goes into
        // payment_p2022_01. The primary key of payment holds payment_date since a partitioned
        // table's key must include the partition column. The materialized view is filled when it
        // is created, before any film is inserted, so it holds no rows unless it is refreshed.
        s.Statements = {
            QStringLiteral("CREATE TYPE mpaa_rating AS ENUM ('G', 'PG', 'PG-13', 'R', 'NC-17')"),
            QStringLiteral("CREATE DOMAIN year AS integer CONSTRAINT year_check CHECK (VALUE >= 1901 AND VALUE <= 2155)"),
            QStringLiteral("CREATE TABLE language (language_id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name character(20) NOT NULL, "
                           "last_update timestamp with time zone DEFAULT now() NOT NULL)"),
            QStringLiteral("CREATE TABLE film (film_id serial PRIMARY KEY, title text NOT NULL, description text, release_year year, "
                           "language_id integer NOT NULL REFERENCES language (language_id) ON UPDATE CASCADE ON DELETE RESTRICT, "
                           "rental_rate numeric(4,2) DEFAULT 4.99 NOT NULL, rating mpaa_rating DEFAULT 'G', "
                           "special_features text[], fulltext tsvector NOT NULL DEFAULT ''::tsvector)"),
            QStringLiteral("CREATE INDEX film_fulltext_idx ON film USING gist (fulltext)"),
            QStringLiteral("CREATE TABLE actor (actor_id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, first_name text NOT NULL, "
                           "last_name text NOT NULL)"),
            QStringLiteral("CREATE TABLE film_actor (actor_id integer NOT NULL REFERENCES actor (actor_id), "
                           "film_id integer NOT NULL REFERENCES film (film_id), PRIMARY KEY (actor_id, film_id))"),
            QStringLiteral("CREATE TABLE \"StaffMember\" (\"StaffId\" integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, \"FullName\" text NOT NULL, "
                           "\"Picture\" bytea, \"ManagerId\" integer REFERENCES \"StaffMember\" (\"StaffId\"), active boolean DEFAULT true)"),
            QStringLiteral("CREATE TABLE payment (payment_id integer NOT NULL, \"StaffId\" integer REFERENCES \"StaffMember\" (\"StaffId\"), "
                           "amount numeric(5,2) NOT NULL, payment_date timestamp with time zone NOT NULL, PRIMARY KEY (payment_date, payment_id)) "
                           "PARTITION BY RANGE (payment_date)"),
            QStringLiteral("CREATE TABLE payment_p2022_01 PARTITION OF payment FOR VALUES FROM ('2022-01-01 00:00:00+00') TO ('2022-02-01 00:00:00+00')"),
            QStringLiteral("CREATE TABLE payment_p2022_02 PARTITION OF payment FOR VALUES FROM ('2022-02-01 00:00:00+00') TO ('2022-03-01 00:00:00+00')"),
            QStringLiteral("CREATE TABLE store (store_id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, manager_staff_id integer NOT NULL)"),
            QStringLiteral("CREATE TABLE staff (staff_id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, first_name text NOT NULL, "
                           "store_id integer NOT NULL REFERENCES store (store_id), picture bytea)"),
            QStringLiteral("ALTER TABLE store ADD CONSTRAINT store_manager_staff_id_fkey FOREIGN KEY (manager_staff_id) REFERENCES staff (staff_id)"),
            QStringLiteral("CREATE TABLE \"Film Actor Notes\" (note_id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, actor_id integer NOT NULL, "
                           "film_id integer NOT NULL, note text, FOREIGN KEY (film_id, actor_id) REFERENCES film_actor (film_id, actor_id))"),
            QStringLiteral("CREATE TABLE rental_log (rental_id integer, note text, logged timestamp DEFAULT now())"),
            QStringLiteral("CREATE VIEW film_list AS SELECT f.film_id AS fid, f.title, f.rental_rate AS price, f.rating, "
                           "string_agg(a.first_name || ' ' || a.last_name, ', ') AS \"Actor Names\", f.title || ' (' || f.rating || ')' AS \"Title / Rating\" FROM film f "
                           "LEFT JOIN film_actor fa ON fa.film_id = f.film_id LEFT JOIN actor a ON a.actor_id = fa.actor_id "
                           "GROUP BY f.film_id, f.title, f.rental_rate, f.rating"),
            QStringLiteral("CREATE MATERIALIZED VIEW rental_by_language AS SELECT l.name, count(*) AS films FROM film f "
                           "JOIN language l ON l.language_id = f.language_id GROUP BY l.name"),
            QStringLiteral("CREATE FUNCTION last_updated() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN NEW.last_update = now(); RETURN NEW; END $$"),
            QStringLiteral("CREATE TRIGGER last_updated BEFORE UPDATE ON language FOR EACH ROW EXECUTE FUNCTION last_updated()"),
            QStringLiteral("INSERT INTO language (name) VALUES ('English')"),
            QStringLiteral("INSERT INTO film (title, release_year, language_id, rating, special_features, fulltext) VALUES "
                           "('ACADEMY DINOSAUR', 2006, 1, 'PG', '{Trailers,\"Deleted Scenes\"}', to_tsvector('academy dinosaur'))"),
            QStringLiteral("INSERT INTO payment VALUES (1, NULL, 2.99, '2022-01-05 10:00:00+00')"),
        };
        // The two partitions of payment are left out: the tree is expected to show the partitioned
        // table itself and not its parts. The ten names are written in sorted order.
        s.Tables = {QStringLiteral("Film Actor Notes"), QStringLiteral("StaffMember"), QStringLiteral("actor"), QStringLiteral("film"), QStringLiteral("film_actor"),
                    QStringLiteral("language"), QStringLiteral("payment"), QStringLiteral("rental_log"), QStringLiteral("staff"),
                    QStringLiteral("store")};
        // The materialized view is expected next to the ordinary one, not among the tables.
        s.Views = {QStringLiteral("film_list"), QStringLiteral("rental_by_language")};
        // A column of a domain shows the type under it, so release_year is a plain integer, and a
        // column of an enum type shows as a string without a size. The last entry is a column of
        // the materialized view: count(*) yields a bigint.
        s.Types = {QStringLiteral("film|release_year|4-Byte integer (adInteger)|"), QStringLiteral("film|rating|String (Unicode) (adVarWChar)|"),
                   QStringLiteral("film|rental_rate|Numeric (adNumeric)|"), QStringLiteral("StaffMember|Picture|Binary value (adLongVarBinary)|"),
                   QStringLiteral("language|name|String (Unicode) (adWChar)|20"), QStringLiteral("rental_by_language|films|8-byte signed integer (adBigInt)|")};
        // payment shows that the fields follow the table's columns: the clause says (payment_date,
        // payment_id), yet payment_id is expected first because its column comes first. rental_log
        // has no key, so nothing follows its colon and blank.
        s.Keys = {QStringLiteral("film_actor: actor_id, film_id"), QStringLiteral("payment: payment_id, payment_date"),
                  QStringLiteral("StaffMember: StaffId"), QStringLiteral("rental_log: ")};
        // A composite relation keeps the order of the foreign key: film_id stands before actor_id
        // on both sides, although the primary key of film_actor has them the other way round.
        // PostgreSQL accepts such a reference because it matches the set of key columns, not their
        // order.
        s.Relations = {QStringLiteral("StaffMember(ManagerId) -> StaffMember(StaffId)"), QStringLiteral("film(language_id) -> language(language_id)"),
                       QStringLiteral("film_actor(actor_id) -> actor(actor_id)"), QStringLiteral("film_actor(film_id) -> film(film_id)"),
                       QStringLiteral("payment(StaffId) -> StaffMember(StaffId)"), QStringLiteral("staff(store_id) -> store(store_id)"),
                       QStringLiteral("Film Actor Notes(film_id,actor_id) -> film_actor(film_id,actor_id)"),
                       QStringLiteral("store(manager_staff_id) -> staff(staff_id)")};
        break;
    }
    // The caller gets a set of its own and may change it without an effect on later calls.
    return s;
}
