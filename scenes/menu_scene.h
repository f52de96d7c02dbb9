// The menu: a hub of dwell-to-select buttons in an arc before the user, one for the portal visit
// and one for each exercise scene. Looking at a button shows it; three seconds commit the choice
// and the chosen scene loads after its click.
#pragma once

namespace engine {
class World;
}

namespace scenes {

void buildMenuScene(engine::World& world);

}  // namespace scenes
