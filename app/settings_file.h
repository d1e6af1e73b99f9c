// The menu's three match settings kept between runs, in a small text file of "name value" lines:
// $XDG_CONFIG_HOME/vardek/settings, else ~/.config/vardek/settings. A line that is not one of the three
// settings with a value the menu could have set is passed over, so a damaged file only loses that line.
#pragma once

#include <string>

// The file's place; empty when neither variable is set.
std::string SettingsPath();
// Sets the match settings the file names; false when there is no file to read.
bool LoadSettings(const std::string& path);
// Writes the match settings as they stand, the whole file or nothing; false with error
// "cannot write PATH: reason".
bool SaveSettings(const std::string& path, std::string& error);
