// The text form of .x files: tokens, data objects, the standard records and the errors a damaged file gets.
#include "platform/xfile/xfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

X_READ_RESULT ParseText(const std::string& body, const std::string& header = "xof 0303txt 0032")
{
    // The span handed to ParseXFile points into this local string, so it is valid only until
    // ParseText returns.
    const std::string file = header + "\n" + body;
    return ParseXFile({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
}

// A quad and a triangle sharing an edge; the quad uses material 1, the triangle material 0.
const char* const QUAD_AND_TRIANGLE = R"(
Material Red { 1.0;0.0;0.0;1.0;; 8.0; 0.5;0.5;0.5;; 0.0;0.0;0.25;; TextureFilename { "red.png"; } }
Frame Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1;; }
  Mesh Plate {
    5;
    0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;, 2.0;0.5;0.0;;
    2;
    4;0,1,2,3;,
    3;1,4,2;;
    MeshNormals { 2; 0.0;0.0;-1.0;, 0.0;0.0;1.0;; 2; 4;0,0,0,1;, 3;1,1,0;; }
    MeshTextureCoords { 5; 0;0;, 1;0;, 1;1;, 0;1;, 0.5;0.5;; }
    MeshVertexColors { 2; 1;1.0;0.0;0.0;0.5;;, 4;0.0;1.0;0.0;1.0;;; }
    MeshMaterialList {
      2; 2; 1, 0;;
      Material { 0.2;0.3;0.4;1.0;; 2.0; 0;0;0;; 0;0;0;; }
      { Red }
    }
  }
}
)";

// One fixture covers the records that hang off a mesh, because they depend on each other: normals,
// face materials and vertex colours are all given in terms of the mesh's own faces and vertices.
TEST(XFileText, ReadsTheStandardMeshObjects)
{
    const X_READ_RESULT result = ParseText(QUAD_AND_TRIANGLE);
    // The assertion stops the test here on a parse error, as the indexing below would otherwise
    // run on empty vectors; the streamed error then says why.
    ASSERT_TRUE(result.Ok()) << result.error;
    ASSERT_EQ(result.file.frames.size(), 1u);
    const X_FRAME& root = result.file.frames[0];
    EXPECT_EQ(root.name, "Root");
    // The sixteen values fill the matrix row by row, so 5,6,7,1 at the end becomes row 3.
    EXPECT_EQ(root.transform[3][0], 5); // translation row as written
    EXPECT_EQ(root.transform[3][2], 7);
    ASSERT_EQ(root.meshes.size(), 1u);
    const X_MESH& mesh = root.meshes[0];
    EXPECT_EQ(mesh.name, "Plate");
    ASSERT_EQ(mesh.positions.size(), 5u);
    EXPECT_EQ(mesh.positions[4], VECTOR3(2, 0.5f, 0));

    // The quad fans into (0,1,2), (0,2,3), both keeping material 1; the triangle stays and keeps 0.
    ASSERT_EQ(mesh.faces.size(), 3u);
    // The quad 4;0,1,2,3 is split around its first corner, which gives two triangles sharing
    // corner 0 and the diagonal 0-2. The triangle 1,4,2 follows unchanged, so two faces in the
    // text become three here.
    const uint32_t corners[3][3] = {{0, 1, 2}, {0, 2, 3}, {1, 4, 2}};
    // Normal indices have to be fanned the same way as the positions. The quad's 0,0,0,1 becomes
    // (0,0,0) and (0,0,1), so the odd normal stays on the quad's fourth corner.
    const uint32_t normalCorners[3][3] = {{0, 0, 0}, {0, 0, 1}, {1, 1, 0}};
    // The list in the text has one entry per written face, 1 and 0. Splitting the quad repeats its
    // entry, giving 1,1,0.
    const uint32_t materials[3] = {1, 1, 0};
    // normalFaces runs parallel to faces, and the loop below indexes both with the same t, so both
    // lengths are asserted first.
    ASSERT_EQ(mesh.normalFaces.size(), 3u);
    for (int t = 0; t < 3; ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(mesh.faces[t].corners[k], corners[t][k]) << t << " " << k;
            EXPECT_EQ(mesh.normalFaces[t].corners[k], normalCorners[t][k]) << t << " " << k;
        }
        EXPECT_EQ(mesh.faces[t].material, materials[t]) << t;
    }
    EXPECT_EQ(mesh.normals[1], VECTOR3(0, 0, 1));
    ASSERT_EQ(mesh.textureCoords.size(), 5u);
    EXPECT_EQ(mesh.textureCoords[4].x, 0.5f);

    // Listed vertices get their colour, the others stay opaque white.
    ASSERT_EQ(mesh.vertexColors.size(), 5u);
    // A MeshVertexColors entry starts with the vertex it colours: 1;1.0;0.0;0.0;0.5 sets vertex 1,
    // with alpha 0.5 kept as written.
    EXPECT_EQ(mesh.vertexColors[1], (X_COLOR{1, 0, 0, 0.5f}));
    EXPECT_EQ(mesh.vertexColors[4], (X_COLOR{0, 1, 0, 1}));
    EXPECT_EQ(mesh.vertexColors[0], (X_COLOR{1, 1, 1, 1}));

    // Materials in list order: the inline one, then the one referenced by name.
    ASSERT_EQ(mesh.materials.size(), 2u);
    EXPECT_EQ(mesh.materials[0].diffuse, (X_COLOR{0.2f, 0.3f, 0.4f, 1}));
    EXPECT_EQ(mesh.materials[0].textureFilename, "");
    // { Red } points to a material defined at top level ahead of the frame, and its fields are
    // found here in the mesh's own list.
    const X_MATERIAL& red = mesh.materials[1];
    EXPECT_EQ(red.name, "Red");
    EXPECT_EQ(red.diffuse, (X_COLOR{1, 0, 0, 1}));
    EXPECT_EQ(red.power, 8);
    // Specular and emissive have three components in the text while X_COLOR has four, so the
    // parser supplies an alpha of 1.
    EXPECT_EQ(red.specular, (X_COLOR{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(red.emissive, (X_COLOR{0, 0, 0.25f, 1}));
    EXPECT_EQ(red.textureFilename, "red.png");
}

// Everything ahead of the frame named 1st must be passed over without upsetting the brace count,
// or that frame would be missed or end up at the wrong level.
TEST(XFileText, SkipsTemplatesCommentsGuidsAndUnknownObjects)
{
    const X_READ_RESULT result = ParseText(R"(
template Vector { <3d82ab5e-62da-11cf-ab39-0020af71e433> FLOAT x; FLOAT y; FLOAT z; }
template Anything { <00000000-0000-0000-0000-000000000000> [...] }
// a comment with { braces } that must not count
# another comment style
KeyValuePair { "Date"; "today"; }
Unknown Thing { 1; 2; Nested { "x"; { Ref } } Frame Hidden { } }
Frame 1st { <3d82ab46-62da-11cf-ab39-0020af71e433>   // a GUID may open an object
  Frame 22 { }   // numeric and odd names are names
  Frame W-Leg.01 { }
}
)");
    ASSERT_TRUE(result.Ok()) << result.error;
    // Two results are ruled out by a count of one: the hidden frame being lifted to top level, and
    // the frames inside 1st being listed beside it instead of below it.
    ASSERT_EQ(result.file.frames.size(), 1u); // the Frame inside the unknown object is skipped with it
    const X_FRAME& frame = result.file.frames[0];
    // A name may begin with a digit, so the tokenizer cannot decide on a number from the first
    // character alone.
    EXPECT_EQ(frame.name, "1st");
    ASSERT_EQ(frame.children.size(), 2u);
    EXPECT_EQ(frame.children[0].name, "22");
    EXPECT_EQ(frame.children[1].name, "W-Leg.01");
    // A frame without a FrameTransformMatrix gets the identity, so callers can multiply by
    // transform without asking whether one was given.
    EXPECT_EQ(frame.transform, MatrixIdentity());
    // W-Leg.01 is a child of 1st, so the lookup has to go below the top-level frames; a name that
    // is nowhere gives null.
    EXPECT_NE(FindXFrame(result.file, "W-Leg.01"), nullptr);
    EXPECT_EQ(FindXFrame(result.file, "Staff"), nullptr);
}

// data/animated.x: a small skinned model with two sets and keys of every kind.
TEST(XFileText, ReadsAnimationSetsAndTheirKeys)
{
    const X_READ_RESULT result =
        LoadXFile(std::string(VARDEK_SOURCE_DIR) + "/tests/platform/xfile/data/animated.x");
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.file.ticksPerSecond, 30u);
    ASSERT_EQ(result.file.animationSets.size(), 2u);
    EXPECT_EQ(result.file.animationSets[1].name, "Idle");
    const X_ANIMATION_SET& walk = result.file.animationSets[0];
    EXPECT_EQ(walk.name, "Walk");
    ASSERT_EQ(walk.animations.size(), 2u);
    const X_ANIMATION& animation = walk.animations[0];
    EXPECT_EQ(animation.name, "WalkArm");
    EXPECT_EQ(animation.frameName, "Arm");
    // The options are optional, so their presence is asserted before they are dereferenced; the
    // Idle set further down has an animation without any.
    ASSERT_TRUE(animation.options.has_value());
    EXPECT_EQ(animation.options->openClosed, 1u);
    ASSERT_EQ(animation.rotationKeys.size(), 2u);
    EXPECT_EQ(animation.rotationKeys[1].tick, 60u);
    // The first value written is w; nothing is conjugated or reordered.
    EXPECT_EQ(animation.rotationKeys[1].rotation, (QUATERNION{0.5f, -0.5f, 0.5f, 0.5f}));
    ASSERT_EQ(animation.scaleKeys.size(), 1u);
    EXPECT_EQ(animation.scaleKeys[0].value, VECTOR3(2, 2, 2));
    ASSERT_EQ(animation.positionKeys.size(), 1u);
    EXPECT_EQ(animation.positionKeys[0].tick, 20u);
    EXPECT_EQ(animation.positionKeys[0].value, VECTOR3(1, 2, 3));
    const X_ANIMATION& matrices = walk.animations[1];
    EXPECT_EQ(matrices.frameName, "Root");
    // Both key types end up in the one matrixKeys list, so a reader of the result does not have to
    // tell them apart.
    ASSERT_EQ(matrices.matrixKeys.size(), 2u); // key types 4 and 3 both
    EXPECT_EQ(matrices.matrixKeys[0].matrix[3][0], 9);
    EXPECT_EQ(matrices.matrixKeys[1].tick, 40u);
    EXPECT_FALSE(result.file.animationSets[1].animations[0].options.has_value());

    const X_FRAME* root = FindXFrame(result.file, "Root");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->meshes.size(), 1u);
    const X_MESH& body = root->meshes[0];
    ASSERT_TRUE(body.skinHeader.has_value());
    EXPECT_EQ(body.skinHeader->maxSkinWeightsPerFace, 3);
    ASSERT_EQ(body.skinWeights.size(), 2u);
    EXPECT_EQ(body.skinWeights[1].boneName, "Arm");
    // Indices and weights are parallel lists: vertex 2 has weight 0.5, vertex 3 has 0.5 and vertex
    // 4 has 1 for this bone.
    EXPECT_EQ(body.skinWeights[1].vertexIndices, (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(body.skinWeights[1].weights, (std::vector<float>{0.5f, 0.5f, 1}));
    EXPECT_EQ(body.skinWeights[1].offset[3][1], -2); // as written, not inverted or transposed
}

// The smallest useful mesh, with no name and no child records, shows which values a caller finds
// when the file is silent.
TEST(XFileText, DefaultsWhenOptionalPartsAreAbsent)
{
    const X_READ_RESULT result = ParseText("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }");
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.file.ticksPerSecond, 4800u);
    ASSERT_EQ(result.file.meshes.size(), 1u); // a mesh outside any frame
    const X_MESH& mesh = result.file.meshes[0];
    EXPECT_EQ(mesh.faces.size(), 1u);
    // The face carries material 0 although the material list is empty, so code that draws a mesh
    // must check the list before indexing it with this number.
    EXPECT_EQ(mesh.faces[0].material, 0u);
    EXPECT_TRUE(mesh.materials.empty());
    EXPECT_TRUE(mesh.normals.empty() && mesh.normalFaces.empty() && mesh.textureCoords.empty());
    EXPECT_TRUE(mesh.vertexColors.empty() && mesh.skinWeights.empty());
    EXPECT_FALSE(mesh.skinHeader.has_value());
}

// A list with a single face index is stretched over all faces. Any other mismatch is an error, as
// with the 3 face materials for 2 faces among the damaged files below.
TEST(XFileText, OneFaceMaterialServesTheWholeMesh)
{
    // The list reads 2 materials, 1 face index, value 1. Index 1 is used because 0 is also the
    // default and would not show that the value was spread.
    const X_READ_RESULT result = ParseText(R"(Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,3;;
        MeshMaterialList { 2; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } Material { 0;0;0;1;; 0; 0;0;0;; 0;0;0;; } } })");
    ASSERT_TRUE(result.Ok()) << result.error;
    const X_MESH& mesh = result.file.meshes[0];
    EXPECT_EQ(mesh.faces[0].material, 1u);
    EXPECT_EQ(mesh.faces[1].material, 1u);
}

// Plain decimals take a short path; it must agree to the bit with a full conversion, at its limits too.
TEST(XFileText, NumbersConvertExactly)
{
    // The forms vary in sign, a missing digit on either side of the point, exponents and length.
    // The long ones have 15, 16, 19 and 20 digits, and the last is too large for a 64-bit integer.
    const char* numbers[] = {"0.1",
                             "-0.3",
                             "0.498178",
                             "-0.000000",
                             "1.",
                             ".5",
                             "+2.5",
                             "1e-3",
                             "-1.5E2",
                             "3205",
                             "4294967295",
                             "0.000001",
                             "123456789012345",
                             "1234567890123456",
                             "0.1234567890123456789",
                             "99999999999999999999"};
    std::string body = "Mesh { " + std::to_string(std::size(numbers)) + ";";
    // Each number becomes the x of its own vertex, with y and z zero, so positions[i] belongs to
    // numbers[i].
    for (const char* number : numbers)
        body += std::string(" ") + number + ";0;0;,";
    // The loop leaves a comma after the last vertex; turning it into a semicolon ends the vertex
    // list, and the 0 added next declares no faces.
    body.back() = ';';
    const X_READ_RESULT result = ParseText(body + " 0;; }");
    ASSERT_TRUE(result.Ok()) << result.error;
    const X_MESH& mesh = result.file.meshes[0];
    for (size_t i = 0; i < std::size(numbers); ++i)
    {
        // The reference goes through double and is then narrowed to float, so the parser has to
        // round in the same way to match.
        const float expected = static_cast<float>(std::strtod(numbers[i], nullptr));
        // Bytes are compared because == treats -0.0 and 0.0 as equal and would miss a sign lost
        // from "-0.000000".
        EXPECT_EQ(std::memcmp(&mesh.positions[i].x, &expected, sizeof expected), 0) << numbers[i];
    }
}

TEST(XFileText, AcceptsEveryHeaderVariantAndRefusesOthers)
{
    const std::string frame = "Frame F { }";
    for (const char* header : {"xof 0303txt 0032", "xof 0302txt 0032", "xof 0303txt 0064"})
        EXPECT_TRUE(ParseText(frame, header).Ok()) << header;
    // The header is cut into fields of four characters, which is why the format is reported as
    // 'abc ' with its space. A header that ends early gets the same message as one that does not
    // begin with 'xof '. Control characters and backslashes are shown as hex escapes, so a message
    // stays on one line.
    const struct
    {
        const char* header;
        const char* error;
    } refused[] = {
        {"xof 0304txt 0032", "unsupported x file version '0304'"},
        {"xof 0303abc 0032", "unknown x file format 'abc '"},
        {"xof 0303txt 0016", "unsupported float size '0016'"},
        {"xif 0303txt 0032", "not an x file (no 'xof ' header)"},
        {"xof 0303", "not an x file (no 'xof ' header)"},
        {"xof 0\n\x1b\\txt 0032", "unsupported x file version '0\\x0a\\x1b\\x5c'"},
    };
    for (const auto& c : refused)
    {
        // These go to ParseXFile directly, without the newline and body ParseText would add, so
        // the short header really ends after its eight characters.
        const std::string file = c.header;
        EXPECT_EQ(ParseXFile({reinterpret_cast<const uint8_t*>(file.data()), file.size()}).error, c.error)
            << c.header;
    }
    EXPECT_EQ(ParseXFile({}).error, "not an x file (no 'xof ' header)");
}

// Each damaged file is refused with the line of the object at fault and what was wrong.
TEST(XFileText, RefusesDamagedFilesWithWhatAndWhere)
{
    const struct
    {
        const char* body;
        const char* error;
    } cases[] = {
        {"Frame F {", "line 2: Frame not closed before the end of the file"},
        {"Frame F { Frame G { }", "line 2: Frame not closed before the end of the file"},
        {"Unknown { ", "line 2: object not closed before the end of the file"},
        {"Frame F ) {", "line 2: unexpected punctuation after an object's type"},
        {"{ }", "line 2: unexpected '{' at top level"},
        {"Frame F { \"open", "line 2: string not closed"},
        {"template T { <abc", "line 2: GUID not closed"},
        {"template T { <abc\n> }\nFrame F {", "line 4: Frame not closed before the end of the file"},
        {"Frame F { \"two\nlines\"\n", "line 2: Frame not closed before the end of the file"},
        {"KeyValuePair { \"two\nlines\"; }\n Frame F {",
         "line 4: Frame not closed before the end of the file"},
        {"Frame F { 1.2.3; }", "line 2: bad number '1.2.3'"},
        {"\nMesh M { 3; 0;0;0;, 1;0;0;; }", "line 3: Mesh 'M': too few values for vertices"},
        {"Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }", "line 2: Mesh 'M': face 0 uses vertex 3 of 3"},
        {"Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 2;0,1;; }", "line 2: Mesh 'M': face 0 has 2 corners"},
        {"Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 9;0,1,2;; }", "line 2: Mesh 'M': too few values for face"},
        {"Mesh M { -3; }", "line 2: Mesh 'M': vertices is not a 32-bit unsigned integer"},
        {"Mesh M { 4294967295; }", "line 2: Mesh 'M': too few values for vertices"},
        {"Mesh M { 1.5; }", "line 2: Mesh 'M': vertices is not a 32-bit unsigned integer"},
        {"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }",
         "line 3: MeshNormals: normal face 0 uses normal 1 of 1"},
        {"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n MeshNormals { 1; 0;0;1;; 0;; } }",
         "line 3: MeshNormals: normal faces do not match the mesh's faces corner for corner"},
        {"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n MeshTextureCoords { 2; 0;0;, 1;1;; } }",
         "line 3: MeshTextureCoords: 2 texture coordinates for 3 vertices"},
        {"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n MeshVertexColors { 1; 3;1;1;1;1;;; } }",
         "line 3: MeshVertexColors: colour for vertex 3 of 3"},
        {"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n MeshMaterialList { 1; 1; 1;; { Red } } }",
         "line 3: MeshMaterialList: face material 1 of 1"},
        {"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n MeshMaterialList { 1; 1; 0;; { Red } } }",
         "line 3: MeshMaterialList: no material named 'Red'"},
        {"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n MeshMaterialList { 2; 1; 0;; } }",
         "line 3: MeshMaterialList: 2 materials declared, 0 present"},
        {"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,1;;\n MeshMaterialList { 1; 3; 0,0,0;; } }",
         "line 3: MeshMaterialList: 3 face materials for 2 faces"},
        {"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 0;;\n XSkinMeshHeader { 1; 1; 70000; } }",
         "line 3: XSkinMeshHeader: bones is not a 16-bit unsigned integer"},
        {"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 0;;\n SkinWeights { \"Bone\"; 1; 3; 1.0; "
         "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }",
         "line 3: SkinWeights: bone 'Bone' weights vertex 3 of 3"},
        {"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 0;;\n SkinWeights { 7; } }",
         "line 3: SkinWeights: bone name is not a string"},
        {"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 0;;\n SkinWeights { \"Bone\"; 1; 0; 1.0; 1,0,0;; } }",
         "line 3: SkinWeights: too few values for offset matrix"},
        {"AnimationSet { Animation { AnimationKey { 5; 0;; } } }",
         "line 2: AnimationKey: unknown key type 5"},
        {"AnimationSet { Animation { AnimationKey { 2; 1; 0;4;1,2,3,4;;; } } }",
         "line 2: AnimationKey: key 0 has 4 values, not 3"},
        {"AnimationSet { Animation { AnimationKey { 0; 2; 0;4;1,0,0,0;;; } } }",
         "line 2: AnimationKey: too few values for keys"},
        {"AnimTicksPerSecond { 0; }", "line 2: AnimTicksPerSecond: ticks per second is 0"},
        // What no float holds is refused rather than made infinite; what the tokenizer cannot hold is no
        // number at all.
        {"Mesh M { 3; 0;0;0;, 1e39;0;0;, 0;1;0;; 0;; }",
         "line 2: Mesh 'M': vertex is not a finite 32-bit float"},
        {"Frame F { FrameTransformMatrix { -3.5e38,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }",
         "line 2: FrameTransformMatrix: frame matrix is not a finite 32-bit float"},
        {"Mesh M { 3; 0;0;0;, 1e400;0;0;, 0;1;0;; 0;; }", "line 2: bad number '1e400'"},
        // Names are the file's bytes: an error line shows them escaped, and long ones cut.
        {"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 0;;\n SkinWeights { \"two\nlines\x1b[2J\\\"; 1; 3; 1.0; "
         "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }",
         "line 3: SkinWeights: bone 'two\\x0alines\\x1b[2J\\x5c' weights vertex 3 of 3"},
        {"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n MeshMaterialList { 1; 1; 0;; { \xe8\x89\xb2 } } }",
         "line 3: MeshMaterialList: no material named '\\xe8\\x89\\xb2'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseText(c.body).error, c.error) << c.body;
    // The name is 100 characters long and the message keeps 64 of them followed by three dots. One
    // vertex is declared and none given, which provokes the error.
    EXPECT_EQ(ParseText("Mesh " + std::string(100, 'a') + " { 1; }").error,
              "line 2: Mesh '" + std::string(64, 'a') + "...': too few values for vertices");
}

TEST(XFileText, BoundsNestingDepth)
{
    std::string deep;
    // No frame here is closed, yet the depth error is expected, so the limit has to act while
    // objects are being opened and before the end of the text is reached.
    for (int i = 0; i < 200; ++i)
        deep += "Frame {";
    EXPECT_EQ(ParseText(deep).error, "line 2: objects nested deeper than 128");
    // Unknown objects are skipped by counting braces, so any depth is fine there.
    std::string skipped = "Unknown {";
    for (int i = 0; i < 100000; ++i)
        skipped += "A{";
    // One more closing brace than the loop opened, for the outer Unknown object.
    skipped += std::string(100001, '}');
    EXPECT_TRUE(ParseText(skipped).Ok());
}

TEST(XFileText, BoundsTheObjectCount)
{
    std::string many = "Frame {";
    // Each {R} counts as an object although it is only a reference, and 300000 of them pass the
    // limit of 262144. R is defined nowhere in the text, but the limit is what gets reported.
    for (int i = 0; i < 300000; ++i)
        many += "{R}";
    many += "}";
    EXPECT_EQ(ParseText(many).error, "line 2: more than 262144 objects");
}

// Each reference copies its material; what references copy stays within twice the file's own bytes, so a
// long texture name referenced often cannot exhaust memory.
TEST(XFileText, BoundsWhatMaterialReferencesCopy)
{
    // Builds a text with one material whose texture name is 1 MiB long and a mesh that refers to
    // it the given number of times.
    const auto file = [](int references)
    {
        std::string text = "Material M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"" +
                           std::string(1 << 20, 'a') + "\"; } }\n";
        text += "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n MeshMaterialList { " +
                std::to_string(references) + "; 1; 0;;";
        for (int i = 0; i < references; ++i)
            text += " { M }";
        return text + " } }";
    };
    // The text is slightly over 1 MiB, so the allowance is slightly over 2 MiB: two copies of the
    // name fit, while three need about 3 MiB and are refused.
    EXPECT_TRUE(ParseText(file(2)).Ok());
    EXPECT_EQ(ParseText(file(3)).error, "line 4: MeshMaterialList: material references copy too much data");
}

} // namespace
