// The device on screen: an SDL window with an OpenGL 4.5 core context (through libepoxy), presenting
// immediately (no vertical sync). Every pass, the back buffer included, draws into framebuffer objects
// with clip control set to an upper-left origin and depth 0 … 1, so texture rows, render targets,
// rectangle clears and readbacks all run top-down as the game expects; Present blits the back buffer to
// the window upside down, scaled into a resized or maximised window with black bars (platform/gl/
// letterbox.h), while the back buffer and the mouse keep their 800 × 600 pixels. States are cached and
// nothing is sent to GL twice.
//
// Skinned meshes are skinned by a compute pass on the graphics card (platform/gl/gl_skin.h), except on a
// driver that rasterises on the processor, where the processor's own loop is the faster; the environment
// variable VARDEK_GPU_SKINNING set to 1 or 0 chooses either way everywhere (tests, benchmarks).
#pragma once

#include "platform/device.h"

#include <memory>
#include <string>

// Opens the window (client area width × height at the top-left corner of the screen, window class
// "D3DVardek" where the system has such a thing) and the device. Null with result RESULT_NO_DISPLAY when
// the display the environment names cannot be reached, RESULT_FAIL when there is no display or no OpenGL
// 4.5 core context; result RESULT_OK otherwise.
constexpr RESULT RESULT_NO_DISPLAY = static_cast<RESULT>(0x80004006);
std::unique_ptr<DEVICE> CreateGLDevice(uint32_t width, uint32_t height, const std::string& title,
                                       RESULT& result);
