/*
 * Builds a two-item 3D checkbox from scene models; the checkbox itself shows its selected item by
 * copying that item's models into its own.
 */
#include "gui/o3dcheckbox.h"

O3DCheckbox::O3DCheckbox(OGroupModel* scene, const char* normal0, const char* highlight0,
                         const char* pressed0, const char* normal1, const char* highlight1,
                         const char* pressed1) {
  if (!scene) return;
  AddItem(new O3DButton(scene, normal0, highlight0, pressed0, nullptr));
  AddItem(new O3DButton(scene, normal1, highlight1, pressed1, nullptr));
}

void O3DCheckbox::Select(int i) {
  OCheckbox<O3DButton>::Select(i);
  // Also runs when the base call changed nothing; with no items, GetItem(-1) is null and nothing
  // is copied.
  if (O3DButton* item = GetItem(selected)) {
    ORefPtr<OModel> n, h, p, o;
    item->GetModels(&n, &h, &p, &o);
    SetModels(n, h, p, o);
  }
}
