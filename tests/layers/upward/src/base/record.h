#pragma once
// A record that reaches up into the application: the check must refuse it.
#include "app/state.h"
