#pragma once
#include "library/sink.h"
