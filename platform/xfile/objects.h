// The data objects of a .x file as a generic tree, before any meaning is given to them: each object has
// its template's name, its own name, the numbers and strings it holds in order, and its nested objects
// and { Name } references in order. Templates declared in the file are read and dropped (the reader knows
// the standard ones it needs), and objects of templates the caller does not keep are skipped whole, so
// their contents cost nothing. Depth and object count are bounded.
#pragma once

#include "platform/xfile/tokens.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One number or string of an object, in the order written, in 8 bytes: a file of dense numbers holds one
// for every two bytes of text, so this size is most of what a load costs. Every use of a number is a
// 32-bit unsigned integer or a 32-bit float, so nothing is lost by keeping no more.
struct X_VALUE
{
    enum KIND : uint8_t
    {
        INTEGER, // a whole number 0 … 2^32 − 1 (others are kept as REAL: no integer field takes them)
        REAL,
        TEXT,
    };
    KIND kind = INTEGER;
    uint32_t word = 0; // INTEGER: the value; REAL: the float's bits; TEXT: index into X_OBJECT::strings

    // A number token's value; a real beyond the float range is kept as an infinity, a NaN as a NaN.
    static X_VALUE Number(double number, bool integer);
    float Real() const { return std::bit_cast<float>(word); }
};

struct X_OBJECT
{
    std::string type;                 // template name ("Mesh"); empty for a reference
    std::string name;                 // the object's name, or the target of a reference; may be empty
    uint32_t where = 0;               // line (text) or byte offset (binary) of the object's start
    std::vector<X_VALUE> values;      // the data, in the order written
    std::vector<std::string> strings; // the TEXT values' bytes
    std::vector<X_OBJECT> children;   // nested objects and references, in file order

    bool IsReference() const { return type.empty(); }
};

constexpr int X_MAX_DEPTH = 128;               // nesting of data objects; real skeletons stay far below
constexpr uint32_t X_MAX_OBJECTS = 262144;     // kept objects in one file
constexpr size_t X_MAX_BODY_BYTES = 64u << 20; // a file's body, decompressed; far above any model we ship
// Triangles the faces of one file fan out into: four for each vertex a mesh of 16-bit indices can have, where
// the game's largest model has 1118. At the cap a load's triangles cost some 20 MB; without it a polygon
// of a million corners costs ~28 bytes of triangles for each 2-byte corner.
constexpr uint64_t X_MAX_TRIANGLES = 4 * 65536;

// Reads every top-level data object. keep(type) says which templates are wanted; others are skipped
// with all they contain. Throws X_ERROR on a malformed stream.
std::vector<X_OBJECT> ReadXObjects(X_TOKENIZER& tokens, bool (*keep)(std::string_view type));
