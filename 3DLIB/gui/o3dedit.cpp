/*
 * A text-field button that is editable from construction, turns gaining the focus into the editing
 * bit, switches the caption's editing with that bit, and hands keys and characters to the caption.
 */
#include "gui/o3dedit.h"

O3DEdit::O3DEdit() { state |= kStateEditable; }

O3DEdit::O3DEdit(OGroupModel* scene, const char* normal, const char* highlight, const char* pressed,
                 const char* overlay)
    : O3DButton(scene, normal, highlight, pressed, overlay) {
  state |= kStateEditable;
}

bool O3DEdit::IsEditingKey(int key) {
  return key == kKeyLeft || key == kKeyRight || key == kKeyDelete || key == kKeyBack ||
         key == kKeySpace;
}

void O3DEdit::OnStateChanging(unsigned* set, unsigned* clear) {
  ApplyAppearance(state, set, clear);
  // Editing starts only on an editable control; losing the focus always asks to clear editing, and
  // SetState drops that clear when editing was off.
  if ((*set & kStateActive) && (state & kStateEditable)) *set |= kStateEditing;
  if (*clear & kStateActive) *clear |= kStateEditing;
  O3DControl::OnStateChanging(set, clear);
}

void O3DEdit::OnStateChanged(unsigned set, unsigned clear) {
  O3DButton::OnStateChanged(set, clear);
  if (!caption) return;
  if (set & kStateEditing) caption->SetEditable(true);
  if (clear & kStateEditing) caption->SetEditable(false);
}

void O3DEdit::OnDown(int key, bool* handled) {
  // Editing keys report unhandled to the caller; the caption gets the key only if the parent chain
  // leaves own true.
  if (IsEditingKey(key)) *handled = false;
  bool own = true;
  O3DButton::OnDown(key, &own);
  if (own && caption) caption->OnKeyDown(key, 0);
}

void O3DEdit::OnUp(int key, bool* handled) {
  if (IsEditingKey(key)) *handled = false;
  bool own = true;
  O3DButton::OnUp(key, &own);
}

// Characters are always reported unhandled, even those the caption takes.
void O3DEdit::OnChar(int ch, bool* handled) {
  *handled = false;
  bool own = true;
  O3DButton::OnChar(ch, &own);
  if (own && caption) caption->OnChar(static_cast<char>(ch), 0);
}
