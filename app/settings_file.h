// The settings remembered between runs: the match settings (app/match_settings.h) and the player's
// options (app/options.h), as "name=value" lines in a small text file of the player's. A file that is not
// there leaves every setting as it is; a line that names no setting or holds a value out of its range is
// passed over, so a damaged or older file loses only what it got wrong.
#pragma once

#include <string>

// The address the player last joined a networked match at ("HOST:PORT"), kept with the settings; empty:
// none yet.
extern std::string lastJoinAddress;

// $XDG_CONFIG_HOME/vardek/settings.txt, else $HOME/.config/vardek/settings.txt; empty when neither is set.
std::string SettingsPath();

void LoadSettings(const std::string& path);
// Writes every setting, creating the folder; the file is replaced whole or left as it was
// (platform/file_output.h). False with error saying why when it cannot be written.
bool SaveSettings(const std::string& path, std::string& error);
