// 3D controls: controls made of the models of a scene. A button finds its
// models by name, shows the one that matches its appearance (normal,
// highlighted, pressed) and measures its hit area by projecting the shown
// model through the GUI camera.
#pragma once

#include "foundation/orefptr.h"
#include "gui/ocontrol.h"
#include "gui/ointerface.h"
#include "OText/otext.h"
#include "scene/ogroupmodel.h"
#include "scene/omodel.h"

class O3DControl : public OControl {
 public:
  O3DControl() : camera(&gGuiCamera) {}
  O3DControl(const O3DControl&) = default;
  OCamera* camera;
};

// Gives a control the appearance bits of a button: exactly one of normal
// (0x10000), highlighted (0x20000) and pressed (0x40000) at any time.
template <class Base>
class OButton : public Base {
 public:
  OButton() { this->state |= kStateNormal; }
  // A copy starts with the normal appearance too.
  OButton(const OButton& other) : Base(other) { this->state |= kStateNormal; }

  void OnStateChanging(unsigned* set, unsigned* clear) override {
    ApplyAppearance(this->state, set, clear);
    Base::OnStateChanging(set, clear);
  }

  // The appearance rules on a change of the focus, hover or pressed bits.
  static void ApplyAppearance(unsigned state, unsigned* set, unsigned* clear) {
    const unsigned kLit = kStateActive | kStateHovered;
    if (!((*set | *clear) & (kLit | kStatePressed))) return;
    unsigned on, off;
    // "Still holds": held now and not let go in this very change.
    const bool stillLit = (state & ~*clear & kLit) != 0;
    if ((*set & kLit) || ((*clear & kStatePressed) && stillLit)) {
      on = kStateHighlight;
      off = kStateNormal | kStatePressedLook;
    } else if (*set & kStatePressed) {
      on = kStatePressedLook;
      off = kStateNormal | kStateHighlight;
    } else {
      on = kStateNormal;
      off = kStateHighlight | kStatePressedLook;
    }
    *set = (*set | on) & ~off;
    *clear = (*clear | off) & ~on;
  }
};

class O3DButton : public OButton<O3DControl> {
 public:
  O3DButton();
  // With a scene: Load.
  O3DButton(OGroupModel* scene, const char* normal, const char* highlight, const char* pressed,
            const char* overlay);
  ~O3DButton() override;

  // Each model by name from the scene (null name: none), then Refresh.
  void Load(OGroupModel* scene, const char* normal, const char* highlight, const char* pressed,
            const char* overlay);
  void SetModels(ORefPtr<OModel> normal, ORefPtr<OModel> highlight, ORefPtr<OModel> pressed,
                 ORefPtr<OModel> overlay);
  void GetModels(ORefPtr<OModel>* normal, ORefPtr<OModel>* highlight, ORefPtr<OModel>* pressed,
                 ORefPtr<OModel>* overlay) const;
  // The caption shows the text as it is.
  void SetText(const char* text);
  // For callers that build the caption from a format of their own.
  void SetTextF(const char* format, ...) OLOG_PRINTF(2, 3);

  // Chooses the shown model, measures the hit area, places the caption.
  void Refresh() override;
  void OnStateChanged(unsigned set, unsigned clear) override;

  ORefPtr<OModel> normalModel, highlightModel, pressedModel, overlayModel;
  ORefPtr<OModel> shownModel;
  ORefPtr<OText> caption;

 protected:
  void SelectModel();
  void MeasureHitArea();
  void PlaceCaption();
};

// A world point through a world-to-window matrix, with the perspective divide.
OVector3 ProjectToWindow(const OMatrix& screen, const OVector3& p);
