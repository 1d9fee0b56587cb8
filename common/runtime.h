#pragma once
#include "platform/runtime/runtime.h"  // the run time lives in platform/runtime
