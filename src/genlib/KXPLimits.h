#pragma once
// How much one project can meaningfully hold, for the readers of the files that
// describe one (the project file, its kept versions, report projects). A file that
// describes more is refused as soon as its reader counts past a bound, before it
// costs the memory of what it describes. The bounds leave ample room above the
// largest real projects: 50,000 tables of about 20 fields each.
#include <QtGlobal>

namespace KXPLimits {
// Objects of one project: tables, views, custom views, reports and linked tables.
constexpr qint64 MaxObjects = 200'000;
// Fields of one object: the widest table a database allows (SQLite at most 32,767
// columns, SQL Server's wide tables 30,000, PostgreSQL 1,600).
constexpr qint64 MaxFieldsPerObject = 32'767;
// Fields of all objects together: four times the fields of the largest real projects.
constexpr qint64 MaxFields = 4'000'000;
// Charts of all objects together, and the trendlines of one chart.
constexpr qint64 MaxCharts = 200'000;
constexpr qint64 MaxTrendlinesPerChart = 1'000;
// Menu items: one for each object and as many groups.
constexpr qint64 MaxMenuItems = 2 * MaxObjects;
// The databases of one project: the main one and the linked ones.
constexpr qint64 MaxDatabases = 10'000;
// Elements of any kind in one file: every object, field, chart, script, menu item,
// relationship, phrase and setting, in several languages.
constexpr qint64 MaxElements = 32'000'000;
// Attributes of one element: each setting of an object is one attribute, and the
// widest kind (a field) has fewer than 200 settings.
constexpr qint64 MaxAttributesPerElement = 512;
// Attributes of all elements together: two for each element the file may hold.
constexpr qint64 MaxAttributes = 2 * MaxElements;
}
