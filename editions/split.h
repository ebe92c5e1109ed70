// SPDX-License-Identifier: GPL-3.0-or-later
// The split-screen edition: duorace.
#pragma once
#include "core/edition.h"

extern const Edition splitEdition;
