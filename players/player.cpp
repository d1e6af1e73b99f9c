#include "players/player.h"

void PLAYER::Update(float dt)
{
    resources = std::min(resources + 0.75f * dt, 100.0f);
    // By index, each object held for its own update: an update may append to the list (a finished
    // building lets its builder out, a training ends) or take its own object out (a farmer starts a
    // building), and the object must outlive its call.
    for (size_t i = 0; i < objects.size(); ++i)
    {
        std::shared_ptr<MAPOBJECT> object = objects[i];
        object->Update(dt);
    }
    auto removable =
        std::find_if(objects.begin(), objects.end(), [](const auto& o) { return o->IsRemovable(); });
    if (removable != objects.end()) objects.erase(removable);
}
