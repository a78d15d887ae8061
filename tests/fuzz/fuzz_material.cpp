// Fuzz target for the scene's own chunks: every top-level object of the bytes
// is loaded as a material (with its nested textures and images) and as a
// node, and the material is applied without a renderer.
#include <cstddef>
#include <cstdint>

#include "foundation/ochunk.h"
#include "scene/o3d.h"
#include "scene/omaterial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OChunkReader r;
  int n = r.OpenMemory(data, size, "fuzz.krz");
  if (n > 8) n = 8;
  for (int i = 0; i < n; ++i) {
    OMaterial m;
    m.Load(&r, i);
    m.Apply();
    O3D node;
    node.Load(&r, i);
  }
  return 0;
}
