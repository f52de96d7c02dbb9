// The application shaders the effect components and their scenes draw with, registered by name:
//   "Mindful/Effects/RainRipples"   custom-render-texture pass: rain drops and their ripples, as
//                                   height (r) and the previous height (g); b keeps the drop slot
//   "Mindful/Effects/RainPuddle"    shows such a texture ("_MainTex") as a rippling puddle
//   "Mindful/Effects/DepthEdges"    image effect: ink lines where "_CameraDepthNormalsTexture"
//                                   changes (silhouettes and creases) and a cool sheen on surfaces
//                                   whose world normal ("_CameraMV" turns view normals into world
//                                   ones) faces up
//   "Mindful/Effects/WatercolorGround"  paper that takes the colours of "_GlobalEffectRT" where the
//                                   watercolour camera ("_Position", "_OrthographicCamSize") sees
//                                   them below it, with soft, bleeding edges
//   "Mindful/Effects/Tint"          a lit surface of the colour "_Tint"
#pragma once

namespace engine {
class World;
}

// Registers the shaders above that the world does not have yet (a scene may load again).
void registerEffectShaders(engine::World& world);
