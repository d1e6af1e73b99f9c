#include "match_map.h"

#include "platform/headless/headless_device.h"
#include "tests/platform/scratch_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

// Run from another folder than the one that holds the program: the tool finds the Media beside itself.
static int RunMapTool(const std::string& arguments)
{
    SCRATCH_FOLDER elsewhere;
    const std::string command = "cd '" + elsewhere.Path("") + "' && " + std::string(VARDEK_MAP_TOOL) + " " +
                                arguments + " 2>/dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(MATCH_MAP_TEST, MapToolWritesTheMapAMatchBuildsFromTheSeed)
{
    std::filesystem::path out = std::filesystem::temp_directory_path() / "vardek-map-tool-test";
    std::filesystem::remove_all(out);
    ASSERT_EQ(RunMapTool("--seed 99 --out " + out.string()), 0);
    EXPECT_TRUE(std::filesystem::exists(out / "alpha.png"));
    EXPECT_TRUE(std::filesystem::exists(out / "light.png"));
    EXPECT_FALSE(std::filesystem::exists(out / "landscape.png"));

    std::ifstream file(out / "map.json");
    std::stringstream json;
    json << file.rdbuf();
    const std::string text = json.str();
    for (const char* key :
         {"\"columns\": 150", "\"rows\": 150", "\"mask\": [", "\"heights\": [", "\"groundType\": [",
          "\"cost\": [", "\"walkable\": [", "\"region\": [", "\"objects\": ["})
        EXPECT_NE(text.find(key), std::string::npos) << key;

    // The regions, in order, are those of the same map built here.
    std::unique_ptr<DEVICE> device = CreateHeadlessDevice();
    TERRAIN_MESHES meshes(*device);
    TERRAIN terrain;
    BuildMatchMap(terrain, *device, 99);
    std::stringstream regions(text.substr(text.find("\"region\": [") + 11));
    for (const MAP_TILE& tile : terrain.tiles)
    {
        int32_t region = -1;
        char separator = 0;
        regions >> region >> separator;
        ASSERT_EQ(region, tile.region);
    }
    const std::string firstObject = "{\"x\": " + std::to_string(terrain.terrainObjects[0].x) +
                                    ", \"y\": " + std::to_string(terrain.terrainObjects[0].y);
    EXPECT_NE(text.find(firstObject), std::string::npos);
    std::filesystem::remove_all(out);
}
