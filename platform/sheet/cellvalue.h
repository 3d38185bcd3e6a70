#pragma once
// The cell value lives with the formula engine, the lowest layer that needs it; this name
// stays for the sheet layer's own files.
#include "platform/sheet/formula/cellvalue.h"
