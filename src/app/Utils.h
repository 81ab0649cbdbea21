#pragma once
// Shared routines without state: versions, text and Boolean conversions, colours,
// tree lookups, the console runner, the internet test and ADO type names.
#include <QString>

int ParseVersion(const QString &Text);
int PackVersion(int a, int b, int c, int d);
