#pragma once
// The project's main database as the database-type tests see it.
#include "core/DbTypes.h"

class KXP;

// The main database of the project Lib holds (Lib may be null), with its provider and type.
TMainDatabase MainDatabaseOf(const KXP *Lib);
