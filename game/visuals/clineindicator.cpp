/*
 * Builds the game scene's progress bar from a group model and stretches its inner part to a
 * clamped value. Both constructors end in Prepare, either after loading the file or with a group
 * handed in. Prepare adds a blend, clears bit 1 of the first material of the frame and inner
 * parts, and records the inner part's transform. SetValue rebuilds that part from the recorded
 * transform on each call, and Draw renders the group at one fixed place while the bar is shown.
 */
#include "game/visuals/clineindicator.h"

#include <cmath>

#include "foundation/ochunk.h"
#include "foundation/olog.h"
#include "platform/oplatform.h"
#include "scene/oblend.h"
#include "scene/ogroupmodel.h"

CLineIndicator::CLineIndicator() { Load(); }

CLineIndicator::CLineIndicator(OGroupModel* bar) : group(bar) { Prepare(); }

CLineIndicator::~CLineIndicator() { delete group; }

void CLineIndicator::Load() {
  // Deleting first lets a later Load replace the bar. The group owns the inner part, so indicator
  // is cleared along with it.
  delete group;
  group = new OGroupModel;
  indicator = nullptr;
  OChunkReader reader;
  if (reader.Open("data/progress_bar.krz") <= 0 || !group->Load(&reader, 0)) {
    ErrorBox("Some files are corrupted! Please reinstall the game!");
    platform::ExitProcess(255);
  }
  Prepare();
}

void CLineIndicator::Prepare() {
  if (!group) return;
  ORefPtr<OBlend> blend(new OBlend);
  blend->enabled = true;
  group->AddState(blend);
  ORefPtr<OModel> frame = group->FindModel("frame");
  ORefPtr<OModel> inner = group->FindModel("indikator");
  for (OModel* m : {frame.Get(), inner.Get()}) {
    if (!m) continue;
    if (OMaterial* mat = m->GetMaterial(0)) mat->flags &= ~1;
  }
  // The group owns the inner part; the bar keeps a plain pointer.
  indicator = inner.Get();
  if (indicator) savedTransform.matrix = indicator->matrix;
}

void CLineIndicator::SetValue(double v) {
  if (!(v >= 0.0)) v = 0.0;  // also a value that is not a number
  if (v > 1.0) v = 1.0;
  if (!indicator) return;
  const OVector3 position = indicator->GetPosition();
  // Each call starts from the transform saved at Prepare, so scales never compound. 0.5 after 0.8
  // gives half the width, not 0.4. The position read just before is put back over the saved one.
  indicator->matrix = savedTransform.matrix;
  indicator->SetPosition(position);
  indicator->SetScaleXYZ(static_cast<float>(v), 1.0f, 1.0f);
}

void CLineIndicator::Draw() {
  if (!shown || !group) return;
  group->SetPosition(OVector3(300.0f, 18.0f, 0.0f));
  group->Render();
}
