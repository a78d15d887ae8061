// A text field: a button whose caption is edited while it has the focus.
#pragma once

#include "gui/o3dbutton.h"

class O3DEdit : public O3DButton {
 public:
  O3DEdit();
  O3DEdit(OGroupModel* scene, const char* normal, const char* highlight, const char* pressed,
          const char* overlay);

  // Gaining the focus starts editing (0x100000), losing it ends it.
  void OnStateChanging(unsigned* set, unsigned* clear) override;
  void OnStateChanged(unsigned set, unsigned clear) override;
  // The caret and deleting keys and Space belong to the field: they
  // neither click nor move the focus. The caption edits unless a parent
  // takes the event.
  void OnDown(int key, bool* handled) override;
  void OnUp(int key, bool* handled) override;
  void OnChar(int ch, bool* handled) override;

  static bool IsEditingKey(int key);
};
