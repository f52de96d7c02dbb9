/*
 * Copies only the geometry part, so a copied mesh starts without a back-end resource.
 */
#include "engine/render/mesh.h"

namespace engine {

Mesh::Mesh(const Mesh& other) : MeshGeometry(other) {}

Mesh::~Mesh() = default;

}  // namespace engine
