#include "genlib/KXP.h"
