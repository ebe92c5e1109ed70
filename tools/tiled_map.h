// SPDX-License-Identifier: GPL-3.0-or-later
// Tracks as maps of the Tiled map editor (.tmx), for authors who would rather paint than type.
// The map is 99 x 99 orthogonal tiles of the tileset duorace.tsx (data/tiled/), whose tiles
// stand in the order of the source legend: road, grass, sand, mud, shallow water, jump, tree,
// deep water, hole, conifer, bush. Its tile layer, one only, is stored as CSV. Objects of type
// (or class) "start" with int properties number (1..4) and heading (0..7), "checkpoint" with
// number (1..8) and "waypoint" with number (1..50) mark the cells under their centres; other
// objects are notes and are left alone. The map's properties author, licence and about are
// the source's lines of those names, and an int property waypoints the waypoint count (else
// the highest waypoint number).
#pragma once
#include <string>

#include "core/world.h"
#include "tools/track_text.h"

// Reads a map into a complete track. Returns false with what is wrong in error.
bool readTiledMap(const std::string& document, Track& track, TrackInfo& info, std::string& error);
// The map of a track, its tileset at tilesetPath (relative to the map). A track with a code
// that has no tile cannot be drawn as a map: returns false with the cell in error.
bool formatTiledMap(const Track& track, const TrackInfo& info, const std::string& tilesetPath, std::string& map,
                    std::string& error);
