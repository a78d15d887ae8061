// The projected texture: a picture thrown onto the scene like a slide
// projector. It is a camera (its frame and view volume say where the picture
// goes) and a texture (the picture, usually rendered into a pbuffer) sharing
// one render state. Applying it computes the matrix from scene points to
// texture coordinates and hands the texture over with eye-linear generation.
#pragma once

#include <list>

#include "scene/ocamera.h"
#include "scene/otexture.h"

class OProjTexture : public OCamera, public OTexture {
 public:
  // Clamp S and T, eye-linear S, T, R and Q, environment mode add.
  static constexpr uint64_t kProjectorFlags = 0x1000F00030ull;

  OProjTexture();
  OProjTexture(const OProjTexture&) = delete;
  OProjTexture& operator=(const OProjTexture&) = delete;
  // Asks the current renderer to delete the pbuffer, if there is one.
  ~OProjTexture() override;

  void Enable() override { O3DState::Enable(); }
  void Disable() override { O3DState::Disable(); }
  // Disabled: the plain texture. Enabled: the projection planes, the eye
  // matrix, then the texture.
  void Apply() override;
  // The texture's Create; the image is then filtered linearly without mipmaps.
  void Create(int dimensions, int width, int height, int format, bool allocate) override;

  // The matrix from world points to texture coordinates (before division by
  // q) for an image of the given size; false when the view volume is
  // degenerate. Adjusts a zero viewport to the image as Apply does.
  bool ComputeProjection(OMatrix* out, int imageWidth, int imageHeight);

  int pbufferId;
  bool useCameraInverse;
  std::list<O3D*> attached;  // kept for users of the projector; nothing here reads it
};
