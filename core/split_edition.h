// The split-screen edition: duorace.
#pragma once
#include "core/edition.h"

extern const Edition splitEdition;
