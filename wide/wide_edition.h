// The wide one-player edition: solorace.
#pragma once
#include "core/edition.h"

extern const Edition wideEdition;
