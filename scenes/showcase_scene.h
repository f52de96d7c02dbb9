// The showcase: every panel, motion utility and effect component on an object where its effect
// shows, around a user standing at the origin and looking along +z. A title whose outline pulses
// and a welcome panel that trails the head and fades out; billboards that turn to the user; a
// companion orb that follows a circling guide but never drops below 1.5 m; rotators and a little
// wheel whose cabin stays level; stones turned at random; a sliding decal whose hum fades behind
// the user; rocks thrown at the user; sparks pulled to an attractor; rain that gathers above the
// user and a puddle rippling in a custom render texture; ink lines where depth and normals change
// (the camera's image effect); a watercolour floor painted where the hands and the decal pass
// (invisible brushes on layer 8 seen by a camera above); a drifting cloud, a light over the right
// hand; the sky switched with Q and E (the scripted user's pinches press them) and, in a window,
// a colour picker that tints the billboards. The reporter ("ShowcaseReporter") prints each rock
// and each sky switch.
#pragma once

namespace engine {
class World;
}

namespace scenes {

void buildShowcaseScene(engine::World& world);

}  // namespace scenes
