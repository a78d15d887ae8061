/*
 * Reads a model file with OChunkReader into a plain KrzNode tree. LoadKrzTree opens the file and
 * hands the root to ReadNode as a group model, and ReadNode recurses into each child. Within a
 * node the reader is asked for fields in one fixed order: matrix, vertices, normals, texture
 * coordinates, face groups, materials, animations, name, then children. Each nested chunk is
 * opened with BeginChunk and closed with EndChunk before the next field is sought. Absent fields
 * keep their defaults, but a chunk that fails to open or a corner count mismatch stops the whole
 * walk with the error text set. Find, CollectNames and AnimationCount then walk the finished tree.
 */
#include "krz_tree.h"

#include <strings.h>

#include "foundation/ochunk.h"

namespace {

// Fills node from the chunk of class classId at the reader's position. It returns false with
// *error set at the first chunk that does not open or at a face group whose corner counts
// disagree, and node is left partly filled.
bool ReadNode(OChunkReader& r, int classId, int index, KrzNode* node, std::string* error) {
  node->classId = classId;
  if (!r.BeginChunk(classId, index, node)) {
    *error = "chunk does not open";
    return false;
  }
  int n = 0;
  // The matrix is read only when the field holds exactly one element, which fills all 16 floats;
  // otherwise it stays all zero.
  if (r.FindField(kChunkMatrix, 1, &n) == 1) r.ReadField64(node->matrix, 1);
  if (r.FindField(kChunkVector3, 10, &n)) {
    node->vertices = n;
    // Three floats per vertex, so 4 vertices size xyz to 12 floats before ReadField12 fills them.
    node->xyz.resize(size_t(n) * 3);
    r.ReadField12(node->xyz.data(), n);
  }
  // Normals and texture coordinates are only counted here, never read. CheckNode compares these
  // counts with the vertex count.
  if (r.FindField(kChunkVector3, 11, &n)) node->normals = n;
  if (r.FindField(kChunkVector2, 12, &n)) node->texCoords = n;
  int groups = 0;
  if (r.FindField(kChunkClassFaceGroup, 13, &groups)) {
    node->groups.resize(size_t(groups));
    for (int g = 0; g < groups; ++g) {
      if (!r.BeginChunk(kChunkClassFaceGroup, 0, &node->groups[size_t(g)])) {
        *error = "face group does not open";
        return false;
      }
      int c = 0;
      if (r.FindField(kChunkInt, 15, &c)) {
        node->groups[size_t(g)].resize(size_t(c));
        r.ReadField4(node->groups[size_t(g)].data(), c);
      }
      int c16 = 0, c17 = 0;
      r.FindField(kChunkInt, 16, &c16);
      r.FindField(kChunkInt, 17, &c17);
      // When the node has normals or texture coordinates, fields 16 and 17 must hold as many
      // indices as field 15. For example, 36 vertex indices need 36 of each. A node with neither
      // skips this check.
      if ((node->normals && c16 != c) || (node->texCoords && c17 != c)) {
        *error = "corner index counts differ";
        return false;
      }
      r.EndChunk();
    }
  }
  int materials = 0;
  if (r.FindField(kChunkClassMaterial, 14, &materials)) {
    node->materials.resize(size_t(materials));
    for (int m = 0; m < materials; ++m) {
      std::vector<KrzTexture>& textures = node->materials[size_t(m)];
      if (!r.BeginChunk(kChunkClassMaterial, 0, &textures)) {
        *error = "material does not open";
        return false;
      }
      int t = 0;
      if (r.FindField(kChunkClassTexture, 7, &t)) {
        textures.resize(size_t(t));
        for (int i = 0; i < t; ++i) {
          if (!r.BeginChunk(kChunkClassTexture, 0, &textures[size_t(i)])) {
            *error = "texture does not open";
            return false;
          }
          int images = 0;
          // Only a texture holding exactly one image gets its size and format. Otherwise width,
          // height and format stay 0.
          if (r.FindField(kChunkClassImage, 13, &images) == 1) {
            int image = 0;
            if (r.BeginChunk(kChunkClassImage, 0, &image)) {
              if (r.FindField(kChunkInt, 8, &n)) r.ReadField4(&textures[size_t(i)].width, 1);
              if (r.FindField(kChunkInt, 9, &n)) r.ReadField4(&textures[size_t(i)].height, 1);
              if (r.FindField(kChunkInt, 5, &n)) r.ReadField4(&textures[size_t(i)].format, 1);
              r.EndChunk();
            }
          }
          r.EndChunk();
        }
      }
      r.EndChunk();
    }
  }
  int anims = 0;
  if (r.FindField(kChunkClassAni, 18, &anims)) {
    node->anims.resize(size_t(anims));
    for (int a = 0; a < anims; ++a) {
      KrzAnim& ani = node->anims[size_t(a)];
      // The class is taken from the type of the next field, because animations of several classes
      // share one list. The class also decides where the keys are found.
      int kind = r.GetFieldType(nullptr);
      ani.kind = kind;
      if (!r.BeginChunk(kind, 0, &ani)) {
        *error = "animation does not open";
        return false;
      }
      if (r.FindField(kChunkFloat, 1, &n)) r.ReadField4(&ani.duration, 1);
      if (r.FindField(kChunkFloat, 3, &n)) {
        ani.times.resize(size_t(n));
        r.ReadField4(ani.times.data(), n);
      }
      // Class 38 keeps its keys in field 11, class 39 in field 21 as quaternions, class 43 in
      // field 41, and any other class in field 32. Only the key count is kept.
      int keyField = kind == 38 ? 11 : kind == 39 ? 21 : kind == 43 ? 41 : 32;
      int keyType = kind == 39 ? kChunkQuaternion : kChunkVector3;
      if (r.FindField(keyType, keyField, &n)) ani.keys = n;
      r.EndChunk();
    }
  }
  // The name is read only for lengths 1 to 1023. Assigning through c_str() cuts it at the first
  // zero byte, so a zero-padded name keeps just its text.
  if (r.FindField(kChunkInt, 20, &n) && n > 0 && n < 1024) {
    std::string s(size_t(n), '\0');
    r.ReadField1(&s[0], n);
    node->name = s.c_str();
  }
  int children = 0;
  // Only a group model reads children. Each child must be a model or a group model and is read by
  // recursion, so nesting depth follows the file.
  if (classId == kChunkClassGroupModel && r.FindField(kChunkClassModel, 19, &children)) {
    node->children.resize(size_t(children));
    for (int c = 0; c < children; ++c) {
      int kind = r.GetFieldType(nullptr);
      if (kind != kChunkClassModel && kind != kChunkClassGroupModel) {
        *error = "child of class " + std::to_string(kind);
        return false;
      }
      if (!ReadNode(r, kind, 0, &node->children[size_t(c)], error)) return false;
    }
  }
  // Closes the node's own chunk, opened at the top, once every nested chunk is closed.
  r.EndChunk();
  return true;
}

}  // namespace

// Searches only the children, never this node. Each child's name is compared case-insensitively
// before its subtree is searched, so the first match in depth-first pre-order wins.
const KrzNode* KrzNode::Find(const std::string& n) const {
  for (const KrzNode& c : children) {
    if (strcasecmp(c.name.c_str(), n.c_str()) == 0) return &c;
    if (const KrzNode* f = c.Find(n)) return f;
  }
  return nullptr;
}

// Appends names in the same pre-order, leaving out the root's own name. Duplicate names are kept.
void KrzNode::CollectNames(std::vector<std::string>* out) const {
  for (const KrzNode& c : children) {
    out->push_back(c.name);
    c.CollectNames(out);
  }
}

// Sums this node's animations and those of every descendant.
int KrzNode::AnimationCount() const {
  int n = int(anims.size());
  for (const KrzNode& c : children) n += c.AnimationCount();
  return n;
}

// Open returning less than 1 counts as failure. The root is always read as a group model at index
// 0.
bool LoadKrzTree(const std::string& path, KrzNode* root, std::string* error) {
  OChunkReader r;
  if (r.Open(path.c_str()) < 1) {
    *error = "cannot open";
    return false;
  }
  return ReadNode(r, kChunkClassGroupModel, 0, root, error);
}
