/*
 * Implements a model that owns a list of reference-counted child models. Most operations run on
 * the group's own model data first and then recurse into each child. Children get this group as
 * parent, and Render draws them under the group's states and matrix. FindModel searches the tree
 * depth-first, and the file-level gFindDepth lets only the outermost miss be logged. CopyFrom
 * duplicates or shares children depending on flags. Bounds and hit tests combine children through
 * their local matrices, and Save and Load nest child chunks inside the group's chunk.
 */
#include "scene/ogroupmodel.h"

#include <algorithm>
#include <cmath>

#include "foundation/ochunk.h"
#include "foundation/olog.h"
#include "render/orenderer.h"

namespace {
// Depth of the FindModel calls in progress (all on the main thread).
int gFindDepth = 0;
}  // namespace

// kModelCopyChildren is on by default, so CopyFrom makes deep copies of the children.
OGroupModel::OGroupModel() : OModel(nullptr), childCount(0), groupRadius(0.0f) {
  renderFlags |= kModelCopyChildren;
}

OGroupModel::~OGroupModel() { ClearChildren(); }

// A null child is ignored; childCount always mirrors the vector size.
void OGroupModel::AddChild(ORefPtr<OModel> child) {
  if (!child) return;
  children.push_back(child);
  child->parent = this;
  childCount = static_cast<unsigned>(children.size());
}

ORefPtr<OModel> OGroupModel::GetChild(unsigned index) const {
  if (index >= childCount) return ORefPtr<OModel>();
  return children[index];
}

void OGroupModel::ClearChildren() {
  children.clear();
  childCount = 0;
}

// Needed after children are copied or shared, since their parent pointers must name this group;
// the call recurses through the subtree.
void OGroupModel::LinkChildren() {
  for (auto& c : children) {
    if (!c) continue;
    c->parent = this;
    c->LinkChildren();
  }
}

// With kModelPassFlagsOn, children receive the flags with that bit still set, so they pass them on
// in turn. The group itself keeps the flags without the bit.
void OGroupModel::SetRenderFlags(uint32_t flags) {
  OModel::SetRenderFlags(flags);
  if (flags & kModelPassFlagsOn) {
    for (auto& c : children)
      if (c) c->SetRenderFlags(flags);
  }
  renderFlags = flags & ~static_cast<uint32_t>(kModelPassFlagsOn);
}

// ---------------------------------------------------------------- recursive forms

void OGroupModel::Update(float dtMs) {
  // A hidden group skips itself and its whole subtree.
  if (!visible) return;
  OModel::Update(dtMs);
  for (auto& c : children)
    if (c) c->Update(dtMs);
}

void OGroupModel::SetAnimationDuration(float ms) {
  OModel::SetAnimationDuration(ms);
  for (auto& c : children)
    if (c) c->SetAnimationDuration(ms);
}

void OGroupModel::ScaleAnimationDuration(float factor) {
  OModel::ScaleAnimationDuration(factor);
  for (auto& c : children)
    if (c) c->ScaleAnimationDuration(factor);
}

float OGroupModel::GetLongestAnimationDuration() {
  float longest = OModel::GetLongestAnimationDuration();
  for (auto& c : children)
    if (c) longest = std::max(longest, c->GetLongestAnimationDuration());
  return longest;
}

// A negative duration becomes the longest in the tree, so every node plays over the same span; the
// span used is returned.
float OGroupModel::PlayAnimations(float from, float to, float duration) {
  if (duration < 0.0f) duration = GetLongestAnimationDuration();
  OModel::PlayAnimations(from, to, duration);
  for (auto& c : children)
    if (c) c->PlayAnimations(from, to, duration);
  return duration;
}

// Index arrays of the whole subtree are freed first, then each node rebuilds its own.
void OGroupModel::BuildVertexArrays() {
  FreeIndexArrays();
  OModel::BuildVertexArrays();
  for (auto& c : children)
    if (c) c->BuildVertexArrays();
}

void OGroupModel::Compile() {
  DeleteDisplayLists();
  OModel::Compile();
  for (auto& c : children)
    if (c) c->Compile();
}

void OGroupModel::DeleteDisplayLists() {
  OModel::DeleteDisplayLists();
  for (auto& c : children)
    if (c) c->DeleteDisplayLists();
}

void OGroupModel::ReleaseCompiledFaces() {
  OModel::ReleaseCompiledFaces();
  for (auto& c : children)
    if (c) c->ReleaseCompiledFaces();
}

void OGroupModel::FreeIndexArrays() {
  OModel::FreeIndexArrays();
  for (auto& c : children)
    if (c) c->FreeIndexArrays();
}

// ---------------------------------------------------------------- drawing

void OGroupModel::Render() {
  // While compiling, only the group's own geometry is drawn.
  if (!visible || !gRenderer) return;
  if (compiling) {
    OModel::Render();
    return;
  }
  PushRenderState();
  ApplyStates();
  // The group applies its states itself, and statesOff is raised only around its own draw.
  statesOff = 1;
  OModel::Render();
  statesOff = 0;
  // Children draw under the group's matrix and offset; PopRenderState undoes both.
  gRenderer->MultMatrix(matrix.m, kMatrixModelView);
  if (offsetMatrix) gRenderer->MultMatrix(offsetMatrix->m, kMatrixModelView);
  for (auto& c : children)
    if (c) c->Render();
  PopRenderState();
}

// ---------------------------------------------------------------- search

ORefPtr<OModel> OGroupModel::FindModel(const char* wanted) {
  // Each child's own name is tested before its subtree is searched. For example, a search that
  // passes through two nested groups reaches depth 3, and only the depth-1 call logs a miss.
  if (!wanted) return ORefPtr<OModel>();
  ++gFindDepth;
  ORefPtr<OModel> found;
  for (auto& c : children) {
    if (!c) continue;
    if (c->IsNamed(wanted)) {
      found = c;
      break;
    }
    if (auto* g = dynamic_cast<OGroupModel*>(c.Get())) {
      found = g->FindModel(wanted);
      if (found) break;
    }
  }
  if (!found && gFindDepth == 1) {
    OModel* root = GetRoot(this);
    if (root && root->GetName())
      gLog.Error("Model %s not found in file %s", wanted, root->GetName());
    else
      gLog.Error("Model %s not found", wanted);
  }
  --gFindDepth;
  return found;
}

ORefPtr<OModel> OGroupModel::FindOptionalModel(const char* wanted) {
  // As if inside a search already: the miss is not the outermost one's.
  ++gFindDepth;
  // At the top level this runs FindModel at depth 2, where a miss is never logged.
  ORefPtr<OModel> found = FindModel(wanted);
  --gFindDepth;
  return found;
}

// ---------------------------------------------------------------- copying

void OGroupModel::CopyFrom(const OModel* source) {
  if (!source || source == this) return;
  OModel::CopyFrom(source);
  const auto* src = dynamic_cast<const OGroupModel*>(source);
  // The flags tested are those this group holds after OModel::CopyFrom has run. If the source is
  // not a group, the children are left unchanged.
  if (src && (renderFlags & (kModelCopyChildren | kModelShareChildren))) {
    ClearChildren();
    if (renderFlags & kModelShareChildren) {
      // Shared children are the same objects; LinkChildren below re-parents them to this group.
      children = src->children;
      childCount = src->childCount;
    } else {
      for (const auto& c : src->children) {
        if (!c) continue;
        ORefPtr<OModel> dup;
        // Each copy keeps its kind, and CopyFrom on a group duplicate recurses into its own
        // children.
        if (dynamic_cast<const OGroupModel*>(c.Get()))
          dup = ORefPtr<OModel>(new OGroupModel);
        else
          dup = ORefPtr<OModel>(new OModel);
        dup->CopyFrom(c.Get());
        AddChild(dup);
      }
    }
  }
  LinkChildren();
}

// ---------------------------------------------------------------- bounds

void OGroupModel::ComputeBoundingBox(OVector3* min, OVector3* max) {
  // The base call sets the group's own boxMin and boxMax, which the children then widen.
  OModel::ComputeBoundingBox(nullptr, nullptr);
  for (auto& c : children) {
    if (!c) continue;
    OVector3 lo, hi;
    c->ComputeBoundingBox(&lo, &hi);
    OMatrix m;
    c->GetLocalMatrix(&m);
    // Only the child's two corners are moved by its local matrix; tlo widens the minimum and thi
    // widens the maximum.
    const OVector3 tlo = m * lo, thi = m * hi;
    boxMin.Set(std::min(boxMin.x, tlo.x), std::min(boxMin.y, tlo.y), std::min(boxMin.z, tlo.z));
    boxMax.Set(std::max(boxMax.x, thi.x), std::max(boxMax.y, thi.y), std::max(boxMax.z, thi.z));
  }
  if (min) *min = boxMin;
  if (max) *max = boxMax;
}

void OGroupModel::ComputeBoundingSphere(float* radius, OVector3* centre) {
  OModel::ComputeBoundingSphere(&groupRadius, &groupCentre);
  for (auto& c : children) {
    if (!c) continue;
    float r = 0.0f;
    OVector3 cc;
    c->ComputeBoundingSphere(&r, &cc);
    OMatrix m;
    c->GetLocalMatrix(&m);
    const OVector3 cp = m * cc;
    // The child radius is scaled by the local matrix, measured along Z.
    const float rp = (m * OVector3(0, 0, r) - m * OVector3(0, 0, 0)).Length();
    OVector3 dv = groupCentre - cp;
    const float d = dv.Length();
    OVector3 n = dv;
    n.Normalize();
    const float R = groupRadius;
    float a = R, b = rp;
    // Sphere union. For example, R = 1 at the origin with a child of radius 1 at (4,0,0) gives
    // radius 3 centred at (2,0,0). If one sphere holds the other (R = 5 at the origin, child 1 at
    // (1,0,0)), a and b make the result the larger sphere: radius 5 at the origin.
    if (R > d + rp)
      b = R - d;
    else if (d + R < rp)
      a = rp - d;
    groupRadius = (d + a + b) / 2.0f;
    groupCentre = ((groupCentre + cp) + (a - b) * n) / 2.0f;
  }
  if (radius) *radius = groupRadius;
  if (centre) *centre = groupCentre;
}

// The direction is normalised once. Each child is tested with its matrix temporarily premultiplied
// by the group's local matrix and then restored, and the first hit ends the test.
bool OGroupModel::HitTest(const OVector3& direction, const OVector3& origin) {
  OVector3 d = direction;
  d.Normalize();
  if (OModel::HitTest(d, origin)) return true;
  OMatrix own;
  GetLocalMatrix(&own);
  for (auto& c : children) {
    if (!c) continue;
    const OMatrix saved = c->matrix;
    c->matrix = own * saved;
    const bool hit = c->HitTest(d, origin);
    c->matrix = saved;
    if (hit) return true;
  }
  return false;
}

// ---------------------------------------------------------------- chunk 40

int OGroupModel::Save(OChunkWriter* writer, const char* objectName) {
  writer->BeginChunk(kChunkClassGroupModel, objectName, this);
  OModel::Save(writer, nullptr);
  // The count covers only non-null children, so it matches the number of child chunks written
  // after field 30/19.
  int n = 0;
  for (auto& c : children)
    if (c) ++n;
  if (n) {
    writer->WriteField(kChunkFlagArray | 30, 19, nullptr, n, 1);
    for (auto& c : children)
      if (c) c->Save(writer, nullptr);
  }
  return writer->EndChunk();
}

int OGroupModel::Load(OChunkReader* reader, int index) { return LoadNested(reader, index, 0); }

int OGroupModel::LoadNested(OChunkReader* reader, int index, int depth) {
  ClearChildren();
  // depth starts at 0 for the outermost group and rises by one for each nested group.
  if (depth > kMaxModelNesting) {
    gLog.Error("OGroupModel::Load: groups nested too deep");
    return 0;
  }
  if (!reader->BeginChunk(kChunkClassGroupModel, index, this)) return 0;
  bool ok = OModel::Load(reader, index) != 0;
  int n = 0;
  if (ok && reader->FindField(30, 19, &n)) {
    for (int i = 0; i < n; ++i) {
      const int cls = reader->GetFieldType(nullptr);
      // A child that does not load breaks the whole tree.
      if (cls == kChunkClassModel) {
        ORefPtr<OModel> child(new OModel);
        if (!child->Load(reader, 0)) ok = false;
        else AddChild(child);
      } else if (cls == kChunkClassGroupModel) {
        ORefPtr<OGroupModel> child(new OGroupModel);
        if (!child->LoadNested(reader, 0, depth + 1)) ok = false;
        else AddChild(ORefPtr<OModel>(child));
      } else {
        struct Skipped {
          int unused = 0;
        } skip;
        // A chunk of unknown class is opened and closed against a placeholder so the reader moves
        // past it.
        if (reader->BeginChunk(cls, 0, &skip)) reader->EndChunk();
      }
      if (!ok) break;
    }
  }
  const int ended = reader->EndChunk();
  // Any failure leaves the group with no children and no geometry, and returns 0.
  if (!ok) {
    ClearChildren();
    FreeGeometry();
    return 0;
  }
  return ended;
}
