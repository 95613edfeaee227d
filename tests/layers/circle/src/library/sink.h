#pragma once
// Two headers that include each other: the check must refuse them.
#include "library/reader.h"
