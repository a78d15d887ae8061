// A model file read into a plain tree with the tagged-record reader, in the
// order the model loaders read it: for checking the generated data set.
#pragma once

#include <string>
#include <vector>

struct KrzTexture {
  int width = 0, height = 0, format = 0;
};

struct KrzAnim {
  int kind = 0;  // class id 38, 39, 42 or 43
  float duration = 0;
  std::vector<float> times;
  int keys = 0;  // key values read (vectors, quaternions or frames)
};

struct KrzNode {
  int classId = 0;  // 30 model, 40 group
  std::string name;
  float matrix[16] = {};
  int vertices = 0, normals = 0, texCoords = 0;
  std::vector<float> xyz;            // the vertices
  std::vector<std::vector<int>> groups;  // vertex indices per face group
  std::vector<std::vector<KrzTexture>> materials;  // textures per material
  std::vector<KrzAnim> anims;
  std::vector<KrzNode> children;

  const KrzNode* Find(const std::string& n) const;  // case-insensitive, depth first
  void CollectNames(std::vector<std::string>* out) const;
  int AnimationCount() const;  // the whole tree
};

// False when the file cannot be read as a group model tree.
bool LoadKrzTree(const std::string& path, KrzNode* root, std::string* error);
