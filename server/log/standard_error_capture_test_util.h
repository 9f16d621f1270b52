#pragma once
// The capture of standard error for tests is shared with the console's: see there.
#include "files/standard_error_capture_test_util.h"
