// The generator's families of pictures, models, sound and video (the shaders are hand-written; the build
// copies them). Each writes its own files under the Media folder it is given (the folders exist already)
// and returns false when a file cannot be written. The families share nothing at run time but the font
// lookup, which is locked, so the generator runs them side by side.
#pragma once

#include <string>

// Length of the intro video; the intro music lasts as long.
inline constexpr float INTRO_SECONDS = 10.0f;
// Length of the alert sound.
inline constexpr float ALERT_SECONDS = 0.8f;

bool WriteGroundPictures(const std::string& media);    // heightmaps/hm.jpg; textures/g.jpg, m.jpg, s.jpg
bool WriteMenuPictures(const std::string& media);      // textures/me.jpg, me.dds
bool WriteInterfacePictures(const std::string& media); // textures/ui.dds, mi.dds; cursor/cs.dds
bool WriteEffectPictures(const std::string& media);    // textures/1, 2, 3, 5, 6, 7, 8 and sm.dds
bool WriteTerrainModels(const std::string& media);     // meshes/tr.x, st.x and their textures
bool WriteBuildingModels(const std::string& media);    // meshes/h.x, b.x, t.x and their textures
bool WriteUnitModels(const std::string& media);        // units/1.x, 2.x, 3.x and their textures
bool WriteMusic(const std::string& media);             // music/i.mp3, 1.mp3, 2.mp3; sounds/alert.mp3
bool WriteIntroVideo(const std::string& media);        // avi/du.avi

// The sizes in pixels of the icon the desktop shows, as the freedesktop icon theme names its folders.
inline constexpr int ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};
// Not part of Media: the icon for the install, folder/NxN/apps/vardek.png at each of ICON_SIZES; false
// with error naming the file or folder and the reason.
bool WriteIcons(const std::string& folder, std::string& error);
