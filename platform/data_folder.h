// Where a program finds the game's data and where the player's own files go, whatever folder it was
// started from. The data folder is the one that holds Media/ (the game names every file it reads
// "Media/..." from there). It is looked for in one order:
//   $VARDEK_DATA, when set: that folder, and only it, so a wrong setting is reported, not passed over;
//   the program's own folder: the build tree, where the build writes Media beside the programs;
//   the install's data folder reached from the program's (share/vardek beside its bin/).
// The programs the game starts (the shader compiler) sit beside it in the build tree and in the install's
// libexec/vardek/. The player's state (the trace log) goes under $XDG_STATE_HOME, else ~/.local/state; a
// relative value is no value, as the XDG folders' rules say.
#pragma once

#include <string>

enum class DATA_SOURCE
{
    VARIABLE,   // $VARDEK_DATA
    BUILD_TREE, // beside the program
    INSTALL,    // the install's share/vardek
};

struct DATA_FOLDER
{
    std::string path; // absolute, holds Media/; empty when none was found
    DATA_SOURCE source = DATA_SOURCE::BUILD_TREE;
    std::string fault; // when none was found: where it looked, to follow "no Media folder " in one line
};

DATA_FOLDER FindDataFolder();

// The path of the helper program name: beside this one when it is there, else in the install's
// libexec/vardek/ (whether or not it is there, so a failure to start it names where it should be).
std::string HelperProgram(const char* name);

// $XDG_STATE_HOME/vardek, else $HOME/.local/state/vardek; empty when neither is an absolute path.
std::string StateFolder();
// $XDG_CACHE_HOME/vardek, else $HOME/.cache/vardek: what the game can make again but keeps to start
// sooner; empty when neither is an absolute path.
std::string CacheFolder();
