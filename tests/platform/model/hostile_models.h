// Text .x models made to be expensive, at any size: each repeats the one thing that once cost more than
// its bytes. The tests load them at two sizes and compare memory; the benchmarks compare times.
#pragma once

#include <string>

namespace hostile_models
{
// frames top-level frames "F0", "F1", ... and one animation set animating "F0": every frame name is an
// output of the controller.
inline std::string NamedFramesX(int frames)
{
    std::string x = "xof 0303txt 0032\n";
    for (int i = 0; i < frames; ++i)
        x += "Frame F" + std::to_string(i) + " {}\n";
    return x + "AnimationSet S { Animation { {F0} } }\n";
}

// frames unnamed frames and one set of animations that all name a frame the file does not have.
inline std::string MissingFrameX(int frames, int animations)
{
    std::string x = "xof 0303txt 0032\n";
    for (int i = 0; i < frames; ++i)
        x += "Frame {}\n";
    x += "AnimationSet S {\n";
    for (int i = 0; i < animations; ++i)
        x += "Animation { {Missing} }\n";
    return x + "}\n";
}

// One triangle whose vertex 0 is used by `normals` faces, each with a normal of its own, so that it becomes
// that many mesh vertices, and a bone listing vertex 0 `repeats` times.
inline std::string SkinCopiesX(int normals, int repeats)
{
    std::string x = "xof 0303txt 0032\nFrame Root { Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;;\n" +
                    std::to_string(normals) + ";\n";
    for (int i = 0; i < normals; ++i)
        x += i + 1 < normals ? "3;0,1,2;," : "3;0,1,2;;\n";
    x += "MeshNormals { " + std::to_string(normals) + ";\n";
    for (int i = 0; i < normals; ++i)
        x += "0;" + std::to_string(i) + ";1;" + (i + 1 < normals ? "," : ";\n");
    x += std::to_string(normals) + ";\n";
    for (int i = 0; i < normals; ++i)
        x += "3;" + std::to_string(i) + ",0,0;" + (i + 1 < normals ? "," : ";\n");
    x += "}\nSkinWeights { \"Root\"; " + std::to_string(repeats) + ";\n";
    for (int i = 0; i < repeats; ++i)
        x += i + 1 < repeats ? "0," : "0;\n";
    for (int i = 0; i < repeats; ++i)
        x += i + 1 < repeats ? "1," : "1;\n";
    return x + "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n} }\n";
}
// frames top-level frames "F0", "F1", ... and, in the first, a triangle with one bone for each of them
// (none weighting a vertex), for whatever finds each bone's frame.
inline std::string BonesX(int frames)
{
    std::string x = "xof 0303txt 0032\nFrame F0 { Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n";
    for (int i = 0; i < frames; ++i)
        x += "SkinWeights { \"F" + std::to_string(i) + "\"; 0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n";
    x += "} }\n";
    for (int i = 1; i < frames; ++i)
        x += "Frame F" + std::to_string(i) + " {}\n";
    return x;
}
// One material with a texture name of textureLength bytes, and a triangle whose material list names it
// `references` times, each reference a copy of the material.
inline std::string MaterialReferencesX(int references, int textureLength)
{
    std::string x = "xof 0303txt 0032\nMaterial M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"" +
                    std::string(size_t(textureLength), 't') + "\"; } }\n" +
                    "Frame R { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\nMeshMaterialList { " +
                    std::to_string(references) + "; 1; 0;;";
    for (int i = 0; i < references; ++i)
        x += " {M}";
    return x + " } } }\n";
}

// A mesh of `vertices` vertices and as many triangles, each number as short as text allows, with a normal
// and texture coordinates per vertex: the most values for the bytes.
inline std::string DenseMeshX(int vertices)
{
    const std::string count = std::to_string(vertices) + ";\n";
    const auto repeat = [&](const char* item, const char* last)
    {
        std::string list;
        for (int i = 1; i < vertices; ++i)
            list += item;
        return list + last;
    };
    return "xof 0303txt 0032\nMesh M {\n" + count + repeat("0;0;0;,", "0;0;0;;\n") + count +
           repeat("3;0,0,0;,", "3;0,0,0;;\n") + "MeshNormals {\n" + count + repeat("0;0;1;,", "0;0;1;;\n") +
           count + repeat("3;0,0,0;,", "3;0,0,0;;\n") + "}\nMeshTextureCoords {\n" + count +
           repeat("0;0;,", "0;0;;\n") + "}\n}\n";
}

// One triangle's vertices and one polygon of `corners` corners cycling through them: the fewest bytes for
// the most fanned triangles (corners − 2, for two bytes each).
inline std::string PolygonFanX(int corners)
{
    std::string x =
        "xof 0303txt 0032\nMesh M {\n3; 0;0;0;, 1;0;0;, 0;1;0;;\n1;\n" + std::to_string(corners) + ";";
    for (int i = 0; i < corners; ++i)
        x += i + 1 < corners ? "0," : "0;;\n";
    return x + "}\n";
}
} // namespace hostile_models
