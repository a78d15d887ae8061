/*
 * Drives a two-part hint. It holds a hint model (A) and a marker (B) and deletes both when the
 * hint is destroyed. Both stay hidden until the elapsed time reaches the hint's delay. The marker
 * animates and, when a viewer is given, is turned to face it. LoadHintModels reads both models
 * from chunk files and adds blend and depth-test states. It nudges two of the marker's parts,
 * hands the pair to the hint, scales both models by 30 and places them at the hint's stored
 * positions.
 */
#include "game/visuals/chint.h"

#include "foundation/ochunk.h"
#include "foundation/olog.h"
#include "scene/oblend.h"
#include "scene/ogroupmodel.h"
#include "scene/oteststates.h"

CHint::~CHint() {
  delete modelA;
  delete modelB;
}

void CHint::SetModels(OModel* a, OModel* b) {
  // Passing in the pointer already held keeps that model instead of deleting it.
  if (a != modelA) delete modelA;
  if (b != modelB) delete modelB;
  modelA = a;
  modelB = b;
  if (modelB) modelB->PlayAnimations(0.0f, -1.0f, 0.3f);
}

void CHint::SetPositions(float ax, float ay, float az, float bx, float by, float bz) {
  if (modelA) modelA->SetPosition(OVector3(ax, ay, az));
  if (modelB) modelB->SetPosition(OVector3(bx, by, bz));
}

void CHint::Update(float dt) {
  // The elapsed time stops growing once it reaches the delay. The marker keeps animating even
  // while the hint is hidden.
  if (elapsed < delay) elapsed += dt;
  if (modelB) modelB->Update(dt);
}

void CHint::Draw(const O3D* viewer) {
  if (elapsed < delay) return;
  if (modelA) modelA->Render();
  if (modelB) {
    if (viewer) {
      // Square to the viewer and upright as it sees it: the viewer's own
      // axes. (Turned toward the viewer's position instead, a marker off the
      // middle of the screen leans over, nearly edge-on at the sides.) The
      // load scale stays.
      const float scale = modelB->matrix.GetColumn(0).Length();
      for (int axis = 0; axis < 3; ++axis) {
        OVector3 a = viewer->GetAxis(axis);
        a.Normalize();
        modelB->matrix.SetColumn(axis, a * scale);
      }
    }
    modelB->Render();
  }
}

namespace {

OGroupModel* ReadGroup(const std::string& file) {
  OChunkReader reader;
  // A non-positive result from Open means the file was not read.
  if (reader.Open(file.c_str()) <= 0) return nullptr;
  auto* g = new OGroupModel;
  if (!g->Load(&reader, 0)) {
    delete g;
    return nullptr;
  }
  return g;
}

void ClearLighting(OModel* m) {
  if (!m) return;
  // Clears bit 0 of the first material's flags. A model with no first material is left unchanged.
  if (OMaterial* mat = m->GetMaterial(0)) mat->flags &= ~1;
}

}  // namespace

bool LoadHintModels(CHint* hint, const std::string& modelFile) {
  if (!hint) return false;
  OGroupModel* model = ReadGroup(modelFile);
  // The marker is read only if the main model loaded.
  OGroupModel* marker = model ? ReadGroup("data/target.krz") : nullptr;
  // If either file fails, both are freed and the hint keeps its current models.
  if (!model || !marker) {
    delete model;
    delete marker;
    return false;
  }
  ORefPtr<OBlend> blend(new OBlend);
  blend->enabled = true;
  model->AddState(blend);
  if (ORefPtr<OModel> first = model->GetChild(0)) ClearLighting(first.Get());

  marker->AddState(ORefPtr<ODepthTest>(new ODepthTest));
  ORefPtr<OBlend> markerBlend(new OBlend);
  markerBlend->enabled = true;
  marker->AddState(markerBlend);
  const struct {
    const char* name;
    float dy;
  } parts[] = {{"target_glow", -0.1f}, {"target_0", 0.1f}};
  for (const auto& part : parts) {
    ORefPtr<OModel> m = marker->FindModel(part.name);
    if (!m) continue;
    ClearLighting(m.Get());
    OVector3 p = m->GetPosition();
    p.y += part.dy;
    m->SetPosition(p);
  }
  hint->SetModels(model, marker);
  // The scale and positions are applied after SetModels, so they act on the models the hint now
  // owns.
  model->SetUniformScale(30.0f);
  marker->SetUniformScale(30.0f);
  hint->SetPositions(hint->m_model_pos[0], hint->m_model_pos[1], hint->m_model_pos[2], hint->m_target_pos[0],
                     hint->m_target_pos[1], hint->m_target_pos[2]);
  return true;
}
