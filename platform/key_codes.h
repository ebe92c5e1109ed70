// SPDX-License-Identifier: GPL-3.0-or-later
// The machine's key codes as readKey gives them: a typed key is its character, an extended key
// (an arrow, a function key) two codes, 0 first and then its scan code.
#pragma once
#include <cstdint>

constexpr std::uint8_t keyEnter = 13;
constexpr std::uint8_t keyEscape = 27;
// The first code of every extended key.
constexpr std::uint8_t keyExtended = 0;
// The second codes of ← and →. They are the bytes of a typed 'K' and 'M' too: the race loop
// cannot tell them apart, so a typed capital K steers car 1 as ← does (and M as →).
constexpr std::uint8_t scanLeft = 75;
constexpr std::uint8_t scanRight = 77;
