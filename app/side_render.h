// SIDE_RENDER: the sides' units and buildings on screen, with the object shaders that tint each side in its
// colour and darken what lies in the fog, then the fires on their buildings. The building preview of the
// human side's control draws with the same shaders.
#pragma once

#include "players/player.h"
#include "render/camera.h"
#include "render/shader.h"

class TERRAIN;

class SIDE_RENDER
{
  public:
    // "Media/shaders/li.vs" and "Media/shaders/te.ps"; a shader that does not compile stays empty and the
    // objects are drawn by the fixed stages.
    void Load(DEVICE* device);
    void Release();
    // The side's objects the camera can see, then the fires of its buildings.
    void Render(PLAYER& side, CAMERA& camera, const TERRAIN& terrain);

    SHADER vertexShader; // li.vs: matW, matVP, DirToSun, vertexCol, mapSize
    SHADER pixelShader;  // te.ps: tmCol, the side's colour

  private:
    CONSTANT_HANDLE matW = nullptr, matVP = nullptr, dirToSun = nullptr, vertexCol = nullptr,
                    mapSize = nullptr, tmCol = nullptr;
};
