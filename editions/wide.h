// SPDX-License-Identifier: GPL-3.0-or-later
// The wide one-player edition: solorace.
#pragma once
#include "core/edition.h"

extern const Edition wideEdition;
