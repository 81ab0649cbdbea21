#pragma once
// All definition-file readers at once.
#include "formats/Codebase.h"
#include "formats/Qvcode.h"
#include "formats/Qvextension.h"
#include "formats/Qvlanguage.h"
#include "formats/Qvsetting.h"
#include "formats/Qvtheme.h"
#include "formats/Theme.h"
