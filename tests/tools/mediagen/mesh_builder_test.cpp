// The mesh builder's weld: corners equal in position, normal, texture coordinate and bone become one
// vertex, in the order they first appear, and nothing else is joined, so a welded mesh draws and skins
// exactly like the unwelded one.
#include "tools/mediagen/mesh_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{

bool Same(const MESH_VERTEX& a, const MESH_VERTEX& b)
{
    return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
           a.normal.x == b.normal.x && a.normal.y == b.normal.y && a.normal.z == b.normal.z && a.u == b.u &&
           a.v == b.v && a.bone == b.bone;
}

// The welded mesh draws the same triangles with the same corners, holds no vertex twice, and lists its
// vertices as the first of each kind among the builder's, in the builder's order.
void ExpectFaithfulWeld(const MESH_BUILDER& builder, const char* what)
{
    const MESH_DATA& raw = builder.Data();
    const MESH_DATA welded = builder.Welded();
    std::vector<MESH_VERTEX> firsts;
    for (const MESH_VERTEX& v : raw.vertices)
        if (std::none_of(firsts.begin(), firsts.end(), [&](const MESH_VERTEX& f) { return Same(f, v); }))
            firsts.push_back(v);
    ASSERT_EQ(welded.vertices.size(), firsts.size()) << what;
    for (size_t i = 0; i < firsts.size(); ++i)
        EXPECT_TRUE(Same(welded.vertices[i], firsts[i])) << what << " vertex " << i;
    ASSERT_EQ(welded.faces.size(), raw.faces.size()) << what;
    EXPECT_EQ(welded.faceMaterial, raw.faceMaterial) << what;
    for (size_t f = 0; f < raw.faces.size(); ++f)
        for (int k = 0; k < 3; ++k)
        {
            ASSERT_LT(welded.faces[f][k], welded.vertices.size()) << what << " face " << f;
            EXPECT_TRUE(Same(welded.vertices[welded.faces[f][k]], raw.vertices[raw.faces[f][k]]))
                << what << " face " << f << " corner " << k;
        }
}

TEST(MeshBuilderWeld, SharesEqualCornersAndKeepsApartThoseThatDifferInAnything)
{
    struct CASE
    {
        const char* what;
        std::function<void(MESH_BUILDER&)> build;
        size_t vertices; // after the weld
    };
    const CASE cases[] = {
        // a quad's two triangles share their diagonal
        {"one quad",
         [](MESH_BUILDER& b) {
             b.Quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0});
         },
         4},
        {"two quads along an edge",
         [](MESH_BUILDER& b)
         {
             b.Quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0});
             b.Quad({1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {0, 1, 0});
         },
         6},
        {"the same edge, textured at another scale",
         [](MESH_BUILDER& b)
         {
             b.Quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0});
             b.uvScale = 2;
             b.Quad({1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {0, 1, 0});
         },
         8},
        {"the same edge, on another bone",
         [](MESH_BUILDER& b)
         {
             b.Quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0});
             b.bone = 3;
             b.Quad({1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {0, 1, 0});
         },
         8},
        {"the same edge, bent", // a box's corners stay three vertices, one per face normal
         [](MESH_BUILDER& b)
         {
             b.Quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0});
             b.Quad({1, 0, 0}, {1, -1, 0}, {1, -1, 1}, {1, 0, 1}, {1, 0, 0});
         },
         8},
        {"a box",
         [](MESH_BUILDER& b) {
             b.Box({0, 0, 0}, {1, 2, 3});
         },
         24},
        {"the same box twice",
         [](MESH_BUILDER& b)
         {
             b.Box({0, 0, 0}, {1, 2, 3});
             b.Box({0, 0, 0}, {1, 2, 3});
         },
         24},
        {"the same box on two bones",
         [](MESH_BUILDER& b)
         {
             b.Box({0, 0, 0}, {1, 2, 3});
             b.bone = 1;
             b.Box({0, 0, 0}, {1, 2, 3});
         },
         48},
        // round sides share each rim corner with the next facet, all but where the texture wraps; each
        // cap is one centre and one rim
        {"a round capped cylinder",
         [](MESH_BUILDER& b) {
             b.Cylinder({0, 0, 0}, 1, 1, 2, 8, true, true);
         },
         2 * 9 + 2 * (1 + 8)},
        // cut stone keeps its facets: each has its own normal
        {"a faceted cylinder",
         [](MESH_BUILDER& b) {
             b.Cylinder({0, 0, 0}, 1, 1, 2, 8, false, false, false);
         },
         4 * 8},
    };
    for (const CASE& c : cases)
    {
        MESH_BUILDER b;
        c.build(b);
        EXPECT_EQ(b.Welded().vertices.size(), c.vertices) << c.what;
        ExpectFaithfulWeld(b, c.what);
    }
}

TEST(MeshBuilderWeld, WeldedSolidsKeepEveryCornerOnItsBone)
{
    // solids of every kind on several bones, one moved so rims and caps meet between bones, as at a joint
    MESH_BUILDER b;
    for (int bone = 0; bone < 3; ++bone)
    {
        b.bone = bone;
        b.material = bone % 2;
        b.transform = MatrixTranslation(0, bone * 0.5f, 0);
        b.Cylinder({0, 0, 0}, 0.4f, 0.3f, 0.5f, 7, true, true);
        b.Sphere({0, 1, 0}, {0.3f, 0.4f, 0.3f}, 5, 8);
        b.Box({-0.2f, 0, -0.2f}, {0.2f, 0.5f, 0.2f});
        b.GableRoof({-1, 0, -1}, {1, 0, 1}, 0.5f, 0.1f);
        b.Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    }
    ASSERT_LT(b.Welded().vertices.size(), b.VertexCount() * 2 / 3);
    ExpectFaithfulWeld(b, "three bones");
}

TEST(MeshBuilderWeld, JitteredSolidsStayFacetedAfterTheWeld)
{
    // the jitter gives each face its own normal; the weld must not bring smooth shading back
    MESH_BUILDER b;
    b.Sphere({0, 0, 0}, {1, 1, 1}, 5, 8);
    b.Jitter(0.1f, 7);
    ExpectFaithfulWeld(b, "jittered sphere");
}

} // namespace
