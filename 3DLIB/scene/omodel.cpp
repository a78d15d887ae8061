/*
 * Builds, draws, animates, copies and measures the scene graph's triangle meshes. An OModel holds
 * a reference-counted OModelGeometry, whose arrays of vertices, normals and texture coordinates
 * are pointed into by the triangle corners of its OFaceGroups. Each group draws in one of three
 * ways: corner by corner, from its index array, or from a display list that Compile records by
 * running Render with compiling set. BuildVertexArrays turns face pointers into index arrays.
 * CopyFrom, CopyGeometry and ShareGeometry let a model take another's matrix, animations,
 * geometry, materials and textures according to its renderFlags.
 */
#include "scene/omodel.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "render/oglext.h"
#include "render/orenderer.h"
#include "scene/oani.h"
#include "scene/otexture.h"

// ---------------------------------------------------------------- faces and geometry

OFace::OFace() {
  // All nine corner pointers start null, so a face that is never set reads as having no corners.
  for (int i = 0; i < 3; ++i) {
    vertices[i] = nullptr;
    normals[i] = nullptr;
    texCoords[i] = nullptr;
  }
}

OFaceGroup::~OFaceGroup() {
  // Indices and the list go before the faces; the list is deleted only if this group owns it.
  FreeIndices();
  DeleteDisplayList();
  delete[] faces;
}

void OFaceGroup::FreeIndices() {
  delete[] indices;
  indices = nullptr;
  indexCount = 0;
}

void OFaceGroup::DeleteDisplayList() {
  // A list exists only while some context did; without a renderer there is
  // no context to delete it from.
  if (displayList && ownsDisplayList && gRenderer) glDeleteLists(displayList, 1);
  displayList = 0;
  // Resetting ownership means the next list generated for this group is its own again, even if the
  // last one was taken over.
  ownsDisplayList = true;
}

void OFaceGroup::SetFaceCount(int n) {
  // Faces, indices and list are dropped together, so the group never keeps an index array or list
  // for triangles it no longer has.
  FreeIndices();
  DeleteDisplayList();
  delete[] faces;
  faces = nullptr;
  faceCount = 0;
  if (n < 1) return;
  faces = new OFace[static_cast<size_t>(n)];
  faceCount = n;
}

OModelGeometry::~OModelGeometry() { Free(); }

void OModelGeometry::Free() {
  delete[] vertices;
  delete[] normals;
  delete[] texCoords;
  delete[] groups;
  vertices = nullptr;
  normals = nullptr;
  texCoords = nullptr;
  groups = nullptr;
  vertexCount = normalCount = texCoordCount = groupCount = 0;
}

void OModelGeometry::Allocate(int nVertices, int nNormals, int nTexCoords, int nGroups) {
  // Any earlier arrays are freed first, so no corner pointer into them may outlive this call.
  Free();
  // A count too small for one triangle gives no array: two normals, for example, leave normalCount
  // 0 and normals null.
  vertexCount = nVertices < 3 ? 0 : nVertices;
  normalCount = nNormals < 3 ? 0 : nNormals;
  texCoordCount = nTexCoords < 3 ? 0 : nTexCoords;
  groupCount = nGroups < 1 ? 0 : nGroups;
  if (vertexCount) vertices = new OVector3[static_cast<size_t>(vertexCount)];
  if (normalCount) normals = new OVector3[static_cast<size_t>(normalCount)];
  if (texCoordCount) texCoords = new OVector2[static_cast<size_t>(texCoordCount)];
  if (groupCount) groups = new OFaceGroup[static_cast<size_t>(groupCount)];
}

void OModelGeometry::SetFace(OFace* face, int i0, int i1, int i2) {
  const int idx[3] = {i0, i1, i2};
  for (int c = 0; c < 3; ++c) {
    const int i = idx[c];
    // Index 5 with vertexCount 8 but normalCount 4 gives a vertex pointer and a null normal for
    // that corner.
    face->vertices[c] = (i >= 0 && i < vertexCount) ? vertices + i : nullptr;
    face->normals[c] = (i >= 0 && i < normalCount) ? normals + i : nullptr;
    face->texCoords[c] = (i >= 0 && i < texCoordCount) ? texCoords + i : nullptr;
  }
}

void OModelGeometry::Release() {
  // The block deletes itself when the last holder lets go, so the caller must not touch it after
  // this call.
  if (--refCount <= 0) delete this;
}

bool OModelGeometry::CornersInside() const {
  for (int g = 0; g < groupCount; ++g) {
    const OFaceGroup& grp = groups[g];
    for (int f = 0; f < grp.faceCount; ++f) {
      const OFace& face = grp.faces[f];
      for (int c = 0; c < 3; ++c) {
        // Pointer comparison against each array's range; a null corner is allowed and skipped.
        if (face.vertices[c] && (face.vertices[c] < vertices || face.vertices[c] >= vertices + vertexCount))
          return false;
        if (face.normals[c] && (face.normals[c] < normals || face.normals[c] >= normals + normalCount))
          return false;
        if (face.texCoords[c] &&
            (face.texCoords[c] < texCoords || face.texCoords[c] >= texCoords + texCoordCount))
          return false;
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------- construction

OModel::OModel(const OModel* source)
    : applyMaterials(1),
      geometry(new OModelGeometry),
      materialCount(0),
      offsetMatrix(nullptr),
      sphereRadius(0.0f),
      parent(nullptr),
      hasName(false),
      hasPath(false),
      compiling(false),
      playTimer(0.0f),
      renderFlags(kModelDefaultFlags),
      statesOff(0) {
  // The initializer list has already given the model an empty geometry block of its own. CopyFrom
  // then returns at once for a null source.
  Reset();
  CopyFrom(source);
}

OModel::~OModel() {
  // Only this model's hold is dropped; models sharing the block keep it.
  geometry->Release();
  geometry = nullptr;
  delete offsetMatrix;
}

void OModel::Reset() {
  visible = 1;
  applyMaterials = 1;
  playTimer = 0.0f;
  parent = nullptr;
}

void OModel::FreeGeometry() {
  // An empty block replaces the old one instead of null, so every other method can dereference
  // geometry without a check.
  geometry->Release();
  geometry = new OModelGeometry;
  ClearStates();
  ClearAnimations();
  materials.Release();
  materialCount = 0;
  delete offsetMatrix;
  offsetMatrix = nullptr;
  playTimer = 0.0f;
}

void OModel::SetMaterialCount(int n) {
  // Old materials are released before the count is reset, so GetMaterial never indexes past a
  // freed array.
  materials.Release();
  materialCount = 0;
  if (n < 1) return;
  materials.Reset(new OMaterial[static_cast<size_t>(n)]);
  materialCount = n;
}

void OModel::Create(int nVertices, int nNormals, int nTexCoords, int nGroups) {
  FreeGeometry();
  Reset();
  // With no vertices the model stays empty, with no groups and no materials.
  if (nVertices == 0) return;
  geometry->Allocate(nVertices, nNormals, nTexCoords, nGroups);
  // One material per face group; GetMaterial(i) pairs with groups[i] in Render.
  if (geometry->groupCount) SetMaterialCount(geometry->groupCount);
}

// ---------------------------------------------------------------- accessors

OModel* OModel::GetModel() { return this; }
void OModel::SetRenderFlags(uint32_t flags) { renderFlags = flags; }
uint32_t OModel::GetRenderFlags() const { return renderFlags; }

void OModel::SetName(const char* text) {
  if (!text) return;
  // An empty string clears the name, so GetName returns null instead of "".
  hasName = *text != 0;
  name = hasName ? text : "";
}

void OModel::SetPath(const char* text) {
  if (!text) return;
  std::string p = text;
  // Only one trailing separator is removed: "a/b/" becomes "a/b", while "a//" becomes "a/".
  if (!p.empty() && (p.back() == '\\' || p.back() == '/')) p.pop_back();
  path = p;
  hasPath = true;
}

bool OModel::IsNamed(const char* text) const {
  // Case-insensitive, and false for an unnamed model or a null text.
  return hasName && text && strcasecmp(name.c_str(), text) == 0;
}

OModel* OModel::GetRoot(OModel* model) {
  if (!model) return nullptr;
  // A hostile tree cannot make a cycle (children are linked by the loader),
  // but keep the walk bounded all the same.
  for (int guard = 0; model->parent && guard < 4096; ++guard) model = model->parent;
  return model;
}

void OModel::SetOffsetMatrix(const O3D& node) {
  if (!offsetMatrix) offsetMatrix = new OMatrix;
  *offsetMatrix = node.matrix;
}

void OModel::GetLocalMatrix(OMatrix* out) const {
  *out = offsetMatrix ? matrix * *offsetMatrix : matrix;
}

void OModel::GetWorldMatrix(OMatrix* out) const {
  OMatrix m;
  GetLocalMatrix(&m);
  int guard = 0;
  // Parents are multiplied on the left, so the result is rootLocal times each parent's local down
  // to this model's local matrix.
  for (const OModel* p = parent; p && guard < 4096; p = p->parent, ++guard) {
    OMatrix pm;
    p->GetLocalMatrix(&pm);
    m = pm * m;
  }
  *out = m;
}

void OModel::ApplyStates() {
  // A non-zero statesOff switches off all extra states without removing them.
  if (statesOff) return;
  for (auto& s : states)
    if (s) s->Apply();
}

// ---------------------------------------------------------------- animations

void OModel::AddAnimation(ORefPtr<OAni> animation) { animations.push_back(animation); }

void OModel::RemoveAnimation(int index) {
  // Out-of-range indices are ignored; GetAnimation returns an empty reference for them.
  if (index < 0 || index >= GetAnimationCount()) return;
  animations.erase(animations.begin() + index);
}

ORefPtr<OAni> OModel::GetAnimation(int index) const {
  if (index < 0 || index >= GetAnimationCount()) return ORefPtr<OAni>();
  return animations[static_cast<size_t>(index)];
}

bool OModel::HasVertexAnimation() const {
  for (const auto& a : animations)
    if (dynamic_cast<OAniVectorArray*>(a.Get()) || dynamic_cast<OAniTexCoord*>(a.Get())) return true;
  return false;
}

void OModel::AimVectorArrays() {
  int n = 0;
  for (auto& a : animations) {
    auto* va = dynamic_cast<OAniVectorArray*>(a.Get());
    if (!va) continue;
    // The first vector-array animation in list order drives the vertices and the second the
    // normals. Any further one gets a null target and writes nothing.
    if (n == 0)
      va->SetTarget(geometry->vertices, geometry->vertexCount);
    else if (n == 1)
      va->SetTarget(geometry->normals, geometry->normalCount);
    else
      va->SetTarget(nullptr, 0);
    ++n;
  }
}

void OModel::SetAnimationDuration(float ms) {
  for (auto& a : animations)
    if (a) a->duration = ms;
}

void OModel::ScaleAnimationDuration(float factor) {
  for (auto& a : animations)
    if (a) a->duration *= factor;
}

float OModel::GetLongestAnimationDuration() {
  float longest = 0.0f;
  for (auto& a : animations)
    if (a && a->duration > longest) longest = a->duration;
  return longest;
}

float OModel::PlayAnimations(float from, float to, float duration) {
  // A negative duration means "take the longest animation's", but only when there are animations;
  // otherwise it stays negative and nothing plays.
  if (duration < 0.0f && !animations.empty()) duration = GetLongestAnimationDuration();
  // A target of 0 or below gives a practically endless timer, so IsFinished stays false. For from
  // 0, to 1 and duration 2000 the timer is 2000 ms.
  playTimer = to <= 0.0f ? 1e12f : std::fabs(to - from) * duration;
  if (duration > 0.0f) {
    for (auto& a : animations) {
      if (!a) continue;
      const float d = a->duration;
      // Positions are rescaled to each animation's own length: with duration 2000 and d 500,
      // playing 0 to 1 becomes 0 to 4 of that animation.
      if (d > 0.0f) a->Play(from * duration / d, to * duration / d);
    }
  }
  return duration;
}

// Also true for a model that has never played, since the timer starts at 0.
bool OModel::IsFinished() { return playTimer <= 0.0f; }

void OModel::Update(float dtMs) {
  // A hidden model freezes completely: its timer, its node update and its animations all wait.
  if (!visible) return;
  if (playTimer > 0.0f) playTimer -= dtMs;
  O3D::Update(dtMs);
  for (auto& a : animations)
    if (a) a->Advance(dtMs);
}

// ---------------------------------------------------------------- drawing

void OModel::DrawGroupImmediate(const OFaceGroup& group, int layers) {
  if (group.faceCount < 1) return;
  // Whether the group has texture coordinates and normals is judged from the first face's first
  // corner alone.
  const bool withTex = group.faces[0].texCoords[0] != nullptr;
  const bool withNormals = group.faces[0].normals[0] != nullptr;
  // The extension and the loaded entry point are both needed before the multitexture calls are
  // used.
  const bool multi = HasExtension(kGL_ARB_multitexture) && oglext::glMultiTexCoord2fvARB;
  glBegin(GL_TRIANGLES);
  for (int f = 0; f < group.faceCount; ++f) {
    const OFace& face = group.faces[f];
    for (int c = 0; c < 3; ++c) {
      if (!face.vertices[c]) continue;
      if (withTex && face.texCoords[c]) {
        const float* uv = &face.texCoords[c]->u;
        if (multi) {
          // The same coordinates go to every layer that the material uses.
          for (int u = 0; u < layers; ++u) oglext::glMultiTexCoord2fvARB(GL_TEXTURE0_ARB + u, uv);
        } else {
          glTexCoord2fv(uv);
        }
      }
      if (withNormals && face.normals[c]) glNormal3fv(&face.normals[c]->x);
      glVertex3fv(&face.vertices[c]->x);
    }
  }
  glEnd();
}

void OModel::DrawGroupArrays(const OFaceGroup& group, int layers) {
  const OModelGeometry& g = *geometry;
  if (!g.vertices) return;
  // With multitexture available, the one texture-coordinate array is bound on each used unit in
  // turn.
  const bool multi = HasExtension(kGL_ARB_multitexture) && oglext::glClientActiveTextureARB;
  if (g.texCoordCount && g.texCoords) {
    const int units = multi ? layers : 1;
    for (int u = 0; u < units; ++u) {
      if (multi) oglext::glClientActiveTextureARB(GL_TEXTURE0_ARB + u);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 0, g.texCoords);
    }
    // Unit 0 is made active again so later client-state calls elsewhere target the expected unit.
    if (multi) oglext::glClientActiveTextureARB(GL_TEXTURE0_ARB);
  }
  if (g.normalCount && g.normals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, g.normals);
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, g.vertices);
  // Only primitive 1 draws strips; every other value draws separate triangles.
  const GLenum mode = group.primitive == 1 ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
  if (HasExtension(kGL_EXT_draw_range_elements) && oglext::glDrawRangeElementsEXT) {
    // The range variant needs the smallest and largest index used; a scan over the index array
    // finds them.
    uint32_t lo = UINT32_MAX, hi = 0;
    for (int i = 0; i < group.indexCount; ++i) {
      lo = std::min(lo, group.indices[i]);
      hi = std::max(hi, group.indices[i]);
    }
    oglext::glDrawRangeElementsEXT(mode, lo, hi, group.indexCount, GL_UNSIGNED_INT, group.indices);
  } else {
    glDrawElements(mode, group.indexCount, GL_UNSIGNED_INT, group.indices);
  }
  // Every array enabled above is disabled again, so the next group or model does not read stale
  // pointers.
  if (g.texCoordCount && g.texCoords) {
    const int units = multi ? layers : 1;
    for (int u = 0; u < units; ++u) {
      if (multi) oglext::glClientActiveTextureARB(GL_TEXTURE0_ARB + u);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (multi) oglext::glClientActiveTextureARB(GL_TEXTURE0_ARB);
  }
  if (g.normalCount && g.normals) glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void OModel::Render() {
  if (!visible || !gRenderer) return;
  // While compiling, no transform, render state or material is pushed, so the recorded lists hold
  // only geometry. The transform, states and materials are applied live on each later frame.
  if (!compiling) {
    PushRenderState();
    O3D::Render();
    gRenderer->MultMatrix(matrix.m, kMatrixModelView);
    if (offsetMatrix) gRenderer->MultMatrix(offsetMatrix->m, kMatrixModelView);
    ApplyStates();
  }
  // A material's texture count is capped at the number of layers the renderer supports.
  const int units = gRenderer->GetMaxTextureLayers();
  OModelGeometry& g = *geometry;
  for (int i = 0; i < g.groupCount; ++i) {
    OFaceGroup& group = g.groups[i];
    OMaterial* material = GetMaterial(i);
    if (compiling) {
      // A list recorded earlier for this group is freed before a new name is generated for it.
      group.DeleteDisplayList();
      group.displayList = glGenLists(1);
      glNewList(group.displayList, GL_COMPILE);
    }
    int layers = material ? material->GetTextureCount() : 0;
    if (layers > units) layers = units;
    if (!compiling) {
      if (applyMaterials && material) material->Apply();
      // Called for each group after its material is applied, whether or not the group has a
      // material.
      gRenderer->ReapplyStates();
    }
    // A group with a list draws from it alone, without its faces or indices.
    if (!compiling && group.displayList) {
      glCallList(group.displayList);
      continue;
    }
    // A group without indices draws corner by corner; after BuildVertexArrays every non-empty
    // group has indices.
    if (group.indexCount == 0)
      DrawGroupImmediate(group, layers);
    else
      DrawGroupArrays(group, layers);
    if (compiling) glEndList();
  }
  if (!compiling) PopRenderState();
}

void OModel::BuildVertexArrays() {
  // Vector-array animations point into the current arrays, so rebuilding them would leave those
  // animations writing into freed memory.
  if (HasVertexAnimation() || !geometry->vertices) return;
  OModelGeometry& old = *geometry;
  long long faces = 0;
  for (int i = 0; i < old.groupCount; ++i) faces += old.groups[i].faceCount;
  // Three indices per face must fit in an int. Above that, or with no faces at all, the model is
  // left unchanged.
  if (faces == 0 || faces * 3 > INT32_MAX) return;
  const int total = static_cast<int>(faces * 3);
  OModelGeometry* g = new OModelGeometry;
  // Normals and texture coordinates get one entry per corner only if the old model had any.
  g->Allocate(total, old.normals ? total : 0, old.texCoords ? total : 0, old.groupCount);
  uint32_t counter = 0;
  for (int i = 0; i < old.groupCount; ++i) {
    const OFaceGroup& src = old.groups[i];
    OFaceGroup& dst = g->groups[i];
    dst.primitive = 0;
    dst.indexCount = 3 * src.faceCount;
    if (dst.indexCount) dst.indices = new uint32_t[static_cast<size_t>(dst.indexCount)];
    int k = 0;
    for (int f = 0; f < src.faceCount; ++f) {
      const OFace& face = src.faces[f];
      // Every corner becomes its own vertex, and the counter runs on across groups. Groups of 2
      // and 3 faces give 15 vertices, and the second group's indices run 6 to 14.
      for (int c = 0; c < 3; ++c, ++counter) {
        dst.indices[k++] = counter;
        // A corner without a pointer gets a zero vector (the group may lack
        // normals or texture coordinates that the model has elsewhere).
        if (face.vertices[c]) g->vertices[counter] = *face.vertices[c];
        if (g->normals && face.normals[c]) g->normals[counter] = *face.normals[c];
        if (g->texCoords && face.texCoords[c]) g->texCoords[counter] = *face.texCoords[c];
      }
    }
  }
  // The new groups have indices but no faces. The old block is released and survives only if other
  // models still share it.
  geometry->Release();
  geometry = g;
}

void OModel::Compile() {
  if (HasVertexAnimation() || !geometry->vertices) return;
  // Lists are deleted before recording begins, then Render records one new list per group.
  DeleteDisplayLists();
  compiling = true;
  Render();
  compiling = false;
}

void OModel::DeleteDisplayLists() {
  for (int i = 0; i < geometry->groupCount; ++i) geometry->groups[i].DeleteDisplayList();
}

void OModel::FreeIndexArrays() {
  for (int i = 0; i < geometry->groupCount; ++i) geometry->groups[i].FreeIndices();
}

void OModel::ReleaseCompiledFaces() {
  for (int i = 0; i < geometry->groupCount; ++i) {
    OFaceGroup& group = geometry->groups[i];
    // A group that has no list, or only borrows one, keeps the triangles it still needs to draw.
    if (!group.displayList || !group.ownsDisplayList) continue;
    group.FreeIndices();
    delete[] group.faces;
    group.faces = nullptr;
    group.faceCount = 0;
  }
}

void OModel::LinkChildren() {}

// ---------------------------------------------------------------- copying

void OModel::CopyFrom(const OModel* source) {
  // Copying from itself is skipped, since the steps below clear this model's data before reading
  // the source.
  if (!source || source == this) return;
  delete offsetMatrix;
  offsetMatrix = nullptr;
  renderFlags = source->GetRenderFlags();
  matrix = source->matrix;
  if (source->offsetMatrix) offsetMatrix = new OMatrix(*source->offsetMatrix);

  // Only node-transform animations are duplicated here, each re-aimed at this model's own matrix.
  // Vector-array animations are handled with the geometry, and other kinds are not copied.
  ClearAnimations();
  for (const auto& a : source->animations) {
    OAni* dup = nullptr;
    if (auto* v = dynamic_cast<OAniVector*>(a.Get())) {
      auto* d = new OAniVector(*v);
      // Elements 12 to 14 of the matrix hold the translation that the vector animation drives.
      d->SetTarget(&matrix.m[12]);
      dup = d;
    } else if (auto* r = dynamic_cast<OAniRotate*>(a.Get())) {
      auto* d = new OAniRotate(*r);
      d->SetTarget(&matrix);
      dup = d;
    } else if (auto* s = dynamic_cast<OAniScale*>(a.Get())) {
      auto* d = new OAniScale(*s);
      d->SetTarget(&matrix);
      dup = d;
    }
    if (!dup) continue;
    // Each copy starts from its beginning rather than from the source's current position.
    dup->Rewind();
    AddAnimation(ORefPtr<OAni>(dup));
  }

  // Sharing wins when both geometry bits are set. The default flags 0x4A select shared geometry,
  // copied materials and taken states.
  if (renderFlags & (kModelShareGeometry | kModelCopyGeometry)) {
    if (renderFlags & kModelShareGeometry)
      ShareGeometry(source);
    else
      CopyGeometry(source);
  }

  bool shared = false;
  if (renderFlags & (kModelShareMaterials | kModelCopyMaterials)) {
    const int own = geometry->groupCount, theirs = source->geometry->groupCount;
    // Materials are shared only when both models have the same group count; otherwise this model
    // gets one material per own group, copied while the source has that many.
    if ((renderFlags & kModelShareMaterials) && own == theirs) {
      materials = source->materials;
      materialCount = source->materialCount;
      shared = true;
    } else {
      SetMaterialCount(own);
      for (int i = 0; i < own && i < source->materialCount; ++i) materials[i] = source->materials[i];
    }
  }
  // Shared materials already carry the source's textures, so textures are set only on own material
  // copies, up to the smaller count.
  if ((renderFlags & (kModelShareTextures | kModelCopyTextures)) && !shared) {
    for (int i = 0; i < materialCount && i < source->materialCount; ++i) {
      OMaterial& mine = materials[i];
      OMaterial& theirs = source->materials[i];
      mine.ClearTextures();
      for (int t = 0; t < theirs.GetTextureCount(); ++t) {
        ORefPtr<OTexture>& tex = theirs.GetTexture(static_cast<unsigned>(t));
        if (!tex) continue;
        if (renderFlags & kModelShareTextures)
          mine.AddTexture(tex);
        else
          mine.AddTexture(ORefPtr<OTexture>(new OTexture(*tex)));
      }
    }
  }
  if (renderFlags & kModelTakeStates) states = source->states;
  playTimer = source->playTimer;
  name = source->name;
  hasName = source->hasName;
}

void OModel::CopyGeometry(const OModel* source) {
  const OModelGeometry& s = *source->geometry;
  OModelGeometry* g = new OModelGeometry;
  g->Allocate(s.vertexCount, s.normalCount, s.texCoordCount, s.groupCount);
  // Array contents are copied element by element; the arrays keep the source's counts after
  // Allocate's clamping to 0 below 3.
  if (g->vertices && s.vertices) std::copy(s.vertices, s.vertices + s.vertexCount, g->vertices);
  if (g->normals && s.normals) std::copy(s.normals, s.normals + s.normalCount, g->normals);
  if (g->texCoords && s.texCoords) std::copy(s.texCoords, s.texCoords + s.texCoordCount, g->texCoords);
  for (int i = 0; i < s.groupCount && i < g->groupCount; ++i) {
    const OFaceGroup& sg = s.groups[i];
    OFaceGroup& dg = g->groups[i];
    // Every group: one drawn from index arrays or a list has no faces left.
    dg.SetFaceCount(sg.faceCount);
    for (int f = 0; f < sg.faceCount; ++f) {
      const OFace& sf = sg.faces[f];
      OFace& df = dg.faces[f];
      for (int c = 0; c < 3; ++c) {
        // A corner's index is its distance from the source array's start; the same distance is
        // taken into the new array.
        df.vertices[c] = sf.vertices[c] && g->vertices ? g->vertices + (sf.vertices[c] - s.vertices) : nullptr;
        df.normals[c] = sf.normals[c] && g->normals ? g->normals + (sf.normals[c] - s.normals) : nullptr;
        df.texCoords[c] =
            sf.texCoords[c] && g->texCoords ? g->texCoords + (sf.texCoords[c] - s.texCoords) : nullptr;
      }
    }
    dg.displayList = sg.displayList;
    // The list name is reused without ownership, so only the source group deletes it; a group
    // without a list owns the next one it records.
    dg.ownsDisplayList = sg.displayList == 0;
    if (sg.indices && sg.indexCount > 0) {
      dg.primitive = sg.primitive;
      dg.indexCount = sg.indexCount;
      dg.indices = new uint32_t[static_cast<size_t>(sg.indexCount)];
      std::copy(sg.indices, sg.indices + sg.indexCount, dg.indices);
    }
  }
  geometry->Release();
  geometry = g;

  // This model's own vector-array animations point into its old arrays, so all of them are dropped
  // before the source's are copied.
  for (int i = GetAnimationCount() - 1; i >= 0; --i)
    if (dynamic_cast<OAniVectorArray*>(animations[static_cast<size_t>(i)].Get())) RemoveAnimation(i);
  for (const auto& a : source->animations) {
    auto* va = dynamic_cast<OAniVectorArray*>(a.Get());
    if (!va) continue;
    auto* d = new OAniVectorArray(*va);
    // A source animation aimed at its vertices is re-aimed at the new vertices, and any other at
    // the new normals.
    if (va->target == s.vertices)
      d->SetTarget(g->vertices, g->vertexCount);
    else
      d->SetTarget(g->normals, g->normalCount);
    d->Rewind();
    AddAnimation(ORefPtr<OAni>(d));
  }
  sphereRadius = source->sphereRadius;
  sphereCentre = source->sphereCentre;
}

void OModel::ShareGeometry(const OModel* source) {
  // A vector-array animation would rewrite arrays that the other model also draws from, so such a
  // source is copied instead of shared.
  for (const auto& a : source->animations) {
    if (dynamic_cast<OAniVectorArray*>(a.Get())) {
      CopyGeometry(source);
      return;
    }
  }
  if (geometry != source->geometry) {
    geometry->Release();
    geometry = source->geometry;
    // Another holder is added to the block; the matching Release is in the destructor or in the
    // next replacement.
    ++geometry->refCount;
  }
  for (int i = GetAnimationCount() - 1; i >= 0; --i)
    if (dynamic_cast<OAniVectorArray*>(animations[static_cast<size_t>(i)].Get())) RemoveAnimation(i);
  sphereRadius = source->sphereRadius;
  sphereCentre = source->sphereCentre;
}

// ---------------------------------------------------------------- bounds

void OModel::ComputeBoundingBox(OVector3* min, OVector3* max) {
  const OModelGeometry& g = *geometry;
  // With no vertices the box collapses to the origin.
  if (!g.vertices || g.vertexCount < 1) {
    boxMin = boxMax = OVector3();
  } else {
    boxMin = boxMax = g.vertices[0];
    for (int i = 1; i < g.vertexCount; ++i) {
      const OVector3& v = g.vertices[i];
      // Each axis is widened separately, so the box is axis-aligned in model space.
      boxMin.Set(std::min(boxMin.x, v.x), std::min(boxMin.y, v.y), std::min(boxMin.z, v.z));
      boxMax.Set(std::max(boxMax.x, v.x), std::max(boxMax.y, v.y), std::max(boxMax.z, v.z));
    }
  }
  if (min) *min = boxMin;
  if (max) *max = boxMax;
}

void OModel::ComputeBoundingSphere(float* radius, OVector3* centre) {
  if (!geometry->vertices || geometry->vertexCount < 1) {
    sphereRadius = 0.0f;
    sphereCentre = OVector3();
  } else {
    OVector3 lo, hi;
    // The box of the own vertices (kept in boxMin/boxMax as a side effect).
    OModel::ComputeBoundingBox(&lo, &hi);
    const OVector3 e = hi - lo;
    sphereCentre = lo + e / 2.0f;
    // Half the largest extent: a box from (0,0,0) to (4,2,2) gives centre (2,1,1) and radius 2.
    sphereRadius = std::fabs(std::max(e.x, std::max(e.y, e.z))) / 2.0f;
  }
  if (radius) *radius = sphereRadius;
  if (centre) *centre = sphereCentre;
}

bool OModel::HitTest(const OVector3& direction, const OVector3& origin) {
  OVector3 d = direction;
  // After normalizing, s below is a distance along the ray, in the same units as the radius.
  d.Normalize();
  OMatrix local;
  GetLocalMatrix(&local);
  // The sphere is placed with this node's local matrix alone, without any parent transforms.
  const OVector3 c = local * sphereCentre;
  const OVector3 oc = c - origin;
  const float s = DotProduct(oc, d);
  // The ray passes closer to the centre than the radius, and the sphere is
  // not wholly behind the origin.
  const float dist2 = oc.LengthSquared() - s * s;
  // Sphere at (0,0,5) with radius 1, origin 0 and direction (0,0,2) gives s 5 and dist2 0, so this
  // is a hit. With radius 0 (bounds never computed) there is never a hit.
  return s > -sphereRadius && dist2 < sphereRadius * sphereRadius;
}
