// Compiled shaders kept between runs, so that a start whose shaders and compiler are those of an earlier
// start neither starts the compiler program nor waits for glslang. An entry is the compiler's answer to
// one request (the stage and the HLSL source bytes), filed under the compiler's identity (its program's
// size and modification time, which any rebuild or reinstall changes). Only the very request from the
// very compiler finds an entry: anything else, or a damaged, cut or unreadable entry, is a miss, and the
// source is compiled from HLSL as without a cache. Entries are written whole or not at all (a temporary
// file renamed into place), so games starting side by side share the folder safely. Failing compiles are
// not kept: their messages come from the compiler every time.
#pragma once

#include "platform/shaderc/shader_compiler.h"

#include <string>

class SHADER_CACHE
{
  public:
    // Entries in folder (made when the first is kept) for the compiler program programPath; a cache that
    // finds and keeps nothing when folder is empty or the program cannot be looked at.
    SHADER_CACHE(std::string folder, const std::string& programPath);

    // The shader this compiler once answered request with; false when there is no such entry.
    bool Find(const std::string& request, bool isVertexShader, COMPILED_SHADER& out) const;
    // Keeps answer, the compiler's whole answer to request; a folder that cannot be written keeps nothing.
    void Keep(const std::string& request, const std::string& answer) const;

  private:
    std::string EntryPath(const std::string& key) const;
    std::string Key(const std::string& request) const;

    std::string folder;   // empty: no cache
    std::string compiler; // the compiler's identity, part of every entry's key
};
