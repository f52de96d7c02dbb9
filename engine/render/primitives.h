// Meshes of the basic shapes that scenes build from: a quad facing −z, a box and a sphere, each
// centred on the origin, wound clockwise as seen from their front faces.
#pragma once

namespace engine {

class Mesh;
class World;

Mesh& createQuadMesh(World& world, float width = 1, float height = 1);
Mesh& createCubeMesh(World& world, float size = 1);
Mesh& createSphereMesh(World& world, float radius = 0.5f, int segments = 24, int rings = 16);

}  // namespace engine
