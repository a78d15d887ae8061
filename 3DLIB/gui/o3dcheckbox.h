// A checkbox: a button that owns a list of item buttons, shows one of them
// and moves to the next on each click.
#pragma once

#include <vector>

#include "gui/o3dbutton.h"

template <class Base>
class OCheckbox : public Base {
 public:
  OCheckbox() = default;
  OCheckbox(const OCheckbox&) = delete;
  OCheckbox& operator=(const OCheckbox&) = delete;
  ~OCheckbox() override {
    for (Base* item : items) delete item;
  }

  // Null is ignored. The first item is selected, later ones are hidden.
  virtual void AddItem(Base* item) {
    if (!item) return;
    items.push_back(item);
    if (items.size() == 1)
      Select(0);
    else
      item->SetState(kStateVisible, false);
  }
  virtual int GetSelected() { return selected; }
  // Hides the selected item and shows item i; out of range or the selected
  // one: nothing.
  virtual void Select(int i) {
    if (i < 0 || i >= static_cast<int>(items.size()) || i == selected) return;
    if (selected >= 0 && selected < static_cast<int>(items.size()))
      items[static_cast<size_t>(selected)]->SetState(kStateVisible, false);
    selected = i;
    items[static_cast<size_t>(i)]->SetState(kStateVisible, true);
  }

  // A click (exactly the click bit set) moves to the next item, wrapping.
  void OnStateChanged(unsigned set, unsigned clear) override {
    Base::OnStateChanged(set, clear);
    if (set == kStateClicked && !items.empty())
      Select((selected + 1) % static_cast<int>(items.size()));
  }

  int GetItemCount() const { return static_cast<int>(items.size()); }
  Base* GetItem(int i) const {
    return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<size_t>(i)] : nullptr;
  }

  int selected = -1;
  std::vector<Base*> items;
};

class O3DCheckbox : public OCheckbox<O3DButton> {
 public:
  O3DCheckbox() = default;
  // With a scene: two items from the scene, each by its normal, highlight
  // and pressed model names (no overlay).
  O3DCheckbox(OGroupModel* scene, const char* normal0, const char* highlight0,
              const char* pressed0, const char* normal1, const char* highlight1,
              const char* pressed1);

  // Also takes the selected item's models as the checkbox's own.
  void Select(int i) override;
};
