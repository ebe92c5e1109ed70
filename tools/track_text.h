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
//     author TEXT            who made the track } optional, each once; the text is the rest
//     licence TEXT           its licence        } of the line after one space. The track
//     about TEXT             one line about it  } file has no room for them.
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

// What a source says about its track besides the track itself.
struct TrackInfo {
    std::string author, licence, about;
};

// Parses a track source into a complete track (every field not named is zero) and, when info
// is given, its author, licence and description. Returns false with "line L: ..." in error.
bool parseTrackText(const std::string& text, Track& track, std::string& error, TrackInfo* info = nullptr);
// The source of a track, with the lines of info that are not empty; parseTrackText gives back
// exactly the same track and info.
std::string formatTrackText(const Track& track, const std::string& name, const TrackInfo& info = {});
