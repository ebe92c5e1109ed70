// SPDX-License-Identifier: GPL-3.0-or-later
// The text form of a track: a map of one character a cell, then the start cells, checkpoints
// and waypoints, one a line. Compiles to the 19,860-byte track file and back without loss.
//
//     track NAME
//     map
//     (99 lines of 99 characters: y = 1 first, x = 1 leftmost)
//     cell X Y CODE          any code, for a cell marked '?' in the map
//     start K X Y HEADING    K = 1..4
//     checkpoint K X Y       K = 1..8; a missing one is 0 0
//     waypoint K X Y         K = 1..50; a missing one is 0 0
//     waypoints N            the waypoint count
//
// Lines starting with '#' are comments. Map legend: '.' road, 'g' grass, 's' sand, 'm' mud,
// 'w' shallow water, 'j' jump, 'T' tree, '~' deep water, 'O' hole, 'P' conifer, 'B' bush.
#pragma once
#include <string>

#include "core/world.h"

// The map character of a tile code, or '?' for a code without one.
char mapCharacter(int code);
// The tile code of a map character, -1 for '?', -2 for no legend character.
int mapCode(char c);

// Parses a track source into a complete track (every field not named is zero). Returns false
// with "line L: ..." in error.
bool parseTrackText(const std::string& text, Track& track, std::string& error);
// The source of a track; parseTrackText gives back exactly the same track.
std::string formatTrackText(const Track& track, const std::string& name);
