#include "TestPatchList.h"
