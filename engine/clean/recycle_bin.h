// Emptying the recycle bin, which a clean does for the bin's one item; the bin's folder and
// its test are the scan's (recycle_bin_folder.h).
#pragma once

#include "recycle_bin_folder.h"
