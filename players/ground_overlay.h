// Flat marks the human side's interface lays on the map: coloured triangles in world coordinates, drawn
// through the device's current view and projection, blended by their alpha and over everything already
// drawn (no depth test), so that a mark under a building's preview or behind a rise still shows. Also the
// colour every refusal is shown in: no side's colour (red, green, blue, yellow), so that a refused preview
// is never taken for the human side's own red building.
#pragma once

#include "platform/device.h"
#include "platform/utility/screen_state.h"

#include <vector>

constexpr COLOR REFUSED_COLOUR = 0xFFFF00FF; // magenta

// Three vertices a triangle, positions in world coordinates; nothing without triangles.
void DrawOnGround(DEVICE& device, const std::vector<SCREEN_VERTEX>& triangles);

// Appends the two triangles of a flat quad with these four corners, in order round it.
void AddGroundQuad(std::vector<SCREEN_VERTEX>& triangles, const VECTOR3 (&corners)[4], COLOR colour);
