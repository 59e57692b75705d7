#pragma once

// The resource numbers of the manager's templates, shared with res/Manager.rc.
#include "../../res/resource.h"
